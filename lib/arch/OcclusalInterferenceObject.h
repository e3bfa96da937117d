#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MolvraData;
class vtkDoubleArray;
class ToothObject;

// One pair of facing teeth and the depths of their crown vertices (negative:
// inside the other crown). pairDepth is the pair's signed distance, 10 until
// it is measured.
struct IntersectionPoints {
  ToothID toothA = kNoTooth;
  ToothID toothB = kNoTooth;
  std::map<std::int64_t, double> pointDepthsA;
  std::map<std::int64_t, double> pointDepthsB;
  double pairDepth = 10.0;
};

// Occlusal contact depths: for every tooth the opposing teeth that face it
// (nearest by centre, and that one's neighbours before and after it), the
// pairs they form, per-vertex penetration depths of each pair's crowns, and
// the depth colours on the tooth meshes. A visible eruption cap stands in for
// the tooth it stands on. GUI thread only; the pairs of an update are
// measured on the threads of a pool kept between updates (WorkerPool), which
// only read prepared meshes and transforms; every update waits for its pairs.
class MOLVRALIB_API OcclusalInterferenceObject {
 public:
  OcclusalInterferenceObject();
  ~OcclusalInterferenceObject();
  OcclusalInterferenceObject(const OcclusalInterferenceObject&) = delete;
  OcclusalInterferenceObject& operator=(const OcclusalInterferenceObject&) = delete;

  void SetMolvraData(MolvraData* data) { m_data = data; }
  // Full update (opposing teeth, pairs, depths) when forced or when no pair
  // is listed yet; otherwise nothing. An update that fails part way (a
  // worker's failure) is logged and leaves the last depths; nothing is thrown.
  void Update(bool force);
  // The tooth's opposing teeth again (unless depthsOnly) and the depths of
  // its listed pairs; the pair list itself is kept. Fails as Update does.
  void UpdateTooth(ToothID id, bool depthsOnly);

  // Per tooth the smallest of 10 and its depths, merged into the map (the
  // smaller value wins; the map is not cleared).
  void GetTeethDepthInfo(std::map<ToothID, double>& depths) const;
  // The tooth's deepest penetration, 0 when it has none or is in no pair.
  double GetToothMinDepth(ToothID id) const;
  // The tooth's penetrating vertices (crown vertex index -> depth) over its
  // pairs with a negative pair depth, the first pair's value kept.
  void GetToothDepthPoints(ToothID id, std::map<std::int64_t, double>& points) const;
  bool HasDepthInfo(ToothID id) const;
  // Colours the tooth mesh (of the visible cap on the id, when there is one)
  // through its point array "colorLup" by DepthColourValue; with show false,
  // or without penetration, the plain colour shows.
  void ShowToothDepthColour(ToothID id, bool show);
  // One pair at the given transforms on the decimated tooth meshes, on the
  // calling thread. The maps take every vertex's value, but only when the
  // pair interpenetrates; pairDepth is always set.
  void SubCalcPointsDeepthInfo(ToothID a, vtkSmartPointer<vtkTransform> ta, ToothID b, vtkSmartPointer<vtkTransform> tb,
                               IntersectionPoints& entry);

  // The lookup value of a depth: 1 the tooth colour (above -0.1), -1 green
  // (to -0.4), -2 gold (to -0.5), -3 red.
  static double DepthColourValue(double depth);
  const std::vector<IntersectionPoints>& GetIntersectionPoints() const { return m_pairs; }
  // How the worker threads are started: with a starter set, the pairs run on
  // a pool of their own started through it at the next update (an empty
  // function returns them to the shared pool). A start that throws
  // std::system_error leaves the work to the threads started and the caller.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  static void SetThreadStarter(ThreadStarter starter);
  // nearest, before, after of a tooth; all -1 for ids outside 1..32.
  std::array<ToothID, 3> GetOpposingTeeth(ToothID id) const;

 private:
  struct PairJob;
  // Where each id's facing body stands, looked up once for a whole update.
  struct Centres;

  Centres BodyCentres() const;
  void FindOpposingTeeth(ToothID id);
  void FindOpposingTeeth(ToothID id, const Centres& centres);
  void BuildPairs();
  void CalcPairDepths();
  // Runs the update; when it throws, the table and the pairs go back to what
  // they held before it, and the failure is logged.
  void KeepingLastDepthsOnFailure(const std::function<void()>& update);
  void CalcToothDepths(ToothObject* tooth);
  int FindPair(ToothID a, ToothID b) const;
  // The pair worker's set-up on the calling thread; false when there is
  // nothing to measure.
  bool PreparePair(ToothID a, ToothID b, PairJob& job);
  void RunPairs(std::vector<PairJob>& jobs);
  void StorePair(const PairJob& job);
  ToothObject* BodyOf(ToothID id, bool visibleCapsOnly) const;
  ToothObject* VisibleCap(ToothID id) const;
  bool HasCap(ToothID id) const;

  std::array<std::array<ToothID, 3>, 33> m_opposing;
  std::vector<IntersectionPoints> m_pairs;
  MolvraData* m_data = nullptr;
};

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

class CMeshGraph;
class vtkCellLocator;

// Cuts a jaw scan into crowns and gingiva along one closed cutting line per
// seed. Each line is snapped to a path of mesh edges (shortest paths between
// its points); a crown is the cells reached from the seed's cell without
// crossing its own path; the gingiva is everything no crown took. The stages
// run in order, each only after the one before succeeded.
//
// Failed teeth (by seed index) and one kind: 1 when two crowns claim the same
// cells, 2 when a crown is empty or larger than a quarter of the jaw, 3 when
// the gingiva stays open round these crowns. Nothing is written anywhere
// unless debug output is switched on; then every line's snapped path goes
// into the record folder as "SegmentPath<i>.asc".
class KORVEL_API CSegmentArchPolyData {
 public:
  static constexpr int kOverlap = 1;
  static constexpr int kRunaway = 2;
  static constexpr int kOpenHole = 3;

  // What a run leaves for the next run on the same jaw: the jaw's graph and
  // locator, and per line its snapped path and crown. It holds while the jaw
  // is the same mesh at the same modification time; a line whose points and
  // seed are unchanged is neither snapped nor grown again, so a run after
  // one dragged line cuts only that crown. The labels equal a fresh run's.
  struct RunCache {
    struct Entry {
      std::vector<CVector3d> points;
      CVector3d seed;
      std::vector<int> path;
      bool grown = false, runaway = false;
      std::vector<int> region;
    };
    // A filled hole of the gingiva by its rim (jaw point ids): the new
    // points, and triangles whose ids below the jaw's point count are jaw
    // points and the others new points in order.
    struct Patch {
      std::vector<Eigen::Vector3d> points;
      std::vector<Eigen::Vector3i> triangles;
    };
    vtkSmartPointer<vtkPolyData> jaw;
    unsigned long time = 0;
    std::shared_ptr<CMeshGraph> graph;
    vtkSmartPointer<vtkCellLocator> locator;
    std::map<int, Entry> lines;
    std::map<std::vector<int>, Patch> holes;
  };

  CSegmentArchPolyData();
  virtual ~CSegmentArchPolyData();
  CSegmentArchPolyData(const CSegmentArchPolyData&) = delete;
  CSegmentArchPolyData& operator=(const CSegmentArchPolyData&) = delete;

  void SetInputData(vtkSmartPointer<vtkPolyData> jaw);
  void AddCuttingLine(int i, const std::vector<CVector3d>& line, const CVector3d& seed);
  void SetToothId(int i, int id);
  // Both folders in UTF-8.
  void SetWorkPath(const std::string& work, const std::string& record);
  void SetOutputAITrainingData(bool on) { m_trainingOutput = on; }
  void SetOutputDebugData(bool on) { m_debugOutput = on; }
  bool GetOutputDebugData() const { return m_debugOutput; }
  // The jaw's data kept between runs; null runs from scratch.
  void SetRunCache(std::shared_ptr<RunCache> cache) { m_cache = std::move(cache); }

  // Snaps every line to the mesh edges.
  virtual bool DividedTwoParts();
  // Grows the crowns and checks them.
  virtual bool DividedTeethAndGingiva();
  // Builds the gingiva from the cells no crown took and closes the holes the
  // crowns leave in it (neighbours that touch leave one hole) with faired
  // patches. A hole that cannot be closed stays open: false, with the
  // crowns round it as the failed teeth (kOpenHole); the gingiva is built
  // all the same.
  virtual bool FillAdjacencyHole();
  // The crown meshes and their ordered border chains. The borders stay on
  // mesh edges, so crowns and gingiva keep sharing them exactly.
  virtual bool SmoothTeehtBoundary();

  virtual void GetErrorTeeth(std::vector<int>& teeth, int& kind) const;
  virtual vtkSmartPointer<vtkPolyData> GetGingiva() const { return m_gingiva; }
  // In the jaw's coordinates; null for an index out of range.
  virtual vtkSmartPointer<vtkPolyData> GetToothCrown(int i) const;
  // The crown's border, a closed polyline whose points are in loop order.
  virtual vtkSmartPointer<vtkPolyData> GetCuttingLine(int i) const;
  // The closed path of jaw point ids line i was snapped to; empty for none.
  std::vector<int> GetCuttingPath(int i) const;
  // Cell labels of the last run: seed index + 1 per jaw cell, 0 for gingiva.
  const std::vector<int>& GetCellLabels() const { return m_labels; }

 private:
  struct Line {
    std::vector<CVector3d> points;
    CVector3d seed;
    int id = 0;
    std::vector<int> path;  // closed vertex path
  };
  // The cells of one label (of `within` only, ascending ids, when given);
  // `pointIds`, when given, gets each jaw point's id in the result (-1 for
  // none).
  vtkSmartPointer<vtkPolyData> Extract(int label, std::vector<vtkIdType>* pointIds = nullptr,
                                       const std::vector<int>* within = nullptr,
                                       const std::vector<int>* labels = nullptr) const;
  // The patch closing hole `which` (of the numbering `hole` gives each
  // cell, -1 for the gingiva) along this rim (and the gingiva cells along
  // it); false for none.
  bool FillHole(const std::vector<int>& rim, const std::vector<int>& rimCells, const std::vector<int>& hole, int which,
                RunCache::Patch& patch) const;
  // The cache's entry of a line whose points and seed it already holds.
  RunCache::Entry* Cached(int index, const Line& line) const;
  void WriteDebugData() const;
  // Whether gingiva cells a and b round point v reach each other across
  // edges at v (gingiva by `labels`).
  bool SameFan(int a, int b, int v, const std::vector<int>& labels) const;

  vtkSmartPointer<vtkPolyData> m_jaw;
  std::shared_ptr<CMeshGraph> m_graph;
  vtkSmartPointer<vtkCellLocator> m_locator;
  std::shared_ptr<RunCache> m_cache;
  std::map<int, Line> m_lines;
  std::vector<int> m_labels;
  std::vector<int> m_errorTeeth;
  int m_errorKind = 0;
  std::string m_workPath, m_recordPath;
  bool m_trainingOutput = false, m_debugOutput = false;
  vtkSmartPointer<vtkPolyData> m_gingiva;
  std::vector<vtkSmartPointer<vtkPolyData>> m_crowns, m_borders;
};

#pragma once

#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MolvraData;
class MouthObject;
class ToothObject;

// Per tooth of a jaw: (side, value); side 0 towards the previous neighbour,
// 1 towards the next one.
using CollisionMap = std::map<ToothID, std::pair<int, double>>;

// The contact values between neighbouring teeth of each jaw: negative for an
// overlap (its depth), positive for a gap, -999999 for none. A jaw is computed
// in full the first time its map is asked for, then only the pairs touched by
// moves, pull-outs and put-backs are refreshed.
class MOLVRALIB_API CollisionObject {
 public:
  static constexpr double kNoValue = -999999.0;

  CollisionObject();
  CollisionObject(const CollisionObject&) = delete;
  CollisionObject& operator=(const CollisionObject&) = delete;

  void Init(MolvraData* data);
  // Null for anything but 0 and 1; the map stays owned here until Clear.
  CollisionMap* GetCollisionMap(ArchType arch);
  void CalcArchCollision(ArchType arch);
  double CalcToothCollision(ToothID first, ToothID second);
  // Changes an existing entry whose side matches; never creates one.
  void SetCollisionValue(CollisionMap& map, int side, ToothID id, double value);
  void UpdateTeethCollision(const std::vector<ToothID>& ids);
  void OnPullOutTooth(ToothID id);
  void OnUnPullOutTooth(ToothID id);
  void Clear();
  // Kept for the environment-state restore, which calls it; the values are
  // recomputed on demand anyway.
  void ResetCollision() {}

  // How a worker thread is started (std::thread by default; an empty
  // function restores it). A start that throws std::system_error leaves the
  // remaining pairs to the calling thread.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  static void SetThreadStarter(ThreadStarter starter);

  // Mesh distance queries made since construction (for diagnostics).
  long GetQueryCount() const { return m_queryCount; }

  // What a contact is measured on: the tooth's visible eruption cap (the cap
  // stored under its id), else the tooth; null for neither.
  static ToothObject* StandInOf(MolvraData* data, ToothID id);
  // What stands for a neighbour: the last cap stored under an id from `from`
  // up to `to` when it is visible (a cap in the gap before the neighbour or
  // on it), else the neighbour itself.
  static ToothObject* NeighbourStandIn(MolvraData* data, ToothObject* neighbour, ToothID from, ToothID to);

 private:
  ToothObject* StandIn(ToothID id) const;
  // The values of several pairs at once, in order, spread over threads.
  std::vector<double> CalcPairs(const std::vector<std::pair<ToothID, ToothID>>& pairs);
  CollisionMap& MapOf(ToothID id) { return id <= 16 ? m_collisionMap[0] : m_collisionMap[1]; }

  bool m_computed[2] = {false, false};
  CollisionMap m_collisionMap[2];
  MouthObject* m_mouth = nullptr;
  MolvraData* m_data = nullptr;
  long m_queryCount = 0;
};

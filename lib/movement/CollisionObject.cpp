/*
 * Measures how close neighbouring teeth of a jaw come and keeps one value per tooth, filled on the
 * first request and then patched as teeth move, leave or return. Neighbours become id pairs that
 * go to CalcPairs, which resolves them to meshes and placements on the calling thread and spreads
 * the mesh queries over threads. The results are written back into two maps, one per jaw, and a
 * flag per jaw tells whether its map was filled. Init has to come first, since without a mouth the
 * maps stay empty.
 */
#include "movement/CollisionObject.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <system_error>
#include <thread>

#include <vtkLinearTransform.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "anatomy/SproutHatObject.h"
#include "korvel/CPolydataMethods.h"

CollisionObject::CollisionObject() = default;

// Neither pointer is owned here. The maps and the computed flags are left alone, so values from
// earlier data stay until Clear.
void CollisionObject::Init(MolvraData* data) {
  m_data = data;
  m_mouth = data ? data->GetMouthObject() : nullptr;
}

CollisionMap* CollisionObject::GetCollisionMap(ArchType arch) {
  if (arch != kUpperArch && arch != kLowerArch) return nullptr;
  // The flag decides, not an empty map: a jaw without measurable neighbours has an empty map too
  // and would otherwise be computed again on every request.
  if (!m_computed[arch]) CalcArchCollision(arch);
  return &m_collisionMap[arch];
}

namespace {

CollisionObject::ThreadStarter& Starter() {
  static CollisionObject::ThreadStarter starter;
  return starter;
}

ToothObject* VisibleCap(ToothObject* cap) {
  return cap && cap->GetToothActor() && cap->GetToothActor()->GetVisibility() ? cap : nullptr;
}

}  // namespace

void CollisionObject::SetThreadStarter(ThreadStarter starter) { Starter() = std::move(starter); }

ToothObject* CollisionObject::StandInOf(MolvraData* data, ToothID id) {
  MouthObject* mouth = data ? data->GetMouthObject() : nullptr;
  if (!mouth) return nullptr;
  SproutHatObject* caps = data->GetSproutHatObject();
  if (ToothObject* cap = VisibleCap(caps ? caps->GetSproutHatTooth(id) : nullptr)) return cap;
  return mouth->GetToothObject(id);
}

ToothObject* CollisionObject::NeighbourStandIn(MolvraData* data, ToothObject* neighbour, ToothID from, ToothID to) {
  if (!neighbour) return nullptr;
  SproutHatObject* caps = data ? data->GetSproutHatObject() : nullptr;
  ToothObject* cap = nullptr;
  // Later ids overwrite earlier ones, and visibility is tested after the loop. With a shown cap
  // under 4 and a hidden one under 5, a search from 4 to 5 ends on the hidden cap, and the
  // neighbour itself is returned.
  for (ToothID id = from; caps && id <= to; ++id)
    if (ToothObject* found = caps->GetSproutHatTooth(id)) cap = found;
  if (ToothObject* shown = VisibleCap(cap)) return shown;
  return neighbour;
}

ToothObject* CollisionObject::StandIn(ToothID id) const { return StandInOf(m_data, id); }

void CollisionObject::CalcArchCollision(ArchType arch) {
  if (arch != kUpperArch && arch != kLowerArch) return;
  CollisionMap& map = m_collisionMap[arch];
  // Each tooth against its previous and its next neighbour, the later
  // replacing the earlier; the pairs are measured together first.
  std::vector<std::pair<ToothID, int>> entries;
  std::vector<std::pair<ToothID, ToothID>> pairs;
  for (ToothID id : GetToothIDsOfArch(arch)) {
    if (!m_mouth || !StandIn(id)) continue;
    ToothObject* previous = m_mouth->GetPreviousTooth(id, true);
    ToothObject* next = m_mouth->GetNextTooth(id, true);
    // The ids searched cover the gap and the neighbour but not the tooth itself: for tooth 6 with
    // previous 3 and next 9 they are 3 to 5 and 7 to 9.
    ToothObject* sides[2] = {previous ? NeighbourStandIn(m_data, previous, previous->GetToothID(), id - 1) : nullptr,
                             next ? NeighbourStandIn(m_data, next, id + 1, next->GetToothID()) : nullptr};
    for (int side = 0; side < 2; ++side) {
      ToothObject* other = sides[side];
      if (!other) continue;
      entries.emplace_back(id, side);
      pairs.emplace_back(id, other->GetToothID());
    }
  }
  const std::vector<double> values = CalcPairs(pairs);
  // Side 1 is written after side 0, so tooth 5 between 4 and 6 ends with side 1, while a tooth
  // without a next neighbour keeps side 0. The erase is needed because emplace leaves an existing
  // key unchanged.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    map.erase(entries[i].first);
    map.emplace(entries[i].first, std::make_pair(entries[i].second, values[i]));
  }
  m_computed[arch] = true;
}

double CollisionObject::CalcToothCollision(ToothID first, ToothID second) {
  return CalcPairs({{first, second}}).front();
}

std::vector<double> CollisionObject::CalcPairs(const std::vector<std::pair<ToothID, ToothID>>& pairs) {
  // Everything VTK is read here, on the calling thread; each pair gets its
  // own copies of the two placements, so the threads below share no VTK
  // object but the meshes, which the distance only reads.
  struct Job {
    vtkPolyData* a = nullptr;
    vtkPolyData* b = nullptr;
    vtkSmartPointer<vtkTransform> ta, tb;
  };
  auto copyOf = [](vtkLinearTransform* t) {
    auto copy = vtkSmartPointer<vtkTransform>::New();
    // Without a user transform the copy stays the identity, so the mesh is measured where its
    // points lie.
    if (t) copy->SetMatrix(t->GetMatrix());
    return copy;
  };
  std::vector<double> values(pairs.size(), kNoValue);
  std::vector<Job> jobs(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto [first, second] = pairs[i];
    if (first == second) continue;
    // The lower id goes first, so (5, 4) and (4, 5) lead to the same query with the meshes in the
    // same order.
    ToothObject* a = StandIn(std::min(first, second));
    ToothObject* b = StandIn(std::max(first, second));
    if (!a || !b || !a->GetToothActor() || !b->GetToothActor()) continue;
    ++m_queryCount;
    jobs[i] = {a->GetToothPolyData(), b->GetToothPolyData(), copyOf(a->GetToothActor()->GetUserTransform()),
               copyOf(b->GetToothActor()->GetUserTransform())};
  }
  // Larger pairs first, so that no thread is left with a large one at the end.
  std::vector<std::size_t> order;
  // A filled job has its ta set, even for a tooth without a transform, so ta marks the pairs to
  // measure.
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (jobs[i].ta) order.push_back(i);
  auto size = [&](std::size_t i) { return jobs[i].a->GetNumberOfPoints() + jobs[i].b->GetNumberOfPoints(); };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return size(x) > size(y); });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic increment gives an index to one thread alone, and the threads write different
    // elements of a vector that no longer changes size, so no lock is needed.
    for (std::size_t k = next++; k < order.size(); k = next++) {
      const Job& job = jobs[order[k]];
      values[order[k]] = CPolydataMethods::distance_mesh_2_mesh(job.a, job.ta, job.b, job.tb).m_Distance;
    }
  };
  // A drag refreshes a few pairs per event, a jaw jump up to sixteen; the
  // calling thread works too.
  const std::size_t threads = std::min<std::size_t>(order.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  // Counting starts at 1 because the calling thread is one of the threads: three pairs on eight
  // cores start two workers. Without pairs the count is 0 and work returns at once.
  for (std::size_t w = 1; w < threads; ++w) {
    try {
      workers.push_back(Starter() ? Starter()(work) : std::thread(work));
    } catch (const std::system_error&) {
      break;  // the pairs left over run on this thread
    }
  }
  work();
  // The workers use this function's locals by reference, so they must end before it returns.
  for (std::thread& t : workers) t.join();
  return values;
}

void CollisionObject::SetCollisionValue(CollisionMap& map, int side, ToothID id, double value) {
  auto it = map.find(id);
  if (it != map.end() && it->second.first == side) it->second.second = value;
}

void CollisionObject::UpdateTeethCollision(const std::vector<ToothID>& ids) {
  if (!m_mouth) return;
  // Each refreshed pair sets the first tooth's side 1 and the second's side 0.
  std::vector<std::pair<ToothID, ToothID>> pairs;
  // With ids 4, 5 and teeth 3 to 6 in place, 4 adds (3, 4) and (4, 5), and 5 adds just (5, 6).
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const ToothID b = ids[i];
    if (b < 1 || b > 32) continue;
    ToothObject* tooth = m_mouth->GetToothObject(b);
    if (!tooth || tooth->GetIsPullOut()) continue;
    // A pair refreshed as the preceding element's next pair is not computed twice.
    if (ToothObject* p = m_mouth->GetPreviousTooth(b, true); p && (i == 0 || p->GetToothID() != ids[i - 1]))
      pairs.emplace_back(p->GetToothID(), b);
    if (ToothObject* n = m_mouth->GetNextTooth(b, true)) pairs.emplace_back(b, n->GetToothID());
  }
  const std::vector<double> values = CalcPairs(pairs);
  // Results for teeth without an entry are dropped, so a refresh does not fill a jaw that was
  // never computed; GetCollisionMap does that.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    CollisionMap& map = MapOf(pairs[i].second);
    SetCollisionValue(map, 1, pairs[i].first, values[i]);
    SetCollisionValue(map, 0, pairs[i].second, values[i]);
  }
  if (!ids.empty() && ids.front() >= 1 && ids.front() <= 16) {
    for (const auto& [id, entry] : m_collisionMap[0])
      if (entry.first == 1)
        std::cout << "tooth id: " << id << ",flag: " << 1 << ", value: " << entry.second << std::endl;
  }
}

void CollisionObject::OnPullOutTooth(ToothID id) {
  if (!m_mouth || id < 1 || id > 32) return;
  CollisionMap& map = MapOf(id);
  map.erase(id);
  ToothObject* p = m_mouth->GetPreviousTooth(id, true);
  ToothObject* n = m_mouth->GetNextTooth(id, true);
  // With 5 pulled out between 4 and 6, those two now face each other: side 1 of 4 and side 0 of 6
  // get the same new distance. At the end of a row the one neighbour left has nothing to face and
  // gets kNoValue.
  if (p && n) {
    const double v = CalcToothCollision(p->GetToothID(), n->GetToothID());
    SetCollisionValue(map, 1, p->GetToothID(), v);
    SetCollisionValue(map, 0, n->GetToothID(), v);
  } else if (p) {
    SetCollisionValue(map, 1, p->GetToothID(), kNoValue);
  } else if (n) {
    SetCollisionValue(map, 0, n->GetToothID(), kNoValue);
  }
}

// The tooth's own entry is created here, because the pull-out erased it. The next side is written
// last and wins, as in CalcArchCollision.
void CollisionObject::OnUnPullOutTooth(ToothID id) {
  if (!m_mouth || id < 1 || id > 32) return;
  CollisionMap& map = MapOf(id);
  if (ToothObject* p = m_mouth->GetPreviousTooth(id, true)) {
    const double v = CalcToothCollision(p->GetToothID(), id);
    SetCollisionValue(map, 1, p->GetToothID(), v);
    map[id] = std::make_pair(0, v);
  }
  if (ToothObject* n = m_mouth->GetNextTooth(id, true)) {
    const double v = CalcToothCollision(id, n->GetToothID());
    SetCollisionValue(map, 0, n->GetToothID(), v);
    map[id] = std::make_pair(1, v);
  }
}

// Pointers handed out by GetCollisionMap still point to the maps, which are now empty; the next
// request measures the jaw again.
void CollisionObject::Clear() {
  m_collisionMap[0].clear();
  m_collisionMap[1].clear();
  m_computed[0] = m_computed[1] = false;
}

#include "movement/CollisionObject.h"

#include <iostream>

#include <vtkLinearTransform.h>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"

CollisionObject::CollisionObject() = default;

void CollisionObject::Init(MolvraData* data) {
  m_data = data;
  m_mouth = data ? data->GetMouthObject() : nullptr;
}

CollisionMap* CollisionObject::GetCollisionMap(ArchType arch) {
  if (arch != kUpperArch && arch != kLowerArch) return nullptr;
  if (!m_computed[arch]) CalcArchCollision(arch);
  return &m_collisionMap[arch];
}

// The object compared for a tooth. Eruption caps are not placed by the case
// model yet, so it is always the tooth itself.
ToothObject* CollisionObject::StandIn(ToothID id) const { return m_mouth ? m_mouth->GetToothObject(id) : nullptr; }

void CollisionObject::CalcArchCollision(ArchType arch) {
  if (arch != kUpperArch && arch != kLowerArch) return;
  CollisionMap& map = m_collisionMap[arch];
  for (ToothID id : GetToothIDsOfArch(arch)) {
    if (!m_mouth || !StandIn(id)) continue;
    ToothObject* sides[2] = {m_mouth->GetPreviousTooth(id, true), m_mouth->GetNextTooth(id, true)};
    for (int side = 0; side < 2; ++side) {
      ToothObject* other = sides[side] ? StandIn(sides[side]->GetToothID()) : nullptr;
      if (!other) continue;
      const double value = CalcToothCollision(id, other->GetToothID());
      map.erase(id);
      map.emplace(id, std::make_pair(side, value));
    }
  }
  m_computed[arch] = true;
}

double CollisionObject::CalcToothCollision(ToothID first, ToothID second) {
  if (first == second) return kNoValue;
  const ToothID lo = std::min(first, second);
  const ToothID hi = std::max(first, second);
  ToothObject* a = StandIn(lo);
  ToothObject* b = StandIn(hi);
  if (!a || !b || !a->GetToothActor() || !b->GetToothActor()) return kNoValue;
  ++m_queryCount;
  return CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), a->GetToothActor()->GetUserTransform(),
                                                b->GetToothPolyData(), b->GetToothActor()->GetUserTransform())
      .m_Distance;
}

void CollisionObject::SetCollisionValue(CollisionMap& map, int side, ToothID id, double value) {
  auto it = map.find(id);
  if (it != map.end() && it->second.first == side) it->second.second = value;
}

void CollisionObject::UpdateTeethCollision(const std::vector<ToothID>& ids) {
  if (!m_mouth) return;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const ToothID b = ids[i];
    if (b < 1 || b > 32) continue;
    ToothObject* tooth = m_mouth->GetToothObject(b);
    if (!tooth || tooth->GetIsPullOut()) continue;
    CollisionMap& map = MapOf(b);
    // A pair refreshed as the preceding element's next pair is not computed twice.
    if (ToothObject* p = m_mouth->GetPreviousTooth(b, true); p && (i == 0 || p->GetToothID() != ids[i - 1])) {
      const double v = CalcToothCollision(p->GetToothID(), b);
      SetCollisionValue(map, 1, p->GetToothID(), v);
      SetCollisionValue(map, 0, b, v);
    }
    if (ToothObject* n = m_mouth->GetNextTooth(b, true)) {
      const double v = CalcToothCollision(b, n->GetToothID());
      SetCollisionValue(map, 1, b, v);
      SetCollisionValue(map, 0, n->GetToothID(), v);
    }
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

void CollisionObject::Clear() {
  m_collisionMap[0].clear();
  m_collisionMap[1].clear();
  m_computed[0] = m_computed[1] = false;
}

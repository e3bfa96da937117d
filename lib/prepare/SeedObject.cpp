/*
 * Keeps one jaw's seeds and reference points in two lists that callers address by position.
 * Setters check the index first and ignore one that is out of range, while getters that return a
 * reference answer a blank record instead. Geometry handed in is deep-copied into VTK objects held
 * by the seed or the jaw. Sorting moves whole records and reports the permutation, so data kept
 * beside the list can be moved the same way.
 */
#include "prepare/SeedObject.h"

#include <numeric>
#include <string>
#include <utility>

#include "core/ConsoleLog.h"
#include "prepare/CuttingLineInfo.h"

namespace {

// Callers only read it; a fresh copy is handed back each time so that a
// careless write cannot stick.
SeedInfo& EmptyRecord() {
  // One static record serves each miss, so a reference kept from an earlier miss is blanked by the
  // next one.
  static SeedInfo empty;
  empty = SeedInfo();
  return empty;
}

}  // namespace

void CuttingLineColour(int line, double rgb[3]) {
  static const double kColours[3][3] = {{123 / 255.0, 97 / 255.0, 255 / 255.0},
                                        {15 / 255.0, 118 / 255.0, 212 / 255.0},
                                        {7 / 255.0, 217 / 255.0, 141 / 255.0}};
  const int k = ((line % 3) + 3) % 3;
  for (int c = 0; c < 3; ++c) rgb[c] = kColours[k][c];
}

SeedObject::SeedObject() = default;
SeedObject::~SeedObject() = default;

SeedInfo& SeedObject::GetSeed(int i) { return InRange(i) ? m_seeds[static_cast<std::size_t>(i)] : EmptyRecord(); }

void SeedObject::AddSeed(const SeedInfo& seed) { m_seeds.push_back(seed); }

void SeedObject::InsertSeed(int i, const SeedInfo& seed) {
  if (i < 0 || i > GetSeedCount()) return;
  m_seeds.insert(m_seeds.begin() + i, seed);
}

void SeedObject::RemoveSeed(int i) {
  if (!InRange(i)) return;
  m_seeds.erase(m_seeds.begin() + i);
}

// The gingiva, the outdated-lines flag and the pick-finished flag keep their values.
void SeedObject::Clear() {
  for (SeedInfo& seed : m_seeds)
    if (seed.boundaryPoints) seed.boundaryPoints->Reset();
  m_seeds.clear();
  m_referencePoints.clear();
  m_idsProvisional = true;
}

std::vector<int> SeedObject::SortSeeds() {
  std::string text = "tooth Id: ";
  bool outOfOrder = false;
  for (std::size_t k = 0; k < m_seeds.size(); ++k) {
    text += std::to_string(m_seeds[k].toothId) + ",";
    if (k > 0 && m_seeds[k].toothId < m_seeds[k - 1].toothId) outOfOrder = true;
  }
  LOG_NOTICE(text);
  std::vector<int> order(m_seeds.size());
  std::iota(order.begin(), order.end(), 0);
  if (!outOfOrder) return order;
  // Bubble sort: equal ids keep their order.
  const std::size_t n = m_seeds.size();
  // Each swap is made in order as well. Ids 5,3,4 become 3,5,4 and then 3,4,5, while order goes
  // from 0,1,2 to 1,0,2 and then 1,2,0.
  for (std::size_t p = 1; p < n; ++p) {
    for (std::size_t k = 0; k + p < n; ++k) {
      if (m_seeds[k + 1].toothId < m_seeds[k].toothId) {
        std::swap(m_seeds[k], m_seeds[k + 1]);
        std::swap(order[k], order[k + 1]);
      }
    }
  }
  return order;
}

bool SeedObject::SetToothId(int i, int id) {
  if (!InRange(i) || m_seeds[static_cast<std::size_t>(i)].toothId == id) return false;
  m_seeds[static_cast<std::size_t>(i)].toothId = id;
  return true;
}

void SeedObject::SetToothType(int i, int type) {
  if (InRange(i)) m_seeds[static_cast<std::size_t>(i)].toothType = type;
}

void SeedObject::SetBoundaryPoints(int i, vtkPoints* points) {
  if (!InRange(i) || !points) return;
  SeedInfo& seed = m_seeds[static_cast<std::size_t>(i)];
  // An existing vtkPoints is overwritten in place, so copies of the seed that share it see the new
  // boundary too.
  if (!seed.boundaryPoints) seed.boundaryPoints = vtkSmartPointer<vtkPoints>::New();
  seed.boundaryPoints->DeepCopy(points);
}

void SeedObject::SetCrownPolyData(int i, vtkSmartPointer<vtkPolyData> crown) {
  if (!InRange(i) || !crown) return;
  SeedInfo& seed = m_seeds[static_cast<std::size_t>(i)];
  // Later edits to the caller's mesh do not reach the seed. A null mesh keeps the old crown rather
  // than clearing it.
  if (!seed.crown) seed.crown = vtkSmartPointer<vtkPolyData>::New();
  seed.crown->DeepCopy(crown);
}

void SeedObject::SetGingivaPolyData(vtkSmartPointer<vtkPolyData> gingiva) {
  if (!gingiva) return;
  if (!m_gingiva) m_gingiva = vtkSmartPointer<vtkPolyData>::New();
  m_gingiva->DeepCopy(gingiva);
}

void SeedObject::SetToothCoordinate(int i, CVector3d axis1, CVector3d axis2, CVector3d axis3) {
  if (!InRange(i)) return;
  SeedInfo& seed = m_seeds[static_cast<std::size_t>(i)];
  seed.axis1 = axis1;
  seed.axis2 = axis2;
  seed.axis3 = axis3;
}

void SeedObject::GetToothCoordinate(int i, CVector3d& axis1, CVector3d& axis2, CVector3d& axis3) const {
  if (!InRange(i)) return;
  const SeedInfo& seed = m_seeds[static_cast<std::size_t>(i)];
  axis1 = seed.axis1;
  axis2 = seed.axis2;
  axis3 = seed.axis3;
}

SeedInfo& SeedObject::GetReferencePoint(int i) {
  if (i < 0 || i >= GetReferencePointCount()) return EmptyRecord();
  return m_referencePoints[static_cast<std::size_t>(i)];
}

void SeedObject::AddReferencePoint(const SeedInfo& point) { m_referencePoints.push_back(point); }

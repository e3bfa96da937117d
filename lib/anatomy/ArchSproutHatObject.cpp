#include "anatomy/ArchSproutHatObject.h"

#include <algorithm>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkFeatureEdges.h>
#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CVirtualRoot.h"

namespace {

// The crown's border as one chain running the same way as the crown's
// triangle edges along it; null when the crown has no border.
vtkSmartPointer<vtkPolyData> BorderChain(vtkPolyData* crown) {
  auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
  edges->SetInputData(crown);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->Update();
  auto chain = vtkSmartPointer<vtkPolyData>::New();
  chain->DeepCopy(edges->GetOutput());
  if (chain->GetNumberOfPoints() < 3 || !CCommonMethod::SortLinePoints(chain)) return nullptr;
  if (chain->GetNumberOfPoints() < 3) return nullptr;
  crown->BuildLinks();
  const vtkIdType p0 = crown->FindPoint(chain->GetPoint(0));
  const vtkIdType p1 = crown->FindPoint(chain->GetPoint(1));
  bool reverse = false;
  auto cells = vtkSmartPointer<vtkIdList>::New();
  crown->GetPointCells(p0, cells);
  for (vtkIdType c = 0; c < cells->GetNumberOfIds() && !reverse; ++c) {
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    crown->GetCellPoints(cells->GetId(c), n, ids);
    for (vtkIdType k = 0; k < n; ++k)
      if (ids[k] == p1 && ids[(k + 1) % n] == p0) reverse = true;
  }
  if (reverse) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (vtkIdType k = chain->GetNumberOfPoints() - 1; k >= 0; --k) points->InsertNextPoint(chain->GetPoint(k));
    auto line = vtkSmartPointer<vtkCellArray>::New();
    line->InsertNextCell(points->GetNumberOfPoints());
    for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) line->InsertCellPoint(k);
    chain = vtkSmartPointer<vtkPolyData>::New();
    chain->SetPoints(points);
    chain->SetLines(line);
  }
  return chain;
}

}  // namespace

ArchSproutHatObject::ArchSproutHatObject(MolvraData* data, ArchType arch) : m_data(data), m_arch(arch) {}

ArchSproutHatObject::~ArchSproutHatObject() { ClearSproutHats(); }

void ArchSproutHatObject::LoadStandardTeethFeatures() {
  m_standardFeatures = ReadStandardTeethFeatures(StandardTeethFeaturesPath(), m_arch);
}

void ArchSproutHatObject::SetSproutHat(ToothID key, std::unique_ptr<ToothObject> cap, vtkCellPicker* picker) {
  DeleteSproutHat(key, picker);
  m_sproutHats[key] = std::move(cap);
  m_coveredTeeth[key];
}

void ArchSproutHatObject::SetCoveredTeeth(ToothID key, const std::vector<ToothID>& teeth) {
  m_coveredTeeth[key] = teeth;
}

void ArchSproutHatObject::GetCoveredTeeth(ToothID key, std::vector<ToothID>& teeth) const {
  const auto found = m_coveredTeeth.find(key);
  if (found != m_coveredTeeth.end()) teeth.insert(teeth.end(), found->second.begin(), found->second.end());
}

bool ArchSproutHatObject::BuildSproutHatRoot(ToothID key) {
  const auto found = m_sproutHats.find(key);
  if (found == m_sproutHats.end() || !found->second) return false;
  ToothObject* cap = found->second.get();
  vtkSmartPointer<vtkPolyData> crown = cap->GetCrownPolyData();
  vtkSmartPointer<vtkPolyData> chain = crown ? BorderChain(crown) : nullptr;
  bool rooted = false;
  if (chain) {
    cap->SetBoundaryLine(chain);
    CoordinateSystem* frame = cap->GetCoordinateSystem();
    CVirtualRoot root;
    root.SetInputData(crown);
    root.SetBoundaryLine(chain->GetPoints());
    root.SetDirection(-frame->GetAxis3(), frame->GetAxis2());
    root.SetRootLength(1.0);
    root.SetRootScale(0.5, 0.7);
    rooted = root.Update();
    if (rooted) cap->SetToothPolyData(root.GetOutputData());
  }
  if (!rooted) {
    // Still shown and picked: the crown stands for the whole cap.
    LOG_WARNING("eruption cap ", key, " has no root; its crown is shown alone");
    cap->SetToothPolyData(crown);
  }
  cap->GetToothActor()->GetProperty()->SetOpacity(0.5);
  cap->SetHasSproutHat(true);
  return rooted;
}

void ArchSproutHatObject::DeleteSproutHat(ToothID key, vtkCellPicker* picker) {
  const auto found = m_sproutHats.find(key);
  if (found != m_sproutHats.end() && found->second) {
    if (picker) {
      picker->DeletePickList(found->second->GetToothActor());
      picker->Modified();
    }
    if (m_renderer) m_renderer->RemoveActor(found->second->GetToothActor());
  }
  m_sproutHats.erase(key);
  m_coveredTeeth.erase(key);
}

void ArchSproutHatObject::ClearSproutHats() {
  for (auto& [key, cap] : m_sproutHats)
    if (cap && m_renderer) m_renderer->RemoveActor(cap->GetToothActor());
  m_sproutHats.clear();
  m_coveredTeeth.clear();
}

ToothID ArchSproutHatObject::FindSproutHat(ToothID tooth) const {
  for (const auto& [key, covered] : m_coveredTeeth) {
    if (covered.size() == 1 && covered[0] == tooth) return key;
    if (covered.size() == 2 && (covered[0] + covered[1]) / 2 == tooth) return key;
  }
  return -1;
}

ToothObject* ArchSproutHatObject::GetSproutHatTooth(ToothID key) const {
  const auto found = m_sproutHats.find(key);
  if (found == m_sproutHats.end() || !found->second || !found->second->GetHasSproutHat()) return nullptr;
  return found->second.get();
}

ToothID ArchSproutHatObject::GetSproutHatBaseTooth(ToothID key) const {
  const auto found = m_coveredTeeth.find(key);
  if (found == m_coveredTeeth.end()) return -1;
  const std::vector<ToothID>& covered = found->second;
  if (covered.size() == 1) return covered[0];
  if (covered.size() == 2) return (covered[0] + covered[1]) / 2;
  return -1;
}

ToothID ArchSproutHatObject::FindSproutHatByActor(vtkProp* prop) const {
  if (!prop) return -1;
  for (const auto& [key, cap] : m_sproutHats)
    if (cap && cap->GetToothActor().Get() == prop) return key;
  return -1;
}

std::vector<ToothID> ArchSproutHatObject::GetKeys() const {
  std::vector<ToothID> keys;
  for (const auto& [key, cap] : m_sproutHats) keys.push_back(key);
  return keys;
}

void ArchSproutHatObject::SetVisible(bool visible) {
  m_visible = visible;
  for (auto& [key, cap] : m_sproutHats) {
    if (!cap) continue;
    cap->GetToothActor()->SetVisibility(visible ? 1 : 0);
    if (!visible) cap->SetIsValid(false);
  }
}

void ArchSproutHatObject::FollowTooth(ToothID key, ToothID tooth) {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  ToothObject* base = mouth ? mouth->GetToothObject(tooth) : nullptr;
  const auto cap = m_sproutHats.find(key);
  if (!base || cap == m_sproutHats.end() || !cap->second) return;
  cap->second->GetCoordinateSystem()->SetMatrix(base->GetCoordinateSystem()->GetMatrix());
}

void ArchSproutHatObject::AddActorsToRenderer() {
  if (m_renderer)
    for (auto& [key, cap] : m_sproutHats)
      if (cap) m_renderer->AddActor(cap->GetToothActor());
  for (const auto& [key, covered] : m_coveredTeeth)
    if (covered.size() == 1) FollowTooth(key, covered[0]);
}

void ArchSproutHatObject::OnTeethMove(const std::vector<ToothID>& moved) {
  for (const auto& [key, covered] : m_coveredTeeth)
    if (covered.size() == 1 && std::find(moved.begin(), moved.end(), covered[0]) != moved.end())
      FollowTooth(key, covered[0]);
}

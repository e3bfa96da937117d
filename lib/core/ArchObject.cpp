/*
 * Owns the data of one jaw and keeps two reduced versions of its mesh in step with it.
 * SetArchPolyData fills the one mesh object that the actor's mapper draws, then starts the
 * reductions, whose results the getters fetch later. Teeth and gingiva are built on the same jaw
 * transform. Starting, fetching and refreshing the case file's reduction all test the same point
 * limit and have to agree on it.
 */
#include "core/ArchObject.h"

#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include "core/CaseParts.h"
#include "core/KeptReduction.h"
#include "core/LocatedMesh.h"
#include "core/ToothObject.h"

namespace {

// Below this the case file holds the jaw mesh itself.
constexpr vtkIdType kCaseFileReductionPoints = 35000;

}  // namespace

ArchObject::ArchObject(ArchType type)
    : m_archPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_archActor(vtkSmartPointer<vtkActor>::New()),
      m_archType(type),
      m_pointLocator(vtkSmartPointer<vtkPointLocator>::New()),
      m_cellLocator(vtkSmartPointer<vtkCellLocator>::New()),
      m_archTransform(vtkSmartPointer<vtkTransform>::New()),
      m_dentalArch(nullptr),
      m_gingiva(nullptr),
      m_caseFileReduction(std::make_unique<KeptReduction>(&KeptReduction::CaseFileJawRule)),
      m_reducedCopy(std::make_unique<KeptReduction>(&KeptReduction::ReducedCopyRule)) {
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(m_archPolyData);
  m_archActor->SetMapper(mapper);
  vtkProperty* p = m_archActor->GetProperty();
  p->SetAmbientColor(1, 1, 1);
  p->SetAmbient(0.3);
  p->SetDiffuse(0.4);
  p->SetSpecular(0.3);
  p->SetSpecularPower(16);
  m_archActor->VisibilityOff();

  m_archTransform->PostMultiply();
  m_archTransform->Identity();
  const CaseParts& parts = CaseParts::Get();
  // The maker receives this object half built: gingiva and second actor are still null here.
  m_dentalArch = parts.dentalArch.make(this);
  m_gingiva = parts.gingiva.make(m_archType, m_archTransform);
  m_secondArchActor = vtkSmartPointer<vtkActor>::New();
}

ArchObject::~ArchObject() {
  const CaseParts& parts = CaseParts::Get();
  // The teeth go first, while the transform they were made with still exists.
  RemoveAllTooth();
  parts.gingiva.clear(*m_gingiva);
  m_archPolyData = nullptr;
  m_archActor = nullptr;
  m_archTransform = nullptr;
  m_pointLocator = nullptr;
  m_cellLocator = nullptr;
  parts.dentalArch.destroy(m_dentalArch);
  parts.gingiva.destroy(m_gingiva);
  m_secondArchActor = nullptr;
  // m_caseFileReduction and m_reducedCopy cut their workers short and wait for them.
}

void ArchObject::SetArchPolyData(vtkSmartPointer<vtkPolyData> mesh) {
  // A null mesh leaves the present mesh, its locators and its reductions as they were.
  if (!mesh) return;
  CopyIntoLocatedMesh(m_archPolyData, mesh, m_pointLocator, m_cellLocator);
  if (m_archPolyData->GetNumberOfPoints() >= kCaseFileReductionPoints) m_caseFileReduction->Start(m_archPolyData);
  m_reducedCopy->Start(m_archPolyData);
}

vtkSmartPointer<vtkPolyData> ArchObject::GetCaseFileArchPolyData() {
  // At 34,999 points the caller gets the live mesh and not a copy, so changing the result changes
  // the jaw.
  if (m_archPolyData->GetNumberOfPoints() < kCaseFileReductionPoints) return m_archPolyData;
  return m_caseFileReduction->Get(m_archPolyData);
}

vtkSmartPointer<vtkPolyData> ArchObject::GetReducedArchPolyData() { return m_reducedCopy->Get(m_archPolyData); }

std::vector<KeptReduction*> ArchObject::RefreshReductions() {
  std::vector<KeptReduction*> reductions;
  // Gives one entry below the limit and two from it on. The pointers stay owned by this jaw and
  // end with it.
  if (m_archPolyData->GetNumberOfPoints() >= kCaseFileReductionPoints) {
    m_caseFileReduction->Refresh(m_archPolyData);
    reductions.push_back(m_caseFileReduction.get());
  }
  m_reducedCopy->Refresh(m_archPolyData);
  reductions.push_back(m_reducedCopy.get());
  return reductions;
}

ToothObject* ArchObject::CreateToothObject(ToothID id) {
  auto it = m_teeth.find(id);
  // A known id returns the tooth already held, so asking twice for 8 makes one object.
  if (it != m_teeth.end()) return it->second;
  auto* tooth = new ToothObject(id, m_archTransform);
  m_teeth.emplace(id, tooth);
  return tooth;
}

ToothObject* ArchObject::GetToothObject(ToothID id) const {
  auto it = m_teeth.find(id);
  return it == m_teeth.end() ? nullptr : it->second;
}

void ArchObject::RemoveAllTooth() {
  // Pointers handed out earlier dangle after this; clearing the map keeps the destructor from
  // deleting the teeth twice.
  for (auto& entry : m_teeth) delete entry.second;
  m_teeth.clear();
}

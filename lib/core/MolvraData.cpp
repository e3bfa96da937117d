#include "core/MolvraData.h"

#include <utility>

#include <vtkActor.h>

#include "ai/AlignTeethObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/ArchObject.h"
#include "anatomy/GingivaObject.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "korvel/CMeshTree.h"
#include "plan/PrintTagObject.h"
#include "prepare/SeedObject.h"

MolvraData::MolvraData() = default;

MolvraData::~MolvraData() {
  if (m_mouthObject) m_mouthObject->Clear();
  m_mouthObject.reset();
  m_seedObjects.clear();
  m_printTagObject.reset();
  for (auto& pontics : m_ponticTeethObjects) {
    if (pontics) pontics->Clear();
    pontics.reset();
  }
  m_alignTeethObject.reset();
  if (m_sproutHatObject) m_sproutHatObject->Clear();
  m_sproutHatObject.reset();
}

void MolvraData::SetCaseId(const std::string& id) {
  m_caseId = id;
  GetMouthObject()->SetCaseId(id);
}

std::string MolvraData::GetWorkPath(bool convert) const { return convert ? AnsiToUtf8(m_workPath) : m_workPath; }

std::string MolvraData::GetPatientPath(bool convert) { return GetMouthObject()->GetPatientPath(convert); }

std::string MolvraData::GetExePath(bool convert) const { return MouthObject::GetExePath(convert); }

void MolvraData::SetAlignTeethObject(std::unique_ptr<AlignTeethObject> object) {
  if (object) m_alignTeethObject = std::move(object);
}

MouthObject* MolvraData::GetMouthObject() {
  if (!m_mouthObject) m_mouthObject = std::make_unique<MouthObject>(this);
  return m_mouthObject.get();
}

SeedObject* MolvraData::GetSeedObject(ArchType arch) {
  std::unique_ptr<SeedObject>& seed = m_seedObjects[arch];
  if (!seed) seed = std::make_unique<SeedObject>();
  return seed.get();
}

PonticTeethObject* MolvraData::GetPonticTeethObject(ArchType arch) const {
  return arch == kUpperArch || arch == kLowerArch ? m_ponticTeethObjects[arch].get() : nullptr;
}

DentalArchObject* MolvraData::GetDentalArchObject(ArchType arch) {
  ArchObject* object = GetMouthObject()->GetArchObject(arch);
  return object ? object->GetDentalArchObject() : nullptr;
}

GingivaObject* MolvraData::GetGingivaObject(ArchType arch) {
  ArchObject* object = GetMouthObject()->GetArchObject(arch);
  return object ? object->GetGingivaObject() : nullptr;
}

vtkSmartPointer<vtkActor> MolvraData::GetGingivaActor(ArchType arch) {
  if (!m_mouthObject) return nullptr;
  GingivaObject* gingiva = GetGingivaObject(arch);
  return gingiva ? gingiva->GetGingivaActor() : nullptr;
}

vtkSmartPointer<vtkActor> MolvraData::GetToothActor(ToothID id) {
  ToothObject* tooth = m_mouthObject ? m_mouthObject->GetToothObject(id) : nullptr;
  return tooth ? tooth->GetToothActor() : nullptr;
}

vtkSmartPointer<vtkActor> MolvraData::GetSubWinToothActor(ToothID id) {
  ToothObject* tooth = m_mouthObject ? m_mouthObject->GetToothObject(id) : nullptr;
  return tooth ? tooth->GetSubWinToothActor() : nullptr;
}

int MolvraData::GetExistArch() {
  MouthObject* mouth = GetMouthObject();
  const bool upper = mouth->GetArchObject(kUpperArch)->GetArchExist();
  const bool lower = mouth->GetArchObject(kLowerArch)->GetArchExist();
  if (upper && lower) return kBothArch;
  if (lower) return kLowerArch;
  if (upper) return kUpperArch;
  return kNoArch;
}

void MolvraData::ResetTeethLockState() { GetMouthObject()->ResetTeethLockState(); }

bool MolvraData::LoadData() {
  const std::string workPath = m_workPath;
  MouthObject* mouth = GetMouthObject();
  // A save that was cut off leaves its hidden temporary behind; no save of
  // this case runs while it is being opened.
  if (!workPath.empty()) {
    const std::string folder = AnsiToUtf8(workPath);
    SafeFileWriter::RemoveStaleTemporaries(folder);
    SafeFileWriter::RemoveStaleTemporaries(folder + "UserDataInfo/");
  }
  m_caseFileFound = mouth->LoadRtdFile(workPath);
  if (m_caseFileFound)
    m_loadStatus = CaseLoadStatus::CaseFileLoaded;
  else if (mouth->GetCaseFileBroken())
    m_loadStatus = CaseLoadStatus::CaseFileBroken;
  else
    m_loadStatus = CaseLoadStatus::NewCase;
  // A broken case file is never replaced by the scans: the user is told instead.
  if (m_loadStatus == CaseLoadStatus::NewCase) mouth->LoadArchScans(workPath);

  if (!m_printTagObject) m_printTagObject = std::make_unique<PrintTagObject>(this);
  if (!m_ponticTeethObjects[0]) m_ponticTeethObjects[0] = std::make_unique<PonticTeethObject>(this, kUpperArch);
  if (!m_ponticTeethObjects[1]) m_ponticTeethObjects[1] = std::make_unique<PonticTeethObject>(this, kLowerArch);
  if (!m_alignTeethObject) m_alignTeethObject = std::make_unique<AlignTeethObject>(this);
  // Targets, contacts and planes belong to the case they were made for.
  m_alignTeethObject->ResetForCase();
  m_ponticTeethObjects[0]->LoadStandardTeethFeatures();
  m_ponticTeethObjects[1]->LoadStandardTeethFeatures();
  if (!m_sproutHatObject) m_sproutHatObject = std::make_unique<SproutHatObject>(this);
  return m_caseFileFound;
}

void MolvraData::CloseData() {
  if (m_alignTeethObject) m_alignTeethObject->ResetForCase();
  // The tag places belong to the closed case; the next one starts without.
  if (m_printTagObject) m_printTagObject->Clear();
  if (m_mouthObject) {
    m_mouthObject->Clear();
    m_mouthObject.reset();
  }
  m_seedObjects.clear();
  for (auto& pontics : m_ponticTeethObjects) {
    if (pontics) pontics->Clear();
    pontics.reset();
  }
  if (m_sproutHatObject) {
    m_sproutHatObject->Clear();
    m_sproutHatObject.reset();
  }
  // The search trees of the closed case's meshes would outlive them in the
  // process-wide cache, case after case, up to its budget.
  CMeshTree::ClearCache();
}

/*
 * Owns the open case's objects and forwards questions to them. The mouth and the seeds are made on
 * first request. LoadData reads the case through the mouth and then makes whichever other parts
 * are still absent. CloseData empties the case but keeps the print tag and align objects for the
 * next load, which is why LoadData tests each pointer before making a part. The work path has to
 * be set before LoadData, which takes both the case file and the scans from it.
 */
#include "core/MolvraData.h"

#include <utility>

#include <vtkActor.h>

#include "core/ArchObject.h"
#include "core/CaseParts.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "korvel/CMeshTree.h"

MolvraData::MolvraData() = default;

// The mouth is emptied and released first, while the other parts still exist. Left to the
// language, the members would go in reverse order of declaration, with the mouth last.
MolvraData::~MolvraData() {
  const CaseParts& parts = CaseParts::Get();
  if (m_mouthObject) m_mouthObject->Clear();
  m_mouthObject.reset();
  m_seedObjects.clear();
  m_printTagObject.reset();
  for (auto& pontics : m_ponticTeethObjects) {
    if (pontics) parts.pontics.clear(*pontics);
    pontics.reset();
  }
  m_alignTeethObject.reset();
  if (m_sproutHatObject) parts.sproutHats.clear(*m_sproutHatObject);
  m_sproutHatObject.reset();
}

// The id is stored here and also handed to the mouth, which is created if needed. GetMouthObject
// does not pass the stored id to a new mouth, so after CloseData this has to be called again.
void MolvraData::SetCaseId(const std::string& id) {
  m_caseId = id;
  GetMouthObject()->SetCaseId(id);
}

std::string MolvraData::GetWorkPath(bool convert) const { return convert ? AnsiToUtf8(m_workPath) : m_workPath; }

std::string MolvraData::GetPatientPath(bool convert) { return GetMouthObject()->GetPatientPath(convert); }

std::string MolvraData::GetExePath(bool convert) const { return MouthObject::GetExePath(convert); }

// SetAlignTeethObject has already released its unique_ptr, so the raw pointer arrives here with
// its ownership. LoadData makes an align object only when there is none, so an adopted one stays
// in place.
void MolvraData::AdoptAlignTeethObject(AlignTeethObject* object) {
  m_alignTeethObject = CaseParts::Get().align.Adopt(object);
}

MouthObject* MolvraData::GetMouthObject() {
  if (!m_mouthObject) m_mouthObject = std::make_unique<MouthObject>(this);
  return m_mouthObject.get();
}

SeedObject* MolvraData::GetSeedObject(ArchType arch) {
  // The index operator inserts an empty entry for a jaw asked for the first time, and the next
  // line fills it. The pointer returned is good until CloseData clears the map.
  CasePartPtr<SeedObject>& seed = m_seedObjects[arch];
  if (!seed) seed = CaseParts::Get().seeds.Make();
  return seed.get();
}

PonticTeethObject* MolvraData::GetPonticTeethObject(ArchType arch) const {
  // The array has two places, so kBothArch and kNoArch must not reach the index. The result is
  // also null before the first LoadData and after CloseData.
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
  // GetGingivaObject would create a mouth through GetMouthObject. This test lets a mere query for
  // an actor leave a closed case closed; the two tooth actor getters do the same.
  if (!m_mouthObject) return nullptr;
  GingivaObject* gingiva = GetGingivaObject(arch);
  return gingiva ? CaseParts::Get().gingiva.actor(*gingiva) : nullptr;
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
  // The jaws are used without a null test because the mouth's constructor makes both. Whether a
  // jaw is present is a flag inside it.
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
    // The work path must end with a separator, because the subfolder name is appended to it
    // directly.
    const std::string folder = AnsiToUtf8(workPath);
    SafeFileWriter::RemoveStaleTemporaries(folder);
    SafeFileWriter::RemoveStaleTemporaries(folder + "UserDataInfo/");
  }
  // False covers both a missing and an unreadable case file; GetCaseFileBroken tells them apart,
  // so it is asked only after the load.
  m_caseFileFound = mouth->LoadRtdFile(workPath);
  if (m_caseFileFound)
    m_loadStatus = CaseLoadStatus::CaseFileLoaded;
  else if (mouth->GetCaseFileBroken())
    m_loadStatus = CaseLoadStatus::CaseFileBroken;
  else
    m_loadStatus = CaseLoadStatus::NewCase;
  // A broken case file is never replaced by the scans: the user is told instead.
  if (m_loadStatus == CaseLoadStatus::NewCase) mouth->LoadArchScans(workPath);

  // The parts are made whatever the load status is, so their getters give objects even after a
  // broken case file. Parts left from an earlier load are kept and not made twice.
  const CaseParts& parts = CaseParts::Get();
  if (!m_printTagObject) m_printTagObject = parts.printTags.Make(this);
  if (!m_ponticTeethObjects[0]) m_ponticTeethObjects[0] = parts.pontics.Make(this, kUpperArch);
  if (!m_ponticTeethObjects[1]) m_ponticTeethObjects[1] = parts.pontics.Make(this, kLowerArch);
  if (!m_alignTeethObject) m_alignTeethObject = parts.align.Make(this);
  // Targets, contacts and planes belong to the case they were made for.
  parts.align.resetForCase(*m_alignTeethObject);
  parts.pontics.loadStandardTeethFeatures(*m_ponticTeethObjects[0]);
  parts.pontics.loadStandardTeethFeatures(*m_ponticTeethObjects[1]);
  if (!m_sproutHatObject) m_sproutHatObject = parts.sproutHats.Make(this);
  return m_caseFileFound;
}

// The work path, the ids and the load status keep their values, so GetLoadStatus and
// IsExistRtdFile go on answering for the closed case until the next LoadData.
void MolvraData::CloseData() {
  const CaseParts& parts = CaseParts::Get();
  if (m_alignTeethObject) parts.align.resetForCase(*m_alignTeethObject);
  // The tag places belong to the closed case; the next one starts without.
  if (m_printTagObject) parts.printTags.clear(*m_printTagObject);
  if (m_mouthObject) {
    // Pointers to the mouth, its jaws or its teeth taken before this are dangling afterwards. The
    // next GetMouthObject call builds a new, empty mouth.
    m_mouthObject->Clear();
    m_mouthObject.reset();
  }
  m_seedObjects.clear();
  for (auto& pontics : m_ponticTeethObjects) {
    if (pontics) parts.pontics.clear(*pontics);
    pontics.reset();
  }
  if (m_sproutHatObject) {
    parts.sproutHats.clear(*m_sproutHatObject);
    m_sproutHatObject.reset();
  }
  // The search trees of the closed case's meshes would outlive them in the
  // process-wide cache, case after case, up to its budget.
  CMeshTree::ClearCache();
}

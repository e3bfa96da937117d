#pragma once

#include <map>
#include <memory>
#include <string>

#include <vtkSmartPointer.h>

#include "core/CaseParts.h"
#include "core/FunctionBlockType.h"
#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

// The classes of the case parts are named in core/CaseParts.h.
class MouthObject;
class vtkActor;

// How the last LoadData went.
enum class CaseLoadStatus {
  NewCase,         // no case file: the case is built from its jaw scans
  CaseFileLoaded,  // a case with saved design data
  CaseFileBroken,  // a case file was found but could not be read; nothing loaded
};

// Root of the open case's data: identity, work folder, language, the jaw the
// user sees, and every per-case object of the library.
class MOLVRALIB_API MolvraData {
 public:
  MolvraData();
  ~MolvraData();
  MolvraData(const MolvraData&) = delete;
  MolvraData& operator=(const MolvraData&) = delete;

  void SetWorkPath(const std::string& path) { m_workPath = path; }
  void SetCaseAliasId(const std::string& id) { m_caseAliasId = id; }
  void SetPatientNameAcronym(const std::string& acronym) { m_patientNameAcronym = acronym; }
  void SetCaseId(const std::string& id);
  void SetLanguageType(LanguageType language) { m_language = language; }
  void SetNumberOfCaseDesigns(int count) { m_numberOfCaseDesigns = count; }
  void SetVisbleArch(ArchType arch) { m_visibleArch = arch; }

  std::string GetCaseId() const { return m_caseId; }
  std::string GetCaseAliasId() const { return m_caseAliasId; }
  std::string GetPatientNameAcronym() const { return m_patientNameAcronym; }
  LanguageType GetLanguageType() const { return m_language; }
  int GetNumberOfCaseDesigns() const { return m_numberOfCaseDesigns; }
  ArchType GetVisibleArch() const { return m_visibleArch; }
  bool GetIsPublish() const { return m_isPublish; }
  void SetIsPublish(bool on) { m_isPublish = on; }
  bool IsExistRtdFile() const { return m_caseFileFound; }
  CaseLoadStatus GetLoadStatus() const { return m_loadStatus; }

  std::string GetWorkPath(bool convert) const;
  std::string GetPatientPath(bool convert);
  std::string GetExePath(bool convert) const;

  MouthObject* GetMouthObject();
  SeedObject* GetSeedObject(ArchType arch);
  PrintTagObject* GetPrintTagObject() const { return m_printTagObject.get(); }
  PonticTeethObject* GetPonticTeethObject(ArchType arch) const;
  AlignTeethObject* GetAlignTeethObject() const { return m_alignTeethObject.get(); }
  // Test seam: a subclass that records the calls it receives. Kept across loads.
  template <class Align>
  void SetAlignTeethObject(std::unique_ptr<Align> object) {
    if (object) AdoptAlignTeethObject(object.release());
  }
  SproutHatObject* GetSproutHatObject() const { return m_sproutHatObject.get(); }
  DentalArchObject* GetDentalArchObject(ArchType arch);
  GingivaObject* GetGingivaObject(ArchType arch);
  vtkSmartPointer<vtkActor> GetGingivaActor(ArchType arch);
  vtkSmartPointer<vtkActor> GetToothActor(ToothID id);
  vtkSmartPointer<vtkActor> GetSubWinToothActor(ToothID id);

  // 2 both jaws present, else 1 lower, else 0 upper, else -1.
  int GetExistArch();
  void ResetTeethLockState();
  void RepairToothRoot() {}

  // Loads the case from the work folder; true for a case with saved design
  // data. A case file that cannot be read gives false with the status
  // CaseFileBroken and loads nothing (the file is left as it is).
  bool LoadData();
  void CloseData();

 private:
  void AdoptAlignTeethObject(AlignTeethObject* object);

  std::unique_ptr<MouthObject> m_mouthObject;
  std::map<ArchType, CasePartPtr<SeedObject>> m_seedObjects;
  bool m_caseFileFound = false;
  ArchType m_visibleArch = kBothArch;
  std::string m_workPath;
  std::string m_caseId;
  LanguageType m_language = 0;
  CasePartPtr<PrintTagObject> m_printTagObject;
  CasePartPtr<PonticTeethObject> m_ponticTeethObjects[2];
  CasePartPtr<AlignTeethObject> m_alignTeethObject;
  CasePartPtr<SproutHatObject> m_sproutHatObject;
  std::string m_patientNameAcronym;
  int m_numberOfCaseDesigns = 0;
  bool m_isPublish = false;
  std::string m_caseAliasId;
  CaseLoadStatus m_loadStatus = CaseLoadStatus::NewCase;
};

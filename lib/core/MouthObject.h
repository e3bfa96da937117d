#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

#include "core/BoltonInfo.h"
#include "core/CaseParts.h"
#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "core/SingleToothMoveInfo.h"

class MolvraData;
class ArchObject;
class ToothObject;
class ToothFeatureObject;
class OcclusalPlaneData;
class OcclusalInterferenceObject;
class MoveToothRedoUndoObject;
class CMToLocalXFM;
class vtkActor;
class vtkCellPicker;

// FDI number -> state: 1 implant, 2 crown, 3 bridge, 4 missing, 5 pulled out, 6 other.
using TeethInfoForPullout = std::map<int, int>;

// Appends the names of the regular files in the folder (matching "*.*" or a
// "*.ext" pattern), sorted by name so the order does not depend on the file
// system. An unreadable folder appends nothing. folder is UTF-8.
MOLVRALIB_API void GetFilesInFolder(const std::string& folder, const std::string& pattern,
                                    std::vector<std::string>& names);

// The whole mouth of the open case: both jaws with their teeth, the pickers,
// the mouth frame, the selection, the move history and records, and the
// readers and writers of the case files.
class MOLVRALIB_API MouthObject {
 public:
  explicit MouthObject(MolvraData* data);
  ~MouthObject();
  MouthObject(const MouthObject&) = delete;
  MouthObject& operator=(const MouthObject&) = delete;

  // ---- lookups (never create anything) ----
  ArchObject* GetArchObject(ArchType arch) const;
  ToothObject* GetToothObject(ToothID id) const;
  ToothFeatureObject* GetToothFeatureObject(ToothID id) const;
  ToothObject* GetNextTooth(ToothID id, bool skipPulledOut) const;
  ToothObject* GetPreviousTooth(ToothID id, bool skipPulledOut) const;
  ArchType GetArchTypeByActor(vtkActor* actor) const;
  ToothID GetToothIdByActor(vtkActor* actor) const;
  void GetTeethInfoForPullout(ArchType arch, TeethInfoForPullout& info) const;
  vtkSmartPointer<vtkCellPicker> GetArchPicker() const { return m_archPicker; }
  vtkSmartPointer<vtkCellPicker> GetToothPicker() const { return m_toothPicker; }
  vtkSmartPointer<CMToLocalXFM> GetMouthTransform() const;

  // ---- creation and state ----
  ToothObject* CreateToothObject(ToothID id);
  void InitMouthCoordinate(bool coordinateFileFailed);
  bool HasSeedFiles() const;
  ToothObject* GetSelectedTooth() const { return m_selectedTooth; }
  void SetSelectedTooth(ToothObject* tooth);
  std::vector<ToothID>& GetSelectedTeeth() { return m_selectedTeeth; }
  void SetSelectedTeeth(const std::vector<ToothID>& teeth);
  void GetFinalMoveInfo(ToothID id, SingleToothMoveInfo& info) const;
  void GetPreNodeMoveInfo(ToothID id, SingleToothMoveInfo& info) const;
  void GetCurrentMoveInfo(ToothID id, SingleToothMoveInfo& info) const;
  SingleToothMoveInfo& GetFinalMoveInfoRef(ToothID id) { return m_finalMoveInfo[id]; }
  SingleToothMoveInfo& GetPreNodeMoveInfoRef(ToothID id) { return m_preNodeMoveInfo[id]; }
  SingleToothMoveInfo& GetCurrentMoveInfoRef(ToothID id) { return m_currentMoveInfo[id]; }
  void PushMovementInfo();
  void UndoMovement();
  void RedoMovement();
  void ClearMovementStacks();
  OcclusalPlaneData* GetOcclusalPlaneData() const { return m_occlusalPlaneData.get(); }
  OcclusalInterferenceObject* GetOcclusalInterferenceObject() const { return m_occlusalInterference.get(); }
  void UpdateOcclusalInterference();
  void GetTeethDepthInfo(std::map<ToothID, double>& depths) const;
  BoltonInfo GetBoltonInfo() const { return m_boltonInfo; }
  void SetBoltonInfo(const BoltonInfo& info) { m_boltonInfo = info; }
  bool GetStandardTeethLoaded() const { return m_standardTeethLoaded; }
  void SetCaseId(const std::string& id) { m_caseId = id; }
  std::string GetPatientPath(bool convert) const;
  static std::string GetExePath(bool convert);
  void ResetTeethLockState();
  // Overbite and overjet at the central incisors; false (outputs untouched)
  // when either jaw has no usable central incisor.
  bool CalcIncisorEdgePoints(double& overbite, double& overjet, bool initialPositions) const;
  // The jaws' present flags (kept by the jaw objects).
  bool GetUpperArchExist() const;
  bool GetLowerArchExist() const;
  void Clear();

  // ---- case file: "<case id>.rtd" and its reduced copy ".srtd" ----
  // Returns whether a case file was found and read completely. A found file
  // that cannot be read sets GetCaseFileBroken and leaves the jaws absent.
  bool LoadRtdFile(const std::string& workPath);
  bool GetCaseFileBroken() const { return m_caseFileBroken; }
  bool SaveRtdFile();
  bool SaveSrtdFile();

  // ---- new case from the jaw scans "s0.stl" and "x0.stl" ----
  // A scan that cannot be read, is too small to be a jaw, or leaves nothing
  // after the repair leaves its jaw absent.
  void LoadArchScans(const std::string& workPath);
  // The share of an imported scan's triangles in the connected region that
  // the import kept (1 for a scan in one piece, and for a jaw that was not
  // imported from a scan in this mouth).
  double GetScanKeptShare(ArchType arch) const;

  // ---- the standard teeth "StandardTooth/<id>.stl" and "features.json" next to the program ----
  void LoadStandardTeeth();
  void LoadStandardTeethFeatures();

  // ---- tooth state files under "UserDataInfo/" ----
  bool SaveTeethTypeData();
  bool LoadTeethTypeData();
  bool SaveAngleCalBowData();
  bool LoadAngleCalBowData();
  bool SaveCmvCreateTeethBase();
  bool LoadCmvCreateTeethBase();

  // ---- positions, mouth frame, dental arches ----
  bool SaveEnvironmentStateBeforeClose();
  bool LoadEnvironmentStateBeforeClose(bool& upperRestored, bool& lowerRestored);
  bool SaveMouthCoordinateInfo();
  bool LoadDentalArchData();
  void LoadOcclusalPlaneData();

 private:
  void SetArchPresence(bool upper, bool lower);
  std::string PatientFile(const std::string& relative) const;
  // False, with an error naming what is not saved, while no case folder is set.
  bool HasCaseFolder(const char* what) const;
  bool EnsureUserDataFolder() const;
  // Reads a case file into this mouth; false on the first failed or
  // implausible read (the caller rolls back).
  bool ReadRtdStream(std::istream& in);

  MolvraData* m_data;
  std::map<ArchType, std::unique_ptr<ArchObject>> m_arches;
  vtkSmartPointer<vtkCellPicker> m_archPicker;
  vtkSmartPointer<vtkCellPicker> m_toothPicker;
  vtkSmartPointer<CMToLocalXFM> m_mouthTransform;
  bool m_standardTeethLoaded = false;
  std::string m_patientPath;
  std::string m_caseId;
  std::unique_ptr<OcclusalPlaneData> m_occlusalPlaneData;
  ToothObject* m_selectedTooth = nullptr;
  std::vector<ToothID> m_selectedTeeth;
  CasePartPtr<OcclusalInterferenceObject> m_occlusalInterference;
  CasePartPtr<MoveToothRedoUndoObject> m_moveHistory;
  std::map<ToothID, SingleToothMoveInfo> m_finalMoveInfo;
  std::map<ToothID, SingleToothMoveInfo> m_preNodeMoveInfo;
  std::map<ToothID, SingleToothMoveInfo> m_currentMoveInfo;
  BoltonInfo m_boltonInfo;
  bool m_caseFileBroken = false;
  std::map<ArchType, double> m_scanKeptShare;
};

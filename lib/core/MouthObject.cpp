/*
 * Keeps the two jaws and finds teeth in them by id, by neighbour or by picked actor; the tooth
 * lookups go through GetArchObject and then ask the jaw. Both jaws exist from the constructor to
 * the destructor, so an absent jaw is an object whose flag is off, not a null pointer.
 * CreateToothObject also enters the new tooth in the picker, and Clear empties the pickers along
 * with the jaws. Undo history and occlusal interference are reached through the CaseParts table.
 * File names are built from the patient path, converted to UTF-8.
 */
#include "core/MouthObject.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkDataSet.h>
#include <vtkMapper.h>
#include <vtkTransform.h>

#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/CaseParts.h"
#include "core/CMToLocalXFM.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/ToothFeatureObject.h"
#include "core/MeshPathUtils.h"
#include "core/ToothObject.h"
#include "korvel/CTransformAssistant.h"
#include "platform/PlatformPaths.h"

namespace fs = std::filesystem;

void GetFilesInFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& names) {
  std::string extension;  // "*.ext" keeps that extension; "*.*" keeps all
  // "*.stl" becomes ".stl", and the comparison below is case-sensitive, so "A.STL" is left out. A
  // pattern that does not start with "*." filters nothing.
  if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && pattern != "*.*") extension = pattern.substr(1);
  std::error_code ec;
  fs::directory_iterator it(fs::u8path(folder), ec);
  if (ec) return;
  std::vector<std::string> found;
  // Stepping with an error code keeps a folder that fails midway from throwing; the names found up
  // to then are still appended.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().u8string();
    if (!extension.empty() && (name.size() < extension.size() ||
                               name.compare(name.size() - extension.size(), extension.size(), extension) != 0))
      continue;
    found.push_back(name);
  }
  // Only this folder's names are sorted. Names already in the caller's list stay in front, in
  // their old order.
  std::sort(found.begin(), found.end());
  names.insert(names.end(), found.begin(), found.end());
}

MouthObject::MouthObject(MolvraData* data)
    : m_data(data),
      m_archPicker(vtkSmartPointer<vtkCellPicker>::New()),
      m_toothPicker(vtkSmartPointer<vtkCellPicker>::New()),
      m_mouthTransform(vtkSmartPointer<CMToLocalXFM>::New()),
      m_occlusalPlaneData(std::make_unique<OcclusalPlaneData>()),
      m_occlusalInterference(CaseParts::Get().interference.Make()) {
  m_arches[kUpperArch] = std::make_unique<ArchObject>(kUpperArch);
  m_arches[kLowerArch] = std::make_unique<ArchObject>(kLowerArch);
  // With this on, a picker tests only the actors on its list, so an empty list picks nothing.
  // CreateToothObject has to add each tooth's actor.
  m_archPicker->PickFromListOn();
  m_toothPicker->PickFromListOn();
  // A turn of -90 degrees about x takes (0, 0, 1) to (0, 1, 0). This is only the starting frame:
  // InitMouthCoordinate discards it.
  m_mouthTransform->RotateWXYZ(-90, 1, 0, 0);
  m_mouthTransform->Update();
  CaseParts::Get().interference.setData(*m_occlusalInterference, data);
  // Made in the body, after the jaws, because it is given this mouth.
  m_moveHistory = CaseParts::Get().moveHistory.Make(this);
}

MouthObject::~MouthObject() {
  // These parts are released while the jaws are still there, since m_arches is destroyed only
  // after this body has run.
  m_occlusalPlaneData.reset();
  m_standardTeethLoaded = false;
  m_occlusalInterference.reset();
  if (m_moveHistory) CaseParts::Get().moveHistory.clear(*m_moveHistory);
  m_moveHistory.reset();
}

// ---- lookups ----

ArchObject* MouthObject::GetArchObject(ArchType arch) const {
  // find is used because the index operator would insert an empty jaw for kBothArch or kNoArch,
  // and loops over m_arches use each entry without a null test.
  auto it = m_arches.find(arch);
  return it == m_arches.end() ? nullptr : it->second.get();
}

ToothObject* MouthObject::GetToothObject(ToothID id) const {
  ArchObject* arch = GetArchObject(GetArchTypeOfTooth(id));
  return arch ? arch->GetToothObject(id) : nullptr;
}

ToothFeatureObject* MouthObject::GetToothFeatureObject(ToothID id) const {
  ToothObject* tooth = GetToothObject(id);
  return tooth ? tooth->GetToothFeatureObject() : nullptr;
}

ToothObject* MouthObject::GetNextTooth(ToothID id, bool skipPulledOut) const {
  if (id == kNoTooth) return nullptr;
  // Ids 1 to 16 are one jaw and 17 to 32 the other, and the walk stays inside the jaw: after 16
  // comes null, not 17. With 7 missing and 8 pulled out, the tooth after 6 is 9 when pulled-out
  // teeth are skipped, else 8.
  const ToothID end = id <= 16 ? 16 : 32;
  for (ToothID next = id + 1; next <= end; ++next) {
    ToothObject* tooth = GetToothObject(next);
    if (tooth && !(skipPulledOut && tooth->GetIsPullOut())) return tooth;
  }
  return nullptr;
}

ToothObject* MouthObject::GetPreviousTooth(ToothID id, bool skipPulledOut) const {
  if (id == kNoTooth) return nullptr;
  // The walk down stops at the first id of the same jaw, so 17 has no previous tooth.
  const ToothID end = id <= 16 ? 1 : 17;
  for (ToothID previous = id - 1; previous >= end; --previous) {
    ToothObject* tooth = GetToothObject(previous);
    if (tooth && !(skipPulledOut && tooth->GetIsPullOut())) return tooth;
  }
  return nullptr;
}

ArchType MouthObject::GetArchTypeByActor(vtkActor* actor) const {
  for (const auto& entry : m_arches)
    if (actor && entry.second->GetArchActor() == actor) return entry.first;
  return kNoArch;
}

ToothID MouthObject::GetToothIdByActor(vtkActor* actor) const {
  if (!actor) return kNoTooth;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = GetToothObject(id);
    if (tooth && tooth->GetToothActor() == actor) return id;
  }
  return kNoTooth;
}

// The order of the tests decides: a pulled-out implant is reported as 5, not 1. Entries of the
// other jaw already in the map are left alone, so two calls can fill one map for both jaws.
void MouthObject::GetTeethInfoForPullout(ArchType arch, TeethInfoForPullout& info) const {
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = GetToothObject(id);
    int state = 6;
    if (!tooth)
      state = 4;
    else if (tooth->GetIsPullOut())
      state = 5;
    else if (tooth->GetToothType() == TOOTH_TYPE_IMPLANT)
      state = 1;
    else if (tooth->GetToothType() == TOOTH_TYPE_CROWN)
      state = 2;
    else if (tooth->GetToothType() == TOOTH_TYPE_BRIDGE)
      state = 3;
    info[ToothIDToFDI(id)] = state;
  }
}

vtkSmartPointer<CMToLocalXFM> MouthObject::GetMouthTransform() const { return m_mouthTransform; }

// ---- creation and state ----

ToothObject* MouthObject::CreateToothObject(ToothID id) {
  ArchObject* arch = GetArchObject(GetArchTypeOfTooth(id));
  if (!arch) return nullptr;
  ToothObject* tooth = arch->CreateToothObject(id);
  m_toothPicker->AddPickList(tooth->GetToothActor());
  return tooth;
}

// One file answers for the case: when both jaws are present only the upper one is looked for, and
// the lower one counts only when there is no upper jaw.
bool MouthObject::HasSeedFiles() const {
  std::string file;
  if (GetUpperArchExist())
    file = "UserDataInfo/UpArch.rttsd";
  else if (GetLowerArchExist())
    file = "UserDataInfo/DownArch.rttsd";
  else
    return false;
  std::error_code ec;
  return fs::is_regular_file(fs::u8path(PatientFile(file)), ec);
}

// Places the mouth frame between the present jaws: no scan leaves the
// identity, one scan takes that jaw's centre, both the midpoint.
void MouthObject::InitMouthCoordinate(bool) {
  // A case without jaws keeps this identity. The flag passed in has no effect.
  m_mouthTransform->Identity();
  std::vector<ArchObject*> present;
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    ArchObject* object = GetArchObject(arch);
    if (object && object->GetArchExist()) present.push_back(object);
  }
  if (!present.empty()) {
    double origin[3] = {0, 0, 0};
    for (ArchObject* arch : present) {
      double centre[3];
      // A jaw flagged as present must already have an actor with a mapper and an input mesh, as
      // none of them is tested here.
      arch->GetArchActor()->GetMapper()->GetInput()->GetCenter(centre);
      // Each centre adds its share of the mean: with two jaws at y = 10 and y = -6 the sum is 5 -
      // 3 = 2.
      for (int i = 0; i < 3; ++i) origin[i] += centre[i] / present.size();
    }
    // With a seed file the averaged centre is dropped and the frame sits at the world origin.
    if (HasSeedFiles()) origin[0] = origin[1] = origin[2] = 0;
    vtkSmartPointer<vtkTransform> local =
        CTransformAssistant::CreateToLocalTrans(CVector3d(origin), CVector3d(1, 0, 0), CVector3d(0, 0, 1));
    local->Update();
    // The matrix is written into the existing transform instead of replacing the object, so
    // whoever holds the pointer from GetMouthTransform sees the new frame.
    m_mouthTransform->Identity();
    m_mouthTransform->Concatenate(local->GetMatrix());
    m_mouthTransform->Update();
  }
  LOG_INFO("MSG#", "MouthObject::InitMouthCoordinate", "#", "AdjustMouthCoordinate()");
  m_mouthTransform->Update();
  LOG_INFO("MSG#", "MouthObject::InitMouthCoordinate", "#", "done");
}

// Deselecting also empties the list of selected teeth, but selecting a tooth does not put it on
// that list.
void MouthObject::SetSelectedTooth(ToothObject* tooth) {
  m_selectedTooth = tooth;
  if (!tooth) m_selectedTeeth.clear();
}

void MouthObject::SetSelectedTeeth(const std::vector<ToothID>& teeth) {
  // An empty list is ignored and the old selection stays; SetSelectedTooth with null is what
  // clears it.
  if (!teeth.empty()) m_selectedTeeth = teeth;
}

namespace {
// Without a record for the id, info keeps what the caller put in it. The Ref getters differ: they
// insert a new record for an unknown id.
void CopyMoveInfo(const std::map<ToothID, SingleToothMoveInfo>& map, ToothID id, SingleToothMoveInfo& info) {
  auto it = map.find(id);
  if (it != map.end()) info = it->second;
}
}  // namespace

void MouthObject::GetFinalMoveInfo(ToothID id, SingleToothMoveInfo& info) const {
  CopyMoveInfo(m_finalMoveInfo, id, info);
}
void MouthObject::GetPreNodeMoveInfo(ToothID id, SingleToothMoveInfo& info) const {
  CopyMoveInfo(m_preNodeMoveInfo, id, info);
}
void MouthObject::GetCurrentMoveInfo(ToothID id, SingleToothMoveInfo& info) const {
  CopyMoveInfo(m_currentMoveInfo, id, info);
}

void MouthObject::PushMovementInfo() { CaseParts::Get().moveHistory.push(*m_moveHistory); }
void MouthObject::UndoMovement() { CaseParts::Get().moveHistory.undo(*m_moveHistory); }
void MouthObject::RedoMovement() { CaseParts::Get().moveHistory.redo(*m_moveHistory); }
void MouthObject::ClearMovementStacks() { CaseParts::Get().moveHistory.clear(*m_moveHistory); }

void MouthObject::UpdateOcclusalInterference() { CaseParts::Get().interference.update(*m_occlusalInterference, true); }

void MouthObject::GetTeethDepthInfo(std::map<ToothID, double>& depths) const {
  CaseParts::Get().interference.depths(*m_occlusalInterference, depths);
}

std::string MouthObject::GetPatientPath(bool convert) const {
  return convert ? AnsiToUtf8(m_patientPath) : m_patientPath;
}

std::string MouthObject::GetExePath(bool convert) {
  std::string path = molvra::platform::GetExePath();
  return convert ? AnsiToUtf8(path) : path;
}

void MouthObject::ResetTeethLockState() {
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = GetToothObject(id);
    if (!tooth) continue;
    tooth->SetLockState(false);
    // The selected tooth is unlocked like the others but keeps its present colour.
    if (tooth != m_selectedTooth) tooth->UpdateColor();
  }
}

bool MouthObject::CalcIncisorEdgePoints(double& overbite, double& overjet, bool initialPositions) const {
  auto usable = [this](ToothID id) -> ToothObject* {
    ToothObject* tooth = GetToothObject(id);
    return tooth && !tooth->GetIsPullOut() ? tooth : nullptr;
  };
  // The first central incisor of each jaw is preferred, and its neighbour stands in when it is
  // missing or pulled out. The outputs are written only after both jaws have given a tooth.
  ToothObject* upper = usable(8);
  if (!upper) upper = usable(9);
  ToothObject* lower = usable(24);
  if (!lower) lower = usable(25);
  if (!upper || !lower) return false;

  auto reference = [initialPositions](ToothObject* tooth) {
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    const auto& keys = feature->GetKeyPoints();
    CVector3d point;
    // The midpoint of key points 1 and 2 is used only when both exist; otherwise the feature's
    // edge middle point is taken.
    auto k1 = keys.find(1), k2 = keys.find(2);
    if (k1 != keys.end() && k2 != keys.end())
      point = (k1->second + k2->second) * 0.5;
    else
      point = feature->GetToothEdgeMiddlePoint();
    // The point is in the tooth's initial position until its coordinate system moves it to the
    // current one.
    if (!initialPositions) {
      CVector3d moved;
      tooth->GetCoordinateSystem()->TransformPoint(point, moved);
      point = moved;
    }
    return point;
  };
  const CVector3d u = reference(upper);
  const CVector3d l = reference(lower);
  // Overbite is measured along y and overjet along z. With the upper point at (0, -2, 5) and the
  // lower at (0, 1, 3), overbite is 1 + 2 = 3 and overjet 5 - 3 = 2.
  overbite = l[1] - u[1];
  overjet = u[2] - l[2];
  return true;
}

bool MouthObject::GetUpperArchExist() const { return GetArchObject(kUpperArch)->GetArchExist(); }
bool MouthObject::GetLowerArchExist() const { return GetArchObject(kLowerArch)->GetArchExist(); }

void MouthObject::SetArchPresence(bool upper, bool lower) {
  GetArchObject(kUpperArch)->SetArchExist(upper);
  GetArchObject(kLowerArch)->SetArchExist(lower);
}

void MouthObject::Clear() {
  // The pick lists hold references to the actors, so without this the removed teeth's actors would
  // live on and could still be picked.
  m_toothPicker->InitializePickList();
  m_archPicker->InitializePickList();
  // Clear is followed by destruction: the jaws only drop their contents.
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    ArchObject* jaw = GetArchObject(arch);
    jaw->RemoveAllTooth();
    CaseParts::Get().gingiva.clear(*jaw->GetGingivaObject());
    jaw->SetArchExist(false);
  }
  // This plain pointer does not own its tooth and would dangle once the jaws have dropped their
  // teeth.
  m_selectedTooth = nullptr;
}

// The name is appended without a separator, so the patient path must end with one. The result is
// UTF-8, as fs::u8path expects.
std::string MouthObject::PatientFile(const std::string& relative) const { return AnsiToUtf8(m_patientPath) + relative; }

bool MouthObject::HasCaseFolder(const char* what) const {
  // An empty path would put the case's files in the program's own folder.
  if (!m_patientPath.empty()) return true;
  LOG_ERR("no case folder is open: the ", what, " is not saved");
  return false;
}

bool MouthObject::EnsureUserDataFolder() const {
  if (!HasCaseFolder("case state")) return false;
  std::error_code ec;
  // A folder that already exists is not an error here, so this can be called before every save.
  fs::create_directories(fs::u8path(PatientFile("UserDataInfo")), ec);
  return !ec;
}

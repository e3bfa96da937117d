/*
 * Gathers what each jaw's gum is made from and has the jaw's GingivaObject rebuild it. Update
 * picks the jaws, CreateGumSurface records the teeth in m_Environments and runs the gum object,
 * and visibility is settled once the builds are over. Tooth moves enter through OnTeethMove, which
 * rebuilds at once or leaves a pending list for MouseRelease. Environments and debug actors sit in
 * two slots indexed by jaw, so a worker uses the slots of its own jaw, while this block's renderer
 * calls stay on the calling thread.
 */
#include "anatomy/GingivaFB.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include <QString>
#include <vtkActor.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "anatomy/GingivaObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A file name of the case's own folder: no separator, no parent step.
bool IsPlainFileName(const std::string& name) {
  // The colon is refused as well, since a drive prefix would lead out of the folder. ".." holds no
  // separator and needs its own test; "../a" already fails on the slash.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

GingivaFB::GingivaFB() {
  m_type = FB_GINGIVA;
  for (auto& collection : m_DebugActorCollections) collection = vtkSmartPointer<vtkActorCollection>::New();
}

GingivaFB::~GingivaFB() = default;

void GingivaFB::SaveGumCreationEnvironment(ArchType arch, ToothID tooth) {
  if (arch != kUpperArch && arch != kLowerArch) return;
  GumCreationEnvironment& env = m_Environments[arch];
  env.m_ToothOfInterest = tooth;
  env.m_NewToothCount = 0;
  env.m_IsCreateUndercut = m_IsCreateUndercut;
  env.m_IsCreateShellGum = m_IsCreateShellGum;
  env.m_IsSomeToothChanged = false;
  env.m_IsShowWarningWhenFailure = m_IsShowWarningWhenFailure;
  env.m_IsFlagAChanged = false;
  env.m_IsUniformGingivalLength = m_IsUniformGingivalLength;
  env.m_ToothIDs.clear();
  if (!m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  SproutHatObject* caps = m_molvraData->GetSproutHatObject();
  PonticTeethObject* pontics = m_molvraData->GetPonticTeethObject(arch);
  for (ToothID id : GetToothIDsOfArch(arch)) {
    // The environment is reused from run to run, so each slot is emptied before a source is
    // sought; otherwise a tooth that is gone would keep its old mesh. A null transform is what
    // makes GingivaObject skip the slot.
    env.m_ToothTransform[id] = nullptr;
    env.m_ToothPolyData[id] = nullptr;
    env.m_ToothCellLocator[id] = nullptr;
    env.m_GumCreationPolyData[id] = nullptr;
    env.m_FlagA[id] = false;
    env.m_FlagB[id] = false;
    // A visible eruption cap stands in for its tooth; a pulled-out or missing
    // tooth is stood in for by its pontic.
    ToothObject* source = mouth ? mouth->GetToothObject(id) : nullptr;
    const int cap = caps ? caps->FindSproutHat(id) : -1;
    if (cap >= 0) {
      ToothObject* hat = caps->GetSproutHatTooth(cap);
      if (hat && hat->GetToothActor() && hat->GetToothActor()->GetVisibility()) source = hat;
    }
    // A hat that took over above goes through the pulled-out test as well. Without a pontic the
    // tooth stays out of m_ToothIDs.
    if (!source || source->GetIsPullOut()) source = pontics ? pontics->GetPonticTooth(id) : nullptr;
    if (!source) continue;
    CoordinateSystem* frame = source->GetCoordinateSystem();
    auto transform = vtkSmartPointer<vtkTransform>::New();
    // Copied, so that a later move of the tooth does not change the frame this run was given.
    transform->DeepCopy(frame->GetTransform());
    env.m_ToothTransform[id] = transform;
    env.m_Origin[id] = frame->GetWorldPoint(ROTATE_CENTER_ORIGIN);
    env.m_Axis1[id] = frame->GetWorldAxis1();
    env.m_Axis2[id] = frame->GetWorldAxis2();
    env.m_Axis3[id] = frame->GetWorldAxis3();
    env.m_ToothPolyData[id] = source->GetToothPolyData();
    env.m_ToothCellLocator[id] = source->GetToothCellLocator();
    env.m_GumCreationPolyData[id] = source->GetGumCreationPolyData();
    ToothFeatureObject* feature = source->GetToothFeatureObject();
    env.m_FeatureDistance[id] =
        feature && feature->GetIsToothLongAxisExist()
            ? CCommonMethod::DistanceOfPointToPlane(feature->GetPoint(0), feature->GetPoint(1), frame->GetAxis3())
            : -1.0;
    // Only teeth with a source are listed; CreateGumSurface reads an empty list as a jaw with
    // nothing to build from.
    env.m_ToothIDs.push_back(id);
  }
}

void GingivaFB::CreateGumSurface(ArchType arch) {
  const auto start = std::chrono::steady_clock::now();
  SaveGumCreationEnvironment(arch, -1);
  GingivaObject* gum = m_molvraData ? m_molvraData->GetGingivaObject(arch) : nullptr;
  if (!gum) return;
  const std::string work = m_molvraData->GetWorkPath(true);
  // The gum object reads these settings inside its Update, so they come first. The environment is
  // handed over once per build: a second hand-over of the same one would compare it with itself
  // and clear the marks of moved teeth.
  gum->SetWorkPath(work);
  gum->SetDebugActorCollection(m_DebugActorCollections[arch]);
  gum->SetLogFolder(m_IsDebugOutputEnabled ? work + "GumDebugTool/" : std::string());
  gum->SetGumCreationEnvironment(m_Environments[arch]);
  if (!gum->Update() && !m_Environments[arch].m_ToothIDs.empty())
    LOG_ERR("gum of jaw ", static_cast<int>(arch), " not made from its ", m_Environments[arch].m_ToothIDs.size(),
            " teeth");
  std::printf("gum creation  %d  %.2fms\n", static_cast<int>(arch), MillisecondsSince(start));
}

void GingivaFB::RemoveDebugActors(ArchType arch) {
  vtkActorCollection* actors = m_DebugActorCollections[arch];
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  // The collection object itself stays, since the gum object was given the same one. Its list is
  // needed to find the actors in the renderer, so it is emptied last.
  actors->InitTraversal();
  while (vtkActor* actor = actors->GetNextActor())
    if (renderer) renderer->RemoveActor(actor);
  actors->RemoveAllItems();
}

void GingivaFB::Update(ArchType arch, bool render) {
  if (!m_molvraData) return;
  const auto start = std::chrono::steady_clock::now();
  const int exist = m_molvraData->GetExistArch();
  const ArchType visible = m_molvraData->GetVisibleArch();
  if (arch == kBothArch) {
    RemoveDebugActors(m_DebugShownArch);
    std::vector<ArchType> jaws;
    // GetExistArch is read as 0 upper, 1 lower, 2 both: with 1, a kBothArch request builds the
    // lower jaw alone.
    if (m_molvraData->GetGingivaObject(kUpperArch) && (exist == 0 || exist == 2)) jaws.push_back(kUpperArch);
    if (m_molvraData->GetGingivaObject(kLowerArch) && (exist == 1 || exist == 2)) jaws.push_back(kLowerArch);
    // A thread that cannot start leaves its jaw, and the rest, to this thread.
    std::vector<std::thread> workers;
    std::size_t started = 0;
    // started rises only after a thread has really begun. If the second of two fails, started is
    // 1: the first worker is joined and the loop after it builds jaws[1] here. The catch also
    // matters for the first worker, as destroying a joinable std::thread ends the program.
    try {
      for (; started < jaws.size(); ++started) workers.emplace_back(&GingivaFB::CreateGumSurface, this, jaws[started]);
    } catch (const std::system_error& error) {
      LOG_WARNING("a gum thread did not start (", error.what(), "); the rest runs here");
    }
    // Joined before the gums are shown, since the workers write into meshes that the mappers draw.
    for (auto& worker : workers) worker.join();
    for (std::size_t i = started; i < jaws.size(); ++i) CreateGumSurface(jaws[i]);
  } else if (arch == kUpperArch || arch == kLowerArch) {
    RemoveDebugActors(arch);
    if (m_molvraData->GetGingivaObject(arch) && (exist == 2 || exist == arch)) CreateGumSurface(arch);
  }
  std::printf("gum creation  %.2fms\n", MillisecondsSince(start));

  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  if (visible == m_DebugShownArch || visible == kBothArch) {
    ShowGum(m_DebugShownArch, true);
    vtkActorCollection* actors = m_DebugActorCollections[m_DebugShownArch];
    actors->InitTraversal();
    // AddActor ignores an actor the renderer already has, so a rebuild of the other jaw does not
    // double these.
    while (vtkActor* actor = actors->GetNextActor())
      if (renderer) renderer->AddActor(actor);
  }
  if (visible != kLowerArch) ShowGum(kUpperArch, true);
  if (visible != kUpperArch) ShowGum(kLowerArch, true);
  if (render && m_renderWindowManager) Render();
}

void GingivaFB::ShowGum(ArchType arch, bool visible) {
  GingivaObject* gum = m_molvraData ? m_molvraData->GetGingivaObject(arch) : nullptr;
  if (gum && gum->GetGingivaActor()) gum->GetGingivaActor()->SetVisibility(visible);
}

void GingivaFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (!m_opened || teeth.empty() || !m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // While a drag is on and at least as many teeth are selected as moved, the rebuild waits: 3
  // moved with 3 selected wait, 3 moved with 1 selected are built at once. Each event replaces the
  // pending list, so the last one counts.
  if (m_functionBlockManager && m_functionBlockManager->GetMouseState() == MOUSE_STATE_PRESS_MOVE && mouth &&
      mouth->GetSelectedTeeth().size() >= teeth.size()) {
    m_PendingMovedTeeth = teeth;
    m_HasPendingMove = true;
    return;
  }
  const ArchType first = GetArchTypeOfTooth(teeth.front());
  for (ToothID id : teeth)
    if (GetArchTypeOfTooth(id) != first) return Update(kBothArch, false);
  Update(first, false);
}

bool GingivaFB::MousePress(MouseEvent) { return false; }

bool GingivaFB::MouseRelease(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || !m_HasPendingMove || !m_molvraData) return false;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  ToothObject* selected = mouth ? mouth->GetSelectedTooth() : nullptr;
  if (!selected) return false;
  const ArchType arch = GetArchTypeOfTooth(selected->GetToothID());
  // The pending teeth are checked against the selected tooth's jaw: if one of them lies in the
  // other jaw, both are rebuilt.
  bool oneJaw = true;
  for (ToothID id : m_PendingMovedTeeth) oneJaw = oneJaw && GetArchTypeOfTooth(id) == arch;
  Update(oneJaw ? arch : kBothArch, false);
  m_PendingMovedTeeth.clear();
  m_HasPendingMove = false;
  return true;
}

bool GingivaFB::KeyPress() {
  if (!m_IsDebugOutputEnabled || !m_molvraData || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor || !interactor->GetControlKey() || !interactor->GetKeySym()) return false;
  const std::string key = interactor->GetKeySym();
  if (key != "G" && key != "g") return false;
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (GingivaObject* gum = m_molvraData->GetGingivaObject(arch)) {
      // SaveDebugFiles builds its paths from the gum's work path, which must be that of the open
      // case.
      gum->SetWorkPath(m_molvraData->GetWorkPath(true));
      gum->SaveDebugFiles();
    }
  return true;
}

void GingivaFB::OnArchVisible(const ArchType& arch) {
  if (!m_opened) return;
  ShowGum(kUpperArch, arch != kLowerArch);
  ShowGum(kLowerArch, arch != kUpperArch);
}

void GingivaFB::OnFBOpen() {
  if (!m_molvraData) return;
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  const ArchType visible = m_molvraData->GetVisibleArch();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    GingivaObject* gum = m_molvraData->GetGingivaObject(arch);
    if (!gum) continue;
    if (renderer) renderer->AddActor(gum->GetGingivaActor());
    // Set before Update, which only switches gums on and would not hide that of a jaw out of view.
    gum->GetGingivaActor()->SetVisibility(visible == kBothArch || visible == arch);
  }
  Update(kBothArch, false);
  if (m_renderWindowManager) Render();
}

void GingivaFB::OnFBClose() {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    GingivaObject* gum = m_molvraData ? m_molvraData->GetGingivaObject(arch) : nullptr;
    if (gum && renderer) renderer->RemoveActor(gum->GetGingivaActor());
  }
  if (m_renderWindowManager) Render();  // none once the window is gone
}

void GingivaFB::OnFBExit() {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    RemoveDebugActors(arch);
    m_Environments[arch] = GumCreationEnvironment();
  }
  // A pending move left over could make a release in the next case rebuild for teeth of this one.
  m_PendingMovedTeeth.clear();
  m_HasPendingMove = false;
}

bool GingivaFB::SaveGumToCTMFie(const std::string& upperName, const std::string& lowerName) {
  if (!m_molvraData) return false;
  // Trailing separators go first: "a/b//" becomes "a/b" and then "a/b/UserDataInfo/", while "/"
  // alone ends empty and is refused below.
  std::string folder = m_molvraData->GetWorkPath(true);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // Without a case folder the path would name the file system's root.
  if (folder.empty()) {
    LOG_ERR("no case folder is open: the gum is not saved");
    return false;
  }
  folder += "/UserDataInfo/";
  bool ok = true;
  const std::string names[2] = {upperName, lowerName};
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    GingivaObject* gum = m_molvraData->GetGingivaObject(arch);
    if (!gum) continue;
    vtkPolyData* mesh = gum->GetGingivaPolyData(false);
    // A mesh of 49 points counts as no gum: it is skipped before its name is checked and does not
    // turn the result false.
    if (!mesh || mesh->GetNumberOfPoints() < 50) continue;
    if (!IsPlainFileName(names[arch])) {
      LOG_ERR("gum file name refused: ", names[arch]);
      ok = false;
      continue;
    }
    if (!SaveToCTM(mesh, QString::fromStdString(folder + names[arch]))) {
      LOG_ERR("gum of jaw ", arch, " not written: ", folder + names[arch]);
      ok = false;
    }
  }
  return ok;
}

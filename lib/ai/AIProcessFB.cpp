/*
 * Obtains typed key points for the teeth of a case, shows them as small spheres and passes them to
 * the tooth feature objects. They come from a local run on a worker thread, from JSON files or
 * from a service reply, and the user can drag a sphere over its tooth. m_KeyPoints holds the
 * positions, the actor maps hold the spheres, and m_AiDataInfo is the JSON document that gets
 * stored. Work for the GUI thread goes through HandOver; JoinWorker ends the run and empties that
 * queue before state is cleared.
 */
#include "ai/AIProcessFB.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <JlCompress.h>
#include <QFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QString>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkQuadricDecimation.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>

#include "ai/AIProcessFBFiles.h"
#include "ai/KeyPointFiles.h"
#include "ai/KeyPointPredictor.h"
#include "ai/LocalKeyPoints.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"

namespace fs = std::filesystem;

namespace ai_process_files {

// Reports success only if the writer opened and Commit succeeded, so a caller that needs to know
// whether the file is in place must look at the result.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return writer.Commit();
}

// Creates missing parent folders too. The error code overload keeps a failure from throwing; a
// caller notices it when a later file operation fails.
void MakeFolder(const std::string& path) {
  std::error_code error;
  fs::create_directories(fs::u8path(path), error);
}

}  // namespace ai_process_files

using ai_process_files::kDataInfoFile;
using ai_process_files::MakeFolder;
using ai_process_files::WriteBytes;

namespace {

const char kKeyPointsFile[] = "UserDataInfo/KeyPoints.dat";

// One path for the whole process, not one per block. As a function-local static it is constructed
// on first use, whatever the start-up order of other statics.
std::string& KeyPoints2dFile() {
  static std::string path;
  return path;
}

bool FolderExists(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::u8path(path), error);
}

// Tooth ids run from 1 to 16 in the upper jaw and from 17 to 32 in the lower one: id 17 fails for
// the upper arch and passes for the lower and for both. Other arch values, kNoArch among them,
// admit no tooth.
bool ArchAdmits(ArchType arch, int toothId) {
  switch (arch) {
    case kUpperArch:
      return toothId >= 1 && toothId <= 16;
    case kLowerArch:
      return toothId >= 17 && toothId <= 32;
    case kBothArch:
      return toothId >= 1 && toothId <= 32;
    default:
      return false;
  }
}

}  // namespace

// The QObject belongs to the thread that constructs the block, and queued calls are delivered
// there, so the block has to be constructed on the GUI thread. The document starts as an empty
// object so that members can be looked up and added at once.
AIProcessFB::AIProcessFB()
    : m_AiDataInfo(std::make_unique<rapidjson::Document>()),
      m_localRun(std::make_unique<LocalRun>()),
      m_guiContext(std::make_unique<QObject>()) {
  m_type = FB_AI_PROCESS;
  m_AiDataInfo->SetObject();
}

AIProcessFB::~AIProcessFB() {
  // The block goes with its scene (at the latest with the process's other
  // statics): what a run still hands over has nothing left to apply to, so it
  // is dropped, not run.
  if (m_WorkerThread && m_WorkerThread->joinable()) m_WorkerThread->join();
  m_WorkerThread.reset();
  {
    std::lock_guard<std::mutex> lock(m_handOverMutex);
    m_handOvers.clear();
  }
  // Goes after the join, since the worker may still use the context in HandOver. Destroying it
  // also discards queued calls that captured this block.
  m_guiContext.reset();
}

// ---- the hand-over to the GUI thread ----

void AIProcessFB::HandOver(std::function<void()> work) {
  {
    // The work is stored before the queued call is posted, so the call finds it. If JoinWorker has
    // run the list in the meantime, the call finds it empty and does nothing.
    std::lock_guard<std::mutex> lock(m_handOverMutex);
    m_handOvers.push_back(std::move(work));
  }
  if (m_guiContext)
    QMetaObject::invokeMethod(
        m_guiContext.get(), [this] { RunHandOvers(); }, Qt::QueuedConnection);
}

// The list is swapped out under the lock and run without it: work that itself calls HandOver would
// otherwise lock the same mutex twice. Such new work waits for the next call. Items run in the
// order they were handed over.
void AIProcessFB::RunHandOvers() {
  std::vector<std::function<void()>> pending;
  {
    std::lock_guard<std::mutex> lock(m_handOverMutex);
    pending.swap(m_handOvers);
  }
  for (auto& work : pending) work();
}

// Blocks until the run has ended, then runs its queued work on the calling thread. It therefore
// belongs on the GUI thread and must not be called from the worker, which would be joining itself.
void AIProcessFB::JoinWorker() {
  // A join waits for the opening's run, so a run still waiting starts first.
  StartPendingKeyPointRun();
  if (m_WorkerThread && m_WorkerThread->joinable()) m_WorkerThread->join();
  m_WorkerThread.reset();
  // What the run handed over still happens, before anything is cleared.
  RunHandOvers();
}

// ---- lifecycle ----

std::string AIProcessFB::WorkPath() const {
  if (!m_molvraData) return std::string();
  // UTF-8: every file function below takes UTF-8 paths.
  std::string path = m_molvraData->GetWorkPath(true);
  // Callers append names directly, so "cases/a" becomes "cases/a/". An empty path stays empty,
  // which is what they test before touching files.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path;
}

// Paths are built from the case id only when it follows the program's rule
// and the case has a work folder (an empty one would name the current folder).
bool AIProcessFB::CaseIdUsable() const {
  return m_molvraData && !m_molvraData->GetWorkPath(true).empty() && IsValidCaseIdName(m_molvraData->GetCaseId());
}

vtkCellPicker* AIProcessFB::GetKeyPointPicker() const { return m_KeyPointPicker; }

vtkRenderWindow* AIProcessFB::GetPictureRenderWindow() const { return m_PictureRenderWindow; }

std::string AIProcessFB::GetCaseId() const { return m_molvraData ? m_molvraData->GetCaseId() : std::string(); }

void AIProcessFB::CreatePictureWindow() {
  m_PictureRenderWindow = vtkSmartPointer<vtkRenderWindow>::New();
  m_PictureRenderWindow->SetNumberOfLayers(1);
  m_PictureRenderWindow->SetMultiSamples(0);
  m_PictureRenderWindow->SetAlphaBitPlanes(1);
  m_PictureRenderWindow->SetSize(224, 224);
  m_PictureRenderer = vtkSmartPointer<vtkRenderer>::New();
  m_PictureRenderer->SetLayer(0);
  m_PictureRenderer->SetBackground(0, 0, 1);
  m_PictureRenderWindow->AddRenderer(m_PictureRenderer);
  m_PictureRenderWindow->SetOffScreenRendering(1);
  vtkCamera* camera = m_PictureRenderer->GetActiveCamera();
  camera->SetViewUp(0, 1, 0);
  camera->SetPosition(0, 0, 100);
  // Order matters for the zoom: with parallel projection on, Zoom divides the parallel scale,
  // otherwise it would change the view angle. From the default scale of 1 this gives about 7.4,
  // half the visible height, so a picture spans roughly 14.8 units whatever the distance to the
  // object.
  camera->ComputeViewPlaneNormal();
  camera->ParallelProjectionOn();
  camera->Zoom(0.135);
  vtkNew<vtkRenderWindowInteractor> interactor;
  m_PictureRenderWindow->SetInteractor(interactor);
}

void AIProcessFB::OnFBOpen() {
  // An earlier run must be over before its thread object, picker or window is used again.
  JoinWorker();
  if (!m_KeyPointPicker) m_KeyPointPicker = vtkSmartPointer<vtkCellPicker>::New();
  m_KeyPointPicker->PickFromListOn();
  if (!WorkPath().empty()) MakeFolder(WorkPath() + "UserDataInfo/");
  if (!m_PictureRenderWindow) CreatePictureWindow();
  // The run is first noted as pending. When it is deferred it stays so until
  // StartPendingKeyPointRun is called, directly or through JoinWorker.
  m_keyPointRunPending = true;
  if (!m_keyPointRunDeferred) StartPendingKeyPointRun();
}

void AIProcessFB::StartPendingKeyPointRun() {
  if (!m_keyPointRunPending) return;
  // Cleared before the work begins, so one opening starts one run. The tooth pictures are finished
  // on the calling thread before the worker exists. The previous thread must have been joined by
  // now, because replacing a joinable std::thread ends the program; OnFBOpen sees to that.
  m_keyPointRunPending = false;
  SaveSingleToothPicture();
  m_WorkerThread = std::make_unique<std::thread>([this] { LoadDataInfoFromLocalAI(); });
}

// Takes the spheres out of the scene and the pick list and empties the caller's map. Without a
// renderer or picker, that step is left out and the map is still emptied.
void AIProcessFB::RemoveMarkers(std::map<int, vtkSmartPointer<vtkActor>>& markers) {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& [type, actor] : markers) {
    actor->VisibilityOff();
    if (renderer) renderer->RemoveActor(actor);
    if (m_KeyPointPicker) m_KeyPointPicker->DeletePickList(actor);
  }
  markers.clear();
}

void AIProcessFB::ReleaseMarkers() {
  for (ActorMap* map : {&m_KeyPointActors, &m_ReferenceKeyPointActors}) {
    for (auto& [id, markers] : *map) RemoveMarkers(markers);
    map->clear();
  }
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& line : m_ToothCoordinateLines)
    if (renderer) renderer->RemoveActor(line);
  m_ToothCoordinateLines.clear();
}

// Steps shared by close and exit, in their order.
void AIProcessFB::ClearBlockState() {
  // The join comes first because the work it runs may still add points and markers, which the next
  // steps then clear. ReleaseMarkers in turn needs the picker, so the picker is dropped after it.
  JoinWorker();
  ReleaseMarkers();
  m_KeyPoints.clear();
  m_AiDataInfo->SetObject();
  m_IsTeethUploaded = false;
  m_KeyPointPicker = nullptr;
  m_SelectedKeyPointActor = nullptr;
}

// Closing drops the picture window, and the next OnFBOpen builds a new one. It leaves
// m_IsKeyPointsVisible alone, which the restart in KeyPress relies on; OnFBExit does the reverse,
// keeping the window and resetting the flag.
void AIProcessFB::OnFBClose() {
  ClearBlockState();
  m_PictureRenderWindow = nullptr;
  m_PictureRenderer = nullptr;
}

void AIProcessFB::OnFBExit() {
  ClearBlockState();
  m_IsKeyPointsVisible = false;
}

// ---- mouse and keys ----

bool AIProcessFB::MousePress(MouseEvent) {
  if (!GetIsFBOpened() || !m_PictureRenderWindow || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  interactor->GetEventPosition(m_PressPosition);
  if (!m_KeyPointPicker) return false;
  m_KeyPointPicker->Pick(m_PressPosition[0], m_PressPosition[1], 0, m_renderWindowManager->GetRenderer());
  // The picker looks at its list alone, which holds the movable spheres; a negative cell id means
  // that none was hit. The event is claimed only on a hit.
  if (m_KeyPointPicker->GetCellId() < 0) return false;
  m_SelectedKeyPointActor = m_KeyPointPicker->GetProp3D();
  return true;
}

// Drags the selected sphere over the surface of its own tooth. The mouth's tooth picker finds the
// surface under the cursor; over empty space or another tooth the sphere stays where it was and
// the event is not claimed.
bool AIProcessFB::MousePressMove(MouseEvent) {
  if (!m_SelectedKeyPointActor || !m_renderWindowManager || !m_molvraData) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  if (!interactor || !mouth || !mouth->GetToothPicker()) return false;
  int position[2];
  interactor->GetEventPosition(position);
  vtkCellPicker* toothPicker = mouth->GetToothPicker();
  toothPicker->Pick(position[0], position[1], 0, m_renderWindowManager->GetRenderer());
  vtkActor* picked = toothPicker->GetActor();
  if (!picked) return false;
  int toothId = -1;
  KeyPointType type = Mesio;
  GetSphereActorInfo(vtkActor::SafeDownCast(m_SelectedKeyPointActor), toothId, type);
  if (toothId == -1 || mouth->GetToothIdByActor(picked) != toothId) return false;
  ToothObject* tooth = mouth->GetToothObject(toothId);
  if (!tooth) return false;
  // Into the frame the sphere is drawn in: its tooth actor's user transform,
  // the tooth's movement followed by its jaw's transform.
  vtkNew<vtkTransform> toLocal;
  // SetMatrix copies the elements, so inverting here leaves the tooth's own matrix untouched. For
  // a tooth shifted by (5, 0, 0), a pick at (7, 1, 0) becomes (2, 1, 0), and this local position
  // is what m_KeyPoints stores.
  toLocal->SetMatrix(tooth->GetToothActor()->GetUserMatrix());
  toLocal->Inverse();
  toLocal->Update();
  double world[3];
  toothPicker->GetPickPosition(world);
  double local[3];
  toLocal->TransformPoint(world, local);
  m_SelectedKeyPointActor->SetPosition(local);
  m_KeyPoints[toothId][type] = CVector3d(local[0], local[1], local[2]);
  Render();
  return true;
}

bool AIProcessFB::MouseRelease(MouseEvent) {
  if (m_SelectedKeyPointActor) {
    int toothId = -1;
    KeyPointType type = Mesio;
    GetSphereActorInfo(vtkActor::SafeDownCast(m_SelectedKeyPointActor), toothId, type);
    // Dragging changes m_KeyPoints alone; the tooth features receive the new set once, here, when
    // the button is released.
    if (toothId != -1) HandKeyPointsToFeatures(toothId);
  }
  m_SelectedKeyPointActor = nullptr;
  return false;
}

// Returns false, with nothing changed, when the file is missing, is not a JSON object or has no
// "keyPoints" array.
bool AIProcessFB::ApplyStoredKeyPoints() {
  std::string text;
  if (!keypoints::ReadTextFile(WorkPath() + kKeyPointsFile, text)) return false;
  rapidjson::Document stored;
  if (!keypoints::ParseJsonText(text, stored) || !stored.IsObject()) return false;
  const auto list = stored.FindMember("keyPoints");
  if (list == stored.MemberEnd() || !list->value.IsArray()) return false;
  SetKeyPoints(list->value);
  // An empty document takes the file's, so that storing again writes it back.
  if (m_AiDataInfo->IsObject() && m_AiDataInfo->MemberCount() == 0) m_AiDataInfo->Swap(stored);
  return true;
}

// Control+E switches the key points. Shown points are stored and hidden; hidden points with a file
// are shown, and read from it first if none are held; without a file the block is closed and
// opened again for a new run. A published case or one without a work folder ignores the key.
bool AIProcessFB::KeyPress() {
  if (!m_molvraData || !m_renderWindowManager || WorkPath().empty() || m_molvraData->GetIsPublish()) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor || !interactor->GetControlKey()) return false;
  const char* symbol = interactor->GetKeySym();
  if (!symbol || (std::string(symbol) != "E" && std::string(symbol) != "e")) return false;
  const std::string keyPointsFile = WorkPath() + kKeyPointsFile;
  if (m_IsKeyPointsVisible) {
    // Nothing held, nothing stored: the file keeps the points it has.
    if (!m_KeyPoints.empty()) SaveKeyPointsToJsonFile(keyPointsFile);
    SetVisibleKeyPoints(false);
    m_IsKeyPointsVisible = false;
  } else if (std::ifstream(std::filesystem::u8path(keyPointsFile)).is_open()) {
    if (m_KeyPoints.empty()) ApplyStoredKeyPoints();
    SetVisibleKeyPoints(true);
    m_IsKeyPointsVisible = true;
  } else {
    m_IsKeyPointsVisible = true;
    OnFBClose();
    OnFBOpen();
  }
  Render();
  return true;
}

// ---- visibility ----

void AIProcessFB::SetVisibleKeyPoints(bool show) {
  // Without case data the arch is kNoArch, so nothing is shown. Even with show set, a tooth of a
  // hidden jaw keeps its spheres hidden.
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kNoArch;
  for (auto& [id, markers] : m_KeyPointActors)
    for (auto& [type, actor] : markers) actor->SetVisibility(show && ArchAdmits(visible, id));
}

// Follows a change of the visible jaws for both the movable and the reference spheres, but just
// while key points are switched on; otherwise this would bring hidden ones back.
void AIProcessFB::OnArchVisible(const ArchType& arch) {
  if (!GetIsFBOpened() || !m_IsKeyPointsVisible) return;
  for (ActorMap* map : {&m_KeyPointActors, &m_ReferenceKeyPointActors})
    for (auto& [id, markers] : *map)
      for (auto& [type, actor] : markers) actor->SetVisibility(ArchAdmits(arch, id));
  if (m_renderWindowManager) m_renderWindowManager->Render();
}

// Searches the movable spheres and leaves both outputs untouched when the actor is not among them.
// Callers therefore set toothId to -1 beforehand and test it afterwards.
void AIProcessFB::GetSphereActorInfo(vtkSmartPointer<vtkActor> actor, int& toothId, KeyPointType& type) const {
  for (const auto& [id, markers] : m_KeyPointActors)
    for (const auto& [kind, marker] : markers)
      if (marker == actor) {
        toothId = id;
        type = static_cast<KeyPointType>(kind);
        return;
      }
}

// Changes the mesh in place by negating z, so (1, 2, 3) becomes (1, 2, -3) for every holder of
// these points; a second call restores them. The Modified calls tell the pipeline, since SetPoint
// does not.
void AIProcessFB::MirrorPolyDataXOY(vtkSmartPointer<vtkPolyData> mesh) {
  if (!mesh || !mesh->GetPoints()) return;
  vtkPoints* points = mesh->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    p[2] = -p[2];
    points->SetPoint(i, p);
  }
  points->Modified();
  mesh->Modified();
}

// ---- key points into the case ----

void AIProcessFB::HandKeyPointsToFeatures(int toothId) {
  if (!m_molvraData) return;
  ToothFeatureObject* features = m_molvraData->GetMouthObject()->GetToothFeatureObject(toothId);
  // The lookup adds an empty entry for a tooth that has none, so the features then receive an
  // empty set.
  if (features) features->SetKeyPoints(m_KeyPoints[toothId]);
}

void AIProcessFB::SetKeyPoints(const rapidjson::Value& list) { ApplyKeyPointList(list, false); }

void AIProcessFB::SetKeyPointsVTD(const rapidjson::Value& list) { ApplyKeyPointList(list, true); }

void AIProcessFB::ApplyKeyPointList(const rapidjson::Value& list, bool reference) {
  ActorMap& actors = reference ? m_ReferenceKeyPointActors : m_KeyPointActors;
  // Existing markers of the same sort make the whole call do nothing. New points from a list
  // therefore need the map cleared first, as RequestKeyPoints does.
  if (!actors.empty() || !m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (const keypoints::ToothEntry& entry : keypoints::ReadKeyPointList(list, true)) {
    // The lists use FDI tooth numbers while the maps use the program's own ids. A number without
    // an id, or a tooth the case lacks, is passed over.
    const ToothID id = FDIToToothID(entry.fdi);
    ToothObject* tooth = id == -1 ? nullptr : mouth->GetToothObject(id);
    if (!tooth) continue;
    if (entry.ignoredPoints) LOG_WARNING(" tooth ", entry.fdi, ": ", entry.ignoredPoints, " point entries ignored");
    // A tooth listed again replaces its earlier markers.
    auto earlier = actors.find(id);
    if (earlier != actors.end()) RemoveMarkers(earlier->second);
    std::map<int, vtkSmartPointer<vtkActor>> markers;
    for (const auto& [type, p] : entry.points) {
      const CVector3d point(p[0], p[1], p[2]);
      markers[type] = MakeMarker(tooth, type, point, reference);
      m_KeyPoints[id][type] = point;
    }
    actors[id] = markers;
    // Creates the entry even when the tooth came without points, so it is kept as a listed tooth
    // when the key points are saved.
    m_KeyPoints[id];
    HandKeyPointsToFeatures(id);
  }
}

vtkSmartPointer<vtkActor> AIProcessFB::MakeMarker(ToothObject* tooth, int type, const CVector3d& p, bool reference) {
  vtkSmartPointer<vtkActor> marker = CCommonMethod::CreateSphere(p[0], p[1], p[2], 0.5, 0.5, 0.5, 0.5, 1.0);
  const auto colour = keypoints::KeyPointColour(type);
  marker->GetProperty()->SetColor(colour[0], colour[1], colour[2]);
  // Spheres start hidden; SetVisibleKeyPoints or OnArchVisible shows them according to the jaw.
  marker->VisibilityOff();
  if (vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr)
    renderer->AddActor(marker);
  if (!reference) {
    // Sharing the tooth actor's transform object makes the sphere follow the tooth, and it keeps
    // the position in the tooth's local frame. Reference spheres get neither the transform nor a
    // place in the pick list, so they cannot be dragged.
    marker->SetUserTransform(tooth->GetToothActor()->GetUserTransform());
    if (m_KeyPointPicker) m_KeyPointPicker->AddPickList(marker);
  }
  return marker;
}

// Unlike ApplyKeyPointList, this works while markers exist: each tooth in the map has its spheres
// and its whole point set replaced, and teeth not in the map keep theirs.
void AIProcessFB::PlaceKeyPoints(const KeyPointMap& points) {
  if (!m_molvraData) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (const auto& [id, typed] : points) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    auto earlier = m_KeyPointActors.find(id);
    if (earlier != m_KeyPointActors.end()) RemoveMarkers(earlier->second);
    std::map<int, vtkSmartPointer<vtkActor>> markers;
    for (const auto& [type, p] : typed) markers[type] = MakeMarker(tooth, type, p, false);
    m_KeyPointActors[id] = markers;
    m_KeyPoints[id] = typed;
    HandKeyPointsToFeatures(id);
  }
}

void AIProcessFB::SetDentalArch(const rapidjson::Value& value) {
  if (!m_molvraData) return;
  keypoints::ArchValue arch = keypoints::ReadArchValue(value);
  std::vector<CVector3d> lists[2];
  for (int jaw = 0; jaw < 2; ++jaw)
    for (const auto& p : jaw == 0 ? arch.upper : arch.lower) lists[jaw].emplace_back(p[0], p[1], p[2]);
  MouthObject* mouth = m_molvraData->GetMouthObject();
  DentalArchObject* objects[2] = {nullptr, nullptr};
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ArchObject* archObject = mouth->GetArchObject(jaw);
    // A jaw without points in the reply keeps a null entry here, so neither this loop nor the last
    // one touches its arch.
    if (archObject && !lists[jaw].empty()) objects[jaw] = archObject->GetDentalArchObject();
    if (objects[jaw]) objects[jaw]->SetDentalArchFromAI(lists[jaw]);
  }
  if (auto* block = m_functionBlockManager
                        ? dynamic_cast<DentalArchFB*>(m_functionBlockManager->GetFunctionBlock(FB_DENTAL_ARCH))
                        : nullptr)
    block->AdjustDentalArchOverBitOverjet(lists[0], lists[1]);
  // The points are set after the arch block has made its overbite and overjet adjustment, for the
  // jaws that took a list above.
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (objects[jaw] && !lists[jaw].empty()) objects[jaw]->SetDentalArchPoints(lists[jaw]);
}

// ---- files ----

std::string AIProcessFB::GetAiDataInfoText() const { return keypoints::WriteCompact(*m_AiDataInfo); }

void AIProcessFB::SaveDataInfoToJsonFile(std::string path) {
  if (!m_molvraData || !m_AiDataInfo->IsObject() || WorkPath().empty()) return;
  WriteBytes(path, GetAiDataInfoText());
}

// Rebuilds the "keyPoints" member from m_KeyPoints and then writes the whole document, so other
// members such as a stored arch stay in the file.
void AIProcessFB::SaveKeyPointsToJsonFile(std::string path) {
  if (!m_molvraData) return;
  keypoints::KeyPointMap store;
  for (const auto& [id, points] : m_KeyPoints) {
    auto& tooth = store[id];
    for (const auto& [type, p] : points) tooth[type] = {p[0], p[1], p[2]};
  }
  rapidjson::Value list;
  // The list is built with the document's own allocator because it becomes part of that document
  // and its memory must last as long.
  keypoints::BuildKeyPointList(store, list, m_AiDataInfo->GetAllocator());
  keypoints::ReplaceMember(*m_AiDataInfo, "keyPoints", list);
  SaveDataInfoToJsonFile(path);
}

void AIProcessFB::LoadDataInfoFromFile() {
  if (!m_molvraData || WorkPath().empty()) return;
  const std::string record = WorkPath() + "record/";
  MakeFolder(record);
  std::string text;
  // No record file means that nothing has been sent for this case yet, so the teeth are uploaded
  // and the rest is skipped.
  if (!keypoints::ReadTextFile(record + "AiDataInfo.json", text)) {
    UpLoadTeethToAiServer();
    return;
  }
  keypoints::ParseJsonText(text, *m_AiDataInfo);
  bool found = false;
  if (m_AiDataInfo->IsObject()) {
    const auto uploaded = m_AiDataInfo->FindMember("uploadTeeth");
    // A missing or null member leaves the flag as it was, and a value that is not a boolean counts
    // as false.
    if (uploaded != m_AiDataInfo->MemberEnd() && !uploaded->value.IsNull())
      m_IsTeethUploaded = uploaded->value.IsBool() && uploaded->value.GetBool();
    const auto list = m_AiDataInfo->FindMember("keyPoints");
    if (list != m_AiDataInfo->MemberEnd() && list->value.IsArray() && !list->value.Empty()) {
      SetKeyPoints(list->value);
      found = true;
    }
  }
  // Missing upload comes before missing points. A file with "uploadTeeth" true and an empty
  // "keyPoints" array leaves found false and leads to RequestKeyPoints; with "uploadTeeth" false
  // the teeth are uploaded even if points were found.
  if (!m_IsTeethUploaded)
    UpLoadTeethToAiServer();
  else if (!found)
    RequestKeyPoints();
  if (m_IsTeethUploaded) qDebug() << "upload teeth success!";
  if (found) qDebug() << "post key point success!";
}

void AIProcessFB::LoadDataInfoFromVostrand() {
  if (!m_molvraData || WorkPath().empty()) return;
  const std::string record = WorkPath() + "record/";
  // A folder that has just been made holds nothing to read, so the call ends there.
  if (!FolderExists(record)) {
    MakeFolder(record);
    return;
  }
  if (!CaseIdUsable()) return;
  std::string text;
  rapidjson::Document document;
  // The case id is part of the file name, hence the check above. The root must be an array here,
  // and its points become reference spheres that cannot be dragged.
  if (!keypoints::ReadTextFile(record + m_molvraData->GetCaseId() + "_test1.json", text) ||
      !keypoints::ParseJsonText(text, document) || !document.IsArray())
    return;
  SetKeyPointsVTD(document);
}

void AIProcessFB::ReadKeyPointsFromFile() {
  if (!m_molvraData || WorkPath().empty()) return;
  std::string text;
  rapidjson::Document document;
  if (!keypoints::ReadTextFile(WorkPath() + ProgramDataName("AI_data\\FeaturePoints.json"), text) ||
      !keypoints::ParseJsonText(text, document) || !document.IsObject())
    return;
  const auto list = document.FindMember("FeaturePoints");
  if (list == document.MemberEnd() || !list->value.IsArray()) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (const keypoints::ToothEntry& entry : keypoints::ReadKeyPointList(list->value, false)) {
    const ToothID id = FDIToToothID(entry.fdi);
    if (id == -1 || !mouth->GetToothFeatureObject(id)) continue;
    // Merges by kind: points in the file overwrite those held, and kinds it does not name stay. No
    // spheres are made here; only the positions and the tooth features change.
    auto& tooth = m_KeyPoints[id];
    for (const auto& [type, p] : entry.points) tooth[type] = CVector3d(p[0], p[1], p[2]);
    HandKeyPointsToFeatures(id);
  }
}

void AIProcessFB::SetKeyPoints2dFile(const std::string& path) { KeyPoints2dFile() = path; }

void AIProcessFB::Read2DKeyPointsFromJsonFile() {
  const std::string path = KeyPoints2dFile();
  if (path.empty() || !m_molvraData) return;
  std::string text;
  rapidjson::Document document;
  if (keypoints::ReadTextFile(path, text)) keypoints::ParseJsonText(text, document);
  rapidjson::Value none;
  // FindMember may be called on an object only, so anything else gets an empty iterator, and the
  // next line tests for an object before comparing it. A file that cannot be read or parsed thus
  // ends up as the null value.
  const auto data = document.IsObject() ? document.FindMember("data") : rapidjson::Value::MemberIterator();
  rapidjson::Value& entries = document.IsObject() && data != document.MemberEnd() ? data->value : none;
  // The entries come eight per tooth of the case in ToothID order, and are a
  // model's: placed as they are, on the calling thread. A run still going
  // ends first, since the conversion reads the crowns the run keeps.
  JoinWorker();
  // The crowns are rebuilt in ToothID order, skipping teeth the case lacks, because the entries
  // are matched by position: the third crown goes with entries 16 to 23.
  m_localRun->crowns.clear();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (ToothObject* tooth = mouth->GetToothObject(id))
      m_localRun->crowns.push_back(localkp::MakeFrameCrown(tooth, id));
  CovertKeyPoints2DTo3D(entries);
  // Runs at once whatever the conversion handed over, without waiting for the event loop, so the
  // count logged next includes it.
  RunHandOvers();
  LOG_NOTICE(" model result of ", path, ": key points on ", m_KeyPoints.size(), " teeth");
}

// ---- requests and replies ----

void AIProcessFB::RequestKeyPoints() {
  // The spheres must go before the request, because SetKeyPoints ignores a reply while the map
  // still has entries.
  for (auto& [id, markers] : m_KeyPointActors) RemoveMarkers(markers);
  m_KeyPointActors.clear();
  if (m_KeyPointPicker) m_KeyPointPicker->RemoveAllLocators();
  std::string caseId = GetCaseId();
  // The observers get a pointer to a local string, which is valid during this call; one that needs
  // the id later has to copy it.
  NotifyObserver(SC_AI_REQUEST_KEY_POINTS, &caseId);
}

// An arch already in the document is applied at once and the arch block is told of success, as if
// a reply had come. Otherwise the request goes to the observers, whose pointer to the info is
// valid for the call alone.
void AIProcessFB::RequestDentalArch() {
  if (m_AiDataInfo->IsObject()) {
    const auto stored = m_AiDataInfo->FindMember("DentalArch");
    if (stored != m_AiDataInfo->MemberEnd() && stored->value.IsObject()) {
      SetDentalArch(stored->value);
      if (auto* block = m_functionBlockManager
                            ? dynamic_cast<DentalArchFB*>(m_functionBlockManager->GetFunctionBlock(FB_DENTAL_ARCH))
                            : nullptr)
        block->ResponseDentalArchFromAI(true);
      return;
    }
  }
  DentalArchRequestInfo info{GetCaseId(), 1};
  NotifyObserver(SC_AI_REQUEST_DENTAL_ARCH, &info);
}

// One log line per reply: the service client's callers count them.
void AIProcessFB::ResponseKeyPointsFromAI(const std::string& reply) {
  // Kept before any check, so a refused or empty reply can still be looked at afterwards.
  m_lastKeyPointsReply = reply;
  rapidjson::Document document;
  const bool parsed = !reply.empty() && keypoints::ParseJsonText(reply, document) && document.IsObject();
  const auto data = parsed ? document.FindMember("data") : rapidjson::Value::MemberIterator();
  const bool usable = parsed && data != document.MemberEnd() && data->value.IsArray();
  // An empty reply is logged as a plain notice; text that is present but lacks the expected array
  // gets a warning. Both end the call with the points and the stored document unchanged.
  if (usable || reply.empty())
    LOG_NOTICE(" reply bytes: ", reply.size());
  else
    LOG_WARNING(" reply bytes: ", reply.size(), "; refused, no JSON object with a \"data\" array: nothing changed");
  if (!usable) return;
  SetKeyPoints(data->value);
  // A deep copy into the stored document's allocator, since the parsed reply and its memory end
  // with this function.
  rapidjson::Value copy(data->value, m_AiDataInfo->GetAllocator());
  keypoints::ReplaceMember(*m_AiDataInfo, "keyPoints", copy);
  SaveDataInfoToJsonFile(WorkPath() + kDataInfoFile);
}

void AIProcessFB::ResponseDentalArchFromAI(const std::string& reply) {
  m_lastDentalArchReply = reply;
  auto* block = m_functionBlockManager
                    ? dynamic_cast<DentalArchFB*>(m_functionBlockManager->GetFunctionBlock(FB_DENTAL_ARCH))
                    : nullptr;
  rapidjson::Document document;
  bool ok = !reply.empty() && keypoints::ParseJsonText(reply, document) && document.IsObject();
  const auto data = ok ? document.FindMember("data") : rapidjson::Value::MemberIterator();
  ok = ok && data != document.MemberEnd() && data->value.IsObject();
  if (ok || reply.empty())
    LOG_NOTICE(" reply bytes: ", reply.size());
  else
    LOG_WARNING(" reply bytes: ", reply.size(), "; refused, no JSON object with a \"data\" object: nothing changed");
  if (ok) {
    SetDentalArch(data->value);
    rapidjson::Value copy(data->value, m_AiDataInfo->GetAllocator());
    keypoints::ReplaceMember(*m_AiDataInfo, "DentalArch", copy);
  }
  // The arch block is told of a refused or empty reply too, with false, so it learns the outcome
  // of its request in either case.
  if (block) block->ResponseDentalArchFromAI(ok);
}

// The trimming step: state, opening and closing, tool switch, input
// dispatch, jaw visibility, the buttons and the scan writer. The tools live
// in RepairGumLine.cpp, RepairPolishing.cpp, RepairHoleFill.cpp and
// RepairRegionRemoval.cpp, the history in RepairHistory.cpp.
#include "prepare/RepairModelFB.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QSettings>
#include <QString>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCleanPolyData.h>
#include <vtkImageMapper.h>
#include <vtkPNGReader.h>
#include <vtkPointData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include "core/ImageButtonObject.h"
#include "core/ArchObject.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ViewpointControlFB.h"
#include "prepare/RepairArchModelRedoUndoItem.h"
#include "prepare/WriterBytes.h"

namespace fs = std::filesystem;

namespace {

// Runs the jaw trimming step as a dispatcher: opening puts the jaws, brush, buttons and cursor
// icon on screen and pushes a first history entry, and the mouse handlers then pass each event to
// the current tool's own methods. The number in m_operateType decides both where input goes and
// which overlays show, so tool changes go through SetOperateType. Per-jaw state sits in
// two-element arrays, with slot 0 for the upper and slot 1 for the lower jaw. Closing writes the
// scans only after SetIsPressNext, and exit then drops the history, lines and reset copies.
constexpr double kBrushRadius = 0.5;
constexpr int kBrushResolution = 8;
constexpr double kButtonScale = 0.1;

// The case's own scan file may be read-only (copied from a medium, say): the
// owner may write it again, only for a regular file directly in the case folder.
void AllowOwnerWrite(const std::string& path, const std::string& workPath) {
  std::error_code ec;
  const fs::path file = fs::u8path(path);
  // symlink_status does not follow links, so a symbolic link is not a regular file here and its
  // target keeps its permissions.
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status)) return;
  const std::string caseFolder = CanonicalCaseFolder(workPath);
  if (caseFolder.empty()) return;
  // Resolving the parent before the comparison makes different spellings of one folder equal,
  // while a file in a subfolder still fails the test.
  const fs::path parent = fs::canonical(file.parent_path(), ec);
  if (ec || fs::u8path(caseFolder).lexically_normal() != parent.lexically_normal()) return;
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace

// Creates the objects that later code uses without a null test. The line, cut result and rim
// actors and the cursor icon start out null instead, and their users have to check for that.
RepairModelFB::RepairModelFB()
    : m_brushActor(vtkSmartPointer<vtkActor>::New()),
      m_boundaryIds(vtkSmartPointer<vtkIdList>::New()),
      m_lassoActors(vtkSmartPointer<vtkActorCollection>::New()),
      m_deleteButton(std::make_unique<ImageButtonObject>()),
      m_cancelButton(std::make_unique<ImageButtonObject>()),
      m_cellsToDelete(vtkSmartPointer<vtkIdList>::New()),
      m_spherePicker(vtkSmartPointer<vtkCellPicker>::New()) {
  m_type = FB_REPAIR_MODEL;
  // With the pick list on, this picker can hit only props added to its list, so a jaw lying in
  // front of a control sphere does not block the pick.
  m_spherePicker->PickFromListOn();
  for (int j = 0; j < 2; ++j) {
    m_resetPolyData[j] = vtkSmartPointer<vtkPolyData>::New();
    m_holeEdgeActor[j] = vtkSmartPointer<vtkActor>::New();
    m_boundaryPoints[j] = vtkSmartPointer<vtkPolyData>::New();
    m_boundaryLocator[j] = vtkSmartPointer<vtkPointLocator>::New();
    m_controlSpheres[j] = vtkSmartPointer<vtkActorCollection>::New();
    m_linePolyData[j] = vtkSmartPointer<vtkPolyData>::New();
    m_cutLine[j] = vtkSmartPointer<vtkPolyData>::New();
    m_cutResult[j] = vtkSmartPointer<vtkPolyData>::New();
  }
}

// The history lists hold raw pointers, which a list does not delete itself, so the history is
// reset before the members go.
RepairModelFB::~RepairModelFB() { ResetModelInfoToStack(); }

// ---------------------------------------------------------------- helpers

ArchObject* RepairModelFB::ArchOf(int jaw) const {
  // A jaw of -1 is allowed and gives null, so the result of a missed PickJaw can be passed
  // straight in.
  if (!m_molvraData || !IsValidJaw(jaw)) return nullptr;
  return m_molvraData->GetMouthObject()->GetArchObject(jaw);
}

// The pointer is borrowed from the arch and not owned by the caller, so fetch it again after an
// edit rather than keep it.
vtkPolyData* RepairModelFB::MeshOf(int jaw) const {
  ArchObject* arch = ArchOf(jaw);
  return arch ? arch->GetArchPolyData().Get() : nullptr;
}

vtkRenderer* RepairModelFB::MainRenderer() const {
  return m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
}

// On false, x and y stay unset; callers must test the result before reading them.
bool RepairModelFB::EventPosition(int& x, int& y) const {
  vtkRenderWindowInteractor* interactor =
      m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!interactor) return false;
  interactor->GetEventPosition(x, y);
  return true;
}

// Uses the mouth's shared picker at the current event position. On a miss it returns -1, sets
// cellHit to false and leaves position untouched, so position means something only when a jaw came
// back.
int RepairModelFB::PickJaw(CVector3d* position, bool* cellHit) {
  if (cellHit) *cellHit = false;
  int x, y;
  vtkRenderer* renderer = MainRenderer();
  if (!m_molvraData || !renderer || !EventPosition(x, y)) return -1;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkCellPicker* picker = mouth->GetArchPicker();
  picker->Pick(x, y, 0, renderer);
  if (!picker->GetActor()) return -1;
  if (cellHit) *cellHit = picker->GetCellId() >= 0;
  if (position) *position = CVector3d(picker->GetPickPosition());
  return mouth->GetArchTypeByActor(picker->GetActor());
}

void RepairModelFB::RebuildJaw(int jaw) {
  ArchObject* arch = ArchOf(jaw);
  if (!arch) return;
  // SetArchPolyData copies into the jaw's own mesh and rebuilds both
  // locators over it; the mesh cannot be its own source.
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(arch->GetArchPolyData());
  arch->SetArchPolyData(copy);
  // The jaw now has newly copied polygons, so links built for the old ones no longer describe it.
  EnsureJawLinks(jaw);
}

// The links follow the points and polygons only: painting the selection
// (cell data) keeps them.
void RepairModelFB::EnsureJawLinks(int jaw) {
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh) return;
  // Takes the later of the polygon and point times. The mesh's own time would also move when cell
  // data is painted and would force needless rebuilds.
  const auto geometryTime = [mesh] {
    vtkMTimeType t = mesh->GetPolys()->GetMTime();
    if (mesh->GetPoints()) t = std::max(t, mesh->GetPoints()->GetMTime());
    return t;
  };
  // Zero means never built. If the links date from time 500 and the geometry from 480, painting at
  // 520 leaves the geometry time at 480, and the links are kept.
  if (m_linksTime[Jaw(jaw)] != 0 && geometryTime() <= m_linksTime[Jaw(jaw)]) return;
  // Links are derived from the cell map, so that has to exist first.
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  mesh->BuildLinks();
  // The time is read again after the build, so a change made by the build itself does not count as
  // a later edit.
  m_linksTime[Jaw(jaw)] = geometryTime();
}

void RepairModelFB::RemoveActor(vtkActor* actor) {
  if (actor && MainRenderer()) MainRenderer()->RemoveActor(actor);
}

void RepairModelFB::ShowFrontView() {
  if (!m_functionBlockManager) return;
  // A missing block, or one of another type, gives null from the cast and the view stays as it is.
  if (auto* view = dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL)))
    view->DisplayFrontViewpoint();
}

// ---------------------------------------------------------------- lifecycle

void RepairModelFB::ShowArchData() {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (int jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = mouth->GetArchObject(jaw);
    if (!arch) continue;
    // AddActor ignores an actor the renderer already holds, so opening the step again does not add
    // the jaw twice.
    if (MainRenderer()) MainRenderer()->AddActor(arch->GetArchActor());
    arch->GetArchActor()->VisibilityOn();
  }
  Render();
  m_molvraData->SetVisbleArch(m_molvraData->GetExistArch());
}

std::string RepairModelFB::ButtonImage(const char* name) const {
  int language = -1;
  if (!m_languageFilePath.empty()) {
    std::error_code ec;
    if (fs::is_regular_file(fs::u8path(m_languageFilePath), ec))
      language = QSettings(QString::fromStdString(m_languageFilePath), QSettings::IniFormat)
                     .value("Language/language", -1)
                     .toInt();
  }
  // Only language 0 selects the plain image: "repair_delete" becomes "images/repair_delete.png"
  // for 0 and "images/repair_delete_en.png" for 1 or for the default of -1.
  return m_molvraData->GetExePath(true) + "images/" + name + (language == 0 ? ".png" : "_en.png");
}

void RepairModelFB::LoadButtonImages() {
  struct Button {
    ImageButtonObject* button;
    const char* image;
  };
  for (const Button& b :
       {Button{m_deleteButton.get(), "repair_delete"}, Button{m_cancelButton.get(), "repair_cancel"}}) {
    const std::string path = ButtonImage(b.image);
    b.button->SetFirstImage(path);
    // Both image slots get the same picture, so the button looks the same whichever slot is shown.
    b.button->SetSecondImage(path);
    b.button->SetScale(kButtonScale, kButtonScale, kButtonScale);
    if (m_renderWindowManager) b.button->AddToRenderer(m_renderWindowManager->GetTransRenderer());
    b.button->SetVisible(false);
  }
}

void RepairModelFB::OnFBOpen() {
  ShowArchData();
  ShowFrontView();

  auto sphere = vtkSmartPointer<vtkSphereSource>::New();
  sphere->SetCenter(0, 0, 0);
  sphere->SetRadius(kBrushRadius);
  // Eight steps each way give 2 poles plus 6 rings of 8 points, 50 in all, which keeps the
  // wireframe light.
  sphere->SetThetaResolution(kBrushResolution);
  sphere->SetPhiResolution(kBrushResolution);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(sphere->GetOutputPort());
  // The old brush leaves the renderer before its pointer is replaced; otherwise the renderer would
  // go on holding and drawing it.
  RemoveActor(m_brushActor);
  m_brushActor = vtkSmartPointer<vtkActor>::New();
  m_brushActor->SetMapper(mapper);
  m_brushActor->GetProperty()->SetColor(1, 1, 0);
  m_brushActor->GetProperty()->SetRepresentationToWireframe();
  if (MainRenderer()) MainRenderer()->AddActor(m_brushActor);

  LoadButtonImages();
  m_operateType = -1;
  m_boundaryIds->Reset();
  HideTools();

  if (!m_cursorIcon) {
    m_cursorIcon = vtkSmartPointer<vtkActor2D>::New();
    auto png = vtkSmartPointer<vtkPNGReader>::New();
    png->SetFileName((m_molvraData->GetExePath(true) + "images/repair_model.png").c_str());
    auto imageMapper = vtkSmartPointer<vtkImageMapper>::New();
    imageMapper->SetInputConnection(png->GetOutputPort());
    // Window 256 around level 128 covers the values 0 to 256, so 8-bit image values pass through
    // practically unchanged.
    imageMapper->SetColorWindow(256);
    imageMapper->SetColorLevel(128);
    m_cursorIcon->SetMapper(imageMapper);
    // Positions are then window pixels, the same units as mouse event positions.
    m_cursorIcon->GetPositionCoordinate()->SetCoordinateSystemToDisplay();
    m_cursorIcon->VisibilityOff();
  }
  // The icon outlives the case; a case change empties the mask layer.
  if (vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr)
    if (!mask->HasViewProp(m_cursorIcon)) mask->AddActor2D(m_cursorIcon);

  // Pushed once the jaws are shown and before any tool runs, so the history starts with the state
  // at opening.
  PushModelInfoToStack();
  m_currentJaw = -1;
  // Each opening starts without the request to save, so a close writes nothing until
  // SetIsPressNext is called again.
  m_isPressNext = false;
}

// The brush, the hole outlines, the cursor icon, the two buttons and both
// gum lines out of sight.
void RepairModelFB::HideTools() {
  m_brushActor->VisibilityOff();
  for (auto& overlay : m_holeEdgeActor) overlay->VisibilityOff();
  if (m_cursorIcon) m_cursorIcon->VisibilityOff();
  m_deleteButton->SetVisible(false);
  m_cancelButton->SetVisible(false);
  ClearGumLine(kUpperArch);
  ClearGumLine(kLowerArch);
  Render();
}

// Without a preceding SetIsPressNext this only hides the tools; the meshes, the reset copies and
// the last save result stay as they were.
void RepairModelFB::OnFBClose() {
  HideTools();
  if (!m_isPressNext) return;
  for (int jaw : {kUpperArch, kLowerArch}) {
    vtkPolyData* mesh = MeshOf(jaw);
    if (!mesh) continue;
    // Selection paint and other attributes are dropped before the copy below, so the reset copy
    // and the handed-on jaw carry geometry only.
    mesh->GetCellData()->Initialize();
    mesh->GetPointData()->Initialize();
    mesh->GetCellData()->SetScalars(nullptr);
    mesh->GetPointData()->SetScalars(nullptr);
    mesh->Modified();
    // The trimmed jaw as handed on: what coming back to this step restores.
    m_resetPolyData[Jaw(jaw)]->DeepCopy(mesh);
  }
  m_isScanSaved = SaveDataToFile();
}

void RepairModelFB::OnFBExit() {
  ResetModelInfoToStack();
  for (int j = 0; j < 2; ++j) {
    // An empty copy makes ResetArchPd skip the jaw, so one case's mesh cannot be put back into the
    // next.
    m_resetPolyData[j]->Initialize();
    // The renderer holds its own reference, so clearing the member alone would leave the actor on
    // screen.
    RemoveActor(m_cutResultActor[j]);
    m_cutResultActor[j] = nullptr;
    RemoveActor(m_lineActor[j]);
    m_lineActor[j] = nullptr;
    // The spheres are taken out of the renderer while the collection still lists them; emptying it
    // first would lose track of them.
    m_controlSpheres[j]->InitTraversal();
    while (vtkActor* sphere = m_controlSpheres[j]->GetNextActor()) RemoveActor(sphere);
    m_controlSpheres[j]->RemoveAllItems();
    m_controlPoints[j].clear();
    m_lineClosed[j] = false;
  }
  // The pick list refers to the control spheres just removed, so it is emptied with them.
  m_spherePicker->InitializePickList();
  m_snapshotTime[0] = m_snapshotTime[1] = 0;
  if (MainRenderer() && MainRenderer()->GetRenderWindow()) MainRenderer()->GetRenderWindow()->Render();
}

void RepairModelFB::ResetArchPd() {
  // A jaw whose copy is empty keeps its present mesh. No history entry is pushed here.
  for (int jaw : {kUpperArch, kLowerArch})
    if (ArchObject* arch = ArchOf(jaw); arch && m_resetPolyData[Jaw(jaw)]->GetNumberOfPoints() > 0)
      arch->SetArchPolyData(m_resetPolyData[Jaw(jaw)]);
}

// Every jaw the case holds: the cleaned mesh as binary STL through a safe
// writer. A jaw without points is skipped; a failed write keeps the old file.
bool RepairModelFB::SaveDataToFile() {
  LOG_NOTICE("start !");
  const std::string folder = m_molvraData->GetPatientPath(true);
  const std::string workPath = m_molvraData->GetWorkPath(true);
  // Turns false on the first failure, but the loop goes on, so one jaw's trouble does not stop the
  // other from being written.
  bool saved = true;
  for (int jaw : {kUpperArch, kLowerArch}) {
    vtkPolyData* mesh = MeshOf(jaw);
    if (!mesh || mesh->GetNumberOfPoints() == 0) continue;
    const std::string path = folder + (jaw == kUpperArch ? "s0.stl" : "x0.stl");
    // The cleaner merges coincident points and drops unused ones in its own output; the jaw mesh
    // in memory is not altered.
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    clean->SetInputData(mesh);
    clean->Update();
    // The complete file content is made before the target is touched, so a failed conversion
    // cannot disturb the file on disk.
    const std::optional<std::string> bytes = StlBytesOf(clean->GetOutput());
    if (!bytes) {
      LOG_ERR("the scan ", path, " could not be made; the old file stays");
      saved = false;
      continue;
    }
    // Has to come before the writer is constructed, since that is where the file gets opened.
    AllowOwnerWrite(path, workPath);
    SafeFileWriter writer(path);
    if (writer.IsOpen()) writer.Stream().write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // The short-circuit keeps Commit from being called on a writer that never opened.
    if (!writer.IsOpen() || !writer.Commit()) {
      LOG_ERR("the scan ", path, " cannot be written; the old file stays");
      saved = false;
    }
  }
  LOG_NOTICE("end !");
  return saved;
}

// ---------------------------------------------------------------- tools

void RepairModelFB::SetOperateType(RepairModelOperType type) {
  m_operateType = type;
  // Without a case both jaws count as visible.
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  if (type == 2) {
    // Outlines are computed for both jaws, even a hidden one, so OnArchVisible can later show
    // either by switching visibility alone.
    AutoCalAllHole(kUpperArch);
    AutoCalAllHole(kLowerArch);
    if (visible == kBothArch) {
      m_holeEdgeActor[0]->VisibilityOn();
      m_holeEdgeActor[1]->VisibilityOn();
    } else if (IsValidJaw(visible)) {
      m_holeEdgeActor[Jaw(visible)]->VisibilityOn();
    }
    m_brushActor->VisibilityOff();
  } else {
    // Leaving the hole tool forgets the hovered rim, so its point ids cannot be used after another
    // tool has changed the mesh.
    m_boundaryIds->Reset();
    if (m_rimActor) m_rimActor->VisibilityOff();
    for (auto& overlay : m_holeEdgeActor) overlay->VisibilityOff();
    if (type == 1) {
      m_brushActor->VisibilityOn();
      // The subdivision relies on the point mergers, so they are prepared each time the brush is
      // chosen.
      InitMesh();
    } else {
      m_brushActor->VisibilityOff();
      if ((type == 3 || type == 4) && m_cursorIcon) m_cursorIcon->VisibilityOn();
    }
  }
  // Switching between tools 3 and 4 skips this block, so the cursor icon and any visible buttons
  // stay.
  if (type != 3 && type != 4) {
    if (m_cursorIcon) m_cursorIcon->VisibilityOff();
    m_deleteButton->SetVisible(false);
    m_cancelButton->SetVisible(false);
  }
  if (type != 0) {
    ClearGumLine(kUpperArch);
    ClearGumLine(kLowerArch);
  } else {
    m_drawingArmed = true;
    // A line counts as closed exactly when its jaw has a cut result actor.
    for (int j = 0; j < 2; ++j) m_lineClosed[j] = m_cutResultActor[j] != nullptr;
    // Testing against the opposite jaw covers both cases: kBothArch shows both sets of points, and
    // kUpperArch shows the upper set and hides the lower.
    SetControlPointsVisible(kUpperArch, visible != kLowerArch);
    SetControlPointsVisible(kLowerArch, visible != kUpperArch);
    if (m_restoreSavedLine) {
      ReadGumCuttingLine(kUpperArch);
      ReadGumCuttingLine(kLowerArch);
    }
  }
  Render();
}

// Neither has an automatic procedure; both are empty by design.
void RepairModelFB::AutoCalCuttingLine() {}

void RepairModelFB::AutoFillHole() {}

void RepairModelFB::OnArchVisible(const ArchType& arch) {
  if (!m_molvraData) return;
  m_molvraData->SetVisbleArch(arch);
  for (int jaw : {kUpperArch, kLowerArch})
    if (ArchObject* a = ArchOf(jaw)) a->GetArchActor()->SetVisibility(arch == kBothArch || arch == jaw);
  // Only the current tool's overlays follow the jaws; turning on those of another tool would bring
  // back what SetOperateType hid.
  if (m_operateType == 2) {
    m_holeEdgeActor[0]->SetVisibility(arch != kLowerArch);
    m_holeEdgeActor[1]->SetVisibility(arch != kUpperArch);
  }
  if (m_operateType == 0) {
    SetControlPointsVisible(kUpperArch, arch != kLowerArch);
    SetControlPointsVisible(kLowerArch, arch != kUpperArch);
  }
  if (m_meshModel) m_deformMesh.SetPolyData(m_meshModel);
  Render();
}

void RepairModelFB::ShowCursorIcon(int x, int y) {
  if (!m_cursorIcon) return;
  m_cursorIcon->SetPosition(x, y);
  m_cursorIcon->VisibilityOn();
  Render();
}

void RepairModelFB::HideButtons() {
  m_deleteButton->SetVisible(false);
  m_cancelButton->SetVisible(false);
  Render();
}

// ---------------------------------------------------------------- input

bool RepairModelFB::MouseMove() {
  // Tool 0 and the idle state -1 have no hover action and return false.
  switch (m_operateType) {
    case 1:
      return PolishingMove();
    case 2:
      return HoleMove();
    case 3:
    case 4:
      return RemovalMove();
    default:
      return false;
  }
}

// Tools 3 and 4 have no press action; their work comes through the press-move and release
// handlers.
bool RepairModelFB::MousePress(MouseEvent button) {
  switch (m_operateType) {
    case 0:
      return GumLinePress();
    case 1:
      return PolishingPress(button);
    case 2:
      return HolePress(button);
    default:
      return false;
  }
}

bool RepairModelFB::MousePressMove(MouseEvent button) {
  // Set before the tool switch, so a drag is recorded for every tool, including those with no drag
  // handler.
  m_dragged = true;
  switch (m_operateType) {
    case 0:
      return GumLinePressMove();
    case 1:
      return PolishingPressMove(button);
    case 3:
    case 4:
      return RemovalPressMove(button);
    default:
      return false;
  }
}

// The hole tool is absent because it acts on the press already.
bool RepairModelFB::MouseRelease(MouseEvent button) {
  switch (m_operateType) {
    case 0:
      return GumLineRelease(button);
    case 1:
      return PolishingRelease(button);
    case 3:
    case 4:
      return RemovalRelease(button);
    default:
      return false;
  }
}

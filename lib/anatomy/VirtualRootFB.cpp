/*
 * Builds a root mesh for each tooth of a jaw, lets the user swing it by dragging a handle, and
 * puts the result on the tooth objects. Opening fills one RootInfo per tooth, by jaw: from the
 * seeds with freshly generated roots, or in the design step from the teeth as they stand. The root
 * direction comes from the tooth's feature points and then drives the mesh generator; a drag
 * replaces the direction and generates again. Confirming regenerates the roots with smoothing on
 * worker threads, which share the record maps and so must each keep to their own tooth. Closing in
 * the design step confirms both jaws and saves the meshes.
 */
#include "anatomy/VirtualRootFB.h"

#include <cmath>
#include <system_error>
#include <thread>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRuledSurfaceFilter.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>
#include <vtkWindowedSincPolyDataFilter.h>

#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MessageBoxInfo.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/Subject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "prepare/SeedObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CVirtualRoot.h"

namespace {

// In this step the block opens from the stored teeth, Ctrl+R toggles it, closing confirms and
// saves, and tooth frames are left alone.
constexpr OperateStep kDesignStep = 16;
constexpr std::size_t kMostThreads = 16;

// Both ranges include their ends. CalcRootDirection uses point 0 only for these teeth.
bool IsAnterior(ToothID id) { return (id >= 6 && id <= 11) || (id >= 22 && id <= 27); }

// Takes the middle of the bounding box, not the mean of the vertices, so densely meshed areas do
// not pull it to their side.
CVector3d BoundsCentre(vtkPolyData* mesh) {
  if (!mesh || mesh->GetNumberOfPoints() == 0) return CVector3d();
  double b[6];
  mesh->GetBounds(b);
  return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
}

}  // namespace

VirtualRootFB::VirtualRootFB() { m_type = FB_VIRTUAL_ROOT; }

VirtualRootFB::~VirtualRootFB() = default;

// The last digit of an FDI number is the tooth's place in its quadrant. FDI 15 gives 5 and a scale
// of 0.6; FDI 36 gives 6 and 0.7.
double VirtualRootFB::RootScaleOf(ToothID id) { return ToothIDToFDI(id) % 10 < 6 ? 0.6 : 0.7; }

// Needs m_Direction and the second axis set in the record. The generator is local to the call, so
// each worker thread has its own. A confirmed root also gets the tooth id and smoothing, which the
// preview during a drag goes without.
vtkSmartPointer<vtkPolyData> VirtualRootFB::GenerateRoot(const RootInfo& info, bool confirmed) {
  CVirtualRoot root;
  root.SetInputData(info.m_CrownPolyData);
  root.SetBoundaryLine(info.m_BoundaryPoints);
  root.SetDirection(info.m_Direction, info.m_Axes[1]);
  root.SetRootLength(2.0);
  root.SetRootScale(RootScaleOf(info.m_ToothID), 0.7);
  if (confirmed) {
    root.SetToothID(info.m_ToothID);
    root.SetIsSmooth(true);
  }
  root.Update();
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  // The generator ends with this call, so its output is copied out. Without output the caller gets
  // an empty mesh, not null.
  if (root.GetOutputData()) copy->DeepCopy(root.GetOutputData());
  return copy;
}

// Sets the direction and base point from the feature points, with the FACC direction as a check on
// both. Without a feature object the record keeps what it had. The third axis must be in place
// before the call, since the teeth that are not anterior use it.
void VirtualRootFB::CalcRootDirection(RootInfo& info) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ToothObject* tooth = mouth ? mouth->GetToothObject(info.m_ToothID) : nullptr;
  ToothFeatureObject* feature = tooth ? tooth->GetToothFeatureObject() : nullptr;
  if (!feature) return;
  const CVector3d p0 = feature->GetPoint(0), p1 = feature->GetPoint(1), p2 = feature->GetPoint(2);
  const CVector3d facc = feature->GetToothFACCDirection();
  CVector3d m = (p1 + p2) * 0.5;
  CVector3d d;
  if (IsAnterior(info.m_ToothID)) {
    d = (m - p0).UnitVector();
    // Points closer than 0.01 give no dependable direction, so the midpoint of points 1 and 2 then
    // stands.
    if ((p0 - p2).Length() > 0.01 && (p0 - p1).Length() > 0.01) {
      CVector3d a = (p0 - p2).UnitVector();
      if (CCommonMethod::AngleOfTwoVector(a, -d) > 45.0) a = -d;
      CVector3d i1 = m, i2 = m;
      // Cuts the plane through m, perpendicular to d, with the lines through points 2 and 1, and
      // centres the base between the crossings. With p0 (0,0,0), p1 (1,0,8), p2 (-1,0,12) and facc
      // (0,0,-1), the plane is z = 10, the crossings are at x = -0.833 and 1.25, and m moves from
      // x = 0 to about 0.208.
      CCommonMethod::CalcIntersectionOfLineAdnPlane(d, m, a, p2, i1);
      CVector3d b = (p0 - p1).UnitVector();
      if (CCommonMethod::AngleOfTwoVector(b, facc) > 45.0) b = facc.UnitVector();
      CCommonMethod::CalcIntersectionOfLineAdnPlane(d, m, b, p1, i2);
      m = (i1 + i2) * 0.5;
      d = (m - p0).UnitVector();
    }
  } else {
    // Points from one third-axis step off the crown's box centre towards the midpoint of points 1
    // and 2.
    d = m - (BoundsCentre(info.m_CrownPolyData) + info.m_Axes[2]);
  }
  // The root must run roughly against the FACC direction; an estimate more than 45 degrees off
  // gives way to -facc.
  if (CCommonMethod::AngleOfTwoVector(d, -facc) > 45.0) d = -facc;
  const CVector3d edge = feature->GetToothEdgeDirection();
  double projected[3];
  // Takes out the part along the edge direction, so the root does not lean along the edge.
  vtkPlane::ProjectVector(d.Data(), m.Data(), edge.Data(), projected);
  info.m_Direction = CVector3d(projected).UnitVector();
  info.m_BasePoint = m;
}

// Requires a tooth that is not null. The boundary points are copied, so later changes to the
// tooth's line do not reach the record, and the root starts as an empty mesh that InitInfo can
// copy into. The axes are the tooth's own until a caller replaces them.
RootInfo VirtualRootFB::MakeRecord(ToothObject* tooth) const {
  RootInfo info;
  info.m_ToothID = tooth->GetToothID();
  info.m_CrownPolyData = tooth->GetCrownPolyData();
  info.m_BoundaryPoints = vtkSmartPointer<vtkPoints>::New();
  vtkPolyData* boundary = tooth->GetBoundaryLinePolyData();
  if (boundary && boundary->GetPoints()) info.m_BoundaryPoints->DeepCopy(boundary->GetPoints());
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  info.m_Axes[0] = frame->GetAxis1();
  info.m_Axes[1] = frame->GetAxis2();
  info.m_Axes[2] = frame->GetAxis3();
  info.m_RootPolyData = vtkSmartPointer<vtkPolyData>::New();
  info.m_ToothActor = tooth->GetToothActor();
  return info;
}

void VirtualRootFB::CreateVirtualRoot(RootInfo& info) {
  // The direction has to come first, because GenerateRoot reads it from the record.
  CalcRootDirection(info);
  info.m_RootPolyData = GenerateRoot(info, false);
  info.m_IsRootCreated = true;
}

// Takes a single jaw, since the value indexes m_RootInfos. The old records go before the seeds are
// looked up, so a jaw without seeds ends up empty.
void VirtualRootFB::CreateVirtualRoot(ArchType arch) {
  if (!m_molvraData || (arch != kUpperArch && arch != kLowerArch)) return;
  std::map<ToothID, RootInfo>& infos = m_RootInfos[arch];
  infos.clear();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  SeedObject* seeds = m_molvraData->GetSeedObject(arch);
  if (!seeds) return;
  // One record per seed of the jaw, in seed order, with the seed's axes; a
  // seed whose tooth object is missing gets no record.
  for (int i = 0; i < seeds->GetSeedCount(); ++i) {
    const SeedInfo& seed = seeds->GetSeed(i);
    ToothObject* tooth = mouth ? mouth->GetToothObject(seed.toothId) : nullptr;
    if (!tooth) continue;
    RootInfo info = MakeRecord(tooth);
    // The seed's axes must replace the tooth's before CreateVirtualRoot, which uses the second for
    // the mesh and the third for the direction.
    info.m_Axes[0] = seed.axis1;
    info.m_Axes[1] = seed.axis2;
    info.m_Axes[2] = seed.axis3;
    CreateVirtualRoot(info);
    tooth->SetToothPolyData(info.m_RootPolyData);
    if (m_Picker && info.m_ToothActor) m_Picker->AddPickList(info.m_ToothActor);
    if (info.m_ToothActor) info.m_ToothActor->SetVisibility(true);
    // Stored last, so the map receives the finished root. A second seed with the same tooth id
    // would replace the first record.
    infos[seed.toothId] = info;
  }
  // Limits picking to the listed actors, the teeth and later the axis handle, so other actors in
  // the scene cannot take the click.
  if (m_Picker) m_Picker->PickFromListOn();
}

// Keeps the given direction and does not run CalcRootDirection, which would overwrite it. Setting
// m_IsRootCreated makes OnConfirm include the tooth, which matters after InitInfo, as that does
// not set the flag.
void VirtualRootFB::UpdateVirtualRoot(RootInfo& info, const CVector3d& direction) {
  info.m_Direction = direction;
  info.m_RootPolyData = GenerateRoot(info, false);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (ToothObject* tooth = mouth ? mouth->GetToothObject(info.m_ToothID) : nullptr)
    tooth->SetToothPolyData(info.m_RootPolyData);
  info.m_IsRootCreated = true;
}

// Loads both jaws from the teeth's present meshes and generates nothing, so opening in the design
// step leaves the roots as they are until one is dragged.
void VirtualRootFB::InitInfo() {
  m_RootInfos[0].clear();
  m_RootInfos[1].clear();
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    RootInfo info = MakeRecord(tooth);
    if (tooth->GetToothPolyData()) info.m_RootPolyData->DeepCopy(tooth->GetToothPolyData());
    // The reference is to the record in the map; a direction calculated on the local copy after
    // this line would be lost.
    RootInfo& stored = InfosOf(id)[id] = info;
    if (m_Picker && stored.m_ToothActor) m_Picker->AddPickList(stored.m_ToothActor);
    CalcRootDirection(stored);
  }
  if (m_Picker) m_Picker->PickFromListOn();
}

// Aligns the tooth's frame and its seed's axes with the confirmed root. It runs on the worker
// threads, so it may write only what belongs to its own tooth.
void VirtualRootFB::UpdateToothCoordinate(RootInfo& info) {
  if (m_functionBlockManager && m_functionBlockManager->GetOperateStep() == kDesignStep) return;
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  SeedObject* seeds = m_molvraData ? m_molvraData->GetSeedObject(GetArchTypeOfTooth(info.m_ToothID)) : nullptr;
  if (!seeds) return;
  int index = -1;
  for (int i = 0; i < seeds->GetSeedCount() && index < 0; ++i)
    if (seeds->GetSeed(i).toothId == info.m_ToothID) index = i;
  // A tooth without a seed record, or whose seed has no crown, keeps its frame.
  if (index < 0 || !seeds->GetSeed(index).crown) return;
  ToothObject* tooth = mouth ? mouth->GetToothObject(info.m_ToothID) : nullptr;
  ToothFeatureObject* feature = tooth ? tooth->GetToothFeatureObject() : nullptr;
  if (!feature) return;
  const CVector3d e = feature->GetToothEdgeDirection().UnitVector();
  // The z axis points against the root, y is square to z and the edge, and x completes the frame.
  // A root direction of (0,0,-1) with the edge at (1,0,0) gives z (0,0,1), y (0,1,0) and x
  // (1,0,0).
  const CVector3d z = -info.m_Direction;
  const CVector3d y = z.CrossVector(e).UnitVector();
  const CVector3d x = y.CrossVector(z);
  // Each worker writes only its own seed's axes.
  seeds->SetToothCoordinate(index, x, y, z);
  tooth->GetCoordinateSystem()->SetFrame(info.m_BasePoint, x, y, z);
}

// Called in parallel by OnConfirm, one tooth per thread. It looks the record up with find, because
// operator[] could insert into a map that other threads are reading.
void VirtualRootFB::ConfirmToothRoot(ToothID id) {
  std::map<ToothID, RootInfo>& infos = InfosOf(id);
  auto found = infos.find(id);
  if (found == infos.end()) return;
  RootInfo& info = found->second;
  info.m_RootPolyData = GenerateRoot(info, true);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr) tooth->SetToothPolyData(info.m_RootPolyData);
  UpdateToothCoordinate(info);
}

void VirtualRootFB::OnConfirm(ArchType arch) {
  if (!m_molvraData || (arch != kUpperArch && arch != kLowerArch)) return;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // The ids are gathered before any thread starts, and only for teeth with a created root and a
  // tooth object.
  std::vector<ToothID> ids;
  for (const auto& [id, info] : m_RootInfos[arch])
    if (info.m_IsRootCreated && mouth && mouth->GetToothObject(id)) ids.push_back(id);
  // One thread per tooth, at most 16 at once; a thread that cannot start
  // leaves its tooth, and the rest, to this thread once the others are joined.
  for (std::size_t from = 0; from < ids.size(); from += kMostThreads) {
    const std::size_t to = std::min(ids.size(), from + kMostThreads);
    std::vector<std::thread> workers;
    std::size_t next = from;
    try {
      // When a thread fails to start, next is not advanced and still names that tooth. With 14
      // teeth and a failure at index 5, threads take 0 to 4 and the loop after the joins takes 5
      // to 13.
      for (; next < to; ++next) workers.emplace_back(&VirtualRootFB::ConfirmToothRoot, this, ids[next]);
    } catch (const std::system_error& error) {
      LOG_WARNING("a root thread did not start (", error.what(), "); the rest runs here");
    }
    // Destroying a std::thread that is still joinable ends the program, so the joins come before
    // the vector goes out of scope.
    for (auto& worker : workers) worker.join();
    for (; next < to; ++next) ConfirmToothRoot(ids[next]);
  }
}

bool VirtualRootFB::SaveCaseData() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return false;
  bool ok = mouth->SaveRtdFile();
  // The save stands left of && so that it runs even after an earlier one failed; the other way
  // round, one failure would skip the rest.
  ok = mouth->SaveSrtdFile() && ok;
  mouth->LoadOcclusalPlaneData();
  mouth->LoadDentalArchData();
  ok = mouth->SaveCmvCreateTeethBase() && ok;
  ok = mouth->SaveTeethTypeData() && ok;
  if (!ok) LOG_ERR("a case file was not saved; the old one stays");
  return ok;
}

void VirtualRootFB::FinshSplit() {
  bool finished = true;
  // Observers get a pointer to a local variable, so they must read it during the call and not keep
  // it.
  NotifyObserver(SC_SEGMENTATION_FINISHED, &finished);
}

void VirtualRootFB::GetToothStatus(ArchType arch, TeethInfoForPullout& info) {
  if (MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr)
    mouth->GetTeethInfoForPullout(arch, info);
}

// Draws the axis from the base to a point 10 units along the direction, which should be of unit
// length, and puts the handle at that end. The first call creates both actors; later calls move
// them.
void VirtualRootFB::UpdateAxisPos(const CVector3d& base, const CVector3d& direction) {
  const CVector3d end = base + direction * 10.0;
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  vtkSmartPointer<vtkActor> line = CCommonMethod::CreateLine(base, end, 0.1, 0, 1, 0, 1);
  if (m_AxisLine) {
    vtkPolyData* target = vtkPolyData::SafeDownCast(m_AxisLine->GetMapper()->GetInput());
    vtkPolyData* source = vtkPolyData::SafeDownCast(line->GetMapper()->GetInput());
    // Overwriting the mesh inside the existing actor keeps its place in the renderer, its
    // visibility and its user transform.
    if (target && source) target->DeepCopy(source);
  } else {
    m_AxisLine = line;
    if (renderer) renderer->AddActor(m_AxisLine);
  }
  if (m_AxisHandle) {
    m_AxisHandle->SetPosition(end[0], end[1], end[2]);
  } else {
    m_AxisHandle = CCommonMethod::CreateSphere(end[0], end[1], end[2], 0.5, 1, 0, 0, 1);
    if (renderer) renderer->AddActor(m_AxisHandle);
    // Only the handle joins the pick list, so the line itself cannot be grabbed.
    if (m_Picker) m_Picker->AddPickList(m_AxisHandle);
  }
}

void VirtualRootFB::SetAxisVisible(bool visible) {
  if (m_AxisLine) m_AxisLine->SetVisibility(visible);
  if (m_AxisHandle) m_AxisHandle->SetVisibility(visible);
  // Hiding the axis also ends the selection and the drag, since MousePressMove needs both a
  // selected tooth and a picked handle.
  if (!visible) {
    m_SelectedTooth = -1;
    m_PickedHandle = nullptr;
  }
}

// Shows the axis on the tooth that owns the actor. Null clears the selection, while an actor that
// belongs to no record, such as the handle, leaves it unchanged.
void VirtualRootFB::SelectTooth(vtkActor* actor) {
  if (!actor) return SetAxisVisible(false);
  for (auto& infos : m_RootInfos)
    for (auto& [id, info] : infos) {
      if (info.m_ToothActor.GetPointer() != actor) continue;
      UpdateAxisPos(info.m_BasePoint, info.m_Direction);
      // The axis is kept in the tooth's own coordinates, so it takes the tooth's transform to
      // appear in place. UpdateAxisPos has to run first because it creates the two actors used
      // here.
      m_AxisLine->SetUserTransform(actor->GetUserTransform());
      m_AxisHandle->SetUserTransform(actor->GetUserTransform());
      m_AxisLine->SetVisibility(true);
      m_AxisHandle->SetVisibility(true);
      m_SelectedTooth = id;
      return;
    }
}

// Notes where the press happened, for the click test in MouseRelease, and starts a drag if the
// handle was hit. Selecting a tooth waits for the release.
bool VirtualRootFB::MousePress(MouseEvent button) {
  if (!m_opened || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  interactor->GetEventPosition(m_PressX, m_PressY);
  if (button != MOUSE_LEFT || !m_Picker) return false;
  m_Picker->Pick(m_PressX, m_PressY, 0, m_renderWindowManager->GetRenderer());
  if (m_AxisHandle && m_Picker->GetActor() == m_AxisHandle.GetPointer()) {
    m_PickedHandle = m_AxisHandle;
    // This position stays fixed for the whole drag, and MousePressMove takes its depth from it.
    m_HandlePosition = CVector3d(m_AxisHandle->GetPosition());
  }
  return false;
}

// Turns the root of the selected tooth towards the pointer and generates its mesh again on each
// move. It acts only on a left drag that began on the handle, and returns true only when the root
// was updated.
bool VirtualRootFB::MousePressMove(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || m_SelectedTooth < 0 || !m_PickedHandle ||
      m_PickedHandle != m_AxisHandle.GetPointer() || !m_renderWindowManager)
    return false;
  auto& infos = InfosOf(m_SelectedTooth);
  auto found = infos.find(m_SelectedTooth);
  if (found == infos.end()) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  int x, y;
  interactor->GetEventPosition(x, y);
  // The handle's position is in the tooth's own terms; the depth is taken
  // where the handle is shown.
  double shown[3] = {m_HandlePosition[0], m_HandlePosition[1], m_HandlePosition[2]};
  if (vtkLinearTransform* placed = m_AxisLine->GetUserTransform()) placed->TransformPoint(shown, shown);
  double world[3];
  DisplayToWorldAtPointDepth(shown, m_renderWindowManager->GetRenderer(), x, y, world);
  // Takes the scene point back into the tooth's coordinates, where the record's base point and
  // crown lie. The transform is linear, so the fourth component stays 1 and needs no division.
  if (vtkLinearTransform* placed = m_AxisLine->GetUserTransform()) {
    vtkNew<vtkMatrix4x4> inverse;
    vtkMatrix4x4::Invert(placed->GetMatrix(), inverse);
    double in[4] = {world[0], world[1], world[2], 1.0}, out[4];
    inverse->MultiplyPoint(in, out);
    world[0] = out[0], world[1] = out[1], world[2] = out[2];
  }
  RootInfo& info = found->second;
  // The direction is measured from the crown's box centre, while the axis is drawn from the base
  // point.
  const CVector3d d = (CVector3d(world) - BoundsCentre(info.m_CrownPolyData)).UnitVector();
  UpdateAxisPos(info.m_BasePoint, d);
  UpdateVirtualRoot(info, d);
  Render();
  return true;
}

bool VirtualRootFB::MouseRelease(MouseEvent button) {
  if (!m_opened || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  int x, y;
  interactor->GetEventPosition(x, y);
  // A release counts as a click when the pointer moved less than 5 pixels, with the fraction cut
  // off. A move of (3,3) gives 4.24, so 4, and is a click; (3,4) gives 5 and is not.
  const int moved = static_cast<int>(std::hypot(x - m_PressX, y - m_PressY));
  if (button == MOUSE_LEFT && m_Picker) {
    m_Picker->Pick(x, y, 0, m_renderWindowManager->GetRenderer());
    vtkActor* picked = m_Picker->GetActor();
    if (picked && moved < 5) SelectTooth(picked);
    if (!picked && moved < 5) SetAxisVisible(false);
    // Ends the drag wherever the button was released.
    m_PickedHandle = nullptr;
  }
  return false;
}

// Ctrl+R toggles the block in the design step and returns true when it did so. The tooth moving
// and gingiva blocks are closed meanwhile and come back if they were open before.
bool VirtualRootFB::KeyPress() {
  if (!m_renderWindowManager || !m_functionBlockManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor || !interactor->GetControlKey() || !interactor->GetKeySym()) return false;
  const std::string key = interactor->GetKeySym();
  // Below design the wizard opens and closes the block itself.
  if ((key != "R" && key != "r") || m_functionBlockManager->GetOperateStep() != kDesignStep) return false;
  FunctionBlockManager* manager = m_functionBlockManager;
  if (m_opened) {
    manager->CloseFunctionBlock(FB_VIRTUAL_ROOT);
    if (m_WasMoveToothOpen && !manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) manager->OpenFunctionBlcok(FB_MOVE_TOOTH);
    if (m_WasGingivaOpen && !manager->IsOpenFunctionBlcok(FB_GINGIVA)) manager->OpenFunctionBlcok(FB_GINGIVA);
  } else {
    // Both states must be read before the blocks are closed, or they would be recorded as closed
    // and not reopened.
    m_WasMoveToothOpen = manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH);
    m_WasGingivaOpen = manager->IsOpenFunctionBlcok(FB_GINGIVA);
    if (m_WasMoveToothOpen) manager->CloseFunctionBlock(FB_MOVE_TOOTH);
    if (m_WasGingivaOpen) manager->CloseFunctionBlock(FB_GINGIVA);
    manager->OpenFunctionBlcok(FB_VIRTUAL_ROOT);
  }
  return true;
}

void VirtualRootFB::SetTeethActorVisible(ArchType arch, bool visible) {
  if (arch != kUpperArch && arch != kLowerArch) return;
  for (auto& [id, info] : m_RootInfos[arch])
    if (info.m_ToothActor) info.m_ToothActor->SetVisibility(visible);
}

void VirtualRootFB::OnArchVisible(const ArchType& arch) {
  if (!m_opened) return;
  // Each jaw is shown unless the other one was asked for alone, so any other value shows both.
  SetTeethActorVisible(kUpperArch, arch != kLowerArch);
  SetTeethActorVisible(kLowerArch, arch != kUpperArch);
}

void VirtualRootFB::OnFBInit() {}

// Drops the records and the picker with its pick list; OnFBOpen makes a new picker when it finds
// none.
void VirtualRootFB::OnFBExit() {
  m_RootInfos[0].clear();
  m_RootInfos[1].clear();
  m_Picker = nullptr;
}

void VirtualRootFB::OnFBOpen() {
  // The picker has to exist before the records are built, because building them adds the tooth
  // actors to its list.
  if (!m_Picker) m_Picker = vtkSmartPointer<vtkCellPicker>::New();
  const OperateStep step = m_functionBlockManager ? m_functionBlockManager->GetOperateStep() : 0;
  if (step == kDesignStep) {
    InitInfo();
  } else if (m_molvraData) {
    // Steps 8 and 14 fix the jaw; other steps take the one that is visible. With both jaws visible
    // no roots are created.
    if (step == 8) m_molvraData->SetVisbleArch(kUpperArch);
    if (step == 14) m_molvraData->SetVisbleArch(kLowerArch);
    const ArchType arch = m_molvraData->GetVisibleArch();
    if (arch == kUpperArch || arch == kLowerArch) {
      CreateVirtualRoot(arch);
      SetTeethActorVisible(arch, true);
      SetTeethActorVisible(arch == kUpperArch ? kLowerArch : kUpperArch, false);
    }
  }
  if (m_renderWindowManager) Render();
}

// Takes the axis out of the renderer and the pick list while the pointers are still held, then
// clears them so the next UpdateAxisPos creates and adds new actors. Outside the design step
// nothing is confirmed or saved here.
void VirtualRootFB::OnFBClose() {
  SetAxisVisible(false);
  if (vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr) {
    if (m_AxisLine) renderer->RemoveActor(m_AxisLine);
    if (m_AxisHandle) renderer->RemoveActor(m_AxisHandle);
  }
  if (m_Picker && m_AxisHandle) m_Picker->DeletePickList(m_AxisHandle);
  m_AxisLine = nullptr;
  m_AxisHandle = nullptr;
  if (m_functionBlockManager && m_functionBlockManager->GetOperateStep() == kDesignStep) {
    // The roots are confirmed before saving, so the files receive the regenerated meshes.
    OnConfirm(kUpperArch);
    OnConfirm(kLowerArch);
    SaveToothMeshes();
  }
}

// The confirmed roots stay on the teeth whatever happens to the files; a
// file that could not be written is named to the user.
void VirtualRootFB::SaveToothMeshes() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  std::string failed;
  // Both saves are tried, and the names of those that fail are joined. For a case id of A, two
  // failures give "A.rtd, A.srtd".
  if (!mouth->SaveRtdFile()) failed = m_molvraData->GetCaseId() + ".rtd";
  if (!mouth->SaveSrtdFile()) failed += (failed.empty() ? "" : ", ") + m_molvraData->GetCaseId() + ".srtd";
  if (failed.empty()) return;
  LOG_ERR("the tooth meshes with their roots are not saved in ", failed, "; they stay in the open case");
  const bool english = m_molvraData->GetLanguageType() == 1;
  MessageBoxInfo message;
  message.title = english ? "note" : "提示";
  message.text = english ? "The tooth meshes with their roots could not be saved (" + failed +
                               "). The changes stay in the open case; check the case folder and close the root "
                               "tool again to save them."
                         : "牙齿模型（含牙根）未能保存（" + failed +
                               "）。修改仍保留在当前病例中；请检查病例文件夹，然后再次关闭牙根工具以保存。";
  // The message lives on this stack frame, so observers must finish with it during the call.
  NotifyObserver(SC_MESSAGE_BOX, &message);
}

// Joins two rows of points with a closed band, adds the optional mesh, and writes the merged
// triangles to output. Rows pair up by index: rowB needs at least as many points as rowA, and
// extra ones are ignored. If the rows do not fit, output stays untouched.
void VirtualRootFB::GenerateRootSurfaceSample(vtkPolyData* mesh, vtkPoints* rowA, vtkPoints* rowB, bool smooth,
                                              vtkPolyData* output) {
  if (!output) return;
  const vtkIdType n = rowA ? rowA->GetNumberOfPoints() : 0;
  if (n == 0 || !rowB || rowB->GetNumberOfPoints() < n) {
    LOG_WARNING("no ruled surface: rows of ", n, " and ", rowB ? rowB->GetNumberOfPoints() : 0, " points");
    return;
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  for (vtkIdType k = 0; k < n; ++k) {
    points->InsertNextPoint(rowA->GetPoint(k));
    points->InsertNextPoint(rowB->GetPoint(k));
    // The rows are interleaved, so point k of rowA becomes 2k and its partner 2k + 1. Three points
    // give the lines (0,1), (2,3) and (4,5), and the closing line repeats (0,1).
    const vtkIdType pair[2] = {2 * k, 2 * k + 1};
    lines->InsertNextCell(2, pair);
  }
  // The first pair again closes the surface.
  const vtkIdType first[2] = {0, 1};
  lines->InsertNextCell(2, first);
  auto pairs = vtkSmartPointer<vtkPolyData>::New();
  pairs->SetPoints(points);
  pairs->SetLines(lines);

  vtkNew<vtkRuledSurfaceFilter> ruled;
  ruled->SetInputData(pairs);
  // Each strip gets 20 divisions along the pair lines and one across. The resolution takes effect
  // only in resample mode.
  ruled->SetResolution(20, 1);
  ruled->SetRuledModeToResample();
  vtkNew<vtkAppendPolyData> append;
  if (mesh) append->AddInputData(mesh);
  append->AddInputConnection(ruled->GetOutputPort());
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(append->GetOutputPort());
  // Merges coincident points, so neighbouring strips and the mesh share vertices where they meet;
  // otherwise smoothing would treat them as separate pieces.
  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputConnection(triangles->GetOutputPort());
  vtkAlgorithm* last = clean;
  // Declared outside the branch because last may point to it until the output is copied. Without
  // smoothing it gets no input and does not run.
  vtkNew<vtkWindowedSincPolyDataFilter> smoother;
  if (smooth) {
    smoother->SetInputConnection(clean->GetOutputPort());
    smoother->SetNumberOfIterations(10);
    // Points on an open border stay out of the smoothing, so the rim keeps its shape.
    smoother->BoundarySmoothingOff();
    smoother->FeatureEdgeSmoothingOff();
    smoother->SetFeatureAngle(120);
    smoother->SetPassBand(0.001);
    smoother->NonManifoldSmoothingOn();
    // Scales the coordinates to a unit range while smoothing, which keeps the calculation
    // numerically stable, and scales them back afterwards.
    smoother->NormalizeCoordinatesOn();
    last = smoother;
  }
  last->Update();
  // The filters are released on return, so the caller gets a full copy of the result.
  output->DeepCopy(vtkPolyData::SafeDownCast(last->GetOutputDataObject(0)));
}

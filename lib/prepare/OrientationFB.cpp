/*
 * Lets the user place the jaws against the mouth frame with a handle, and bakes the result into
 * the meshes and scan files on closing. OnFBOpen brings the frame origin to the world origin and
 * builds the handle. MousePress picks a handle part; each MousePressMove then runs a drag method
 * that ends in TranslateArch or RotateArch, which move the jaw actors and collect the steps in
 * m_DragTransform while the frame stays put. MouseRelease clears that drag. OnFBClose has
 * UpdateAndSaveCoordinateData work out the pose, which DescendingPower applies and saves.
 */
#include "prepare/OrientationMath.h"
#include "prepare/OrientationFB.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellPicker.h>
#include <vtkCleanPolyData.h>
#include <vtkCutter.h>
#include <vtkLine.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkOBBTree.h>
#include <vtkPlane.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>
#include <vtkTransformFilter.h>
#include <vtkTriangleFilter.h>
#include <vtkUnsignedCharArray.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "core/CMToLocalXFM.h"
#include "core/ArchObject.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouseDrag.h"
#include "core/MolvraData.h"
#include "core/MouthAxisObject.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ViewpointControlFB.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace fs = std::filesystem;

namespace orientation_math {

bool IsFinite(const CVector3d& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// unit(v), or nothing for a zero-length or non-finite vector.
std::optional<CVector3d> Unit(const CVector3d& v) {
  const double length = v.Length();
  // The finite test comes first because a NaN length would pass the comparison with 1e-9.
  if (!std::isfinite(length) || length < 1e-9) return std::nullopt;
  return v / length;
}

// The fourth input of 1 lets the translation act. The fourth output is dropped without a division,
// which is right for matrices without perspective.
CVector3d MapPoint(vtkMatrix4x4* m, const CVector3d& p) {
  const double in[4] = {p[0], p[1], p[2], 1.0};
  double out[4];
  m->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

// The fourth input of 0 leaves the translation out, so a direction is turned but not shifted.
CVector3d MapVector(vtkMatrix4x4* m, const CVector3d& v) {
  const double in[4] = {v[0], v[1], v[2], 0.0};
  double out[4];
  m->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

// The result is a * b, so b acts on a point first and a second; the order of arguments matters at
// each call.
vtkSmartPointer<vtkMatrix4x4> Product(vtkMatrix4x4* a, vtkMatrix4x4* b) {
  auto result = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Multiply4x4(a, b, result);
  return result;
}

}  // namespace orientation_math

using orientation_math::IsFinite;
using orientation_math::MapPoint;
using orientation_math::MapVector;
using orientation_math::Product;
using orientation_math::Unit;

namespace {

// Half the length of the segment a jaw can be dragged along an axis.
constexpr double kAxisDragReach = 55.0;
constexpr float kPlaneSize = 80.0f;

vtkSmartPointer<vtkMatrix4x4> Translation(const CVector3d& t) {
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  for (int i = 0; i < 3; ++i) m->SetElement(i, 3, t[i]);
  return m;
}

// Gives a copy, so callers may invert it without moving the actor. An actor without a linear user
// transform gives the identity.
vtkSmartPointer<vtkMatrix4x4> MatrixOf(vtkProp3D* actor) {
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  if (vtkLinearTransform* user = vtkLinearTransform::SafeDownCast(actor->GetUserTransform())) {
    user->Update();
    m->DeepCopy(user->GetMatrix());
  }
  return m;
}

// The binary STL bytes vtkSTLWriter makes of the mesh, or nothing when it
// fails. The writer only writes to a file name, so it is given a file that
// lives in memory (a temporary file elsewhere).
std::optional<std::string> StlBytes(vtkPolyData* mesh) {
  auto writer = vtkSmartPointer<vtkSTLWriter>::New();
  writer->SetInputData(mesh);
  writer->SetFileTypeToBinary();
  std::string bytes;
#if defined(__linux__)
  // The file exists only through fd, so the writer is given its /proc path and fd must stay open
  // until the bytes are read back.
  const int fd = memfd_create("molvra-stl", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  writer->SetFileName(name.c_str());
  const int written = writer->Write();
  bool ok = written == 1 && writer->GetErrorCode() == 0;
  if (ok) {
    const off_t size = lseek(fd, 0, SEEK_END);
    // A binary STL begins with an 80-byte header and a 4-byte triangle count, so fewer than 84
    // bytes cannot be a whole file.
    ok = size >= 84;
    if (ok) {
      bytes.resize(static_cast<std::size_t>(size));
      ok = pread(fd, &bytes[0], bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }
  }
  close(fd);
  if (!ok) return std::nullopt;
#else
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec) / ("molvra-stl-" + std::to_string(std::rand()) + ".stl");
  if (ec) return std::nullopt;
  writer->SetFileName(temp.u8string().c_str());
  const bool ok = writer->Write() == 1 && writer->GetErrorCode() == 0;
  if (ok) {
    std::ifstream in(temp, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::remove(temp, ec);
  if (!ok || bytes.size() < 84) return std::nullopt;
#endif
  return bytes;
}

// One jaw's baked mesh and its scan file, written but not yet in place.
struct BakedJaw {
  ArchType arch = kNoArch;
  vtkSmartPointer<vtkPolyData> mesh;
  std::string path;
  std::optional<std::string> previous;  // the old file's bytes, to put back
  std::unique_ptr<SafeFileWriter> writer;
};

// An empty file gives an empty string, which differs from the nothing returned for a file that is
// missing or cannot be opened.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::u8path(path), ec)) return std::nullopt;
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The case's own scan file may be read-only (copied from a medium, say):
// the owner may write it again. Nothing else of the case is touched.
void AllowOwnerWrite(const std::string& path) {
  std::error_code ec;
  // The status is that of the path itself, not of a link's target, so a link in the scan's place
  // is left alone.
  const fs::file_status status = fs::symlink_status(fs::u8path(path), ec);
  if (ec || !fs::is_regular_file(status)) return;
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
    fs::permissions(fs::u8path(path), fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace

OrientationFB::OrientationFB()
    : m_PlaneActors(vtkSmartPointer<vtkActorCollection>::New()), m_DragTransform(vtkSmartPointer<vtkTransform>::New()) {
  m_type = FB_ORIENTATION;
  // Makes each concatenated step act after the ones before it, the same order in which RotateArch
  // and TranslateArch put the step in front of the jaw matrix.
  m_DragTransform->PostMultiply();
}

OrientationFB::~OrientationFB() = default;

// From here on, a left click without a drag is taken by MouseRelease as a pick on a jaw; OnFBClose
// ends this mode.
void OrientationFB::ManualSetOrientation() { m_IsManualMode = true; }

void OrientationFB::ShowArchData() {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    vtkActor* actor = mouth->GetArchObject(arch)->GetArchActor();
    m_renderWindowManager->GetRenderer()->AddActor(actor);
    actor->VisibilityOn();
  }
  Render();
  m_molvraData->SetVisbleArch(static_cast<ArchType>(m_molvraData->GetExistArch()));
}

vtkSmartPointer<vtkMatrix4x4> OrientationFB::JawMatrix() const {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // One matrix stands for both jaws: the lower jaw's when it is the only one, otherwise the
  // upper's.
  const ArchType arch = m_molvraData->GetExistArch() == kLowerArch ? kLowerArch : kUpperArch;
  return MatrixOf(mouth->GetArchObject(arch)->GetArchActor());
}

void OrientationFB::SetJawMatrix(vtkMatrix4x4* matrix) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // Both actors are given this one transform object, so the jaws keep the same placement.
  auto placement = vtkSmartPointer<vtkTransform>::New();
  placement->SetMatrix(matrix);
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (GetArchExist(arch)) mouth->GetArchObject(arch)->GetArchActor()->SetUserTransform(placement);
}

void OrientationFB::OnFBOpen() {
  ShowArchData();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    vtkActor* actor = mouth->GetArchObject(arch)->GetArchActor();
    if (!actor->GetUserTransform()) actor->SetUserTransform(vtkSmartPointer<vtkTransform>::New());
  }

  // The frame origin goes to the world origin; the jaws keep their place
  // relative to the frame.
  CMToLocalXFM* frame = mouth->GetMouthTransform();
  // Read before the frame is changed, because the jaws and the frame below must be shifted by the
  // same amount.
  CVector3d origin;
  frame->GetLocalOrigin(origin);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    vtkActor* actor = mouth->GetArchObject(arch)->GetArchActor();
    auto moved = vtkSmartPointer<vtkTransform>::New();
    moved->SetMatrix(Product(MatrixOf(actor), Translation(-origin)));
    actor->SetUserTransform(moved);
  }
  frame->Update();
  // The frame's matrix takes world points to local ones, so the shift acts first: with origin (1,
  // 2, 3), the world point (0, 0, 0) now gets the local coordinates (1, 2, 3) had, which are zero.
  frame->SetMatrix(Product(frame->GetMatrix(), Translation(origin)));
  frame->Update();

  vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer();
  // OnFBClose only hides the handle when the view is still there, so the parts of an earlier
  // opening have to leave the renderer before their owner is replaced.
  if (m_MouthAxis)
    for (const auto& part : m_MouthAxis->GetParts()) mask->RemoveActor(part.second);
  m_MouthAxis = std::make_unique<MouthAxisObject>(mask, frame);
  if (m_molvraData->GetExistArch() == kNoArch) m_MouthAxis->HideAxis();

  ShowFrontView();
  UpdatePlane();
  m_IsCoordinateChanged = false;
  m_SelectedAxis = -1;
  m_IsDragged = false;
  m_DragTransform->Identity();
  m_functionBlockManager->SetOperateStep(1);
  Render();
}

void OrientationFB::OnFBClose() {
  const auto start = std::chrono::steady_clock::now();
  m_IsManualMode = false;
  m_SelectedAxis = -1;
  if (!m_molvraData || !m_renderWindowManager) {
    // The case model or the view went first (the window is closing): there
    // is nothing to bake, and the handle's renderer may be gone.
    m_MouthAxis.reset();
    m_PlaneActors->RemoveAllItems();
    return;
  }
  // The jaws are baked and written whether or not they were dragged; the flag passed on decides
  // only if the old record folders are deleted.
  if (m_molvraData->GetExistArch() == kNoArch)
    LOG_NOTICE("no jaw in the case: nothing to bake or write");
  else
    UpdateAndSaveCoordinateData(m_IsCoordinateChanged);
  if (m_MouthAxis) m_MouthAxis->HideAxis();
  ShowFrontView();
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  m_PlaneActors->InitTraversal();
  while (vtkActor* actor = m_PlaneActors->GetNextActor()) renderer->RemoveActor(actor);
  m_PlaneActors->RemoveAllItems();
  Render();
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ConsoleLog(2, "OrientationFB::OnFBClose", __LINE__, " end! time:", ms);
}

void OrientationFB::ShowFrontView() {
  if (!m_functionBlockManager) return;
  if (auto* view = dynamic_cast<ViewpointControlFB*>(m_functionBlockManager->GetFunctionBlock(FB_VIEWPOINT_CONTROL)))
    view->DisplayFrontViewpoint();
}

// ---- mouse ----

bool OrientationFB::MousePress(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || !m_MouthAxis) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  interactor->GetEventPosition(m_PressX, m_PressY);
  vtkCellPicker* picker = m_MouthAxis->GetAxisPicker();
  // Picks in the mask renderer, where the handle is drawn, so a jaw lying over the handle on
  // screen does not catch the click.
  picker->Pick(m_PressX, m_PressY, 0, m_renderWindowManager->GetMaskRenderer());
  vtkActor* actor = picker->GetActor();
  if (!actor) return false;
  m_SelectedAxis = SelectAxis(actor);
  return m_SelectedAxis >= 0;
}

bool OrientationFB::MousePressMove(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) return false;
  // Set even when no handle part is held: a press that moved is not a click, and in manual mode
  // MouseRelease must not take it for a pick on the jaw.
  m_IsDragged = true;
  if (m_SelectedAxis < 0) {
    UpdateHandleToCamera();
    Render();
    return false;
  }
  // Relies on the part numbers being ordered as moves, then planes, then rotations.
  if (m_SelectedAxis <= AXIS_MOVE_3B)
    TranslateArchCoordinateFrameAlongAxis();
  else if (m_SelectedAxis <= AXIS_PLANE_3)
    TranslateArchCoordinateFrameAlongPlane();
  else if (m_SelectedAxis <= AXIS_ROTATE_3)
    RotateArchCoordinateFrame();
  // Parts beyond the twelve grab the handle and do nothing.
  UpdatePlane();
  return true;
}

bool OrientationFB::MouseRelease(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT) {
    m_IsDragged = false;
    return false;
  }
  MouthObject* mouth = m_molvraData->GetMouthObject();
  if (m_SelectedAxis >= 0) {
    // During the drag the handle was drawn along with the jaws; here it goes back to the mouth
    // frame, which has not moved.
    if (m_MouthAxis) m_MouthAxis->UpdateAxisTransform(mouth->GetMouthTransform());
    m_SelectedAxis = -1;
    // Without this the next drag would start with the handle displaced by the whole of this one.
    m_DragTransform->Identity();
    UpdateHandleToCamera();
    Render();
  }
  if (m_IsManualMode && !m_IsDragged) {
    vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
    if (!interactor) return false;
    interactor->GetEventPosition(m_PressX, m_PressY);
    m_IsDragged = false;
    vtkCellPicker* picker = mouth->GetArchPicker();
    picker->Pick(m_PressX, m_PressY, 0, m_renderWindowManager->GetRenderer());
    // A click beside the jaws counts as handled but sets nothing.
    if (picker->GetCellId() < 0) return true;
    vtkActor* actor = picker->GetActor();
    const ArchType arch = mouth->GetArchTypeByActor(actor);
    if (arch == kNoArch) return false;
    CVector3d point(picker->GetPickPosition());
    if (m_molvraData->GetExistArch() == kBothArch) {
      auto inverse = MatrixOf(actor);
      inverse->Invert();
      point = MapPoint(inverse, point);
    }
    SetOrientation(point);
    return true;
  }
  m_IsDragged = false;
  return false;
}

bool OrientationFB::MouseMove() { return false; }

void OrientationFB::UpdateHandleToCamera() {
  // A case without jaws keeps its handle hidden.
  if (m_MouthAxis && m_molvraData->GetExistArch() != kNoArch) m_MouthAxis->UpdateAxisVisibility();
}

void OrientationFB::OnArchVisible(const ArchType& arch) {
  m_molvraData->SetVisbleArch(arch);
  UpdateHandleToCamera();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  // Each jaw is hidden only when the other one alone is asked for, so kBothArch and kNoArch both
  // turn the two actors on.
  mouth->GetArchObject(kUpperArch)->GetArchActor()->SetVisibility(arch != kLowerArch);
  mouth->GetArchObject(kLowerArch)->GetArchActor()->SetVisibility(arch != kUpperArch);
  Render();
}

void OrientationFB::OnViewChange() {
  UpdateHandleToCamera();
  Render();
}

int OrientationFB::SelectAxis(vtkActor* actor) { return m_MouthAxis ? m_MouthAxis->GetPickedPart(actor) : -1; }

void OrientationFB::GetOperateAxis(CVector3d& axis) {
  CMToLocalXFM* frame = m_molvraData->GetMouthObject()->GetMouthTransform();
  // Two move parts share an axis, so parts 0 and 1 give index 0 and parts 4 and 5 give 2. Planes
  // and rotations come in threes, so the remainder gives the index. For any other part axis stays
  // as the caller set it.
  int index = -1;
  if (m_SelectedAxis >= 0 && m_SelectedAxis <= AXIS_MOVE_3B)
    index = m_SelectedAxis / 2;
  else if (m_SelectedAxis >= AXIS_PLANE_1 && m_SelectedAxis <= AXIS_ROTATE_3)
    index = (m_SelectedAxis - AXIS_PLANE_1) % 3;
  if (index == 0) frame->GetLocalXAxis(axis);
  if (index == 1) frame->GetLocalYAxis(axis);
  if (index == 2) frame->GetLocalZAxis(axis);
}

// ---- drags ----

void OrientationFB::DragPoints(const CVector3d& origin, CVector3d& previous, CVector3d& current) {
  DragStepAtDepth(m_renderWindowManager->GetRenderWindowInteractor(), m_renderWindowManager->GetMaskRenderer(), origin,
                  previous, current);
}

void OrientationFB::TranslateArchCoordinateFrameAlongAxis() {
  CVector3d origin, axis, previous, current;
  m_molvraData->GetMouthObject()->GetMouthTransform()->GetLocalOrigin(origin);
  GetOperateAxis(axis);
  DragPoints(origin, previous, current);
  // DistanceToLine limits the nearest point to this segment, so movement past an end adds nothing.
  // If the previous point lies 50 along the axis and the current one 70, the second is held at 55
  // and the jaws move by 5.
  const CVector3d a = origin - axis * kAxisDragReach;
  const CVector3d b = origin + axis * kAxisDragReach;
  double t;
  double c0[3], c1[3];
  vtkLine::DistanceToLine(current.Data(), a.Data(), b.Data(), t, c1);
  vtkLine::DistanceToLine(previous.Data(), a.Data(), b.Data(), t, c0);
  TranslateArch(CVector3d(c1) - CVector3d(c0), 1.0);
  m_IsCoordinateChanged = true;
  Render();
}

void OrientationFB::TranslateArchCoordinateFrameAlongPlane() {
  CVector3d origin, axis, previous, current;
  m_molvraData->GetMouthObject()->GetMouthTransform()->GetLocalOrigin(origin);
  GetOperateAxis(axis);
  DragPoints(origin, previous, current);
  double p0[3], p1[3];
  // Both points are dropped onto the plane through the origin, so their difference has no part
  // along the axis and the jaws slide within the plane.
  vtkPlane::ProjectPoint(previous.Data(), origin.Data(), axis.Data(), p0);
  vtkPlane::ProjectPoint(current.Data(), origin.Data(), axis.Data(), p1);
  TranslateArch(CVector3d(p1) - CVector3d(p0), 1.0);
  m_IsCoordinateChanged = true;
  Render();
}

void OrientationFB::RotateArchCoordinateFrame() {
  CVector3d origin, axis, previous, current;
  m_molvraData->GetMouthObject()->GetMouthTransform()->GetLocalOrigin(origin);
  GetOperateAxis(axis);
  DragPoints(origin, previous, current);
  const CVector3d u0 = (previous - origin).UnitVector();
  const CVector3d u1 = (current - origin).UnitVector();
  float dot = static_cast<float>(u1.DotVector(u0));
  // Rounding can take the dot product of two unit vectors just past 1, where acos gives NaN. The
  // order of the arguments counts too: for a NaN dot, min returns 1, so the angle becomes 0 and
  // nothing turns.
  dot = std::max(-1.0f, std::min(1.0f, dot));
  const double angle = std::acos(dot) * 180.0f / 3.14159f;
  // The product is taken from the new direction to the old one, so it points against the turn,
  // which is why the sign is reversed. About z, a drag from (1, 0, 0) to (0, 1, 0) gives h = (0,
  // 0, -1), a negative dot product and a turn of +90 degrees.
  const CVector3d h = u1.CrossVector(u0).UnitVector();
  const double sign = h.DotVector(axis) > 0 ? -1.0 : 1.0;
  if (angle > 0) RotateArch(axis, origin, sign * angle);
  m_IsCoordinateChanged = true;
  Render();
}

void OrientationFB::RotateArch(CVector3d axis, CVector3d centre, double angle) {
  auto step = vtkSmartPointer<vtkTransform>::New();
  // The three steps then act in the order written: centre to the origin, turn by angle in degrees,
  // and back. Without the two shifts the jaws would swing about the world origin.
  step->PostMultiply();
  step->Translate(-centre[0], -centre[1], -centre[2]);
  step->RotateWXYZ(angle, axis.Data());
  step->Translate(centre.Data());
  step->Update();
  // The step is given in world coordinates, so it must act after the placement the jaws already
  // have.
  SetJawMatrix(Product(step->GetMatrix(), JawMatrix()));
  m_DragTransform->Concatenate(step->GetMatrix());
  m_DragTransform->Update();
  PlaceHandleWithDrag();
  Render();
}

void OrientationFB::TranslateArch(CVector3d direction, double length) {
  const CVector3d shift = direction * length;
  // A shift that is not finite is dropped whole; once multiplied into the jaw matrix it would
  // spoil each later step as well.
  if (!IsFinite(shift)) return;
  auto step = Translation(shift);
  SetJawMatrix(Product(step, JawMatrix()));
  m_DragTransform->Concatenate(step);
  m_DragTransform->Update();
  PlaceHandleWithDrag();
  Render();
}

void OrientationFB::PlaceHandleWithDrag() {
  if (!m_MouthAxis) return;
  CMToLocalXFM* frame = m_molvraData->GetMouthObject()->GetMouthTransform();
  frame->Update();
  auto inverse = vtkSmartPointer<vtkMatrix4x4>::New();
  inverse->DeepCopy(m_DragTransform->GetMatrix());
  inverse->Invert();
  auto moving = vtkSmartPointer<CMToLocalXFM>::New();
  // A world point is first taken back through the drag and then into the frame, so the handle
  // appears moved with the jaws. After a drag of 5 along x, the point (5, 0, 0) gets the
  // coordinates the frame gives to (0, 0, 0).
  moving->SetMatrix(Product(frame->GetMatrix(), inverse));
  m_MouthAxis->UpdateAxisTransform(moving);
}

// ---- reference planes ----

void OrientationFB::UpdatePlane() {
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  // The actors must leave the renderer before the list is emptied, since the list is what is used
  // to find them again.
  m_PlaneActors->InitTraversal();
  while (vtkActor* actor = m_PlaneActors->GetNextActor()) renderer->RemoveActor(actor);
  m_PlaneActors->RemoveAllItems();
  CMToLocalXFM* frame = m_molvraData->GetMouthObject()->GetMouthTransform();
  CVector3d origin, x, z;
  frame->GetLocalOrigin(origin);
  frame->GetLocalXAxis(x);
  frame->GetLocalZAxis(z);
  // The two calls swap normal and direction. In a right-handed frame e becomes y for the first and
  // -y for the second, so the planes cross along the y axis, and their markers are measured from
  // opposite ends of it.
  DisplayPlane(origin, z, x, kPlaneSize, true);
  DisplayPlane(origin, x, z, kPlaneSize, false);
  m_PlaneActors->InitTraversal();
  while (vtkActor* actor = m_PlaneActors->GetNextActor()) renderer->AddActor(actor);
}

// Appends a plane, its outline and a marker triangle to m_PlaneActors; UpdatePlane puts them into
// the renderer. The direction is used without scaling, so it must be a unit vector for the sides
// to come out at the given size.
void OrientationFB::DisplayPlane(CVector3d centre, CVector3d normal, CVector3d direction, float size, bool marker) {
  const double s = size;
  const CVector3d e = normal.UnitVector().CrossVector(direction).UnitVector();
  const CVector3d& d = direction;
  // The corner from which the other points are measured: for a size of 80 it lies 40 back from the
  // centre along both d and e.
  const CVector3d p0 = centre - d * (s / 2) - e * (s / 2);

  auto plane = vtkSmartPointer<vtkPlaneSource>::New();
  plane->SetOrigin(p0.Data());
  plane->SetPoint1((p0 + d * s).Data());
  plane->SetPoint2((p0 + e * s).Data());
  plane->Update();
  auto planeMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  planeMapper->SetInputConnection(plane->GetOutputPort());
  auto planeActor = vtkSmartPointer<vtkActor>::New();
  planeActor->SetMapper(planeMapper);
  planeActor->GetProperty()->SetColor(0.8, 0.8, 0.8);
  planeActor->GetProperty()->SetOpacity(0.5);
  m_PlaneActors->AddItem(planeActor);

  auto outlinePoints = vtkSmartPointer<vtkPoints>::New();
  for (const CVector3d& corner : {p0, p0 + d * s, p0 + d * s + e * s, p0 + e * s})
    outlinePoints->InsertNextPoint(corner.Data());
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType pairs[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
  for (const auto& pair : pairs) lines->InsertNextCell(2, pair);
  auto outline = vtkSmartPointer<vtkPolyData>::New();
  outline->SetPoints(outlinePoints);
  outline->SetLines(lines);
  auto outlineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  outlineMapper->SetInputData(outline);
  auto outlineActor = vtkSmartPointer<vtkActor>::New();
  outlineActor->SetMapper(outlineMapper);
  outlineActor->GetProperty()->SetColor(0, 0, 0);
  m_PlaneActors->AddItem(outlineActor);

  CVector3d apex, b1, b2;
  // With a size of 80, the first marker has its apex at 79 along e and 40 along d, one unit inside
  // the middle of the far edge, and a base 16 wide. The other is half as wide and sits near the
  // corner p0.
  if (marker) {
    apex = p0 + e * (s - 1) + d * (s / 2);
    b1 = apex - e * 2 + d * 8;
    b2 = apex - e * 2 - d * 8;
  } else {
    apex = p0 + e * 3 + d * 7;
    b1 = apex + e * 2 + d * 4;
    b2 = apex + e * 2 - d * 4;
  }
  auto markerPoints = vtkSmartPointer<vtkPoints>::New();
  for (const CVector3d& corner : {apex, b1, b2}) markerPoints->InsertNextPoint(corner.Data());
  auto triangle = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType ids[3] = {0, 1, 2};
  triangle->InsertNextCell(3, ids);
  const unsigned char black[3] = {0, 0, 0};
  auto pointColors = vtkSmartPointer<vtkUnsignedCharArray>::New();
  pointColors->SetNumberOfComponents(3);
  for (int i = 0; i < 3; ++i) pointColors->InsertNextTypedTuple(black);
  auto cellColors = vtkSmartPointer<vtkUnsignedCharArray>::New();
  cellColors->SetNumberOfComponents(3);
  cellColors->InsertNextTypedTuple(black);
  auto markerMesh = vtkSmartPointer<vtkPolyData>::New();
  markerMesh->SetPoints(markerPoints);
  markerMesh->SetPolys(triangle);
  markerMesh->GetPointData()->SetScalars(pointColors);
  markerMesh->GetCellData()->SetScalars(cellColors);
  auto markerMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  markerMapper->SetInputData(markerMesh);
  auto markerActor = vtkSmartPointer<vtkActor>::New();
  markerActor->SetMapper(markerMapper);
  markerActor->GetProperty()->SetOpacity(0.5);
  m_PlaneActors->AddItem(markerActor);
}

// ---- closing ----

bool OrientationFB::UpdateAndSaveCoordinateData(bool changed) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  CMToLocalXFM* frame = mouth->GetMouthTransform();
  CVector3d origin, x, z;
  frame->GetLocalOrigin(origin);
  frame->GetLocalXAxis(x);
  frame->GetLocalZAxis(z);
  x.Unit();
  z.Unit();
  // The drags moved only the actors, so the frame is carried back through the jaw placement. The
  // results o, xl and zl describe it in the coordinates of the mesh points, which is what the
  // baking works on.
  auto inverse = JawMatrix();
  inverse->Invert();
  const CVector3d o = MapPoint(inverse, origin);
  const CVector3d xl = MapVector(inverse, x).UnitVector();
  const CVector3d zl = MapVector(inverse, z).UnitVector();
  // Takes the frame's origin to the world origin, its x axis to +x and its z axis to -y; in a
  // right-handed frame its y axis then points along +z.
  vtkSmartPointer<vtkTransform> pose =
      CTransformAssistant::CreatePoseTransfrom(o, xl, -zl, CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0));
  if (!DescendingPower(pose, changed)) return false;
  Render();
  return true;
}

// Works in stages: make each scan, commit them, then change the jaws in memory. A failure in the
// first two leaves the displayed jaws as they were, while a false after that means the frame could
// not be saved although meshes and scans are already replaced.
bool OrientationFB::DescendingPower(vtkSmartPointer<vtkTransform> pose, bool changed) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  const std::string workPath = m_molvraData->GetWorkPath(true);
  pose->Update();
  auto placement = vtkSmartPointer<vtkTransform>::New();
  placement->SetMatrix(pose->GetMatrix());

  // Every scan is baked and written to its temporary file first; nothing is
  // replaced until all of them are.
  std::vector<BakedJaw> jaws;
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!GetArchExist(arch)) continue;
    ArchObject* archObject = mouth->GetArchObject(arch);
    auto moved = vtkSmartPointer<vtkTransformFilter>::New();
    // The mapper's input is the mesh without the actor's transform, matching the coordinates for
    // which the pose was computed.
    moved->SetInputData(archObject->GetArchActor()->GetMapper()->GetInput());
    moved->SetTransform(placement);
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputConnection(moved->GetOutputPort());
    triangles->Update();
    BakedJaw baked;
    baked.arch = arch;
    baked.mesh = vtkSmartPointer<vtkPolyData>::New();
    baked.mesh->DeepCopy(triangles->GetOutput());
    // The cleaned mesh, with coincident points merged, goes to the file alone; the jaw in memory
    // gets baked.mesh with its points as they are.
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    clean->SetInputData(baked.mesh);
    clean->Update();
    std::optional<std::string> bytes = StlBytes(clean->GetOutput());
    baked.path = workPath + (arch == kUpperArch ? "s0.stl" : "x0.stl");
    if (!bytes) {
      LOG_ERR("the scan ", baked.path, " could not be made; nothing is changed");
      return false;
    }
    AllowOwnerWrite(baked.path);
    // The old bytes have to be in memory before the commit, because replacing the file is what
    // loses them.
    baked.previous = ReadWholeFile(baked.path);
    baked.writer = std::make_unique<SafeFileWriter>(baked.path);
    if (!baked.writer->IsOpen()) {
      LOG_ERR("the scan ", baked.path, " cannot be written; nothing is changed");
      return false;
    }
    baked.writer->Stream().write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    jaws.push_back(std::move(baked));
  }
  // The files are committed one by one, so a failure can come after an earlier jaw is in place. If
  // x0.stl fails, s0.stl has already been replaced and is the one to undo.
  for (std::size_t i = 0; i < jaws.size(); ++i) {
    if (jaws[i].writer->Commit()) continue;
    LOG_ERR("the scan ", jaws[i].path, " cannot be written; nothing is changed");
    // Scans already replaced get their old bytes back.
    for (std::size_t k = 0; k < i; ++k) {
      if (!jaws[k].previous) {
        std::error_code ec;
        fs::remove(fs::u8path(jaws[k].path), ec);
        continue;
      }
      SafeFileWriter restore(jaws[k].path);
      restore.Stream().write(jaws[k].previous->data(), static_cast<std::streamsize>(jaws[k].previous->size()));
      if (!restore.Commit()) LOG_ERR("the scan ", jaws[k].path, " could not be put back");
    }
    return false;
  }

  for (BakedJaw& baked : jaws) {
    ArchObject* archObject = mouth->GetArchObject(baked.arch);
    archObject->SetArchPolyData(baked.mesh);
    // The points now hold the final position, so the actor returns to the identity; keeping its
    // placement would move the baked mesh a second time.
    archObject->GetArchActor()->SetUserTransform(vtkSmartPointer<vtkTransform>::New());
  }
  // The records and state files made before the change no longer fit the
  // jaws; a case with design data keeps them.
  if (changed) {
    if (CaseHoldsDesignData(workPath, m_molvraData->GetCaseId())) {
      LOG_WARNING("the case holds design data: its \"record\" and \"UserDataInfo\" folders are kept");
    } else {
      for (const char* folder : {"record", "UserDataInfo"}) DeleteCaseSubfolder(workPath, folder);
    }
  }
  CMToLocalXFM* frame = mouth->GetMouthTransform();
  // The jaws now lie along the world axes chosen in UpdateAndSaveCoordinateData, so the frame is
  // set to match: origin at zero, x on +x and +z as the second axis. It has to be set before the
  // save below, which is meant to store this frame.
  vtkSmartPointer<vtkTransform> standard =
      CTransformAssistant::CreateToLocalTrans(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 0, 1));
  standard->Update();
  frame->SetMatrix(standard->GetMatrix());
  frame->Update();
  if (!mouth->SaveMouthCoordinateInfo()) {
    LOG_ERR("the mouth frame could not be saved under ", workPath);
    return false;
  }
  return true;
}

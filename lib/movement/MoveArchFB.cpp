/*
 * Moves and turns a whole jaw by changing its transform. A double click picks the jaw; mouse
 * drags, arrow keys, steps and typed positions then become a direction with a distance, or an axis
 * with an angle, and end in TranslateArch or RotateArch. Both go through UpdateOtherInfo, which
 * stores the new position, reports it to observers and tells the compare block. The selected jaw,
 * the picked handle part and the tooth-drag flag are the state that the press, move and release
 * handlers share. OnFBOpen has to run first, because it fetches the two jaw transforms and creates
 * the handle.
 */
#include "movement/MoveArchFB.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkLine.h>
#include <vtkPlane.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "core/CMToLocalXFM.h"
#include "core/ArchAxisObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/NumberText.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"

namespace {

constexpr double kSelectedColor[3] = {163.0 / 255.0, 1.0, 1.0};

// TransformVector applies the turn but not the shift, as a direction needs.
CVector3d Direction(vtkTransform* t, const CVector3d& v) {
  double d[3] = {v[0], v[1], v[2]};
  t->Update();
  t->TransformVector(d, d);
  return CVector3d(d[0], d[1], d[2]);
}

CVector3d Position(vtkTransform* t) {
  t->Update();
  double p[3];
  t->GetPosition(p);
  return CVector3d(p[0], p[1], p[2]);
}

double AngleDegrees(const CVector3d& a, const CVector3d& b) {
  const double n = a.Length() * b.Length();
  // Written as a negated test so that a NaN length is caught as well as a zero one; callers must
  // check for the NaN returned.
  if (!(n > 0.0) || !std::isfinite(n)) return std::nan("");
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence the
  // clamp.
  return std::acos(std::max(-1.0, std::min(1.0, a.Dot(b) / n))) * 180.0 / M_PI;
}

}  // namespace

MoveArchFB::MoveArchFB() { m_type = FB_MOVE_ARCH; }

MoveArchFB::~MoveArchFB() { delete m_archAxis; }

std::string MoveArchFB::FormatArchValue(double value) {
  // 1.236 becomes 1.241 and is cut to "1.24", and 1.234 becomes 1.239 and is cut to "1.23".
  // Setting tiny values to 0 first keeps -0.004 from showing as "-0.00".
  if (std::fabs(value) < 0.005)
    value = 0.0;
  else
    value += value > 0 ? 0.005 : -0.005;
  char number[64];
  std::snprintf(number, sizeof(number), "%f", value);
  std::string text(number);
  const std::size_t point = text.find('.');
  return point == std::string::npos ? text : text.substr(0, point + 3);
}

// Null without a selected jaw, and also before OnFBOpen has fetched the transforms, so callers
// test the result.
vtkTransform* MoveArchFB::SelectedTransform() const {
  if (m_selectedArch == kUpperArch) return m_upperTransform;
  if (m_selectedArch == kLowerArch) return m_lowerTransform;
  return nullptr;
}

void MoveArchFB::RenderIfShown() {
  if (m_renderWindowManager) Render();
}

// One transform carries the whole jaw, so the ids of all its teeth are passed on.
void MoveArchFB::AnnounceJawMoved() {
  if (m_functionBlockManager && (m_selectedArch == kUpperArch || m_selectedArch == kLowerArch))
    m_functionBlockManager->OnTeethMove(GetToothIDsOfArch(m_selectedArch));
}

// ---- frames ----

void MoveArchFB::GetOriMoveCoordinate(CVector3d& x, CVector3d& y, CVector3d& z) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  vtkSmartPointer<CMToLocalXFM> frame = mouth ? mouth->GetMouthTransform() : nullptr;
  // Without a mouth frame, move axis Y is world Z and move axis Z is world -Y, which keeps the
  // three axes right-handed.
  if (!frame) {
    x = CVector3d(1, 0, 0);
    y = CVector3d(0, 0, 1);
    z = CVector3d(0, -1, 0);
    return;
  }
  frame->GetLocalXAxis(x);
  frame->GetLocalYAxis(y);
  frame->GetLocalZAxis(z);
}

void MoveArchFB::GetCurMoveCoordinate(CVector3d& x, CVector3d& y, CVector3d& z) {
  GetOriMoveCoordinate(x, y, z);
  // The mouth axes are turned along with the jaw, so after a rotation a move along X follows the
  // jaw's own X, not the mouth's.
  if (vtkTransform* t = SelectedTransform()) {
    x = Direction(t, x);
    y = Direction(t, y);
    z = Direction(t, z);
  }
}

void MoveArchFB::GetRotateCenter(CVector3d& out) {
  if (vtkTransform* t = SelectedTransform()) out = Position(t);
}

void MoveArchFB::GetOperateAxis(CVector3d& out) {
  CVector3d axes[3];
  GetCurMoveCoordinate(axes[0], axes[1], axes[2]);
  // Parts 0 to 5 are two per axis, 6 to 8 are planes named by their normal, and 9 to 11 are turns
  // about the axis. Part 3 gives Y and part 8 gives Z. This must agree with the ranges in
  // OnAxisPressMove.
  static const int kAxisOfPart[12] = {0, 0, 1, 1, 2, 2, 0, 1, 2, 0, 1, 2};
  if (m_pickedPart >= 0 && m_pickedPart < 12) out = axes[kAxisOfPart[m_pickedPart]];
}

// Both mouse positions are taken at the depth of the given point, so their difference is the drag
// as seen at that point. Without an interactor the outputs are left as they were.
void MoveArchFB::CalMousePointIn3DSpace(const CVector3d& point, CVector3d& last, CVector3d& current) const {
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!rwi) return;
  double a[3], b[3];
  DisplayToWorldAtPointDepth(point.Data(), m_renderWindowManager->GetMaskRenderer(), rwi->GetLastEventPosition()[0],
                             rwi->GetLastEventPosition()[1], a);
  DisplayToWorldAtPointDepth(point.Data(), m_renderWindowManager->GetMaskRenderer(), rwi->GetEventPosition()[0],
                             rwi->GetEventPosition()[1], b);
  last = CVector3d(a[0], a[1], a[2]);
  current = CVector3d(b[0], b[1], b[2]);
}

// ---- moves ----

void MoveArchFB::TranslateArch(const CVector3d& direction, float distance) {
  if (vtkTransform* t = SelectedTransform()) {
    // The direction is not normalised here, so it must have length 1 for the distance to hold.
    const CVector3d shift = direction * double(distance);
    t->Translate(shift[0], shift[1], shift[2]);
    t->Update();
  }
  UpdateOtherInfo();
  RenderIfShown();
}

// About the jaw's own position: -p, turn, +p (post-multiplied).
void MoveArchFB::RotateArch(const CVector3d& axis, float degrees) {
  vtkTransform* t = m_selectedArch == kUpperArch ? m_upperTransform.Get() : m_lowerTransform.Get();
  if (!t) return;
  // The position is copied before the first step, because Translate(-p) moves the transform's
  // position to the origin.
  const CVector3d p = Position(t);
  t->Translate(-p[0], -p[1], -p[2]);
  t->RotateWXYZ(degrees, axis[0], axis[1], axis[2]);
  t->Translate(p[0], p[1], p[2]);
  t->Update();
  UpdateOtherInfo();
  RenderIfShown();
}

void MoveArchFB::TranslateArchAlongAxis() {
  CVector3d axis, centre, last, current;
  GetOperateAxis(axis);
  GetRotateCenter(centre);
  CalMousePointIn3DSpace(centre, last, current);
  // The drag is measured on a segment reaching 30 units to either side of the jaw's position. With
  // the axis along X and the centre at 0, a point at x = 5 has t = (30 - 5) / 60, about 0.417,
  // which maps back to x = 5.
  const CVector3d a = centre + axis * 30.0, b = centre - axis * 30.0;
  double t, onCurrent[3], onLast[3];
  vtkLine::DistanceToLine(current.Data(), a.Data(), b.Data(), t, onCurrent);
  // Beyond the ends t leaves the range 0 to 1. The clamp holds the point on the segment, so a drag
  // wholly past one end moves nothing.
  t = std::max(0.0, std::min(1.0, t));
  for (int k = 0; k < 3; ++k) onCurrent[k] = a[k] + t * (b[k] - a[k]);
  vtkLine::DistanceToLine(last.Data(), a.Data(), b.Data(), t, onLast);
  t = std::max(0.0, std::min(1.0, t));
  for (int k = 0; k < 3; ++k) onLast[k] = a[k] + t * (b[k] - a[k]);
  CVector3d m = CVector3d(onCurrent[0], onCurrent[1], onCurrent[2]) - CVector3d(onLast[0], onLast[1], onLast[2]);
  float distance = float(m.Length());
  // A length has no sign, so the direction comes from the axis: a drag from x = 5 to x = 2 has
  // length 3 and becomes -3.
  if (distance > 0.0f && m.Dot(axis) < 0.0) distance = -distance;
  TranslateArch(axis, distance);
}

void MoveArchFB::TranslateArchAlongPlane() {
  CVector3d axis, centre, last, current;
  GetOperateAxis(axis);
  GetRotateCenter(centre);
  CalMousePointIn3DSpace(centre, last, current);
  double pl[3], pc[3];
  // The part's axis serves as the plane's normal. ProjectPoint expects it to have length 1.
  vtkPlane::ProjectPoint(last.Data(), centre.Data(), axis.Data(), pl);
  vtkPlane::ProjectPoint(current.Data(), centre.Data(), axis.Data(), pc);
  const CVector3d d = CVector3d(pc[0], pc[1], pc[2]) - CVector3d(pl[0], pl[1], pl[2]);
  const float length = float(d.Length());
  if (length > 0.0f) TranslateArch(d.UnitVector(), length);
}

void MoveArchFB::TranslateArchByMouse() {
  CVector3d centre, last, current;
  GetRotateCenter(centre);
  CalMousePointIn3DSpace(centre, last, current);
  const CVector3d d = current - last;
  const float length = float(d.Length());
  // A drag of zero length has no direction to normalise, so it ends here, without announcing a
  // move.
  if (length <= 0.0f) return;
  TranslateArch(d.UnitVector(), length);
  // MousePressMove calls this method directly, so it announces the move itself; for the handle
  // moves OnAxisPressMove does that.
  AnnounceJawMoved();
}

// One degree per mouse-move event, in the sense of the motion about the axis.
float MoveArchFB::CalculateArchRotAngleWhenDragFrameRotateShank(const CVector3d& axis) {
  CVector3d c, last, current;
  GetRotateCenter(c);
  CalMousePointIn3DSpace(c, last, current);
  // The cross product runs from current to last, against the motion, hence the reversed sign.
  // About +Z, a drag from (1, 0) to (0, 1) gives h = -Z, a negative dot product and so +1 degree.
  const CVector3d h = (current - c).UnitVector().CrossVector((last - c).UnitVector()).UnitVector();
  return h.Dot(axis) > 0.0 ? -1.0f : 1.0f;
}

void MoveArchFB::RotateArch() {
  CVector3d axis;
  GetOperateAxis(axis);
  RotateArch(axis, CalculateArchRotAngleWhenDragFrameRotateShank(axis));
}

void MoveArchFB::OnAxisPressMove() {
  if (m_selectedArch != kUpperArch && m_selectedArch != kLowerArch) return;
  if (m_pickedPart >= 6 && m_pickedPart <= 8)
    TranslateArchAlongPlane();
  else if (m_pickedPart >= 9 && m_pickedPart <= 11)
    RotateArch();
  else if (m_pickedPart >= 0 && m_pickedPart <= 5)
    TranslateArchAlongAxis();
  // Announced once here for all three kinds of handle move, after the transform has changed.
  AnnounceJawMoved();
}

void MoveArchFB::UpdateOtherInfo() {
  CVector3d position;
  CalcArchMoveInfo(position);
  if (m_functionBlockManager)
    if (AbstractFunctionBlock* compare = m_functionBlockManager->GetFunctionBlock(FB_STATE_COMPARE))
      compare->OnArchMove();
}

void MoveArchFB::CalcArchMoveInfo(CVector3d& out) {
  vtkTransform* t = SelectedTransform();
  if (!t) return;
  out = Position(t);
  // The stored position holds -y, and the typed moves rely on that. For the third text the lower
  // jaw's sign is turned back: at y = -2 the upper jaw shows 2.00 and the lower jaw -2.00.
  out[1] = -out[1];
  m_archPosition[m_selectedArch] = out;
  ArchMoveInfo info;
  info.arch = m_selectedArch;
  info.first = FormatArchValue(out[0]);
  info.second = FormatArchValue(out[2]);
  info.third = FormatArchValue(m_selectedArch == kUpperArch ? out[1] : -out[1]);
  NotifyObserver(SC_ARCH_MOVE_INFO, &info);
}

// ---- selection ----

void MoveArchFB::ChangeArchState(int arch) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  // Works from the argument and leaves m_selectedArch alone, so callers have to set that
  // themselves. Pulled-out teeth keep their colour.
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
    if (!tooth || tooth->GetIsPullOut()) continue;
    if (GetArchTypeOfTooth(id) == arch)
      tooth->SetColor(kSelectedColor[0], kSelectedColor[1], kSelectedColor[2], 1.0);
    else
      tooth->UpdateColor();
  }
  if (arch == kUpperArch || arch == kLowerArch) {
    if (m_archAxis) {
      CVector3d x, y, z;
      GetOriMoveCoordinate(x, y, z);
      m_archAxis->UpdateAxisTransform(x, y, z, arch == kUpperArch ? m_upperTransform : m_lowerTransform);
      m_archAxis->UpdateAxisVisibility();
    }
  } else {
    if (m_archAxis) m_archAxis->HideAxis();
    // A default-made message tells observers that no jaw is selected any more.
    ArchMoveInfo cleared;
    NotifyObserver(SC_ARCH_MOVE_INFO, &cleared);
  }
  RenderIfShown();
}

bool MoveArchFB::MouseDoublePress(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || !m_renderWindowManager || !m_molvraData) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  MouthObject* mouth = m_molvraData->GetMouthObject();
  if (!rwi) return false;
  m_pressPosition[0] = rwi->GetEventPosition()[0];
  m_pressPosition[1] = rwi->GetEventPosition()[1];
  vtkCellPicker* picker = mouth->GetToothPicker();
  // A click that hits no tooth leaves the current selection as it is.
  if (!picker->Pick(m_pressPosition[0], m_pressPosition[1], 0, m_renderWindowManager->GetRenderer()) ||
      !picker->GetActor())
    return false;
  const ToothID id = mouth->GetToothIdByActor(picker->GetActor());
  m_selectedArch = id >= 1 && id <= 16 ? kUpperArch : kLowerArch;
  ChangeArchState(m_selectedArch);
  CVector3d position;
  // Reports the position right away, so that the shown values belong to the new jaw before it is
  // first moved.
  CalcArchMoveInfo(position);
  RenderIfShown();
  return true;
}

bool MoveArchFB::MousePress(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || m_selectedArch == kNoArch || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (!rwi || !m_archAxis) return false;
  m_pressPosition[0] = rwi->GetEventPosition()[0];
  m_pressPosition[1] = rwi->GetEventPosition()[1];
  // The handle is tried before the teeth, so where both lie under the mouse the handle wins. It is
  // picked in the mask renderer, the teeth in the main one.
  vtkCellPicker* axisPicker = m_archAxis->GetAxisPicker();
  if (axisPicker->Pick(m_pressPosition[0], m_pressPosition[1], 0, m_renderWindowManager->GetMaskRenderer()) &&
      axisPicker->GetActor()) {
    m_pickedPart = m_archAxis->GetPickedPart(axisPicker->GetActor());
    m_isDraggingArch = false;
    return true;
  }
  if (m_pickedPart < 0 && m_molvraData) {
    MouthObject* mouth = m_molvraData->GetMouthObject();
    vtkCellPicker* picker = mouth->GetToothPicker();
    // A press on a tooth of the other jaw starts no drag; changing jaws takes a double click.
    if (picker->Pick(m_pressPosition[0], m_pressPosition[1], 0, m_renderWindowManager->GetRenderer()) &&
        picker->GetActor() && GetArchTypeOfTooth(mouth->GetToothIdByActor(picker->GetActor())) == m_selectedArch) {
      m_isDraggingArch = true;
      return true;
    }
  }
  return false;
}

bool MoveArchFB::MousePressMove(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT || (m_selectedArch != kUpperArch && m_selectedArch != kLowerArch))
    return false;
  if (m_pickedPart >= 0) {
    OnAxisPressMove();
    return true;
  }
  if (m_isDraggingArch) {
    TranslateArchByMouse();
    return true;
  }
  if (m_archAxis) m_archAxis->UpdateAxisVisibility();
  return false;
}

bool MoveArchFB::MouseRelease(MouseEvent button) {
  if (!GetIsFBOpened() || button != MOUSE_LEFT) return false;
  // Read before the part is cleared. The result is true after a handle drag, but false after a
  // tooth drag.
  const bool held = m_pickedPart >= 0;
  m_pickedPart = -1;
  m_isDraggingArch = false;
  return held;
}

// ---- keys ----

int MoveArchFB::GetAxisClosestToDir(const CVector3d& direction, CVector3d& axis) {
  CVector3d axes[3];
  GetCurMoveCoordinate(axes[0], axes[1], axes[2]);
  int result = 0;
  double best = 360.0;
  for (int k = 0; k < 3; ++k) {
    const double a = AngleDegrees(axes[k], direction);
    if (!std::isfinite(a)) continue;
    // An axis counts in both directions. One at 170 degrees to the wanted direction is 10 degrees
    // off when reversed, so for Y the result is -2 and the axis handed back is -Y. Equal angles
    // keep the earlier axis.
    const double m = std::min(a, 180.0 - a);
    if (m < best) {
      best = m;
      result = a < 180.0 - a ? k + 1 : -(k + 1);
      axis = a < 180.0 - a ? axes[k] : -axes[k];
    }
  }
  // 0 means that no axis had a usable angle; the output axis is then unchanged.
  return result;
}

void MoveArchFB::OnMoveArchKeyDown(int key, const CVector3d& v, const CVector3d& h, bool control) {
  if (!control) {
    // The index is the key's place in Left, Up, Right, Down. Without Control, v is the axis
    // pointing into the screen and h the one to the right, so Left turns the jaw counter-clockwise
    // as seen and Up tilts its top away from the viewer.
    const CVector3d axes[4] = {-v, -h, v, h};
    RotateArch(axes[key], float(m_rotationStep));
  } else {
    // With Control, v is the upward axis, so the jaw shifts the way the arrow points.
    const CVector3d directions[4] = {-h, v, h, -v};
    TranslateArch(directions[key], float(m_moveStep));
  }
  AnnounceJawMoved();
  RenderIfShown();
}

bool MoveArchFB::KeyPress() {
  if (!GetIsFBOpened() || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (!rwi) return false;
  const bool control = rwi->GetControlKey() != 0;
  // The key name can be null, and a std::string must not be built from null.
  const std::string sym = rwi->GetKeySym() ? rwi->GetKeySym() : "";
  std::cout << "keyName:" << sym << std::endl;
  if (m_selectedArch == kNoArch) return false;
  const char* names[4] = {"Left", "Up", "Right", "Down"};
  int key = -1;
  for (int k = 0; k < 4; ++k)
    if (sym == names[k]) key = k;
  if (key < 0) return false;
  vtkCamera* camera = m_renderWindowManager->GetRenderer()->GetActiveCamera();
  double dop[3], up[3];
  camera->GetDirectionOfProjection(dop);
  camera->GetViewUp(up);
  const CVector3d u(up[0], up[1], up[2]);
  // View direction cross view up points to the right on the screen: with the view along -Z and up
  // along +Y it is +X.
  const CVector3d right = CVector3d(dop[0], dop[1], dop[2]).CrossVector(u).UnitVector();
  CVector3d h, v;
  const int hi = GetAxisClosestToDir(right, h);
  const int vi = GetAxisClosestToDir(u, v);
  // Snapping needs two different axes. If both directions land on the same one, or either finds
  // none, the camera's own directions are used instead.
  if (hi == vi || hi == 0 || vi == 0) {
    h = right;
    v = u;
  }
  // Up cross right points away from the viewer, which gives the turning axis for Left and Right.
  if (!control) v = v.CrossVector(h).UnitVector();
  OnMoveArchKeyDown(key, v, h, control);
  RenderIfShown();
  return true;
}

// ---- steps and typed positions ----

void MoveArchFB::TranslateArchWithInputDistance(ArchType, ArchMoveType type) {
  if (!SelectedTransform() || type < 0 || type > 5) return;
  CVector3d axes[3];
  GetCurMoveCoordinate(axes[0], axes[1], axes[2]);
  // Type / 2 picks the axis and an even type the positive sense: type 3 is axis 1 with sign -1, a
  // step along -Y.
  const double sign = type % 2 == 0 ? 1.0 : -1.0;
  TranslateArch(axes[type / 2].UnitVector() * sign, float(m_moveStep));
  RenderIfShown();
}

void MoveArchFB::TranslateArchWithInputDistance(ArchType, ArchMoveType type, std::string text) {
  if (!SelectedTransform() || type < 0 || type > 5) return;
  double value = 0.0;
  try {
    value = ParseNumberText(text);
  } catch (const std::exception& e) {
    LOG_WARNING("no jaw position in the typed text: ", e.what());
    return;
  }
  // This is the position last stored by CalcArchMoveInfo, so a change of the transform has to be
  // followed by that call or the distance would start from an old place.
  const CVector3d& p = m_archPosition[m_selectedArch];
  double distance = 0.0;
  if (type <= 1) distance = value - p[0];
  if (type == 2 || type == 3) distance = value - p[2];
  // The lower jaw's text has the opposite sign to the stored value. At y = -2 the stored value is
  // 2; typing 1 gives -1 - 2 = -3, and -3 along world -Y brings y to 1.
  if (type >= 4) distance = (m_selectedArch == kUpperArch ? value : -value) - p[1];
  // The shown values are the jaw position's world x, z and -y. Moving along
  // the shown value's own direction lands the jaw on the typed value and keeps
  // the other two, whatever way the mouth frame or the jaw is turned (with the
  // frame in its first orientation this is the frame's own axis).
  static const CVector3d kShown[3] = {CVector3d(1, 0, 0), CVector3d(0, 0, 1), CVector3d(0, -1, 0)};
  TranslateArch(kShown[type / 2], float(distance));
  RenderIfShown();
}

void MoveArchFB::Reset() {
  vtkTransform* t = SelectedTransform();
  if (!t) return;
  // The identity drops turns as well as shifts, since both live in this one transform.
  t->Identity();
  t->Update();
  CVector3d position;
  CalcArchMoveInfo(position);
  AnnounceJawMoved();
  RenderIfShown();
}

void MoveArchFB::ResetOriginalStatus(ArchType arch) {
  if (arch == kNoArch) return;
  if ((arch == kUpperArch || arch == kBothArch) && m_upperTransform) {
    m_upperTransform->Identity();
    m_upperTransform->Update();
  }
  if ((arch == kLowerArch || arch == kBothArch) && m_lowerTransform) {
    m_lowerTransform->Identity();
    m_lowerTransform->Update();
  }
  CVector3d position;
  // Reports the selected jaw, which need not be the one just reset; with none selected nothing is
  // sent.
  CalcArchMoveInfo(position);
  RenderIfShown();
}

// ---- lifecycle ----

void MoveArchFB::OnArchVisible(const ArchType& arch) {
  if (!GetIsFBOpened() || arch == kBothArch) return;
  // Showing the selected jaw, or both jaws, keeps the selection. Otherwise the jaw is deselected,
  // which restores its colours and hides the handle.
  if (arch != m_selectedArch && m_selectedArch != kNoArch) {
    ChangeArchState(kNoArch);
    m_selectedArch = kNoArch;
  }
}

void MoveArchFB::OnFBOpen() {
  if (m_functionBlockManager) m_functionBlockManager->CloseFunctionBlock(FB_MOVE_TOOTH);
  // One handle for the block's life: a new one per opening would pile hidden
  // actors up. A case change empties the mask layer, so its parts go back.
  if (!m_archAxis)
    m_archAxis = new ArchAxisObject(m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr);
  m_archAxis->AddPartsToRenderer(m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr);
  m_archAxis->HideAxis();
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (mouth) {
    // Fetched anew on each opening, so the block works on the transforms of the mouth's present
    // jaw objects.
    if (ArchObject* upper = mouth->GetArchObject(kUpperArch)) m_upperTransform = upper->GetArchTransform();
    if (ArchObject* lower = mouth->GetArchObject(kLowerArch)) m_lowerTransform = lower->GetArchTransform();
  }
  RenderIfShown();
}

void MoveArchFB::OnFBClose() {
  // The selection is cleared before ChangeArchState, whose render and cleared message then already
  // find no jaw selected. The tooth block is opened again before the state is saved.
  m_selectedArch = kNoArch;
  ChangeArchState(kNoArch);
  if (m_functionBlockManager) m_functionBlockManager->OpenFunctionBlcok(FB_MOVE_TOOTH);
  if (MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr)
    mouth->SaveEnvironmentStateBeforeClose();
}

// The tooth block's mouse and key handlers and the drag aids they draw.
#include <cmath>
#include <cstdio>
#include <string>

#include <vtkAppendPolyData.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkFollower.h>
#include <vtkLine.h>
#include <vtkLineSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyLineSource.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTubeFilter.h>
#include <vtkVectorText.h>
#include <vtkDiskSource.h>
#include <vtkTransformPolyDataFilter.h>

#include "core/ImageButtonObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"

namespace {

// Sweeps a straight segment into a thin tube and hands the finished mesh to the collector. The
// filters are locals, but the reference-counted output outlives them, so the caller can update the
// collector later.
void AddTube(vtkAppendPolyData* append, const CVector3d& from, const CVector3d& to, double radius) {
  vtkNew<vtkLineSource> line;
  line->SetPoint1(from[0], from[1], from[2]);
  line->SetPoint2(to[0], to[1], to[2]);
  vtkNew<vtkTubeFilter> tube;
  tube->SetInputConnection(line->GetOutputPort());
  tube->SetRadius(radius);
  tube->SetNumberOfSides(100);
  tube->Update();
  append->AddInputData(tube->GetOutput());
}

// A point of the protractor of the ring part at radius r and angle t (degrees),
// in the handle's frame.
CVector3d RingPoint(int part, double r, double t) {
  // The rounded pi makes 360 degrees land slightly off 0, so a closed circle has to repeat the
  // angle 0 itself instead of relying on 360.
  const double a = t * 3.1416 / 180.0;
  const float s = static_cast<float>(r * std::sin(a));
  const float c = static_cast<float>(r * std::cos(a));
  // Angle 0 lies on the third axis for the first two rings and on the second axis for the last
  // one. With r = 12, t = 0 gives (0, 0, 12) for AXIS_ROTATE_1 and (0, 12, 0) for AXIS_ROTATE_3.
  switch (part) {
    case AXIS_ROTATE_1:
      return CVector3d(0, s, c);
    case AXIS_ROTATE_2:
      return CVector3d(s, 0, c);
    default:
      return CVector3d(s, c, 0);
  }
}

// These three tests compare enum values, so they hold only while the arrows, planes and rings each
// stay a contiguous run in the enum.
bool IsArrow(int part) { return part >= AXIS_MOVE_1A && part <= AXIS_MOVE_3B; }
bool IsPlane(int part) { return part >= AXIS_PLANE_1 && part <= AXIS_PLANE_3; }
bool IsRing(int part) { return part >= AXIS_ROTATE_1 && part <= AXIS_ROTATE_3; }

// The mapper is created as a vtkPolyDataMapper here, which is what lets the later SafeDownCast
// calls on the ruler and marker succeed.
vtkSmartPointer<vtkActor> NewOverlayActor() {
  auto actor = vtkSmartPointer<vtkActor>::New();
  vtkNew<vtkPolyDataMapper> mapper;
  actor->SetMapper(mapper);
  return actor;
}

// A null transform leaves the point as it is, so an actor without a user transform can be passed
// straight in.
CVector3d MapPoint(vtkLinearTransform* t, const CVector3d& p) {
  double q[3] = {p[0], p[1], p[2]};
  if (t) t->TransformPoint(q, q);
  return CVector3d(q[0], q[1], q[2]);
}

}  // namespace

// ---- drag aids ----

void MoveToothFB::OnMask(vtkProp* aid) {
  // The HasViewProp test lets callers run this on each update without adding the aid twice;
  // without a mask renderer nothing happens.
  vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr;
  if (mask && aid && !mask->HasViewProp(aid)) mask->AddViewProp(aid);
}

// The part indexes both tables directly, so it must be an arrow part with a value from 0 to 5;
// both callers test IsArrow first. The two parts of a pair share the along axis and take one of
// the remaining axes each for the ticks. Part 3, for example, runs along axis 1 with its ticks
// along axis 0.
void MoveToothFB::RulerDirections(int part, CVector3d& along, CVector3d& across) const {
  static const int kAlong[6] = {0, 0, 1, 1, 2, 2};
  static const int kAcross[6] = {2, 1, 2, 0, 1, 0};
  along = m_rulerAxis[kAlong[part]];
  across = m_rulerAxis[kAcross[part]];
}

void MoveToothFB::ShowToothMoveRuler(int part) {
  // The ruler and the readout exist only for the origin centre; UpdateMoveValue has the same
  // guard, so with another centre a drag moves the tooth without any aid.
  if (m_rotateCenterType != ROTATE_CENTER_ORIGIN) return;
  ToothObject* key = Tooth(GetKeyToothId());
  if (!key || !(IsArrow(part) || IsRing(part))) return;
  LOG_INFO("ShowToothMoveRuler(AxisType type): ", part);
  CoordinateSystem* cs = key->GetCoordinateSystem();
  cs->UpdateTransform();
  // Origin and axes are stored at press time. UpdateMoveValue measures from these copies, so the
  // scale stays put while the tooth moves along it.
  m_rulerOrigin = MapPoint(key->GetToothActor()->GetUserTransform(), cs->GetPoint(ROTATE_CENTER_ORIGIN));
  m_rulerAxis[0] = cs->GetWorldAxis1();
  m_rulerAxis[1] = cs->GetWorldAxis2();
  m_rulerAxis[2] = cs->GetWorldAxis3();

  if (!m_rulerActor) m_rulerActor = NewOverlayActor();
  vtkNew<vtkAppendPolyData> append;
  // Stays the identity for an arrow, whose ruler is built in world coordinates. A ring's scale is
  // built in the handle's frame and gets the handle's transform further down.
  vtkNew<vtkTransform> placement;
  if (IsArrow(part)) {
    LOG_INFO("isTranslate: ");
    CVector3d c, d;
    RulerDirections(part, c, d);
    const CVector3d& o = m_rulerOrigin;
    // The main line runs 8 mm to each side, 1 mm past the last tick, and the short cross bar after
    // it marks the zero point.
    AddTube(append, o - c * 8.0, o + c * 8.0, 0.025);
    AddTube(append, o - d * 0.4, o + d * 0.4, 0.015);
    // 0.1 mm a tick up to 7 mm each way, a long tick every 0.5 mm.
    for (int i = 1; i <= 70; ++i) {
      const double length = i % 5 == 0 ? 0.4 : 0.2;
      for (double s : {1.0, -1.0}) {
        // With i = 35 and s = -1 the tick stands 3.5 mm behind the origin and is 0.4 long, since
        // 35 is a multiple of 5. Ticks grow to one side of the line only.
        const CVector3d base = o + c * (s * 0.1 * i);
        AddTube(append, base, base + d * length, 0.01);
      }
    }
    LOG_INFO("isTranslate:  end");
  } else {
    for (int t = 0; t <= 360; t += 5) {
      // The tick length is w / 2: 2.0 at multiples of 90 degrees, 1.0 at the other multiples of 45
      // and 0.5 elsewhere. At t = 135 the tick runs from radius 12 to 13.
      const double w = t % 90 == 0 ? 4.0 : (t % 45 == 0 ? 2.0 : 1.0);
      AddTube(append, RingPoint(part, 12.0, t), RingPoint(part, 12.0 + w / 2.0, t), 0.025);
    }
    vtkNew<vtkPolyLineSource> circle;
    circle->SetNumberOfPoints(74);
    for (int k = 0; k <= 73; ++k) {
      // Points 0 to 72 cover 0 to 360 degrees in steps of 5. The modulo sends point 73 back to 0
      // degrees, so the last point equals the first exactly and the circle closes.
      const CVector3d p = RingPoint(part, 12.0, (k % 73) * 5.0);
      circle->SetPoint(k, p[0], p[1], p[2]);
    }
    vtkNew<vtkTubeFilter> tube;
    tube->SetInputConnection(circle->GetOutputPort());
    tube->SetRadius(0.025);
    tube->SetNumberOfSides(100);
    tube->Update();
    append->AddInputData(tube->GetOutput());
    // Taken once at press, so the protractor keeps the handle's placement from that moment.
    m_toothAxis->GetPartTransform(placement);
  }
  append->Update();
  vtkNew<vtkPolyData> geometry;
  geometry->DeepCopy(append->GetOutput());
  vtkPolyDataMapper::SafeDownCast(m_rulerActor->GetMapper())->SetInputData(geometry);
  // Set for arrows too: the actor is reused, and the identity replaces the placement left by an
  // earlier ring drag.
  m_rulerActor->SetUserTransform(placement);
  m_rulerActor->GetProperty()->SetColor(0.75, 0.75, 0.75);
  m_rulerActor->GetProperty()->SetOpacity(0.7);
  m_rulerActor->VisibilityOn();
  OnMask(m_rulerActor);
  if (IsArrow(part)) LOG_INFO("isTranslate:  end1");
  // A ring shows its pointer and a zero reading at once, while an arrow gets its marker with the
  // first move. The call reads m_selectActorName, so the part must be stored there before the
  // ruler is shown, as MousePress does.
  if (IsRing(part)) UpdateMoveValue(0, true);
  Render();
}

// Rebuilds the red marker and the number for the current reading. The geometry follows
// m_selectActorName, while the rotation flag picks just the unit, so the two must agree.
void MoveToothFB::UpdateMoveValue(double value, bool rotation) {
  if (m_rotateCenterType != ROTATE_CENTER_ORIGIN) return;
  const int part = m_selectActorName;
  if (!(IsArrow(part) || IsRing(part))) return;
  LOG_INFO("UpdateMoveValue begin");
  if (!m_moveMarkerActor) {
    m_moveMarkerActor = NewOverlayActor();
    m_moveMarkerActor->GetProperty()->SetColor(1, 0, 0);
  }
  vtkNew<vtkAppendPolyData> append;
  CVector3d textAt;
  vtkNew<vtkTransform> placement;
  if (IsArrow(part)) {
    CVector3d c, d;
    RulerDirections(part, c, d);
    // The marker sits at the signed reading on the ruler: a value of -2.5 puts it 2.5 mm from the
    // stored origin against the along direction.
    const CVector3d p = m_rulerOrigin + c * value;
    AddTube(append, p + d * 0.5, p - d * 0.5, 0.025);
    textAt = p;
  } else {
    // Zero points at 45 degrees on the protractor. A value of 10 moves the pointer to 55 on
    // AXIS_ROTATE_2 and to 35 on the other two rings.
    const double angle = part == AXIS_ROTATE_2 ? 45.0 + value : 45.0 - value;
    const CVector3d end = RingPoint(part, 12.5, angle);
    AddTube(append, CVector3d(), end, 0.025);
    // The pointer copies the ruler's transform instead of asking the handle again, so pointer and
    // scale share one frame for the whole drag.
    if (m_rulerActor && m_rulerActor->GetUserTransform()) {
      vtkNew<vtkMatrix4x4> m;
      m_rulerActor->GetUserTransform()->GetMatrix(m);
      placement->SetMatrix(m);
    }
    // The text actor does not get this placement, so the pointer's end is mapped to world
    // coordinates first.
    textAt = MapPoint(placement, end);
    // The sign has to survive until the pointer angle is computed above; after that the number is
    // shown without it. Arrow readings keep their sign.
    value = std::fabs(value);
  }
  append->Update();
  vtkNew<vtkPolyData> geometry;
  geometry->DeepCopy(append->GetOutput());
  vtkPolyDataMapper::SafeDownCast(m_moveMarkerActor->GetMapper())->SetInputData(geometry);
  m_moveMarkerActor->SetUserTransform(placement);
  m_moveMarkerActor->VisibilityOn();
  OnMask(m_moveMarkerActor);

  // The text pipeline is built on first use and kept. Later calls change only the text, the degree
  // ring and the position, and the append filter joins text and ring into one mesh.
  if (!m_moveValueActor) {
    m_moveValueText = vtkSmartPointer<vtkVectorText>::New();
    m_degreeSign = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkAppendPolyData> glyphs;
    glyphs->AddInputConnection(m_moveValueText->GetOutputPort());
    glyphs->AddInputData(m_degreeSign);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(glyphs->GetOutputPort());
    m_moveValueActor = vtkSmartPointer<vtkFollower>::New();
    m_moveValueActor->SetMapper(mapper);
    vtkNew<vtkTransform> identity;
    m_moveValueActor->SetUserTransform(identity);
    m_moveValueActor->GetProperty()->SetColor(1, 0, 0);
    m_moveValueActor->SetScale(0.8);
    // A vtkFollower turns towards the camera it is given, which keeps the number readable from any
    // view.
    if (m_renderWindowManager) m_moveValueActor->SetCamera(m_renderWindowManager->GetRenderer()->GetActiveCamera());
  }
  OnMask(m_moveValueActor);
  // Cut, not rounded, two places after the point.
  char number[64];
  std::snprintf(number, sizeof(number), "%f", value);
  std::string text(number);
  const std::size_t point = text.find('.');
  // 3.14159 prints as "3.141590" and becomes "3.14"; -0.129 becomes "-0.12". If the locale uses
  // another decimal sign, no point is found and the six places stay.
  if (point != std::string::npos) text = text.substr(0, point + 3);
  // vtkVectorText draws ASCII glyphs only, so the degree sign seen on screen is the ring from
  // PlaceDegreeSign; the character is kept for GetMoveValueText.
  text += rotation ? "\u00B0" : "mm";
  m_moveValueText->SetText(text.c_str());
  // Must come after SetText, because the ring is placed by the bounds of the new text.
  PlaceDegreeSign(rotation);
  m_moveValueActor->SetPosition(textAt[0], textAt[1], textAt[2]);
  m_moveValueActor->VisibilityOn();
  Render();
  LOG_INFO("UpdateMoveValue end");
}

void MoveToothFB::PlaceDegreeSign(bool shown) {
  // Emptied first, so a millimetre reading shows no ring left over from a rotation.
  m_degreeSign->Initialize();
  if (shown) {
    // A ring at the top right of the number, a fifth of its height across.
    m_moveValueText->Update();
    double b[6];
    m_moveValueText->GetOutput()->GetBounds(b);
    // Text without glyphs has no valid bounds; height 1.0 then keeps the ring's radii positive.
    const double h = b[3] > b[2] ? b[3] - b[2] : 1.0;
    vtkNew<vtkDiskSource> ring;
    ring->SetInnerRadius(0.11 * h);
    ring->SetOuterRadius(0.19 * h);
    ring->SetCircumferentialResolution(24);
    vtkNew<vtkTransform> at;
    // Lowering the centre by the outer radius lines the ring's top up with the top of the text.
    // Its left edge lies 0.3 h - 0.19 h = 0.11 h to the right of the last glyph.
    at->Translate(b[1] + 0.3 * h, b[3] - 0.19 * h, 0.0);
    vtkNew<vtkTransformPolyDataFilter> placed;
    placed->SetInputConnection(ring->GetOutputPort());
    placed->SetTransform(at);
    placed->Update();
    m_degreeSign->DeepCopy(placed->GetOutput());
  }
  m_degreeSign->Modified();
}

// Empty until a first reading was shown. HideDragAids leaves the text alone, so the last reading
// can still be fetched after a drag.
std::string MoveToothFB::GetMoveValueText() const {
  return m_moveValueText && m_moveValueText->GetText() ? m_moveValueText->GetText() : std::string();
}

// The actors are just made invisible and stay in the mask renderer, ready for the next drag. Null
// tests cover aids that were not yet created.
void MoveToothFB::HideDragAids() {
  if (m_moveValueActor) m_moveValueActor->VisibilityOff();
  if (m_moveMarkerActor) m_moveMarkerActor->VisibilityOff();
  if (m_rulerActor) m_rulerActor->VisibilityOff();
}

// ---- picking and geometry ----

ToothID MoveToothFB::PickTooth(int x, int y) const {
  MouthObject* mouth = Mouth();
  if (!mouth || !m_renderWindowManager) return kNoTooth;
  vtkCellPicker* picker = mouth->GetToothPicker();
  if (!picker || !picker->Pick(x, y, 0, m_renderWindowManager->GetRenderer())) return kNoTooth;
  return mouth->GetToothIdByActor(picker->GetActor());
}

// Turns the current and the previous mouse position into world points at the depth of the rotation
// centre, so their difference is the mouse step at the tooth's distance. Returns false, with the
// outputs unset, when there is no interactor or no key tooth.
bool MoveToothFB::EventPointsAtCentre(CVector3d& current, CVector3d& last, CVector3d& centre) const {
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!rwi || GetKeyToothId() == kNoTooth) return false;
  centre = GetHomeCenter(GetKeyToothId(), m_rotateCenterType);
  double a[3], b[3];
  DisplayToWorldAtPointDepth(centre.Data(), m_renderWindowManager->GetRenderer(), rwi->GetEventPosition()[0],
                             rwi->GetEventPosition()[1], a);
  DisplayToWorldAtPointDepth(centre.Data(), m_renderWindowManager->GetRenderer(), rwi->GetLastEventPosition()[0],
                             rwi->GetLastEventPosition()[1], b);
  current = CVector3d(a[0], a[1], a[2]);
  last = CVector3d(b[0], b[1], b[2]);
  return true;
}

// Gives the key tooth's present world axis for a handle part, refreshed first because the tooth
// may have moved since the last step. Parts not listed fall to the third axis; without a key tooth
// the result is a default vector.
CVector3d MoveToothFB::GetOperateAxis(int part) const {
  ToothObject* key = Tooth(GetKeyToothId());
  if (!key) return CVector3d();
  CoordinateSystem* cs = key->GetCoordinateSystem();
  cs->UpdateTransform();
  switch (part) {
    case AXIS_MOVE_1A:
    case AXIS_MOVE_1B:
    case AXIS_PLANE_1:
    case AXIS_ROTATE_1:
      return cs->GetWorldAxis1();
    case AXIS_MOVE_2A:
    case AXIS_MOVE_2B:
    case AXIS_PLANE_2:
    case AXIS_ROTATE_2:
      return cs->GetWorldAxis2();
    default:
      return cs->GetWorldAxis3();
  }
}

bool MoveToothFB::IsChangeRotateCenter(int part) {
  if (part < AXIS_DISC_FIRST || part > AXIS_DISC_LAST) return false;
  // Selector parts come in groups of three per centre: offsets 0 to 2 give kind 1, offsets 3 to 5
  // give kind 2. Picking the kind already in use reports no change.
  const int kind = 1 + (part - AXIS_DISC_FIRST) / 3;
  if (kind == m_rotateCenterType) return false;
  m_rotateCenterType = kind;
  return true;
}

// The result is a signed axis number from 1 to 3, negative when the axis points away from dir, and
// 0 when there is no key tooth or dir is unusable. Callers must test for 0 and subtract 1 before
// indexing.
int MoveToothFB::GetAxisClosestToDir(const CVector3d& dir) const {
  ToothObject* key = Tooth(GetKeyToothId());
  const double length = dir.Length();
  if (!key || !std::isfinite(length) || length == 0.0) return 0;
  CoordinateSystem* cs = key->GetCoordinateSystem();
  cs->UpdateTransform();
  const CVector3d axes[3] = {cs->GetWorldAxis1(), cs->GetWorldAxis2(), cs->GetWorldAxis3()};
  int best = 0;
  double bestDistance = 1e300;
  for (int k = 0; k < 3; ++k) {
    const double n = axes[k].Length();
    if (n == 0.0) continue;
    // Rounding can push the quotient just past 1, where acos would give NaN; the clamp prevents
    // that.
    const double cosine = std::max(-1.0, std::min(1.0, axes[k].Dot(dir) / (n * length)));
    const double a = std::acos(cosine) * 180.0 / M_PI;
    // An axis counts as near whichever way it points: at 170 degrees the distance is 10 and the
    // number comes back negative. On a tie the earlier axis wins.
    const double distance = std::min(a, 180.0 - a);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = a > 180.0 - a ? -(k + 1) : k + 1;
    }
  }
  return best;
}

// ---- drags ----

void MoveToothFB::TranslateToothAlongAxis() {
  CVector3d current, last, c;
  if (!EventPointsAtCentre(current, last, c)) return;
  const CVector3d axis = GetOperateAxis(m_selectActorName);
  double p1[3], p2[3], t, onCurrent[3], onLast[3];
  for (int k = 0; k < 3; ++k) {
    // DistanceToLine clamps to the segment's ends, so it reaches 30 axis lengths to either side of
    // the centre; beyond that the mouse adds no further travel.
    p1[k] = c[k] - 30.0 * axis[k];
    p2[k] = c[k] + 30.0 * axis[k];
  }
  vtkLine::DistanceToLine(current.Data(), p1, p2, t, onCurrent);
  vtkLine::DistanceToLine(last.Data(), p1, p2, t, onLast);
  const CVector3d d = CVector3d(onCurrent[0], onCurrent[1], onCurrent[2]) - CVector3d(onLast[0], onLast[1], onLast[2]);
  double distance = static_cast<float>(d.Length());
  // Length has no sign, so the direction along the axis is restored here. After a reading of 1.0,
  // a step of 0.3 backwards gives 0.7.
  if (d.Dot(axis) < 0.0) distance = -distance;
  m_moveValue += distance;
  UpdateMoveValue(m_moveValue, false);
  TranslateTooth(axis, distance);
}

void MoveToothFB::TranslateToothAlongPlane() {
  CVector3d current, last, c;
  if (!EventPointsAtCentre(current, last, c)) return;
  const CVector3d normal = GetOperateAxis(m_selectActorName).UnitVector();
  // Drops the part of the mouse step along the normal, so the tooth stays in the plane through the
  // centre.
  auto project = [&](const CVector3d& p) { return p - normal * (p - c).Dot(normal); };
  const CVector3d d = project(current) - project(last);
  const double length = d.Length();
  // A step without length has no direction, and the division below would be by zero.
  if (length <= 0.0) return;
  // Sums the path length without a sign, unlike the arrow drag, and is not shown as a reading.
  m_moveValue += length;
  TranslateTooth(d * (1.0 / length), length);
}

double MoveToothFB::CalculateToothRotAngleWhenDragFrameRotateShank(const CVector3d& axis) {
  CVector3d current, last, c;
  if (!EventPointsAtCentre(current, last, c)) return 0.0;
  ToothObject* key = Tooth(GetKeyToothId());
  const CVector3d centre =
      MapPoint(key->GetToothActor()->GetUserTransform(), key->GetCoordinateSystem()->GetPoint(m_rotateCenterType));
  // Gives just the turning direction. With the axis along z, moving from (1, 0, 0) to (0, 1, 0)
  // makes the product negative and yields 1.0; the way back yields -1.0. The 0.0 above means no
  // step at all.
  return (current - centre).CrossVector(last - centre).Dot(axis) > 0.0 ? -1.0 : 1.0;
}

// One ring-drag step: exactly one degree per mouse-move event.
void MoveToothFB::RotateTooth() {
  const CVector3d axis = GetOperateAxis(m_selectActorName);
  const double step = CalculateToothRotAngleWhenDragFrameRotateShank(axis);
  if (step == 0.0 || !RotateTooth(axis, step)) return;
  const ToothID key = GetKeyToothId();
  // Read after the rotation so that the new angles are shown. Slots 3 to 5 hold the angles that
  // MousePress copied to m_pressAngles, so the reading counts from the press and not from the
  // tooth's first position.
  const double* now = m_toothMoveInfo[key];
  const bool mirrored = GetToothQuadrant(key) == 2 || GetToothQuadrant(key) == 4;
  double shown = 0.0;
  // Ring and slot numbers cross over: ring 1 reads slot 4, ring 2 slot 3, ring 3 slot 5. Going
  // from 4 to 7 on ring 1 gives -3. Quadrants 2 and 4 flip the sign for rings 2 and 3 only.
  if (m_selectActorName == AXIS_ROTATE_1) shown = -(now[4] - m_pressAngles[1]);
  if (m_selectActorName == AXIS_ROTATE_2) shown = (now[3] - m_pressAngles[0]) * (mirrored ? -1 : 1);
  if (m_selectActorName == AXIS_ROTATE_3) shown = (now[5] - m_pressAngles[2]) * (mirrored ? -1 : 1);
  UpdateMoveValue(shown, true);
}

bool MoveToothFB::OnAxisPressMove() {
  if (IsArrow(m_selectActorName))
    TranslateToothAlongAxis();
  else if (IsPlane(m_selectActorName))
    TranslateToothAlongPlane();
  else if (IsRing(m_selectActorName))
    RotateTooth();
  return true;
}

// ---- mouse slots ----

bool MoveToothFB::MouseDoublePress(MouseEvent button) {
  if (button != MOUSE_LEFT || !GetIsFBOpened() || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  MouthObject* mouth = Mouth();
  if (!rwi || !mouth) return false;
  m_pressPosition[0] = rwi->GetEventPosition()[0];
  m_pressPosition[1] = rwi->GetEventPosition()[1];
  vtkCellPicker* picker = mouth->GetToothPicker();
  if (!picker->Pick(m_pressPosition[0], m_pressPosition[1], 0, m_renderWindowManager->GetRenderer())) return false;
  vtkActor* actor = picker->GetActor();
  if (!actor) return false;
  // Control or an active group mode sends the tooth to the group; otherwise it becomes the single
  // selection. MousePress itself does not select teeth.
  if (rwi->GetControlKey() || m_isGroupMove)
    SelectGroupTeeth(actor);
  else
    SelectSingleTooth(actor);
  return true;
}

bool MoveToothFB::MousePress(MouseEvent button) {
  // Reset before any early return, so the next release does not judge a click by flags from an
  // earlier gesture.
  m_isMouseMoved = false;
  m_isAxisDragged = false;
  m_moveValue = 0.0;
  if (button != MOUSE_LEFT || !GetIsFBOpened() || !m_renderWindowManager) return false;
  RefreshOpenFlags();
  const ToothID key = GetKeyToothId();
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (key == kNoTooth || m_isOpenToothAdjustFB || !rwi || !m_toothAxis) return false;
  m_pressPosition[0] = rwi->GetEventPosition()[0];
  m_pressPosition[1] = rwi->GetEventPosition()[1];
  vtkCellPicker* axisPicker = m_toothAxis->GetAxisPicker();
  int part = -1;
  // The handle is tested before the teeth and in its own renderer, so it wins over a tooth behind
  // it.
  if (axisPicker->Pick(m_pressPosition[0], m_pressPosition[1], 0, m_renderWindowManager->GetMaskRenderer()))
    part = m_toothAxis->GetPickedPart(axisPicker->GetActor());
  if (part >= 0) {
    m_selectActorName = part;
    LOG_INFO("m_selectActorName:", part);
    if (IsChangeRotateCenter(part)) {
      // A new centre moves the handle, so it is placed again at once; a selector press shows no
      // ruler.
      PlaceAxisOn(Tooth(key));
      Render();
    } else {
      ShowToothMoveRuler(part);
    }
    LOG_INFO("show ruler:", part);
    // The starting angles from which RotateTooth computes its reading.
    for (int k = 0; k < 3; ++k) m_pressAngles[k] = m_toothMoveInfo[key][3 + k];
    return true;
  }
  if (m_selectActorName >= 0) return false;
  return PickTooth(m_pressPosition[0], m_pressPosition[1]) == key;
}

bool MoveToothFB::MousePressMove(MouseEvent button) {
  // Set for any button and before the guards, so that MouseRelease does not take a drag for a
  // click.
  m_isMouseMoved = true;
  if (button != MOUSE_LEFT || !GetIsFBOpened()) return false;
  const ToothID key = GetKeyToothId();
  ToothObject* tooth = Tooth(key);
  if (!tooth) return false;
  // Relies on the draggable parts being numbered from 0 up to AXIS_ROTATE_3, with the selector
  // parts above them.
  if (m_selectActorName >= 0 && m_selectActorName <= AXIS_ROTATE_3) {
    OnAxisPressMove();
    m_isAxisDragged = true;
    return true;
  }
  if (m_selectActorName >= 0) return true;  // a selector part is held: nothing to drag
  // The view is being turned: the handle and the lock button face the camera.
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  // A locked tooth, or one in a hidden arch, must not get its handle back just because the view
  // turns.
  if ((visible == kBothArch || visible == GetArchTypeOfTooth(key)) && !tooth->GetLockState()) PlaceAxisOn(tooth);
  m_lockButton->FaceCamera();
  Render();
  return false;
}

bool MoveToothFB::MouseRelease(MouseEvent button) {
  if (button != MOUSE_LEFT || !GetIsFBOpened()) return false;
  m_selectActorName = -1;
  MouthObject* mouth = Mouth();
  // The movement is recorded once per drag here, not once per mouse-move event.
  if (m_isAxisDragged) {
    m_isAxisDragged = false;
    if (mouth) {
      mouth->PushMovementInfo();
      mouth->SaveEnvironmentStateBeforeClose();
    }
  }
  HideDragAids();
  m_moveValue = 0.0;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  // While a group is active this branch takes a still click, so the lock button is not tested
  // then. A click on the handle leaves the group as it is.
  if (rwi && !m_isMouseMoved && m_isGroupMove) {
    const int x = rwi->GetEventPosition()[0], y = rwi->GetEventPosition()[1];
    const bool onHandle = m_toothAxis &&
                          m_toothAxis->GetAxisPicker()->Pick(x, y, 0, m_renderWindowManager->GetMaskRenderer()) &&
                          m_toothAxis->GetPickedPart(m_toothAxis->GetAxisPicker()->GetActor()) >= 0;
    // A click on empty space ends the group.
    if (!onHandle && PickTooth(x, y) == kNoTooth) CancelSelectGroupMoveIds();
  } else if (rwi && !m_isMouseMoved && m_lockButton->Pick(rwi->GetEventPosition()[0], rwi->GetEventPosition()[1])) {
    ToggleToothLock();
  }
  if (m_renderWindowManager) Render();
  return false;
}

// ---- keys ----

void MoveToothFB::onMoveToothKeyDown(int key, bool ctrl, const CVector3d& a, const CVector3d& b) {
  if (!ctrl) {
    const CVector3d axes[4] = {-a, -b, a, b};
    RotateTooth(axes[key], m_toothSpiningStep);
  } else {
    const CVector3d directions[4] = {-b, a, b, -a};
    TranslateTooth(directions[key], m_toothTranslateStep);
  }
}

bool MoveToothFB::KeyPress() {
  if (!GetIsFBOpened() || !m_renderWindowManager) return false;
  RefreshOpenFlags();
  if (m_isOpenToothAdjustFB) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (!rwi || !rwi->GetKeySym()) return false;
  const std::string sym = rwi->GetKeySym();
  const char* names[4] = {"Left", "Up", "Right", "Down"};
  int key = -1;
  for (int k = 0; k < 4; ++k)
    if (sym == names[k]) key = k;
  const ToothID keyTooth = GetKeyToothId();
  if (key < 0 || keyTooth == kNoTooth) return false;

  vtkCamera* camera = m_renderWindowManager->GetRenderer()->GetActiveCamera();
  double up[3], projection[3];
  camera->GetViewUp(up);
  camera->GetDirectionOfProjection(projection);
  const CVector3d u(up[0], up[1], up[2]);
  // Projection crossed with view-up points to the screen's right: looking along -z with y up gives
  // +x.
  const CVector3d right = CVector3d(projection[0], projection[1], projection[2]).CrossVector(u).UnitVector();
  // The tooth's own axes nearest to the screen's right and up, so that a key
  // moves the tooth along or about its axes.
  const int r = GetAxisClosestToDir(right);
  const int v = GetAxisClosestToDir(u);
  CVector3d rightDir = right, upDir = u;
  // Both directions can land on the same tooth axis, and the cross product below would then
  // vanish. In that case, or when no axis was found, the plain screen directions are used.
  if (r != 0 && v != 0 && std::abs(r) != std::abs(v)) {
    CoordinateSystem* cs = Tooth(keyTooth)->GetCoordinateSystem();
    const CVector3d axes[3] = {cs->GetWorldAxis1(), cs->GetWorldAxis2(), cs->GetWorldAxis3()};
    // With r = -3 the right direction is the third axis reversed. GetAxisClosestToDir has already
    // refreshed the coordinate system, so these axes are current.
    rightDir = axes[std::abs(r) - 1] * (r < 0 ? -1.0 : 1.0);
    upDir = axes[std::abs(v) - 1] * (v < 0 ? -1.0 : 1.0);
  }
  const bool ctrl = rwi->GetControlKey() != 0;
  // Rotation needs the axis perpendicular to up and right, so up is replaced by their cross
  // product; translation keeps up itself.
  if (!ctrl) upDir = upDir.CrossVector(rightDir).UnitVector();
  onMoveToothKeyDown(key, ctrl, upDir, rightDir);
  Render();
  if (MouthObject* mouth = Mouth()) {
    // A key press is a finished movement, so it is recorded at once, as MouseRelease does for a
    // whole drag.
    mouth->PushMovementInfo();
    mouth->SaveEnvironmentStateBeforeClose();
  }
  return true;
}

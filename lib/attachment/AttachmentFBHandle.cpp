// The handle's drags on the selected attachment: moving it in a plane across
// its tooth, turning it about its own axes, and stretching it (its edit
// transform) along them with a red value label.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkInteractorObserver.h>
#include <vtkLine.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <vtkVectorText.h>

#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFB.h"
#include "core/MouseDrag.h"
#include "core/SafeFileWriter.h"
#include "attachment/AttachmentFBEditingGuard.h"
#include "attachment/AttachmentObject.h"
#include "core/ConsoleLog.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"

namespace {

// Carries a position through t, translation included. A null t hands the point back as it came.
CVector3d Apply(vtkLinearTransform* t, const CVector3d& p) {
  double v[3] = {p[0], p[1], p[2]};
  if (t) t->TransformPoint(v, v);
  return CVector3d(v);
}

// Carries a direction through t: only the linear part acts, so a translation has no effect. Any
// scaling in t changes the length, which is why the callers that need a unit vector wrap the
// result in Unit.
CVector3d ApplyVector(vtkLinearTransform* t, const CVector3d& d) {
  double v[3] = {d[0], d[1], d[2]};
  if (t) t->TransformVector(v, v);
  return CVector3d(v);
}

// A zero vector stays zero instead of being divided by its zero length.
CVector3d Unit(const CVector3d& v) { return v.Length() > 0 ? v.UnitVector() : CVector3d(0, 0, 0); }

// A projection this short is round-off of a move square to the axis: no travel.
constexpr double kNoTravel = 1e-9;

// Indexed by a picked part less the first number of its group: part 7 gives 7 - 6 = 1, the y axis.
const CVector3d kShapeAxes[3] = {CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1)};

// Replaces the chain of concatenated steps by the one matrix they amount to, so that a long drag
// doesn't grow the chain with each mouse move. The matrix is copied first because SetMatrix resets
// the very transform it is read from.
void Fold(vtkTransform* t) {
  t->Update();
  vtkNew<vtkMatrix4x4> m;
  m->DeepCopy(t->GetMatrix());
  t->SetMatrix(m);
  t->Update();
}

// The edited shape's bounds.
void EditedBounds(AttachmentObject* a, double b[6]) {
  // Only the edit transform is applied, not the placement, so the box is measured along the
  // attachment's own axes however it is turned on the tooth.
  vtkNew<vtkTransformFilter> filter;
  filter->SetInputData(a->GetPolyData());
  filter->SetTransform(a->GetEditTransform());
  filter->Update();
  filter->GetOutput()->GetBounds(b);
}

std::string Log3(const CVector3d& v) {
  return std::to_string(v[0]) + ";" + std::to_string(v[1]) + ";" + std::to_string(v[2]);
}

}  // namespace

// Gives null for an axis outside 0 to 2, and also for an axis whose label UpdateStretchValue has
// not yet made.
vtkFollower* AttachmentFB::GetStretchLabel(int axis) const {
  return axis >= 0 && axis < 3 ? m_valueLabels[axis].Get() : nullptr;
}

// The picked part chooses the drag: 0 to 5 stretch, 6 to 8 move in a plane, 9 to 11 turn. The drag
// runs inside GuardedStep, so a step that ends out of range is rolled back as a whole.
void AttachmentFB::OnAxisPressMove() {
  AttachmentObject* selected = m_SelectedAttachmentModel;
  const bool kept = GuardedStep(selected, [&] {
    if (m_pickedPart >= 0 && m_pickedPart <= 5)
      ScaleAttachment();
    else if (m_pickedPart >= 6 && m_pickedPart <= 8)
      TranslateAttachmentAlongPlane(selected);
    else if (m_pickedPart >= 9 && m_pickedPart <= 11)
      RotateAttachment();
  });
  // A step that was rolled back is neither pushed nor saved. The DeferredFlush object has to
  // outlive PushAndSave, so both stay in this block, and m_planUnflushed records that a flush is
  // still owed.
  if (selected && kept) {
    SafeFileWriter::DeferredFlush notYet;
    PushAndSave(selected);
    m_planUnflushed = true;
  }
  ShowMessageBox(selected);
  RenderIfShown();
}

// Gives the last and current mouse positions as world points, taking the actor's centre as the
// reference for depth. On an early return last and cur keep what the caller put in them.
void AttachmentFB::GetCurLastMousePointWhenLeftBtnPressMove(vtkActor* actor, CVector3d& last, CVector3d& cur) {
  // Without a window the points are left as they are.
  if (!actor || !m_renderWindowManager) return;
  DragStepAtDepth(m_renderWindowManager->GetRenderWindowInteractor(), MainRenderer(), CVector3d(actor->GetCenter()),
                  last, cur);
}

// Does nothing unless the attachment is the selected one and the part is 6, 7 or 8, the parts for
// the planes square to x, y and z.
void AttachmentFB::TranslateAttachmentAlongPlane(AttachmentObject* attachment) {
  if (m_pickedPart < 6 || m_pickedPart > 8 || !attachment || attachment != m_SelectedAttachmentModel) return;
  CVector3d last, cur;
  GetCurLastMousePointWhenLeftBtnPressMove(attachment->GetActor(), last, cur);
  vtkTransform* placement = attachment->GetPlacementTransform();
  placement->PostMultiply();
  vtkSmartPointer<vtkTransform> tooth = ToothWorldTransform(attachment);
  // The plane through the handle centre square to the part's axis, both in
  // the world, so that a turned tooth moves the attachment where the mouse goes.
  const CVector3d normal = Unit(ApplyVector(tooth, ApplyVector(placement, kShapeAxes[m_pickedPart - 6])));
  // The shape's own origin is the handle centre: the placement takes it to the tooth frame, then
  // the tooth transform to the world.
  const CVector3d origin = Apply(tooth, Apply(placement, CVector3d(0, 0, 0)));
  double pl[3], pc[3];
  double l[3] = {last[0], last[1], last[2]};
  double c[3] = {cur[0], cur[1], cur[2]};
  // ProjectPoint expects a normal of length one, hence the Unit above. Projecting both points
  // drops the part of the mouse move that runs along the axis.
  vtkPlane::ProjectPoint(l, origin.Data(), normal.Data(), pl);
  vtkPlane::ProjectPoint(c, origin.Data(), normal.Data(), pc);
  // Only the difference of the two points is used, so the attachment doesn't jump to the mouse.
  // With projections at x = 1.0 and 1.5 and the centre at x = 10, the target is x = 10.5.
  const CVector3d target = origin + (CVector3d(pc) - CVector3d(pl));
  TranslateAttachmentOnSurface(attachment, target, origin);
  RenderIfShown();
}

// Measures the angle the mouse sweeps about the handle centre in the world, then applies it to the
// placement in the tooth frame. Hence each quantity exists twice: o and axis on the tooth, centre
// and f in the world.
void AttachmentFB::RotateAttachment() {
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (m_pickedPart < 9 || m_pickedPart > 11 || !a) return;
  CVector3d last, cur;
  GetCurLastMousePointWhenLeftBtnPressMove(a->GetActor(), last, cur);
  vtkTransform* placement = a->GetPlacementTransform();
  placement->PostMultiply();
  vtkSmartPointer<vtkTransform> tooth = ToothWorldTransform(a);
  const CVector3d axis = ApplyVector(placement, kShapeAxes[m_pickedPart - 9]);
  const CVector3d o = Apply(placement, CVector3d(0, 0, 0));
  const CVector3d centre = Apply(tooth, o);
  const CVector3d f = Unit(ApplyVector(tooth, axis));
  double h[3], g[3];
  double c[3] = {cur[0], cur[1], cur[2]};
  double l[3] = {last[0], last[1], last[2]};
  // Both mouse points are brought into the plane through the centre square to the axis, so that
  // only the sweep about that axis counts.
  vtkPlane::ProjectPoint(c, centre.Data(), f.Data(), h);
  vtkPlane::ProjectPoint(l, centre.Data(), f.Data(), g);
  const CVector3d toCur = CVector3d(h) - centre;
  const CVector3d toLast = CVector3d(g) - centre;
  // A mouse on the centre sweeps no angle.
  if (toCur.Length() < 1e-12 || toLast.Length() < 1e-12) return;
  const CVector3d lu = toCur.UnitVector();
  const CVector3d mu = toLast.UnitVector();
  const double angle = CCommonMethod::AngleOfTwoVector(lu, mu);
  const CVector3d sense = Unit(lu.CrossVector(mu));
  // The cross product runs from the current point to the last one, so a product along f means a
  // negative turn. With f = (0,0,1), last on +x and current on +y, it is (0,0,-1), which gives +1
  // and a turn of +90 degrees.
  const double reverse = sense.DotVector(f) > 0 ? -1.0 : 1.0;

  LogPlacement("ROTATE  before transFromOrigToTooth", placement);
  LOG_NOTICE("attachmentAdherePointOnTooth ", Log3(o));
  LOG_NOTICE("curPosAttachmentRotateCenter ", Log3(centre));
  static const char* kAxisNames[3] = {"X", "Y", "Z"};
  LOG_NOTICE(kAxisNames[m_pickedPart - 9], " ", Log3(axis));
  LOG_NOTICE("curPosAttachmentAxis ", Log3(f));
  LOG_NOTICE("reverseFlag: ", reverse);
  // A separate transform for the log, so the placement is not touched. It leaves out the move back
  // to o, so the shape's origin lands at zero in it.
  vtkNew<vtkTransform> logged;
  logged->PostMultiply();
  logged->SetMatrix(placement->GetMatrix());
  logged->Translate(-o[0], -o[1], -o[2]);
  logged->RotateWXYZ(reverse * angle, axis[0], axis[1], axis[2]);

  // The placement is in PostMultiply mode, so the steps act in the order written: centre to zero,
  // turn, back again. In another order the attachment would swing around the tooth's origin
  // instead of its own.
  if (axis.Length() > 0 && angle > 0) {
    placement->Translate(-o[0], -o[1], -o[2]);
    placement->RotateWXYZ(reverse * angle, axis[0], axis[1], axis[2]);
    placement->Translate(o[0], o[1], o[2]);
    Fold(placement);
  }
  a->SetPlacementTransform(placement);
  // The turn leaves the shape's origin where it was, so o, read before the turn, still holds.
  a->SetAdherePoint(o);
  LogPlacement("ROTATE transFromOrigToTooth", placement);
  LogPlacement("ROTATE trans", logged);
  if (m_axis) {
    m_axis->UpdateAxisTransform(placement, tooth);
    m_axis->UpdateAxisVisibility();
  }
  RenderIfShown();
}

// Stretches the attachment along one of its axes by changing the edit transform. The placement
// changes only in the Alt case below.
void AttachmentFB::ScaleAttachment() {
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (m_pickedPart < 0 || m_pickedPart > 5 || !a) return;
  CVector3d last, cur;
  GetCurLastMousePointWhenLeftBtnPressMove(a->GetActor(), last, cur);
  // Parts come in pairs per axis: 0 and 1 give x, 2 and 3 give y, 4 and 5 give z.
  const int axis = m_pickedPart / 2;
  vtkTransform* placement = a->GetPlacementTransform();
  vtkSmartPointer<vtkTransform> tooth = ToothWorldTransform(a);
  // The drag line runs along the attachment's axis in the world.
  const CVector3d along = Unit(ApplyVector(tooth, ApplyVector(placement, kShapeAxes[axis])));
  const CVector3d origin = Apply(tooth, Apply(placement, CVector3d(0, 0, 0)));
  const CVector3d p1 = origin - along * 100.0;
  const CVector3d p2 = origin + along * 100.0;
  double t = 0.0, cc[3], cl[3];
  double c[3] = {cur[0], cur[1], cur[2]};
  double l[3] = {last[0], last[1], last[2]};
  // The closest point is held to the segment between p1 and p2, so a mouse point is followed up to
  // 100 units either side of the handle centre.
  vtkLine::DistanceToLine(c, p1.Data(), p2.Data(), t, cc);
  vtkLine::DistanceToLine(l, p1.Data(), p2.Data(), t, cl);
  const CVector3d d = CVector3d(cc) - CVector3d(cl);
  const double travel = d.Length();
  // A jump of the mouse of a millimetre or more is not a drag.
  if (travel >= 1.0) return;
  const double sign = along.DotVector(d) >= 0 ? 1.0 : -1.0;
  // A quarter of the travel, but at least 0.01 in size: a travel of 0.4 gives 0.1, and 0.02 gives
  // 0.01 instead of 0.005. As travel is below 1.0 here, the step stays under 0.25.
  const double step = sign * std::max(0.01, 0.25 * travel);

  vtkRenderWindowInteractor* interactor =
      m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  const int kind = a->GetAttachmentType();
  // For these two types Alt with a z part moves the attachment instead of stretching it. The
  // return below keeps the stretch from also running, even when there was no travel.
  if (interactor && interactor->GetAltKey() && axis == 2 && (kind == 26 || kind == 27)) {
    if (travel > kNoTravel) {
      // The height move is a move along the drag, carried into the tooth frame.
      vtkNew<vtkTransform> toTooth;
      toTooth->SetMatrix(tooth->GetMatrix());
      toTooth->Inverse();
      // The length is fixed at 0.05 per mouse event however far the mouse went; only the direction
      // comes from the drag.
      const CVector3d move = Unit(ApplyVector(toTooth, d)) * 0.05;
      placement->PostMultiply();
      placement->Translate(move[0], move[1], move[2]);
      Fold(placement);
    }
    return;
  }

  // Has to run before the stretch: it stores the old sizes in m_sizeRecord, from which the loop
  // below makes differences. A width going from 4.0 to 4.2 leaves 0.2 there.
  GetBondingBoxVaule();
  a->SetStretchValue(-step, axis);
  MagnifyOrDiminishTheAttachment(axis, step, a);
  double b[6];
  EditedBounds(a, b);
  // The third value is the height of the top above the shape's origin, not the full z extent, to
  // match what GetBondingBoxVaule stores.
  const double sizes[3] = {b[1] - b[0], b[3] - b[2], b[5]};
  for (int k = 0; k < 3; ++k) m_sizeRecord[k] = sizes[k] - m_sizeRecord[k];
  a->GetEditTransform()->PreMultiply();
  a->GetEditTransform()->Update();
  if (travel > kNoTravel) UpdateStretchValue(axis, sizes[axis], CVector3d(cc));
}

// Sets the axis's factor to the old one plus step instead of multiplying by it. The diagonal
// element is put to 1 first: from 1.2 with a step of 0.1 the factor becomes 1.3, not 1.2 * 1.3.
void AttachmentFB::MagnifyOrDiminishTheAttachment(int axis, double step, AttachmentObject* attachment) {
  if (!attachment) return;
  vtkTransform* edit = attachment->GetEditTransform();
  edit->Update();
  if (axis < 0 || axis > 2) return;
  const double current = edit->GetMatrix()->GetElement(axis, axis);
  vtkNew<vtkMatrix4x4> m;
  m->DeepCopy(edit->GetMatrix());
  m->SetElement(axis, axis, 1.0);
  edit->SetMatrix(m);
  edit->Update();
  // The limits test the factor before the step: one step may cross a limit,
  // the next one sets the factor to it.
  double value = current + step;
  // Only type 24 has an upper limit here. From 5.95 a step of 0.1 gives 6.05; the next call finds
  // 6.05 above 6.0 and sets 6.0, whatever the sign of its step.
  if (current > 6.0 && attachment->GetAttachmentType() == 24) value = 6.0;
  if (current < 0.5) value = 0.5;
  const double scale[3] = {axis == 0 ? value : 1.0, axis == 1 ? value : 1.0, axis == 2 ? value : 1.0};
  edit->Scale(scale[0], scale[1], scale[2]);
  edit->Update();
}

// Stores the edited sizes that ScaleAttachment later compares with. The corner, in contrast, comes
// from the unedited mesh.
void AttachmentFB::GetBondingBoxVaule() {
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (!a || !a->GetPolyData()) return;
  double b[6];
  EditedBounds(a, b);
  m_sizeRecord[0] = b[1] - b[0];
  m_sizeRecord[1] = b[3] - b[2];
  m_sizeRecord[2] = b[5];
  // Refills b with the mesh's own bounds, so the sizes above must be read out before this line.
  a->GetPolyData()->GetBounds(b);
  // The top face's corner of largest x and smallest y, on the tooth.
  double corner[3] = {b[1], b[2], b[5]};
  a->GetPlacementTransform()->TransformPoint(corner, corner);
  m_boundingCorner = CVector3d(corner);
}

void AttachmentFB::UpdateStretchValue(int axis, double value, CVector3d position) {
  if (axis < 0 || axis > 2 || !m_renderWindowManager) return;
  char printed[64];
  std::snprintf(printed, sizeof printed, "%f", value);
  std::string text(printed);
  // Two digits after the point, cut and not rounded.
  const std::size_t point = text.find('.');
  // The length kept is the point's index plus three: "3.987654" has its point at 1, is cut to four
  // characters and shows as "3.98".
  if (point != std::string::npos && text.size() > point + 3) text.resize(point + 3);
  m_labelText[axis] = text;
  vtkNew<vtkVectorText> letters;
  letters->SetText(text.c_str());
  letters->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(letters->GetOutputPort());
  // One label per axis is made on first use and then kept; later calls change its text, place and
  // camera only.
  if (!m_valueLabels[axis]) {
    m_valueLabels[axis] = vtkSmartPointer<vtkFollower>::New();
    m_valueLabels[axis]->SetUserTransform(vtkSmartPointer<vtkTransform>::New());
    m_valueLabels[axis]->GetProperty()->SetColor(1, 0, 0);
    m_valueLabels[axis]->SetScale(0.8);
    m_valueLabels[axis]->SetPosition(position.Data());
  }
  vtkFollower* label = m_valueLabels[axis];
  if (vtkRenderer* main = MainRenderer()) label->SetCamera(main->GetActiveCamera());
  if (vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer())
    if (!mask->HasViewProp(label)) mask->AddActor(label);
  label->SetPosition(position.Data());
  label->VisibilityOn();
  label->SetMapper(mapper);
}

// The direction is not normalised, so the move is step times its length. The placement's current
// multiply mode decides whether it runs along the shape's axes (pre) or the tooth frame's (post).
void AttachmentFB::TranslateAttachmentWithZAxis(double* direction, double step) {
  AttachmentObject* a = m_SelectedAttachmentModel;
  if (!a || !direction) return;
  a->GetPlacementTransform()->Translate(step * direction[0], step * direction[1], step * direction[2]);
  a->GetPlacementTransform()->Update();
}

// Works in place on three values and leaves a zero vector unchanged.
void AttachmentFB::VectorNormalization(double* v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0) return;
  for (int k = 0; k < 3; ++k) v[k] /= length;
}

// The arch block editing the arch: control balls, the mouse, moving, turning and scaling the arch.
#include "arch/DentalArchFB.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <vtkLine.h>
#include <vtkPlane.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "arch/AlignTeethObject.h"
#include "core/CMToLocalXFM.h"
#include "anatomy/DentalArchAxisObject.h"
#include "core/ImageButtonObject.h"
#include "arch/DentalArchFBShared.h"
#include "arch/DentalArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouseDrag.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "korvel/CCommonMethod.h"

using dental_arch_block::Apply;
using dental_arch_block::kJaws;

// ---- control balls ----

void DentalArchFB::CreateDentalArchControlBalls(ArchType jaw) {
  // The jaw indexes the two-element m_ControlBalls, so kBothArch and kNoArch must not get past
  // this line.
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  if (!GetArchExist(jaw)) return;
  DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
  if (!arch) return;
  std::vector<CVector3d> points;
  arch->GetDentalArchPoints(points);
  // Old balls go only once the new points are at hand. Without this a second call would leave the
  // former spheres in the scene and in the pick list.
  ClearControlBalls(jaw);
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    ControlBall ball;
    ball.jaw = jaw;
    ball.position = points[i];
    ball.actor = CCommonMethod::CreateSphere(points[i][0], points[i][1], points[i][2], 1, 0, 1, 1, 1);
    // The ball keeps its position in the arch's own frame and shares the jaw's transform, so
    // moving the whole arch carries the balls along without touching their positions.
    ball.actor->SetUserTransform(m_ArchTransforms[jaw]);
    if (main) main->AddActor(ball.actor);
    m_BallPicker->AddPickList(ball.actor);
    // VTK pickers pass over invisible props, so a ball cannot be grabbed until it is shown.
    ball.actor->SetVisibility(false);
    // The key is the point's place along the arch. Finding the mirror partner and writing the
    // points back both rely on keys running from 0 without gaps.
    m_ControlBalls[jaw][i] = ball;
  }
}

void DentalArchFB::ClearControlBalls(ArchType jaw) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (auto& [index, ball] : m_ControlBalls[jaw]) {
    if (main) main->RemoveActor(ball.actor);
    // The pick list holds a reference, so a ball left in it would outlive its removal from the
    // scene.
    m_BallPicker->DeletePickList(ball.actor);
  }
  m_ControlBalls[jaw].clear();
}

void DentalArchFB::UpdateDentalArchControlBalls(ArchType jaw) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
  if (!arch) return;
  std::vector<CVector3d> points;
  arch->GetDentalArchPoints(points);
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    auto it = m_ControlBalls[jaw].find(i);
    // Only existing balls are moved. With 10 points and 8 balls, points 8 and 9 are passed over;
    // new balls come only from CreateDentalArchControlBalls.
    if (it == m_ControlBalls[jaw].end()) continue;
    it->second.position = points[i];
    it->second.actor->SetPosition(points[i].Data());
  }
}

void DentalArchFB::SetControlBallsVisible(ArchType jaw, bool on) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  for (auto& [index, ball] : m_ControlBalls[jaw]) ball.actor->SetVisibility(on);
}

// The index does not tell the jaw, as both jaws count from 0; the drag code takes the jaw from
// m_EditArch.
int DentalArchFB::GetSelectBallIndex(vtkActor* actor) const {
  if (!actor) return -1;
  for (const auto& balls : m_ControlBalls)
    for (const auto& [index, ball] : balls)
      if (ball.actor.Get() == actor) return index;
  return -1;
}

// ---- mouse ----

void DentalArchFB::CalMousePointIn3DSpace(const CVector3d& reference, CVector3d& previous, CVector3d& current) {
  DragStepAtDepth(m_renderWindowManager->GetRenderWindowInteractor(), m_renderWindowManager->GetMaskRenderer(),
                  reference, previous, current);
}

CVector3d DentalArchFB::DragReferencePoint() const {
  CVector3d origin;
  MouthObject* mouth = Mouth();
  // Drags of the whole arch turn about the mouth's origin, not about a point of the arch itself.
  if (mouth && mouth->GetMouthTransform()) mouth->GetMouthTransform()->GetLocalOrigin(origin);
  return origin;
}

bool DentalArchFB::MousePress(MouseEvent) {
  if (!m_opened || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int* p = interactor->GetEventPosition();
  // Kept so that MouseRelease can tell a click from a drag.
  m_PressPosition[0] = p[0];
  m_PressPosition[1] = p[1];
  // Balls are tried before the handle, so a ball wins where both lie under the mouse.
  if (m_BallPicker->Pick(p[0], p[1], 0, m_renderWindowManager->GetRenderer()) && m_BallPicker->GetActor()) {
    m_SelectBallIndex = GetSelectBallIndex(m_BallPicker->GetActor());
    return true;
  }
  if (m_ArchAxis) {
    vtkSmartPointer<vtkCellPicker> picker = m_ArchAxis->GetAxisPicker();
    // The handle is drawn in the mask renderer, so it must be picked there and not in the main
    // one.
    if (picker->Pick(p[0], p[1], 0, m_renderWindowManager->GetMaskRenderer()) && picker->GetActor()) {
      m_PickedAxisPart = m_ArchAxis->GetPickedPart(picker->GetActor());
      return true;
    }
  }
  return false;
}

bool DentalArchFB::MousePressMove(MouseEvent button) {
  if (!m_opened) return false;
  // The range test comes first because m_EditArch may be -1, which must not reach the array.
  const bool editing = (m_EditArch == kUpperArch || m_EditArch == kLowerArch) && m_ArchUnlocked[m_EditArch];
  if (button == MOUSE_LEFT && editing) {
    if (m_SelectBallIndex != -1) {
      TranslateControlBall(m_EditArch);
      Render();
      return true;
    }
    if (m_PickedAxisPart != -1) {
      // The part number selects the motion: 0 to 5 slide along an axis, 6 to 8 slide in a plane, 9
      // to 11 turn about an axis.
      if (m_PickedAxisPart >= 0 && m_PickedAxisPart <= 5)
        TranslateDentalArchAlongAxis(m_EditArch);
      else if (m_PickedAxisPart >= 6 && m_PickedAxisPart <= 8)
        TranslateDentalArchAlongPlane(m_EditArch);
      else if (m_PickedAxisPart >= 9 && m_PickedAxisPart <= 11)
        RotateDentalArch(m_EditArch);
      Render();
      return true;
    }
    if (m_ArchAxis) m_ArchAxis->UpdateAxisVisibility();
  }
  // Reached when nothing is grabbed, where the camera may be turning, so the buttons are made to
  // face it again.
  ButtonsFaceCamera();
  return false;
}

bool DentalArchFB::MouseRelease(MouseEvent button) {
  if (!m_opened || button != MOUSE_LEFT || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* interactor = m_renderWindowManager->GetRenderWindowInteractor();
  if (!interactor) return false;
  const int* p = interactor->GetEventPosition();
  // Checked before the click distance: with the teeth following, letting go of a ball or the
  // handle realigns them however short the drag was.
  if (m_TeethFollowDentalArch && m_EditArch != -1) {
    if (m_SelectBallIndex != -1) {
      BallDragRealignment();
      return true;
    }
    if (m_PickedAxisPart != -1) {
      HandleDragCommit();
      return true;
    }
  }
  const double dx = p[0] - m_PressPosition[0];
  const double dy = p[1] - m_PressPosition[1];
  // Five pixels or more count as a drag. A move of (3, 4) gives exactly 5 and ends here; (3, 3)
  // gives about 4.2 and goes on as a click.
  if (std::sqrt(dx * dx + dy * dy) >= 5) {
    m_SelectBallIndex = -1;
    m_PickedAxisPart = -1;
    return false;
  }
  if (m_AlignButton->Pick(p[0], p[1])) {
    AlignButtonSequence();
    return true;
  }
  if (m_LockButton->Pick(p[0], p[1])) {
    // The second image is the open lock, so a click on it locks the edited jaw, while a click on
    // the first unlocks the visible one.
    if (m_LockButton->IsSecondImageShown())
      SetDentalArchLockState(m_EditArch, true);
    else
      SetDentalArchLockState(m_molvraData->GetVisibleArch(), false);
    if (m_functionBlockManager) m_functionBlockManager->Render();
    return true;
  }
  if (m_ActivatePicker->Pick(p[0], p[1], 0, m_renderWindowManager->GetRenderer()) && m_ActivatePicker->GetActor()) {
    vtkActor* hit = m_ActivatePicker->GetActor();
    if (hit == GetActivateButton(kUpperArch)) {
      SetDentalArchLockState(kUpperArch, false);
    } else if (hit == GetActivateButton(kLowerArch)) {
      SetDentalArchLockState(kLowerArch, false);
    } else {
      m_LockButton->ShowFirstImage();
      m_AlignButton->SetVisible(false);
    }
    ButtonsFaceCamera();
    return true;
  }
  m_SelectBallIndex = -1;
  m_PickedAxisPart = -1;
  return false;
}

void DentalArchFB::TranslateControlBall(ArchType jaw) {
  if ((jaw != kUpperArch && jaw != kLowerArch) || m_SelectBallIndex == -1) return;
  auto& balls = m_ControlBalls[jaw];
  auto grabbed = balls.find(m_SelectBallIndex);
  if (grabbed == balls.end()) return;
  vtkTransform* t = m_ArchTransforms[jaw];
  // The stored position is in the arch's frame, while the mouse step is in world space, so the
  // ball is taken to world here and back through the inverse below.
  const CVector3d w = Apply(t, CVector3d(grabbed->second.actor->GetPosition()));
  CVector3d previous, current;
  CalMousePointIn3DSpace(w, previous, current);
  const CVector3d delta = current - previous;
  // Written as a negated test so that a NaN length ends the step as well as a zero one.
  if (!(static_cast<float>(delta.Length()) > 0.0f)) return;
  auto inverse = vtkSmartPointer<vtkTransform>::New();
  // A deep copy, because inverting the shared transform itself would move the tube and all its
  // balls.
  inverse->DeepCopy(t);
  inverse->Inverse();
  const CVector3d moved = w + delta;
  const CVector3d local = Apply(inverse, moved);
  grabbed->second.actor->SetPosition(local[0], local[1], local[2]);
  grabbed->second.position = local;
  const int n = static_cast<int>(balls.size());
  // Balls are paired from the two ends: of 10 balls, index 2 goes with 7. Of 9, index 4 is its own
  // partner, so the middle ball has nothing to mirror.
  const int partner = n - m_SelectBallIndex - 1;
  DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
  if (m_LefRightSymmetrical && partner != m_SelectBallIndex && arch && arch->GetMidPlane() && balls.count(partner)) {
    const CVector3d origin = Apply(t, CVector3d(arch->GetMidPlane()->GetOrigin()));
    double normal[3];
    // The mid plane is stored in the arch's frame like the balls, so its origin and normal go to
    // world before the distance is taken. Normals need their own transform and are scaled back to
    // unit length.
    t->TransformNormal(arch->GetMidPlane()->GetNormal(), normal);
    const CVector3d nrm = CVector3d(normal).UnitVector();
    const double d = CCommonMethod::DistanceOfPointToPlane(moved, origin, nrm);
    // Stepping back twice the distance along the normal lands on the mirror point. With normal (1,
    // 0, 0) through the origin, a ball at (3, 1, 0) has d = 3 and its partner goes to (-3, 1, 0).
    const CVector3d mirror = Apply(inverse, moved - nrm * 2 * d);
    balls[partner].actor->SetPosition(mirror[0], mirror[1], mirror[2]);
    balls[partner].position = mirror;
  }
  // Every index 0..n-1 must be a ball; a gap ends the step with the points unchanged.
  std::vector<CVector3d> points;
  for (int i = 0; i < n; ++i) {
    auto it = balls.find(i);
    if (it == balls.end()) {
      LOG_WARNING("control ball ", i, " is missing; the arch is left as it was");
      return;
    }
    points.emplace_back(it->second.actor->GetPosition());
  }
  if (arch) arch->SetDentalArchPoints(points);
  m_ArchModified[jaw] = true;
}

void DentalArchFB::ShareEditWithOtherJaw(ArchType jaw) {
  if (m_AnotherJawAutoMatching) {
    // Copies the contents and not the pointer, since the other jaw's tube and balls refer to their
    // own transform. The whole edit is copied, so it replaces any pending edit of that jaw.
    m_ArchTransforms[1 - jaw]->DeepCopy(m_ArchTransforms[jaw]);
    m_ArchTransforms[1 - jaw]->Update();
    m_ArchModified[1 - jaw] = true;
  }
  m_ArchModified[jaw] = true;
}

bool DentalArchFB::ReadArchDrag(ArchType jaw, ArchDrag& drag) {
  if ((jaw != kUpperArch && jaw != kLowerArch) || m_DentalArchType != kPersonalDentalArch || !GetArchActor(jaw) ||
      !m_ArchAxis)
    return false;
  drag.axis = CVector3d(1, 0, 0);
  m_ArchAxis->GetAxisVector(m_PickedAxisPart, drag.axis);
  drag.centre = DragReferencePoint();
  CalMousePointIn3DSpace(drag.centre, drag.previous, drag.current);
  return true;
}

void DentalArchFB::TranslateDentalArch(ArchType jaw, const CVector3d& delta) {
  // The transform post-multiplies, so the step is added in world space even after the arch has
  // been turned.
  m_ArchTransforms[jaw]->Translate(delta.Data());
  m_ArchTransforms[jaw]->Update();
  ShareEditWithOtherJaw(jaw);
}

void DentalArchFB::TranslateDentalArchAlongAxis(ArchType jaw) {
  ArchDrag drag;
  if (!ReadArchDrag(jaw, drag)) return;
  // DistanceToLine clamps to the segment's ends, so with a unit axis the drag stops counting 55
  // from the centre. A mouse going from 50 to 60 along the axis moves the arch by 5.
  const CVector3d p1 = drag.centre - drag.axis * 55, p2 = drag.centre + drag.axis * 55;
  double t = 0, closestPrev[3], closestNow[3];
  vtkLine::DistanceToLine(drag.previous.Data(), p1.Data(), p2.Data(), t, closestPrev);
  vtkLine::DistanceToLine(drag.current.Data(), p1.Data(), p2.Data(), t, closestNow);
  TranslateDentalArch(jaw, CVector3d(closestNow) - CVector3d(closestPrev));
}

void DentalArchFB::TranslateDentalArchAlongPlane(ArchType jaw) {
  ArchDrag drag;
  if (!ReadArchDrag(jaw, drag)) return;
  double a[3], b[3];
  // The picked axis is the plane's normal, and the projection drops the part of the move along it:
  // with axis (0, 0, 1) a mouse step of (1, 2, 3) becomes (1, 2, 0).
  vtkPlane::ProjectPoint(drag.previous.Data(), drag.centre.Data(), drag.axis.Data(), a);
  vtkPlane::ProjectPoint(drag.current.Data(), drag.centre.Data(), drag.axis.Data(), b);
  TranslateDentalArch(jaw, CVector3d(b) - CVector3d(a));
}

void DentalArchFB::RotateDentalArch(ArchType jaw) {
  ArchDrag drag;
  if (!ReadArchDrag(jaw, drag)) return;
  const CVector3d& a = drag.axis;
  const CVector3d& c = drag.centre;
  const CVector3d from = drag.previous - c, to = drag.current - c;
  // A zero-length arm gives no direction: no rotation.
  if (from.Length() == 0 || to.Length() == 0) return;
  const float cosine = static_cast<float>(from.UnitVector().Dot(to.UnitVector()));
  // Rounding can push the cosine just past 1 or -1, where acos gives NaN, and that would spoil the
  // stored transform; hence the clamp.
  float angle = std::acos(std::max(-1.0f, std::min(1.0f, cosine))) * static_cast<float>(180 / 3.14159);
  // acos gives no sign, so the cross product supplies it. About z, from (1, 0, 0) to (0, 1, 0) the
  // product points along -z and the turn stays +90; the opposite drag gives -90.
  if (to.CrossVector(from).Dot(a) > 0) angle = -angle;
  // Post-multiplied: to the origin, the turn, back to c.
  vtkTransform* t = m_ArchTransforms[jaw];
  t->Translate((-c).Data());
  t->RotateWXYZ(angle, a.Data());
  t->Translate(c.Data());
  t->Update();
  ShareEditWithOtherJaw(jaw);
}

void DentalArchFB::Scale(bool shrink) {
  const double step = shrink ? -1.0 : 1.0;
  const int visible = m_molvraData->GetVisibleArch();
  AlignTeethObject* align = Align();
  for (ArchType j : kJaws) {
    // Only jaws on display are scaled: both when both are shown, otherwise just the visible one.
    if (visible != kBothArch && visible != j) continue;
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(j);
    if (!arch || !GetArchExist(j)) continue;
    std::cout << "scale: " << (shrink ? 1 : 0) << std::endl;
    if (m_DentalArchType == kPersonalDentalArch) {
      arch->ScalePersonalArch(step);
      // ScalePersonalArch changes the arch, not the spheres, so the balls are set on its points
      // again; a later ball drag writes their positions back as the arch.
      UpdateDentalArchControlBalls(j);
    } else {
      arch->ScaleStandardArch(step);
    }
    m_ArchCurves[j] = arch->GetCurrentArchCurve();
    // Refreshes a tube that exists but does not create one, so scaling never brings up an arch
    // that was not built.
    if (m_ArchActors.count(j)) UpdateDentalArchActor(j);
    if (align) {
      align->ResetMoveRecord();
      // Started only after the curve has its new size, as the alignment's workers read it and it
      // must not change under them.
      align->AlignTeethInThreads(j, m_AlignReservedGap);
      NotifyMovedTeeth();
    }
  }
  // One commit after the loop covers both jaws.
  Commit();
  Render();
}

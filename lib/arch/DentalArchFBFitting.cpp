// The arch block fitting the teeth to the arch: the curve of Spee, the lock, the alignment to the personal or standard
// arch.
#include "arch/DentalArchFB.h"

#include <algorithm>

#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkProperty.h>
#include <vtkTransformFilter.h>

#include "arch/AlignTeethObject.h"
#include "anatomy/DentalArchAxisObject.h"
#include "anatomy/GingivaObject.h"
#include "core/ImageButtonObject.h"
#include "arch/DentalArchFBShared.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"

using dental_arch_block::Apply;
using dental_arch_block::Identity;
using dental_arch_block::kJaws;

// ---- curve of Spee ----

void DentalArchFB::AdjustDentalArchSpee(ArchType jaw) {
  // Shapes the jaw's control balls to the height of its teeth: each ball shifts along the normal
  // of the plane through balls 1, 4 and 7, mirrored pairs are then levelled, and the result
  // becomes the new control points. A jaw other than upper or lower, a gap in the numbering, fewer
  // than 8 balls or no usable tooth leaves the arch unchanged.
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  auto& balls = m_ControlBalls[jaw];
  const int n = static_cast<int>(balls.size());
  // The numbering is checked first because balls[i] on a map would insert a default ball for a
  // missing index.
  for (int i = 0; i < n; ++i)
    if (!balls.count(i)) {
      LOG_INFO("control balls are not numbered 0..n-1; the curve of Spee is left");
      return;
    }
  // Ball 7 is read below to span the plane, so indices 0 to 7 must exist.
  if (n < 8) {
    LOG_INFO("the curve of Spee needs 8 control balls, the arch has ", n);
    return;
  }
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  auto linePoints = vtkSmartPointer<vtkPoints>::New();
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = tooth ? tooth->GetToothFeatureObject() : nullptr;
    if (!feature) continue;
    const std::map<int, CVector3d>& keys = feature->GetKeyPoints();
    // Point 7 wins over 3, and 3 over the middle of 1 and 2. A tooth with key points but none of
    // these is left out; the long axis serves only teeth without key points.
    // DentalArchObject::GenerateDentalArch chooses in the same order, so the two should change
    // together.
    CVector3d chosen;
    if (!keys.empty()) {
      if (keys.count(7))
        chosen = keys.at(7);
      else if (keys.count(3))
        chosen = keys.at(3);
      else if (keys.count(1) && keys.count(2))
        chosen = (keys.at(1) + keys.at(2)) * 0.5;
      else
        continue;
    } else if (feature->GetIsToothLongAxisExist()) {
      chosen = feature->GetPoint(0);
    } else {
      continue;
    }
    linePoints->InsertNextPoint(chosen.Data());
  }
  if (linePoints->GetNumberOfPoints() == 0) {
    LOG_INFO("no tooth gives a point for the curve of Spee");
    return;
  }
  vtkSmartPointer<vtkPolyData> line = CCommonMethod::CreateLinePolyData(linePoints, false);
  auto locator = vtkSmartPointer<vtkPointLocator>::New();
  // The locator answers with a vertex of the line, not a spot between two vertices.
  locator->SetDataSet(line);
  locator->BuildLocator();

  // Copies, because the balls move below while the plane has to stay where it was.
  const CVector3d p1 = balls[1].position, p4 = balls[4].position, p7 = balls[7].position;
  CVector3d nrm = (p1 - p4).UnitVector().CrossVector((p7 - p4).UnitVector()).UnitVector();
  if (jaw == kLowerArch) nrm = -nrm;
  auto distance = [&](const CVector3d& q) { return CCommonMethod::DistanceOfPointToPlane(q, p4, nrm); };
  for (int i = 0; i < n; ++i) {
    const vtkIdType k = locator->FindClosestPoint(balls[i].position.Data());
    if (k < 0) continue;
    // The shift is the tooth point's distance from the plane, not the ball's, held to 2.5 either
    // way: a distance of 4 moves the ball by 2.5. A ball that starts off the plane keeps its own
    // offset on top.
    const double d = std::clamp(distance(CVector3d(line->GetPoint(k))), -2.5, 2.5);
    balls[i].position = balls[i].position + nrm * d;
  }
  // Ball k is paired with n-1-k. With 9 balls the last pass pairs ball 4 with itself, where M
  // equals N and nothing moves.
  for (int k = 0; k <= n / 2; ++k) {
    const int j = n - 1 - k;
    const CVector3d a = balls[k].position, b = balls[j].position;
    const double M = distance(a), N = distance(b);
    // If the smaller height is zero or less, that ball rises to the larger one; otherwise the
    // larger comes down. Heights -2 and 1 both end at 1, heights 1 and 2 both end at 1.
    if (M <= N && M <= 0)
      balls[k].position = a + nrm * (N - M);
    else if (M <= N)
      balls[j].position = b - nrm * (N - M);
    else if (N <= 0)
      balls[j].position = b + nrm * (M - N);
    else
      balls[k].position = a - nrm * (M - N);
    // M and N are still the heights from before the levelling, and p4 is where ball 4 stood at the
    // start. Both balls of this pair then take that Y less 0.2.
    if (k == 3 && ((jaw == kUpperArch && M < 0 && N < 0) || (jaw == kLowerArch && M > 0 && N > 0))) {
      balls[k].position[1] = p4.GetY() - 0.2;
      balls[j].position[1] = p4.GetY() - 0.2;
    }
  }
  std::vector<CVector3d> points;
  for (int i = 0; i < n; ++i) points.push_back(balls[i].position);
  // The points go in by index, first to last, because SetDentalArchPoints takes the mid plane from
  // the middle and the two ends of the list.
  if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw)) arch->SetDentalArchPoints(points);
  CreateDentalArchControlBalls(jaw);
}

// Switches one jaw in or out of editing. Unlocking also clears the other jaw's flag, so one jaw at
// most is left unlocked, and m_EditArch names it; locking sets m_EditArch to -1. Both ways drop
// the picked ball and axis part, so that no drag carries on with a stale index.
void DentalArchFB::SetDentalArchLockState(ArchType jaw, bool lock) {
  if (jaw != kUpperArch && jaw != kLowerArch) return;
  // Relies on the two jaws having the values 0 and 1.
  const ArchType other = 1 - jaw;
  if (lock) {
    if (m_ArchAxis) m_ArchAxis->HideAxis();
    SetControlBallsVisible(kUpperArch, false);
    SetControlBallsVisible(kLowerArch, false);
    m_LockButton->ShowFirstImage();
    m_AlignButton->SetVisible(false);
    SetTeethOpacity(other, 1.0);
    m_SelectBallIndex = -1;
    m_PickedAxisPart = -1;
    m_ArchUnlocked[jaw] = false;
    m_EditArch = -1;
    return;
  }
  SetTeethOpacity(jaw, 1.0);
  SetControlBallsVisible(jaw, true);
  m_LockButton->ShowSecondImage();
  if (m_ArchAxis) {
    m_ArchAxis->UpdateAxisVisibility();
    m_ArchAxis->SetActorsUserTransform(m_ArchTransforms[jaw]);
  }
  m_AlignButton->SetVisible(true);
  m_ArchUnlocked[jaw] = true;
  m_EditArch = jaw;
  m_PickedAxisPart = -1;
  m_SelectBallIndex = -1;
  // 0.4 lies below the limit in SetTeethOpacity, so the other jaw's teeth turn see-through and its
  // gum disappears.
  SetTeethOpacity(other, 0.4);
  SetControlBallsVisible(other, false);
  m_ArchUnlocked[other] = false;
  m_AlignButton->FaceCamera();
}

void DentalArchFB::SetTeethOpacity(ArchType jaw, double opacity) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (tooth && tooth->GetToothActor()) tooth->GetToothActor()->GetProperty()->SetOpacity(opacity);
  }
  // The gum is either nearly solid or hidden: 0.4 gives 0, while 0.9 and above pass unchanged.
  if (vtkSmartPointer<vtkActor> gum = m_molvraData->GetGingivaActor(jaw))
    gum->GetProperty()->SetOpacity(opacity < 0.9 ? 0.0 : opacity);
}

void DentalArchFB::UpdateActivateButtonPosition() {
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw) || !m_ActivateButtons.count(jaw)) continue;
    double z = 0;
    // Bound 4 is the tube's lowest z. A tube reaching down to -20 puts the button at -35; without
    // a tube, or with one wholly above zero, the button sits at -15.
    if (vtkActor* tube = GetArchActor(jaw)) z = std::min(tube->GetBounds()[4], 0.0);
    CVector3d o;
    GingivaObject* gum = m_molvraData->GetGingivaObject(jaw);
    if (gum && gum->GetBasePlane()) o = CVector3d(gum->GetBasePlane()->GetOrigin());
    m_ActivateButtons[jaw]->SetPosition(0, jaw == kUpperArch ? o.GetY() - 3 : o.GetY() + 3, z - 15);
  }
}

// When the request failed, the arch is generated from the teeth instead. Passing false skips the
// narrowing and the freezing of the reference curve that UpdateDentalArch does on an initial run.
// The personal type is set in both cases.
void DentalArchFB::ResponseDentalArchFromAI(bool ok) {
  if (!ok)
    for (ArchType jaw : kJaws)
      if (GetArchExist(jaw))
        if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw)) arch->UpdateDentalArch(false);
  SetDentalArchType(kPersonalDentalArch);
  Render();
  OnArchVisible(m_molvraData->GetVisibleArch());
}

// Post-multiplication makes each step added later act after the earlier ones. The transforms are
// emptied once their movement is already held by the points or has become void.
void DentalArchFB::ResetArchTransforms() {
  for (ArchType jaw : kJaws) {
    m_ArchTransforms[jaw]->PostMultiply();
    m_ArchTransforms[jaw]->Identity();
    m_ArchTransforms[jaw]->Update();
  }
}

// ---- teeth with the arch ----

void DentalArchFB::NotifyMovedTeeth() {
  AlignTeethObject* align = Align();
  if (!align || !m_functionBlockManager) return;
  const std::vector<ToothID> moved = align->GetMoveRecord();
  m_functionBlockManager->OnTeethMove(moved);
}

void DentalArchFB::Commit() {
  if (MouthObject* mouth = Mouth()) {
    mouth->PushMovementInfo();
    mouth->SaveEnvironmentStateBeforeClose();
  }
}

// Moves the gum mesh itself, not its actor. The result is copied out of the filter, so the gum
// owns data that no longer hangs on the pipeline. A missing or empty mesh is skipped.
void DentalArchFB::TransformGum(ArchType jaw, vtkTransform* transform) {
  GingivaObject* gum = m_molvraData->GetGingivaObject(jaw);
  if (!gum) return;
  vtkSmartPointer<vtkPolyData> mesh = gum->GetGingivaPolyData(false);
  if (!mesh || mesh->GetNumberOfPoints() == 0) return;
  auto filter = vtkSmartPointer<vtkTransformFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(transform);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetPolyDataOutput());
  gum->SetGingivaPolyData(out);
}

// Writes a dragged arch transform into the control points, balls, teeth and gum, then empties it
// so the same movement is not applied twice. Only jaws flagged in m_ArchModified are handled. The
// flags are left set, because AlignButtonSequence still reads them after this call; the callers
// clear them.
void DentalArchFB::MoveTeethWithDentalArch() {
  if (m_DentalArchType != kPersonalDentalArch) return;
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  const int exist = m_molvraData->GetExistArch();
  std::vector<ToothID> moved;
  for (ArchType j : kJaws) {
    if (!m_ArchModified[j] || (exist != j && exist != kBothArch)) continue;
    vtkTransform* t = m_ArchTransforms[j];
    if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(j)) {
      std::vector<CVector3d> points;
      arch->GetDentalArchPoints(points);
      for (CVector3d& p : points) p = Apply(t, p);
      arch->SetDentalArchPoints(points);
      for (auto& [index, ball] : m_ControlBalls[j]) {
        // A ball whose index has no control point stays where it is.
        if (index < 0 || index >= static_cast<int>(points.size())) continue;
        ball.position = points[index];
        ball.actor->SetPosition(points[index].Data());
      }
    }
    int present = 0;
    int movedHere = 0;
    for (ToothID id : GetToothIDsOfArch(j)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth) continue;
      if (!tooth->GetIsPullOut()) ++present;
      // Locked teeth and teeth of type 2 stay behind. A pulled-out tooth moves only while it is
      // valid, and it enters neither of the two counts: with 14 present teeth and one locked, 13
      // move and the gum stays.
      const bool movable =
          !tooth->GetLockState() && tooth->GetToothType() != 2 && (!tooth->GetIsPullOut() || tooth->GetIsValid());
      if (!movable) continue;
      auto copy = vtkSmartPointer<vtkTransform>::New();
      // Each tooth gets its own copy, so emptying t further down cannot reach a tooth that holds
      // on to the transform it was given.
      copy->DeepCopy(t);
      tooth->GetCoordinateSystem()->Concatenate(copy);
      tooth->GetCoordinateSystem()->GetTransform()->Update();
      moved.push_back(id);
      if (!tooth->GetIsPullOut()) ++movedHere;
    }
    // The gum follows only when no present tooth was held back.
    if (movedHere == present) TransformGum(j, t);
    if (AlignTeethObject* align = Align()) align->UpdateMidPlane(j);
    t->Identity();
    t->Update();
  }
  // One notice after both jaws, so listeners see the finished state.
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(moved);
}

// Fits the personal arches to the teeth and, with alignNow, moves the teeth onto them. With
// regenerate the control points are first made anew from the teeth. One jaw is aligned alone; two
// jaws are aligned together, their arches brought to each other and the bite settled. Without
// alignNow only the control balls are refreshed.
void DentalArchFB::AlignTeethUsePersonalDentalArch(bool alignNow, bool regenerate) {
  AlignTeethObject* align = Align();
  if (!align) return;
  if (regenerate) {
    std::vector<CVector3d> points[2];
    for (ArchType jaw : kJaws) {
      if (!GetArchExist(jaw)) continue;
      DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
      if (!arch) continue;
      arch->GenerateDentalArch(false);
      arch->GetDentalArchPoints(points[jaw]);
    }
    if (!points[0].empty() && !points[1].empty()) {
      // Keeps the first upper point below the first lower one in Y. If the upper is 3 higher, each
      // arch moves by (3 + 1) / 2 = 2 towards its own side of the other, and the upper ends 1
      // lower.
      const double d = points[0][0].GetY() - points[1][0].GetY();
      if (d > 0) {
        for (CVector3d& p : points[0]) p[1] -= (d + 1) / 2;
        for (CVector3d& p : points[1]) p[1] += (d + 1) / 2;
      }
    }
    for (ArchType jaw : kJaws)
      if (!points[jaw].empty()) m_molvraData->GetDentalArchObject(jaw)->SetDentalArchPoints(points[jaw]);
    // The new points already stand in their final place, so a leftover drag transform must not be
    // applied to them.
    ResetArchTransforms();
  }
  // Spaces an earlier alignment kept open are no targets of this one.
  align->ClearContactValues();
  for (ArchType jaw : kJaws)
    if (GetArchExist(jaw)) align->FitPersonalArchToTeeth(jaw);
  const int exist = m_molvraData->GetExistArch();
  if (alignNow && (exist == kUpperArch || exist == kLowerArch)) {
    align->UpdateMidPlane(exist);
    align->ResetMoveRecord();
    if (align->AlignTeethInThreads(exist, m_AlignReservedGap)) align->CloseGaps(exist);
    if (!align->GetMoveRecord().empty()) NotifyMovedTeeth();
    Commit();
    CreateDentalArchControlBalls(exist);
  } else if (alignNow && exist == kBothArch) {
    align->UpdateMidPlane(0);
    align->UpdateMidPlane(1);
    align->ResetMoveRecord();
    // A lower jaw with a fixed tooth cannot follow the upper, so its arch is not matched.
    if (!align->HasFixedTooth(1)) {
      align->MatchArchToOppositeJaw(1);
      align->UpdateMidPlane(1);
    }
    if (align->AlignTeethInThreads(kBothArch, m_AlignReservedGap)) {
      // Arches with a fixed tooth are placed first, by the offset of those teeth. The same
      // transforms are then passed to CalcArchEndTransforms, and only arches without a fixed tooth
      // are moved by that result, so no arch moves twice.
      for (ArchType jaw : kJaws) {
        if (!align->HasFixedTooth(jaw)) continue;
        align->CalcFixedTeethOffset(jaw, m_ArchTransforms[jaw]);
        align->TransformDentalArch(jaw, m_ArchTransforms[jaw], m_DentalArchType);
      }
      align->CalcArchEndTransforms(m_ArchTransforms[0], m_ArchTransforms[1]);
      for (ArchType jaw : kJaws)
        if (!align->HasFixedTooth(jaw)) align->TransformDentalArch(jaw, m_ArchTransforms[jaw], m_DentalArchType);
      ResetArchTransforms();
      align->SettleBiteAndCloseGaps(kBothArch, true);
    }
    if (!align->GetMoveRecord().empty()) NotifyMovedTeeth();
    // The teeth have moved since the first fit, so the arches are fitted again before the state is
    // saved and the balls are made.
    align->FitArchToTeeth(0);
    align->FitArchToTeeth(1);
    Commit();
    CreateDentalArchControlBalls(kUpperArch);
    CreateDentalArchControlBalls(kLowerArch);
  } else if (!alignNow) {
    if (exist == kBothArch) {
      CreateDentalArchControlBalls(kUpperArch);
      CreateDentalArchControlBalls(kLowerArch);
    } else if (exist == kUpperArch || exist == kLowerArch) {
      CreateDentalArchControlBalls(exist);
    }
  }
  // The tubes show the arches as they are now.
  for (ArchType jaw : kJaws)
    if (m_ArchActors.count(jaw) && m_DentalArchType == kPersonalDentalArch) UpdateDentalArchActor(jaw);
  UpdateActivateButtonPosition();
  Render();
  OnArchVisible(m_molvraData->GetVisibleArch());
}

// The standard-form counterpart of the personal alignment: the arches come from the chosen type,
// so nothing is generated or fitted to the teeth. With two jaws both arches are carried by their
// end transforms before the bite is settled; a single jaw only has its gaps closed.
void DentalArchFB::AlignTeethUseStandardDentalArch() {
  AlignTeethObject* align = Align();
  if (!align) return;
  const int exist = m_molvraData->GetExistArch();
  if (exist == kBothArch) {
    align->ResetMoveRecord();
    align->AlignTeethInThreads(kBothArch, m_AlignReservedGap);
    align->CalcArchEndTransforms(m_ArchTransforms[0], m_ArchTransforms[1]);
    align->TransformDentalArch(0, m_ArchTransforms[0], m_DentalArchType);
    align->TransformDentalArch(1, m_ArchTransforms[1], m_DentalArchType);
    align->SettleBiteAndCloseGaps(kBothArch, true);
  } else if (exist == kUpperArch || exist == kLowerArch) {
    align->ResetMoveRecord();
    align->AlignTeethInThreads(exist, m_AlignReservedGap);
    align->CloseGaps(exist);
  }
  Commit();
  NotifyMovedTeeth();
}

// Realigns the teeth after a control ball was dragged. With automatic matching the other jaw's
// arch follows the edited one before both are aligned, so both sets of balls are updated;
// otherwise only the edited jaw moves. It does nothing unless a jaw is being edited.
void DentalArchFB::BallDragRealignment() {
  AlignTeethObject* align = Align();
  if (!align || (m_EditArch != kUpperArch && m_EditArch != kLowerArch)) return;
  if (!m_AnotherJawAutoMatching) {
    align->ResetMoveRecord();
    if (align->AlignTeethInThreads(m_EditArch, m_AlignReservedGap)) align->CloseGaps(m_EditArch);
    m_ArchModified[m_EditArch] = false;
  } else {
    align->ResetMoveRecord();
    align->MatchArchToOppositeJaw(1 - m_EditArch);
    align->AlignTeethInThreads(kBothArch, m_AlignReservedGap);
    align->SettleBiteAndCloseGaps(kBothArch, true);
    UpdateDentalArchControlBalls(kUpperArch);
    UpdateDentalArchControlBalls(kLowerArch);
    m_ArchModified[0] = m_ArchModified[1] = false;
  }
  Commit();
  NotifyMovedTeeth();
  m_SelectBallIndex = -1;
}

void DentalArchFB::HandleDragCommit() {
  // Must run before the flags are cleared, since it skips jaws that are not flagged.
  MoveTeethWithDentalArch();
  m_PickedAxisPart = -1;
  m_ArchModified[0] = m_ArchModified[1] = false;
  Commit();
}

void DentalArchFB::AlignButtonSequence() {
  AlignTeethObject* align = Align();
  const int exist = m_molvraData->GetExistArch();
  // A pending drag is written into teeth and points first, so the alignment starts from where the
  // user sees the arch. The m_ArchModified flags survive this call and choose the branch below;
  // with no modified arch nothing is aligned.
  MoveTeethWithDentalArch();
  const bool editing = m_EditArch == kUpperArch || m_EditArch == kLowerArch;
  if (align && editing && exist == kBothArch && m_AnotherJawAutoMatching && m_ArchModified[m_EditArch]) {
    align->ResetMoveRecord();
    align->MatchArchToOppositeJaw(1 - m_EditArch);
    align->AlignTeethInThreads(kBothArch, m_AlignReservedGap);
    align->SettleBiteAndCloseGaps(kBothArch, true);
    NotifyMovedTeeth();
    UpdateDentalArchControlBalls(1 - m_EditArch);
    m_ArchModified[0] = m_ArchModified[1] = false;
  } else if (align && editing && m_ArchModified[m_EditArch]) {
    align->ResetMoveRecord();
    align->AlignArchTeeth(m_EditArch, m_AlignReservedGap);
    NotifyMovedTeeth();
    m_ArchModified[m_EditArch] = false;
  }
  Commit();
  if (m_functionBlockManager) m_functionBlockManager->Render();
}

namespace {

// Carries the frames of the jaw's teeth that are in the mouth by the
// transform; their ids.
std::vector<ToothID> TransformJawTeeth(MouthObject* mouth, ArchType jaw, vtkTransform* by) {
  std::vector<ToothID> teeth;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    // With post-multiplication the tooth's own frame comes first and the given transform acts on
    // the result in world axes. Working in a separate transform keeps the tooth's matrix unchanged
    // until the product is complete.
    auto t = vtkSmartPointer<vtkTransform>::New();
    t->PostMultiply();
    t->SetMatrix(tooth->GetCoordinateSystem()->GetMatrix());
    t->Concatenate(by);
    tooth->GetCoordinateSystem()->SetMatrix(t->GetMatrix());
    tooth->GetCoordinateSystem()->GetTransform()->Update();
    teeth.push_back(id);
  }
  return teeth;
}

}  // namespace

// Moves each jaw's arch transform into its teeth and gum and sets the arch to identity, so that
// the alignment works in one common space. ProcessArchTransForAfterAlign undoes this and must
// follow. An arch shifted by 5 gives that 5 to the teeth and gets it back afterwards.
void DentalArchFB::ProcessArchTransForBeforeAlign() {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    ArchObject* archObject = mouth->GetArchObject(jaw);
    if (!archObject || !archObject->GetArchTransform()) continue;
    // A copy is kept because the original is set to identity below.
    auto kept = vtkSmartPointer<vtkTransform>::New();
    kept->DeepCopy(archObject->GetArchTransform());
    m_SavedArchTransforms[jaw] = kept;
    const std::vector<ToothID> teeth = TransformJawTeeth(mouth, jaw, kept);
    TransformGum(jaw, kept);
    archObject->GetArchTransform()->Identity();
    archObject->GetArchTransform()->Update();
    if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(teeth);
  }
}

// Takes the saved transform back out of the teeth and gum through its inverse and restores it on
// the arch. Whatever the alignment changed in between remains. A jaw without a saved transform is
// skipped.
void DentalArchFB::ProcessArchTransForAfterAlign() {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    auto saved = m_SavedArchTransforms.find(jaw);
    if (saved == m_SavedArchTransforms.end()) continue;
    ArchObject* archObject = mouth->GetArchObject(jaw);
    if (!archObject || !archObject->GetArchTransform()) continue;
    auto inverse = vtkSmartPointer<vtkTransform>::New();
    inverse->DeepCopy(saved->second);
    inverse->Inverse();
    inverse->Update();
    const std::vector<ToothID> teeth = TransformJawTeeth(mouth, jaw, inverse);
    TransformGum(jaw, inverse);
    archObject->GetArchTransform()->DeepCopy(saved->second);
    archObject->GetArchTransform()->Update();
    if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(teeth);
  }
}

// Groups 0 to 2 cover the upper jaw, 3 to 5 the lower; in each set the middle group is the front
// teeth, the outer two the back teeth of one side. Tooth 16 has quadrant 1 and digit 6, so it
// belongs to group 0. The front groups need no quadrant test, because the loop runs over one jaw
// only.
void DentalArchFB::onAIDentalArchLockStatusChange(int group, bool lock) {
  MouthObject* mouth = Mouth();
  if (!mouth || group < 0 || group > 5) return;
  const ArchType jaw = group <= 2 ? kUpperArch : kLowerArch;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    const int fdi = ToothIDToFDI(id);
    const int quadrant = fdi / 10;
    const int digit = fdi % 10;
    const bool back = digit >= 4 && digit <= 8;
    bool in = false;
    switch (group) {
      case 0:
        in = quadrant == 1 && back;
        break;
      case 1:
        in = digit >= 1 && digit <= 3;
        break;
      case 2:
        in = quadrant == 2 && back;
        break;
      case 3:
        in = quadrant == 4 && back;
        break;
      case 4:
        in = digit >= 1 && digit <= 3;
        break;
      case 5:
        in = quadrant == 3 && back;
        break;
    }
    if (!in) continue;
    tooth->SetLockState(lock);
    // The selected tooth is not recoloured here, which leaves its present colour in place.
    if (tooth != mouth->GetSelectedTooth()) tooth->UpdateColor();
  }
  Render();
}

void DentalArchFB::ResetPersonalDentalArch() {
  for (ArchType jaw : kJaws) {
    if (!GetArchExist(jaw)) continue;
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
    if (!arch) continue;
    arch->GenerateDentalArch(false);
    // GetDentalArchPoints appends to the list, so each jaw starts with an empty one.
    std::vector<CVector3d> points;
    arch->GetDentalArchPoints(points);
    arch->SetDentalArchPoints(points);
  }
}

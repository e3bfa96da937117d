// Typed moves and step sizes of MoveToothFB.
#include <cmath>
#include <cstdio>

#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/NumberText.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "movement/MoveToothFB.h"

namespace {

// True for ids 9-16 and 25-32. On these teeth the first axis and the rotation angle change sign
// before use, while the second and third axes stay as they are.
bool IsMirroredQuadrant(ToothID id) { return (id >= 9 && id <= 16) || (id >= 25 && id <= 32); }

constexpr double kPi = 3.1415926;

// TransformVector applies the linear part only, so a translation in the transform has no effect on
// a direction. A scale would still change the length, which is why the callers take the unit
// vector afterwards.
CVector3d MapDirection(vtkLinearTransform* t, const CVector3d& d) {
  double out[3];
  t->TransformVector(d.Data(), out);
  return CVector3d(out);
}

// 0.1 becomes "0.100000". The longest finite double needs 317 characters in this format, so 512
// leaves room for the terminator.
std::string SixDecimals(double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

}  // namespace

// A typed or stepped move names a tooth; it acts only on the key tooth, since
// the primitives move the key tooth and its group with the named tooth's
// distance and axes.
ToothID MoveToothFB::TypedMoveTooth(int fdi) const {
  // An fdi of 0 stands for the selected tooth. The result is kNoTooth when the tooth does not
  // exist, is locked or is not the key tooth, and the callers then leave without moving anything.
  if (fdi == 0 && m_selectedToothId != kNoTooth) fdi = ToothIDToFDI(m_selectedToothId);
  const ToothID id = FDIToToothID(fdi);
  ToothObject* tooth = Tooth(id);
  if (!tooth || tooth->GetLockState() || id != GetKeyToothId()) return kNoTooth;
  return id;
}

// Runs after the last translation or turn of a move, because the pose recorded here must be the
// finished one.
void MoveToothFB::FinishTypedMove() {
  if (MouthObject* mouth = Mouth()) {
    mouth->PushMovementInfo();
    mouth->SaveEnvironmentStateBeforeClose();
  }
  Render();
}

void MoveToothFB::TranslateToothWithInputDistance(int fdi, ToothMoveType type) {
  const ToothID id = TypedMoveTooth(fdi);
  if (id == kNoTooth || type < TOOTH_MOVE_MESIAL || type > TOOTH_MOVE_INTRUSION) return;
  CoordinateSystem* cs = Tooth(id)->GetCoordinateSystem();
  const CVector3d axes[3] = {cs->GetAxis1(), cs->GetAxis2(), cs->GetAxis3()};
  // The types come in pairs, two per axis. An offset of 3 from TOOTH_MOVE_MESIAL gives index 1,
  // and being odd it takes the negative step.
  const int index = (type - TOOTH_MOVE_MESIAL) / 2;
  const double distance = (type - TOOTH_MOVE_MESIAL) % 2 == 0 ? m_toothTranslateStep : -m_toothTranslateStep;
  CVector3d direction = axes[index];
  if (index == 0 && IsMirroredQuadrant(id)) direction = -direction;
  // A refused translation leaves no history entry and no saved state.
  if (!TranslateTooth(direction.UnitVector(), distance)) return;
  FinishTypedMove();
}

// The typed value is the position to reach, not a step. Both types of a pair therefore do the same
// thing: they choose the axis, and the sign comes from the number.
void MoveToothFB::TranslateToothWithInputDistance(int fdi, ToothMoveType type, std::string text) {
  const double value = ParseNumberText(text);
  const ToothID id = TypedMoveTooth(fdi);
  if (id == kNoTooth || type < TOOTH_MOVE_MESIAL || type > TOOTH_MOVE_INTRUSION) return;
  CoordinateSystem* cs = Tooth(id)->GetCoordinateSystem();
  const CVector3d axes[3] = {cs->GetAxis1(), cs->GetAxis2(), cs->GetAxis3()};
  const int index = (type - TOOTH_MOVE_MESIAL) / 2;
  CVector3d axis = axes[index];
  if (index == 0 && IsMirroredQuadrant(id)) axis = -axis;
  // With 0.5 recorded and 0.2 typed, the tooth moves by -0.3 along the axis.
  const double distance = value - m_toothMoveInfo[id][index];
  if (!TranslateTooth(axis.UnitVector(), distance)) return;
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove({id});
  FinishTypedMove();
}

// Sets one of the three angles and keeps the other two at their recorded values. The pose is
// reached in two turns: tip and torque first, then rotation, which is measured on the pose the
// first turn left.
void MoveToothFB::RotateToothWithInputAngle(int fdi, ToothMoveType type, std::string text) {
  const ToothID id = TypedMoveTooth(fdi);
  if (id == kNoTooth) return;
  const double value = ParseNumberText(text);
  LOG_INFO("RotateToothWithInputAngle ", value, " ", type);
  if (!GetIsFBOpened() || m_isOpenToothAdjustFB) return;

  ToothObject* tooth = Tooth(id);
  ToothFeatureObject* feature = tooth->GetToothFeatureObject();
  double targets[3] = {m_toothMoveInfo[id][3], m_toothMoveInfo[id][4], m_toothMoveInfo[id][5]};
  // The type itself is the index into targets. Any type outside this range leaves all three
  // targets at their recorded values.
  if (type >= TOOTH_MOVE_TIP && type <= TOOTH_MOVE_ROTATION) targets[type] = value;
  const CVector3d reference = feature->GetAngleReferenceDirection();
  const double tTip = targets[0] + reference[0];
  const double tTorque = targets[1] + reference[1];
  double tRot = targets[2] + reference[2];
  if (IsMirroredQuadrant(id)) tRot = -tRot;

  vtkSmartPointer<vtkTransform> frame = CalculateLocalCoordinateSysForToothAngles(id);
  if (!frame) return;
  vtkSmartPointer<vtkTransform> back = vtkSmartPointer<vtkTransform>::New();
  // The matrix is copied into a second transform, so inverting it leaves frame intact; both
  // directions are needed for each turn.
  back->SetMatrix(frame->GetMatrix());
  back->Inverse();
  back->Update();
  CoordinateSystem* cs = tooth->GetCoordinateSystem();
  // Refreshes the transform on each call, since RotateTooth changes the pose between the two
  // turns.
  auto current = [cs] {
    cs->UpdateTransform();
    return cs->GetTransform();
  };

  // First turn: the FACC direction onto the wanted tip and torque.
  CVector3d f = MapDirection(frame, MapDirection(current(), feature->GetToothFACCDirection()).UnitVector());
  f.Unit();
  // The side to which a positive angle leans depends on the quadrant: x is positive for a positive
  // tip on ids 9-24 and for a negative tip on the others.
  const bool tipPositive = (id >= 9 && id <= 24) ? tTip > 0 : tTip < 0;
  const bool torquePositive = id <= 16 ? tTorque < 0 : tTorque > 0;
  // cos(90 - t) is sin(t), the share of a unit vector leaning by t degrees. On id 9, tip 10 and
  // torque 0 give x = 0.174, y = 0 and a third component of 0.985.
  double x = std::cos((90 - std::abs(tTip)) * kPi / 180);
  double y = std::cos((90 - std::abs(tTorque)) * kPi / 180);
  if (!(tipPositive || tTip == 0)) x = -x;
  if (!(torquePositive || tTorque == 0)) y = -y;
  // Two large angles can have no common unit vector: 60 and 60 give 0.75 + 0.75 = 1.5. The first
  // turn is then left out and the second still runs.
  if (x * x + y * y <= 1) {
    CVector3d w(x, y, std::sqrt(1 - (x * x + y * y)));
    w.Unit();
    const double a = CCommonMethod::AngleOfTwoVector(f, w);
    // The cross product is perpendicular to both directions, hence the axis that carries f onto w;
    // back takes it out of the angle frame for RotateTooth.
    const CVector3d axis = MapDirection(back, f.CrossVector(w)).UnitVector();
    if (a > 0 && axis.Length() > 0) RotateTooth(axis, a);
  }

  // Second turn: the reversed incisal edge onto the wanted rotation, about
  // the FACC direction.
  f = MapDirection(frame, MapDirection(current(), feature->GetToothFACCDirection()).UnitVector()).UnitVector();
  CVector3d e =
      MapDirection(frame, MapDirection(current(), -feature->GetToothEdgeDirection()).UnitVector()).UnitVector();
  const CVector3d P = GetArchTypeOfTooth(id) == kUpperArch ? CVector3d(1, 0, 0) : CVector3d(-1, 0, 0);
  CVector3d Q = P;
  if (std::abs(tRot) >= 1e-5) {
    const double r = tRot * kPi / 180;
    // Turns P in the xy plane: an upper tooth with tRot = 90 gets Q = (0, 1, 0).
    Q = CVector3d(P[0] * std::cos(r) - P[1] * std::sin(r), P[0] * std::sin(r) + P[1] * std::cos(r), P[2]);
  }
  CVector3d s;
  // Slides Q along z into the plane through the origin perpendicular to f. Both e and s should lie
  // in that plane, so that the turn runs about f and keeps the tip and torque just set. Without an
  // intersection Q itself is used.
  if (CCommonMethod::CalcIntersectionOfLineAdnPlane(f, CVector3d(), CVector3d(0, 0, 1), Q, s))
    s.Unit();
  else
    s = Q;
  const double b = CCommonMethod::AngleOfTwoVector(e, s);
  const CVector3d axis = MapDirection(back, e.CrossVector(s)).UnitVector();
  if (b > 0 && axis.Length() > 0) RotateTooth(axis, b);

  FinishTypedMove();
}

// A negative number falls back to 0.1; zero is accepted and kept.
void MoveToothFB::SetToothSpiningStep(std::string text) {
  const double value = ParseNumberText(text);
  m_toothSpiningStep = value < 0 ? 0.1 : value;
}

// A negative number falls back to 1.0; zero is accepted here too.
void MoveToothFB::SetToothTranslateStep(std::string text) {
  const double value = ParseNumberText(text);
  m_toothTranslateStep = value < 0 ? 1.0 : value;
}

void MoveToothFB::SetToothTransparency(std::string text) { m_toothTransparency = ParseNumberText(text); }

void MoveToothFB::GetToothMoveStep(std::string& spining, std::string& translate, std::string& transparency) const {
  spining = SixDecimals(m_toothSpiningStep);
  translate = SixDecimals(m_toothTranslateStep);
  transparency = SixDecimals(m_toothTransparency);
}

// Move information of MoveToothFB: translation components in each tooth's
// initial axes, angles in its angle frame, display texts, jaw lists and the
// moved flags.
#include <cmath>
#include <cstdio>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>

#include "arch/DentalArchObject.h"
#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/SamePose.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"
#include "movement/MoveToothFB.h"

namespace {

bool IsFinite(const CVector3d& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Quadrants 2 and 4, whose mesio-distal direction runs against the first axis.
bool IsMirroredQuadrant(ToothID id) { return (id >= 9 && id <= 16) || (id >= 25 && id <= 32); }

// Applies the shift as well as the turn; MapDirection leaves the shift out, as a direction has no
// position.
CVector3d MapPoint(vtkLinearTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

CVector3d MapDirection(vtkLinearTransform* t, const CVector3d& d) {
  double out[3];
  t->TransformVector(d.Data(), out);
  return CVector3d(out);
}

// The pose a measure is taken in: the given one or the tooth's current one.
vtkLinearTransform* PoseOf(ToothObject* tooth, vtkTransform* pose) {
  // The result is borrowed, not owned: it belongs to the caller's pose or to the tooth's
  // coordinate system.
  vtkTransform* t = pose ? pose : tooth->GetCoordinateSystem()->GetTransform().GetPointer();
  t->Update();
  return t;
}

}  // namespace

vtkSmartPointer<vtkTransform> MoveToothFB::CalculateLocalCoordinateSysForToothAngles(ToothID id) {
  if (id < 1 || id >= 36) return nullptr;
  ToothObject* tooth = Tooth(id);
  MouthObject* mouth = Mouth();
  if (!tooth || !mouth || !mouth->GetOcclusalPlaneData()) return nullptr;
  const OcclusalPlaneData* plane = mouth->GetOcclusalPlaneData();
  CVector3d n = plane->GetNormal();
  const CVector3d planeOrigin = plane->GetOrigin();
  // The length is tested before Unit divides by it, and a plane with unusable numbers gives no
  // frame at all.
  if (!IsFinite(n) || !IsFinite(planeOrigin) || n.Length() == 0.0) return nullptr;
  // Turned over for the upper jaw so that the frame's z axis points towards the crowns in both
  // jaws.
  if (GetArchTypeOfTooth(id) == kUpperArch) n = -n;
  n.Unit();

  // This is the stored point without the tooth's movement, so the frame stays put while the tooth
  // moves and angles from different poses can be compared.
  const CVector3d o = tooth->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN);
  double projected[3];
  // ProjectPoint expects a normal of length 1, which is why n is made a unit vector first.
  vtkPlane::ProjectPoint(o.Data(), planeOrigin.Data(), n.Data(), projected);

  ArchObject* arch = mouth->GetArchObject(GetArchTypeOfTooth(id));
  DentalArchObject* dental = arch ? arch->GetDentalArchObject() : nullptr;
  if (!dental) return nullptr;
  // A case loaded with a stored arch has no reference curve: the personal
  // curve gives the direction then.
  vtkPolyData* referenceCurve = dental->GetArchCurve(true);
  const bool useReference = referenceCurve && referenceCurve->GetNumberOfPoints() > 0;
  CVector3d t = -dental->GetArchDirectionAtPoint(CVector3d(projected), useReference);
  // Two cross products make the axes perpendicular. With n = (0, 0, 1) and t = (0.6, 0, 0.8), e
  // becomes (0, 1, 0) and t becomes (1, 0, 0): the part of t along the normal is dropped.
  CVector3d e = n.CrossVector(t);
  if (!IsFinite(e) || e.Length() < 1e-9) return nullptr;  // no direction, or one along the normal
  e.Unit();
  t = e.CrossVector(n).UnitVector();
  return CTransformAssistant::CreateToLocalTrans(o, t, e);
}

double* MoveToothFB::CalculateToothAngles(ToothID id, bool reference, double angles[3], double deltas[3],
                                          vtkTransform* pose) {
  vtkSmartPointer<vtkTransform> frame = CalculateLocalCoordinateSysForToothAngles(id);
  if (!frame) return nullptr;
  ToothObject* tooth = Tooth(id);
  ToothFeatureObject* feature = tooth->GetToothFeatureObject();
  // In reference mode this is zero, so the deltas equal the angles themselves.
  const CVector3d referenceAngles = reference ? CVector3d() : feature->GetAngleReferenceDirection();
  vtkLinearTransform* current = PoseOf(tooth, pose);

  CVector3d d = feature->GetToothFACCDirection();
  // Skipped in reference mode, which measures the tooth as it stood before any movement, whatever
  // pose is passed.
  if (!reference) d = MapDirection(current, d);
  d = MapDirection(frame, d.UnitVector()).UnitVector();
  const CVector3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

  // The double cross product is d without its x part, so the angle is how far d leans out of the
  // y-z plane. For d = (0.5, 0, 0.866) it is 30 degrees; the next line makes that -30 for tooth 3
  // and leaves it +30 for tooth 12.
  double tip = CCommonMethod::AngleOfTwoVector(d, X.CrossVector(d.CrossVector(X)));
  if ((id >= 9 && id <= 24) ? d[0] < 0 : d[0] > 0) tip = -tip;
  // The same construction with y removed gives the lean out of the x-z plane, with its own sign
  // rule by tooth id.
  double torque = CCommonMethod::AngleOfTwoVector(d, Y.CrossVector(d.CrossVector(Y)));
  if (id <= 16 ? d[1] > 0 : d[1] < 0) torque = -torque;

  CVector3d g = -feature->GetToothEdgeDirection();
  if (!reference) g = MapDirection(current, g);
  g = MapDirection(frame, g.UnitVector()).UnitVector();
  // Flattened into the x-y plane so that only the turn about the normal counts, not tip or torque.
  g = CVector3d(g[0], g[1], 0).UnitVector();
  const CVector3d P = GetArchTypeOfTooth(id) == kUpperArch ? X : -X;
  double rotation = CCommonMethod::AngleOfTwoVector(g, P);
  // The angle has no sign, so the side is read from the cross product. For an upper tooth with g =
  // (0.866, 0.5, 0), g x P points along -z and the result stays +30; a mirrored quadrant then
  // turns it into -30.
  if (CCommonMethod::AngleOfTwoVector(g.CrossVector(P), Z) < 90.0) rotation = -rotation;
  if (IsMirroredQuadrant(id)) rotation = -rotation;

  angles[0] = tip;
  angles[1] = torque;
  angles[2] = rotation;
  for (int k = 0; k < 3; ++k) deltas[k] = angles[k] - referenceAngles[k];
  // Stored only now, after the deltas are formed. A later call in normal mode subtracts it:
  // reference tip 5 and current tip 8 give a delta of 3.
  if (reference) feature->SetAngleReferenceDirection(CVector3d(angles));
  return angles;
}

void MoveToothFB::CalculateToothTranslationComponents(ToothID id, double out[6], vtkTransform* pose, bool store) {
  ToothObject* tooth = Tooth(id);
  if (!tooth) return;
  double numbers[6] = {0, 0, 0, 0, 0, 0};
  // Returns before the store step, so the last numbers kept for a pulled-out tooth are not
  // overwritten.
  if (tooth->GetIsPullOut()) {
    for (int k = 0; k < 6; ++k) out[k] = 0;
    return;
  }
  CoordinateSystem* cs = tooth->GetCoordinateSystem();
  // Measuring at the turning centre means that a pure turn about that point adds nothing to the
  // three distances.
  const CVector3d c0 = cs->GetPoint(m_rotateCenterType);
  const CVector3d c1 = MapPoint(PoseOf(tooth, pose), c0);
  vtkSmartPointer<vtkTransform> local = CTransformAssistant::CreateToLocalTrans(c0, cs->GetAxis1(), cs->GetAxis2());
  const CVector3d p0 = MapPoint(local, c0), p1 = MapPoint(local, c1);
  // The local frame starts at c0, so the length of p1 is the distance moved. Below the threshold
  // the tooth counts as unmoved and the distances stay zero.
  if (p1.Length() >= 1e-8) {
    const CVector3d shift = p1 - p0;
    for (int k = 0; k < 3; ++k) numbers[k] = shift[k];
    // Keeps the sign tied to the mesio-distal direction: 0.3 along the first axis is reported as
    // 0.3 for tooth 3 and as -0.3 for tooth 12.
    if (IsMirroredQuadrant(id)) numbers[0] = -numbers[0];
  }
  double angles[3], deltas[3];
  // Without an angle frame the three angles stay zero and the distances are still reported.
  if (CalculateToothAngles(id, false, angles, deltas, pose))
    for (int k = 0; k < 3; ++k) numbers[3 + k] = deltas[k];
  for (int k = 0; k < 6; ++k) {
    if (!std::isfinite(numbers[k])) numbers[k] = 0;  // never hand a NaN on
    out[k] = numbers[k];
  }
  // The table has 40 rows; an id outside them is measured but not kept.
  if (store && id >= 0 && id < 40)
    for (int k = 0; k < 6; ++k) m_toothMoveInfo[id][k] = numbers[k];
}

void MoveToothFB::GetToothMoveInfo(ToothID id, double out[6]) const {
  for (int k = 0; k < 6; ++k) out[k] = id >= 0 && id < 40 ? m_toothMoveInfo[id][k] : 0.0;
}

void MoveToothFB::MoveInfoToString(const double values[6], std::string texts[6], bool withSuffixes) {
  // Column 0 is for negative values, column 1 for positive ones. The literals are split after the
  // degree sign because D and B are hex digits and would be read as part of the escape.
  static const char* const kSuffixes[6][2] = {{"D", "M"},
                                              {"L", "B"},
                                              {"I", "E"},
                                              {"\xC2\xB0"
                                               "D",
                                               "\xC2\xB0"
                                               "M"},
                                              {"\xC2\xB0"
                                               "L",
                                               "\xC2\xB0"
                                               "B"},
                                              {"\xC2\xB0"
                                               "M",
                                               "\xC2\xB0"
                                               "D"}};
  for (int k = 0; k < 6; ++k) {
    double x = std::isfinite(values[k]) ? values[k] : 0.0;
    // Values this small become exactly zero, which prints as 0.00 with no sign or letter. Larger
    // ones are pushed 0.005 away from zero and then cut, not rounded: -1.237 becomes -1.242 and
    // prints as -1.24, or as 1.24D in the first column with suffixes.
    if (std::abs(x) <= 0.006)
      x = 0;
    else
      x += x > 0 ? 0.005 : -0.005;
    // Large enough for the biggest double, which %f prints with more than 300 digits.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", withSuffixes ? std::abs(x) : x);
    std::string text(buffer);
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point + 3 < text.size()) text.resize(point + 3);
    if (withSuffixes && x != 0) text += kSuffixes[k][x > 0 ? 1 : 0];
    texts[k] = AnsiToUtf8(text);
  }
}

// Texts and numbers in the record's field order (torque before tip).
void MoveToothFB::FillRecord(SingleToothMoveInfo& info, ToothID id, const double numbers[6], bool withSuffixes) {
  std::string texts[6];
  MoveInfoToString(numbers, texts, withSuffixes);
  info.toothNumber = ToothIDToFDI(id);
  info.mesioDistal = texts[0];
  info.labialLingual = texts[1];
  info.extrusionIntrusion = texts[2];
  info.torque = texts[4];
  info.tip = texts[3];
  info.rotation = texts[5];
  // Swaps the two middle angles to match the text fields: a tip of 2 in numbers[3] and a torque of
  // 7 in numbers[4] end up as values[3] = 7 and values[4] = 2.
  const int order[6] = {0, 1, 2, 4, 3, 5};
  for (int k = 0; k < 6; ++k) info.values[k] = numbers[order[k]];
}

SingleToothMoveInfo MoveToothFB::CalculateToothMoveInfo(ToothID id, bool notify) {
  SingleToothMoveInfo info;
  CalculateToothMoveInfo(info, id, notify);
  return info;
}

void MoveToothFB::CalculateToothMoveInfo(SingleToothMoveInfo& info, ToothID id, bool publish) {
  // Emptied first, so for kNoTooth the caller gets a blank record rather than old contents.
  info = SingleToothMoveInfo();
  if (id == kNoTooth) return;
  RefreshOpenFlags();
  double numbers[6] = {0, 0, 0, 0, 0, 0};
  CalculateToothTranslationComponents(id, numbers, nullptr, true);
  FillRecord(info, id, numbers, false);
  // Kept in the mouth whether or not it is published, with signed texts that carry no direction
  // letters.
  if (MouthObject* mouth = Mouth()) mouth->GetPreNodeMoveInfoRef(id) = info;
  if (!publish) return;
  if (!m_isOpenToothAdjustFB) {
    // Observers receive a pointer to the caller's record, which may be a short-lived local, so it
    // is good only during the call.
    if (m_isOpenTreatmentFB) NotifyObserver(SC_TOOTH_MOVE_INFO_IN_PLAN, &info);
    NotifyObserver(SC_TOOTH_MOVE_INFO, &info);
  } else {
    // While the coordinate-adjust block is open the figures are withheld and observers get the
    // null payload that also means cleared.
    NotifyObserver(SC_TOOTH_MOVE_INFO, nullptr);
  }
}

void MoveToothFB::GetTeethMoveInfo(ArchType arch, std::vector<SingleToothMoveInfo>& infos) {
  CollectTeethMoveInfo(arch, infos, false);
}

void MoveToothFB::SendTeethMoveInfo(ArchType arch, std::vector<SingleToothMoveInfo>& infos) {
  if (CollectTeethMoveInfo(arch, infos, true)) NotifyObserver(SC_TEETH_MOVE_INFO, &infos);
}

// Appends to infos without emptying it, so a caller that wants one jaw alone passes an empty list.
// The result tells whether the step allowed collecting: a jaw with no teeth to report still gives
// true, and SendTeethMoveInfo then sends an empty list.
bool MoveToothFB::CollectTeethMoveInfo(ArchType arch, std::vector<SingleToothMoveInfo>& infos, bool withSuffixes) {
  if (!m_functionBlockManager || m_functionBlockManager->GetOperateStep() <= 15) return false;
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = Tooth(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    double numbers[6] = {0, 0, 0, 0, 0, 0};
    // Storing is on, so merely asking for a list also refreshes the numbers that GetToothMoveInfo
    // returns.
    CalculateToothTranslationComponents(id, numbers, nullptr, true);
    SingleToothMoveInfo info;
    FillRecord(info, id, numbers, withSuffixes);
    infos.push_back(info);
  }
  return true;
}

void MoveToothFB::SetToothMovedFlag(ArchType arch, bool moved) {
  if (arch == kBothArch) {
    m_toothMovedFlag[0] = m_toothMovedFlag[1] = moved;
  } else if (arch == kUpperArch || arch == kLowerArch) {
    // The jaw value serves as the array index, so values other than the two jaws are ignored.
    m_toothMovedFlag[arch] = moved;
  }
}

// Works the answer out from the current poses instead of returning the stored flag.
bool MoveToothFB::GetToothMovedFlag(ArchType arch) {
  if (arch != kUpperArch && arch != kLowerArch) return false;
  bool moved = false;
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = Tooth(id);
    // Pulled-out teeth and those of a type other than 0 do not count as movement.
    if (!tooth || tooth->GetIsPullOut() || tooth->GetToothType() != 0) continue;
    // A key move and its way back leave a round-off, which moves nothing.
    if (!IsUnmovedPose(tooth->GetCoordinateSystem()->GetMatrix())) {
      moved = true;
      break;
    }
  }
  // Overwrites what OnTeethMove set: a jaw whose teeth were all brought back to their initial pose
  // goes from true to false here.
  m_toothMovedFlag[arch] = moved;
  return moved;
}

/*
 * Holds one jaw's arch as a short list of control points, with a spline curve sampled through
 * them. Points made from the teeth or given by callers go through SetDentalArchPoints, which
 * renews curve and mid plane together; several editing methods change the points alone. The
 * reference curve is a frozen copy of the personal one, used for nearest points and lengths.
 * Standard forms start as flat templates, are placed on the arch plane by molars and incisors, and
 * are cached by type, so the arch plane must exist before one is requested.
 */
#include "arch/DentalArchObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <vtkCellArray.h>
#include <vtkLinearTransform.h>
#include <vtkNew.h>
#include <vtkParametricFunctionSource.h>
#include <vtkParametricSpline.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/AlignTeeth.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace {

// Vectors shorter than this count as having no direction, which keeps Unit from dividing by almost
// nothing.
constexpr double kTinyLength = 1e-12;

// Scans all samples and returns the nearest, the first one on a tie. A null or empty curve gives
// -1, and so does a point with NaN coordinates, because no comparison with NaN succeeds.
vtkIdType ClosestIndex(vtkPolyData* curve, const CVector3d& point) {
  const vtkIdType n = curve && curve->GetPoints() ? curve->GetNumberOfPoints() : 0;
  vtkIdType closest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (vtkIdType k = 0; k < n; ++k) {
    const double d = (CVector3d(curve->GetPoint(k)) - point).Length();
    if (d < best) {
      best = d;
      closest = k;
    }
  }
  return closest;
}

// Snaps both points to their nearest samples and adds up the segments between them. The order of a
// and b does not matter, and two points with the same nearest sample are 0 apart.
double LengthAlong(vtkPolyData* curve, const CVector3d& a, const CVector3d& b) {
  if (!curve) return 0;
  const vtkIdType ia = ClosestIndex(curve, a), ib = ClosestIndex(curve, b);
  if (ia < 0 || ib < 0) return 0;
  double length = 0;
  for (vtkIdType k = std::min(ia, ib); k < std::max(ia, ib); ++k)
    length += (CVector3d(curve->GetPoint(k + 1)) - CVector3d(curve->GetPoint(k))).Length();
  return length;
}

// The normal may have any length. A zero or NaN normal leaves the point as it is.
CVector3d Project(const CVector3d& p, const CVector3d& origin, const CVector3d& normal) {
  const double length = normal.Length();
  if (!(length > 0)) return p;
  const CVector3d n = normal / length;
  return p - n * (p - origin).DotVector(n);
}

// The unit vector, or zero for a vector of (almost) no length.
CVector3d Unit(const CVector3d& v) { return v.Length() > kTinyLength ? v / v.Length() : CVector3d(); }

// Passes a null tooth on as a null feature, so callers can chain it with GetToothObject and test
// once.
ToothFeatureObject* FeatureOf(ToothObject* tooth) { return tooth ? tooth->GetToothFeatureObject() : nullptr; }

// The feature must not be null.
bool HasKey(ToothFeatureObject* feature, int key) { return feature->GetKeyPoints().count(key) != 0; }

// Template points (lateral, forward) of the standard forms, front at (0, 30).
constexpr double kTaperedUpper[][2] = {{-30, -40}, {-29.5, -20}, {-26.5, 0}, {-17, 20}, {-5, 29},
                                       {0, 30},    {12.5, 25},   {23, 10},   {28, -10}, {29.5, -20},
                                       {30, -25},  {30, -30},    {30, -35},  {30, -40}};
constexpr double kTaperedLower[][2] = {{-28, -40}, {-27.8, -20}, {-25, 0},   {-17.5, 20}, {-5, 29},
                                       {0, 30},    {12.5, 25},   {21.5, 10}, {27, -10},   {27.8, -20},
                                       {28, -25},  {28, -30},    {28, -35},  {28, -40}};
constexpr double kOvalUpper[][2] = {{-30.1, -35}, {-30, -15}, {-27, 5},   {-15, 25},    {0, 30},    {5, 29.5},
                                    {15, 25},     {22.8, 15}, {29.5, -5}, {30.02, -25}, {30.1, -35}};
constexpr double kOvalLower[][2] = {{-29.5, -30}, {-28, -10}, {-24, 10}, {-20, 17.5}, {-15, 24},  {0, 30},
                                    {5, 29.5},    {20, 17.5}, {26.5, 0}, {29, -20},   {29.5, -30}};
constexpr double kSquareUpper[][2] = {{-31.5, -25}, {-29.95, -5}, {-25, 15}, {-15, 26},   {0, 30},
                                      {5, 29.7},    {20, 21.5},   {28, 5},   {30.2, -15}, {31.5, -25}};
constexpr double kSquareLower[][2] = {{-29, -20}, {-27.1, 0},  {-20.5, 20}, {-5, 29.7}, {0, 30},
                                      {15.2, 25}, {25.19, 10}, {28.5, -10}, {29, -20}};

template <std::size_t N>
constexpr int CountOf(const double (&)[N][2]) {
  // The row count is taken from the array type, so a template can gain or lose rows without a
  // separate number to update.
  return static_cast<int>(N);
}

}  // namespace

DentalArchObject::DentalArchObject(ArchObject* arch)
    : m_ArchObject(arch), m_ArchType(arch ? arch->GetArchType() : kNoArch) {}

DentalArchObject::~DentalArchObject() = default;

// Returns null for a tooth that is not in the map, unlike operator[], which would add an entry.
ToothObject* DentalArchObject::GetToothObject(ToothID id) const {
  auto found = m_TeethMap.find(id);
  return found == m_TeethMap.end() ? nullptr : found->second;
}

// Without occlusal plane data the plane is horizontal, facing up the Y axis; OcclusalOrigin then
// puts it through the zero point.
CVector3d DentalArchObject::OcclusalNormal() const {
  return m_OcclusalPlaneData ? m_OcclusalPlaneData->GetNormal() : CVector3d(0, 1, 0);
}

CVector3d DentalArchObject::OcclusalOrigin() const {
  return m_OcclusalPlaneData ? m_OcclusalPlaneData->GetOrigin() : CVector3d();
}

// ---- control points and curves

void DentalArchObject::SetDentalArchPoints(const std::vector<CVector3d>& points) {
  if (points.empty()) {
    LOG_WARNING("no control points given; the arch is kept");
    return;
  }
  // Points and count are stored before the rebuild, because CreateArchCurve reads both.
  m_DentalArchPoints = points;
  m_DentalArchPointCount = static_cast<int>(points.size());
  RebuildPersonalCurve();
  const int n = m_DentalArchPointCount;
  m_MidPlane = vtkSmartPointer<vtkPlane>::New();
  // The plane stands at the middle control point and faces from the first towards the last: with 9
  // points the origin is point 4.
  m_MidPlane->SetOrigin(m_DentalArchPoints[n / 2].Data());
  m_MidPlane->SetNormal(Unit(m_DentalArchPoints[n - 1] - m_DentalArchPoints[0]).Data());
}

// Appends to the caller's list without clearing it. The smaller of count and list size is used, so
// the copy cannot run past the end.
void DentalArchObject::GetDentalArchPoints(std::vector<CVector3d>& points) const {
  const int count = std::min<int>(m_DentalArchPointCount, static_cast<int>(m_DentalArchPoints.size()));
  points.insert(points.end(), m_DentalArchPoints.begin(), m_DentalArchPoints.begin() + std::max(count, 0));
}

// Changes the one point only. The curve and mid plane keep their old shape until the curve is
// rebuilt or the whole list is set; an index outside the list is ignored.
void DentalArchObject::SetDentalArchPoint(CVector3d point, int index) {
  if (index < 0 || index >= static_cast<int>(m_DentalArchPoints.size())) return;
  m_DentalArchPoints[index] = point;
}

void DentalArchObject::RebuildPersonalCurve() {
  // Copies into the existing object, so whoever holds the curve's pointer sees the new shape.
  m_DentalArchCurve->DeepCopy(CreateArchCurve());
  m_DentalArchCurve->Modified();
}

vtkSmartPointer<vtkPolyData> DentalArchObject::CreateArchCurve() const {
  auto curve = vtkSmartPointer<vtkPolyData>::New();
  const int count = std::min<int>(m_DentalArchPointCount, static_cast<int>(m_DentalArchPoints.size()));
  if (count < 1) return curve;
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (int i = 0; i < count; ++i) points->InsertNextPoint(m_DentalArchPoints[i].Data());
  vtkNew<vtkParametricSpline> spline;
  spline->SetPoints(points);
  vtkNew<vtkParametricFunctionSource> source;
  source->SetParametricFunction(spline);
  // A resolution of R gives R + 1 samples along the spline, hence the minus one. The spline has a
  // single parameter, so V and W do not add samples.
  source->SetUResolution(kPersonalCurveSamples - 1);
  source->SetVResolution(kPersonalCurveSamples - 1);
  source->SetWResolution(kPersonalCurveSamples - 1);
  // Double samples, so that the curve meets its end points exactly.
  source->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
  source->Update();
  curve->DeepCopy(source->GetOutput());
  return curve;
}

// A deep copy, so later changes to the personal curve leave the reference as it was.
void DentalArchObject::FreezeReferenceCurve() {
  m_ReferenceArchCurve->DeepCopy(m_DentalArchCurve);
  m_ReferenceArchCurve->Modified();
}

// ---- queries

CVector3d DentalArchObject::GetClosestArchPoint(CVector3d point) const {
  // Answers with a sample of the reference curve, or the zero point while that curve is empty.
  const vtkIdType k = ClosestIndex(m_ReferenceArchCurve, point);
  return k < 0 ? CVector3d() : CVector3d(m_ReferenceArchCurve->GetPoint(k));
}

CVector3d DentalArchObject::GetArchDirectionAtPoint(CVector3d point, bool reference) const {
  vtkPolyData* curve = reference ? m_ReferenceArchCurve : m_DentalArchCurve;
  const vtkIdType n = curve && curve->GetPoints() ? curve->GetNumberOfPoints() : 0;
  if (n == 0) return CVector3d();
  // The point is brought onto the occlusal plane first, so its height above the arch does not sway
  // which sample is nearest.
  if (m_OcclusalPlaneData) point = Project(point, OcclusalOrigin(), OcclusalNormal());
  // A point of NaN coordinates is close to nothing.
  const vtkIdType closest = ClosestIndex(curve, point);
  if (closest < 0) return CVector3d();
  auto at = [curve](vtkIdType k) { return CVector3d(curve->GetPoint(k)); };
  CVector3d direction;
  // The direction spans two samples on either side, which smooths it, and runs towards the higher
  // index. Near an end only the inner side is used: with 100 samples, sample 50 takes 52 minus 48,
  // sample 1 takes 3 minus 1, and sample 99 takes 99 minus 97. A curve too short for either gives
  // zero.
  if (closest - 2 >= 0)
    direction = closest + 2 < n ? at(closest + 2) - at(closest - 2) : at(closest) - at(closest - 2);
  else if (closest + 2 < n)
    direction = at(closest + 2) - at(closest);
  else
    return CVector3d();
  return direction.UnitVector();
}

double DentalArchObject::GetReferenceArchLength(CVector3d a, CVector3d b) const {
  return LengthAlong(m_ReferenceArchCurve, a, b);
}

// Same measure as GetReferenceArchLength but on the current curve, so it changes with each edit of
// the arch.
double DentalArchObject::GetPersonalArchLength(CVector3d a, CVector3d b) const {
  return LengthAlong(m_DentalArchCurve, a, b);
}

// ---- generation and fitting

void DentalArchObject::UpdateDentalArch(bool initial) {
  ++m_updateCount;
  if (m_TeethMap.empty()) return;
  // A failed generation keeps the arch as it was: it is neither narrowed
  // again nor frozen.
  if (!GenerateDentalArch(initial)) return;
  if (!initial) return;
  // Only the initial run narrows the arch, by 10 for the upper jaw and 7 for the lower. The freeze
  // comes last, so the reference curve holds the narrowed shape.
  ScalePersonalArch(m_ArchType == kUpperArch ? -10 : -7);
  FreezeReferenceCurve();
}

// Takes one point for each usable tooth and lets AlignTeeth turn them into control points and a
// plane origin. Nothing is stored until enough control points have come back, so a false result
// means that arch and plane are unchanged.
bool DentalArchObject::GenerateDentalArch(bool initial) {
  std::map<int, CVector3d> archPoints;
  for (ToothID id : GetToothIDsOfArch(m_ArchType)) {
    ToothObject* tooth = GetToothObject(id);
    ToothFeatureObject* feature = FeatureOf(tooth);
    if (!feature) continue;
    const std::map<int, CVector3d>& keys = feature->GetKeyPoints();
    CVector3d point;
    if (!keys.empty()) {
      // Same order of choice as in the curve of Spee: 7, then 3, then the middle of 1 and 2, and
      // the long axis only for teeth without key points.
      if (keys.count(7))
        point = keys.at(7);
      else if (keys.count(3))
        point = keys.at(3);
      else if (keys.count(1) && keys.count(2))
        point = (keys.at(1) + keys.at(2)) * 0.5;
      else
        continue;
    } else if (feature->GetIsToothLongAxisExist()) {
      point = feature->GetPoint(0);
    } else {
      continue;
    }
    // After the initial run the tooth may be displayed away from its stored place. The actor's
    // user transform is applied so that the arch follows the displayed teeth; an actor without a
    // linear transform leaves the point as it is.
    if (!initial && tooth->GetToothActor()) {
      if (auto* user = vtkLinearTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform())) {
        double moved[3];
        user->TransformPoint(point.Data(), moved);
        point = CVector3d(moved);
      }
    }
    archPoints[id] = point;
  }

  const CVector3d normal = OcclusalNormal();
  CVector3d origin;
  std::vector<CVector3d> control =
      AlignTeeth(m_ArchType).CalcPersonalDentalArchControlPoints(archPoints, normal, origin);
  if (control.size() < 4) {
    LOG_WARNING(archPoints.size(), " arch points give no arch; the arch is kept");
    return false;
  }
  // An existing plane object is updated in place, so its holders see the new position.
  if (!m_ArchPlane) m_ArchPlane = vtkSmartPointer<vtkPlane>::New();
  m_ArchPlane->SetOrigin(origin.Data());
  m_ArchPlane->SetNormal(normal.Data());
  SetDentalArchPoints(control);
  return true;
}

// Turns the normal to unit length and to the jaw's side: away from +Y for the upper jaw, towards
// it for the lower. An upper normal at 30 degrees to +Y is flipped to 150. A plane without a
// normal is reported with false and left untouched.
bool DentalArchObject::OrientArchPlane(vtkPlane* plane) const {
  CVector3d normal(plane->GetNormal());
  if (!(normal.Length() > 0)) return false;
  const double angle = CCommonMethod::AngleOfTwoVector(normal, CVector3d(0, 1, 0));
  if (m_ArchType == kUpperArch ? angle < 90 : angle >= 90) normal = -normal;
  plane->SetNormal(normal.UnitVector().Data());
  return true;
}

// Fits a plane through the long-axis points of the teeth with digits 4, 5 and 6. The incisors 1
// and 2 are added only when those give fewer than the three points a plane needs.
void DentalArchObject::FitOcclusalPlane() {
  if (m_TeethMap.empty()) return;
  auto collect = [this](std::initializer_list<int> digits, std::vector<CVector3d>& points) {
    for (const auto& entry : m_TeethMap) {
      ToothFeatureObject* feature = FeatureOf(entry.second);
      if (!feature) continue;
      const int digit = ToothIDToFDI(entry.first) % 10;
      if (std::find(digits.begin(), digits.end(), digit) != digits.end()) points.push_back(feature->GetPoint(0));
    }
  };
  std::vector<CVector3d> points;
  collect({4, 5, 6}, points);
  if (points.size() < 3) collect({1, 2}, points);
  if (points.size() < 3) {
    LOG_WARNING(points.size(), " posterior and incisor points give no plane; the arch plane is kept");
    return;
  }
  const CVector3d normal = CCommonMethod::cvFitPlane(points);
  CVector3d centre;
  for (const CVector3d& p : points) centre = centre + p;
  centre = centre / static_cast<double>(points.size());
  // Built as a separate plane, so the current one survives if the normal proves unusable.
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(centre.Data());
  plane->SetNormal(normal.Data());
  if (!OrientArchPlane(plane)) {
    LOG_WARNING("the posterior points give no plane normal; the arch plane is kept");
    return;
  }
  m_ArchPlane = plane;
}

void DentalArchObject::SetArchPlane(vtkSmartPointer<vtkPlane> plane) {
  if (!plane) return;
  // Orients the caller's own object, which is then shared with this arch and not copied.
  OrientArchPlane(plane);
  m_ArchPlane = plane;
}

// Widens the arch by delta, or narrows it when delta is negative. Points move only along the
// lateral axis, in proportion to their distance from the centre, so the front hardly shifts and
// the ends move most.
void DentalArchObject::ScalePersonalArch(double delta) {
  const int n = std::min<int>(m_DentalArchPointCount, static_cast<int>(m_DentalArchPoints.size()));
  if (n < 3) {
    LOG_WARNING(n, " control points cannot be widened");
    return;
  }
  const CVector3d p0 = m_DentalArchPoints[0], pm = m_DentalArchPoints[n / 2], pn = m_DentalArchPoints[n - 1];
  // Three points in line span no plane, so the normal comes out as zero and the arch is kept.
  const CVector3d normal = Unit(Unit(p0 - pm).CrossVector(Unit(pn - pm)));
  const float span = static_cast<float>((p0 - pn).Length());
  if (!(span > 0) || normal.Length() == 0) {
    LOG_WARNING("the arch ends meet or lie in line with its front; the width is kept");
    return;
  }
  const CVector3d middle = (p0 + pn) * 0.5;
  CVector3d forward = Unit(pm - middle);
  const CVector3d lateral = Unit(forward.CrossVector(normal));
  const CVector3d centre = (middle + pm) * 0.5;
  // An arch 60 wide with delta -10 gets k = 50 / 60. An end 30 to the side lands at 25, so a
  // symmetric arch loses 5 on each side.
  const float k = (span + static_cast<float>(delta)) / span;
  // A stretch along the lateral axis about the centre; the forward and
  // normal coordinates stay.
  std::vector<CVector3d> points(m_DentalArchPoints.begin(), m_DentalArchPoints.begin() + n);
  for (CVector3d& p : points) p = p + lateral * ((static_cast<double>(k) - 1.0) * (p - centre).DotVector(lateral));
  SetDentalArchPoints(points);
}

// Lays the given points on the arch plane and turns them to face the way the teeth face. Only the
// caller's list changes; the arch takes it over when the list is passed to SetDentalArchPoints.
// Each early return leaves the list as far as it got, usually projected but not turned.
void DentalArchObject::SetDentalArchFromAI(std::vector<CVector3d>& points) const {
  if (points.empty()) return;
  if (!m_ArchPlane) {
    LOG_WARNING("no arch plane yet; the service's arch is taken as it is");
    return;
  }
  const CVector3d origin(m_ArchPlane->GetOrigin()), normal = Unit(CVector3d(m_ArchPlane->GetNormal()));
  for (CVector3d& p : points) p = Project(p, origin, normal);

  // The front point between the central incisors.
  ToothFeatureObject* left = FeatureOf(GetToothObject(m_ArchType == kUpperArch ? 8 : 25));
  ToothFeatureObject* right = FeatureOf(GetToothObject(m_ArchType == kUpperArch ? 9 : 24));
  if (!left || !right) {
    LOG_WARNING("a central incisor is missing; the service's arch is only projected");
    return;
  }
  // Both incisors use the same kind of point. Mixing a key point on one side with an edge middle
  // on the other would pull the front off centre.
  const bool mesio = HasKey(left, 1) && HasKey(right, 1);
  CVector3d front = mesio ? (left->GetKeyPoints().at(1) + right->GetKeyPoints().at(1)) * 0.5
                          : (left->GetToothEdgeMiddlePoint() + right->GetToothEdgeMiddlePoint()) * 0.5;

  // The rearmost complete pair.
  ToothFeatureObject* rearLeft = nullptr;
  ToothFeatureObject* rearRight = nullptr;
  // Walks from the back towards the front through ids that mirror each other: 2 and 15, 3 and 14,
  // and so on for the upper jaw, 18 and 31 onwards for the lower.
  for (ToothID a = m_ArchType == kUpperArch ? 2 : 18, b = m_ArchType == kUpperArch ? 15 : 31; a < b; ++a, --b) {
    rearLeft = FeatureOf(GetToothObject(a));
    rearRight = FeatureOf(GetToothObject(b));
    if (rearLeft && rearRight) break;
    // Cleared so that half a pair is not mistaken for a match after the loop.
    rearLeft = rearRight = nullptr;
  }
  if (!rearLeft) {
    LOG_WARNING("no complete tooth pair; the service's arch is only projected");
    return;
  }
  const bool mesioLip = HasKey(rearLeft, 5) && HasKey(rearRight, 5);
  CVector3d li = mesioLip ? rearLeft->GetKeyPoints().at(5) : rearLeft->GetToothEdgeMiddlePoint();
  CVector3d ri = mesioLip ? rearRight->GetKeyPoints().at(5) : rearRight->GetToothEdgeMiddlePoint();
  front = Project(front, origin, normal);
  li = Project(li, origin, normal);
  ri = Project(ri, origin, normal);
  auto inPlane = [&normal](const CVector3d& v) { return v - normal * v.DotVector(normal); };

  // The mean of the two unit vectors from the rear teeth to the front halves the angle between
  // them and so points forward. The same is done below with the ends and middle of the given
  // points, which makes the two directions comparable.
  const CVector3d teeth = Unit(inPlane(Unit((Unit(front - li) + Unit(front - ri)) * 0.5)));
  const int n = static_cast<int>(points.size());
  const CVector3d mid = points[n / 2];
  const CVector3d service = Unit(inPlane(Unit((Unit(mid - points[n - 1]) + Unit(mid - points[0])) * 0.5)));
  if (teeth.Length() == 0 || service.Length() == 0) {
    LOG_WARNING("no direction between the teeth or along the service's arch; it is only projected");
    return;
  }
  const double angle = CCommonMethod::AngleOfTwoVector(service, teeth);
  const CVector3d axis = service.CrossVector(teeth);
  // Directions in line with each other give no axis to turn about, so the points stay as
  // projected.
  if (!(axis.Length() > kTinyLength)) return;
  vtkNew<vtkTransform> turn;
  // In post-multiply order the steps run as written: the middle point goes to the origin, the turn
  // happens there, and the point returns. The middle point itself therefore stays in place.
  turn->PostMultiply();
  turn->Translate((-mid).Data());
  turn->RotateWXYZ(angle, axis.Data());
  turn->Translate(mid.Data());
  for (CVector3d& p : points) {
    double moved[3];
    turn->TransformPoint(p.Data(), moved);
    p = CVector3d(moved);
  }
}

// Changes the control points only; the curve and mid plane are not renewed here.
void DentalArchObject::ProjectControlPointsOnOcclusalPlane() {
  const int n = std::min<int>(m_DentalArchPointCount, static_cast<int>(m_DentalArchPoints.size()));
  for (int i = 0; i < n; ++i)
    m_DentalArchPoints[i] = Project(m_DentalArchPoints[i], OcclusalOrigin(), OcclusalNormal());
}

// Adds points behind an arch that has exactly two; any other count is left alone.
void DentalArchObject::ExtendTwoPointArch() {
  if (m_DentalArchPointCount != 2 || m_DentalArchPoints.size() != 2) return;
  const CVector3d p0 = m_DentalArchPoints[0], p1 = m_DentalArchPoints[1];
  const CVector3d d = Unit(p0 - p1), n = Unit(OcclusalNormal());
  const CVector3d l = Unit(d.CrossVector(n));
  // The share of 0.3 along the line between the points makes each extension lean about 17 degrees
  // away from the other, so the arch opens backwards.
  const CVector3d out0 = Unit(l + d * 0.3), out1 = Unit(l - d * 0.3);
  for (const CVector3d& p : {p0 + out0 * 10, p1 + out1 * 10, p0 + out0 * 30, p1 + out1 * 30})
    m_DentalArchPoints.push_back(Project(p, OcclusalOrigin(), n));
  m_DentalArchPointCount = static_cast<int>(m_DentalArchPoints.size());
  RebuildPersonalCurve();
}

// Resets points 0 and 4 from the teeth. The first molar pair that has both mesial neighbours
// decides, starting with 3 and 14 or 19 and 30 and going back. Only the points change; the curve
// follows at the next rebuild.
bool DentalArchObject::ExtendArchEnds(vtkPlane* plane) {
  if (!plane || m_DentalArchPointCount < 5 || m_DentalArchPoints.size() < 5) return false;
  const CVector3d origin(plane->GetOrigin()), normal(plane->GetNormal());
  const bool upper = m_ArchType == kUpperArch;
  const ToothID lowest = upper ? 1 : 17;
  // From the first molars distally; the neighbour pair is one step mesial.
  for (ToothID a = upper ? 3 : 19, b = upper ? 14 : 30; a >= lowest; --a, ++b) {
    ToothFeatureObject* back[2] = {FeatureOf(GetToothObject(a)), FeatureOf(GetToothObject(b))};
    ToothFeatureObject* front[2] = {FeatureOf(GetToothObject(a + 1)), FeatureOf(GetToothObject(b - 1))};
    if (!back[0] || !back[1] || !front[0] || !front[1]) continue;
    for (int side = 0; side < 2; ++side) {
      const CVector3d from = Project(front[side]->GetToothEdgeMiddlePoint(), origin, normal);
      const CVector3d to = Project(back[side]->GetToothEdgeMiddlePoint(), origin, normal);
      // The end lies 25 from the neighbour, on the line through the molar, however far apart the
      // two teeth are.
      m_DentalArchPoints[side == 0 ? 0 : 4] = from + Unit(to - from) * 25.0;
    }
    return true;
  }
  LOG_WARNING("no molar pair with its neighbours; the arch ends are kept");
  return false;
}

// Uses the first complete pair, from the first molars backwards, and averages the first edge end
// points after laying them on the plane. When false is returned, midpoint has not been written.
bool DentalArchObject::GetMolarMidpoint(ArchType arch, vtkPlane* plane, CVector3d& midpoint) const {
  if (!plane) return false;
  const bool upper = arch == kUpperArch;
  const ToothID lowest = upper ? 1 : 17;
  for (ToothID a = upper ? 3 : 19, b = upper ? 14 : 30; a >= lowest; --a, ++b) {
    ToothFeatureObject* left = FeatureOf(GetToothObject(a));
    ToothFeatureObject* right = FeatureOf(GetToothObject(b));
    if (!left || !right) continue;
    const CVector3d origin(plane->GetOrigin()), normal(plane->GetNormal());
    const CVector3d leftPoint = left->GetEdgeLineTwoEndPoints()[0];
    const CVector3d rightPoint = right->GetEdgeLineTwoEndPoints()[0];
    midpoint = (Project(leftPoint, origin, normal) + Project(rightPoint, origin, normal)) * 0.5;
    LOG_INFO("leftPoint=", leftPoint[0], " ", leftPoint[1], " ", leftPoint[2]);
    LOG_INFO("midpoint=", midpoint[0], " ", midpoint[1], " ", midpoint[2]);
    return true;
  }
  LOG_WARNING("no molar pair");
  return false;
}

vtkSmartPointer<vtkPolyData> DentalArchObject::CreateCirclePolyData(const CVector3d& centre, double radius,
                                                                    vtkPlane* plane) {
  auto circle = vtkSmartPointer<vtkPolyData>::New();
  const CVector3d normal = Unit(CVector3d(plane->GetNormal()));
  if (normal.Length() == 0) return circle;
  // Two in-plane axes of the circle.
  CVector3d u = Unit(normal.CrossVector(CVector3d(1, 0, 0)));
  // A normal along X has no cross product with X, so Y is used there.
  if (u.Length() == 0) u = Unit(normal.CrossVector(CVector3d(0, 1, 0)));
  const CVector3d v = normal.CrossVector(u);
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  const CVector3d origin(plane->GetOrigin());
  // One sample for each degree and no cells, since the circle serves as a set of points to search.
  // At radius 25 neighbouring samples lie about 0.44 apart, which bounds the precision of a hit.
  for (int step = 0; step < 360; ++step) {
    const double angle = step * 3.1415926 / 180;
    const CVector3d p = centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle));
    points->InsertNextPoint(Project(p, origin, normal).Data());
  }
  circle->SetPoints(points);
  return circle;
}

// Moves the front control point onto a circle around the middle of the molars' mesial neighbours,
// with a radius that reaches the given point. The first molar pair with both neighbours is used;
// without one, nothing changes. The curve is not rebuilt here.
bool DentalArchObject::AdjustArchToCircle(ArchType arch, vtkPlane* plane, const CVector3d& point) {
  if (!plane || m_DentalArchPoints.size() < 3) return false;
  const CVector3d origin(plane->GetOrigin()), normal = Unit(CVector3d(plane->GetNormal()));
  if (normal.Length() == 0) return false;
  const bool upper = arch == kUpperArch;
  const ToothID lowest = upper ? 1 : 17;
  for (ToothID a = upper ? 3 : 19, b = upper ? 14 : 30; a >= lowest; --a, ++b) {
    ToothFeatureObject* back[2] = {FeatureOf(GetToothObject(a)), FeatureOf(GetToothObject(b))};
    ToothFeatureObject* front[2] = {FeatureOf(GetToothObject(a + 1)), FeatureOf(GetToothObject(b - 1))};
    if (!back[0] || !back[1] || !front[0] || !front[1]) continue;
    CVector3d rear[2], fore[2];
    for (int side = 0; side < 2; ++side) {
      rear[side] = Project(back[side]->GetToothEdgeMiddlePoint(), origin, normal);
      fore[side] = Project(front[side]->GetToothEdgeMiddlePoint(), origin, normal);
    }
    const CVector3d centre = (fore[0] + fore[1]) * 0.5;
    const double radius = (Project(point, origin, normal) - centre).Length();
    vtkSmartPointer<vtkPolyData> circle = CreateCirclePolyData(centre, radius, plane);
    // The circle sample nearest the line from q along d, ahead of q.
    auto meet = [&circle](const CVector3d& q, const CVector3d& d) {
      CVector3d best = q;
      double closest = std::numeric_limits<double>::infinity();
      for (vtkIdType k = 0; k < circle->GetNumberOfPoints(); ++k) {
        const CVector3d s(circle->GetPoint(k));
        const double along = (s - q).DotVector(d);
        // Samples behind q are skipped, because the line would otherwise meet the circle on both
        // sides. If none lies ahead, q itself is returned.
        if (along <= 0) continue;
        const double off = (s - q - d * along).Length();
        if (off < closest) {
          closest = off;
          best = s;
        }
      }
      return best;
    };
    const CVector3d across = Unit(fore[1] - fore[0]);
    CVector3d forward = Unit(normal.CrossVector(across));
    // The sign of the cross product depends on the normal's side, so the direction is turned to
    // lead from the rear teeth to the front pair.
    if (forward.DotVector(centre - (rear[0] + rear[1]) * 0.5) < 0) forward = -forward;
    const CVector3d leftDirection = Unit(fore[0] - rear[0]), rightDirection = Unit(fore[1] - rear[1]);
    const CVector3d left = meet(fore[0], leftDirection), right = meet(fore[1], rightDirection);
    // Slopes of the two extensions against the front pair's line.
    auto slope = [&across, &forward](const CVector3d& d) {
      const double x = d.DotVector(across);
      return x != 0 ? d.DotVector(forward) / x : std::numeric_limits<double>::infinity();
    };
    const double leftSlope = slope(leftDirection), rightSlope = slope(rightDirection);
    LOG_INFO("leftIntersectionPoint=", left[0], " ", left[1], " ", left[2]);
    LOG_INFO("rightIntersectionPoint=", right[0], " ", right[1], " ", right[2]);
    LOG_INFO("leftSlope=", leftSlope);
    LOG_INFO("rightSlope=", rightSlope);
    LOG_INFO(leftSlope > rightSlope ? "leftSlope > rightSlope" : "leftSlope <= rightSlope");
    const CVector3d emboss = meet(centre, forward);
    LOG_INFO("embossIntersection=", emboss[0], " ", emboss[1], " ", emboss[2]);
    m_DentalArchPoints[2] = emboss;
    return true;
  }
  LOG_WARNING("no molar pair with its neighbours; the arch is kept");
  return false;
}

// Samples a cubic from a to b that leaves a along ta and arrives at b along tb, 101 points with
// both ends included. Halfway the weights are 0.5, 0.5, 0.125 and -0.125, so longer tangents push
// the middle further from the chord.
std::vector<CVector3d> DentalArchObject::FitHermiteSegment(const CVector3d& a, const CVector3d& b, const CVector3d& ta,
                                                           const CVector3d& tb) {
  std::vector<CVector3d> samples;
  for (int step = 0; step <= 100; ++step) {
    const double t = step / 100.0, t2 = t * t, t3 = t2 * t;
    // Rows (2, -2, 1, 1), (-3, 3, -2, -1), (0, 0, 1, 0), (1, 0, 0, 0) of the basis.
    const double ha = 2 * t3 - 3 * t2 + 1, hb = -2 * t3 + 3 * t2, hta = t3 - 2 * t2 + t, htb = t3 - t2;
    samples.push_back(a * ha + b * hb + ta * hta + tb * htb);
  }
  return samples;
}

// Joins three pieces into one line: a side spline, a fitted front from point 1 through the area of
// point 2 to point 3, and the other side spline. Exactly nine control points are needed, because
// the pieces address them by fixed index. The control points themselves are projected on the
// occlusal plane in the process.
vtkSmartPointer<vtkPolyData> DentalArchObject::BuildSegmentedArchCurve() {
  auto result = vtkSmartPointer<vtkPolyData>::New();
  if (m_DentalArchPointCount != 9 || m_DentalArchPoints.size() != 9) {
    LOG_WARNING(m_DentalArchPointCount, " control points: the segmented arch needs nine");
    return result;
  }
  ProjectControlPointsOnOcclusalPlane();
  const std::vector<CVector3d>& p = m_DentalArchPoints;
  const CVector3d origin = OcclusalOrigin(), normal = OcclusalNormal();

  // The front: tangents grown or shrunk by 1 per pass until the segment
  // passes within 1 of point 2.
  const CVector3d d1 = Unit(p[1] - p[5]), d3 = Unit(p[6] - p[3]);
  const CVector3d chordMiddle = (p[1] + p[3]) * 0.5, outward = Unit(p[2] - chordMiddle);
  double scale = m_ArchType == kUpperArch ? 65 : 45;
  std::vector<CVector3d> front;
  // The middle of the segment shifts by a length of at most 0.25 for each step of scale, so the
  // search moves gently. After 100 passes the last segment is taken even if it is not within 1.
  for (int pass = 0; pass < 100; ++pass) {
    front = FitHermiteSegment(p[1], p[3], d1 * scale, d3 * scale);
    double nearest = std::numeric_limits<double>::infinity();
    double reach = -std::numeric_limits<double>::infinity();
    for (const CVector3d& q : front) {
      nearest = std::min(nearest, (q - p[2]).Length());
      reach = std::max(reach, (q - chordMiddle).DotVector(outward));
    }
    if (nearest <= 1) break;
    // Longer tangents bulge the segment further out.
    const double beyond = (p[2] - chordMiddle).DotVector(outward);
    scale += reach < beyond ? 1 : -1;
  }

  auto side = [&](std::initializer_list<int> ids) {
    vtkNew<vtkPoints> knots;
    knots->SetDataTypeToDouble();
    for (int id : ids) knots->InsertNextPoint(p[id].Data());
    vtkNew<vtkParametricSpline> spline;
    spline->SetPoints(knots);
    std::vector<CVector3d> samples;
    for (int step = 0; step <= 100; ++step) {
      // The spline is read over its whole range from 0 to 1, so the first and last samples are the
      // end knots.
      double u[3] = {step / 100.0, 0, 0}, at[3], du[9];
      spline->Evaluate(u, at, du);
      samples.emplace_back(at);
    }
    return samples;
  };
  std::vector<CVector3d> first = side({1, 5, 0, 7});
  // Reversed to run 7, 0, 5, 1, so that it ends where the front begins. The three parts of 101
  // samples make 303 points in order, with points 1 and 3 each appearing twice at the joints.
  std::reverse(first.begin(), first.end());
  std::vector<CVector3d> last = side({3, 6, 4, 8});

  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (std::vector<CVector3d>* part : {&first, &front, &last})
    for (const CVector3d& q : *part) points->InsertNextPoint(Project(q, origin, normal).Data());
  vtkNew<vtkCellArray> line;
  // All samples form a single polyline cell; the cell's size has to be given before its point ids.
  line->InsertNextCell(points->GetNumberOfPoints());
  for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) line->InsertCellPoint(k);
  result->SetPoints(points);
  result->SetLines(line);
  return result;
}

// Side 1 overwrites point 1 with the mirror image of point 3, side 2 the reverse. The mirror is
// the line through a and b: with the Y axis as that line, (20, 5, 2) becomes (-20, 5, -2). If a
// and b coincide, there is no line and nothing changes.
void DentalArchObject::MirrorControlPoint(int side, const CVector3d& a, const CVector3d& b) {
  if (side != 1 && side != 2) return;
  if (m_DentalArchPoints.size() < 4) return;
  const CVector3d d = Unit(b - a);
  if (d.Length() == 0) return;
  const CVector3d source = m_DentalArchPoints[side == 1 ? 3 : 1];
  const CVector3d foot = a + d * (source - a).DotVector(d);
  m_DentalArchPoints[side == 1 ? 1 : 3] = foot * 2.0 - source;
}

// ---- standard forms

bool DentalArchObject::FindEdgePair(ToothID first, ToothID second, int step, CVector3d& a, CVector3d& b) const {
  const std::vector<ToothID>& jaw = GetToothIDsOfArch(m_ArchType);
  if (jaw.empty()) return false;
  const ToothID low = *std::min_element(jaw.begin(), jaw.end()), high = *std::max_element(jaw.begin(), jaw.end());
  for (; first >= low && second <= high && first != second; first += step, second -= step) {
    ToothFeatureObject* fa = FeatureOf(GetToothObject(first));
    ToothFeatureObject* fb = FeatureOf(GetToothObject(second));
    if (fa && fb) {
      a = fa->GetToothEdgeMiddlePoint();
      b = fb->GetToothEdgeMiddlePoint();
      return true;
    }
  }
  return false;
}

// Samples a template in the plane z = 0 and stores it in the cache still unplaced.
// GetStandardDentalArch takes that entry out again until the form stands on the teeth.
vtkSmartPointer<vtkPolyData> DentalArchObject::BuildTemplate(DentalArchType type, const double (*xy)[2], int count) {
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (int i = 0; i < count; ++i) points->InsertNextPoint(xy[i][0], xy[i][1], 0.0);
  vtkNew<vtkParametricSpline> spline;
  spline->SetPoints(points);
  vtkNew<vtkParametricFunctionSource> source;
  source->SetParametricFunction(spline);
  source->SetUResolution(kStandardCurveSamples - 1);
  source->SetVResolution(kStandardCurveSamples - 1);
  source->SetWResolution(kStandardCurveSamples - 1);
  source->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
  source->Update();
  auto curve = vtkSmartPointer<vtkPolyData>::New();
  curve->DeepCopy(source->GetOutput());
  m_StandardArchCache[type] = curve;
  return curve;
}

vtkSmartPointer<vtkPolyData> DentalArchObject::BuildTaperedArch() {
  return m_ArchType == kUpperArch ? BuildTemplate(kTaperedDentalArch, kTaperedUpper, CountOf(kTaperedUpper))
                                  : BuildTemplate(kTaperedDentalArch, kTaperedLower, CountOf(kTaperedLower));
}

vtkSmartPointer<vtkPolyData> DentalArchObject::BuildOvalArch() {
  return m_ArchType == kUpperArch ? BuildTemplate(kOvalDentalArch, kOvalUpper, CountOf(kOvalUpper))
                                  : BuildTemplate(kOvalDentalArch, kOvalLower, CountOf(kOvalLower));
}

vtkSmartPointer<vtkPolyData> DentalArchObject::BuildSquareArch() {
  return m_ArchType == kUpperArch ? BuildTemplate(kSquareDentalArch, kSquareUpper, CountOf(kSquareUpper))
                                  : BuildTemplate(kSquareDentalArch, kSquareLower, CountOf(kSquareLower));
}

// An unknown type gives null, which PlaceStandardArch turns down.
vtkSmartPointer<vtkPolyData> DentalArchObject::BuildStandardArch(int type) {
  switch (type) {
    case kTaperedDentalArch:
      return BuildTaperedArch();
    case kOvalDentalArch:
      return BuildOvalArch();
    case kSquareDentalArch:
      return BuildSquareArch();
    default:
      return nullptr;
  }
}

// Moves a flat template onto the arch plane, its front at the incisors and its forward axis
// leading there from the molars. It also stores the front point and both axes, which the later
// width changes stretch along. It returns false, with the curve untouched, when the plane, a pair
// or a direction is lacking.
bool DentalArchObject::PlaceStandardArch(vtkPolyData* curve, CVector3d& front, CVector3d& forward) {
  if (!curve || !curve->GetPoints() || !m_ArchPlane) return false;
  const bool upper = m_ArchType == kUpperArch;
  CVector3d h, g, i1, i2;
  if (!FindEdgePair(upper ? 3 : 19, upper ? 14 : 30, -1, h, g) ||
      !FindEdgePair(upper ? 8 : 24, upper ? 9 : 25, -1, i1, i2))
    return false;
  const CVector3d origin(m_ArchPlane->GetOrigin()), normal = Unit(CVector3d(m_ArchPlane->GetNormal()));
  h = Project(h, origin, normal);
  g = Project(g, origin, normal);
  const CVector3d c = Project((i1 + i2) * 0.5, origin, normal);
  const CVector3d toFront = c - (h + g) * 0.5;
  // The part along the normal is removed, so the forward axis lies in the plane even after
  // rounding.
  const CVector3d s = Unit(toFront - normal * toFront.DotVector(normal));
  const CVector3d l = Unit(-(s.CrossVector(normal)));
  if (s.Length() == 0 || l.Length() == 0) return false;
  m_StandardForward = s;
  m_StandardLateral = l;
  m_StandardFront = c;
  front = c;
  forward = s;

  const CVector3d templateFront(0, 30, 0);
  vtkSmartPointer<vtkTransform> pose =
      CTransformAssistant::CreatePoseTransfrom(templateFront, CVector3d(1, 0, 0), CVector3d(0, 1, 0), c, l, s);
  double t[3];
  pose->TransformPoint(templateFront.Data(), t);
  // The offset left after the pose is added to each point, so the template front lands on c
  // exactly and not just nearly.
  const CVector3d shift = c - CVector3d(t);
  vtkPoints* points = curve->GetPoints();
  for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) {
    double placed[3];
    pose->TransformPoint(points->GetPoint(k), placed);
    points->SetPoint(k, (CVector3d(placed) + shift).Data());
  }
  // SetPoint does not mark the data as changed, so this is done by hand once at the end.
  points->Modified();
  curve->Modified();
  return true;
}

// Stretches the cached form of the current type sideways until its width at the molars equals that
// of the teeth. It uses the axes stored by PlaceStandardArch, so the form must be placed and
// cached first.
void DentalArchObject::FitStandardArchToMolars() {
  auto entry = m_StandardArchCache.find(m_DentalArchType);
  if (entry == m_StandardArchCache.end() || !entry->second->GetPoints()) return;
  vtkPolyData* curve = entry->second;
  const bool upper = m_ArchType == kUpperArch;
  CVector3d a, b;
  if (!FindEdgePair(upper ? 3 : 19, upper ? 14 : 30, -1, a, b)) return;
  const vtkIdType i = ClosestIndex(curve, a);
  if (i < 0) {
    LOG_INFO("fa3 find closest point failed");
    return;
  }
  const vtkIdType k = ClosestIndex(curve, b);
  if (k < 0) {
    LOG_INFO("FA14Id find closest point failed");
    return;
  }
  const float across = static_cast<float>((CVector3d(curve->GetPoint(k)) - CVector3d(curve->GetPoint(i))).Length());
  if (!(across > 0)) {
    LOG_WARNING("both molars are closest to one point of the form; its width is kept");
    return;
  }
  // Teeth 50 apart on a form 40 wide there give 1.25, and a point 20 to the side moves to 25.
  // Points on the forward line through the front stay put.
  const float s = static_cast<float>((b - a).Length()) / across;
  LOG_INFO("scaleValue");
  // Stretched along the lateral axis about the forward line through the front.
  vtkPoints* points = curve->GetPoints();
  for (vtkIdType j = 0; j < points->GetNumberOfPoints(); ++j) {
    const CVector3d p(points->GetPoint(j));
    const CVector3d q =
        p + m_StandardLateral * ((static_cast<double>(s) - 1.0) * (p - m_StandardFront).DotVector(m_StandardLateral));
    points->SetPoint(j, q.Data());
  }
  points->Modified();
  curve->Modified();
}

// Builds, places and fits a form on its first request and copies it from the cache afterwards.
// front and forward are written when the form is placed; a cached form leaves them as passed in. A
// type outside the three forms returns the current curve unchanged.
vtkSmartPointer<vtkPolyData> DentalArchObject::GetStandardDentalArch(int type, CVector3d& front, CVector3d& forward) {
  if (type < kTaperedDentalArch || type > kSquareDentalArch) return m_StandardArchCurve;
  if (!m_StandardArchCache.count(type)) {
    vtkSmartPointer<vtkPolyData> curve = BuildStandardArch(type);
    m_StandardArchCache.erase(type);  // cached only once placed
    // Working copies, so a failed placement leaves the caller's values alone.
    CVector3d placedFront = front, placedForward = forward;
    if (!PlaceStandardArch(curve, placedFront, placedForward)) {
      LOG_WARNING("no complete molar or front pair; no standard form");
      // Emptied, so that an earlier form does not remain on show as if it were the requested one.
      m_StandardArchCurve->Initialize();
      m_StandardArchCurve->Modified();
      return m_StandardArchCurve;
    }
    front = placedFront;
    forward = placedForward;
    m_StandardArchCache[type] = curve;
    // Comes after the caching, because the fit looks the form up in the cache.
    FitStandardArchToMolars();
  }
  // Handing out a copy keeps the cached form at its fitted width while ScaleStandardArch changes
  // the copy.
  m_StandardArchCurve->DeepCopy(m_StandardArchCache[type]);
  m_StandardArchCurve->Modified();
  return m_StandardArchCurve;
}

// Widens the shown form by the sum of the deltas so far, starting each time from the cached curve,
// so repeated calls do not multiply up. On a form 60 wide, calls with 2 and then 3 give a factor
// of 65 / 60.
void DentalArchObject::ScaleStandardArch(double delta) {
  auto entry = m_StandardArchCache.find(m_DentalArchType);
  if (entry == m_StandardArchCache.end() || !entry->second->GetPoints()) return;
  vtkPolyData* cached = entry->second;
  const vtkIdType count = cached->GetNumberOfPoints();
  if (count < 2) return;
  m_delta = m_delta + static_cast<float>(delta);
  LOG_INFO("m_delta:", m_delta);
  // The width is measured between the two ends of the form, not at the molars as in
  // FitStandardArchToMolars.
  const float w =
      static_cast<float>((CVector3d(cached->GetPoint(count - 1)) - CVector3d(cached->GetPoint(0))).Length());
  LOG_INFO("scaleValue");
  if (!(w > 0)) return;
  const float factor = (w + m_delta) / w;
  m_StandardArchCurve->DeepCopy(cached);
  vtkPoints* points = m_StandardArchCurve->GetPoints();
  for (vtkIdType j = 0; j < points->GetNumberOfPoints(); ++j) {
    const CVector3d p(points->GetPoint(j));
    // The shift grows with the distance from the forward line, so the front stays and both sides
    // move apart evenly.
    const CVector3d q = p + m_StandardLateral * ((static_cast<double>(factor) - 1.0) *
                                                 (p - m_StandardFront).DotVector(m_StandardLateral));
    points->SetPoint(j, q.Data());
  }
  points->Modified();
  m_StandardArchCurve->Modified();
}

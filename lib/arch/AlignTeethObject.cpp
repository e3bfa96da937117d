/*
 * Fits the dental arches of the two jaws to the teeth, moves teeth and arches, and keeps the
 * records of those moves; jaw 0 is the upper, jaw 1 the lower. The fits read the arch points from
 * the jaw's dental arch, compare them with a densely sampled curve through a locator, and write
 * the changed list back. Tooth moves go into the tooth's coordinate system and then into a sorted
 * move record. That record, the contact values and the collision map share one mutex. The arch
 * fits leave the mid planes alone, so UpdateMidPlane has to run after them when the plane should
 * follow the new arch.
 */
#include "arch/AlignTeethObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkParametricSpline.h>
#include <vtkMatrix4x4.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransformFilter.h>

#include "anatomy/GingivaObject.h"
#include "arch/AlignTeethHelpers.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/AlignTeeth.h"
#include "korvel/CClosestPairParts.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CTransformAssistant.h"

namespace align_teeth {

// The last FDI digit counts from the midline: ToothID 3 is FDI 16, so its position is 6.
int Position(ToothID id) { return ToothIDToFDI(id) % 10; }
// Quadrants 1 and 3 run distally towards lower ToothIDs.
bool DistalIsPrevious(ToothID id) {
  const int q = GetToothQuadrant(id);
  return q == 1 || q == 3;
}
// ToothID of the tooth at FDI position pos (1-8) of a quadrant.
ToothID IdAt(int quadrant, int pos) { return FDIToToothID(quadrant * 10 + pos); }

// One NaN or infinite element is enough to reject the whole matrix.
bool Finite(vtkMatrix4x4* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m->GetElement(r, c))) return false;
  return true;
}

// Kinds outside 1 to 8 give null, so a caller must test the result before using it as a string.
// The empty entry at index 0 only keeps the indices equal to the kinds.
const char* KeyPointName(int kind) {
  static const char* names[] = {"",          "mesio",        "distant",     "lip",           "tongue",
                                "mesio_lip", "mesio_tongue", "distant_lip", "distant_tongue"};
  return kind >= 1 && kind <= 8 ? names[kind] : nullptr;
}

// The arch point of a tooth, in its own coordinates: key point 7, else 3,
// else the middle of 1 and 2; without key points the first feature point
// when the long axis exists. False when the tooth gives none.
bool ArchReference(ToothFeatureObject* feature, CVector3d& point) {
  const auto& keys = feature->GetKeyPoints();
  // Once a tooth has any key point, the feature point is no longer a fallback: a tooth with key
  // point 1 alone gives false. The output is left untouched whenever the result is false.
  if (!keys.empty()) {
    auto k7 = keys.find(7), k3 = keys.find(3), k1 = keys.find(1), k2 = keys.find(2);
    if (k7 != keys.end()) return point = k7->second, true;
    if (k3 != keys.end()) return point = k3->second, true;
    if (k1 != keys.end() && k2 != keys.end()) return point = (k1->second + k2->second) * 0.5, true;
    return false;
  }
  if (!feature->GetIsToothLongAxisExist()) return false;
  point = feature->GetPoint(0);
  return true;
}

// Applies the full transform, translation included, so this is for positions and not for
// directions.
CVector3d Apply(vtkLinearTransform* t, const CVector3d& p) {
  double in[3] = {p[0], p[1], p[2]}, out[3];
  t->TransformPoint(in, out);
  return CVector3d(out);
}

// Index of the curve sample nearest p, or -1 on an empty curve.
vtkIdType NearestSample(vtkPolyData* curve, vtkPointLocator* locator, const CVector3d& p) {
  // This test has to come before the locator is used, because LocatorOn hands back a locator
  // without a data set for an empty curve.
  if (!curve || curve->GetNumberOfPoints() == 0) return -1;
  double q[3] = {p[0], p[1], p[2]};
  return locator->FindClosestPoint(q);
}

// The locator is built for the curve as it is now; the fits build a new one for each curve.
vtkSmartPointer<vtkPointLocator> LocatorOn(vtkPolyData* curve) {
  auto locator = vtkSmartPointer<vtkPointLocator>::New();
  if (curve && curve->GetNumberOfPoints() > 0) {
    locator->SetDataSet(curve);
    locator->BuildLocator();
  }
  return locator;
}

// unit(curve[k + 1] - curve[k - 1]), clamped at the ends.
CVector3d CurveTangent(vtkPolyData* curve, vtkIdType k) {
  // The curve needs at least one point. At k = 0 the difference runs from sample 0 to sample 1, at
  // the last sample from the one before it. A single sample, or neighbours that coincide, gives
  // the zero vector, which callers must expect.
  const vtkIdType last = curve->GetNumberOfPoints() - 1;
  const CVector3d a(curve->GetPoint(std::max<vtkIdType>(k - 1, 0)));
  const CVector3d b(curve->GetPoint(std::min(k + 1, last)));
  CVector3d t = b - a;
  return t.Length() > 0 ? t.UnitVector() : CVector3d();
}

// The nearest point of the polyline to p, on the two segments beside the
// nearest sample k (a sample alone would move points along the curve by up to
// half a sample step).
CVector3d ClosestOnCurve(vtkPolyData* curve, vtkIdType k, const CVector3d& p) {
  // k must be a valid index, so a -1 from NearestSample has to be filtered out first. Starting
  // from the sample itself means the result is never farther from p than sample k.
  CVector3d best(curve->GetPoint(k));
  double bestDistance = (best - p).Length();
  for (vtkIdType j : {k - 1, k}) {
    if (j < 0 || j + 1 >= curve->GetNumberOfPoints()) continue;
    const CVector3d a(curve->GetPoint(j)), b(curve->GetPoint(j + 1));
    const CVector3d ab = b - a;
    const double len2 = ab.DotVector(ab);
    // A segment of no length would divide by zero below; written this way the test also drops a
    // NaN length.
    if (!(len2 > 0)) continue;
    // The clamp keeps the foot of the perpendicular on the segment. With a = (0, 0, 0), b = (1, 0,
    // 0) and p = (0.4, 1, 0), f is 0.4 and the candidate is (0.4, 0, 0); for p at x = -2, f
    // becomes 0 and the candidate is a.
    const double f = std::clamp((p - a).DotVector(ab) / len2, 0.0, 1.0);
    const CVector3d q = a + ab * f;
    if ((q - p).Length() < bestDistance) {
      bestDistance = (q - p).Length();
      best = q;
    }
  }
  return best;
}

void TransformPolyData(vtkPolyData* mesh, vtkTransform* t) {
  if (!mesh || mesh->GetNumberOfPoints() == 0) return;
  vtkNew<vtkTransformFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(t);
  filter->Update();
  // The result is copied back into the same object, so everyone holding this mesh pointer sees the
  // moved points.
  mesh->DeepCopy(filter->GetOutput());
}

// Not the opposite of IsFree: a null tooth is neither, and so is a pulled-out tooth that is
// unlocked and not of type 2.
bool IsFixed(ToothObject* tooth) { return tooth && (tooth->GetLockState() || tooth->GetToothType() == 2); }

}  // namespace align_teeth

using align_teeth::Apply;
using align_teeth::ArchReference;
using align_teeth::ClosestOnCurve;
using align_teeth::CurveTangent;
using align_teeth::DistalIsPrevious;
using align_teeth::IdAt;
using align_teeth::IsFixed;
using align_teeth::LocatorOn;
using align_teeth::NearestSample;
using align_teeth::TransformPolyData;

// Both mid planes start as x = 0, the same state ResetForCase returns them to. The data pointer
// may be null; Mouth then gives null and the methods that test it do nothing.
AlignTeethObject::AlignTeethObject(MolvraData* data) : m_Data(data) {
  for (auto& plane : m_MidPlanes) {
    plane = vtkSmartPointer<vtkPlane>::New();
    plane->SetOrigin(0, 0, 0);
    plane->SetNormal(1, 0, 0);
  }
}

AlignTeethObject::~AlignTeethObject() = default;

MouthObject* AlignTeethObject::Mouth() const { return m_Data ? m_Data->GetMouthObject() : nullptr; }

bool AlignTeethObject::IsFree(ToothObject* tooth) const {
  return tooth && !tooth->GetIsPullOut() && !tooth->GetLockState() && tooth->GetToothType() != 2;
}

// ---------------------------------------------------------------------------
// Records.

void AlignTeethObject::ResetMoveRecord() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_MoveRecord.clear();
}

void AlignTeethObject::AddToMoveRecord(ToothID id) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // The record stays sorted and free of duplicates: with {3, 5, 8}, adding 5 changes nothing and
  // adding 6 puts it before 8.
  auto at = std::lower_bound(m_MoveRecord.begin(), m_MoveRecord.end(), id);
  if (at != m_MoveRecord.end() && *at == id) return;
  m_MoveRecord.insert(at, id);
}

std::vector<ToothID> AlignTeethObject::GetMoveRecord() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // The copy is made while the lock is still held, so the caller's list is unaffected by later
  // moves.
  return m_MoveRecord;
}

void AlignTeethObject::ClearContactValues() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_ContactValues.clear();
}

void AlignTeethObject::SetContactValues(const std::map<int, double>& values) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_ContactValues = values;
}

void AlignTeethObject::GetContactValues(std::map<int, double>& values) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  values = m_ContactValues;
}

void AlignTeethObject::SetMidPlane(int jaw, CVector3d origin, CVector3d normal) {
  if (jaw != 0 && jaw != 1) return;
  m_MidPlanes[jaw]->SetOrigin(origin[0], origin[1], origin[2]);
  m_MidPlanes[jaw]->SetNormal(normal[0], normal[1], normal[2]);
}

// The containers are cleared here directly, under one lock. Calling ResetMoveRecord or
// ClearContactValues from here would lock the same non-recursive mutex twice and hang.
void AlignTeethObject::ResetForCase() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_MoveRecord.clear();
  m_CollisionMap.clear();
  m_ContactValues.clear();
  for (auto& plane : m_MidPlanes) {
    plane->SetOrigin(0, 0, 0);
    plane->SetNormal(1, 0, 0);
  }
}

double AlignTeethObject::ContactValue(int id) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_ContactValues.find(id);
  // A tooth without an entry reads as 0.0, which can't be told from a stored zero.
  return found == m_ContactValues.end() ? 0.0 : found->second;
}

ToothCollision AlignTeethObject::Collision(int id) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_CollisionMap.find(id);
  return found == m_CollisionMap.end() ? ToothCollision() : found->second;
}

// A pulled-out tooth does not count, even when it is locked or of type 2. CalcArchEndTransforms
// passes the answer on for each jaw.
bool AlignTeethObject::HasFixedTooth(int jaw) const {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return false;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (tooth && !tooth->GetIsPullOut() && IsFixed(tooth)) return true;
  }
  return false;
}

// The mouth is not tested here, so callers must have done that. Null means there is no neighbour
// on the distal side.
ToothObject* AlignTeethObject::DistalNeighbour(ToothID id) const {
  MouthObject* mouth = Mouth();
  return DistalIsPrevious(id) ? mouth->GetPreviousTooth(id, true) : mouth->GetNextTooth(id, true);
}

void AlignTeethObject::TranslateTooth(ToothObject* tooth, const CVector3d& by) {
  vtkTransform* t = tooth->GetCoordinateSystem()->GetTransform();
  // Post-multiplying applies the shift after the tooth's present pose, so it runs along the outer
  // axes. For a tooth turned 90 degrees about z, a shift of (1, 0, 0) still moves it along x;
  // pre-multiplied it would go along y.
  t->PostMultiply();
  t->Translate(by[0], by[1], by[2]);
  tooth->GetCoordinateSystem()->UpdateTransform();
  // Takes the mutex, so TranslateTooth must not be called while it is held.
  AddToMoveRecord(tooth->GetToothID());
}

// The distance is taken where the teeth are displayed: the actor's user transform comes first, and
// the coordinate system's own transform stands in when there is no actor or it has no user
// transform.
ToothCollision AlignTeethObject::Measure(ToothObject* a, ToothObject* b) const {
  vtkActor* actorA = a->GetToothActor();
  vtkActor* actorB = b->GetToothActor();
  vtkLinearTransform* ta = actorA ? vtkLinearTransform::SafeDownCast(actorA->GetUserTransform()) : nullptr;
  vtkLinearTransform* tb = actorB ? vtkLinearTransform::SafeDownCast(actorB->GetUserTransform()) : nullptr;
  if (!ta) ta = a->GetCoordinateSystem()->GetTransform();
  if (!tb) tb = b->GetCoordinateSystem()->GetTransform();
  return CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), ta, b->GetToothPolyData(), tb);
}

// The bite moves take the jaw's occlusal normal pointing from the lower jaw
// towards the upper (+y): the upper teeth move against it, the lower along
// it. The fitted plane of the upper jaw keeps its normal the other way (it
// faces the lower jaw), which would move the upper teeth into the lower ones.
CVector3d AlignTeethObject::OcclusalNormal(int jaw) const {
  DentalArchObject* dental = Mouth()->GetArchObject(jaw)->GetDentalArchObject();
  vtkPlane* plane = dental ? dental->GetArchPlane().Get() : nullptr;
  CVector3d n = plane ? CVector3d(plane->GetNormal()) : CVector3d(0, 1, 0);
  // A zero or NaN normal cannot be made a unit vector, so it falls back to +y, as a missing plane
  // does.
  if (!(n.Length() > 0)) return CVector3d(0, 1, 0);
  n = n.UnitVector();
  return n[1] < 0 ? n * -1.0 : n;
}

// ---------------------------------------------------------------------------
// Arches and jaw transforms.

namespace {

// The jaw's dental arch, its points read into points; null without a mouth
// or for another jaw.
DentalArchObject* JawArch(MouthObject* mouth, int jaw, std::vector<CVector3d>& points) {
  if (!mouth || (jaw != 0 && jaw != 1)) return nullptr;
  DentalArchObject* dental = mouth->GetArchObject(jaw)->GetDentalArchObject();
  dental->GetDentalArchPoints(points);
  return dental;
}

}  // namespace

// The jaw's reference points in list order: stored, or (current) through
// each tooth actor's user transform.
std::vector<CVector3d> AlignTeethObject::ReferencePoints(int jaw, bool current) const {
  std::vector<CVector3d> points;
  MouthObject* mouth = Mouth();
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = tooth ? mouth->GetToothFeatureObject(id) : nullptr;
    CVector3d point;
    // Teeth without a reference point are skipped and leave no gap, so an index in the result does
    // not identify a tooth.
    if (!feature || !ArchReference(feature, point)) continue;
    if (current) {
      vtkActor* actor = tooth->GetToothActor();
      vtkLinearTransform* t = actor ? vtkLinearTransform::SafeDownCast(actor->GetUserTransform()) : nullptr;
      point = Apply(t ? t : tooth->GetCoordinateSystem()->GetTransform().Get(), point);
    }
    points.push_back(point);
  }
  return points;
}

// The curve through the teeth's reference points, 200 samples by length.
// Its ends are natural (no bending there): VTK's default pins the end slopes
// to zero, which bends the last spans by up to 0.14 mm on a molar's spacing,
// so that an arch refitted to aligned teeth no longer ran through them.
static vtkSmartPointer<vtkPolyData> ToothCurve(const std::vector<CVector3d>& points) {
  std::vector<CVector3d> run;
  // Equal points in a row are reduced to one. The spline is parameterized by length, and a span of
  // no length would give two knots the same parameter.
  for (const CVector3d& p : points)
    if (run.empty() || p != run.back()) run.push_back(p);
  auto curve = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> samples;
  samples->SetDataTypeToDouble();
  // With fewer than two distinct points there is nothing to interpolate. The curve then holds one
  // point or none, and with none NearestSample answers -1.
  if (run.size() < 2) {
    for (const CVector3d& p : run) samples->InsertNextPoint(p[0], p[1], p[2]);
    curve->SetPoints(samples);
    return curve;
  }
  vtkNew<vtkPoints> knots;
  knots->SetDataTypeToDouble();
  for (const CVector3d& p : run) knots->InsertNextPoint(p[0], p[1], p[2]);
  vtkNew<vtkParametricSpline> spline;
  spline->SetPoints(knots);
  spline->ParameterizeByLengthOn();
  // Constraint 2 sets the second derivative at the end, and the value 0 makes that end free of
  // bending.
  spline->SetLeftConstraint(2);
  spline->SetLeftValue(0.0);
  spline->SetRightConstraint(2);
  spline->SetRightValue(0.0);
  constexpr int kSamples = 200;
  for (int i = 0; i < kSamples; ++i) {
    // Dividing by kSamples - 1 makes u run from exactly 0 to exactly 1, so the first and last
    // reference points are samples themselves.
    double u[3] = {static_cast<double>(i) / (kSamples - 1), 0, 0}, at[3], du[9];
    spline->Evaluate(u, at, du);
    samples->InsertNextPoint(at);
  }
  vtkNew<vtkCellArray> line;
  line->InsertNextCell(kSamples);
  for (vtkIdType k = 0; k < kSamples; ++k) line->InsertCellPoint(k);
  curve->SetPoints(samples);
  curve->SetLines(line);
  return curve;
}

// Shifts the arch points along the normal of a plane through points 1, 4 and 7 towards the height
// of the teeth, then evens out left and right. It uses the stored reference points, whereas
// FitArchToTeeth uses the current ones. Every early return leaves the arch unwritten.
void AlignTeethObject::FitPersonalArchToTeeth(int jaw) {
  std::vector<CVector3d> p;
  DentalArchObject* dental = JawArch(Mouth(), jaw, p);
  if (!dental) return;
  const int m = static_cast<int>(p.size());
  if (m < 8) return;  // the fit reads points 1, 4 and 7
  vtkSmartPointer<vtkPolyData> curve = ToothCurve(ReferencePoints(jaw, false));
  vtkSmartPointer<vtkPointLocator> locator = LocatorOn(curve);

  const CVector3d a = p[1] - p[4], b = p[7] - p[4];
  if (!(a.Length() > 0) || !(b.Length() > 0)) return;
  CVector3d n = a.UnitVector().CrossVector(b.UnitVector());
  // The sign is turned for the lower jaw, so the heights and shifts below are counted the other
  // way there.
  if (jaw == 1) n = -n;
  // A copy is needed: the loop moves p[4] as well, and the points after it would otherwise be
  // measured from a shifted plane.
  const CVector3d p4 = p[4];
  for (CVector3d& q : p) {
    const vtkIdType k = NearestSample(curve, locator, q);
    if (k < 0) continue;
    // The step is the height of the nearest curve sample over the plane, limited to 2.5 either
    // way: a height of 3.1 moves the point by n times 2.5. Without a curve the points skip this
    // step, but the levelling below still runs.
    const double e = std::clamp(CCommonMethod::DistanceOfPointToPlane(CVector3d(curve->GetPoint(k)), p4, n), -2.5, 2.5);
    q = q + n * e;
  }
  // Pairs each point with its mirror from the other end. If both heights are positive the higher
  // point comes down, otherwise the lower one goes up. With h = 1.5 and i = 0.5, l moves by n
  // times -1; with h = 1.5 and i = -0.5, r moves by n times 2. With an odd count the middle point
  // has no partner.
  for (int j = 0; j < m / 2; ++j) {
    CVector3d& l = p[j];
    CVector3d& r = p[m - 1 - j];
    const double h = CCommonMethod::DistanceOfPointToPlane(l, p4, n);
    const double i = CCommonMethod::DistanceOfPointToPlane(r, p4, n);
    if (h > i) {
      const double d = h - i;
      if (i > 0)
        l = l - n * d;
      else
        r = r + n * d;
    } else {
      const double d = i - h;
      if (h > 0)
        r = r - n * d;
      else
        l = l + n * d;
    }
  }
  // Runs after the levelling because it reads the levelled neighbours. For 9 points these are p[3]
  // and p[5], on either side of the middle; only the y value is replaced.
  p[4][1] = (p[3][1] + p[m - 4][1]) / 2;
  dental->SetDentalArchPoints(p);
}

void AlignTeethObject::FitArchToTeeth(int jaw) {
  std::vector<CVector3d> p;
  DentalArchObject* dental = JawArch(Mouth(), jaw, p);
  if (!dental) return;
  if (p.empty()) return;
  vtkSmartPointer<vtkPolyData> curve = ToothCurve(ReferencePoints(jaw, true));
  vtkSmartPointer<vtkPointLocator> locator = LocatorOn(curve);
  // The first and last arch points stay where they are, so the arch keeps its ends; the points
  // between them go to the nearest place on the curve.
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    const vtkIdType k = NearestSample(curve, locator, p[i]);
    if (k >= 0) p[i] = ClosestOnCurve(curve, k, p[i]);
  }
  dental->SetDentalArchPoints(p);
}

// Builds this jaw's arch from the opposite one, point by point. The old points are replaced
// altogether, so the arch ends up with as many points as the opposite one.
void AlignTeethObject::MatchArchToOppositeJaw(int jaw) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  DentalArchObject* opposite = mouth->GetArchObject(1 - jaw)->GetDentalArchObject();
  std::vector<CVector3d> q;
  opposite->GetDentalArchPoints(q);
  if (q.empty()) return;  // an empty opposite arch leaves this one as it is
  vtkSmartPointer<vtkPolyData> curve = opposite->GetArchCurve(false);
  // With at least one sample the index found below is valid, as CurveTangent requires.
  if (!curve || curve->GetNumberOfPoints() == 0) return;
  vtkSmartPointer<vtkPointLocator> locator = LocatorOn(curve);
  const int m = static_cast<int>(q.size());
  std::vector<CVector3d> out;
  for (int i = 0; i < m; ++i) {
    const vtkIdType k = NearestSample(curve, locator, q[i]);
    // The cross product with +y gives a horizontal direction square to the curve: tangent (1, 0,
    // 0) gives (0, 0, 1), turned to (0, 0, -1) for the lower jaw. A zero tangent or one along y
    // gives no direction, and the point is then shifted in y alone.
    CVector3d o = CurveTangent(curve, k).CrossVector(CVector3d(0, 1, 0));
    if (jaw == 1) o = -o;
    if (o.Length() > 0) o = o.UnitVector();
    // The two points at each end move 1 in y, the others 2: of 9 points, indices 0, 1, 7 and 8
    // take 1. For the upper jaw, q = (10, 2, 0) in the middle with tangent (1, 0, 0) becomes (10,
    // 0, 3).
    const double u = (i < 2 || i > m - 3) ? 1.0 : 2.0;
    out.push_back(q[i] + o * 3.0 + CVector3d(0, jaw == 1 ? u : -u, 0));
  }
  mouth->GetArchObject(jaw)->GetDentalArchObject()->SetDentalArchPoints(out);
}

void AlignTeethObject::UpdateMidPlane(int jaw) {
  std::vector<CVector3d> p;
  if (!JawArch(Mouth(), jaw, p)) return;
  if (p.empty()) return;
  CVector3d normal = p.back() - p.front();
  // Coinciding ends, as with a single point, give no normal, and the plane keeps its earlier
  // position.
  if (!(normal.Length() > 0)) return;
  normal = normal.UnitVector();
  const CVector3d origin = p[p.size() / 2];
  m_MidPlanes[jaw]->SetOrigin(origin[0], origin[1], origin[2]);
  m_MidPlanes[jaw]->SetNormal(normal[0], normal[1], normal[2]);
}

// Moves an arch together with its free teeth and gum by t, and uses t up: it is the identity
// afterwards, so a caller who still needs the motion must keep a copy. An early return leaves t as
// it was.
void AlignTeethObject::TransformDentalArch(int jaw, vtkSmartPointer<vtkTransform> t, int archType) {
  MouthObject* mouth = Mouth();
  if (!mouth || !t || (jaw != 0 && jaw != 1)) return;
  t->Update();
  ArchObject* arch = mouth->GetArchObject(jaw);
  DentalArchObject* dental = arch->GetDentalArchObject();
  if (archType == kPersonalDentalArch) {
    std::vector<CVector3d> p;
    dental->GetDentalArchPoints(p);
    if (!p.empty()) {
      for (CVector3d& q : p) q = Apply(t, q);
      dental->SetDentalArchPoints(p);
    }
  } else {
    CVector3d front, forward;
    vtkSmartPointer<vtkPolyData> curve = dental->GetStandardDentalArch(archType, front, forward);
    // The curve handed out is itself changed, not a copy of it.
    if (curve) TransformPolyData(curve, t);
  }

  const int quadrants[2] = {jaw == 0 ? 1 : 3, jaw == 0 ? 2 : 4};
  for (int quadrant : quadrants) {
    for (int pos = 1; pos <= 7; ++pos) {
      const ToothID id = IdAt(quadrant, pos);
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth || tooth->GetIsPullOut()) continue;
      ToothObject* distal = DistalNeighbour(id);
      if (!distal) break;
      if (IsFree(tooth)) {
        vtkNew<vtkTransform> moved;
        moved->PostMultiply();
        // Order matters: the tooth's pose comes first and t after it, so t acts in the same outer
        // space as it does on the arch points. Swapped, t would act in the tooth's own
        // coordinates.
        moved->Concatenate(tooth->GetCoordinateSystem()->GetTransform()->GetMatrix());
        moved->Concatenate(t->GetMatrix());
        moved->Update();
        tooth->GetCoordinateSystem()->SetMatrix(moved->GetMatrix());
        tooth->GetCoordinateSystem()->UpdateTransform();
        AddToMoveRecord(id);
      }
      // A fixed distal neighbour ends the walk in this quadrant, and the other quadrant is still
      // handled. With position 5 fixed, the free teeth at 1 to 4 move, while 6 and 7 stay.
      if (IsFixed(distal)) break;
    }
  }

  // The gum gets the same motion as the arch, so this must come before t is reset.
  if (GingivaObject* gum = arch->GetGingivaObject()) TransformPolyData(gum->GetGingivaPolyData(false), t);
  t->Identity();
  t->Update();
}

void AlignTeethObject::CalcArchEndTransforms(vtkSmartPointer<vtkTransform> upper, vtkSmartPointer<vtkTransform> lower) {
  MouthObject* mouth = Mouth();
  if (!mouth || !upper || !lower) return;
  double values[2] = {0, 0};
  for (int jaw = 0; jaw < 2; ++jaw) {
    ToothObject* first = nullptr;
    ToothObject* last = nullptr;
    for (ToothID id : GetToothIDsOfArch(jaw)) {
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        if (!first) first = tooth;
        last = tooth;
      }
    }
    if (!first) continue;  // a jaw without teeth has value 0
    // Expresses the tooth's world point 1 through a pose built from its frame's point 1 and first
    // two axes, and keeps the x component.
    auto drift = [](ToothObject* tooth) {
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      vtkSmartPointer<vtkTransform> pose =
          CTransformAssistant::CreatePoseTransfrom(frame->GetPoint(1), frame->GetAxis1(), frame->GetAxis2(),
                                                   CVector3d(), CVector3d(1, 0, 0), CVector3d(0, 1, 0));
      return Apply(pose, frame->GetWorldPoint(1))[0];
    };
    // Half the difference between the two ends: drifts of 1.0 and -0.4 give 0.7. Equal drifts
    // cancel to 0, as they do when the jaw has a single tooth.
    values[jaw] = (drift(first) - drift(last)) * 0.5;
  }
  double overbite = std::nan(""), overjet = std::nan("");
  // NaN stands for unknown. Both values are set again on failure, so that a value written before
  // the failure is not passed on.
  if (!mouth->CalcIncisorEdgePoints(overbite, overjet, false)) overbite = overjet = std::nan("");
  // The order changes here: overjet comes before overbite, while CalcIncisorEdgePoints takes
  // overbite first. Both are doubles, so the compiler would not notice a swap.
  CTransformAssistant::CalcArchTransForOcclusalRelationship(overjet, overbite, HasFixedTooth(0), HasFixedTooth(1),
                                                            values[0], values[1], upper, lower);
}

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

namespace {

constexpr double kContactTolerance = 0.045;
constexpr double kFixedContactLimit = -0.045;
constexpr double kOcclusalDeadBand = 0.2;
constexpr double kOcclusalClearance = 0.1;
constexpr double kOcclusalMoveLimit = 5.0;
constexpr double kNoContactDepth = 9.999;
constexpr double kPi = 3.1415926;

int Position(ToothID id) { return ToothIDToFDI(id) % 10; }
// Quadrants 1 and 3 run distally towards lower ToothIDs.
bool DistalIsPrevious(ToothID id) {
  const int q = GetToothQuadrant(id);
  return q == 1 || q == 3;
}
// ToothID of the tooth at FDI position pos (1-8) of a quadrant.
ToothID IdAt(int quadrant, int pos) { return FDIToToothID(quadrant * 10 + pos); }

bool Finite(vtkMatrix4x4* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m->GetElement(r, c))) return false;
  return true;
}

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

CVector3d Apply(vtkLinearTransform* t, const CVector3d& p) {
  double in[3] = {p[0], p[1], p[2]}, out[3];
  t->TransformPoint(in, out);
  return CVector3d(out);
}

// Index of the curve sample nearest p, or -1 on an empty curve.
vtkIdType NearestSample(vtkPolyData* curve, vtkPointLocator* locator, const CVector3d& p) {
  if (!curve || curve->GetNumberOfPoints() == 0) return -1;
  double q[3] = {p[0], p[1], p[2]};
  return locator->FindClosestPoint(q);
}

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
  CVector3d best(curve->GetPoint(k));
  double bestDistance = (best - p).Length();
  for (vtkIdType j : {k - 1, k}) {
    if (j < 0 || j + 1 >= curve->GetNumberOfPoints()) continue;
    const CVector3d a(curve->GetPoint(j)), b(curve->GetPoint(j + 1));
    const CVector3d ab = b - a;
    const double len2 = ab.DotVector(ab);
    if (!(len2 > 0)) continue;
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
  mesh->DeepCopy(filter->GetOutput());
}

}  // namespace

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

static bool IsFixed(ToothObject* tooth) { return tooth && (tooth->GetLockState() || tooth->GetToothType() == 2); }

// ---------------------------------------------------------------------------
// Records.

void AlignTeethObject::ResetMoveRecord() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_MoveRecord.clear();
}

void AlignTeethObject::AddToMoveRecord(ToothID id) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto at = std::lower_bound(m_MoveRecord.begin(), m_MoveRecord.end(), id);
  if (at != m_MoveRecord.end() && *at == id) return;
  m_MoveRecord.insert(at, id);
}

std::vector<ToothID> AlignTeethObject::GetMoveRecord() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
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
  return found == m_ContactValues.end() ? 0.0 : found->second;
}

ToothCollision AlignTeethObject::Collision(int id) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_CollisionMap.find(id);
  return found == m_CollisionMap.end() ? ToothCollision() : found->second;
}

bool AlignTeethObject::HasFixedTooth(int jaw) const {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return false;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (tooth && !tooth->GetIsPullOut() && IsFixed(tooth)) return true;
  }
  return false;
}

ToothObject* AlignTeethObject::DistalNeighbour(ToothID id) const {
  MouthObject* mouth = Mouth();
  return DistalIsPrevious(id) ? mouth->GetPreviousTooth(id, true) : mouth->GetNextTooth(id, true);
}

void AlignTeethObject::TranslateTooth(ToothObject* tooth, const CVector3d& by) {
  vtkTransform* t = tooth->GetCoordinateSystem()->GetTransform();
  t->PostMultiply();
  t->Translate(by[0], by[1], by[2]);
  tooth->GetCoordinateSystem()->UpdateTransform();
  AddToMoveRecord(tooth->GetToothID());
}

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
  if (!(n.Length() > 0)) return CVector3d(0, 1, 0);
  n = n.UnitVector();
  return n[1] < 0 ? n * -1.0 : n;
}

// ---------------------------------------------------------------------------
// The solver run.

bool AlignTeethObject::AlignArchTeeth(int jaw, bool reservedGap) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return false;
  ToothObject* central1 = mouth->GetToothObject(16 * jaw + 8);
  ToothObject* central2 = mouth->GetToothObject(16 * jaw + 9);
  if (!central1 && !central2) return false;
  if (central1 && central2 && central1->GetIsPullOut() && central2->GetIsPullOut()) return false;

  AlignTeeth solver(jaw);
  solver.SetMidPlane(m_MidPlanes[jaw]);
  // Reserved spaces become contact values only once the whole jaw is known to work.
  std::map<int, double> spaces;
  const std::vector<ToothID>& ids = GetToothIDsOfArch(jaw);
  for (ToothID id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = mouth->GetToothFeatureObject(id);
    if (!tooth || !feature) continue;
    const int fdi = ToothIDToFDI(id);
    const int pos = fdi % 10;
    const int quadrant = fdi / 10;
    CVector3d origin, axis1, axis2, axis3;
    tooth->GetCoordinateSystem()->GetFrame(origin, axis1, axis2, axis3);

    std::map<std::string, CVector3d> points;
    const auto& keys = feature->GetKeyPoints();
    const std::size_t expected = pos <= 3 ? 2 : (pos <= 5 ? 4 : 6);
    if (keys.size() == expected && keys.count(1) && keys.count(2)) {
      for (const auto& key : keys)
        if (const char* name = KeyPointName(key.first)) points[name] = key.second;
    } else {
      if (!feature->GetIsToothLongAxisExist()) {
        LOG_WARNING("tooth ", id, " has neither its key points nor a long axis; jaw ", jaw, " is not aligned");
        return false;
      }
      const double w = tooth->GetToothWidth();
      const CVector3d e = feature->GetToothEdgeDirection();
      const CVector3d p = feature->GetPoint(0);
      CVector3d a = p - e * (0.3 * w), b = p + e * (0.3 * w);
      vtkPointLocator* locator = tooth->GetCrownPointLocator();
      vtkPolyData* crown = tooth->GetCrownPolyData();
      auto nearest = [&](CVector3d& q) {
        if (!locator || !crown || crown->GetNumberOfPoints() == 0) return;
        double x[3] = {q[0], q[1], q[2]};
        const vtkIdType k = locator->FindClosestPoint(x);
        if (k >= 0) q = CVector3d(crown->GetPoint(k));
      };
      if (pos >= 6) {
        nearest(a);
        nearest(b);
      }
      const bool firstSide = quadrant == 1 || quadrant == 3;
      const CVector3d mesio = firstSide ? b : a, distant = firstSide ? a : b;
      if (pos <= 5) {
        points["mesio"] = mesio;
        points["distant"] = distant;
        if (pos >= 4) points["lip"] = (a + b) * 0.5;
      } else {
        points["mesio_lip"] = mesio;
        points["distant_lip"] = distant;
      }
    }
    if (pos == 3 && points.count("mesio") && points.count("distant")) {
      CVector3d centre = (points["mesio"] + points["distant"]) * 0.5 + axis3;
      vtkPointLocator* locator = tooth->GetCrownPointLocator();
      vtkPolyData* crown = tooth->GetCrownPolyData();
      if (locator && crown && crown->GetNumberOfPoints() > 0) {
        double x[3] = {centre[0], centre[1], centre[2]};
        const vtkIdType k = locator->FindClosestPoint(x);
        if (k >= 0) centre = CVector3d(crown->GetPoint(k));
      }
      points["incisal_center"] = centre;
    }
    points["facc"] = feature->GetToothFACCDirection();
    CVector3d reference;
    if (ArchReference(feature, reference))
      points["arch_reference"] = reference;
    else if (points.count("mesio") && points.count("distant"))
      points["arch_reference"] = (points["mesio"] + points["distant"]) * 0.5;
    else if (points.count("mesio_lip") && points.count("distant_lip"))
      points["arch_reference"] = (points["mesio_lip"] + points["distant_lip"]) * 0.5;

    solver.SetToothWidth(fdi, tooth->GetToothWidth());
    if (tooth->GetIsPullOut()) continue;
    solver.SetToothPolyData(fdi, tooth->GetCrownPolyData(), tooth->GetCoordinateSystem()->GetTransform(),
                            IsFixed(tooth));
    solver.SetKeyPoints(fdi, points);
    if (reservedGap) {
      ToothObject* next = mouth->GetNextTooth(id, true);
      double space = 0;
      if (next && next->GetToothID() > id + 1) {
        for (ToothID between = id + 1; between < next->GetToothID(); ++between) {
          if (ToothObject* inGap = mouth->GetToothObject(between)) {
            space += inGap->GetToothWidth();
          } else if (ToothObject* mirror = mouth->GetToothObject(GetMirrorToothID(between))) {
            space += mirror->GetToothWidth();
          } else {
            space += 8.0;
          }
        }
        spaces[id] = space;
      }
      solver.SetToothIprVaue(fdi, space);
    } else {
      std::lock_guard<std::mutex> lock(m_Mutex);
      auto value = m_ContactValues.find(id);
      if (value != m_ContactValues.end()) solver.SetToothIprVaue(fdi, value->second);
    }
    solver.SetToothCoordinate(fdi, origin, axis1, axis2, axis3);
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& space : spaces) m_ContactValues[space.first] = space.second;
  }

  solver.SetReservedGap(reservedGap);
  solver.SetDentalArchCurve(mouth->GetArchObject(jaw)->GetDentalArchObject()->GetCurrentArchCurve());
  solver.CalculateArrange();

  for (ToothID id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    vtkSmartPointer<vtkTransform> pose = solver.GetToothNewTransform(ToothIDToFDI(id));
    if (!pose) continue;  // never handed over: stays where it is
    if (!Finite(pose->GetMatrix())) {
      LOG_WARNING("tooth ", id, ": the arrangement gave a non-finite pose; the tooth stays");
      continue;
    }
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    // Only teeth that really move are announced (a fixed tooth comes back as it was).
    bool same = true;
    vtkMatrix4x4* present = frame->GetTransform()->GetMatrix();
    for (int r = 0; r < 4 && same; ++r)
      for (int c = 0; c < 4 && same; ++c) same = present->GetElement(r, c) == pose->GetMatrix()->GetElement(r, c);
    if (same) continue;
    frame->ResetTransform();
    frame->SetMatrix(pose->GetMatrix());
    frame->UpdateTransform();
    AddToMoveRecord(id);
  }
  return true;
}

bool AlignTeethObject::AlignTeethInThreads(int jaw, bool reservedGap) {
  if (jaw == 0 || jaw == 1) return AlignArchTeeth(jaw, reservedGap);
  if (jaw != 2) return false;
  bool result[2] = {false, false};
  std::thread upper([&] { result[0] = AlignArchTeeth(0, reservedGap); });
  std::thread lower;
  try {
    lower = std::thread([&] { result[1] = AlignArchTeeth(1, reservedGap); });
  } catch (...) {
    upper.join();
    throw;
  }
  upper.join();
  lower.join();
  return result[0] && result[1];
}

// ---------------------------------------------------------------------------
// Arches and jaw transforms.

// The jaw's reference points in list order: stored, or (current) through
// each tooth actor's user transform.
std::vector<CVector3d> AlignTeethObject::ReferencePoints(int jaw, bool current) const {
  std::vector<CVector3d> points;
  MouthObject* mouth = Mouth();
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = tooth ? mouth->GetToothFeatureObject(id) : nullptr;
    CVector3d point;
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
  for (const CVector3d& p : points)
    if (run.empty() || p != run.back()) run.push_back(p);
  auto curve = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> samples;
  samples->SetDataTypeToDouble();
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
  spline->SetLeftConstraint(2);
  spline->SetLeftValue(0.0);
  spline->SetRightConstraint(2);
  spline->SetRightValue(0.0);
  constexpr int kSamples = 200;
  for (int i = 0; i < kSamples; ++i) {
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

void AlignTeethObject::FitPersonalArchToTeeth(int jaw) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  DentalArchObject* dental = mouth->GetArchObject(jaw)->GetDentalArchObject();
  std::vector<CVector3d> p;
  dental->GetDentalArchPoints(p);
  const int m = static_cast<int>(p.size());
  if (m < 8) return;  // the fit reads points 1, 4 and 7
  vtkSmartPointer<vtkPolyData> curve = ToothCurve(ReferencePoints(jaw, false));
  vtkSmartPointer<vtkPointLocator> locator = LocatorOn(curve);

  const CVector3d a = p[1] - p[4], b = p[7] - p[4];
  if (!(a.Length() > 0) || !(b.Length() > 0)) return;
  CVector3d n = a.UnitVector().CrossVector(b.UnitVector());
  if (jaw == 1) n = -n;
  const CVector3d p4 = p[4];
  for (CVector3d& q : p) {
    const vtkIdType k = NearestSample(curve, locator, q);
    if (k < 0) continue;
    const double e = std::clamp(CCommonMethod::DistanceOfPointToPlane(CVector3d(curve->GetPoint(k)), p4, n), -2.5, 2.5);
    q = q + n * e;
  }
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
  p[4][1] = (p[3][1] + p[m - 4][1]) / 2;
  dental->SetDentalArchPoints(p);
}

void AlignTeethObject::FitArchToTeeth(int jaw) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  DentalArchObject* dental = mouth->GetArchObject(jaw)->GetDentalArchObject();
  std::vector<CVector3d> p;
  dental->GetDentalArchPoints(p);
  if (p.empty()) return;
  vtkSmartPointer<vtkPolyData> curve = ToothCurve(ReferencePoints(jaw, true));
  vtkSmartPointer<vtkPointLocator> locator = LocatorOn(curve);
  for (std::size_t i = 1; i + 1 < p.size(); ++i) {
    const vtkIdType k = NearestSample(curve, locator, p[i]);
    if (k >= 0) p[i] = ClosestOnCurve(curve, k, p[i]);
  }
  dental->SetDentalArchPoints(p);
}

void AlignTeethObject::MatchArchToOppositeJaw(int jaw) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  DentalArchObject* opposite = mouth->GetArchObject(1 - jaw)->GetDentalArchObject();
  std::vector<CVector3d> q;
  opposite->GetDentalArchPoints(q);
  if (q.empty()) return;  // an empty opposite arch leaves this one as it is
  vtkSmartPointer<vtkPolyData> curve = opposite->GetArchCurve(false);
  if (!curve || curve->GetNumberOfPoints() == 0) return;
  vtkSmartPointer<vtkPointLocator> locator = LocatorOn(curve);
  const int m = static_cast<int>(q.size());
  std::vector<CVector3d> out;
  for (int i = 0; i < m; ++i) {
    const vtkIdType k = NearestSample(curve, locator, q[i]);
    CVector3d o = CurveTangent(curve, k).CrossVector(CVector3d(0, 1, 0));
    if (jaw == 1) o = -o;
    if (o.Length() > 0) o = o.UnitVector();
    const double u = (i < 2 || i > m - 3) ? 1.0 : 2.0;
    out.push_back(q[i] + o * 3.0 + CVector3d(0, jaw == 1 ? u : -u, 0));
  }
  mouth->GetArchObject(jaw)->GetDentalArchObject()->SetDentalArchPoints(out);
}

void AlignTeethObject::UpdateMidPlane(int jaw) {
  MouthObject* mouth = Mouth();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  std::vector<CVector3d> p;
  mouth->GetArchObject(jaw)->GetDentalArchObject()->GetDentalArchPoints(p);
  if (p.empty()) return;
  CVector3d normal = p.back() - p.front();
  if (!(normal.Length() > 0)) return;
  normal = normal.UnitVector();
  const CVector3d origin = p[p.size() / 2];
  m_MidPlanes[jaw]->SetOrigin(origin[0], origin[1], origin[2]);
  m_MidPlanes[jaw]->SetNormal(normal[0], normal[1], normal[2]);
}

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
        moved->Concatenate(tooth->GetCoordinateSystem()->GetTransform()->GetMatrix());
        moved->Concatenate(t->GetMatrix());
        moved->Update();
        tooth->GetCoordinateSystem()->SetMatrix(moved->GetMatrix());
        tooth->GetCoordinateSystem()->UpdateTransform();
        AddToMoveRecord(id);
      }
      if (IsFixed(distal)) break;
    }
  }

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
    auto drift = [](ToothObject* tooth) {
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      vtkSmartPointer<vtkTransform> pose =
          CTransformAssistant::CreatePoseTransfrom(frame->GetPoint(1), frame->GetAxis1(), frame->GetAxis2(),
                                                   CVector3d(), CVector3d(1, 0, 0), CVector3d(0, 1, 0));
      return Apply(pose, frame->GetWorldPoint(1))[0];
    };
    values[jaw] = (drift(first) - drift(last)) * 0.5;
  }
  double overbite = std::nan(""), overjet = std::nan("");
  if (!mouth->CalcIncisorEdgePoints(overbite, overjet, false)) overbite = overjet = std::nan("");
  CTransformAssistant::CalcArchTransForOcclusalRelationship(overjet, overbite, HasFixedTooth(0), HasFixedTooth(1),
                                                            values[0], values[1], upper, lower);
}

// ---------------------------------------------------------------------------
// Contacts, gaps and fixed teeth.

void AlignTeethObject::CalcToothCollision(ToothObject* tooth, ToothObject* next) {
  if (!tooth || !next) return;
  // Points are stored in scene terms: taken through the transforms measured with.
  vtkSmartPointer<vtkTransform> ta = tooth->GetCoordinateSystem()->GetTransform();
  vtkSmartPointer<vtkTransform> tb = next->GetCoordinateSystem()->GetTransform();
  ToothCollision record =
      CPolydataMethods::distance_mesh_2_mesh(tooth->GetToothPolyData(), ta, next->GetToothPolyData(), tb);
  record.m_PointOnFirst = Apply(ta, record.m_PointOnFirst);
  record.m_PointOnSecond = Apply(tb, record.m_PointOnSecond);
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_CollisionMap[tooth->GetToothID()] = record;
}

void AlignTeethObject::CalcNeighbourCollisions(const std::vector<int>& ids) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  struct Job {
    ToothID id;
    vtkPolyData* meshA;
    vtkPolyData* meshB;
    vtkSmartPointer<vtkTransform> ta, tb;  // copies made here, read by the worker only
    ToothCollision record;
  };
  std::vector<Job> jobs;
  for (int id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    ToothObject* next = mouth->GetNextTooth(id, true);
    if (!next) break;
    Job job{id,
            tooth->GetToothPolyData(),
            next->GetToothPolyData(),
            vtkSmartPointer<vtkTransform>::New(),
            vtkSmartPointer<vtkTransform>::New(),
            ToothCollision()};
    job.ta->SetMatrix(tooth->GetCoordinateSystem()->GetTransform()->GetMatrix());
    job.tb->SetMatrix(next->GetCoordinateSystem()->GetTransform()->GetMatrix());
    job.ta->Update();
    job.tb->Update();
    // Trees are built here so that the workers only read.
    CPolydataMethods::PrepareDistanceTree(job.meshA);
    CPolydataMethods::PrepareDistanceTree(job.meshB);
    jobs.push_back(job);
  }
  // Each pair cut into parts, all of them items of the process's pool, so
  // that the threads share the deep contacts; each part writes only its own.
  // The pair's last value, with room for the moves since, lets the parts
  // pass over what cannot beat it; a pair it misses is measured again without.
  constexpr double kGuessRoom = 0.1;
  std::vector<std::unique_ptr<CClosestPairParts>> parts;
  std::vector<std::pair<std::size_t, std::size_t>> items;  // job, part
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const auto last = m_CollisionMap.find(jobs[i].id);
      const double guess = last != m_CollisionMap.end() && last->second.m_Flag
                               ? last->second.m_Distance + kGuessRoom
                               : std::numeric_limits<double>::infinity();
      parts.push_back(std::make_unique<CClosestPairParts>(jobs[i].meshA, jobs[i].ta, jobs[i].meshB, jobs[i].tb, guess));
      for (std::size_t k = 0; k < parts.back()->PartCount(); ++k) items.emplace_back(i, k);
    }
  }
  auto run = [&] {
    WorkerPool::Shared().ParallelFor(items.size(),
                                     [&](std::size_t n) { parts[items[n].first]->RunPart(items[n].second); });
  };
  run();
  std::vector<std::pair<std::size_t, std::size_t>> missed;
  for (const auto& item : items)
    if (parts[item.first]->Missed()) missed.push_back(item);
  if (!missed.empty()) {
    for (const auto& item : missed)
      if (item.second == 0) parts[item.first]->DropGuess();
    items.swap(missed);
    run();
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    job.record = parts[i]->Finish();
    job.record.m_PointOnFirst = Apply(job.ta, job.record.m_PointOnFirst);
    job.record.m_PointOnSecond = Apply(job.tb, job.record.m_PointOnSecond);
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (const Job& job : jobs) m_CollisionMap[job.id] = job.record;
}

void AlignTeethObject::CloseGaps(int jaw) {
  MouthObject* mouth = Mouth();
  if (!mouth || jaw < 0 || jaw > 2) return;
  std::vector<int> jaws;
  if (jaw != 1) jaws.push_back(0);
  if (jaw != 0) jaws.push_back(1);
  for (int j : jaws) {
    const std::vector<ToothID>& list = GetToothIDsOfArch(j);
    CalcNeighbourCollisions(std::vector<int>(list.begin(), list.end()));
  }

  for (int j : jaws) {
    if (!mouth->GetArchObject(j)->GetArchExist()) continue;
    const ToothID start = j == 0 ? 8 : 24;
    ToothObject* first = nullptr;
    for (ToothID id = start; id > start - 8; --id) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (tooth && !tooth->GetIsPullOut()) {
        first = tooth;
        break;
      }
    }
    if (!first) continue;
    ToothObject* across = mouth->GetNextTooth(first->GetToothID(), true);
    if (!across) continue;
    const double target = ContactValue(first->GetToothID());
    const ToothCollision record = Measure(first, across);
    const double d = record.m_Distance;
    if (d > target - kContactTolerance && d < target + kContactTolerance) continue;
    const double e = d - target;
    const CVector3d dir = record.m_Direction;
    if (first->GetToothID() == start) {
      if (IsFree(across)) TranslateTooth(across, dir * -e);
    } else {
      if (IsFree(first)) TranslateTooth(first, IsFixed(across) ? dir * e : dir * (e / 2));
      if (IsFree(across)) TranslateTooth(across, IsFixed(first) ? dir * -e : dir * (-e / 2));
    }
    CalcToothCollision(first, across);
  }

  for (int quadrant = 1; quadrant <= 4; ++quadrant) {
    const int j = quadrant <= 2 ? 0 : 1;
    if (std::find(jaws.begin(), jaws.end(), j) == jaws.end()) continue;
    for (int pos = 1; pos <= 7; ++pos) {
      const ToothID id = IdAt(quadrant, pos);
      ToothObject* m = mouth->GetToothObject(id);
      if (!m || m->GetIsPullOut()) continue;
      ToothObject* n = DistalNeighbour(id);
      if (!n) continue;
      const ToothID smaller = std::min(id, n->GetToothID());
      const double target = ContactValue(smaller);
      const bool mFree = IsFree(m), nFree = IsFree(n);
      std::vector<int> moved;
      if (mFree && nFree) {
        const ToothCollision record = Measure(m, n);
        const double d = record.m_Distance;
        if (!(d > target - kContactTolerance && d < target + kContactTolerance))
          TranslateTooth(n, record.m_Direction * -(d - target));
        ToothObject* low = smaller == id ? m : n;
        CalcToothCollision(low, low == m ? n : m);
      } else if (!mFree && nFree) {
        MoveTeethToContact(smaller, target, moved);
      } else if (mFree && !nFree) {
        // Up to a fixed lateral the run slides; from a fixed canine outward it turns.
        if (Position(n->GetToothID()) <= 2)
          MoveTeethToContact(smaller, target, moved);
        else
          RotateTeethToContact(smaller, target, moved, true);
      }
      for (int movedId : moved) AddToMoveRecord(movedId);
    }
  }
}

void AlignTeethObject::AdjustTeethContacts(int jaw, bool withIncisors) { AdjustTeethContactsPass(jaw, withIncisors); }

void AlignTeethObject::AdjustTeethContactsPass(int jaw, bool withIncisors) {
  MouthObject* mouth = Mouth();
  if (!mouth || jaw < 0 || jaw > 2) return;
  if (!mouth->GetUpperArchExist() || !mouth->GetLowerArchExist()) return;
  std::map<ToothID, double> depths;
  mouth->GetTeethDepthInfo(depths);
  auto depthOf = [&](ToothID id) {
    auto found = depths.find(id);
    return found == depths.end() ? 0.0 : found->second;
  };
  double e = 0;
  for (ToothID id = 6; id <= 11; ++id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut()) continue;
    const double d = depthOf(id);
    if (d < kNoContactDepth && d <= 0) e = std::min(e, d);
  }
  // A jaw whose opposite has no tooth that can move takes the whole
  // correction, as a single jaw does: nobody takes the other half.
  const auto anyFree = [&](int j) {
    for (ToothID id : GetToothIDsOfArch(j))
      if (IsFree(mouth->GetToothObject(id))) return true;
    return false;
  };
  const bool fullUpper = jaw != 2 || !anyFree(1), fullLower = jaw != 2 || !anyFree(0);
  const bool frontOk = e >= -kOcclusalDeadBand;
  auto shift = [&](ToothID id, bool incisor) {
    const double d = depthOf(id);
    const bool full = id <= 16 ? fullUpper : fullLower;
    if (!incisor || frontOk) {
      if (d < -kOcclusalDeadBand || d > kOcclusalDeadBand) return (full ? d : d / 2) + kOcclusalClearance;
      return 10.0;
    }
    return (full ? e : e / 2) + kOcclusalClearance;
  };
  if (jaw != 1) {
    const CVector3d direction = -OcclusalNormal(0);
    for (ToothID id : GetToothIDsOfArch(0)) {
      const bool incisor = id >= 7 && id <= 10;
      if (incisor && !withIncisors) continue;
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!IsFree(tooth)) continue;
      const double h = shift(id, incisor);
      if (h < kOcclusalMoveLimit) TranslateTooth(tooth, direction * h);
    }
  }
  if (jaw != 0) {
    const CVector3d direction = OcclusalNormal(1);
    for (ToothID id : GetToothIDsOfArch(1)) {
      const bool incisor = id >= 23 && id <= 26;
      if (incisor && !withIncisors) continue;
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!IsFree(tooth) || !(depthOf(id) < kNoContactDepth)) continue;
      const double h = shift(id, incisor);
      if (h < kOcclusalMoveLimit) TranslateTooth(tooth, direction * h);
    }
  }
}

bool AlignTeethObject::BiteSettled(int jaw, bool withIncisors, ToothID& deepest, double& depth) const {
  MouthObject* mouth = Mouth();
  mouth->UpdateOcclusalInterference();
  std::map<ToothID, double> depths;
  mouth->GetTeethDepthInfo(depths);
  // Within the band to a hundredth: at its edge a pass moves by nothing.
  deepest = -1;
  depth = -kOcclusalDeadBand - 0.01;
  for (const auto& [id, d] : depths) {
    const bool upper = id <= 16;
    if ((upper && jaw == 1) || (!upper && jaw == 0) || !IsFree(mouth->GetToothObject(id))) continue;
    const bool incisor = upper ? id >= 7 && id <= 10 : id >= 23 && id <= 26;
    if (incisor && !withIncisors) continue;
    if (d < depth) deepest = id, depth = d;
  }
  return deepest == -1;
}

bool AlignTeethObject::SettleBite(int jaw, bool withIncisors) {
  ToothID deepest = -1;
  double depth = 0;
  for (int pass = 0; pass < kBitePasses; ++pass) {
    if (BiteSettled(jaw, withIncisors, deepest, depth)) return true;
    AdjustTeethContactsPass(jaw, withIncisors);
  }
  if (BiteSettled(jaw, withIncisors, deepest, depth)) return true;
  LOG_WARNING(" after ", kBitePasses, " passes tooth ", ToothIDToFDI(deepest), " still lies ", -depth,
              " mm deep in the opposite jaw");
  return false;
}

void AlignTeethObject::SettleBiteAndCloseGaps(int jaw, bool withIncisors) {
  MouthObject* mouth = Mouth();
  const bool bite = mouth && jaw >= 0 && jaw <= 2 && mouth->GetUpperArchExist() && mouth->GetLowerArchExist();
  if (bite) {
    mouth->UpdateOcclusalInterference();
    AdjustTeethContacts(jaw, withIncisors);
    SettleBite(jaw, withIncisors);
  }
  CloseGaps(jaw);
  // Closing a gap can slide a tooth into the opposite jaw: the bite again,
  // then the gaps, so that the neighbour contacts are the last word. These
  // rounds belong to this one step (the gaps closed by this object's own
  // walk).
  ToothID deepest = -1;
  double depth = 0;
  for (int round = 1; bite && round < kBiteRounds && !BiteSettled(jaw, withIncisors, deepest, depth); ++round) {
    SettleBite(jaw, withIncisors);
    AlignTeethObject::CloseGaps(jaw);
  }
}

void AlignTeethObject::CalcFixedTeethOffset(int jaw, vtkSmartPointer<vtkTransform> t) {
  MouthObject* mouth = Mouth();
  if (!t) return;
  t->Identity();
  t->Update();
  if (!mouth || (jaw != 0 && jaw != 1)) return;
  double values[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    const int quadrant = jaw * 2 + 1 + side;
    for (int pos = 1; pos <= 7; ++pos) {
      ToothObject* tooth = mouth->GetToothObject(IdAt(quadrant, pos));
      if (!IsFree(tooth)) continue;
      ToothObject* distal = DistalNeighbour(tooth->GetToothID());
      if (!distal || !IsFixed(distal)) continue;
      const double d = Measure(tooth, distal).m_Distance;
      if (d > kFixedContactLimit) break;
      values[side] = d;
    }
  }
  const double m = std::min(values[0], values[1]);
  t->PostMultiply();
  t->Translate(0, 0, -m);
  t->Update();
}

// ---------------------------------------------------------------------------
// Incisal relationship.

bool AlignTeethObject::SetOverjetOverbite(double overjet, double overbite) {
  MouthObject* mouth = Mouth();
  if (!mouth) return false;
  auto usable = [mouth](ToothID a, ToothID b) -> ToothObject* {
    ToothObject* tooth = mouth->GetToothObject(a);
    if (tooth && !tooth->GetIsPullOut()) return tooth;
    tooth = mouth->GetToothObject(b);
    return tooth && !tooth->GetIsPullOut() ? tooth : nullptr;
  };
  ToothObject* upper = usable(8, 9);
  ToothObject* lower = usable(24, 25);
  if (!upper || !lower) return false;
  auto reference = [](ToothObject* tooth) {
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    const auto& keys = feature->GetKeyPoints();
    auto k1 = keys.find(1), k2 = keys.find(2);
    const CVector3d point =
        k1 != keys.end() && k2 != keys.end() ? (k1->second + k2->second) * 0.5 : feature->GetToothEdgeMiddlePoint();
    CVector3d placed;
    tooth->GetCoordinateSystem()->TransformPoint(point, placed);
    return placed;
  };
  const CVector3d u = reference(upper), l = reference(lower);
  if (IsFixed(upper) && IsFixed(lower)) return false;
  const double kUpper = IsFixed(lower) ? 1.0 : 0.5;  // upper teeth move by the lower reference's state
  const double kLower = IsFixed(upper) ? 1.0 : 0.5;
  auto moveJaw = [&](int jaw, const CVector3d& by) {
    const std::vector<ToothID>& list = GetToothIDsOfArch(jaw);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      ToothObject* tooth = mouth->GetToothObject(*it);
      if (IsFree(tooth)) TranslateTooth(tooth, by);
    }
  };
  const double vertical = overbite - (l[1] - u[1]);
  if (std::abs(vertical) > 0.0001) {
    moveJaw(0, CVector3d(0, -vertical * kUpper, 0));
    moveJaw(1, CVector3d(0, vertical * kLower, 0));
  }
  const double horizontal = overjet - (u[2] - l[2]);
  if (std::abs(horizontal) > 0.0001) {
    moveJaw(0, CVector3d(0, 0, horizontal * kUpper));
    moveJaw(1, CVector3d(0, 0, -horizontal * kLower));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Runs of teeth moved to a contact.

void AlignTeethObject::MoveTeethAlongArch(const std::vector<int>& ids, double s) {
  MouthObject* mouth = Mouth();
  if (!mouth) return;
  // One curve and locator per jaw and call.
  vtkSmartPointer<vtkPolyData> curves[2];
  vtkSmartPointer<vtkPointLocator> locators[2];
  for (int id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* feature = tooth ? mouth->GetToothFeatureObject(id) : nullptr;
    if (!feature) continue;
    const int jaw = GetArchTypeOfTooth(id);
    if (jaw != 0 && jaw != 1) continue;
    if (!curves[jaw]) {
      curves[jaw] = mouth->GetArchObject(jaw)->GetDentalArchObject()->GetArchCurve(false);
      locators[jaw] = LocatorOn(curves[jaw]);
    }
    const vtkIdType k = NearestSample(curves[jaw], locators[jaw], feature->GetToothEdgeMiddlePoint());
    if (k < 0) continue;
    // Positive s is distal whichever way the curve was drawn: the tangent is
    // turned away from the curve's middle sample.
    CVector3d tangent = CurveTangent(curves[jaw], k);
    const CVector3d middle(curves[jaw]->GetPoint(curves[jaw]->GetNumberOfPoints() / 2));
    const CVector3d here(curves[jaw]->GetPoint(k));
    double outward = tangent.DotVector(here - middle);
    if (outward == 0) outward = DistalIsPrevious(id) == (jaw == 0) ? -1 : 1;
    if (outward < 0) tangent = -tangent;
    const CVector3d by = tangent * s;
    vtkTransform* t = tooth->GetCoordinateSystem()->GetTransform();
    t->PostMultiply();
    t->Translate(by[0], by[1], by[2]);
    tooth->GetCoordinateSystem()->UpdateTransform();
    if (tooth->GetToothType() != 2) {
      std::lock_guard<std::mutex> lock(m_Mutex);
      auto found = m_CollisionMap.find(id);
      if (found != m_CollisionMap.end()) {
        found->second.m_PointOnFirst = found->second.m_PointOnFirst + by;
        found->second.m_PointOnSecond = found->second.m_PointOnSecond + by;
      }
    }
  }
}

void AlignTeethObject::ApplyTransformToTeeth(const std::vector<int>& ids, vtkSmartPointer<vtkTransform> t) {
  MouthObject* mouth = Mouth();
  if (!mouth || !t) return;
  t->Update();
  for (int id : ids) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    vtkTransform* own = tooth->GetCoordinateSystem()->GetTransform();
    own->PostMultiply();
    own->Concatenate(t->GetMatrix());
    tooth->GetCoordinateSystem()->UpdateTransform();
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_CollisionMap.find(id);
    if (found != m_CollisionMap.end()) {
      found->second.m_PointOnFirst = Apply(t, found->second.m_PointOnFirst);
      found->second.m_PointOnSecond = Apply(t, found->second.m_PointOnSecond);
    }
  }
}

bool AlignTeethObject::MoveTeethToContact(int id, double target, std::vector<int>& moved) {
  MouthObject* mouth = Mouth();
  if (!mouth) return false;
  ToothObject* a = mouth->GetToothObject(id);
  ToothObject* partner = mouth->GetNextTooth(id, true);
  if (!a || !partner) return false;
  const int jaw = GetArchTypeOfTooth(id);
  const std::vector<ToothID>& list = GetToothIDsOfArch(jaw);
  std::vector<int> runA, runB;
  auto takeFromFront = [&](std::vector<int>& run) {
    for (ToothID other : list) {
      ToothObject* tooth = mouth->GetToothObject(other);
      if (!tooth || other <= id) continue;
      if (IsFixed(tooth)) break;
      run.push_back(other);
    }
  };
  if (DistalIsPrevious(id)) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      ToothObject* tooth = mouth->GetToothObject(*it);
      if (!tooth || *it > id) continue;
      if (IsFixed(tooth)) break;
      runA.push_back(*it);
    }
    if (Position(id) == 1) takeFromFront(runB);
  } else {
    takeFromFront(runB);
  }
  if (IsFixed(a)) runA.clear();
  if (IsFixed(partner)) runB.clear();
  if (runA.empty() && runB.empty()) return false;
  const int n = (runA.empty() ? 0 : 1) + (runB.empty() ? 0 : 1);
  for (int pass = 0; pass < 5; ++pass) {
    const double d = Collision(id).m_Distance;
    if (std::abs(d - target) <= 0.01) break;
    const double step = (target - d) / n;
    if (!runA.empty()) MoveTeethAlongArch(runA, step);
    if (!runB.empty()) MoveTeethAlongArch(runB, step);
    CalcToothCollision(a, partner);
  }
  moved = runA;
  moved.insert(moved.end(), runB.begin(), runB.end());
  return true;
}

bool AlignTeethObject::RotateTeethToContact(int id, double target, std::vector<int>& moved, bool angleCheck) {
  MouthObject* mouth = Mouth();
  if (!mouth) return false;
  ToothObject* a = mouth->GetToothObject(id);
  ToothObject* partner = mouth->GetNextTooth(id, true);
  if (!a || !partner) return false;
  const int jaw = GetArchTypeOfTooth(id);
  int lo = jaw == 0 ? 6 : 22, hi = lo + 5;
  if (id < lo)
    lo = id + 1;
  else
    hi = std::max(hi, id);
  const std::vector<ToothID>& list = GetToothIDsOfArch(jaw);
  bool frontFixed = false;
  std::vector<int> runA, runB;
  auto examine = [&](ToothID other, std::vector<int>& run) {
    ToothObject* tooth = mouth->GetToothObject(other);
    if (!tooth || tooth->GetIsPullOut() || other < lo || other > hi) return true;
    if (IsFixed(tooth)) {
      if (Position(other) <= 3) frontFixed = true;
      return false;
    }
    run.push_back(other);
    return true;
  };
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it <= id && !examine(*it, runA)) break;
  for (ToothID other : list)
    if (other > id && !examine(other, runB)) break;
  if (IsFixed(a)) runA.clear();
  if (IsFixed(partner)) runB.clear();
  if (runA.empty() && runB.empty()) return false;
  const int n = (runA.empty() ? 0 : 1) + (runB.empty() ? 0 : 1);

  // Pivots: the far ends of the runs, from the stored contact points.
  const ToothCollision contact = Collision(id);
  double rA = 0, rB = 0;
  CVector3d farA, farB;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto has = [this](int key) { return m_CollisionMap.count(key) > 0; };
    if (!runA.empty()) {
      ToothObject* before = mouth->GetPreviousTooth(runA.back(), true);
      if (!before || !has(before->GetToothID()) || !has(id)) return false;
      farA = m_CollisionMap[before->GetToothID()].m_PointOnSecond;
      rA = (contact.m_PointOnFirst - farA).Length();
    }
    if (!runB.empty()) {
      if (!has(runB.back()) || !has(id)) return false;
      farB = m_CollisionMap[runB.back()].m_PointOnFirst;
      rB = (farB - contact.m_PointOnSecond).Length();
    }
  }
  if ((!runA.empty() && !(rA > 1e-6)) || (!runB.empty() && !(rB > 1e-6))) return false;

  const CVector3d axis = jaw == 0 ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
  auto transformA = vtkSmartPointer<vtkTransform>::New(), transformB = vtkSmartPointer<vtkTransform>::New();
  transformA->PostMultiply();
  transformB->PostMultiply();
  vtkNew<vtkMatrix4x4> savedA, savedB;
  savedA->DeepCopy(a->GetCoordinateSystem()->GetTransform()->GetMatrix());
  savedB->DeepCopy(partner->GetCoordinateSystem()->GetTransform()->GetMatrix());
  auto restore = [&] {
    a->GetCoordinateSystem()->SetMatrix(savedA);
    a->GetCoordinateSystem()->UpdateTransform();
    partner->GetCoordinateSystem()->SetMatrix(savedB);
    partner->GetCoordinateSystem()->UpdateTransform();
  };
  DentalArchObject* dental = mouth->GetArchObject(jaw)->GetDentalArchObject();
  vtkSmartPointer<vtkPlane> plane = dental->GetArchPlane();
  auto headingOk = [&](ToothObject* tooth) {
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    vtkTransform* t = tooth->GetCoordinateSystem()->GetTransform();
    double e[3], m[3];
    const CVector3d edge = feature->GetToothEdgeDirection(), middle = feature->GetToothEdgeMiddlePoint();
    double ein[3] = {edge[0], edge[1], edge[2]}, min[3] = {middle[0], middle[1], middle[2]};
    t->TransformVector(ein, e);
    t->TransformPoint(min, m);
    CVector3d arch = dental->GetArchDirectionAtPoint(CVector3d(m), false);
    double av[3] = {arch[0], arch[1], arch[2]}, ap[3], ep[3];
    if (plane) {
      plane->ProjectVector(av, ap);
      plane->ProjectVector(e, ep);
    } else {
      std::copy(av, av + 3, ap);
      std::copy(e, e + 3, ep);
    }
    CVector3d archDir(ap);
    if (jaw == 1) archDir = -archDir;
    if (archDir.Length() > 0) archDir = archDir.UnitVector();
    return CCommonMethod::AngleOfTwoVector(archDir, CVector3d(ep)) <= 5.0;
  };
  auto turn = [&](ToothObject* tooth, vtkTransform* run, const CVector3d& pivot, double angle) {
    vtkNew<vtkTransform> step;
    step->PostMultiply();
    step->Translate(-pivot[0], -pivot[1], -pivot[2]);
    step->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
    step->Translate(pivot[0], pivot[1], pivot[2]);
    step->Update();
    vtkTransform* own = tooth->GetCoordinateSystem()->GetTransform();
    own->PostMultiply();
    own->Concatenate(step->GetMatrix());
    tooth->GetCoordinateSystem()->UpdateTransform();
    run->Concatenate(step->GetMatrix());
    run->Update();
  };
  for (int pass = 0; pass < 10; ++pass) {
    const double d = Collision(id).m_Distance;
    if (std::abs(d - target) <= 0.01) break;
    const double step = (target - d) / n;
    if (!runA.empty()) {
      turn(a, transformA, farA, 360.0 / (rA * 2 * kPi / step));
      if (angleCheck && (runA.size() < 4 || frontFixed) && !headingOk(a)) {
        restore();
        return false;
      }
    }
    if (!runB.empty()) {
      turn(partner, transformB, farB, -360.0 / (rB * 2 * kPi / step));
      if (angleCheck && (runB.size() < 4 || frontFixed) && !headingOk(partner)) {
        restore();
        return false;
      }
    }
    CalcToothCollision(a, partner);
  }
  restore();
  moved = runA;
  moved.insert(moved.end(), runB.begin(), runB.end());
  ApplyTransformToTeeth(runA, transformA);
  ApplyTransformToTeeth(runB, transformB);
  // The passes stored the contact at the turned poses, which the runs' transforms then moved again.
  CalcToothCollision(a, partner);
  return true;
}

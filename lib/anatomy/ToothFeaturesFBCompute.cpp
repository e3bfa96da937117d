// The feature computations of ToothFeaturesFB: the FACC line, the long axis
// from it, the two roads that end in the same store, and the tooth frame.
#include <algorithm>
#include <vector>

#include <vtkCutter.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkTransformFilter.h>

#include "anatomy/CrownBox.h"
#include "anatomy/ToothFeaturesFB.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "prepare/SeedObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace {

// The crown cut by the plane, its points in order along the contour; null
// when the plane misses the crown.
vtkSmartPointer<vtkPolyData> SortedCut(vtkPolyData* crown, const CVector3d& origin, const CVector3d& normal) {
  // A zero normal comes from points or directions that span no plane, and it is refused here along
  // with an empty crown. Callers therefore handle a bad plane and a missed crown through the same
  // null result.
  if (!crown || crown->GetNumberOfPoints() == 0 || normal.Length() == 0.0) return nullptr;
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(origin.Data());
  plane->SetNormal(normal.Data());
  auto cutter = vtkSmartPointer<vtkCutter>::New();
  cutter->SetInputData(crown);
  cutter->SetCutFunction(plane);
  cutter->Update();
  // The sort works on this object in place, so it gets a copy rather than the cutter's own output.
  auto cut = vtkSmartPointer<vtkPolyData>::New();
  cut->DeepCopy(cutter->GetOutput());
  if (cut->GetNumberOfPoints() == 0) return nullptr;
  CCommonMethod::SortLinePoints(cut);
  // Callers take the count as a modulus and read the first and last point, so a non-null result
  // must hold at least one point.
  if (cut->GetNumberOfPoints() == 0) return nullptr;
  return cut;
}

CVector3d PointOf(vtkPolyData* mesh, vtkIdType i) { return CVector3d(mesh->GetPoint(i)); }

// Returns an index into the mesh's points. It needs a mesh with points, which the cuts from
// SortedCut guarantee.
vtkIdType NearestPoint(vtkPolyData* mesh, const CVector3d& p) {
  auto locator = vtkSmartPointer<vtkPointLocator>::New();
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  return locator->FindClosestPoint(p.Data());
}

CVector3d Local(vtkTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

vtkSmartPointer<vtkPolyData> LineOf(const std::vector<CVector3d>& points) {
  auto pts = vtkSmartPointer<vtkPoints>::New();
  for (const CVector3d& p : points) pts->InsertNextPoint(p.Data());
  return CCommonMethod::CreateLinePolyData(pts, false);
}

// A null or empty mesh gives the origin of the frame, so callers get a usable point without a
// check of their own.
CVector3d BoundsCentre(vtkPolyData* mesh) {
  double c[3] = {0, 0, 0};
  if (mesh && mesh->GetNumberOfPoints() > 0) mesh->GetCenter(c);
  return CVector3d(c);
}

// FACC plane normal of P0, P1, P2, exactly perpendicular to P1 -> P0, and
// the in-plane direction g perpendicular to it.
void FaccPlane(const std::array<CVector3d, 3>& p, CVector3d& n, CVector3d& g) {
  // Example: P0 (0,1,0), P1 (0,0,0), P2 (1,0,0) give n = (0,0,-1) and g = (-1,0,0). So g points
  // away from P2, which is how the middle line tells the two ends of the contour apart. Swapping
  // P0 and P2 changes both n and g.
  const CVector3d a = (p[0] - p[1]).UnitVector();
  const CVector3d b = (p[2] - p[1]).UnitVector();
  n = a.CrossVector(b).UnitVector();
  const CVector3d f = (p[0] - p[1]).UnitVector();
  g = f.CrossVector(n);
  n = g.CrossVector(f);
}

}  // namespace

ToothObject* ToothFeaturesFB::Tooth(ToothID id) const {
  return m_molvraData ? m_molvraData->GetMouthObject()->GetToothObject(id) : nullptr;
}

ToothFeatureObject* ToothFeaturesFB::Feature(ToothID id) const {
  return m_molvraData ? m_molvraData->GetMouthObject()->GetToothFeatureObject(id) : nullptr;
}

vtkSmartPointer<vtkPolyData> ToothFeaturesFB::GetToothCrownPd(ToothID id) const {
  ToothObject* tooth = Tooth(id);
  return tooth ? tooth->GetCrownPolyData() : nullptr;
}

bool ToothFeaturesFB::IsToothLongAxisExist(ToothID id) const {
  ToothFeatureObject* feature = Feature(id);
  return feature && feature->GetIsToothLongAxisExist();
}

bool ToothFeaturesFB::IsCompleteFACC(ArchType arch) const {
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = Tooth(id);
    if (tooth && !tooth->GetToothFeatureObject()->GetIsToothLongAxisExist()) return false;
  }
  return true;
}

bool ToothFeaturesFB::IsCompleteUpperFACC() const { return IsCompleteFACC(kUpperArch); }
bool ToothFeaturesFB::IsCompleteLowerFACC() const { return IsCompleteFACC(kLowerArch); }

vtkSmartPointer<vtkTransform> ToothFeaturesFB::ToothTransform(ToothID id) const {
  ToothObject* tooth = Tooth(id);
  if (!tooth) return nullptr;
  // The cast gives null when the actor has no user transform. SceneToCrown and
  // SceneToCrownDirection then return their input unchanged, treating scene and crown frame as the
  // same.
  return vtkTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform());
}

CVector3d ToothFeaturesFB::SceneToCrown(ToothID id, const CVector3d& point) const {
  vtkSmartPointer<vtkTransform> t = ToothTransform(id);
  if (!t) return point;
  auto inverse = vtkSmartPointer<vtkTransform>::New();
  // Inverse() changes the transform it is called on. The one returned by ToothTransform belongs to
  // the tooth actor, so inverting it directly would move the tooth on screen.
  inverse->DeepCopy(t);
  inverse->Inverse();
  double out[3];
  inverse->TransformPoint(point.Data(), out);
  return CVector3d(out);
}

CVector3d ToothFeaturesFB::SceneToCrownDirection(ToothID id, const CVector3d& direction) const {
  vtkSmartPointer<vtkTransform> t = ToothTransform(id);
  if (!t) return direction;
  auto inverse = vtkSmartPointer<vtkTransform>::New();
  inverse->DeepCopy(t);
  inverse->Inverse();
  double out[3];
  // TransformVector leaves out the translation. With a tooth moved by (5,0,0), the direction
  // (1,0,0) stays (1,0,0), while SceneToCrown maps the point (5,0,0) to the origin. The result is
  // not normalised.
  inverse->TransformVector(direction.Data(), out);
  return CVector3d(out);
}

// Cuts the crown with the plane of the work points, then replaces all three: P1 and P2 become the
// contour's two ends at the opening and P0 its nearest contour point. The stored line runs from P1
// to P0. On false the work points and the previous line are left as they were; an unknown tooth
// counts as success and changes nothing.
bool ToothFeaturesFB::CalculationMiddleLine(ToothID id, vtkPolyData* crown) {
  if (!Tooth(id)) return true;
  CVector3d n, g;
  FaccPlane(m_WorkPoints, n, g);
  vtkSmartPointer<vtkTransform> local = CTransformAssistant::CreateToLocalTrans(m_WorkPoints[0], n, g);
  vtkSmartPointer<vtkPolyData> cut = SortedCut(crown, m_WorkPoints[0], n);
  if (!cut) return false;
  const vtkIdType count = cut->GetNumberOfPoints();

  // The crown is open at the gum line: the contour's opening is its widest
  // gap between neighbours; the first of equal gaps wins.
  vtkIdType start = 0, stop = count - 1, step = 1;
  double best = 0.0;
  // The last point is also compared with the first, so an opening that falls between the end and
  // the start of the sorted points is found like any other.
  for (vtkIdType i = 0; i < count; ++i) {
    const CVector3d a = PointOf(cut, i);
    const CVector3d b = PointOf(cut, (i + 1) % count);
    const double d = (a - b).Length();
    if (d <= best) continue;
    best = d;
    // The end further along g, away from P2, becomes the start, and the step leads away from the
    // gap. With 10 points, a gap between 3 and 4 and point 3 further along g, the walk is 3, 2, 1,
    // 0, 9 and on to 4.
    if (Local(local, a)[1] > Local(local, b)[1]) {
      start = i;
      stop = (i + 1) % count;
      step = -1;
    } else {
      start = (i + 1) % count;
      stop = i;
      step = 1;
    }
  }
  PlaceMarker(1, PointOf(cut, start), id);
  PlaceMarker(2, PointOf(cut, stop), id);
  m_WorkPoints[1] = PointOf(cut, start);
  m_WorkPoints[2] = PointOf(cut, stop);
  // The search needs the old P0, so it comes before P0 is moved onto the contour.
  const vtkIdType k = NearestPoint(cut, m_WorkPoints[0]);
  m_WorkPoints[0] = PointOf(cut, k);

  std::vector<CVector3d> line;
  // Adding count keeps the index from going negative: from 0 with step -1 and 10 points it gives
  // 9. The walk ends at k, the new P0, or after one full turn.
  for (vtkIdType i = start, walked = 0; walked < count; i = (i + step + count) % count, ++walked) {
    line.push_back(PointOf(cut, i));
    if (i == k) break;
  }
  auto found = m_FaccLinePolyData.find(id);
  if (found != m_FaccLinePolyData.end() && found->second) {
    // The line is copied into the existing object, so whoever holds that object sees the new line.
    // A tooth without an entry gets no line here.
    found->second->DeepCopy(LineOf(line));
    if (vtkActor* actor = GetFaccLineActor(id)) {
      actor->SetUserTransform(ToothTransform(id));
      actor->VisibilityOn();
    }
  }
  return true;
}

// Works on the stored line and the work points, so both must already belong to this tooth. The
// three outputs are written together at the end; on false the caller's values stand, which
// CalculationToothLongAxisFromAI relies on to keep its predicted ones.
bool ToothFeaturesFB::CalculationToothLongAxis(ToothID id, vtkPolyData* /*crown*/, CVector3d& faPoint,
                                               CVector3d& faccDirection, CVector3d& edgeDirection) {
  if (!Tooth(id)) return true;
  CVector3d n, g;
  FaccPlane(m_WorkPoints, n, g);
  vtkPolyData* line = GetFaccLinePolyData(id);
  const vtkIdType count = line ? line->GetNumberOfPoints() : 0;
  if (count == 0) return false;
  std::vector<CVector3d> v(static_cast<std::size_t>(count));
  for (vtkIdType i = 0; i < count; ++i) v[i] = PointOf(line, i);
  double total = 0.0;
  for (std::size_t j = 1; j < v.size(); ++j) total += (v[j] - v[j - 1]).Length();
  // A line of no length has no middle and no tangent.
  if (total == 0.0) return false;

  // Walks to the middle by length, not by point count. Segments of 1 and 3 give half = 2: the
  // first segment ends at 1, the second would reach 4, so the point lies 1 unit into the second.
  // If a vertex falls exactly on half, that vertex is taken.
  const double half = total * 0.5;
  std::size_t c = 0;
  double walked = 0.0;
  CVector3d fa = v[0];
  while (half > walked && c + 1 < v.size()) {
    ++c;
    const double next = walked + (v[c] - v[c - 1]).Length();
    if (next > half) {
      fa = v[c - 1] + (v[c] - v[c - 1]).UnitVector() * (half - walked);
      break;
    }
    walked = next;
    fa = v[c];
  }
  // Half a unit of line each way, stopping at the line's ends.
  std::size_t back = c;
  // Whole segments are added until the sum reaches 0.5, so with segments of 0.2 three are taken on
  // each side. Spanning several segments keeps one short, uneven segment from deciding the
  // tangent, which points from the line's start towards its end.
  for (double sum = 0.0; back > 0 && sum < 0.5; --back) sum += (v[back] - v[back - 1]).Length();
  std::size_t forward = c;
  for (double sum = 0.0; forward + 1 < v.size() && sum < 0.5; ++forward) sum += (v[forward + 1] - v[forward]).Length();
  const CVector3d tangent = (v[forward] - v[back]).UnitVector();
  if (tangent.Length() == 0.0) return false;
  faPoint = fa;
  faccDirection = tangent;
  edgeDirection = n;
  return true;
}

// Besides its arguments this saves the work points and the tooth's line, so it has to run before
// either is reused for another tooth. P0 is also stored as the middle of the edge.
void ToothFeaturesFB::StoreFeatures(ToothID id, const CVector3d& faPoint, const CVector3d& faccDirection,
                                    const CVector3d& edgeDirection) {
  ToothFeatureObject* feature = Feature(id);
  if (!feature) return;
  feature->SetFAPoint(faPoint);
  feature->SetToothFACCDirection(faccDirection);
  feature->SetToothEdgeDirection(edgeDirection);
  feature->SetToothEdgeMiddlePoint(m_WorkPoints[0]);
  feature->SetIsToothLongAxisExist(true);
  const CVector3d points[3] = {m_WorkPoints[0], m_WorkPoints[1], m_WorkPoints[2]};
  feature->SetPoint(points);
  if (vtkPolyData* line = GetFaccLinePolyData(id)) feature->SetFeaturePolyData(line);
}

// The first call fixes P0 and the tooth. The second takes the line and work points as HoverPoint
// last left them, not its own position, and stores the result. A second call on another tooth is
// ignored, and a failed calculation leaves the count at 1, so the pick can still be finished.
void ToothFeaturesFB::AddPoint(ToothID id, const CVector3d& scenePoint) {
  const CVector3d point = SceneToCrown(id, scenePoint);
  if (m_PickedPointCount == 0) {
    m_WorkPoints[0] = point;
    PlaceMarker(0, point, id);
    m_CurrentTooth = id;
    m_PickedPointCount = 1;
    return;
  }
  if (id != m_CurrentTooth) return;
  ToothObject* tooth = Tooth(id);
  CVector3d fa, facc, edge;
  if (!CalculationToothLongAxis(id, tooth ? tooth->GetCrownPolyData().Get() : nullptr, fa, facc, edge)) return;
  StoreFeatures(id, fa, facc, edge);
  UpdateArrowActor(id);
  UpdateHorizontalLine(id);
  if (vtkActor* arrow = GetFaccArrowActor(id)) arrow->VisibilityOn();
  m_PickedPointCount = 0;
  m_IsModified = true;
  SelectedTooth(kNoTooth);
}

void ToothFeaturesFB::HoverPoint(ToothID id, const CVector3d& scenePoint) {
  ToothObject* tooth = Tooth(id);
  if (!tooth) return;
  m_WorkPoints[1] = SceneToCrown(id, scenePoint);
  // CalculationMiddleLine overwrites P2 with a contour end, so it is set again on each hover. The
  // centre of the boundary line keeps the plane passing through the tooth while P1 follows the
  // mouse.
  m_WorkPoints[2] = BoundsCentre(tooth->GetBoundaryLinePolyData());
  CalculationMiddleLine(id, tooth->GetCrownPolyData());
}

// Point and direction are used as given, without SceneToCrown, so they must already be in the
// crown frame.
void ToothFeaturesFB::CalculationToothLongAxisFromAI(ToothID id, double* point, double* direction) {
  ToothObject* tooth = Tooth(id);
  if (!tooth || !point || !direction) return;
  vtkPolyData* crown = tooth->GetCrownPolyData();
  CVector3d m(point);
  CVector3d o = CVector3d(direction).UnitVector();
  const CVector3d reference = GetArchTypeOfTooth(id) == kUpperArch ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
  // A direction more than 90 degrees off is replaced by the arch's reference, not flipped. For an
  // upper tooth (0,1,0) becomes (0,-1,0), while (1,0,0), at exactly 90, is kept.
  if (CCommonMethod::AngleOfTwoVector(o, reference) > 90.0) o = reference;
  const CVector3d w = (BoundsCentre(crown) - m).UnitVector();
  // The cutting plane holds both o and the way to the crown's centre. If those two are parallel, f
  // is zero and SortedCut returns null.
  const CVector3d f = o.CrossVector(w);
  vtkSmartPointer<vtkPolyData> cut = SortedCut(crown, m, f);
  if (!cut) return;
  const vtkIdType count = cut->GetNumberOfPoints();

  vtkSmartPointer<vtkTransform> local = CTransformAssistant::CreateToLocalTrans(m, f, o.CrossVector(f));
  std::vector<CVector3d> c(static_cast<std::size_t>(count));
  for (vtkIdType i = 0; i < count; ++i) c[i] = PointOf(cut, i);
  // The facial end first.
  if (Local(local, c.back())[1] > Local(local, c.front())[1]) std::reverse(c.begin(), c.end());
  // The indices that NearestPoint finds in cut are used on c below, so both must have the same
  // order after the reversal.
  for (vtkIdType i = 0; i < count; ++i) cut->GetPoints()->SetPoint(i, c[i].Data());
  cut->Modified();
  m_WorkPoints[1] = c.front();
  m_WorkPoints[2] = c.back();
  const vtkIdType u = NearestPoint(cut, m);

  std::vector<CVector3d> line;
  double s = 0.0;
  for (vtkIdType i = 0; i <= u; ++i) {
    if (i > 0) s += (c[i] - c[i - 1]).Length();
    line.push_back(c[i]);
  }
  if (s == 0.0) return;

  // As much line again beyond the predicted point, so that it sits near the
  // middle by length. Bounded: a whole turn of the contour is longer than s.
  vtkIdType e = u;
  double t = 0.0;
  // With segments of length 1 and u = 3, s is 3 and three more points are added. The line then
  // runs from 0 to 6 with the predicted point in its middle.
  for (vtkIdType walked = 0; t < s && walked < 2 * count; ++walked) {
    const vtkIdType next = (e + 1) % count;
    t += (c[next] - c[e]).Length();
    e = next;
    line.push_back(c[e]);
  }

  // The occlusal end: the contour point on the level of the crown's top
  // along o that is nearest below the end of the line.
  auto toLocal = vtkSmartPointer<vtkTransformFilter>::New();
  toLocal->SetInputData(cut);
  toLocal->SetTransform(local);
  toLocal->Update();
  double bounds[6];
  toLocal->GetOutput()->GetBounds(bounds);
  auto inverse = vtkSmartPointer<vtkTransform>::New();
  inverse->DeepCopy(local);
  inverse->Inverse();
  double top[3] = {0, 0, bounds[5]}, q[3];
  inverse->TransformPoint(top, q);
  double projected[3];
  // ProjectPoint expects a unit normal, which o is in both cases above.
  vtkPlane::ProjectPoint(c[e].Data(), q, o.Data(), projected);
  const vtkIdType k = NearestPoint(cut, CVector3d(projected));
  m_WorkPoints[0] = c[k];
  // Adds the points strictly between the two: e = 6 and k = 9 add 7 and 8. When k is not beyond e,
  // the line stays as it is.
  for (vtkIdType i = e + 1; i < k; ++i) line.push_back(c[i]);

  auto found = m_FaccLinePolyData.find(id);
  if (found != m_FaccLinePolyData.end() && found->second)
    found->second->DeepCopy(LineOf(line));
  else
    m_FaccLinePolyData[id] = LineOf(line);

  CVector3d fa = m;
  CVector3d facc = o;
  // Stored with unit length, as every later projection on it assumes.
  CVector3d edge = f.UnitVector();
  const int unitDigit = ToothIDToFDI(id) % 10;
  // The last FDI digit is 1 to 3 for incisors and canines, so 13 is recalculated from the line and
  // 14 keeps the predicted point and direction. The line and all three work points must be set
  // before this call.
  if (unitDigit < 4) CalculationToothLongAxis(id, crown, fa, facc, edge);
  StoreFeatures(id, fa, facc, edge);
  // The work points now belong to this tooth, so a pick that was half done is dropped.
  m_PickedPointCount = 0;
  m_CurrentTooth = kNoTooth;
  m_IsModified = true;
}

// Reads the edge direction stored with the tooth's features, so it has to run after StoreFeatures
// to pick up a new one.
void ToothFeaturesFB::UpdateToothCoordinate(ToothID id) {
  if (m_functionBlockManager && m_functionBlockManager->GetOperateStep() == 16) return;
  SeedObject* seeds = m_molvraData ? m_molvraData->GetSeedObject(GetArchTypeOfTooth(id)) : nullptr;
  if (!seeds) return;
  int index = -1;
  for (int i = 0; i < seeds->GetSeedCount() && index < 0; ++i)
    if (seeds->GetSeed(i).toothId == id) index = i;
  // The segmented crown and the third axis that segmentation gave the seed.
  if (index < 0) return;
  const SeedInfo& seed = seeds->GetSeed(index);
  vtkPolyData* crown = seed.crown;
  if (!crown || crown->GetNumberOfPoints() == 0) return;
  ToothObject* tooth = Tooth(id);
  if (!tooth) return;
  const CVector3d e = tooth->GetToothFeatureObject()->GetToothEdgeDirection().UnitVector();
  const CVector3d z = seed.axis3;
  // The seed's third axis is kept, and the edge direction is turned until it is perpendicular to
  // it. With z = (0,0,1) and e = (0.6,0,0.8), y is (0,1,0) and x is (1,0,0). If e is parallel to z
  // there is no such frame, and the old one stays.
  const CVector3d y = z.CrossVector(e).UnitVector();
  if (y.Length() == 0.0) return;
  const CVector3d x = y.CrossVector(z);
  seeds->SetToothCoordinate(index, x, y, z);
  tooth->GetCoordinateSystem()->SetFrame(BoundsCentre(crown), x, y, z);
}

void ToothFeaturesFB::DeleteFeature(ArchType arch) {
  SelectedTooth(kNoTooth);
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothFeatureObject* feature = Feature(id);
    if (!feature) continue;
    // Only the flag is reset here, and it is what IsToothLongAxisExist and the jaw checks read.
    // The tooth's entry in m_FaccLinePolyData stays.
    feature->SetIsToothLongAxisExist(false);
    SetFeatureActorsVisible(id, false);
  }
}

void ToothFeaturesFB::UpdateBondingBox(ToothID id) {
  ToothObject* tooth = Tooth(id);
  ToothFeatureObject* feature = Feature(id);
  if (!tooth || !feature) return;
  const CVector3d edge = feature->GetToothEdgeDirection().UnitVector();
  const CVector3d facc = feature->GetToothFACCDirection().UnitVector();
  CrownBox box;
  if (!MakeCrownBox(tooth->GetCrownPolyData(), feature->GetFAPoint(), edge, facc.CrossVector(edge),
                    feature->GetToothEdgeMiddlePoint(), box))
    return;
  // Corners and edge line ends are stored before the actor is looked up, so a tooth without a box
  // actor still gets them. If no box can be made, the earlier values remain.
  m_BoundingBoxCorners[id] = box.corners;
  feature->SetEdgeLineTwoEndPoints(box.ends);
  const auto actor = m_BoundingBoxActors.find(id);
  if (actor == m_BoundingBoxActors.end() || !actor->second) return;
  if (auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->second->GetMapper()))
    if (vtkPolyData* drawn = vtkPolyData::SafeDownCast(mapper->GetInput())) drawn->DeepCopy(box.edges);
}

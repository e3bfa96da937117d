/*
 * Gathers the settings for a tooth alignment run, starts the run, and lets the user drag one mid
 * plane per jaw with the mouse. Contact values sit in a map keyed by tooth ID, and each plane is a
 * start position along x plus a transform shared by its face, outline and axis handle. Mouse press
 * picks a handle, dragging changes the transform and passes the new plane to the align object, and
 * release drops the pick. AlignTeeth then hands over contacts and planes, prepares the arch
 * curves, runs the alignment and announces the moved teeth. Planes are built on first use and live
 * until OnFBExit.
 */
#include "ai/AlignParameterFB.h"

#include <cmath>
#include <thread>

#include <vtkCellArray.h>
#include <vtkDataSet.h>
#include <vtkLine.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTriangleFilter.h>

#include "arch/AlignTeethObject.h"
#include "ai/MidPlaneAxisObject.h"
#include "core/CMToLocalXFM.h"
#include "arch/DentalArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"

namespace {

// These two values also index the per-jaw member arrays, upper at 0 and lower at 1, and
// TranslatePlane finds the opposite jaw as 1 - jaw. kBothArch must not reach those arrays.
constexpr int kJaws[2] = {kUpperArch, kLowerArch};

CVector3d Apply(vtkLinearTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

// Accepts a null pointer, so lookups can be passed in directly; an extracted tooth counts as
// absent.
bool Usable(ToothObject* tooth) { return tooth && !tooth->GetIsPullOut(); }
// Dereferences the tooth without a test, so callers must rule out null first.
bool Fixed(ToothObject* tooth) { return tooth->GetLockState() || tooth->GetToothType() == 2; }

}  // namespace

AlignParameterFB::AlignParameterFB() { m_type = FB_ALIGN_PARAMETER; }

// The handles belong to the case and are deleted by OnFBExit.
AlignParameterFB::~AlignParameterFB() = default;

// Null entries mark a jaw whose plane has not been built; OpenAdjustMidPlane tests m_planeActor to
// decide whether to call InitMidPlane.
void AlignParameterFB::OnFBInit() {
  for (int jaw : kJaws) {
    m_planeActor[jaw] = nullptr;
    m_planeTransform[jaw] = nullptr;
    m_outlineActor[jaw] = nullptr;
    m_axis[jaw] = nullptr;
  }
}

// The axis objects are held by raw pointers and owned here. Nulling them after the delete lets
// this run again without a double delete.
void AlignParameterFB::DeleteHandles() {
  for (int jaw : kJaws) {
    delete m_axis[jaw];
    m_axis[jaw] = nullptr;
  }
}

// Actors are taken out of the renderer before the references here are dropped, because the
// renderer keeps its own reference and would go on drawing them. The renderer may already be gone,
// and the members are cleared either way.
void AlignParameterFB::OnFBExit() {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  for (int jaw : kJaws) {
    if (renderer) {
      if (m_planeActor[jaw]) renderer->RemoveActor(m_planeActor[jaw]);
      if (m_outlineActor[jaw]) renderer->RemoveActor(m_outlineActor[jaw]);
    }
    m_planeActor[jaw] = nullptr;
    m_planeTransform[jaw] = nullptr;
    m_outlineActor[jaw] = nullptr;
    m_pickedPart[jaw] = -1;
  }
  DeleteHandles();
  m_neighborCollisionValues.clear();
  m_midPlaneMode = false;
}

// The adjust type returns to automatic on each opening, so a type set during an earlier session
// does not carry over.
void AlignParameterFB::OnFBOpen() {
  m_midLineAdjustType = AutoAlignMidLines;
  m_aligning = false;
}

// Puts the planes back to their start by resetting the transforms, but keeps the actors and axes
// for the next opening. Only OnFBExit releases them.
void AlignParameterFB::OnFBClose() {
  for (int jaw : kJaws) {
    if (m_planeTransform[jaw]) {
      m_planeTransform[jaw]->PostMultiply();
      m_planeTransform[jaw]->Identity();
      m_planeTransform[jaw]->Update();
    }
    ShowMidPlane(jaw, false);
    if (m_axis[jaw]) m_axis[jaw]->HideAxis();
    m_pickedPart[jaw] = -1;
  }
  m_aligning = false;
  m_midPlaneMode = false;
}

// ---------------------------------------------------------------------------
// The alignment run.

void AlignParameterFB::AlignTeeth() {
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!align || !mouth) return;

  // Contacts and mid planes must reach the align object before any tooth is moved. A jaw whose
  // plane was never built is skipped and keeps whatever plane the align object already holds.
  align->SetContactValues(m_neighborCollisionValues);
  for (int jaw : kJaws)
    if (GetArchExist(jaw) && m_planeTransform[jaw]) align->SetMidPlane(jaw, PlaneOrigin(jaw), CVector3d(1, 0, 0));

  const int exist = GetExistArch();
  // With both jaws the arch curves are settled first: the upper one, then the lower one, then
  // their front parts. The later steps read the curves the earlier ones leave behind, so the order
  // matters.
  if (exist == kBothArch) {
    ToothObject* t8 = mouth->GetToothObject(8);
    ToothObject* t9 = mouth->GetToothObject(9);
    if ((t8 && t8->GetLockState()) || (t9 && t9->GetLockState()))
      if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(kUpperArch)) arch->GenerateDentalArch(false);
    ToothObject* t24 = mouth->GetToothObject(24);
    ToothObject* t25 = mouth->GetToothObject(25);
    // The lower curve follows the upper jaw only when both 24 and 25 are present and free. If 24
    // is missing or 25 is locked, for example, the curve is generated from the lower jaw itself.
    if (t24 && t25 && !Fixed(t24) && !Fixed(t25)) {
      align->MatchArchToOppositeJaw(kLowerArch);
    } else if (DentalArchObject* arch = m_molvraData->GetDentalArchObject(kLowerArch)) {
      arch->GenerateDentalArch(false);
    }
    MoveDentalArchForOverjetOverbite();
    // Cleared just before the teeth move, so that the record read at the end covers this run and
    // not an earlier one.
    align->ResetMoveRecord();
    align->AlignTeethInThreads(kBothArch, false);
    // A jaw with a fixed tooth gets its curve shifted by the offset computed after the alignment.
    // This has to precede the settling step below, which works on the result.
    for (int jaw : kJaws) {
      if (!align->HasFixedTooth(jaw)) continue;
      auto t = vtkSmartPointer<vtkTransform>::New();
      align->CalcFixedTeethOffset(jaw, t);
      align->TransformDentalArch(jaw, t, 3);
    }
    align->SettleBiteAndCloseGaps(kBothArch, false);
  } else {
    // A single jaw has no opposing bite to settle, so only gaps are closed, and only if the
    // alignment reports success.
    align->ResetMoveRecord();
    if (align->AlignTeethInThreads(exist, false)) align->CloseGaps(exist);
  }

  // Other function blocks hear of the moved teeth first; the movement is pushed and the state
  // saved after that, so both come after the announcement.
  const std::vector<ToothID> moved = align->GetMoveRecord();
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(moved);
  mouth->PushMovementInfo();
  mouth->SaveEnvironmentStateBeforeClose();
  m_aligning = false;
}

void AlignParameterFB::CancelAlign() { m_aligning = false; }

void AlignParameterFB::SetMidLineAdjustType(MidLineAdjustType type) { m_midLineAdjustType = type; }

void AlignParameterFB::SetOverjetOverbite(double overjet, double overbite) {
  if (AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr)
    align->SetOverjetOverbite(overjet, overbite);
}

void AlignParameterFB::SetTeethNeighborCollisionValue(const std::map<int, double>& values) {
  // The address test skips copying the map onto itself.
  if (&values != &m_neighborCollisionValues) m_neighborCollisionValues = values;
}

void AlignParameterFB::GetTeethNeighborCollisionValue(std::map<int, double>& values) {
  // Measures both jaws afresh, so for every measured pair the distance replaces a value given
  // earlier through SetTeethNeighborCollisionValue.
  CalcCollision(kBothArch);
  values = m_neighborCollisionValues;
}

// Kept for the overjet/overbite panel; the incisors are never locked from here.
void AlignParameterFB::SetLockOverjetOverBiteTeeth(bool /*lock*/) {}

void AlignParameterFB::OnTeethMove(const std::vector<ToothID>& teeth) {
  if (!GetIsFBOpened()) return;
  bool incisor = false;
  // Overjet and overbite are reported again only when one of the four middle incisors moved; other
  // teeth cause no notification.
  for (ToothID id : teeth) incisor = incisor || id == 8 || id == 9 || id == 24 || id == 25;
  if (!incisor) return;
  // The array holds overjet first and overbite second, the reverse of the order in the event's
  // name. Both stay 0 when the measurement fails.
  double values[2] = {0.0, 0.0};
  GetOverjetOverbite(values[0], values[1]);
  NotifyObserver(SC_OVERBITE_OVERJET, values);
}

// ---------------------------------------------------------------------------
// Neighbour collisions and the incisors.

void AlignParameterFB::GetOverjetOverbite(double& overjet, double& overbite) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  // CalcIncisorEdgePoints takes the bite before the jet, the opposite of this method's order.
  // Working on copies leaves the caller's values untouched if it fails.
  double bite = overbite, jet = overjet;
  if (mouth->CalcIncisorEdgePoints(bite, jet, false)) {
    overjet = jet;
    overbite = bite;
  }
}

// Measures one pair on the calling thread at the current tooth positions and files the distance
// under the first tooth's ID, the same key CalcCollision uses.
void AlignParameterFB::CalcSingleCollision(ToothObject* tooth, ToothObject* next) {
  if (!tooth || !next) return;
  const ToothCollision record =
      CPolydataMethods::distance_mesh_2_mesh(tooth->GetToothPolyData(), tooth->GetCoordinateSystem()->GetTransform(),
                                             next->GetToothPolyData(), next->GetCoordinateSystem()->GetTransform());
  m_neighborCollisionValues[tooth->GetToothID()] = record.m_Distance;
}

// Measures neighbouring pairs in one or both jaws, with one thread per pair. Preparation and
// storing stay on the calling thread; a worker only reads its inputs and writes the distance in
// its own slot. Map entries for pairs not measured here are left as they were.
void AlignParameterFB::CalcCollision(ArchType jaw) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth || jaw < kUpperArch || jaw > kBothArch) return;
  // Everything the workers read is made here: matrix copies and search trees.
  struct Slot {
    ToothID id;
    vtkPolyData* meshA;
    vtkPolyData* meshB;
    vtkSmartPointer<vtkTransform> ta, tb;
    double distance = 0.0;
  };
  std::vector<Slot> slots;
  for (int j : kJaws) {
    if (jaw != kBothArch && jaw != j) continue;
    for (ToothID id : GetToothIDsOfArch(j)) {
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!Usable(tooth)) continue;
      ToothObject* next = mouth->GetNextTooth(id, true);
      // A tooth without a next neighbour ends this jaw's pass, since a pair needs two teeth.
      if (!next) break;
      Slot slot{id, tooth->GetToothPolyData(), next->GetToothPolyData(), vtkSmartPointer<vtkTransform>::New(),
                vtkSmartPointer<vtkTransform>::New()};
      // SetMatrix copies the matrix elements, so the workers do not touch the teeth's live
      // transforms. The Update calls finish VTK's deferred evaluation now, before any thread reads
      // the copies.
      slot.ta->SetMatrix(tooth->GetCoordinateSystem()->GetTransform()->GetMatrix());
      slot.tb->SetMatrix(next->GetCoordinateSystem()->GetTransform()->GetMatrix());
      slot.ta->Update();
      slot.tb->Update();
      // Neighbouring pairs share a mesh, since the second tooth of one pair is the first of the
      // next. The tree is therefore made before the threads start and not by two of them at once.
      CPolydataMethods::PrepareDistanceTree(slot.meshA);
      CPolydataMethods::PrepareDistanceTree(slot.meshB);
      slots.push_back(slot);
    }
  }
  std::vector<std::thread> threads;
  threads.reserve(slots.size());
  try {
    // The threads hold references into slots, so the vector must not grow or be moved from here
    // until they are joined.
    for (Slot& slot : slots)
      threads.emplace_back([&slot] {
        slot.distance = CPolydataMethods::distance_mesh_2_mesh(slot.meshA, slot.ta, slot.meshB, slot.tb).m_Distance;
      });
  } catch (...) {
    // Starting a thread can throw. Those already running must be joined before the exception
    // leaves, because destroying a joinable std::thread ends the program.
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  for (std::thread& thread : threads) thread.join();
  // The map is written only after all joins and by one thread, so it needs no lock.
  for (const Slot& slot : slots) m_neighborCollisionValues[slot.id] = slot.distance;
}

// Bends the front of each jaw's arch curve towards the edge of a middle incisor. Only the control
// points around the middle change; a jaw without a usable incisor, feature object, arch or curve
// is skipped.
void AlignParameterFB::MoveDentalArchForOverjetOverbite() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  for (int jaw : kJaws) {
    const ToothID first = jaw == kUpperArch ? 8 : 24;
    // Prefers 8 or 24 and falls back to 9 or 25 when the first is missing or extracted.
    ToothObject* tooth = Usable(mouth->GetToothObject(first)) ? mouth->GetToothObject(first) : nullptr;
    if (!tooth && Usable(mouth->GetToothObject(first + 1))) tooth = mouth->GetToothObject(first + 1);
    if (!tooth) continue;
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    DentalArchObject* arch = m_molvraData->GetDentalArchObject(jaw);
    if (!feature || !arch) continue;
    std::vector<CVector3d> pts;
    arch->GetDentalArchPoints(pts);
    vtkSmartPointer<vtkPolyData> curve = arch->GetArchCurve(false);
    if (pts.empty() || !curve || curve->GetNumberOfPoints() == 0) continue;

    CVector3d own = feature->GetToothEdgeMiddlePoint();
    const auto& keys = feature->GetKeyPoints();
    // Key point 1 replaces the edge middle only if key point 2 exists as well; one alone is not
    // used.
    if (keys.count(1) && keys.count(2)) own = keys.at(1);
    CVector3d p;
    tooth->GetCoordinateSystem()->TransformPoint(own, p);

    auto locator = vtkSmartPointer<vtkPointLocator>::New();
    locator->SetDataSet(curve);
    locator->BuildLocator();
    // The locator returns the nearest vertex of the curve, not the nearest spot on a segment, so
    // the precision depends on how finely the curve is sampled.
    const CVector3d e(curve->GetPoint(locator->FindClosestPoint(p.Data())));
    // Takes x from the curve and y and z from the tooth, so d has no sideways part. With e = (1,
    // 20, 0) and p = (1.5, 22, 3), m is (1, 22, 3) and d is (0, 2, 3).
    const CVector3d m(e[0], p[1], p[2]);
    const CVector3d d = m - e;
    const std::size_t n = pts.size();
    const CVector3d c = (pts[0] + pts[n - 1]) * 0.5;

    auto t = vtkSmartPointer<vtkTransform>::New();
    // Post-multiplying applies the steps in the order written: the shift by d for a fixed tooth,
    // then the turn about c, the midpoint between the curve's two ends.
    t->PostMultiply();
    if (Fixed(tooth)) t->Translate(d.Data());
    // A zero angle or a collinear C, E, M has no axis: only D applies.
    if ((m - c).Length() > 0 && (e - c).Length() > 0) {
      const CVector3d a = (m - c).UnitVector();
      const CVector3d b = (e - c).UnitVector();
      const double angle = CCommonMethod::AngleOfTwoVector(a, b);
      // Taking b first gives an axis that turns e towards m. With c at the origin, e = (0, 10, 0)
      // and m = (0, 10, 2), the axis points along +x, which carries y towards z.
      const CVector3d cross = b.CrossVector(a);
      if (std::isfinite(angle) && angle >= 1e-6 && cross.Length() >= 1e-9) {
        const CVector3d axis = cross.UnitVector();
        t->Translate((-c).Data());
        t->RotateWXYZ(angle, axis.Data());
        t->Translate(c.Data());
      }
    }
    t->Update();
    // Moves the middle point and one on each side: with 7 points, indexes 2, 3 and 4. The range
    // test matters for very short curves; with 2 points, index 2 is skipped.
    const int mid = static_cast<int>(n / 2);
    for (int i = mid - 1; i <= mid + 1; ++i) {
      if (i < 0 || i >= static_cast<int>(n)) continue;
      pts[i] = Apply(t, pts[i]);
    }
    arch->SetDentalArchPoints(pts);
  }
}

// ---------------------------------------------------------------------------
// Mid planes.

MidPlaneAxisObject* AlignParameterFB::GetMidPlaneAxis(ArchType jaw) const { return m_axis[Index(jaw)]; }
// Null until InitMidPlane has run for the jaw, and again after OnFBExit.
vtkActor* AlignParameterFB::GetMidPlaneActor(ArchType jaw) const { return m_planeActor[Index(jaw)]; }
vtkActor* AlignParameterFB::GetMidPlaneOutline(ArchType jaw) const { return m_outlineActor[Index(jaw)]; }
vtkTransform* AlignParameterFB::GetMidPlaneTransform(ArchType jaw) const { return m_planeTransform[Index(jaw)]; }

// Where the plane stands now: its start on the x axis carried by the drag transform. A start of
// 0.4 and a drag of 1.5 along x give (1.9, 0, 0). Without a transform it is the start itself.
CVector3d AlignParameterFB::PlaneOrigin(int jaw) const {
  const CVector3d start(m_initPlanePos[jaw], 0, 0);
  return m_planeTransform[jaw] ? Apply(m_planeTransform[jaw], start) : start;
}

void AlignParameterFB::ShowMidPlane(int jaw, bool show) {
  if (m_planeActor[jaw]) m_planeActor[jaw]->SetVisibility(show);
  if (m_outlineActor[jaw]) m_outlineActor[jaw]->SetVisibility(show);
}

// Finds each jaw's start x halfway between the closest points of its two middle incisors; world x
// values of 0.3 and 0.5 give 0.4. If either tooth is missing, that output keeps its incoming
// value. It also sets the plane on the align object, for both jaws at once.
void AlignParameterFB::GetInitPlanePos(double& upper, double& lower) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  if (!mouth) return;
  for (int jaw : kJaws) {
    ToothObject* a = mouth->GetToothObject(jaw == kUpperArch ? 8 : 24);
    ToothObject* b = mouth->GetToothObject(jaw == kUpperArch ? 9 : 25);
    if (!a || !b) continue;
    vtkTransform* ta = a->GetCoordinateSystem()->GetTransform();
    vtkTransform* tb = b->GetCoordinateSystem()->GetTransform();
    const ToothCollision record =
        CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), ta, b->GetToothPolyData(), tb);
    // The points come in each mesh's own coordinates.
    const double x = ((Apply(ta, record.m_PointOnFirst) + Apply(tb, record.m_PointOnSecond)) * 0.5)[0];
    (jaw == kUpperArch ? upper : lower) = x;
    if (align) align->SetMidPlane(jaw, CVector3d(x, 0, 0), CVector3d(1, 0, 0));
  }
}

vtkSmartPointer<vtkActor> AlignParameterFB::CreateRectangularPlane(CVector3d a, CVector3d b, CVector3d c, CVector3d d,
                                                                   double red, double green, double blue,
                                                                   double opacity) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const CVector3d& p : {a, b, c, d}) points->InsertNextPoint(p.Data());
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  // The corners must be passed in order around the rectangle. The two triangles share the diagonal
  // from corner 1 to corner 3 and wind the same way.
  const vtkIdType first[3] = {0, 1, 3};
  const vtkIdType second[3] = {3, 1, 2};
  cells->InsertNextCell(3, first);
  cells->InsertNextCell(3, second);
  auto poly = vtkSmartPointer<vtkPolyData>::New();
  poly->SetPoints(points);
  poly->SetPolys(cells);
  auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
  triangles->SetInputData(poly);
  triangles->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(triangles->GetOutput());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(red, green, blue);
  actor->GetProperty()->SetOpacity(opacity);
  return actor;
}

void AlignParameterFB::InitMidPlane(ArchType arch) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth || !m_renderWindowManager) return;
  const int jaw = Index(arch);
  // Zeroed first because GetInitPlanePos leaves a side alone when an incisor is missing, so such a
  // jaw starts at x = 0.
  m_initPlanePos[0] = 0.0;
  m_initPlanePos[1] = 0.0;
  GetInitPlanePos(m_initPlanePos[0], m_initPlanePos[1]);

  // Frees an axis left from an earlier call before the raw pointer is overwritten.
  delete m_axis[jaw];
  m_axis[jaw] = new MidPlaneAxisObject(m_renderWindowManager->GetMaskRenderer(),
                                       jaw == kUpperArch ? CVector3d(0, 5, 0) : CVector3d(0, -10, 0),
                                       CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1));
  m_axis[jaw]->HideAxis();

  ToothObject* reference = nullptr;
  for (ToothID id = jaw == kUpperArch ? 8 : 24; id >= 1 && !reference; --id) reference = mouth->GetToothObject(id);
  // Nothing from the start down: the jaw's first present tooth.
  for (ToothID id : GetToothIDsOfArch(jaw))
    if (!reference) reference = mouth->GetToothObject(id);
  double y = 0.0;
  if (reference && reference->GetCrownPolyData() && reference->GetCrownPolyData()->GetNumberOfPoints() > 0)
    y = reference->GetCrownPolyData()->GetCenter()[1];

  const double mx = m_initPlanePos[jaw];
  // The rectangle lies at constant x, 20 units along y around the reference crown's centre and 80
  // along z. Without crown points y is 0, so it spans -10 to 10.
  const CVector3d p0(mx, y + 10, 40), p1(mx, y - 10, 40), p2(mx, y - 10, -40), p3(mx, y + 10, -40);
  m_planeActor[jaw] = CreateRectangularPlane(p0, p1, p2, p3, 149 / 255.0, 236 / 255.0, 105 / 255.0, 0.5);
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  renderer->AddActor(m_planeActor[jaw]);

  auto corners = vtkSmartPointer<vtkPoints>::New();
  for (const CVector3d& p : {p0, p1, p2, p3}) corners->InsertNextPoint(p.Data());
  auto lineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  lineMapper->SetInputData(CCommonMethod::CreateLinePolyData(corners, true));
  m_outlineActor[jaw] = vtkSmartPointer<vtkActor>::New();
  m_outlineActor[jaw]->SetMapper(lineMapper);
  m_outlineActor[jaw]->GetProperty()->SetColor(133 / 255.0, 179 / 255.0, 79 / 255.0);
  m_outlineActor[jaw]->GetProperty()->SetLineWidth(2);
  renderer->AddActor(m_outlineActor[jaw]);
  ShowMidPlane(jaw, false);

  // The face, outline and axis share this one transform, so a single Translate moves all three
  // together. Their geometry is built at the start position, which makes identity mean not moved.
  m_planeTransform[jaw] = vtkSmartPointer<vtkTransform>::New();
  m_planeTransform[jaw]->PostMultiply();
  m_planeTransform[jaw]->Identity();
  m_planeActor[jaw]->SetUserTransform(m_planeTransform[jaw]);
  m_outlineActor[jaw]->SetUserTransform(m_planeTransform[jaw]);
  m_axis[jaw]->SetActorsUserTransform(m_planeTransform[jaw]);
}

void AlignParameterFB::OpenAdjustMidPlane() {
  if (!m_molvraData) return;
  const int exist = m_molvraData->GetExistArch();
  const int visible = m_molvraData->GetVisibleArch();
  for (int jaw : kJaws) {
    // Planes are built for jaws that exist but shown only for visible ones, so OnArchVisible can
    // reveal the other later without building it.
    if (exist != jaw && exist != kBothArch) continue;
    if (!m_planeActor[jaw]) InitMidPlane(jaw);
    if (visible == jaw || visible == kBothArch) {
      ShowMidPlane(jaw, true);
      if (m_axis[jaw]) m_axis[jaw]->UpdateAxisToCamera();
    }
    m_pickedPart[jaw] = -1;
  }
  if (m_renderWindowManager) m_renderWindowManager->Render();
  m_midPlaneMode = true;
  // Sent at once so that observers start from the current offsets, which need not be zero when the
  // planes were dragged earlier.
  SendMidLineMoveDistanceInfo();
}

void AlignParameterFB::CloseAdjustMidPlane() {
  for (int jaw : kJaws) {
    if (!m_planeActor[jaw]) continue;
    ShowMidPlane(jaw, false);
    if (m_axis[jaw]) m_axis[jaw]->HideAxis();
    m_pickedPart[jaw] = -1;
  }
  m_midPlaneMode = false;
  Render();
}

// Reports how far each plane was moved along x, not where it stands: carrying the origin through
// the transform leaves just the translation. A plane started at 0.4 and now at 1.9 reports 1.5. A
// jaw without a plane reports 0.
void AlignParameterFB::GetMidLineMoveDistanceInfo(double& upper, double& lower) {
  double out[2] = {0.0, 0.0};
  for (int jaw : kJaws)
    if (m_planeTransform[jaw]) out[jaw] = Apply(m_planeTransform[jaw], CVector3d(0, 0, 0))[0];
  upper = out[0];
  lower = out[1];
}

void AlignParameterFB::SendMidLineMoveDistanceInfo() {
  double values[2] = {0.0, 0.0};
  GetMidLineMoveDistanceInfo(values[0], values[1]);
  NotifyObserver(SC_MIDLINE_MOVE_DISTANCE, values);
}

// Follows the jaw visibility only while the mid planes are being adjusted; otherwise a change of
// jaw would bring up planes that should stay hidden.
void AlignParameterFB::OnArchVisible(const ArchType& arch) {
  if (!m_midPlaneMode) return;
  for (int jaw : kJaws) {
    if (!m_planeActor[jaw]) continue;
    const bool show = arch == kBothArch || arch == jaw;
    ShowMidPlane(jaw, show);
    if (!m_axis[jaw]) continue;
    if (show)
      m_axis[jaw]->UpdateAxisToCamera();
    else
      m_axis[jaw]->HideAxis();
  }
}

bool AlignParameterFB::MousePress(MouseEvent /*button*/) {
  if (!GetIsFBOpened() || !m_renderWindowManager) return false;
  vtkRenderWindowInteractor* rwi = m_renderWindowManager->GetRenderWindowInteractor();
  if (!rwi) return false;
  m_pressPosition[0] = rwi->GetEventPosition()[0];
  m_pressPosition[1] = rwi->GetEventPosition()[1];
  if (!m_midPlaneMode) return false;
  for (int jaw : kJaws) {
    if (!m_planeActor[jaw] || !m_axis[jaw]) continue;
    vtkSmartPointer<vtkCellPicker> picker = m_axis[jaw]->GetAxisPicker();
    // The pick runs in the mask renderer, where the axis was created. The first jaw hit takes the
    // press, and its part is remembered for the drag until the mouse is released.
    if (picker->Pick(m_pressPosition[0], m_pressPosition[1], 0, m_renderWindowManager->GetMaskRenderer()) &&
        picker->GetActor()) {
      m_pickedPart[jaw] = m_axis[jaw]->GetPickedPart(picker->GetActor());
      return true;
    }
  }
  return false;
}

bool AlignParameterFB::MousePressMove(MouseEvent button) {
  if (!GetIsFBOpened()) return false;
  if (button == MOUSE_LEFT && m_midPlaneMode) {
    for (int jaw : kJaws) {
      if (!m_planeActor[jaw] || m_pickedPart[jaw] == -1) continue;
      // Only the two parts of the first move axis shift the plane. A drag on another part is still
      // consumed, but changes nothing except for a redraw.
      if (m_pickedPart[jaw] == AXIS_MOVE_1A || m_pickedPart[jaw] == AXIS_MOVE_1B) {
        TranslatePlane(jaw);
        SendMidLineMoveDistanceInfo();
      }
      Render();
      return true;
    }
  }
  // No handle is being dragged, so the visible axes are fitted to the camera again and the event
  // is reported as unhandled.
  for (int jaw : kJaws)
    if (m_axis[jaw] && m_planeActor[jaw] && m_planeActor[jaw]->GetVisibility()) m_axis[jaw]->UpdateAxisToCamera();
  return false;
}

bool AlignParameterFB::MouseRelease(MouseEvent /*button*/) {
  if (GetIsFBOpened()) m_pickedPart[0] = m_pickedPart[1] = -1;
  return false;
}

// Converts the previous and the current mouse position to world points at the depth of depthPoint,
// so that their difference is a movement in the scene. The outputs are left alone if there is no
// interactor.
void AlignParameterFB::CalMousePointIn3DSpace(CVector3d depthPoint, CVector3d& last, CVector3d& current) {
  vtkRenderWindowInteractor* rwi = m_renderWindowManager ? m_renderWindowManager->GetRenderWindowInteractor() : nullptr;
  if (!rwi) return;
  vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer();
  DisplayToWorldAtPointDepth(depthPoint.Data(), mask, rwi->GetLastEventPosition()[0], rwi->GetLastEventPosition()[1],
                             last.Data());
  DisplayToWorldAtPointDepth(depthPoint.Data(), mask, rwi->GetEventPosition()[0], rwi->GetEventPosition()[1],
                             current.Data());
}

bool AlignParameterFB::TranslatePlane(ArchType arch) {
  const int jaw = Index(arch);
  if (!m_planeTransform[jaw] || !m_axis[jaw]) return true;
  CVector3d dir(1, 0, 0);
  m_axis[jaw]->GetAxisVector(m_pickedPart[jaw], dir);
  CVector3d o(0, 0, 0);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (mouth && mouth->GetMouthTransform()) mouth->GetMouthTransform()->GetLocalOrigin(o);
  CVector3d last, current;
  CalMousePointIn3DSpace(o, last, current);

  double a[3], b[3];
  // Both mouse points are projected onto a segment reaching 55 times dir to each side of o, so
  // only motion along the axis counts. With o at the origin and dir (1, 0, 0), going from (2, 1,
  // 5) to (3.5, 4, 5) gives a delta of (1.5, 0, 0). Projections stop at the segment's ends, so
  // motion beyond them adds nothing.
  const CVector3d p1 = o - dir * 55.0, p2 = o + dir * 55.0;
  double t = 0.0;
  vtkLine::DistanceToLine(last.Data(), p1.Data(), p2.Data(), t, a);
  vtkLine::DistanceToLine(current.Data(), p1.Data(), p2.Data(), t, b);
  const CVector3d delta = CVector3d(b) - CVector3d(a);

  m_planeTransform[jaw]->PostMultiply();
  m_planeTransform[jaw]->Translate(delta.Data());
  m_planeTransform[jaw]->Update();
  AlignTeethObject* align = m_molvraData ? m_molvraData->GetAlignTeethObject() : nullptr;
  const CVector3d origin = PlaneOrigin(jaw);
  if (align) align->SetMidPlane(jaw, origin, CVector3d(1, 0, 0));

  const int other = 1 - jaw;
  // In automatic mode the opposite plane is rebuilt from identity to land on the same origin, not
  // moved by the same delta. With starts of 0.4 and 0.2 and the dragged plane at 1.9, the other is
  // shifted by 1.7, so the two coincide although their reported distances are 1.5 and 1.7.
  if (m_midLineAdjustType == AutoAlignMidLines && GetExistArch() == kBothArch && m_planeTransform[other]) {
    m_planeTransform[other]->PostMultiply();
    m_planeTransform[other]->Identity();
    const CVector3d by = origin - CVector3d(m_initPlanePos[other], 0, 0);
    m_planeTransform[other]->Translate(by.Data());
    m_planeTransform[other]->Update();
    if (align) align->SetMidPlane(other, origin, CVector3d(1, 0, 0));
  }
  return true;
}

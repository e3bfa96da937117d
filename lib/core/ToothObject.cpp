/*
 * Builds and keeps the meshes of one tooth, with the actors, locators and reduced copy that depend
 * on them. Setting the crown and then the tooth mesh records their modification times, and these
 * later decide whether GiveMeshesCutFrom may hand both to a replacement tooth through TakeMeshes.
 * The setters refill the mesh objects in place, so the mappers keep drawing them; a hand-over
 * swaps the objects and has to reconnect the mappers. Width, print model and feature fit are
 * computed on request from the stored meshes and the tooth's frame, which has to be set before
 * them.
 */
#include "core/ToothObject.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkClipPolyData.h>
#include <vtkFillHolesFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkParametricSpline.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkTransformPolyDataFilter.h>

#include "core/CoordinateSystem.h"
#include "core/KeptReduction.h"
#include "core/LocatedMesh.h"
#include "core/RigidRegistration.h"
#include "core/ToothFeatureObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace {

constexpr double kIvory[3] = {254.0 / 255.0, 253.0 / 255.0, 248.0 / 255.0};
constexpr double kLockedGrey[3] = {200.0 / 255.0, 200.0 / 255.0, 200.0 / 255.0};

void SetSurfaceLook(vtkActor* actor) {
  vtkProperty* p = actor->GetProperty();
  p->SetAmbient(0.3);
  p->SetDiffuse(0.4);
  p->SetSpecular(0.3);
  p->SetSpecularPower(16);
}

vtkSmartPointer<vtkPolyData> TransformedCopy(vtkPolyData* mesh, vtkLinearTransform* t) {
  auto filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(t);
  filter->Update();
  return filter->GetOutput();
}

// Bounding box of the points only (cells play no part).
void PointBounds(vtkPolyData* mesh, double bounds[6]) {
  mesh->GetPoints() ? mesh->GetPoints()->GetBounds(bounds) : (void)std::fill(bounds, bounds + 6, 0.0);
}

// Closes every rim the hole filling left open with a fan about the rim's
// own centre. The filter gives up on a cut whose outline crosses itself
// (a root wall folded near the neck) or runs past a sliver, and leaves that
// part of the cut open; a fan closes any rim, each new face turned as the
// face it borders.
void CloseOpenRims(vtkPolyData* mesh) {
  vtkCellArray* polys = mesh->GetPolys();
  if (!polys || !mesh->GetPoints()) return;
  // An edge used by one face only is open. The ordered pair makes both neighbours count the same
  // edge, while the second map keeps the direction in which the face runs: in triangle 4, 7, 9 the
  // last edge is keyed (4, 9) but kept as {9, 4}.
  std::map<std::pair<vtkIdType, vtkIdType>, int> uses;
  std::map<std::pair<vtkIdType, vtkIdType>, std::pair<vtkIdType, vtkIdType>> turned;  // as its face runs
  vtkIdType n;
  const vtkIdType* ids;
  for (polys->InitTraversal(); polys->GetNextCell(n, ids);)
    for (vtkIdType k = 0; k < n; ++k) {
      const vtkIdType a = ids[k], b = ids[(k + 1) % n];
      const auto key = std::minmax(a, b);
      ++uses[key];
      turned[key] = {a, b};
    }
  std::vector<std::pair<vtkIdType, vtkIdType>> rim;
  for (const auto& [key, count] : uses)
    if (count == 1) rim.push_back(turned[key]);
  if (rim.empty()) return;
  // Rims are the open edges joined where they meet.
  std::map<vtkIdType, vtkIdType> parent;
  // Union-find over the rim points, shortening each path as it is walked. Points joined by open
  // edges end in one root, and that root stands for their rim.
  auto find = [&parent](vtkIdType v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& [a, b] : rim) parent.emplace(a, a), parent.emplace(b, b);
  for (const auto& [a, b] : rim) parent[find(a)] = find(b);
  std::map<vtkIdType, std::pair<CVector3d, int>> sums;
  // Here find rewrites values in parent but adds no key, so the loop over parent stays valid. Each
  // rim point is counted once, however many open edges meet at it.
  for (const auto& [v, unused] : parent) {
    auto& sum = sums[find(v)];
    sum.first = sum.first + CVector3d(mesh->GetPoint(v));
    ++sum.second;
  }
  std::map<vtkIdType, vtkIdType> centreOf;
  for (const auto& [root, sum] : sums) {
    const CVector3d c = sum.first / static_cast<double>(sum.second);
    centreOf[root] = mesh->GetPoints()->InsertNextPoint(c[0], c[1], c[2]);
  }
  for (const auto& [a, b] : rim) {
    // The open edge is run backwards, b to a, because neighbouring faces that agree in orientation
    // run along their shared edge in opposite directions.
    const vtkIdType face[3] = {b, a, centreOf[find(a)]};
    polys->InsertNextCell(3, face);
  }
  mesh->Modified();
}

}  // namespace

ToothObject::ToothObject(ToothID id, vtkSmartPointer<vtkTransform> archTransform)
    : m_toothID(id),
      m_crownPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_toothPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_boundaryLine(vtkSmartPointer<vtkPolyData>::New()),
      m_gumCreationLoop(vtkSmartPointer<vtkPolyData>::New()),
      m_toothActor(vtkSmartPointer<vtkActor>::New()),
      m_boundaryLineActor(vtkSmartPointer<vtkActor>::New()),
      m_coordinateSystem(new CoordinateSystem()),
      m_featureObject(new ToothFeatureObject(id)),
      m_standardPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_crownPointLocator(vtkSmartPointer<vtkPointLocator>::New()),
      m_crownCellLocator(vtkSmartPointer<vtkCellLocator>::New()),
      m_subWinToothActor(vtkSmartPointer<vtkActor>::New()),
      m_lookupTable(vtkSmartPointer<vtkLookupTable>::New()),
      m_toothCellLocator(vtkSmartPointer<vtkCellLocator>::New()),
      m_toothNumberActor(vtkSmartPointer<vtkActor>::New()),
      m_scaleTransform(vtkSmartPointer<vtkTransform>::New()),
      m_printModelPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_actorTransform(vtkSmartPointer<vtkTransform>::New()),
      m_reduction(std::make_unique<KeptReduction>(&KeptReduction::ReducedCopyRule)) {
  m_scaleTransform->PostMultiply();

  m_lookupTable->SetNumberOfTableValues(4);
  m_lookupTable->SetTableRange(0, 3);
  m_lookupTable->SetTableValue(0, 255 / 255.0, 89 / 255.0, 89 / 255.0, 1.0);
  m_lookupTable->SetTableValue(1, 255 / 255.0, 215 / 255.0, 0.0, 1.0);
  m_lookupTable->SetTableValue(2, 0.0, 178 / 255.0, 0.0, 1.0);
  m_lookupTable->SetTableValue(3, kIvory[0], kIvory[1], kIvory[2], 1.0);
  m_lookupTable->Build();

  // Live: later changes of the frame or the jaw transform move both actors.
  m_actorTransform->PostMultiply();
  m_actorTransform->Identity();
  // Post-multiplying sends a point through the tooth's frame first and the jaw transform second.
  // With a null jaw transform the frame is the only step.
  m_actorTransform->Concatenate(m_coordinateSystem->GetTransform());
  if (archTransform) m_actorTransform->Concatenate(archTransform);

  for (vtkActor* actor : {m_toothActor.Get(), m_subWinToothActor.Get()}) {
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(m_toothPolyData);
    // The mapper lays its range of -3 to 1 over the four table entries, one unit each: -3 takes
    // entry 0, -1 takes entry 2, and 0 and 1 both take entry 3, the one UpdateColor and SetColor
    // change.
    mapper->SetScalarRange(-3, 1);
    mapper->SetLookupTable(m_lookupTable);
    actor->SetMapper(mapper);
    actor->SetUserTransform(m_actorTransform);
    SetSurfaceLook(actor);
  }
  m_toothActor->VisibilityOff();

  auto lineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  lineMapper->SetInputData(m_boundaryLine);
  m_boundaryLineActor->SetMapper(lineMapper);
  m_boundaryLineActor->GetProperty()->SetColor(0, 1, 1);
  m_boundaryLineActor->GetProperty()->SetLineWidth(4);
  m_boundaryLineActor->VisibilityOff();

  UpdateColor();
}

// The feature record and the frame are raw pointers owned by the tooth, so they are deleted by
// hand. The body has to stand where KeptReduction is a complete type, because the unique_ptr
// deletes it here and the header only forward-declares it.
ToothObject::~ToothObject() {
  m_crownPolyData = nullptr;
  m_toothPolyData = nullptr;
  m_decimatedPolyData = nullptr;
  m_boundaryLine = nullptr;
  m_gumCreationLoop = nullptr;
  m_toothActor = nullptr;
  m_boundaryLineActor = nullptr;
  delete m_featureObject;
  delete m_coordinateSystem;
}

void ToothObject::SetCrownPolyData(vtkSmartPointer<vtkPolyData> mesh) {
  if (!mesh) return;
  CopyIntoLocatedMesh(m_crownPolyData, mesh, m_crownPointLocator, m_crownCellLocator);
  // The recorded time lets a later change in place be noticed. The flag is cleared because the
  // stored tooth mesh has not been compared with this crown; for a hand-over the tooth mesh has to
  // be set after the crown.
  m_crownSetTime = m_crownPolyData->GetMTime();
  m_toothFromCrown = false;
}

void ToothObject::SetToothPolyData(vtkSmartPointer<vtkPolyData> mesh) {
  if (!mesh) return;
  auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
  normals->SetInputData(mesh);
  normals->ConsistencyOn();
  normals->ComputePointNormalsOn();
  normals->ComputeCellNormalsOn();
  normals->SplittingOff();
  normals->Update();
  m_toothPolyData->DeepCopy(normals->GetOutput());
  m_toothPolyData->BuildLinks();
  m_toothPolyData->Modified();
  m_toothCellLocator->SetDataSet(m_toothPolyData);
  if (m_toothPolyData->GetNumberOfCells() > 0) m_toothCellLocator->BuildLocator();
  m_reduction->Start(m_toothPolyData);
  // Taken after the last change made here, or the tooth's own set-up would look like a later edit.
  m_toothSetTime = m_toothPolyData->GetMTime();
  // Compares the caller's mesh, not the stored one, which now carries normals and may have faces
  // turned. The crown's time is checked first, since a crown edited after its setter no longer
  // stands for what was set.
  m_toothFromCrown = m_crownPolyData->GetMTime() == m_crownSetTime && SameMeshContent(mesh, m_crownPolyData);
}

struct ToothObject::CutMeshes {
  vtkSmartPointer<vtkPolyData> crown, tooth;
  vtkSmartPointer<vtkPointLocator> crownPoints;
  vtkSmartPointer<vtkCellLocator> crownCells, toothCells;
  std::unique_ptr<KeptReduction> reduction;
};

std::shared_ptr<ToothObject::CutMeshes> ToothObject::GiveMeshesCutFrom(vtkPolyData* crown) {
  if (!m_toothFromCrown || m_crownPolyData->GetMTime() != m_crownSetTime ||
      m_toothPolyData->GetMTime() != m_toothSetTime || !SameMeshContent(crown, m_crownPolyData))
    return nullptr;
  auto out = std::make_shared<CutMeshes>();
  // Each member is swapped for a new empty object rather than left null, so the getters and later
  // setters of this tooth still have objects to work on.
  out->crown = std::exchange(m_crownPolyData, vtkSmartPointer<vtkPolyData>::New());
  out->tooth = std::exchange(m_toothPolyData, vtkSmartPointer<vtkPolyData>::New());
  out->crownPoints = std::exchange(m_crownPointLocator, vtkSmartPointer<vtkPointLocator>::New());
  out->crownCells = std::exchange(m_crownCellLocator, vtkSmartPointer<vtkCellLocator>::New());
  out->toothCells = std::exchange(m_toothCellLocator, vtkSmartPointer<vtkCellLocator>::New());
  out->reduction = std::exchange(m_reduction, std::make_unique<KeptReduction>(&KeptReduction::ReducedCopyRule));
  m_toothFromCrown = false;
  // The actors draw what this tooth holds now.
  for (vtkActor* actor : {m_toothActor.Get(), m_subWinToothActor.Get()})
    if (auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper())) mapper->SetInputData(m_toothPolyData);
  return out;
}

void ToothObject::TakeMeshes(std::shared_ptr<CutMeshes> meshes) {
  if (!meshes) return;
  m_crownPolyData = meshes->crown;
  m_toothPolyData = meshes->tooth;
  m_crownPointLocator = meshes->crownPoints;
  m_crownCellLocator = meshes->crownCells;
  m_toothCellLocator = meshes->toothCells;
  // The reduction is moved out while the meshes are shared by pointer, so one bundle serves one
  // tooth: a second taker would get a null reduction.
  m_reduction = std::move(meshes->reduction);
  m_crownSetTime = m_crownPolyData->GetMTime();
  m_toothSetTime = m_toothPolyData->GetMTime();
  m_toothFromCrown = true;
  for (vtkActor* actor : {m_toothActor.Get(), m_subWinToothActor.Get()})
    if (auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper())) mapper->SetInputData(m_toothPolyData);
}

void ToothObject::SetBoundaryLine(vtkSmartPointer<vtkPolyData> mesh) {
  if (!mesh) return;
  m_boundaryLine->DeepCopy(mesh);

  auto points = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  // With fewer than two points there is no curve to sample; the loop is then stored empty,
  // replacing the earlier one.
  if (m_boundaryLine->GetNumberOfPoints() >= 2) {
    auto spline = vtkSmartPointer<vtkParametricSpline>::New();
    spline->SetPoints(m_boundaryLine->GetPoints());
    // The step is summed in single precision: 50 samples, the last at 0.98.
    for (float u = 0.0f; u < 0.99f; u += 0.02f) {
      double uvw[3] = {u, 0.0, 0.0};
      double xyz[3];
      double du[9];
      spline->Evaluate(uvw, xyz, du);
      points->InsertNextPoint(xyz);
    }
    const vtkIdType n = points->GetNumberOfPoints();
    for (vtkIdType i = 0; i < n; ++i) {
      const vtkIdType ids[2] = {i, (i + 1) % n};
      lines->InsertNextCell(2, ids);
    }
  }
  m_gumCreationLoop->Initialize();
  m_gumCreationLoop->SetPoints(points);
  m_gumCreationLoop->SetLines(lines);
  m_gumCreationLoop->BuildLinks();
}

void ToothObject::SetStandardToothPolyData(vtkSmartPointer<vtkPolyData> mesh) {
  if (mesh) m_standardPolyData->DeepCopy(mesh);
}

vtkSmartPointer<vtkPolyData> ToothObject::GetDecimatedToothPolyData() {
  if (!m_decimatedPolyData) {
    // A copy of the kept reduction: the caller may change this one.
    m_decimatedPolyData = vtkSmartPointer<vtkPolyData>::New();
    m_decimatedPolyData->DeepCopy(GetReducedToothPolyData());
    m_decimatedPolyData->BuildLinks();
    m_decimatedPolyData->Modified();
  }
  return m_decimatedPolyData;
}

vtkSmartPointer<vtkPolyData> ToothObject::GetReducedToothPolyData() { return m_reduction->Get(m_toothPolyData); }

KeptReduction* ToothObject::RefreshReduction() {
  m_reduction->Refresh(m_toothPolyData);
  return m_reduction.get();
}

double ToothObject::GetToothWidth() {
  if (m_width > 0.0) return m_width;
  const CVector3d origin = m_coordinateSystem->GetPoint(ROTATE_CENTER_ORIGIN);
  const vtkIdType n = m_crownPolyData->GetNumberOfPoints();
  if (n == 0) {
    m_contactPointA = origin;
    m_contactPointB = origin;
    return 0.0;
  }
  auto toLocal =
      CTransformAssistant::CreateToLocalTrans(origin, m_coordinateSystem->GetAxis1(), m_coordinateSystem->GetAxis2());
  vtkMatrix4x4* m = toLocal->GetMatrix();
  // These start values need local coordinates between -2000 and 2000. The strict comparisons keep
  // the first of several equal extremes.
  double largest = -2000.0;
  double smallest = 2000.0;
  double localA[4] = {0, 0, 0, 1};
  double localB[4] = {0, 0, 0, 1};
  for (vtkIdType i = 0; i < n; ++i) {
    double p[4] = {0, 0, 0, 1};
    m_crownPolyData->GetPoint(i, p);
    double q[4];
    m->MultiplyPoint(p, q);
    if (q[0] > largest) {
      largest = q[0];
      std::copy(q, q + 4, localA);
    }
    if (q[0] < smallest) {
      smallest = q[0];
      std::copy(q, q + 4, localB);
    }
  }
  // The extremes are whole vertices, not just first coordinates; the inverse matrix puts them back
  // into the crown mesh's coordinates as contact points.
  auto inverse = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Invert(m, inverse);
  double worldA[4];
  double worldB[4];
  inverse->MultiplyPoint(localA, worldA);
  inverse->MultiplyPoint(localB, worldB);
  m_contactPointA.SetValue(worldA[0], worldA[1], worldA[2]);
  m_contactPointB.SetValue(worldB[0], worldB[1], worldB[2]);
  // Extremes at 4.2 and -3.9 give 8.1. A width of 0 does not count as cached, so the next call
  // works it out again.
  m_width = std::abs(largest - smallest);
  return m_width;
}

// Reads what GetToothWidth stored, so that has to be called first.
void ToothObject::GetContactPoints(CVector3d& first, CVector3d& second) const {
  first = m_contactPointB;
  second = m_contactPointA;
}

void ToothObject::GetFirstAxis(CVector3d& axis) const {
  axis = m_coordinateSystem->GetAxis1();
  if ((m_toothID >= 9 && m_toothID <= 16) || (m_toothID >= 25 && m_toothID <= 32)) axis = -axis;
}

void ToothObject::PreparePrintModelData() {
  // More than 10 points means the model was already made; later changes of the tooth mesh or
  // boundary do not rebuild it.
  if (m_printModelPolyData->GetNumberOfPoints() > 10) return;
  vtkPoints* boundary = m_boundaryLine->GetPoints();
  // Without a boundary there is no cut to place; leave the print model empty.
  if (!boundary || boundary->GetNumberOfPoints() < 3 || m_toothPolyData->GetNumberOfCells() == 0) return;

  double bounds[6];
  boundary->GetBounds(bounds);
  const CVector3d centre((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2);
  CVector3d normal = CCommonMethod::cvFitPlane(boundary);
  // A fitted plane's normal may point either way. It is turned to the side of the third axis,
  // which points away from the root, because the cut and the clip below rely on that direction.
  if (CCommonMethod::AngleOfTwoVector(normal, m_coordinateSystem->GetAxis3()) > 90.0) normal = -normal;

  double lowest = 1000.0;
  CVector3d lowestPoint = centre;
  for (vtkIdType i = 0; i < boundary->GetNumberOfPoints(); ++i) {
    const CVector3d p(boundary->GetPoint(i));
    const double d = CCommonMethod::DistanceOfPointToPlane(p, centre, normal);
    if (d < lowest) {
      lowest = d;
      lowestPoint = p;
    }
  }
  // The plane goes one unit against the normal from the point found. If no distance was below
  // 1000, it is placed from the centre of the boundary's box.
  const CVector3d cutPoint = lowestPoint - normal * 1.0;
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(cutPoint[0], cutPoint[1], cutPoint[2]);
  plane->SetNormal(normal[0], normal[1], normal[2]);

  auto clip = vtkSmartPointer<vtkClipPolyData>::New();
  // The clip keeps the part where the plane function is positive, the side the normal points to,
  // and so drops the root side.
  clip->SetInputData(m_toothPolyData);
  clip->SetClipFunction(plane);
  auto fill = vtkSmartPointer<vtkFillHolesFilter>::New();
  fill->SetInputConnection(clip->GetOutputPort());
  fill->SetHoleSize(1000);
  fill->Update();
  auto closed = vtkSmartPointer<vtkPolyData>::New();
  closed->DeepCopy(fill->GetOutput());
  CloseOpenRims(closed);
  // Normals come last so that the added faces are included; without splitting, points stay shared
  // and no new seams open.
  auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
  normals->SetInputData(closed);
  normals->ConsistencyOn();
  normals->SplittingOff();
  normals->Update();
  m_printModelPolyData->DeepCopy(normals->GetOutput());
}

vtkSmartPointer<vtkPolyData> ToothObject::GetPrintModelPolyData() { return m_printModelPolyData; }

// Chains a box-centre shift, a per-axis scaling in the tooth's frame and a rigid registration,
// then uses the result only to move the standard feature points; the standard mesh stays as it was
// set. The frame, the standard points and the tooth edge middle point must be set before the call.
void ToothObject::FitStandardTooth() {
  if (m_standardPolyData->GetNumberOfPoints() == 0 || m_crownPolyData->GetNumberOfPoints() == 0) return;
  CVector3d origin, axis1, axis2, axis3;
  m_coordinateSystem->GetFrame(origin, axis1, axis2, axis3);

  // T1: box centre of the standard mesh onto the box centre of the crown.
  double sb[6];
  double cb[6];
  PointBounds(m_standardPolyData, sb);
  PointBounds(m_crownPolyData, cb);
  auto t1 = vtkSmartPointer<vtkTransform>::New();
  t1->PostMultiply();
  t1->Translate((cb[0] + cb[1] - sb[0] - sb[1]) / 2, (cb[2] + cb[3] - sb[2] - sb[3]) / 2,
                (cb[4] + cb[5] - sb[4] - sb[5]) / 2);
  auto moved = TransformedCopy(m_standardPolyData, t1);

  // L: into the tooth frame, where the boxes are compared axis by axis.
  auto toLocal = CTransformAssistant::CreateToLocalTrans(origin, axis1, axis2);
  double lsb[6];
  double lcb[6];
  PointBounds(TransformedCopy(moved, toLocal), lsb);
  PointBounds(TransformedCopy(m_crownPolyData, toLocal), lcb);
  double ratio[3];
  for (int k = 0; k < 3; ++k) {
    const double standardExtent = lsb[2 * k + 1] - lsb[2 * k];
    const double crownExtent = lcb[2 * k + 1] - lcb[2 * k];
    // An extent of 10 on the crown against 8 on the standard gives 1.25. A standard mesh that is
    // flat along an axis keeps 1 there, which avoids dividing by zero.
    ratio[k] = standardExtent > 0.0 ? crownExtent / standardExtent : 1.0;
  }
  auto scale = vtkSmartPointer<vtkTransform>::New();
  scale->PostMultiply();
  scale->Scale(ratio);
  auto back = vtkSmartPointer<vtkTransform>::New();
  back->PostMultiply();
  back->Concatenate(toLocal->GetMatrix());
  back->Inverse();

  // The order matters: shift, into the tooth frame, scale there, back out. Scaling inside the
  // frame stretches along the tooth's own axes instead of the world's.
  auto shaped = vtkSmartPointer<vtkTransform>::New();
  shaped->PostMultiply();
  shaped->Concatenate(t1->GetMatrix());
  shaped->Concatenate(toLocal->GetMatrix());
  shaped->Concatenate(scale->GetMatrix());
  shaped->Concatenate(back->GetMatrix());
  shaped->Update();
  auto source = TransformedCopy(m_standardPolyData, shaped);

  // R: rigid registration of the shaped standard onto the crown, the matrix
  // of VTK's iterative closest point transform (rigid, 20 iterations,
  // centroids first) with faster closest-point searches.
  vtkSmartPointer<vtkMatrix4x4> registered = molvra::RigidClosestPointMatrix(source, m_crownPolyData, 20);
  // Without a registration the feature points and the frame stay untouched.
  if (!registered) return;

  auto total = vtkSmartPointer<vtkTransform>::New();
  total->PostMultiply();
  total->Concatenate(shaped->GetMatrix());
  total->Concatenate(registered);
  total->Update();
  m_featureObject->TransformStandardPoints(total);

  // The depth is measured on the points just mapped, so this has to follow
  // TransformStandardPoints. With a unit axis, a depth of 12 puts the root point 12 units from the
  // origin, against the third axis.
  m_coordinateSystem->SetRootPoint(origin - axis3 * m_featureObject->GetStandardRootDepth());
  m_coordinateSystem->SetEdgePoint(m_featureObject->GetToothEdgeMiddlePoint());
}

// Implants keep the colour they have. SetLockState only stores its flag, so call this afterwards
// to show the new state. The actor's colour and table entry 3 change together, so the tooth looks
// the same whether or not its mesh is coloured by scalars.
void ToothObject::UpdateColor() {
  if (m_toothType == TOOTH_TYPE_IMPLANT) return;
  const double* c = m_isLocked ? kLockedGrey : kIvory;
  m_toothActor->GetProperty()->SetColor(c[0], c[1], c[2]);
  m_lookupTable->SetTableValue(3, c[0], c[1], c[2], 1.0);
}

// Opacity goes to the main actor alone; the table entry stays opaque. On a tooth that is not an
// implant the next UpdateColor replaces the colour but leaves the opacity.
void ToothObject::SetColor(double red, double green, double blue, double opacity) {
  m_toothActor->GetProperty()->SetColor(red, green, blue);
  m_toothActor->GetProperty()->SetOpacity(opacity);
  m_lookupTable->SetTableValue(3, red, green, blue, 1.0);
}

// Where an attachment adheres and how it faces: the adhere point and normal
// of a position type, the side tests and the plane under a footprint.
#include <cmath>
#include <iostream>

#include <vtkActor.h>
#include <vtkArrowSource.h>
#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkCutter.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkKdTreePointLocator.h>
#include <vtkNew.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkPlane.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "VtkExtendClass/vtkRANSACPlane.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

namespace {

// The angle of the side tests: the arc cosine in single precision of the
// clamped dot product, over 3.14159. A zero-length vector gives none.
bool SideAngle(CVector3d d, CVector3d reference, double& degrees) {
  if (d.Length() == 0.0 || reference.Length() == 0.0) return false;
  d = d.UnitVector();
  reference = reference.UnitVector();
  float dot = static_cast<float>(d.DotVector(reference));
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN
  // and every later comparison would be false.
  dot = std::fmin(1.0f, std::fmax(-1.0f, dot));
  const float scaled = std::acos(dot) * 180.0f;
  degrees = static_cast<double>(scaled) / 3.14159;
  return true;
}

// An all-zero box gives the origin, which is what the callers get as centre for a crown without
// points.
CVector3d BoxCentre(const double b[6]) { return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2); }

}  // namespace

// Works out a wanted place from the position type, then snaps it to the nearest mesh vertex and
// gives that vertex with its normal. If the tooth isn't found both outputs stay untouched; on the
// later failures point has already been overwritten.
bool AttachmentFB::CalAdherePointAndNormal(ToothID tooth, AttachmentPositionType type, AttachmentObject* attachment,
                                           CVector3d& point, CVector3d& normal) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  ToothObject* toothObject = mouth ? mouth->GetToothObject(tooth) : nullptr;
  if (!toothObject) return false;
  ToothFeatureObject* feature = toothObject->GetToothFeatureObject();
  // Without a feature object these are zero vectors, so the offsets along facc vanish and the
  // search starts from the origin.
  const CVector3d fa = feature ? feature->GetFAPoint() : CVector3d();
  const CVector3d facc = feature ? feature->GetToothFACCDirection() : CVector3d();
  CVector3d first;
  toothObject->GetFirstAxis(first);
  const CVector3d second = toothObject->GetCoordinateSystem()->GetAxis2();
  // The zeros matter: without an attachment mesh the width and height are 0 and the half-size
  // shifts below drop out.
  double b[6] = {0, 0, 0, 0, 0, 0};
  if (attachment && attachment->GetPolyData() && attachment->GetPolyData()->GetNumberOfPoints() > 0)
    attachment->GetPolyData()->GetBounds(b);
  const double w = b[1] - b[0];
  const double h = b[3] - b[2];
  // For the name "f1" the start moves back along facc by half the shape's height, measured on the
  // unedited mesh: a height of 3 moves it by 1.5 times facc.
  const CVector3d base = attachment && attachment->GetName() == "f1" ? fa - facc * (h / 2) : fa;

  // Types that no case names keep this base point.
  point = base;
  switch (type) {
    case -1:
      point = CVector3d(0, 0, 0);
      break;
    // These use the feature point directly, so the "f1" shift doesn't apply to them.
    case 0:
    case 4:
      point = fa;
      break;
    // Shifts by half the width along the first axis, and type 3 by the same amount the other way:
    // a width of 4 gives 2 times first.
    case 1:
    case 2:
      point = base + first * (w / 2);
      break;
    case 3:
      point = base - first * (w / 2);
      break;
    case 5:
      point = (feature ? feature->GetPoint(1) : CVector3d()) + facc * 1.5;
      break;
    case 6: {
      const CVector3d a = feature ? feature->GetPoint(0) : CVector3d();
      const CVector3d c = feature ? feature->GetPoint(2) : CVector3d();
      const CVector3d along = c - a;
      // Goes 3 units from point 0 towards point 2, then 1 times the second axis backwards. If the
      // two points coincide, only the second shift remains.
      point = a + (along.Length() > 0 ? along.UnitVector() * 3.0 : CVector3d()) - second * 1.0;
      break;
    }
    default:
      break;
  }

  vtkPolyData* mesh = toothObject->GetToothPolyData();
  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(mesh);
  normals->AutoOrientNormalsOn();
  normals->ComputePointNormalsOn();
  normals->ComputeCellNormalsOff();
  // Splitting would duplicate points at sharp edges; without it an id found in the mesh also
  // indexes its normal in the filter's output.
  normals->SplittingOff();
  normals->Update();
  double at[3] = {point[0], point[1], point[2]};
  const vtkIdType id = mesh->GetNumberOfPoints() > 0 ? mesh->FindPoint(at) : -1;
  if (id < 0) {
    std::cout << "find fa point id failed" << std::endl;
    return false;
  }
  // The result is a mesh vertex, so it can lie some way off the place computed above, depending on
  // how dense the mesh is.
  point = CVector3d(mesh->GetPoint(id));
  vtkDataArray* pointNormals = normals->GetOutput()->GetPointData()->GetNormals();
  if (pointNormals && id < pointNormals->GetNumberOfTuples()) {
    const double* n = pointNormals->GetTuple3(id);
    normal = CVector3d(n[0], n[1], n[2]);
    return true;
  }
  std::cout << "计算贴合点的法线异常！" << std::endl;
  return false;
}

// Side 0 accepts any point, 1 tests against the tooth's second axis and 2 against its opposite;
// other values are refused. The test is the angle between that axis and the line from the crown's
// centre to the point.
bool AttachmentFB::JudgeWhetherTheAdherePointOnRightSide(int side, CVector3d& point, ToothObject* tooth) {
  if (side == 0) return true;
  if (!tooth || (side != 1 && side != 2)) return false;
  vtkPolyData* crown = tooth->GetCrownPolyData();
  double b[6] = {0, 0, 0, 0, 0, 0};
  if (crown->GetNumberOfPoints() > 0) crown->GetBounds(b);
  CVector3d centre = BoxCentre(b);

  ToothFeatureObject* feature = tooth->GetToothFeatureObject();
  const CVector3d facc = feature ? feature->GetToothFACCDirection() : CVector3d();
  // Takes the centre of the crown's slice at the point's own level, so that the point's height on
  // the crown doesn't tilt the line being tested. If the plane misses the crown, the centre of the
  // whole crown's box stays in use.
  if (facc.Length() > 0 && crown->GetNumberOfPoints() > 0) {
    vtkNew<vtkPlane> plane;
    plane->SetOrigin(point[0], point[1], point[2]);
    plane->SetNormal(facc[0], facc[1], facc[2]);
    vtkNew<vtkCutter> cutter;
    cutter->SetCutFunction(plane);
    cutter->SetInputData(crown);
    cutter->Update();
    vtkPolyData* cut = cutter->GetOutput();
    if (cut->GetNumberOfPoints() > 0) {
      cut->GetBounds(b);
      centre = BoxCentre(b);
    }
  }
  const CVector3d axis2 = tooth->GetCoordinateSystem()->GetAxis2();
  double degrees = 0.0;
  if (!SideAngle(point - centre, side == 1 ? axis2 : -axis2, degrees)) return false;
  // The limit lies beyond 90 degrees, so the two sides overlap: a point 100 degrees from the
  // second axis is 80 degrees from its opposite and passes for both.
  return degrees < 110.0;
}

// The same angle test as side 2 above, but always from the centre of the whole crown's box and
// never from a slice, so the two can differ for one point.
bool AttachmentFB::IsLingualSide(CVector3d point, ToothObject* tooth) {
  if (!tooth) return false;
  vtkPolyData* crown = tooth->GetCrownPolyData();
  double b[6] = {0, 0, 0, 0, 0, 0};
  if (crown->GetNumberOfPoints() > 0) crown->GetBounds(b);
  double degrees = 0.0;
  if (!SideAngle(point - BoxCentre(b), -tooth->GetCoordinateSystem()->GetAxis2(), degrees)) return false;
  return degrees < 110.0;
}

// Creates the locator if the caller has none and hands it back through the reference for reuse.
// The result may lie anywhere on a cell, not just at a vertex.
void AttachmentFB::FindTheClosestPointOnTeeth(vtkSmartPointer<vtkCellLocator>& locator, vtkPolyData* mesh,
                                              double* point, double* closest) {
  if (!locator) locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  vtkIdType cell = -1;
  int sub = 0;
  double distance2 = 0.0;
  locator->FindClosestPoint(point, closest, cell, sub, distance2);
}

// Unlike the cell locator version, this one gives a mesh vertex. If none is found, closest keeps
// its old values.
void AttachmentFB::FindTheClosestPointOnTeeth(vtkSmartPointer<vtkKdTreePointLocator>& locator, vtkPolyData* mesh,
                                              double* point, double* closest) {
  if (!locator) locator = vtkSmartPointer<vtkKdTreePointLocator>::New();
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  const vtkIdType id = locator->FindClosestPoint(point);
  if (id >= 0) mesh->GetPoint(id, closest);
}

// Projects the four top corners of the shape's box onto the tooth and fits a plane through the
// four footprints. Direction is both input and output: it comes in along the shape's axes and
// leaves in the tooth frame, so passing the result in again would transform it twice.
void AttachmentFB::FindFittingPlanOfAttachmentOnTooth(ToothObject* tooth, AttachmentObject* attachment,
                                                      vtkSmartPointer<vtkCellLocator>& locator, CVector3d& direction,
                                                      CVector3d& normal) {
  if (!attachment || !tooth) return;
  double b[6] = {0, 0, 0, 0, 0, 0};
  if (attachment->GetPolyData()->GetNumberOfPoints() > 0) attachment->GetPolyData()->GetBounds(b);
  // All four corners use b[5], the largest z of the unedited mesh; the loop below overwrites them
  // with their places on the tooth.
  double corners[4][3] = {{b[1], b[3], b[5]}, {b[1], b[2], b[5]}, {b[0], b[2], b[5]}, {b[0], b[3], b[5]}};
  vtkTransform* placement = attachment->GetPlacementTransform();
  double footprint[4][3];
  for (int k = 0; k < 4; ++k) {
    placement->TransformPoint(corners[k], corners[k]);
    // The tooth's shared tree gives the locator's closest point without a
    // new build per corner; the locator argument stays for callers.
    if (!ClosestOnTooth(tooth, corners[k], footprint[k]))
      FindTheClosestPointOnTeeth(locator, tooth->GetToothPolyData(), corners[k], footprint[k]);
  }
  double d[3] = {direction[0], direction[1], direction[2]};
  placement->TransformVector(d, d);
  direction = CVector3d(d[0], d[1], d[2]);
  FindBestFitPlane(normal, d, footprint);
}

// Fits a plane to the four points and gives its normal on the side of reference. The points need
// not be coplanar: those within 0.1 of the plane count as inliers.
void AttachmentFB::FindBestFitPlane(CVector3d& normal, double* reference, double points[4][3]) {
  vtkNew<vtkPoints> set;
  for (int k = 0; k < 4; ++k) set->InsertNextPoint(points[k]);
  vtkNew<vtkPolyData> data;
  data->SetPoints(set);
  vtkNew<vtkRANSACPlane> ransac;
  ransac->SetInputData(data);
  ransac->SetInlierDistance(0.1);
  ransac->SetTrialCount(5);
  ransac->Update();
  double n[3];
  // The plane comes back as field data on the output, not as geometry, so this depends on the
  // filter storing an array under exactly this name.
  vtkPolyData::SafeDownCast(ransac->GetOutputDataObject(0))
      ->GetFieldData()
      ->GetArray("BestFitPlaneNormal")
      ->GetTuple(0, n);
  const CVector3d fitted(n[0], n[1], n[2]);
  // A plane's normal may come out either way, so the negated one is tried first. With fitted and
  // reference both (0,0,1) the angle is 180 and the last line returns to fitted; at a right angle
  // fitted is taken too.
  normal = -fitted;
  // The plain dot product, clamped: only its sign decides.
  const CVector3d r(reference[0], reference[1], reference[2]);
  float cosine = static_cast<float>((-fitted).DotVector(r));
  cosine = std::fmin(1.0f, std::fmax(-1.0f, cosine));
  const double degrees = static_cast<double>(std::acos(cosine) * 180.0f) / 3.14159;
  if (degrees >= 90.0) normal = fitted;
}

// ---------------------------------------------------------------- display aids

namespace {

// The mapper holds a reference to the mesh, so the callers' local sources may go out of scope
// while the actor is still shown.
vtkSmartPointer<vtkActor> ActorOf(vtkPolyData* mesh) {
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(mesh);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  return actor;
}

}  // namespace

// Each call adds another actor and keeps no pointer to it, so repeated calls pile up in the
// renderer. The other display methods below do the same.
void AttachmentFB::DisplayAGievenActor(vtkPolyData* mesh) {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  if (!renderer || !mesh) return;
  renderer->AddActor(ActorOf(mesh));
  Render();
}

void AttachmentFB::DisplayAGivenPlane(double* centre, double* normal) {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  if (!renderer) return;
  vtkNew<vtkPlaneSource> plane;
  plane->SetCenter(centre);
  plane->SetNormal(normal);
  plane->Update();
  vtkSmartPointer<vtkActor> actor = ActorOf(plane->GetOutput());
  actor->GetProperty()->SetColor(0, 1, 0);
  renderer->AddActor(actor);
  Render();
}

void AttachmentFB::DisplayAGivenPoint(double* point, int size, int colour) {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  if (!renderer) return;
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  const vtkIdType id = points->InsertNextPoint(point);
  vtkNew<vtkCellArray> vertices;
  // Points alone draw nothing; the vertex cell is what makes this one visible.
  vertices->InsertNextCell(1, &id);
  mesh->SetPoints(points);
  mesh->SetVerts(vertices);
  vtkSmartPointer<vtkActor> actor = ActorOf(mesh);
  actor->GetProperty()->SetPointSize(static_cast<float>(size));
  // Colour 1 is red, 2 is green and any other value blue.
  actor->GetProperty()->SetColor(colour == 1 ? 1 : 0, colour == 2 ? 1 : 0, colour != 1 && colour != 2 ? 1 : 0);
  renderer->AddActor(actor);
  Render();
}

void AttachmentFB::DisplayAGivenVecoter(double* origin, double* direction, double length, int colour) {
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  if (!renderer) return;
  // Normalises the caller's own array in place, so direction is changed after the call.
  // Perpendiculars needs it at unit length.
  vtkMath::Normalize(direction);
  // The arrow source points along +x from the origin, one unit long: its x
  // axis goes onto the direction, y and z onto two directions square to it.
  double y[3], z[3];
  vtkMath::Perpendiculars(direction, y, z, 0.0);
  vtkNew<vtkMatrix4x4> pose;
  for (int row = 0; row < 3; ++row) {
    // All three columns carry the length, so a longer arrow is also thicker in proportion.
    pose->SetElement(row, 0, direction[row] * length);
    pose->SetElement(row, 1, y[row] * length);
    pose->SetElement(row, 2, z[row] * length);
    pose->SetElement(row, 3, origin[row]);
  }
  vtkNew<vtkArrowSource> arrow;
  arrow->Update();
  vtkSmartPointer<vtkActor> actor = ActorOf(arrow->GetOutput());
  actor->SetUserMatrix(pose);
  actor->GetProperty()->SetColor(colour == 1 ? 1 : 0, colour == 1 ? 0 : 1, 0);
  renderer->AddActor(actor);
  Render();
}

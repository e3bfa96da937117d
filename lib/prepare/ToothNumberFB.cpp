/*
 * Puts a raised number on the crown of each tooth the mouth has. Opening runs in three passes: the
 * text geometry is built one tooth after another, the places and reading directions are then
 * worked out in parallel, and last each actor gets a transform that joins the centring of its
 * text, that place and the tooth's own transform. The actors come from the tooth objects and leave
 * opening hidden; SetTeethNumberActorVisible switches them later.
 */
#include "prepare/ToothNumberFB.h"

#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkClipPolyData.h>
#include <vtkCutter.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>
#include <vtkVectorText.h>

#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace {

vtkSmartPointer<vtkPlane> PlaneOf(const CVector3d& origin, const CVector3d& normal) {
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(origin.Data());
  plane->SetNormal(normal.Data());
  return plane;
}

// The returned smart pointer holds its own reference, so the section outlives the cutter that made
// it.
vtkSmartPointer<vtkPolyData> Cut(vtkPolyData* mesh, const CVector3d& origin, const CVector3d& normal) {
  auto cutter = vtkSmartPointer<vtkCutter>::New();
  cutter->SetInputData(mesh);
  cutter->SetCutFunction(PlaneOf(origin, normal));
  cutter->Update();
  return cutter->GetOutput();
}

// GetCenter gives the middle of the bounding box, not the mean of the points. A null or empty mesh
// gives the origin.
CVector3d Centre(vtkPolyData* mesh) {
  double c[3] = {0, 0, 0};
  if (mesh && mesh->GetNumberOfPoints() > 0) mesh->GetCenter(c);
  return CVector3d(c);
}

void BuildNumberGeometry(ToothObject* tooth, vtkRenderer* renderer) {
  auto text = vtkSmartPointer<vtkVectorText>::New();
  text->SetText(std::to_string(ToothIDToFDI(tooth->GetToothID())).c_str());
  auto extrusion = vtkSmartPointer<vtkLinearExtrusionFilter>::New();
  extrusion->SetInputConnection(text->GetOutputPort());
  extrusion->SetExtrusionTypeToVectorExtrusion();
  extrusion->SetVector(0, 0, 0.2);
  extrusion->CappingOn();
  auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
  triangles->SetInputConnection(extrusion->GetOutputPort());
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(triangles->GetOutputPort());
  // Run the pipeline now, because OnFBOpen reads the bounds of the mapper's input before anything
  // is rendered.
  mapper->Update();
  vtkActor* actor = tooth->GetToothNumberActor();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0, 1, 0);
  // A renderer holds a prop once: a second opening adds nothing.
  if (renderer) renderer->AddActor(actor);
  actor->VisibilityOff();
}

}  // namespace

ToothNumberFB::ToothNumberFB() { m_type = FB_TOOTH_NUMBER; }

ToothNumberFB::~ToothNumberFB() = default;

CVector3d ToothNumberFB::ComputeToothNumPos(ToothID id, CVector3d& direction) {
  ToothObject* tooth = m_molvraData->GetMouthObject()->GetToothObject(id);
  if (!tooth) return CVector3d();
  vtkPolyData* crown = tooth->GetCrownPolyData();
  ToothFeatureObject* feature = tooth->GetToothFeatureObject();
  const CVector3d fa = feature->GetFAPoint();
  const CVector3d edge = feature->GetToothEdgeDirection();
  const CVector3d facc = feature->GetToothFACCDirection();
  const CVector3d n = edge.CrossVector(facc).UnitVector();

  vtkSmartPointer<vtkPolyData> section = Cut(crown, fa, facc);
  auto clip = vtkSmartPointer<vtkClipPolyData>::New();
  clip->SetInputData(section);
  // The clipper keeps the side its plane normal points to, so -n leaves the part of the section
  // that lies opposite n from the crown's centre.
  clip->SetClipFunction(PlaneOf(Centre(crown), -n));
  clip->Update();
  vtkPolyData* half = clip->GetOutput();

  direction = edge;
  CVector3d position = fa;
  if (half->GetNumberOfPoints() > 0) {
    double projected[3];
    // The middle of the kept part is moved along n onto the plane through the FA point. With
    // nothing kept, the position stays at the FA point and the direction stays edge.
    vtkPlane::ProjectPoint(Centre(half).Data(), fa.Data(), n.Data(), projected);
    position = CVector3d(projected);
    // Two cuts, 0.5 to either side of the position, give the local direction of the section. The
    // vector found runs from the plus side to the minus side, so it points against edge until
    // ReadingDirection turns it.
    vtkSmartPointer<vtkPolyData> first = Cut(half, position + edge * 0.5, edge);
    vtkSmartPointer<vtkPolyData> second =
        first->GetNumberOfPoints() > 0 ? Cut(half, position - edge * 0.5, edge) : nullptr;
    if (second && second->GetNumberOfPoints() > 0) {
      const CVector3d found = (CVector3d(second->GetPoint(0)) - CVector3d(first->GetPoint(0))).UnitVector();
      LOG_DEBUG("ComputeToothNumPos toothId:", id, "  angle:", CCommonMethod::AngleOfTwoVector(found, edge));
      direction = ReadingDirection(found, edge);
    }
  }
  if (crown && crown->GetNumberOfPoints() > 0) {
    // The tooth's own locator of its crown has the same settings and rebuilds
    // itself when the crown changed: building one per tooth was most of the
    // opening's time.
    vtkSmartPointer<vtkPointLocator> locator = tooth->GetCrownPointLocator();
    if (!locator || locator->GetDataSet() != crown) {
      locator = vtkSmartPointer<vtkPointLocator>::New();
      locator->SetDataSet(crown);
      locator->BuildLocator();
    }
    const vtkIdType nearest = locator->FindClosestPoint(position.Data());
    // The position so far may lie off the mesh; taking the nearest crown vertex brings it back
    // onto the surface.
    if (nearest >= 0) position = CVector3d(crown->GetPoint(nearest));
  }
  return position;
}

// Angles are in degrees: 60 is kept, 95 gives edge itself, and 170 is turned round to 10. The
// result is therefore at most 80 degrees from edge.
CVector3d ToothNumberFB::ReadingDirection(const CVector3d& found, const CVector3d& edge) {
  CVector3d direction = found;
  const double angle = CCommonMethod::AngleOfTwoVector(direction, edge);
  // Nearly across the edge direction the section says nothing: read along the edge.
  if (angle > 80.0 && angle < 110.0) direction = edge;
  if (CCommonMethod::AngleOfTwoVector(direction, edge) >= 110.0) direction = -direction;
  return direction;
}

void ToothNumberFB::OnFBOpen() {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkRenderer* renderer = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  std::vector<ToothID> teeth;
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (ToothObject* tooth = mouth->GetToothObject(id)) {
      BuildNumberGeometry(tooth, renderer);
      teeth.push_back(id);
    }
  // A number's place reads only its own tooth's crown and features (and
  // builds only that crown's locator when it is out of date): the places are
  // found side by side.
  std::vector<CVector3d> places(teeth.size()), directions(teeth.size());
  // Each index writes only its own slot in two vectors that already have their full size, so the
  // tasks need no lock.
  WorkerPool::Shared().ParallelFor(teeth.size(),
                                   [&](std::size_t i) { places[i] = ComputeToothNumPos(teeth[i], directions[i]); });
  for (std::size_t i = 0; i < teeth.size(); ++i) {
    const ToothID id = teeth[i];
    ToothObject* tooth = mouth->GetToothObject(id);
    vtkActor* actor = tooth->GetToothNumberActor();
    double bounds[6];
    actor->GetMapper()->GetInput()->GetBounds(bounds);
    // The z part stays 0 so that centring moves the text only within its own plane. The extrusion
    // keeps running from 0 to 0.2, and the z scale of 1 below leaves that thickness alone.
    const CVector3d c((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, 0.0);
    CVector3d d = directions[i];
    CVector3d p = places[i];
    CVector3d u = tooth->GetToothFeatureObject()->GetToothFACCDirection();
    // Exactly one of the two axes is reversed, which turns their cross product round in either
    // case. With d along edge, g becomes the -n of ComputeToothNumPos, so the 0.2 offset lifts the
    // number towards the side whose section was kept.
    if (id > 16)
      d = -d;
    else
      u = -u;
    const CVector3d g = d.CrossVector(u).UnitVector();
    p = p + g * 0.2;
    vtkSmartPointer<vtkTransform> pose =
        CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), p, d, u);
    // Applied to points from the last: centre the text, scale it, pose it,
    // move it with the tooth (by reference, so later moves carry it).
    auto t = vtkSmartPointer<vtkTransform>::New();
    t->PostMultiply();
    t->Translate((-c).Data());
    t->Scale(1.5, 1.5, 1);
    t->Concatenate(pose->GetMatrix());
    if (auto* toothTransform = tooth->GetToothActor()->GetUserTransform()) t->Concatenate(toothTransform);
    actor->SetUserTransform(t);
    actor->VisibilityOff();
  }
  Render();
}

// The number actors stay in the renderer with their last pose and visibility.
void ToothNumberFB::OnFBClose() {}

// Teeth outside the visible arch and pulled-out teeth are passed over for both values, so their
// numbers keep the visibility they had.
void ToothNumberFB::SetTeethNumberActorVisible(bool visible) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  for (ToothID id : GetToothIDsOfArch(m_molvraData->GetVisibleArch())) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (tooth && !tooth->GetIsPullOut()) tooth->GetToothNumberActor()->SetVisibility(visible);
  }
  Render();
}

// The feature handle edits of ToothFeaturesFB. Drag positions become scene
// points, which are mapped into the crown frame before they meet the
// features; a step whose FACC line cannot be built, or whose edge direction
// would vanish, is dropped whole.
#include <vtkCamera.h>
#include <vtkInteractorObserver.h>
#include <vtkLine.h>
#include <vtkPlane.h>
#include <vtkRenderer.h>
#include <vtkTransformFilter.h>

#include "anatomy/ToothFeaturesFBShared.h"
#include "anatomy/ToothFeatureAxisObject.h"
#include "anatomy/ToothFeaturesFB.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace {

// How far along the edge direction one translation step may reach.
constexpr double kSlideReach = 30.0;

// PostMultiply makes the calls apply in the order written: the centre moves to the origin, the
// turn happens there, and the centre moves back. In VTK's default order the last call would apply
// first and the turn would run about the wrong point. The angle is in degrees.
vtkSmartPointer<vtkTransform> RotationAbout(const CVector3d& centre, double angle, const CVector3d& axis) {
  auto r = vtkSmartPointer<vtkTransform>::New();
  r->PostMultiply();
  r->Translate((-centre).Data());
  r->RotateWXYZ(angle, axis.Data());
  r->Translate(centre.Data());
  return r;
}

CVector3d ApplyPoint(vtkTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

// TransformVector leaves the translation out, so a direction turned by RotationAbout does not pick
// up the offset of the centre.
CVector3d ApplyDirection(vtkTransform* t, const CVector3d& d) {
  double out[3];
  t->TransformVector(d.Data(), out);
  return CVector3d(out);
}

using tooth_features_block::Centre;
using tooth_features_block::Projected;

}  // namespace

// Casts both pointer positions along the camera's view direction onto the plane, in the crown
// frame, and compares the two arms from planePoint. The axis is last cross current, so a turn
// about it leads from the earlier position to the later: with last at (1,0,0) and current at
// (0,1,0) the axis is (0,0,1) and the angle 90. Parallel arms give a zero axis, which has no
// direction to rotate about.
double ToothFeaturesFB::DragAngle(ToothID id, const CVector3d& normal, const CVector3d& planePoint, int* current,
                                  int* last, CVector3d& axis) const {
  vtkRenderer* renderer = m_renderWindowManager->GetRenderer();
  double view[3] = {0, 0, -1};
  if (renderer->GetActiveCamera()) renderer->GetActiveCamera()->GetDirectionOfProjection(view);
  const CVector3d direction = SceneToCrownDirection(id, CVector3d(view));
  auto onPlane = [&](int* position) {
    double world[4];
    vtkInteractorObserver::ComputeDisplayToWorld(renderer, position[0], position[1], 0.0, world);
    const CVector3d point = SceneToCrown(id, CVector3d(world));
    CVector3d crossing = point;
    CCommonMethod::CalcIntersectionOfLineAdnPlane(normal, planePoint, direction, point, crossing);
    return crossing;
  };
  const CVector3d a = (onPlane(current) - planePoint).UnitVector();
  const CVector3d b = (onPlane(last) - planePoint).UnitVector();
  axis = b.CrossVector(a);
  return CCommonMethod::AngleOfTwoVector(a, b);
}

// Callers fill m_WorkPoints before this call and give up the step on false, ahead of
// StoreFeatures. The long axis is skipped when the middle line fails, so the three outputs count
// only on true.
bool ToothFeaturesFB::RebuildLineAndAxis(ToothID id, CVector3d& faPoint, CVector3d& faccDirection,
                                         CVector3d& edgeDirection) {
  ToothObject* tooth = Tooth(id);
  vtkPolyData* crown = tooth ? tooth->GetCrownPolyData().Get() : nullptr;
  if (!CalculationMiddleLine(id, crown)) return false;
  return CalculationToothLongAxis(id, crown, faPoint, faccDirection, edgeDirection);
}

// Runs after StoreFeatures and redraws the handle from the values passed in, which need not equal
// the stored ones. Translation and tipping pass marksModified as true; both edge rotations pass
// false and so leave the picked point count and m_IsModified alone here.
void ToothFeaturesFB::AfterEdit(ToothID id, const CVector3d& faPoint, const CVector3d& faccDirection,
                                const CVector3d& edgeDirection, bool marksModified) {
  RefreshHandle(id, faPoint, faccDirection, edgeDirection);
  UpdateArrowActor(id);
  UpdateHorizontalLine(id);
  if (!marksModified) return;
  if (vtkActor* arrow = GetFaccArrowActor(id)) arrow->VisibilityOn();
  m_PickedPointCount = 0;
  m_IsModified = true;
  ShowMarkersAtRecordPoints(id);
}

void ToothFeaturesFB::TranslateFaccDirection(int* current, int* last) {
  const ToothID id = m_CurrentTooth;
  ToothObject* tooth = Tooth(id);
  ToothFeatureObject* feature = Feature(id);
  if (id == kNoTooth || !tooth || !feature) return;
  const CVector3d u = feature->GetToothFACCDirection();
  const CVector3d e = feature->GetToothEdgeDirection().UnitVector();
  const CVector3d fa = feature->GetFAPoint();
  vtkPolyData* crown = tooth->GetCrownPolyData();

  // Both pointer positions at the depth of the FA point as the scene shows it.
  vtkSmartPointer<vtkTransform> toScene = ToothTransform(id);
  const CVector3d faScene = toScene ? ApplyPoint(toScene, fa) : fa;
  vtkRenderer* mask = m_renderWindowManager->GetMaskRenderer();
  double wl[3], wc[3];
  DisplayToWorldAtPointDepth(faScene.Data(), mask, last[0], last[1], wl);
  DisplayToWorldAtPointDepth(faScene.Data(), mask, current[0], current[1], wc);
  const CVector3d lastPoint = SceneToCrown(id, CVector3d(wl));
  const CVector3d currentPoint = SceneToCrown(id, CVector3d(wc));
  // DistanceToLine measures to a finite segment, so a position past either end counts as that end.
  // With last at 5 and current at 42 along e, the hits lie at 5 and 30 and v is 25 along e. Both
  // hits are on one line, so movement across the edge drops out.
  const CVector3d from = fa - e * kSlideReach;
  const CVector3d to = fa + e * kSlideReach;
  double t, hc[3], hl[3];
  vtkLine::DistanceToLine(currentPoint.Data(), from.Data(), to.Data(), t, hc);
  vtkLine::DistanceToLine(lastPoint.Data(), from.Data(), to.Data(), t, hl);
  const CVector3d v = CVector3d(hc) - CVector3d(hl);

  vtkSmartPointer<vtkTransform> local =
      CTransformAssistant::CreateWorldToLocalTrans(Centre(crown), e, u.CrossVector(e).UnitVector());
  // The filter makes a transformed copy, so the crown mesh stays as it is while its extent is
  // measured in the local frame.
  auto filter = vtkSmartPointer<vtkTransformFilter>::New();
  filter->SetInputData(crown);
  filter->SetTransform(local);
  filter->Update();
  double bounds[6];
  filter->GetOutput()->GetBounds(bounds);

  // The moved points go to m_WorkPoints, so a return from the range test below leaves the
  // feature's own points unchanged.
  for (int i = 0; i < 3; ++i) m_WorkPoints[i] = feature->GetPoint(i) + v;
  // Point 1 stays in the middle half of the crown's extent along the edge.
  const double quarter = (bounds[1] - bounds[0]) * 0.25;
  // With local bounds of -4 and 4 the quarter is 2, and point 1 may lie from -2 to 2, ends
  // included.
  const double x1 = ApplyPoint(local, m_WorkPoints[1])[0];
  if (x1 < bounds[0] + quarter || x1 > bounds[1] - quarter) return;

  CVector3d newFa, newFacc, newEdge;
  if (!RebuildLineAndAxis(id, newFa, newFacc, newEdge)) return;
  // The double cross product keeps the part of the edge direction that is perpendicular to the new
  // FACC direction. For newFacc (0,0,1) and an edge of (0.6,0,0.8) it gives (0.6,0,0), hence the
  // unit vector (1,0,0). Parallel directions leave nothing, and the step is dropped.
  const CVector3d handleEdge = newFacc.CrossVector(feature->GetToothEdgeDirection()).CrossVector(newFacc).UnitVector();
  if (handleEdge.Length() == 0.0) return;
  // Sliding stores a new FA point but puts both directions back as they were read; the recomputed
  // FACC direction and handleEdge go only to the drawing.
  StoreFeatures(id, newFa, u, feature->GetToothEdgeDirection());
  AfterEdit(id, newFa, newFacc, handleEdge, true);
}

// Turns the FACC direction about the edge direction, in the plane through the FA point. The
// points, the FA point and the edge direction stay, so no line is rebuilt and AfterEdit is not
// needed to redraw the handle and arrow.
void ToothFeaturesFB::RotateFaccDirectionTorque(int* current, int* last) {
  const ToothID id = m_CurrentTooth;
  ToothFeatureObject* feature = Feature(id);
  if (id == kNoTooth || !Tooth(id) || !feature) return;
  const CVector3d fa = feature->GetFAPoint();
  const CVector3d e = feature->GetToothEdgeDirection();
  CVector3d axis;
  const double angle = DragAngle(id, e, fa, current, last, axis);
  if (axis.Length() == 0.0) return;
  vtkSmartPointer<vtkTransform> r = RotationAbout(fa, angle, axis);
  const CVector3d u = ApplyDirection(r, feature->GetToothFACCDirection());
  feature->SetToothFACCDirection(u);
  RefreshHandle(id, fa, u, e);
  UpdateArrowActor(id);
}

void ToothFeaturesFB::RotateFaccDirectionTipping(int* current, int* last) {
  const ToothID id = m_CurrentTooth;
  ToothFeatureObject* feature = Feature(id);
  if (id == kNoTooth || !Tooth(id) || !feature) return;
  const CVector3d fa = feature->GetFAPoint();
  const CVector3d e = feature->GetToothEdgeDirection();
  // The normal of the plane that holds both the edge and FACC directions, so the drag tilts the
  // FACC line within that plane.
  const CVector3d n = e.CrossVector(feature->GetToothFACCDirection());
  CVector3d axis;
  const double angle = DragAngle(id, n, fa, current, last, axis);
  // Without a usable axis the turn becomes zero degrees about n, and the step still rebuilds from
  // unmoved points.
  vtkSmartPointer<vtkTransform> r =
      RotationAbout(fa, axis.Length() == 0.0 ? 0.0 : angle, axis.Length() == 0.0 ? n : axis);
  for (int i = 0; i < 3; ++i) m_WorkPoints[i] = ApplyPoint(r, feature->GetPoint(i));
  CVector3d newFa, newFacc, newEdge;
  if (!RebuildLineAndAxis(id, newFa, newFacc, newEdge)) return;
  // Replaces the edge direction from the rebuild with the old one squared to the new FACC
  // direction, so the stored pair stays perpendicular.
  newEdge = newFacc.CrossVector(e).CrossVector(newFacc).UnitVector();
  if (newEdge.Length() == 0.0) return;
  StoreFeatures(id, newFa, newFacc, newEdge);
  AfterEdit(id, newFa, newFacc, newEdge, true);
}

void ToothFeaturesFB::RotateEdgeDirection(int* current, int* last) {
  const ToothID id = m_CurrentTooth;
  ToothFeatureObject* feature = Feature(id);
  if (id == kNoTooth || !Tooth(id) || !feature) return;
  auto centre = m_HorizontalLineCenters.find(id);
  if (centre == m_HorizontalLineCenters.end()) return;
  const CVector3d u = feature->GetToothFACCDirection();
  const CVector3d e = feature->GetToothEdgeDirection();
  const CVector3d middle = feature->GetToothEdgeMiddlePoint();
  CVector3d axis;
  double angle = DragAngle(id, u, centre->second, current, last, axis);
  // DragAngle carries the sense of the turn in its axis, while the rotation below runs about u. A
  // drag of 10 degrees whose axis points against u therefore becomes -10.
  if (CCommonMethod::AngleOfTwoVector(axis, u) > 90.0) angle = -angle;
  vtkSmartPointer<vtkTransform> r = RotationAbout(middle, angle, u);
  const CVector3d newEdge = ApplyDirection(r, e).UnitVector();
  // The points are not rotated but dropped onto the plane through the edge middle point whose
  // normal is the new edge direction.
  for (int i = 0; i < 3; ++i) m_WorkPoints[i] = Projected(feature->GetPoint(i), middle, newEdge);
  CVector3d newFa, newFacc, unused;
  if (!RebuildLineAndAxis(id, newFa, newFacc, unused)) return;
  StoreFeatures(id, newFa, u, newEdge);
  AfterEdit(id, newFa, newFacc, newEdge, false);
}

// Turns by a given angle in degrees about the FACC direction. Unlike the drag overload it rotates
// the three points themselves, stores the rebuilt FACC direction and renders on its own.
void ToothFeaturesFB::RotateEdgeDirection(double angle) {
  const ToothID id = m_CurrentTooth;
  ToothFeatureObject* feature = Feature(id);
  if (id == kNoTooth || !Tooth(id) || !feature) return;
  const CVector3d u = feature->GetToothFACCDirection();
  vtkSmartPointer<vtkTransform> r = RotationAbout(feature->GetToothEdgeMiddlePoint(), angle, u);
  for (int i = 0; i < 3; ++i) m_WorkPoints[i] = ApplyPoint(r, feature->GetPoint(i));
  CVector3d newFa, newFacc, unused;
  if (!RebuildLineAndAxis(id, newFa, newFacc, unused)) return;
  const CVector3d newEdge = ApplyDirection(r, feature->GetToothEdgeDirection()).UnitVector();
  StoreFeatures(id, newFa, newFacc, newEdge);
  AfterEdit(id, newFa, newFacc, newEdge, false);
  Render();
}

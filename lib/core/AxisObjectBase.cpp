/*
 * Builds a 3-D drag handle from flat polygons, one translucent actor per part id, and decides
 * which of them a given view shows. CreateAxis runs BuildParts, whose builders compute corner
 * points and pass them to BuildPart; that fills m_parts, which then goes to the renderer and the
 * picker. Picking, hiding and the visibility rule work from the same map, so they find nothing
 * before the build. The id numbering ties the builders to ApplyVisibilityRule: strips in pairs,
 * then triangles, arcs and discs in axis order.
 */
#include "core/AxisObjectBase.h"

#include <algorithm>
#include <cmath>

#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>
#include <vtkUnsignedCharArray.h>

namespace {

constexpr unsigned char kAxis1Color[3] = {111, 5, 5};
constexpr unsigned char kAxis2Color[3] = {17, 124, 60};
constexpr unsigned char kAxis3Color[3] = {31, 8, 68};
constexpr unsigned char kDiscColor[3] = {17, 124, 60};
// The angles of arcs and discs use this value of pi.
constexpr double kHandlePi = 3.1416;

double Radians(double degrees) { return degrees * kHandlePi / 180.0; }
// Rounds to float precision and widens again, so arc and disc points carry single-precision
// coordinates although CVector3d holds doubles.
double Single(double v) { return static_cast<double>(static_cast<float>(v)); }

CVector3d SinglePoint(double x, double y, double z) { return CVector3d(Single(x), Single(y), Single(z)); }

// Plane of an arc or disc: 0 yz, 1 xz, 2 xy; (a, b) are the two in-plane
// offsets as the handle's table places them.
CVector3d InPlane(int plane, double a, double b) {
  switch (plane) {
    case 0:
      return SinglePoint(0, a, b);
    case 1:
      return SinglePoint(a, 0, b);
    default:
      return SinglePoint(a, b, 0);
  }
}

}  // namespace

AxisObjectBase::AxisObjectBase(vtkRenderer* renderer)
    : m_renderer(renderer), m_picker(vtkSmartPointer<vtkCellPicker>::New()) {}

AxisObjectBase::~AxisObjectBase() { m_parts.clear(); }

void AxisObjectBase::CreateAxis() {
  BuildParts();
  AddPartsToScene(m_renderer, m_picker);
  if (m_renderAfterCreate) RenderIfShown(m_renderer);
}

void AxisObjectBase::HideAxis() {
  SetAllPartsVisible(false);
  RenderIfShown(m_renderer);
}

void AxisObjectBase::AddPartsToRenderer(vtkRenderer* renderer) {
  // The earlier renderer may be gone with its view: it is not touched.
  m_renderer = renderer;
  if (!m_renderer) return;
  for (auto& part : m_parts)
    if (!m_renderer->HasViewProp(part.second)) m_renderer->AddActor(part.second);
}

vtkSmartPointer<vtkCellPicker> AxisObjectBase::GetAxisPicker() {
  m_picker->PickFromListOn();
  return m_picker;
}

void AxisObjectBase::BuildPart(int id, const std::vector<CVector3d>& points, const unsigned char color[3]) {
  auto pts = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  // The cell is opened with its point count, so exactly that many InsertCellPoint calls must
  // follow, in outline order.
  polys->InsertNextCell(static_cast<vtkIdType>(points.size()));
  for (const CVector3d& p : points) polys->InsertCellPoint(pts->InsertNextPoint(p.Data()));

  auto pointColors = vtkSmartPointer<vtkUnsignedCharArray>::New();
  pointColors->SetNumberOfComponents(3);
  for (std::size_t i = 0; i < points.size(); ++i) pointColors->InsertNextTypedTuple(color);
  auto cellColors = vtkSmartPointer<vtkUnsignedCharArray>::New();
  cellColors->SetNumberOfComponents(3);
  cellColors->InsertNextTypedTuple(color);

  auto poly = vtkSmartPointer<vtkPolyData>::New();
  poly->SetPoints(pts);
  poly->SetPolys(polys);
  poly->GetPointData()->SetScalars(pointColors);
  poly->GetCellData()->SetScalars(cellColors);

  // An arc band is a concave outline, which cannot be drawn reliably as a single polygon; the
  // filter splits it into triangles first.
  auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
  triangles->SetInputData(poly);
  triangles->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(triangles->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetOpacity(0.5);
  m_parts[id] = actor;
}

void AxisObjectBase::CreateAxisArmX() {
  const double s = m_unitSize;
  // Strip 0 lies in the xz plane and strip 1 in the xy plane; they meet along the x axis, so one
  // still shows its face when the other is seen edge-on.
  BuildPart(0, {{2 * s, 0, s}, {7 * s, 0, s}, {7 * s, 0, 0}, {2 * s, 0, 0}}, kAxis1Color);
  BuildPart(1, {{2 * s, s, 0}, {7 * s, s, 0}, {7 * s, 0, 0}, {2 * s, 0, 0}}, kAxis1Color);
}

void AxisObjectBase::CreateAxisArmY() {
  const double s = m_unitSize;
  // Strip 2 lies in the yz plane, strip 3 in the xy plane; ApplyVisibilityRule depends on this
  // assignment.
  BuildPart(2, {{0, 2 * s, 0}, {0, 7 * s, 0}, {0, 7 * s, s}, {0, 2 * s, s}}, kAxis2Color);
  BuildPart(3, {{s, 2 * s, 0}, {0, 2 * s, 0}, {0, 7 * s, 0}, {s, 7 * s, 0}}, kAxis2Color);
}

void AxisObjectBase::CreateAxisArmZ() {
  const double s = m_unitSize;
  // Strip 4 lies in the yz plane, strip 5 in the xz plane.
  BuildPart(4, {{0, s, 2 * s}, {0, s, 7 * s}, {0, 0, 7 * s}, {0, 0, 2 * s}}, kAxis3Color);
  BuildPart(5, {{s, 0, 2 * s}, {0, 0, 2 * s}, {0, 0, 7 * s}, {s, 0, 7 * s}}, kAxis3Color);
}

namespace {

// Band between radius R and R + s about (s, s), 15 to 75 degrees: outer arc
// out, inner arc back.
std::vector<CVector3d> ArcBand(int plane, double s, double r) {
  std::vector<CVector3d> points;
  const auto add = [&](double radius, int degrees) {
    const double t = Radians(degrees);
    const double c = radius * std::cos(t);
    const double sn = radius * std::sin(t);
    // yz: (s + r cos, s + r sin); xz and xy: (s + r sin, s + r cos).
    if (plane == 0)
      points.push_back(InPlane(plane, s + c, s + sn));
    else
      points.push_back(InPlane(plane, s + sn, s + c));
  };
  // Thirteen points on each arc, 26 in all; with s = 1 and r = 4.5 the radii are 5.5 and 4.5.
  for (int d = 15; d <= 75; d += 5) add(r + s, d);
  for (int d = 75; d >= 15; d -= 5) add(r, d);
  return points;
}

std::vector<CVector3d> Disc(int plane, double s) {
  // Radius and centre offset are both s / 2, so the circle touches the two in-plane axes. The 360
  // degree point falls beside the 0 degree one and closes the outline.
  const double d = s / 2;
  std::vector<CVector3d> points;
  for (int deg = 0; deg <= 360; deg += 5) {
    const double t = Radians(deg);
    points.push_back(InPlane(plane, d + d * std::sin(t), d + d * std::cos(t)));
  }
  return points;
}

}  // namespace

void AxisObjectBase::CreatePlaneHandleX() {
  const double s = m_unitSize;
  BuildPart(6, {{0, 2 * s, 2 * s}, {0, 4 * s, 2 * s}, {0, 2 * s, 4 * s}}, kAxis1Color);
  BuildPart(9, ArcBand(0, s, m_arcRadius), kAxis1Color);
}

void AxisObjectBase::CreatePlaneHandleY() {
  const double s = m_unitSize;
  BuildPart(7, {{2 * s, 0, 2 * s}, {4 * s, 0, 2 * s}, {2 * s, 0, 4 * s}}, kAxis2Color);
  BuildPart(10, ArcBand(1, s, m_arcRadius), kAxis2Color);
}

void AxisObjectBase::CreatePlaneHandleZ() {
  const double s = m_unitSize;
  BuildPart(8, {{2 * s, 2 * s, 0}, {2 * s, 4 * s, 0}, {4 * s, 2 * s, 0}}, kAxis3Color);
  BuildPart(11, ArcBand(2, s, m_arcRadius), kAxis3Color);
}

void AxisObjectBase::CreateDiscX(int id) { BuildPart(id, Disc(0, m_unitSize), kDiscColor); }
void AxisObjectBase::CreateDiscY(int id) { BuildPart(id, Disc(1, m_unitSize), kDiscColor); }
void AxisObjectBase::CreateDiscZ(int id) { BuildPart(id, Disc(2, m_unitSize), kDiscColor); }

void AxisObjectBase::CreatePointDiscs1() {
  // Each group takes its ids in the order yz, xz, xy, so (id - 12) % 3 gives the axis a disc is
  // normal to; ApplyVisibilityRule relies on it.
  CreateDiscX(12);
  CreateDiscY(13);
  CreateDiscZ(14);
}

void AxisObjectBase::CreatePointDiscs2() {
  CreateDiscX(15);
  CreateDiscY(16);
  CreateDiscZ(17);
}

void AxisObjectBase::CreatePointDiscs3() {
  CreateDiscX(18);
  CreateDiscY(19);
  CreateDiscZ(20);
}

int AxisObjectBase::GetPickedPart(vtkProp* prop) const {
  if (!prop) return -1;
  for (const auto& part : m_parts)
    if (part.second.Get() == prop) return part.first;
  return -1;
}

void AxisObjectBase::SetPartVisible(int id, bool visible) {
  auto it = m_parts.find(id);
  // An id without a part is passed over, so callers may name discs on a handle built without them.
  if (it != m_parts.end()) it->second->SetVisibility(visible);
}

void AxisObjectBase::ApplyVisibilityRule(vtkCamera* camera, const CVector3d axes[3], bool toothHandle, bool adjustMode,
                                         bool partSwitch) {
  if (!camera) return;
  double v[3];
  camera->GetDirectionOfProjection(v);
  float viewAngle[3];
  float lineAngle[3];
  for (int k = 0; k < 3; ++k) {
    // The dot product is the cosine of the angle only for unit axes. Float rounding could push it
    // just past 1, where acos gives NaN, hence the clamp.
    float dot = static_cast<float>(axes[k][0] * v[0] + axes[k][1] * v[1] + axes[k][2] * v[2]);
    dot = std::clamp(dot, -1.0f, 1.0f);
    viewAngle[k] = std::acos(dot) * 180.0f / 3.1415f;
    // Folds the angle so that the sense of the axis does not matter: 170 degrees becomes 10. The
    // fabs covers a view angle slightly above 180, which the shortened pi allows.
    lineAngle[k] = std::min(std::fabs(viewAngle[k]), std::fabs(180.0f - viewAngle[k]));
  }
  static const int kFirstStrip[3] = {0, 3, 5};
  for (int k = 0; k < 3; ++k) {
    // An axis within 45 degrees of the view line hides its arm and brings up the triangle, arc and
    // discs normal to it, which then face the camera. When no axis qualifies, as in a view about
    // 55 degrees from three perpendicular axes, parts 6 to 20 keep the visibility they had.
    const bool alongView = viewAngle[k] <= 45.0f || viewAngle[k] >= 135.0f;
    if (alongView) {
      SetPartVisible(2 * k, false);
      SetPartVisible(2 * k + 1, false);
      if (toothHandle && adjustMode) SetPartVisible(kFirstStrip[k], true);
      for (int id = 6; id <= 11; ++id) SetPartVisible(id, id == 6 + k || id == 9 + k);
      if (toothHandle) {
        for (int id = 12; id <= 20; ++id) {
          // For k = 1 this picks 13, 16 and 19; 13 is shown regardless, 16 and 19 only with
          // partSwitch.
          const bool inPlane = (id - 12) % 3 == k;
          SetPartVisible(id, inPlane && (id < 15 || partSwitch));
        }
      }
      continue;
    }
    // The strip whose plane faces the camera more is shown. Strip 0 is normal to the second axis
    // and strip 1 to the third: with line angles of 30 and 60 degrees to those, strip 0 is chosen.
    int shown;
    int hidden;
    switch (k) {
      case 0:
        shown = lineAngle[1] < lineAngle[2] ? 0 : 1;
        hidden = shown == 0 ? 1 : 0;
        break;
      case 1:
        shown = lineAngle[2] < lineAngle[0] ? 3 : 2;
        hidden = shown == 3 ? 2 : 3;
        break;
      default:
        shown = lineAngle[1] < lineAngle[0] ? 5 : 4;
        hidden = shown == 5 ? 4 : 5;
        break;
    }
    SetPartVisible(shown, true);
    SetPartVisible(hidden, false);
  }
}

void AxisObjectBase::RenderIfShown(vtkRenderer* renderer) {
  if (renderer && renderer->GetRenderWindow()) renderer->GetRenderWindow()->Render();
}

void AxisObjectBase::PlaceAfter(vtkActor* part, vtkLinearTransform* outer) {
  if (!part || !outer) return;
  auto combined = vtkSmartPointer<vtkTransform>::New();
  // With post-multiplication each matrix added acts after those before it. A part moved by 1 along
  // x and then given an outer quarter turn about z has its origin at (0, 1, 0), not at (1, 0, 0).
  combined->PostMultiply();
  if (vtkLinearTransform* current = vtkLinearTransform::SafeDownCast(part->GetUserTransform()))
    combined->Concatenate(current->GetMatrix());
  combined->Concatenate(outer->GetMatrix());
  combined->Update();
  part->SetUserTransform(combined);
}

void AxisObjectBase::SetAllPartsVisible(bool visible) {
  for (auto& part : m_parts) part.second->SetVisibility(visible);
}

void AxisObjectBase::BuildParts() {
  CreateAxisArmX();
  CreateAxisArmY();
  CreateAxisArmZ();
  CreatePlaneHandleX();
  CreatePlaneHandleY();
  CreatePlaneHandleZ();
  if (!m_hasPointDiscs) return;
  CreatePointDiscs1();
  CreatePointDiscs2();
  CreatePointDiscs3();
}

void AxisObjectBase::AddPartsToScene(vtkRenderer* renderer, vtkCellPicker* picker) {
  for (auto& part : m_parts) {
    if (picker) picker->AddPickList(part.second);
    if (renderer) renderer->AddActor(part.second);
  }
  if (picker) picker->PickFromListOn();
}

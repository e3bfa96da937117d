// Tool 0 of the trimming step: the gum cutting line, its cut and its record.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellLocator.h>
#include <vtkCleanPolyData.h>
#include <vtkCutter.h>
#include <vtkIntArray.h>
#include <vtkParametricFunctionSource.h>
#include <vtkParametricSpline.h>
#include <vtkPlane.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTriangle.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "korvel/CPolydataMethods.h"
#include "prepare/GumCuttingLineRecord.h"
#include "prepare/RepairModelFB.h"

namespace fs = std::filesystem;

namespace {

// Serves three tests: snapping a point to the mesh boundary, closing the line on its first point,
// and refusing a point too near an existing one.
constexpr double kSnapDistance = 0.5;
// Longest distance on the surface between press and release that still counts as a click; a longer
// one adds no point.
constexpr double kClickTolerance = 0.1;
// Spline points this far or farther from the jaw stay where the spline put them.
constexpr double kDrapeReach = 1.5;
// Restored control points are moved onto the mesh only when they are farther from it than this.
constexpr double kRestoreReach = 0.05;
constexpr int kSplineResolution = 800;
constexpr double kSphereRadius = 0.4;

double Distance(const CVector3d& a, const CVector3d& b) { return (a - b).Length(); }

// The point projected onto the plane of the given triangle.
void ProjectOntoCell(vtkPolyData* mesh, vtkIdType cell, double p[3]) {
  vtkIdType n;
  const vtkIdType* ids;
  mesh->GetCellPoints(cell, n, ids);
  // A vertex or line cell has no plane, so p stays as it is.
  if (n < 3) return;
  double a[3], b[3], c[3], normal[3], projected[3];
  mesh->GetPoint(ids[0], a);
  mesh->GetPoint(ids[1], b);
  mesh->GetPoint(ids[2], c);
  vtkTriangle::ComputeNormal(a, b, c, normal);
  // The plane has no edges: when p lies beyond the triangle, the result lands outside it too.
  vtkPlane::ProjectPoint(p, a, normal, projected);
  for (int k = 0; k < 3; ++k) p[k] = projected[k];
}

// The mesh's cells of one type, with their points cleaned (merged or not).
vtkSmartPointer<vtkPolyData> CellsOfType(vtkPolyData* mesh, vtkDataArray* types, int type, bool merge) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    // The type array is indexed by cell id, so it must belong to this very mesh. Cells other than
    // triangles are dropped whatever their type.
    if (static_cast<int>(types->GetTuple1(c)) != type || mesh->GetCellType(c) != VTK_TRIANGLE) continue;
    vtkIdType n;
    const vtkIdType* ids;
    mesh->GetCellPoints(c, n, ids);
    cells->InsertNextCell(n, ids);
  }
  auto part = vtkSmartPointer<vtkPolyData>::New();
  // The part borrows the whole point set of the mesh; the clean filter then drops the points that
  // none of the kept triangles uses, with or without merging.
  part->SetPoints(mesh->GetPoints());
  part->SetPolys(cells);
  auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
  clean->SetInputData(part);
  clean->SetPointMerging(merge);
  clean->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  // The copy detaches the result from the filter, which goes away on return.
  out->DeepCopy(clean->GetOutput());
  return out;
}

// y range of the part's section by the plane x = centre; an empty section
// counts as (1000, -1000).
void SectionRange(vtkPolyData* part, const double centre[3], double& yMin, double& yMax) {
  // The inverted range makes an empty section lose the comparison in CutArchGum against a part
  // that has one: 1000 is no smaller minimum and -1000 no larger maximum.
  yMin = 1000, yMax = -1000;
  if (part->GetNumberOfPolys() == 0) return;
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(centre[0], centre[1], centre[2]);
  // A normal along x leaves a section in the y-z plane through the centre, whose bounds 2 and 3
  // are the y range.
  plane->SetNormal(1, 0, 0);
  auto cutter = vtkSmartPointer<vtkCutter>::New();
  cutter->SetInputData(part);
  cutter->SetCutFunction(plane);
  cutter->Update();
  vtkPolyData* section = cutter->GetOutput();
  if (section->GetNumberOfPoints() == 0) return;
  double b[6];
  section->GetBounds(b);
  yMin = b[2], yMax = b[3];
}

}  // namespace

bool RepairModelFB::IsCuttable(int jaw) const {
  // The order matters: Jaw() indexes the per-jaw arrays, so the number is checked first.
  return IsValidJaw(jaw) && m_lineClosed[Jaw(jaw)] && m_controlPoints[Jaw(jaw)].size() >= 3;
}

int RepairModelFB::GetSphereActorIndex(int jaw, vtkActor* actor) const {
  if (!IsValidJaw(jaw) || !actor) return -1;
  // Spheres and control points are added in the same order, so this position also indexes
  // m_controlPoints; the drag relies on it.
  const int index = m_controlSpheres[Jaw(jaw)]->IsItemPresent(actor);  // 1-based, 0 when absent
  return index - 1;
}

vtkSmartPointer<vtkActor> RepairModelFB::MakeControlSphere(const GumCuttingLinePoint& point) {
  auto source = vtkSmartPointer<vtkSphereSource>::New();
  // The sphere is built around the origin and placed by the actor's position, so a drag only has
  // to set that position.
  source->SetCenter(0, 0, 0);
  source->SetRadius(kSphereRadius);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(source->GetOutputPort());
  auto sphere = vtkSmartPointer<vtkActor>::New();
  sphere->SetMapper(mapper);
  sphere->SetPosition(point.position[0], point.position[1], point.position[2]);
  // Red marks a point on the mesh boundary, green one inside the surface; GumLinePressMove
  // recolours by the same rule.
  if (point.isOnTheBoundary)
    sphere->GetProperty()->SetColor(1, 0, 0);
  else
    sphere->GetProperty()->SetColor(0, 1, 0);
  if (MainRenderer()) MainRenderer()->AddActor(sphere);
  // The pick list holds the sphere as well as the renderer, so ClearGumLine has to take it out of
  // both.
  m_spherePicker->AddPickList(sphere);
  return sphere;
}

void RepairModelFB::StartDrawCuttingLine() {
  m_drawingArmed = true;
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  // A hidden jaw keeps its line. With only the upper arch visible the first test passes and the
  // second fails, so just the upper line goes; with both visible, both go.
  if (visible != kLowerArch) ClearGumLine(kUpperArch);
  if (visible != kUpperArch) ClearGumLine(kLowerArch);
  Render();
}

// ---------------------------------------------------------------- input

bool RepairModelFB::GumLinePress() {
  if (!m_drawingArmed) return false;
  CVector3d position;
  bool cellHit = false;
  const int jaw = PickJaw(&position, &cellHit);
  // The jaw and position are kept for the release, which compares against them. A press beside the
  // mesh leaves the earlier values in place.
  if (cellHit && IsValidJaw(jaw)) {
    m_currentJaw = jaw;
    m_pressPosition = position;
  }
  // Spheres can be dragged only once the line is closed; while it is open, clicks add points
  // instead.
  if (IsValidJaw(m_currentJaw) && m_lineClosed[Jaw(m_currentJaw)]) {
    int x, y;
    if (EventPosition(x, y) && m_spherePicker->Pick(x, y, 0, MainRenderer()) && m_spherePicker->GetActor())
      m_draggedSphere = m_spherePicker->GetActor();
  }
  return false;
}

bool RepairModelFB::GumLinePressMove() {
  if (!m_drawingArmed || !m_draggedSphere || !IsValidJaw(m_currentJaw)) return false;
  const int j = Jaw(m_currentJaw);
  // Finds the control point that belongs to the dragged sphere; -1 means the sphere is not one of
  // the current jaw's.
  const int k = GetSphereActorIndex(m_currentJaw, m_draggedSphere);
  if (k < 0) return false;
  CVector3d p;
  bool cellHit = false;
  PickJaw(&p, &cellHit);
  // Off the mesh the sphere waits at its last place, and the drag goes on when the mouse returns
  // to the surface.
  if (!cellHit) return true;
  if (m_boundaryPoints[j]->GetNumberOfPoints() > 0) {
    const vtkIdType b = m_boundaryLocator[j]->FindClosestPoint(p.Data());
    if (b >= 0) {
      const CVector3d snap(m_boundaryPoints[j]->GetPoint(b));
      // Within 0.5 of a boundary point the drag takes that point's exact position. At 0.4 the
      // sphere jumps there and turns red; at 0.6 it follows the mouse and is green.
      const bool snapped = Distance(p, snap) < kSnapDistance;
      if (snapped) p = snap;
      m_draggedSphere->GetProperty()->SetColor(snapped ? 1 : 0, snapped ? 0 : 1, 0);
      // GetPointsForGumLine reads this flag to decide whether a stretch gets points in between, so
      // it has to follow each snap and unsnap.
      m_controlPoints[j][k].isOnTheBoundary = snapped ? 1 : 0;
    }
  }
  m_draggedSphere->SetPosition(p[0], p[1], p[2]);
  // Sphere and control point must hold the same position, since the spline is built from the
  // control points and not from the spheres.
  m_controlPoints[j][k].position = p;
  LOG_NOTICE("UpdateSpline begin");
  UpdateSpline(m_currentJaw);
  LOG_NOTICE("UpdateSpline end");
  // The existing cut no longer fits the line; the cut button or the preview switch cuts again when
  // it sees this.
  m_lineChanged[j] = true;
  Render();
  return true;
}

bool RepairModelFB::GumLineRelease(MouseEvent button) {
  if (!m_drawingArmed) return false;
  CVector3d position;
  bool cellHit = false;
  int x, y;
  if (!m_molvraData || !EventPosition(x, y)) return false;
  // Picks again at the release position; the picker's actor tested next is the outcome of this
  // pick.
  PickJaw(&position, &cellHit);
  if (!m_molvraData->GetMouthObject()->GetArchPicker()->GetActor()) return false;
  // A point is added only by a left click on the mesh while the line is open. A release 0.05 from
  // the press counts, one 0.3 away was a drag and adds nothing.
  if (button == MOUSE_LEFT && IsValidJaw(m_currentJaw) && !m_lineClosed[Jaw(m_currentJaw)] && cellHit &&
      Distance(position, m_pressPosition) < kClickTolerance) {
    AddPointsToGumCuttingLine(position[0], position[1], position[2]);
    Render();
  }
  m_draggedSphere = nullptr;
  return false;
}

// ---------------------------------------------------------------- the line

bool RepairModelFB::AddContolPts(const CVector3d& /*point*/, int /*jaw*/) { return true; }

void RepairModelFB::AddPointsToGumCuttingLine(double x, double y, double z) {
  if (!IsValidJaw(m_currentJaw)) return;
  const int j = Jaw(m_currentJaw);
  vtkPolyData* mesh = MeshOf(m_currentJaw);
  if (!mesh) return;
  GumCuttingLinePoint point;
  point.position = CVector3d(x, y, z);
  if (mesh->GetNumberOfPoints() > 0 && m_boundaryPoints[j]->GetNumberOfPoints() > 0) {
    // The boundary snap comes before the closing and spacing tests, so these see the snapped
    // position and not the clicked one.
    const vtkIdType b = m_boundaryLocator[j]->FindClosestPoint(point.position.Data());
    if (b >= 0 && Distance(point.position, CVector3d(m_boundaryPoints[j]->GetPoint(b))) < kSnapDistance) {
      point.position = CVector3d(m_boundaryPoints[j]->GetPoint(b));
      point.isOnTheBoundary = 1;
    }
  }
  std::vector<GumCuttingLinePoint>& points = m_controlPoints[j];
  // With fewer than three points the distance is set to 1000, so the line cannot close yet. From
  // the fourth click on, one that lands 0.3 from the first point closes it.
  const double f = points.size() >= 3 ? Distance(point.position, points.front().position) : 1000.0;
  if (f > kSnapDistance) {
    // A click within 0.5 of a later point is dropped, which keeps neighbouring control points
    // apart for the spline.
    for (std::size_t i = 1; i < points.size(); ++i)
      if (Distance(point.position, points[i].position) < kSnapDistance) return;
    // The point and its sphere are added together, which keeps the two lists in step for
    // GetSphereActorIndex.
    points.push_back(point);
    vtkSmartPointer<vtkActor> sphere = MakeControlSphere(point);
    sphere->VisibilityOn();
    m_controlSpheres[j]->AddItem(sphere);
    UpdateSpline(m_currentJaw);
    Render();
    return;
  }
  // The closing click adds no point of its own. The flag is set before UpdateSpline, which reads
  // it to lead the curve back to the first point and to choose the colour.
  m_lineClosed[j] = true;
  UpdateSpline(m_currentJaw);
  // With the preview on, the cut runs at once and clears the changed mark; otherwise the mark
  // leaves the cut to the button or the preview switch.
  if (m_showCutResult)
    CutArchGum(m_currentJaw);
  else
    m_lineChanged[j] = true;
  Render();
}

void RepairModelFB::DrapeOnJaw(int jaw, vtkPoints* points, double reach) {
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  // Without a mesh or cells there is nothing to drape on, and the points stay as given.
  if (!arch || !mesh || mesh->GetNumberOfCells() == 0) return;
  vtkCellLocator* locator = arch->GetCellLocator();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3], c[3], d2;
    vtkIdType cell;
    int sub;
    points->GetPoint(i, p);
    locator->FindClosestPoint(p, c, cell, sub, d2);
    // Compares a real distance, as the locator returns the squared one. A point 2 away from the
    // surface keeps its place instead of being pulled to a far part of the jaw.
    if (cell < 0 || std::sqrt(d2) >= reach) continue;
    // Moves the point onto the plane of its closest cell, in place, so the caller's points are the
    // draped ones.
    ProjectOntoCell(mesh, cell, p);
    points->SetPoint(i, p);
  }
}

void RepairModelFB::ShowLine(int jaw) {
  const int j = Jaw(jaw);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(m_linePolyData[j]);
  // The actor is made and added to the renderer once per line; later updates only exchange its
  // mapper. ClearGumLine resets it to null, so the next line gets a new one.
  if (!m_lineActor[j]) {
    m_lineActor[j] = vtkSmartPointer<vtkActor>::New();
    m_lineActor[j]->GetProperty()->SetLineWidth(3);
    if (MainRenderer()) MainRenderer()->AddActor(m_lineActor[j]);
  }
  m_lineActor[j]->SetMapper(mapper);
  // Orange shows a closed line, red one that still takes points, so m_lineClosed must be up to
  // date before this call.
  if (m_lineClosed[j])
    m_lineActor[j]->GetProperty()->SetColor(1, 0.5, 0);
  else
    m_lineActor[j]->GetProperty()->SetColor(1, 0, 0);
  m_lineActor[j]->VisibilityOn();
}

void RepairModelFB::UpdateSpline(int jaw) {
  // With no control points the old line data is left alone; emptying it is the work of
  // ClearGumLine.
  if (!IsValidJaw(jaw) || m_controlPoints[Jaw(jaw)].empty()) return;
  const int j = Jaw(jaw);
  auto through = vtkSmartPointer<vtkPoints>::New();
  through->SetDataTypeToDouble();
  for (const GumCuttingLinePoint& p : m_controlPoints[j]) through->InsertNextPoint(p.position.Data());
  // Repeating the first point closes the curve: points A, B, C give a spline through A, B, C, A.
  if (m_lineClosed[j]) through->InsertNextPoint(m_controlPoints[j].front().position.Data());

  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  // One point makes no curve, so the line is then just that point.
  if (through->GetNumberOfPoints() < 2) {
    points->InsertNextPoint(through->GetPoint(0));
  } else {
    auto spline = vtkSmartPointer<vtkParametricSpline>::New();
    spline->SetPoints(through);
    auto source = vtkSmartPointer<vtkParametricFunctionSource>::New();
    source->SetParametricFunction(spline);
    source->SetUResolution(kSplineResolution);
    source->SetVResolution(kSplineResolution);
    source->SetWResolution(kSplineResolution);
    source->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
    source->Update();
    points->DeepCopy(source->GetOutput()->GetPoints());
  }
  // The spline cuts through the air or the jaw between control points; draping brings the samples
  // within reach back to the surface.
  DrapeOnJaw(jaw, points, kDrapeReach);
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  // All samples form one polyline cell, with the point ids in curve order. GetPointsForGumLine
  // depends on this order when it steps through ids.
  lines->InsertNextCell(points->GetNumberOfPoints());
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) lines->InsertCellPoint(i);
  // The same data object is emptied and refilled, so m_linePolyData stays valid for others that
  // hold it.
  m_linePolyData[j]->Initialize();
  m_linePolyData[j]->SetPoints(points);
  m_linePolyData[j]->SetLines(lines);
  m_linePolyData[j]->BuildCells();
  ShowLine(jaw);
  m_controlSpheres[j]->InitTraversal();
  while (vtkActor* sphere = m_controlSpheres[j]->GetNextActor()) sphere->VisibilityOn();
  // Every caller renders next; one frame per drag step is enough.
}

// Builds the loop that CutArchGum cuts along: each control point, followed by evenly spaced
// samples of the draped line on the longer stretches.
vtkSmartPointer<vtkPoints> RepairModelFB::GetPointsForGumLine(int jaw) {
  auto out = vtkSmartPointer<vtkPoints>::New();
  out->SetDataTypeToDouble();
  if (!IsValidJaw(jaw)) return out;
  const int j = Jaw(jaw);
  const std::vector<GumCuttingLinePoint>& points = m_controlPoints[j];
  vtkPolyData* line = m_linePolyData[j];
  const vtkIdType linePoints = line->GetNumberOfPoints();
  auto locator = vtkSmartPointer<vtkPointLocator>::New();
  if (linePoints > 0) {
    locator->SetDataSet(line);
    locator->BuildLocator();
  }
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const GumCuttingLinePoint& a = points[i];
    // The remainder wraps the last point round to the first, so the closing stretch is treated
    // like the others.
    const GumCuttingLinePoint& b = points[(i + 1) % n];
    out->InsertNextPoint(a.position.Data());
    // Between two boundary points no samples are added; the loop goes straight from one to the
    // other.
    if (a.isOnTheBoundary == 1 && b.isOnTheBoundary == 1) continue;
    const int length = static_cast<int>(Distance(a.position, b.position));
    // One piece per 3 units, rounded to the nearest count after the length is cut to a whole
    // number: 8 gives 3 pieces, 7 gives 2, and 4 gives 1, which adds no point.
    const int k = length / 3 + (length % 3 == 2 ? 1 : 0);
    if (k < 2 || linePoints == 0) continue;
    // On a closed line the first control point lies at both ends, so the search could return the
    // last id; the first stretch therefore starts at 0 by rule.
    const vtkIdType s = i == 0 ? 0 : locator->FindClosestPoint(a.position.Data());
    vtkIdType e = locator->FindClosestPoint(b.position.Data());
    // On the closing stretch the search may find the start of the line instead of its end. With s
    // = 600 and e = 0 in a line of 801 points, e becomes 800.
    if (e < s) e = linePoints - 1;
    // Whole ids only: from 600 to 800 in 3 pieces the step is 66, and the samples are 666 and 732.
    // The end point itself is left to the next turn of the loop.
    const vtkIdType step = (e - s) / k;
    for (int m = 1; m < k; ++m) out->InsertNextPoint(line->GetPoint(s + m * step));
  }
  return out;
}

bool RepairModelFB::CutArchGum(int jaw) {
  if (!IsValidJaw(jaw)) return false;
  const int j = Jaw(jaw);
  m_cutLine[j] = vtkSmartPointer<vtkPolyData>::New();
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (arch && mesh && mesh->GetNumberOfPolys() > 0) {
    // The record is written before the cut, so it holds the uncut jaw with its line. While
    // m_restoreSavedLine is set, the record on disk is not overwritten.
    if (!m_restoreSavedLine) SaveGumCuttingLine(jaw);
    vtkSmartPointer<vtkPoints> loop = GetPointsForGumLine(jaw);
    int count = 0;
    m_cutLine[j] = CPolydataMethods::CalcCuttingLine(loop, mesh, arch->GetPointLocator(), count);
    // The marking goes on a shallow copy: the jaw mesh itself stays as it is.
    auto marked = vtkSmartPointer<vtkPolyData>::New();
    marked->ShallowCopy(mesh);
    // Empties the cell data of the copy only, so a "cellType" array already on the jaw cannot be
    // taken for the marking made below.
    marked->GetCellData()->Initialize();
    // Without cut points nothing is marked; the array is then missing, both parts stay null and
    // the branch below warns.
    if (count > 0)
      CPolydataMethods::MarkCellsTypeTwoPart(marked, arch->GetPointLocator(), m_cutLine[j]->GetPoints(), 1, 2, false);
    vtkDataArray* types = marked->GetCellData()->GetArray("cellType");
    vtkSmartPointer<vtkPolyData> part1, part2;
    if (types) {
      part1 = CellsOfType(marked, types, 1, true);
      part2 = CellsOfType(marked, types, 2, false);
    }
    // Both parts are set together or not at all, so the null test on the first also covers the
    // second.
    if (!part1 || part1->GetNumberOfPolys() == 0 || part2->GetNumberOfPolys() == 0) {
      LOG_WARNING("the line of jaw ", jaw, " does not divide it; nothing is cut");
    } else {
      double centre[3];
      mesh->GetCenter(centre);
      double min1, max1, min2, max2;
      SectionRange(part1, centre, min1, max1);
      SectionRange(part2, centre, min2, max2);
      // The upper jaw keeps the part that reaches lower in y, the lower jaw the one that reaches
      // higher. For an upper jaw with minima -12 and -4, the first part is kept.
      const bool first = jaw == kUpperArch ? min2 > min1 : max1 > max2;
      LOG_NOTICE(first ? "cutpd0" : "cutpd1");
      m_cutResult[j] = vtkSmartPointer<vtkPolyData>::New();
      m_cutResult[j]->DeepCopy(first ? part1 : part2);
      m_cutResult[j]->Modified();
      CPolydataMethods::RepairPolyData(m_cutResult[j], true);
      LOG_NOTICE("cut end");
      auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
      mapper->SetInputData(m_cutResult[j]);
      if (!m_cutResultActor[j]) {
        m_cutResultActor[j] = vtkSmartPointer<vtkActor>::New();
        if (MainRenderer()) MainRenderer()->AddActor(m_cutResultActor[j]);
      }
      m_cutResultActor[j]->SetMapper(mapper);
      // The preview stands in for the jaw while it is switched on.
      m_cutResultActor[j]->SetVisibility(m_showCutResult);
      if (m_showCutResult) arch->GetArchActor()->VisibilityOff();
    }
  }
  LOG_NOTICE("cut end2");
  // Cleared even when the line did not divide the jaw, so the same line is not tried again until
  // it changes.
  m_lineChanged[j] = false;
  Render();
  return false;
}

void RepairModelFB::OnCutButtonDown() {
  for (int jaw : {kUpperArch, kLowerArch})
    if (m_lineChanged[Jaw(jaw)] && IsCuttable(jaw)) CutArchGum(jaw);
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  bool changed = false;
  for (int jaw : {kUpperArch, kLowerArch}) {
    const int j = Jaw(jaw);
    ArchObject* arch = ArchOf(jaw);
    // The actor is tested before the result is touched: it exists only after a successful cut
    // since the line was last cleared.
    if (!arch || !m_cutResultActor[j] || m_cutResult[j]->GetNumberOfPoints() == 0) continue;
    // A hidden jaw is left as it is, even if a result is waiting for it.
    if (visible != kBothArch && visible != jaw) continue;
    // Adopting the same result into the same mesh again changes nothing.
    if (arch->GetArchPolyData()->GetMTime() != m_adoptedJawTime[j] ||
        m_cutResult[j]->GetMTime() != m_adoptedResultTime[j]) {
      arch->SetArchPolyData(m_cutResult[j]);
      // Both times are read after the adoption, so they describe the pair just made; a later
      // change to either one allows the next adoption.
      m_adoptedJawTime[j] = arch->GetArchPolyData()->GetMTime();
      m_adoptedResultTime[j] = m_cutResult[j]->GetMTime();
      changed = true;
    }
    arch->GetArchActor()->VisibilityOn();
  }
  // One history entry covers both jaws, so a single undo takes back the whole button press.
  if (changed) PushModelInfoToStack();
  Render();
}

void RepairModelFB::SetDisplayCuttingResultFlag(bool show) {
  // Set before the cuts below, because CutArchGum reads it to decide which of the jaw and its
  // result is shown.
  m_showCutResult = show;
  for (int jaw : {kUpperArch, kLowerArch})
    if (m_lineChanged[Jaw(jaw)] && IsCuttable(jaw)) CutArchGum(jaw);
  const ArchType visible = m_molvraData ? m_molvraData->GetVisibleArch() : kBothArch;
  for (int jaw : {kUpperArch, kLowerArch}) {
    if (visible != kBothArch && visible != jaw) continue;
    // A jaw without a result keeps its own actor as it is; hiding it would leave nothing to see.
    if (!m_cutResultActor[Jaw(jaw)]) continue;
    // Result and jaw are switched in opposite directions, so just one of them shows.
    m_cutResultActor[Jaw(jaw)]->SetVisibility(show);
    if (ArchObject* arch = ArchOf(jaw)) arch->GetArchActor()->SetVisibility(!show);
  }
  Render();
}

void RepairModelFB::ClearGumLine(int jaw) {
  if (!IsValidJaw(jaw)) return;
  const int j = Jaw(jaw);
  m_controlSpheres[j]->InitTraversal();
  // Renderer and pick list must be cleared through the collection, so this runs before
  // RemoveAllItems.
  while (vtkActor* sphere = m_controlSpheres[j]->GetNextActor()) {
    RemoveActor(sphere);
    m_spherePicker->DeletePickList(sphere);
  }
  m_controlSpheres[j]->RemoveAllItems();
  RemoveActor(m_cutResultActor[j]);
  m_cutResultActor[j] = nullptr;
  RemoveActor(m_lineActor[j]);
  m_lineActor[j] = nullptr;
  m_linePolyData[j]->Initialize();
  // The mark alone starts no cut: IsCuttable also needs a closed line with three points, and both
  // are gone after this call.
  m_lineChanged[j] = true;
  m_controlPoints[j].clear();
  m_lineClosed[j] = false;
}

void RepairModelFB::SetControlPointsVisible(int jaw, bool visible) {
  if (!IsValidJaw(jaw)) return;
  const int j = Jaw(jaw);
  m_controlSpheres[j]->InitTraversal();
  while (vtkActor* sphere = m_controlSpheres[j]->GetNextActor()) sphere->SetVisibility(visible);
  if (m_lineActor[j]) m_lineActor[j]->SetVisibility(visible);
  // With the preview on, the result follows the flag while the jaw's own actor stays hidden either
  // way; with it off, the result is hidden whatever the flag.
  if (m_showCutResult && m_cutResultActor[j]) {
    m_cutResultActor[j]->SetVisibility(visible);
    if (ArchObject* arch = ArchOf(jaw)) arch->GetArchActor()->VisibilityOff();
  } else if (!m_showCutResult && m_cutResultActor[j]) {
    m_cutResultActor[j]->VisibilityOff();
  }
}

// ---------------------------------------------------------------- record

void RepairModelFB::SaveGumCuttingLine(int jaw) {
  if (!IsValidJaw(jaw) || !m_molvraData) return;
  const int j = Jaw(jaw);
  const std::string folder = m_molvraData->GetWorkPath(true) + "record/";
  // The error code keeps a failure from throwing, also when the folder already exists; a folder
  // that cannot be made shows up as a failed write below.
  std::error_code ec;
  fs::create_directory(fs::u8path(folder), ec);
  const std::string base = folder + "GumCuttingLine_" + std::to_string(jaw);
  // The bytes of both files are made in memory before either is opened.
  const std::string ply = GumCuttingLineRecord::PlyBytes(MeshOf(jaw));
  const std::string dat =
      GumCuttingLineRecord::DatBytes(m_controlPoints[j], m_linePolyData[j]->GetPoints(), m_lineClosed[j]);
  for (const auto& [path, bytes] : {std::make_pair(base + ".ply", ply), std::make_pair(base + ".dat", dat)}) {
    // Nothing to write leaves an existing file of that name untouched.
    if (bytes.empty()) continue;
    SafeFileWriter writer(path);
    if (writer.IsOpen()) writer.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed write is only logged: the other file is still tried, and the cut that called this
    // carries on.
    if (!writer.IsOpen() || !writer.Commit()) LOG_WARNING("the record ", path, " cannot be written; the cut goes on");
  }
}

bool RepairModelFB::ReadGumCuttingLine(int jaw) {
  if (!IsValidJaw(jaw) || !m_molvraData) return false;
  const int j = Jaw(jaw);
  ArchObject* arch = ArchOf(jaw);
  if (!arch) return false;
  const std::string base = m_molvraData->GetWorkPath(true) + "record/GumCuttingLine_" + std::to_string(jaw);
  // Both files are read and checked before anything changes.
  std::string plyBytes, datBytes;
  GumCuttingLineRecord record;
  // The size limit follows from the allowed counts, 28 bytes per control point and 24 per line
  // point, plus a fixed margin. A record without line points is refused too, since the closing
  // segment below needs one.
  if (!GumCuttingLineRecord::ReadFileBytes(
          base + ".dat",
          12 + 28LL * GumCuttingLineRecord::kMaxControlPoints + 24LL * GumCuttingLineRecord::kMaxLinePoints + 4096,
          datBytes) ||
      !GumCuttingLineRecord::ParseDat(datBytes, record) || record.linePoints.empty()) {
    LOG_WARNING("the line record ", base, ".dat is missing or refused");
    return false;
  }
  vtkSmartPointer<vtkPolyData> recorded;
  if (!GumCuttingLineRecord::ReadFileBytes(base + ".ply", GumCuttingLineRecord::kMaxPlyBytes, plyBytes) ||
      !(recorded = GumCuttingLineRecord::ParsePly(plyBytes))) {
    LOG_WARNING("the mesh record ", base, ".ply is missing or refused");
    return false;
  }

  m_controlSpheres[j]->InitTraversal();
  while (vtkActor* sphere = m_controlSpheres[j]->GetNextActor()) RemoveActor(sphere);
  m_controlSpheres[j]->RemoveAllItems();
  m_spherePicker->InitializePickList();
  // An empty recorded mesh does not replace the jaw; the line is then placed on the current one.
  if (recorded->GetNumberOfPoints() > 0) arch->SetArchPolyData(recorded);

  m_controlPoints[j].clear();
  // Fetched after the exchange, so the control points are checked against the restored mesh.
  vtkPolyData* mesh = MeshOf(jaw);
  for (GumCuttingLinePoint point : record.controlPoints) {
    if (mesh->GetNumberOfCells() > 0) {
      double p[3] = {point.position[0], point.position[1], point.position[2]}, c[3], d2;
      vtkIdType cell;
      int sub;
      arch->GetCellLocator()->FindClosestPoint(p, c, cell, sub, d2);
      // A point 0.02 off the surface keeps its recorded position exactly; one 0.2 off is moved
      // onto the plane of the closest cell.
      if (cell >= 0 && std::sqrt(d2) > kRestoreReach) {
        ProjectOntoCell(mesh, cell, p);
        point.position = CVector3d(p);
      }
    }
    LOG_NOTICE("^^^^^^^isOnTheBoundary: ", point.isOnTheBoundary);
    m_controlPoints[j].push_back(point);
    // The sphere is made from the corrected point and added in the same turn, so both lists keep
    // the same order.
    m_controlSpheres[j]->AddItem(MakeControlSphere(point));
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (const CVector3d& p : record.linePoints) points->InsertNextPoint(p.Data());
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType m = points->GetNumberOfPoints();
  // The restored line is made of two-point segments, unlike the single polyline of UpdateSpline;
  // the point order along the line is the same.
  for (vtkIdType i = 0; i + 1 < m; ++i) {
    const vtkIdType segment[2] = {i, i + 1};
    lines->InsertNextCell(2, segment);
  }
  // Joins the last point to the first. The index m - 1 is valid because an empty line was refused
  // above.
  const vtkIdType closing[2] = {m - 1, 0};
  lines->InsertNextCell(2, closing);
  m_linePolyData[j]->Initialize();
  m_linePolyData[j]->SetPoints(points);
  m_linePolyData[j]->SetLines(lines);
  m_linePolyData[j]->BuildCells();
  m_linePolyData[j]->BuildLinks();
  // The line counts as closed whatever the record says, and this must precede ShowLine, which
  // picks the colour from it.
  m_lineClosed[j] = true;
  ShowLine(jaw);
  // The record holds no cut result, so the next cut or preview switch has to compute one.
  m_lineChanged[j] = true;
  return true;
}

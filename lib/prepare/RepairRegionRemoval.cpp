// Tools 3 and 4 of the trimming step: a right-button lasso becomes a loop
// on the jaw, the region inside is painted, then deleted and its hole filled.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellLocator.h>
#include <vtkCleanPolyData.h>
#include <vtkColorTransferFunction.h>
#include <vtkDijkstraGraphGeodesicPath.h>
#include <vtkDoubleArray.h>
#include <vtkImageActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTubeFilter.h>

#include "core/ImageButtonObject.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "korvel/CGALFillHole.h"
#include "korvel/CPolydataMethods.h"
#include "prepare/RepairModelFB.h"

namespace {

constexpr double kLassoStep = 1.0;
constexpr double kPatchMargin = 3.0;
constexpr double kButtonDepth = 1.1;

// Finds the shortest path along mesh edges. VTK lists it from the end vertex back to the start, so
// the ids run from "to" towards "from". Equal ends count as a valid path of one id.
std::vector<vtkIdType> Dijkstra(vtkPolyData* mesh, vtkIdType from, vtkIdType to) {
  auto path = vtkSmartPointer<vtkDijkstraGraphGeodesicPath>::New();
  path->SetInputData(mesh);
  path->SetStartVertex(from);
  path->SetEndVertex(to);
  path->Update();
  vtkIdList* ids = path->GetIdList();
  std::vector<vtkIdType> out;
  for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) out.push_back(ids->GetId(i));
  // An unconnected pair gives only the end vertex, or nothing.
  if (out.empty() || (from != to && (std::find(out.begin(), out.end(), from) == out.end() ||
                                     std::find(out.begin(), out.end(), to) == out.end())))
    return {};
  return out;
}

}  // namespace

// Searches a small patch of the jaw around both points first, and the whole mesh only if an end is
// not in the patch or the patch does not connect them. The cell locator belongs to m_currentJaw,
// so mesh must be that jaw's mesh and the field must be set before the call.
std::vector<vtkIdType> RepairModelFB::LocalPath(vtkPolyData* mesh, vtkIdType from, vtkIdType to) {
  ArchObject* arch = ArchOf(m_currentJaw);
  if (arch && mesh->GetNumberOfCells() > 0) {
    const double* a = mesh->GetPoint(from);
    double b[3];
    // Copied out rather than kept as a second pointer: for float points both pointers could lead
    // to the same internal buffer.
    mesh->GetPoint(to, b);
    double box[6];
    // For x values 10 and 12 the box runs from 7 to 15, leaving the path room to bend around the
    // straight line.
    for (int k = 0; k < 3; ++k) {
      box[2 * k] = std::min(a[k], b[k]) - kPatchMargin;
      box[2 * k + 1] = std::max(a[k], b[k]) + kPatchMargin;
    }
    auto cells = vtkSmartPointer<vtkIdList>::New();
    arch->GetCellLocator()->FindCellsWithinBounds(box, cells);
    // The patch: those cells over their own points.
    std::unordered_map<vtkIdType, vtkIdType> local;
    // global[k] is the mesh id of patch point k, and local is its inverse. A point shared by
    // several cells is added once, which keeps the patch connected.
    std::vector<vtkIdType> global;
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToDouble();
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    for (vtkIdType i = 0; i < cells->GetNumberOfIds(); ++i) {
      vtkIdType n;
      const vtkIdType* pts;
      mesh->GetCellPoints(cells->GetId(i), n, pts);
      polys->InsertNextCell(n);
      for (vtkIdType k = 0; k < n; ++k) {
        auto [it, added] = local.emplace(pts[k], static_cast<vtkIdType>(global.size()));
        if (added) {
          global.push_back(pts[k]);
          points->InsertNextPoint(mesh->GetPoint(pts[k]));
        }
        polys->InsertCellPoint(it->second);
      }
    }
    if (local.count(from) && local.count(to)) {
      auto patch = vtkSmartPointer<vtkPolyData>::New();
      patch->SetPoints(points);
      patch->SetPolys(polys);
      std::vector<vtkIdType> path = Dijkstra(patch, local[from], local[to]);
      if (!path.empty()) {
        for (vtkIdType& id : path) id = global[id];
        return path;
      }
    }
  }
  return Dijkstra(mesh, from, to);
}

// ---------------------------------------------------------------- input

bool RepairModelFB::RemovalMove() {
  // A visible delete button means a selection awaits an answer, so picking and the lasso cursor
  // are suspended.
  if (m_deleteButton->GetImageActor(0) && m_deleteButton->GetImageActor(0)->GetVisibility()) {
    if (m_cursorIcon) m_cursorIcon->VisibilityOff();
    Render();
    return false;
  }
  int x, y;
  if (!EventPosition(x, y)) return false;
  // The return value is ignored: the pick is made for the actor it leaves in the picker, which is
  // tested next.
  PickJaw(nullptr);
  if (m_molvraData->GetMouthObject()->GetArchPicker()->GetActor())
    ShowCursorIcon(x, y);
  else if (m_cursorIcon)
    m_cursorIcon->VisibilityOff();
  Render();
  return false;
}

bool RepairModelFB::RemovalPressMove(MouseEvent button) {
  if (button != MOUSE_RIGHT) return false;
  int x, y;
  if (!EventPosition(x, y)) return false;
  CVector3d p;
  const int jaw = PickJaw(&p);
  if (!m_molvraData->GetMouthObject()->GetArchPicker()->GetActor()) return false;
  if (IsValidJaw(jaw)) {
    ShowCursorIcon(x, y);
    AddMouseMovePts(p, jaw);
    m_dragged = false;
    Render();
  }
  return true;
}

bool RepairModelFB::RemovalRelease(MouseEvent button) {
  int x, y;
  if (!EventPosition(x, y)) return false;
  if (button == MOUSE_RIGHT) {
    const int jaw = PickJaw(nullptr);
    if (!m_molvraData->GetMouthObject()->GetArchPicker()->GetActor()) return false;
    // Set before the calls below, because LocalPath and FindCells read the jaw from this field.
    m_currentJaw = jaw;
    if (!IsValidJaw(jaw)) return false;
    if (!m_lassoPoints.empty()) {
      // AdjustControlPoints fills m_boundaryIds and FindCells consumes it, so the order matters.
      // If either fails, nothing stays selected and the lasso is taken off the screen.
      if (AdjustControlPoints(jaw) && FindCells()) {
        ShowDeleteAndCancelButton();
      } else {
        m_cellsToDelete->Reset();
        m_hasSelection = false;
        m_lassoActors->InitTraversal();
        while (vtkActor* actor = m_lassoActors->GetNextActor()) RemoveActor(actor);
        m_lassoActors->RemoveAllItems();
        Render();
        HideButtons();
      }
      m_lassoPoints.clear();
      // FindCells has already saved the two loop positions needed later in m_loopStart, so the ids
      // can go.
      m_boundaryIds->Reset();
    }
    m_dragged = false;
    return false;
  }
  if (button != MOUSE_LEFT) return false;
  if (m_dragged) {
    m_dragged = false;
  } else if (m_cancelButton->Pick(x, y)) {
    OnCancelButtonDown();
  } else if (m_deleteButton->Pick(x, y)) {
    OnConfirmButtonDown();
  } else if (m_deleteButton->GetImageActor(0) && m_deleteButton->GetImageActor(0)->GetVisibility()) {
    if (m_cursorIcon) m_cursorIcon->VisibilityOff();
    Render();
    m_dragged = false;
  }
  return false;
}

// ---------------------------------------------------------------- lasso

void RepairModelFB::DrawLasso() {
  m_lassoActors->InitTraversal();
  while (vtkActor* actor = m_lassoActors->GetNextActor()) RemoveActor(actor);
  m_lassoActors->RemoveAllItems();
  if (m_lassoPoints.size() < 2) return;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  for (std::size_t i = 0; i < m_lassoPoints.size(); ++i) {
    points->InsertNextPoint(m_lassoPoints[i].Data());
    if (i > 0) {
      const vtkIdType segment[2] = {static_cast<vtkIdType>(i - 1), static_cast<vtkIdType>(i)};
      lines->InsertNextCell(2, segment);
    }
  }
  // Three points give the segments 0-1, 1-2 and 2-0. With two, closing would only repeat the
  // single segment.
  if (m_lassoPoints.size() > 2) {
    const vtkIdType closing[2] = {static_cast<vtkIdType>(m_lassoPoints.size() - 1), 0};
    lines->InsertNextCell(2, closing);
  }
  auto polyline = vtkSmartPointer<vtkPolyData>::New();
  polyline->SetPoints(points);
  polyline->SetLines(lines);
  auto tube = vtkSmartPointer<vtkTubeFilter>::New();
  tube->SetInputData(polyline);
  tube->SetNumberOfSides(50);
  tube->SetRadius(0.05);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(tube->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0.06, 0.46, 0.83);
  if (MainRenderer()) MainRenderer()->AddActor(actor);
  m_lassoActors->AddItem(actor);
}

// Snaps the picked position to the nearest vertex and stores its coordinates. The same vertex may
// be stored repeatedly; AdjustControlPoints thins the list later.
bool RepairModelFB::AddMouseMovePts(const CVector3d& point, int jaw) {
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (arch && mesh && mesh->GetNumberOfPoints() > 0) {
    const vtkIdType id = arch->GetPointLocator()->FindClosestPoint(point.Data());
    if (id >= 0) m_lassoPoints.emplace_back(mesh->GetPoint(id));
  }
  DrawLasso();
  Render();
  return true;
}

// Thins the lasso to spaced control points, closes it and joins neighbours by paths on the mesh.
// The result in m_boundaryIds is a loop of vertex ids without repeats.
bool RepairModelFB::AdjustControlPoints(int jaw) {
  m_boundaryIds->Reset();
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (!arch || !mesh || mesh->GetNumberOfPoints() == 0 || m_lassoPoints.empty()) return false;
  vtkPointLocator* locator = arch->GetPointLocator();
  std::vector<vtkIdType> kept;
  kept.push_back(locator->FindClosestPoint(m_lassoPoints[0].Data()));
  std::size_t b = 0;
  for (std::size_t i = 1; i < m_lassoPoints.size(); ++i) {
    // Distance is measured from the last kept point, not the previous one: samples at 0, 0.4, 0.8
    // and 1.2 on a line keep 0 and 1.2, so slow drawing still advances.
    if ((m_lassoPoints[i] - m_lassoPoints[b]).Length() < kLassoStep) continue;
    kept.push_back(locator->FindClosestPoint(m_lassoPoints[i].Data()));
    b = i;
  }
  // If the last control point lies within kLassoStep of the first, it goes, since the closing
  // segment would be tiny.
  if (kept.size() > 1 &&
      (CVector3d(mesh->GetPoint(kept.back())) - CVector3d(mesh->GetPoint(kept.front()))).Length() < kLassoStep)
    kept.pop_back();
  // At least four control points are required; the first is then repeated at the end so that the
  // loop below also covers the closing segment.
  if (kept.size() <= 3) return false;
  kept.push_back(kept.front());
  std::unordered_set<vtkIdType> onPath;
  for (std::size_t h = 1; h < kept.size(); ++h) {
    LOG_NOTICE("startId :  !", kept[h]);
    LOG_NOTICE("endId :  !", kept[h - 1]);
    // Called with the later point as the start: the path comes back in reverse, so ids are
    // appended from kept[h - 1] towards kept[h] and the loop keeps its drawing order.
    for (vtkIdType id : LocalPath(mesh, kept[h], kept[h - 1]))
      if (onPath.insert(id).second) m_boundaryIds->InsertNextId(id);
  }
  Render();
  return true;
}

// Selects the region by flooding from the vertex nearest to the loop's centre, then adds the cells
// the flood cannot reach, paints the selection and saves the start of the loop. Needs
// m_boundaryIds from AdjustControlPoints and a current m_currentJaw.
bool RepairModelFB::FindCells() {
  m_cellsToDelete->Reset();
  m_hasSelection = false;
  m_lassoActors->InitTraversal();
  while (vtkActor* actor = m_lassoActors->GetNextActor()) RemoveActor(actor);
  m_lassoActors->RemoveAllItems();
  Render();
  ArchObject* arch = ArchOf(m_currentJaw);
  vtkPolyData* mesh = MeshOf(m_currentJaw);
  const vtkIdType loopSize = m_boundaryIds->GetNumberOfIds();
  if (!arch || !mesh || loopSize < 3) return false;
  CVector3d centre(0, 0, 0);
  std::vector<char> onLoop(static_cast<std::size_t>(mesh->GetNumberOfPoints()), 0);
  for (vtkIdType i = 0; i < loopSize; ++i) {
    centre += CVector3d(mesh->GetPoint(m_boundaryIds->GetId(i)));
    onLoop[m_boundaryIds->GetId(i)] = 1;
  }
  centre /= static_cast<double>(loopSize);
  const vtkIdType f = arch->GetPointLocator()->FindClosestPoint(centre.Data());
  for (vtkIdType i = 0; i < loopSize; ++i) LOG_NOTICE("pathid :  !", m_boundaryIds->GetId(i));
  LOG_NOTICE("centerId :  !", f);
  // A start on the loop itself could not tell inside from outside, so it is refused.
  if (f < 0 || onLoop[f]) return false;

  // Grown over points from the centre, never through a loop point; a region
  // beyond half of the jaw is not enclosed by the loop.
  EnsureJawLinks(m_currentJaw);
  // Integer half: a jaw of 100001 cells allows 50000. The test runs after each ring, so the flood
  // stops early instead of covering the whole jaw.
  const vtkIdType limit = mesh->GetNumberOfCells() / 2;
  std::vector<char> visited(onLoop.size(), 0), queued(onLoop.size(), 0), selected(mesh->GetNumberOfCells(), 0);
  std::vector<vtkIdType> front{f};
  queued[f] = 1;
  vtkIdType count = 0;
  while (!front.empty()) {
    std::vector<vtkIdType> next;
    for (vtkIdType v : front) {
      visited[v] = 1;
      vtkIdType ncells;
      vtkIdType* cells;
      mesh->GetPointCells(v, ncells, cells);
      for (vtkIdType c = 0; c < ncells; ++c) {
        // Every cell around a flooded point is taken, including those that touch the loop. The
        // loop points themselves are never expanded, and this holds the flood inside.
        if (!selected[cells[c]]) selected[cells[c]] = 1, ++count;
        vtkIdType n;
        const vtkIdType* pts;
        mesh->GetCellPoints(cells[c], n, pts);
        for (vtkIdType k = 0; k < n; ++k)
          if (!visited[pts[k]] && !onLoop[pts[k]] && !queued[pts[k]]) queued[pts[k]] = 1, next.push_back(pts[k]);
      }
    }
    if (count > limit) {
      LOG_WARNING("the lasso encloses no region (more than half of the jaw would go); nothing is selected");
      return false;
    }
    front.swap(next);
  }
  // A cell whose corners all lie on the loop has no inner point, so the flood misses it. Left
  // behind, it would stay as a flap at the rim.
  for (vtkIdType i = 0; i < loopSize; ++i) {
    vtkIdType ncells;
    vtkIdType* cells;
    mesh->GetPointCells(m_boundaryIds->GetId(i), ncells, cells);
    for (vtkIdType c = 0; c < ncells; ++c) {
      vtkIdType n;
      const vtkIdType* pts;
      mesh->GetCellPoints(cells[c], n, pts);
      bool all = true;
      for (vtkIdType k = 0; k < n; ++k) all = all && onLoop[pts[k]];
      if (all && !selected[cells[c]]) selected[cells[c]] = 1, ++count;
    }
  }
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c)
    if (selected[c]) m_cellsToDelete->InsertNextId(c);

  // The selection painted red through the cell array "colorLup".
  auto colours = vtkSmartPointer<vtkDoubleArray>::New();
  colours->SetName("colorLup");
  colours->SetNumberOfComponents(1);
  colours->SetNumberOfTuples(mesh->GetNumberOfCells());
  colours->FillValue(-1);
  for (vtkIdType i = 0; i < m_cellsToDelete->GetNumberOfIds(); ++i) colours->SetValue(m_cellsToDelete->GetId(i), 1);
  mesh->GetCellData()->RemoveArray("colorLup");
  mesh->GetCellData()->AddArray(colours);
  mesh->GetCellData()->SetActiveScalars("colorLup");
  auto lookup = vtkSmartPointer<vtkColorTransferFunction>::New();
  lookup->AddRGBPoint(-1, 1, 1, 1);
  lookup->AddRGBPoint(1, 1, 0, 0);
  vtkMapper* mapper = arch->GetArchActor()->GetMapper();
  mapper->SetLookupTable(lookup);
  mapper->SetScalarModeToUseCellData();
  mapper->SetScalarRange(-1, 1);
  mapper->ScalarVisibilityOn();
  mesh->Modified();
  // The first two loop points lead the rim walk after the deletion.
  m_loopStart[0] = CVector3d(mesh->GetPoint(m_boundaryIds->GetId(0)));
  m_loopStart[1] = CVector3d(mesh->GetPoint(m_boundaryIds->GetId(1)));
  m_hasSelection = true;
  Render();
  return true;
}

void RepairModelFB::ShowDeleteAndCancelButton() {
  int x, y;
  vtkRenderer* layer = m_renderWindowManager ? m_renderWindowManager->GetTransRenderer() : nullptr;
  if (!layer || !EventPosition(x, y)) return;
  // The pointer position goes through the overlay renderer's camera, not the main one. The
  // resulting world point is homogeneous and is divided by its fourth value unless that is 0.
  layer->SetDisplayPoint(x, y, 0);
  layer->DisplayToWorld();
  double world[4];
  layer->GetWorldPoint(world);
  if (world[3] != 0)
    for (int k = 0; k < 3; ++k) world[k] /= world[3];
  m_deleteButton->SetVisible(true);
  m_deleteButton->SetPosition(world[0], world[1], world[2] - kButtonDepth);
  m_deleteButton->FaceCamera();
  double w, h;
  m_deleteButton->GetImageSize(0, w, h);
  m_cancelButton->SetVisible(true);
  // One image height below the delete button: at y = 10 with h = 3 it sits at y = 7.
  m_cancelButton->SetPosition(world[0], world[1] - h, world[2] - kButtonDepth);
  m_cancelButton->FaceCamera();
  Render();
}

void RepairModelFB::ClearSelectionPaint(int jaw) {
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh) return;
  mesh->GetCellData()->RemoveArray("colorLup");
  mesh->GetCellData()->SetScalars(nullptr);
  if (ArchObject* arch = ArchOf(jaw)) arch->GetArchActor()->GetMapper()->ScalarVisibilityOff();
  mesh->Modified();
}

// Builds a mesh from the unmarked triangles, installs it in the jaw and traces the rim of the new
// hole into m_boundaryIds for FillHole. Cells other than triangles are dropped as well.
void RepairModelFB::DeleteCells(int jaw) {
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (!arch || !mesh) return;
  std::vector<char> gone(static_cast<std::size_t>(mesh->GetNumberOfCells()), 0);
  for (vtkIdType i = 0; i < m_cellsToDelete->GetNumberOfIds(); ++i)
    if (m_cellsToDelete->GetId(i) < mesh->GetNumberOfCells()) gone[m_cellsToDelete->GetId(i)] = 1;
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    if (gone[c] || mesh->GetCellType(c) != VTK_TRIANGLE) continue;
    vtkIdType n;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, n, pts);
    polys->InsertNextCell(n, pts);
  }
  auto kept = vtkSmartPointer<vtkPolyData>::New();
  kept->SetPoints(mesh->GetPoints());
  kept->SetPolys(polys);
  // The points are still the full old set. vtkCleanPolyData drops those no cell uses and merges
  // coincident ones, so ids from before this step are invalid afterwards.
  auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
  clean->SetInputData(kept);
  clean->PointMergingOn();
  clean->Update();
  arch->SetArchPolyData(clean->GetOutput());
  ClearSelectionPaint(jaw);
  Render();

  mesh = MeshOf(jaw);
  m_boundaryIds->Reset();
  if (mesh->GetNumberOfPoints() == 0) return;
  // The loop start was saved as coordinates, which survive the renumbering; the nearest vertex
  // gives its new id. The direction to the second loop point tells the walk which way to go.
  const vtkIdType s = arch->GetPointLocator()->FindClosestPoint(m_loopStart[0].Data());
  const CVector3d dir = (m_loopStart[1] - m_loopStart[0]).UnitVector();
  CPolydataMethods::FindPdBoundary(mesh, s, m_boundaryIds, dir, nullptr);
}

void RepairModelFB::OnConfirmButtonDown() {
  if (!m_hasSelection || !IsValidJaw(m_currentJaw)) return;
  const int jaw = m_currentJaw;
  DeleteCells(jaw);
  for (vtkIdType i = 0; i < m_boundaryIds->GetNumberOfIds(); ++i) LOG_NOTICE("pathid :  !", m_boundaryIds->GetId(i));
  LOG_NOTICE("before file hole  !");
  // A failed fill does not undo the deletion: the jaw is rebuilt with the open hole and the rest
  // runs as usual.
  if (!FillHole(jaw, m_boundaryIds)) {
    LOG_WARNING("the removed region leaves a hole that stays open");
    RebuildJaw(jaw);
  }
  ArchObject* arch = ArchOf(jaw);
  arch->GetArchActor()->GetMapper()->Update();
  arch->GetArchActor()->Modified();
  vtkCellPicker* picker = m_molvraData->GetMouthObject()->GetArchPicker();
  // Removed first so that the pick list holds the actor once.
  picker->DeletePickList(arch->GetArchActor());
  picker->AddPickList(arch->GetArchActor());
  m_lassoPoints.clear();
  m_boundaryIds->Reset();
  m_cellsToDelete->Reset();
  m_hasSelection = false;
  HideButtons();
  PushModelInfoToStack();
  Render();
}

void RepairModelFB::DropRemovalSelection() {
  if (IsValidJaw(m_currentJaw)) ClearSelectionPaint(m_currentJaw);
  m_lassoActors->InitTraversal();
  while (vtkActor* actor = m_lassoActors->GetNextActor()) RemoveActor(actor);
  m_lassoActors->RemoveAllItems();
  m_lassoPoints.clear();
  m_boundaryIds->Reset();
  m_cellsToDelete->Reset();
  m_hasSelection = false;
  HideButtons();
}

// m_cellsToDelete keeps its ids here; with m_hasSelection false OnConfirmButtonDown does nothing,
// and FindCells resets the list before the next use.
void RepairModelFB::OnCancelButtonDown() {
  if (IsValidJaw(m_currentJaw)) ClearSelectionPaint(m_currentJaw);
  m_lassoPoints.clear();
  m_boundaryIds->Reset();
  m_hasSelection = false;
  HideButtons();
  Render();
}

// Tool 2 of the trimming step: the boundary overlay, the rim under the mouse
// and its faired fill.
#include <unordered_set>

#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTubeFilter.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "korvel/CGALFillHole.h"
#include "korvel/CPolydataMethods.h"
#include "prepare/RepairModelFB.h"

namespace {

// Ends the walk of FindSmallHoleIds once the list holds more ids than this, that is at 101.
constexpr int kSmallHoleWalkLimit = 100;

bool EdgeWithoutNeighbour(vtkPolyData* mesh, vtkIdType cell, vtkIdType a, vtkIdType b, vtkIdList* scratch) {
  // An edge that no other cell shares lies on the rim of a hole or on the outer border. The mesh
  // must have its links built, hence the EnsureJawLinks calls in the callers.
  mesh->GetCellEdgeNeighbors(cell, a, b, scratch);
  return scratch->GetNumberOfIds() == 0;
}

}  // namespace

void RepairModelFB::AutoCalAllHole(int jaw) {
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh) return;
  EnsureJawLinks(jaw);
  auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
  edges->SetInputData(mesh);
  // Of the four edge kinds only boundary edges stay on, so the overlay shows the open rims and no
  // creases.
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  auto overlay = vtkSmartPointer<vtkPolyData>::New();
  overlay->DeepCopy(edges->GetOutput());
  mapper->SetInputData(overlay);
  // Without this, scalars that the edge filter puts on its output would override the colour set
  // below.
  mapper->ScalarVisibilityOff();
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0.44, 0.5, 0.42);
  // The overlay is built hidden; showing it is left to others.
  actor->VisibilityOff();
  // The old overlay leaves the renderer before the pointer is replaced, otherwise it would stay in
  // the scene.
  RemoveActor(m_holeEdgeActor[Jaw(jaw)]);
  if (MainRenderer()) MainRenderer()->AddActor(actor);
  m_holeEdgeActor[Jaw(jaw)] = actor;
}

bool RepairModelFB::HoleMove() {
  CVector3d p;
  const int jaw = PickJaw(&p);
  if (!m_molvraData || !m_molvraData->GetMouthObject()->GetArchPicker()->GetActor()) {
    // With nothing under the mouse the rim is forgotten, so a press there cannot fill the hole
    // last hovered.
    m_hoverJaw = -1;
    if (m_rimActor) m_rimActor->VisibilityOff();
    m_boundaryIds->Reset();
    Render();
    return false;
  }
  m_hoverJaw = jaw;
  if (!IsValidJaw(jaw)) return false;
  IdentifyHoleBoundary(jaw, p, m_boundaryIds);
  const vtkIdType n = m_boundaryIds->GetNumberOfIds();
  // Two points enclose nothing, and rims of kMaxRimPoints or more are not offered. HolePress
  // applies the same limits.
  if (n > 2 && n < kMaxRimPoints) {
    SetBoundaryVisible(MeshOf(jaw), m_boundaryIds);
  } else {
    if (m_rimActor) m_rimActor->VisibilityOff();
    m_boundaryIds->Reset();
  }
  Render();
  return true;
}

bool RepairModelFB::HolePress(MouseEvent button) {
  const vtkIdType n = m_boundaryIds->GetNumberOfIds();
  // Works on the rim that the last HoleMove left in m_boundaryIds and does no picking of its own.
  if (button != MOUSE_LEFT || n <= 2 || n >= kMaxRimPoints || !IsValidJaw(m_hoverJaw)) return false;
  const bool filled = FillHole(m_hoverJaw, m_boundaryIds);
  // A failed fill makes no history entry, so an undo does not land on an identical state.
  if (filled) PushModelInfoToStack();
  // The ids name points of the mesh before the fill, so they are dropped whether it worked or not;
  // the next move finds a new rim.
  m_boundaryIds->Reset();
  return true;
}

bool RepairModelFB::FillHole(int jaw, vtkIdList* rim) {
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh) return false;
  CGALFillHole::FilterHoleBoundary(mesh, rim);
  auto added = vtkSmartPointer<vtkIdList>::New();
  const bool filled = CGALFillHole::FillHoles_Fair(m_molvraData->GetPatientPath(false), mesh, rim, added);
  if (!filled) {
    LOG_WARNING("the hole of ", rim->GetNumberOfIds(), " rim points of jaw ", jaw, " could not be filled");
    return false;
  }
  // The fill has changed the mesh, so the jaw is rebuilt before HolePress takes the snapshot.
  RebuildJaw(jaw);
  return true;
}

void RepairModelFB::IdentifyHoleBoundary(int jaw, const CVector3d& point, vtkIdList* ids) {
  if (!m_opened || !IsValidJaw(jaw) || !ids) return;
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (!arch || !mesh || mesh->GetNumberOfPoints() == 0) return;
  // The search starts at the mesh point nearest to the mouse, so a hole is found only when a cell
  // around that point has an open edge.
  const vtkIdType a = arch->GetPointLocator()->FindClosestPoint(point.Data());
  if (a < 0) return;
  const vtkIdType b = FindBoundaryStartId(jaw, a);
  // Cleared before the search, so an empty list tells the caller that there is no hole here.
  ids->Reset();
  if (b != -1) FindBoundary(jaw, b, ids);
}

vtkIdType RepairModelFB::FindBoundaryStartId(int jaw, vtkIdType point) {
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh || point < 0 || point >= mesh->GetNumberOfPoints()) return -1;
  // GetPointCells and the edge test both read the links.
  EnsureJawLinks(jaw);
  auto scratch = vtkSmartPointer<vtkIdList>::New();
  vtkIdType ncells;
  vtkIdType* cells;
  mesh->GetPointCells(point, ncells, cells);
  for (vtkIdType c = 0; c < ncells; ++c) {
    vtkIdType n;
    const vtkIdType* pts;
    mesh->GetCellPoints(cells[c], n, pts);
    if (n <= 2) continue;
    // The open edge need not touch the given point. For point 7 in triangle 7, 8, 9 with edge 8-9
    // open, the result is 8.
    for (vtkIdType k = 0; k < n; ++k)
      if (EdgeWithoutNeighbour(mesh, cells[c], pts[k], pts[(k + 1) % n], scratch)) return pts[k];
  }
  return -1;
}

void RepairModelFB::FindBoundary(int jaw, vtkIdType point, vtkIdList* ids) {
  LOG_NOTICE("FindBoundary : begin !");
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh || point < 0 || point >= mesh->GetNumberOfPoints()) return;
  EnsureJawLinks(jaw);
  auto scratch = vtkSmartPointer<vtkIdList>::New();
  vtkIdType target = -1;
  vtkIdType ncells;
  vtkIdType* cells;
  mesh->GetPointCells(point, ncells, cells);
  for (vtkIdType c = 0; c < ncells && target < 0; ++c) {
    vtkIdType n;
    const vtkIdType* pts;
    mesh->GetCellPoints(cells[c], n, pts);
    for (vtkIdType k = 0; k < n && target < 0; ++k) {
      if (!EdgeWithoutNeighbour(mesh, cells[c], pts[k], pts[(k + 1) % n], scratch)) continue;
      // Takes the start of the open edge, or its end if the start is the point itself. The target
      // only gives the walk its direction along the rim.
      vtkIdType d = pts[k];
      if (d == point) d = pts[(k + 1) % n];
      if (d != point) target = d;
    }
  }
  if (target >= 0) {
    ids->Reset();
    const CVector3d from(mesh->GetPoint(point)), to(mesh->GetPoint(target));
    CPolydataMethods::FindPdBoundary(mesh, point, ids, (to - from).UnitVector(), nullptr);
    // A walk that found no more than one point is replaced by the step-by-step search.
    if (ids->GetNumberOfIds() <= 1) FindSmallHoleIds(jaw, point, ids);
  }
  Render();
  LOG_NOTICE("FindBoundary : end !");
}

void RepairModelFB::FindSmallHoleIds(int jaw, vtkIdType point, vtkIdList* ids) {
  LOG_NOTICE("FindBoundary : begin !");
  vtkPolyData* mesh = MeshOf(jaw);
  if (!mesh || !ids || point < 0 || point >= mesh->GetNumberOfPoints()) return;
  EnsureJawLinks(jaw);
  auto scratch = vtkSmartPointer<vtkIdList>::New();
  // Points already visited; leaving them out keeps the walk from turning back and ends it when the
  // rim has been gone round.
  std::unordered_set<vtkIdType> taken;
  std::vector<vtkIdType> front{point};
  while (!front.empty()) {
    std::vector<vtkIdType> next;
    for (vtkIdType v : front) {
      if (taken.insert(v).second) ids->InsertNextId(v);
      vtkIdType ncells;
      vtkIdType* cells;
      mesh->GetPointCells(v, ncells, cells);
      vtkIdType step = -1;
      // The first open edge with an unvisited end gives the next point, and its start is preferred
      // over its end. One step at most comes from each point, so the front never holds more than
      // one.
      for (vtkIdType c = 0; c < ncells && step < 0; ++c) {
        vtkIdType n;
        const vtkIdType* pts;
        mesh->GetCellPoints(cells[c], n, pts);
        for (vtkIdType k = 0; k < n && step < 0; ++k) {
          const vtkIdType a = pts[k], b = pts[(k + 1) % n];
          if (!EdgeWithoutNeighbour(mesh, cells[c], a, b, scratch)) continue;
          if (!taken.count(a))
            step = a;
          else if (!taken.count(b))
            step = b;
        }
      }
      if (step >= 0) next.push_back(step);
    }
    // Ends when no unvisited rim point is left, or when the list passes the limit, which keeps a
    // long outer border from being walked whole.
    if (next.empty() || ids->GetNumberOfIds() > kSmallHoleWalkLimit) break;
    front.swap(next);
  }
  Render();
  LOG_NOTICE("FindBoundary : end !");
}

void RepairModelFB::SetBoundaryVisible(vtkPolyData* mesh, vtkIdList* ids) {
  if (!mesh || !ids || ids->GetNumberOfIds() < 2) return;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType n = ids->GetNumberOfIds();
  for (vtkIdType i = 0; i < n; ++i) {
    points->InsertNextPoint(mesh->GetPoint(ids->GetId(i)));
    if (i > 0) {
      const vtkIdType segment[2] = {i - 1, i};
      lines->InsertNextCell(2, segment);
    }
  }
  // The list does not repeat its first point, so the last one is joined to it here: ids 4, 5, 6
  // give segments 4-5, 5-6 and 6-4.
  const vtkIdType closing[2] = {n - 1, 0};
  lines->InsertNextCell(2, closing);
  auto rim = vtkSmartPointer<vtkPolyData>::New();
  rim->SetPoints(points);
  rim->SetLines(lines);
  auto tube = vtkSmartPointer<vtkTubeFilter>::New();
  tube->SetInputData(rim);
  tube->SetNumberOfSides(50);
  tube->SetRadius(0.05);
  tube->Update();
  auto shown = vtkSmartPointer<vtkPolyData>::New();
  // The copy keeps the shown tube independent of the filter, which ends with this call.
  shown->DeepCopy(tube->GetOutput());
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(shown);
  if (!m_rimActor) m_rimActor = vtkSmartPointer<vtkActor>::New();
  m_rimActor->SetMapper(mapper);
  m_rimActor->GetProperty()->SetColor(0.06, 0.46, 0.83);
  m_rimActor->VisibilityOn();
  // The actor is reused for each rim, so it is added to the renderer only if it is not there yet.
  if (MainRenderer() && !MainRenderer()->HasViewProp(m_rimActor)) MainRenderer()->AddActor(m_rimActor);
  Render();
}

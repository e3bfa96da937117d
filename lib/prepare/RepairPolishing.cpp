// The trimming step's grinding brush (tool 1): the brush step on the walker
// and the deformer, the older kernel chain, the preparation of both jaws and
// the stroke's input.
#include <cstdio>
#include <ctime>
#include <set>

#include <vtkActor.h>
#include <vtkCellData.h>
#include <vtkCleanPolyData.h>
#include <vtkFloatArray.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPoints.h>

#include "VtkExtendClass/vtkVkSmoothPolyDataFilter.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "korvel/CKNeighbour.h"
#include "prepare/CSphericProjection.h"
#include "prepare/CSubdivideCells.h"
#include "prepare/CTravelingMeshesWithinRadius.h"
#include "prepare/PolishingSettings.h"
#include "prepare/RepairModelFB.h"

namespace {

// A smoothing step presses the surface by this much, whatever the strength.
constexpr double kSmoothStep = 0.025;
// The older step subdivides its area down to triangles of this size.
constexpr double kOldAreaThreshold = 0.03;
constexpr int kOldSmoothIterations = 15;
constexpr double kOldRelaxation = 0.05;

double ElapsedMs(std::clock_t since) { return 1000.0 * static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

}  // namespace

// ---------------------------------------------------------------- settings

void RepairModelFB::SetPolishingSize(double size) { m_polishingRadius = PolishingSettings::RadiusFromSlider(size); }

// The field holds the converted value, not the slider position. PolishingNew multiplies the region
// normal by it, so there it scales how far the handles move; the smoothing brush uses kSmoothStep
// instead.
void RepairModelFB::SetPolishingStrength(double strength) {
  m_polishingStrength = PolishingSettings::StrengthFromSlider(strength);
}

void RepairModelFB::SetPolishingType(PolishingType type) { m_polishingType = type; }

// ---------------------------------------------------------------- preparation

void RepairModelFB::SetMeshModel(vtkSmartPointer<vtkPolyData> mesh) {
  // The same object may have been edited in place since the last call, so its links are rebuilt
  // from the present cells and its time stamp is raised. A different or null mesh is only stored.
  if (mesh && m_meshModel == mesh) {
    if (m_meshModel->NeedToBuildCells()) m_meshModel->BuildCells();
    m_meshModel->BuildLinks();
    m_meshModel->Modified();
  } else {
    m_meshModel = mesh;
  }
  m_deformMesh.SetPolyData(m_meshModel);
}

void RepairModelFB::InitMesh() {
  for (int jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = ArchOf(jaw);
    vtkPolyData* mesh = MeshOf(jaw);
    if (!arch || !mesh || !mesh->GetPoints()) continue;
    // The subdivision inserts new points through the merger: it must number
    // the points as the mesh does.
    auto merger = vtkSmartPointer<vtkMergePoints>::New();
    vtkNew<vtkPoints> points;
    // vtkMergePoints matches exact coordinates, so the copies keep the mesh's precision; a rounded
    // copy would no longer equal its original.
    points->SetDataType(mesh->GetPoints()->GetDataType());
    merger->InitPointInsertion(points, mesh->GetBounds());
    // InsertNextPoint does not look for duplicates, so point i gets id i even when two points
    // coincide. Merging here would shift the ids that follow.
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) merger->InsertNextPoint(mesh->GetPoint(i));
    m_pointMergers[Jaw(jaw)] = merger;

    vtkNew<vtkFloatArray> areas;
    areas->SetNumberOfTuples(mesh->GetNumberOfCells());
    // Every cell starts at -1, which no real area can equal. These values become the active cell
    // scalars, so the mapper must stop colouring by scalars or the jaw would be painted with them.
    areas->Fill(-1.0);
    mesh->GetCellData()->SetScalars(areas);
    if (vtkMapper* mapper = arch->GetArchActor()->GetMapper()) mapper->ScalarVisibilityOff();
  }
  if (m_meshModel) m_deformMesh.SetPolyData(m_meshModel);
}

// Walks outwards ring by ring from a and appends to ids without clearing it. Points are neighbours
// when they share a cell. With count 1, an inner vertex of six triangles gives 7 ids, itself and
// six neighbours; with count 0 only a is added.
void RepairModelFB::GetPtNeibourIds(vtkIdType a, vtkPolyData* mesh, int count, vtkIdList* ids) {
  if (!mesh || !ids || a < 0 || a >= mesh->GetNumberOfPoints()) return;
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  std::set<vtkIdType> known;
  // Ids already in the list count as visited: they are not added twice, and the walk does not
  // continue from them, except from a itself.
  for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) known.insert(ids->GetId(k));
  std::vector<vtkIdType> front{a};
  if (known.insert(a).second) ids->InsertNextId(a);
  vtkNew<vtkIdList> cells;
  for (int ring = 0; ring < count; ++ring) {
    std::vector<vtkIdType> next;
    for (vtkIdType p : front) {
      mesh->GetPointCells(p, cells);
      for (vtkIdType c = 0; c < cells->GetNumberOfIds(); ++c) {
        vtkIdType npts;
        const vtkIdType* pts;
        mesh->GetCellPoints(cells->GetId(c), npts, pts);
        for (vtkIdType i = 0; i < npts; ++i)
          if (known.insert(pts[i]).second) {
            ids->InsertNextId(pts[i]);
            next.push_back(pts[i]);
          }
      }
    }
    front.swap(next);
  }
  std::printf("GetPtNeibourIds size:%d\n", static_cast<int>(ids->GetNumberOfIds()));
  std::fflush(stdout);
}

// ---------------------------------------------------------------- steps

void RepairModelFB::PolishingNew(const CVector3d& p, int jaw) {
  // One brush step: the vertex nearest to p starts a walk over the surface, the walk gives the
  // affected cells and their normal, and the deformer shifts a smaller set of handle points among
  // them.
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (!arch || !mesh || mesh->GetNumberOfPoints() == 0) return;
  // The jaw's locator may lag behind the stroke's earlier steps by their
  // small moves; it still names a point under the brush.
  const vtkIdType a = arch->GetPointLocator()->FindClosestPoint(p[0], p[1], p[2]);
  if (a < 0) return;
  SetMeshModel(arch->GetArchPolyData());
  m_brushActor->SetPosition(p[0], p[1], p[2]);

  const double r = m_polishingRadius;
  CKNeighbour region;
  region.SetStartPointId(static_cast<int>(a));
  region.SetRaidus(r);
  region.SetMesh(m_meshModel);
  region.Run();
  const CVector3d normal(region.m_Normal);

  auto handles = vtkSmartPointer<vtkIdList>::New();
  CVector3d disp(0, 0, 0);
  // The smoothing brush presses a and its direct neighbours against the normal; the strength
  // setting plays no part. Although a is already in the list, GetPtNeibourIds still starts its
  // walk there.
  if (m_polishingType == PolishingSmooth) {
    handles->InsertNextId(a);
    GetPtNeibourIds(a, m_meshModel, 1, handles);
    disp = -normal * kSmoothStep;
  } else {
    CVector3d direction(0, 0, 0);
    if (m_polishingType == PolishingRise) direction = normal;
    if (m_polishingType == PolishingDrop) direction = -normal;
    CKNeighbour core;
    core.SetStartPointId(static_cast<int>(a));
    // The handles come from a third of the radius: for r = 3 they lie within 1, while the deformer
    // receives the cells out to 3.
    core.SetRaidus(r / 3.0);
    core.SetMesh(m_meshModel);
    core.Run();
    handles = core.GetTraveledPtIds();
    disp = direction * m_polishingStrength;
  }
  m_deformMesh.Deform(handles, region.GetTraveledCellIds(), r, disp);
  // Records what PolishingRelease must do: rebuild the locators of this jaw once, then push one
  // model state for the whole stroke.
  m_strokeChanged = true;
  m_strokeJaws[Jaw(jaw)] = true;
  Render();
}

// The older step finishes its work at once: it finds the cells in the radius, subdivides them,
// shifts them unless the brush smooths, smooths them locally, cleans the mesh and rebuilds the
// jaw. For that reason it leaves m_strokeJaws alone.
void RepairModelFB::PolishingOld(const CVector3d& p, int jaw) {
  ArchObject* arch = ArchOf(jaw);
  vtkPolyData* mesh = MeshOf(jaw);
  if (!arch || !mesh || mesh->GetNumberOfCells() == 0) return;
  SetMeshModel(arch->GetArchPolyData());
  // Needed on every call, because the cleaning at the end of the previous step can renumber points
  // and cells, which would leave the merger out of step with the mesh.
  InitMesh();
  m_brushActor->SetPosition(p[0], p[1], p[2]);

  std::clock_t start = std::clock();
  CTravelingMeshesWithinRadius traveler;
  traveler.m_Center = p;
  traveler.m_Radius = m_polishingRadius;
  traveler.m_Mesh = m_meshModel;
  traveler.Update();
  std::printf("MeshTraveler time: %.2fms   %d\n", ElapsedMs(start),
              static_cast<int>(traveler.GetTraveledCellIds()->GetNumberOfIds()));

  start = std::clock();
  CSubdivideCells subdivider;
  subdivider.m_Mesh = m_meshModel;
  subdivider.m_PointLocator = m_pointMergers[Jaw(jaw)];
  subdivider.SetCellIdsOfDivisionArea(traveler.GetTraveledCellIds());
  subdivider.SetAreaThreshold(kOldAreaThreshold);
  subdivider.Update();
  std::printf("SubdivideCells time: %.2fms\n", ElapsedMs(start));
  vtkSmartPointer<vtkIdList> area = subdivider.GetCellIdsOfDivisionArea();

  if (m_polishingType != PolishingSmooth) {
    start = std::clock();
    const CVector3d normal = traveler.GetAverageNormal();
    CVector3d direction(0, 0, 0);
    if (m_polishingType == PolishingRise) direction = normal;
    if (m_polishingType == PolishingDrop) direction = -normal;
    CSphericProjection projection;
    projection.m_Mesh = m_meshModel;
    projection.SetCellIds(area);
    projection.SetCenter(p);
    projection.SetRadius(m_polishingRadius * 0.5);
    projection.SetDirection(direction);
    projection.SetStrength(m_polishingStrength);
    projection.Update();
    std::printf("SphericProjection time: %.2fms\n", ElapsedMs(start));
  }

  start = std::clock();
  vtkNew<vtkVkSmoothPolyDataFilter> smooth;
  smooth->SetInputData(m_meshModel);
  smooth->SetNumberOfIterations(kOldSmoothIterations);
  smooth->SetRelaxationFactor(kOldRelaxation);
  smooth->BoundarySmoothingOff();
  smooth->FeatureEdgeSmoothingOff();
  smooth->SmoothCellIds = area;
  smooth->Update();
  // Only the points the filter lists are copied back, by id, into the mesh's own array. SetPoint
  // does not raise the time stamp, hence the Modified call.
  vtkPoints* points = m_meshModel->GetPoints();
  for (vtkIdType k = 0; k < smooth->SmoothPointIds->GetNumberOfIds(); ++k) {
    const vtkIdType id = smooth->SmoothPointIds->GetId(k);
    points->SetPoint(id, smooth->GetOutput()->GetPoint(id));
  }
  points->Modified();
  std::printf("LocalSmooth time: %.2fms\n", ElapsedMs(start));
  std::fflush(stdout);

  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputData(m_meshModel);
  clean->PointMergingOn();
  clean->Update();
  // Copied into the same object, so every holder of this vtkPolyData sees the result. Merged
  // points mean new ids, so cells and links are built again.
  m_meshModel->DeepCopy(clean->GetOutput());
  m_meshModel->Modified();
  m_meshModel->BuildCells();
  m_meshModel->BuildLinks();
  m_meshModel->GetPoints()->Modified();

  // Later picks, cuts and fills look through the jaw's locators.
  RebuildJaw(jaw);
  m_strokeChanged = true;
  Render();
}

// ---------------------------------------------------------------- input

bool RepairModelFB::PolishingMove() {
  CVector3d p;
  bool cellHit = false;
  PickJaw(&p, &cellHit);
  if (cellHit) {
    m_brushActor->SetPosition(p[0], p[1], p[2]);
    Render();
  }
  return true;
}

bool RepairModelFB::PolishingPress(MouseEvent button) {
  if (button != MOUSE_RIGHT) return false;
  if (!IsValidJaw(PickJaw(nullptr))) return false;
  m_strokeChanged = false;
  m_strokeJaws[0] = m_strokeJaws[1] = false;
  return true;
}

bool RepairModelFB::PolishingPressMove(MouseEvent button) {
  if (button != MOUSE_RIGHT) return false;
  CVector3d p;
  const int jaw = PickJaw(&p);
  if (IsValidJaw(jaw)) PolishingNew(p, jaw);
  // The camera stays while the right button grinds, also off the jaw.
  return true;
}

bool RepairModelFB::PolishingRelease(MouseEvent button) {
  // A click without a grinding step pushes no state. The locators are rebuilt before the push, and
  // the flags are cleared so that a second release does nothing.
  if (button == MOUSE_RIGHT && m_strokeChanged) {
    // The brush edits the jaw in place; its locators follow once per stroke.
    for (int jaw : {kUpperArch, kLowerArch})
      if (m_strokeJaws[Jaw(jaw)]) RebuildJaw(jaw);
    m_strokeJaws[0] = m_strokeJaws[1] = false;
    PushModelInfoToStack();
    m_strokeChanged = false;
  }
  return true;
}

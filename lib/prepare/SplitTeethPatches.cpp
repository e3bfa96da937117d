// The seeds' local patches: the cells round each seed, cut from the jaw
// through a grid of its cells kept per jaw.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPolyData.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/WorkerPool.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"
#include "prepare/SplitTeethPatchCells.h"

using split_teeth::CellsInBox;
using split_teeth::Now;
using split_teeth::Same;

namespace {

bool InBox(const double q[3], const double box[6]) {
  return q[0] >= box[0] && q[0] <= box[1] && q[1] >= box[2] && q[1] <= box[3] && q[2] >= box[4] && q[2] <= box[5];
}

// Whether a cell of the mesh has a corner inside the box.
bool CornerInBox(vtkPolyData* mesh, vtkIdType cell, const double box[6], vtkIdList* corners) {
  double q[3];
  mesh->GetCellPoints(cell, corners);
  for (vtkIdType k = 0; k < corners->GetNumberOfIds(); ++k) {
    mesh->GetPoint(corners->GetId(k), q);
    if (InBox(q, box)) return true;
  }
  return false;
}

// The given cells of a mesh (ascending ids) with their own points, numbered
// in the order the cells first use them.
vtkSmartPointer<vtkPolyData> CellsOf(vtkPolyData* mesh, const std::vector<vtkIdType>& cells) {
  auto corners = vtkSmartPointer<vtkIdList>::New();
  double q[3];
  std::vector<vtkIdType> map(static_cast<std::size_t>(mesh->GetNumberOfPoints()), -1);
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (vtkIdType cell : cells) {
    mesh->GetCellPoints(cell, corners);
    polys->InsertNextCell(corners->GetNumberOfIds());
    for (vtkIdType c = 0; c < corners->GetNumberOfIds(); ++c) {
      vtkIdType& to = map[static_cast<std::size_t>(corners->GetId(c))];
      if (to < 0) {
        mesh->GetPoint(corners->GetId(c), q);
        to = points->InsertNextPoint(q);
      }
      polys->InsertCellPoint(to);
    }
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(polys);
  return out;
}

}  // namespace

namespace split_teeth {

// The cells of a mesh with a corner inside the box, with their own points.
// Reads the mesh only through the forms that fill the caller's buffers, so
// threads may share it.
vtkSmartPointer<vtkPolyData> CellsInBox(vtkPolyData* mesh, const double box[6]) {
  auto corners = vtkSmartPointer<vtkIdList>::New();
  std::vector<vtkIdType> cells;
  for (vtkIdType cell = 0; cell < mesh->GetNumberOfCells(); ++cell)
    if (CornerInBox(mesh, cell, box, corners)) cells.push_back(cell);
  return CellsOf(mesh, cells);
}

}  // namespace split_teeth

// The jaw's cells bucketed by the places of their corners, so that a patch
// reads the buckets its box covers instead of every cell. It picks the same
// cells as a pass over all of them, in the same order.
struct SplitTeethFB::CellGrid {
  const void* jaw = nullptr;
  vtkMTimeType time = 0;
  double lo[3] = {0, 0, 0};
  double size = 1;
  int count[3] = {1, 1, 1};
  std::vector<int> offsets;
  std::vector<vtkIdType> cells;

  int Bucket(double v, int axis) const {
    return std::clamp(static_cast<int>(std::floor((v - lo[axis]) / size)), 0, count[axis] - 1);
  }
  std::size_t Index(int x, int y, int z) const { return (static_cast<std::size_t>(z) * count[1] + y) * count[0] + x; }

  explicit CellGrid(vtkPolyData* mesh) {
    double bounds[6];
    mesh->GetBounds(bounds);
    double extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, bounds[2 * a + 1] - bounds[2 * a]);
    // About 2 mm buckets on a jaw; a few dozen cells each.
    size = std::max(1e-6, extent / 48);
    for (int a = 0; a < 3; ++a) {
      lo[a] = bounds[2 * a];
      count[a] = static_cast<int>((bounds[2 * a + 1] - bounds[2 * a]) / size) + 1;
    }
    offsets.assign(static_cast<std::size_t>(count[0]) * count[1] * count[2] + 1, 0);
    auto corners = vtkSmartPointer<vtkIdList>::New();
    std::vector<std::size_t> of;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> fill(offsets.begin(), offsets.end() - 1);
      if (pass == 1) cells.resize(static_cast<std::size_t>(offsets.back()));
      for (vtkIdType cell = 0; cell < mesh->GetNumberOfCells(); ++cell) {
        mesh->GetCellPoints(cell, corners);
        of.clear();
        double q[3];
        for (vtkIdType k = 0; k < corners->GetNumberOfIds(); ++k) {
          mesh->GetPoint(corners->GetId(k), q);
          const std::size_t b = Index(Bucket(q[0], 0), Bucket(q[1], 1), Bucket(q[2], 2));
          if (std::find(of.begin(), of.end(), b) == of.end()) of.push_back(b);
        }
        for (std::size_t b : of) {
          if (pass == 0)
            ++offsets[b + 1];
          else
            cells[static_cast<std::size_t>(fill[b]++)] = cell;
        }
      }
      if (pass == 0)
        for (std::size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];
    }
  }

  // CellsInBox's cells, in ascending order. A cell listed in a bucket has a
  // corner in it: the cells of a bucket well inside the box are taken
  // untested.
  std::vector<vtkIdType> CellsInBox(vtkPolyData* mesh, const double box[6]) const {
    const int from[3] = {Bucket(box[0], 0), Bucket(box[2], 1), Bucket(box[4], 2)};
    const int to[3] = {Bucket(box[1], 0), Bucket(box[3], 1), Bucket(box[5], 2)};
    // Room for the rounding of a corner's bucket.
    const double margin =
        1e-9 * (size * (count[0] + count[1] + count[2]) + std::fabs(lo[0]) + std::fabs(lo[1]) + std::fabs(lo[2]) + 1);
    auto inside = [&](int a, int i) {
      return box[2 * a] <= lo[a] + i * size - margin && lo[a] + (i + 1) * size + margin <= box[2 * a + 1];
    };
    // 1 taken, 2 tested and left.
    std::vector<char> mark(static_cast<std::size_t>(mesh->GetNumberOfCells()), 0);
    auto corners = vtkSmartPointer<vtkIdList>::New();
    for (int z = from[2]; z <= to[2]; ++z)
      for (int y = from[1]; y <= to[1]; ++y)
        for (int x = from[0]; x <= to[0]; ++x) {
          const std::size_t b = Index(x, y, z);
          const bool whole = inside(0, x) && inside(1, y) && inside(2, z);
          for (int k = offsets[b]; k < offsets[b + 1]; ++k) {
            const vtkIdType cell = cells[static_cast<std::size_t>(k)];
            char& m = mark[static_cast<std::size_t>(cell)];
            if (m == 1 || (m == 2 && !whole)) continue;
            m = whole || CornerInBox(mesh, cell, box, corners) ? 1 : 2;
          }
        }
    std::vector<vtkIdType> found;
    for (std::size_t cell = 0; cell < mark.size(); ++cell)
      if (mark[cell] == 1) found.push_back(static_cast<vtkIdType>(cell));
    return found;
  }
};

namespace {

// A seed's patch: the cells round it.
void PatchBox(const CVector3d& c, double box[6]) {
  const double b[6] = {c[0] - 10, c[0] + 10, c[1] - 15, c[1] + 15, c[2] - 10, c[2] + 10};
  std::copy(b, b + 6, box);
}

}  // namespace

void SplitTeethFB::ClipSingleToothPd(vtkSmartPointer<vtkPolyData> jaw, vtkSmartPointer<vtkCellLocator> locator,
                                     CVector3d c, vtkSmartPointer<vtkPolyData> patch) {
  // One pass over the cells: the cell locator's box query hands back whole
  // buckets (more cells than the box holds) and takes about half a second
  // per seed on a whole jaw.
  (void)locator;
  double box[6];
  PatchBox(c, box);
  patch->ShallowCopy(CellsInBox(jaw, box));
}

void SplitTeethFB::ClipTeethPd() {
  const long long start = Now();
  SeedObject* seeds = Seeds(m_arch);
  ArchObject* jaw = Jaw(m_arch);
  if (!seeds || !jaw || !jaw->GetArchPolyData()) return;
  std::vector<CuttingLineInfo>& lines = m_cuttingLines[m_arch];
  const int n = seeds->GetSeedCount();
  if (static_cast<int>(lines.size()) < n) return;
  vtkSmartPointer<vtkPolyData> mesh = jaw->GetArchPolyData();
  // The threads only read the mesh. Cells and links leave its surface as it
  // was: what was kept for it stays.
  const vtkMTimeType unbuilt = mesh->GetMTime();
  if (m_linksJaw[m_arch] != mesh.Get() || m_linksTime[m_arch] != unbuilt) {
    mesh->BuildCells();
    mesh->BuildLinks();
    m_linksJaw[m_arch] = mesh.Get();
    m_linksTime[m_arch] = mesh->GetMTime();
  }
  if (mesh->GetMTime() != unbuilt) {
    const int j = m_arch;
    if (m_lastTrace[j].jaw == mesh.Get() && m_lastTrace[j].time == unbuilt) m_lastTrace[j].time = mesh->GetMTime();
    if (m_traceCache[j] && m_traceCache[j]->jaw == mesh.Get() && m_traceCache[j]->time == unbuilt)
      m_traceCache[j]->time = mesh->GetMTime();
    if (m_surfaceLocatorJaw[j] == mesh.Get() && m_surfaceLocatorTime[j] == unbuilt)
      m_surfaceLocatorTime[j] = mesh->GetMTime();
  }
  // A patch already cut for the same seed on the same jaw stays.
  std::vector<int> cut;
  for (int i = 0; i < n; ++i) {
    CuttingLineInfo& record = lines[static_cast<std::size_t>(i)];
    const CVector3d& seed = seeds->GetSeed(i).seedPoint;
    if (record.localPatch && record.patchLocator && record.patchJaw == mesh.Get() &&
        record.patchJawTime == mesh->GetMTime() && Same(CVector3d(record.patchSeed), seed))
      continue;
    record.localPatch = vtkSmartPointer<vtkPolyData>::New();
    record.patchLocator = vtkSmartPointer<vtkPointLocator>::New();
    for (int k = 0; k < 3; ++k) record.patchSeed[k] = seed[k];
    record.patchJaw = mesh.Get();
    record.patchJawTime = mesh->GetMTime();
    cut.push_back(i);
  }
  if (cut.empty()) return;
  // The bucketed cells stay for the next patches of the same jaw.
  std::shared_ptr<const CellGrid>& grid = m_patchGrid[m_arch];
  if (!grid || grid->jaw != mesh.Get() || grid->time != mesh->GetMTime()) {
    auto made = std::make_shared<CellGrid>(mesh);
    made->jaw = mesh.Get();
    made->time = mesh->GetMTime();
    grid = std::move(made);
  }
  const CellGrid& cells = *grid;
  auto clip = [&](int i) {
    double box[6];
    PatchBox(seeds->GetSeed(i).seedPoint, box);
    lines[static_cast<std::size_t>(i)].localPatch->ShallowCopy(CellsOf(mesh, cells.CellsInBox(mesh, box)));
  };
  std::vector<std::thread> threads;
  std::size_t started = 0;
  try {
    for (; started < cut.size(); ++started) threads.emplace_back(clip, cut[started]);
  } catch (const std::system_error& e) {
    LOG_WARNING("patch threads: ", e.what(), "; the rest is cut here");
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t k = started; k < cut.size(); ++k) clip(cut[k]);
  for (int i : cut) {
    CuttingLineInfo& record = lines[static_cast<std::size_t>(i)];
    record.patchLocator->SetDataSet(record.localPatch);
    if (record.localPatch->GetNumberOfPoints() > 0) record.patchLocator->BuildLocator();
  }
  LOG_NOTICE("SplitTeethFB::ClipTeethPd", " end! time:", Now() - start, " patches cut: ", cut.size());
}

// Selection and drag.

// Reading a jaw scan and mending it: the checks, the bound on its size and the
// repair passes.
#include "core/ScanImport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include <json/json.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellPicker.h>
#include <vtkCleanPolyData.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkMergePoints.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataNormals.h>
#include <vtkQuadricDecimation.h>
#include <vtkSTLReader.h>
#include <vtkTriangleFilter.h>
#include <vtksys/SystemTools.hxx>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/StandardTeethFeatures.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/CMeshBorder.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CQuadricReduction.h"
#include "korvel/CSelfIntersectionMemory.h"
#include "korvel/SamePlace.h"

namespace fs = std::filesystem;

namespace molvra::scan {

namespace {

class StepTimer {
 public:
  explicit StepTimer(double* total) : m_total(total), m_start(std::chrono::steady_clock::now()) {}
  ~StepTimer() {
    if (m_total) m_total[0] += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  }

 private:
  double* m_total;
  std::chrono::steady_clock::time_point m_start;
};

double* Slot(ImportTimes* times, double ImportTimes::*member) { return times ? &(times->*member) : nullptr; }

enum class StlKind { kNone, kBinary, kText };

// Text or binary, as the formats tell them apart: a file of exactly 84 + 50
// bytes per counted triangle is binary whatever its header says ("solid"
// included); otherwise one that starts with "solid" and has a "facet" or
// "endsolid" line is text, whatever bytes its name holds (scanner software
// writes UTF-8 or GBK names). A binary file may also carry bytes after its
// triangles, or a wrong count (some writers leave it 0) when its size is a
// whole number of triangles.
StlKind StlKindOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(fs::u8path(path), ec);
  if (ec) return StlKind::kNone;
  std::ifstream in(fs::u8path(path), std::ios::binary);
  std::string head(64 * 1024, '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));

  std::uint32_t count = 0;
  if (head.size() >= 84)
    for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(head[80 + i]);
  if (head.size() >= 84 && size == 84 + 50 * static_cast<std::uintmax_t>(count)) return StlKind::kBinary;

  const std::size_t start = head.find_first_not_of(" \t\r\n");
  if (start != std::string::npos && head.compare(start, 5, "solid") == 0) {
    std::istringstream lines(head.substr(start));
    std::string line;
    std::getline(lines, line);  // the name line
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first == "facet" || first == "endsolid") return StlKind::kText;
    }
  }
  if (size < 84 + 50 || head.size() < 84) return StlKind::kNone;
  if ((count > 0 && 84 + 50 * static_cast<std::uintmax_t>(count) <= size) || (size - 84) % 50 == 0)
    return StlKind::kBinary;
  return StlKind::kNone;
}

// VTK's STL parsers, run in the format chosen above: the reader's own guess
// takes a text file with a long non-ASCII name for binary, and a binary one
// whose first bytes happen to be printable for text.
class ScanStlReader : public vtkSTLReader {
 public:
  static ScanStlReader* New();
  vtkTypeMacro(ScanStlReader, vtkSTLReader);

  // Three points per triangle, as the file lists them; false when the file
  // cannot be parsed.
  bool ReadTriangles(const std::string& path, StlKind kind, vtkPoints* points, vtkCellArray* triangles) {
    SetFileName(path.c_str());  // the binary parser measures the file by name
    FILE* file = vtksys::SystemTools::Fopen(path, kind == StlKind::kBinary ? "rb" : "r");
    if (!file) return false;
    const bool read =
        kind == StlKind::kBinary ? ReadBinarySTL(file, points, triangles) : ReadASCIISTL(file, points, triangles);
    fclose(file);
    return read;
  }

 protected:
  ScanStlReader() = default;
};
vtkStandardNewMacro(ScanStlReader);

// Whether a triangle's corners are all finite and within 100 m: anything else
// is no part of a jaw (a binary file's trailing bytes read as triangles, say).
bool PlausibleTriangle(vtkPoints* points, const vtkIdType* ids) {
  const double limit = 1e5;  // mm
  double p[3];
  for (int k = 0; k < 3; ++k) {
    points->GetPoint(ids[k], p);
    for (double c : p)
      if (!std::isfinite(c) || std::abs(c) > limit) return false;
  }
  return true;
}

// Point merging for float points (what the STL parsers give): exact
// coordinates in an open-addressing table, first occurrence first, as
// vtkMergePoints merges them (float equality, so -0 and 0 are one place) at
// a fraction of its cost. Null for other point types.
vtkSmartPointer<vtkPolyData> MergeFloatTriangles(vtkPoints* points, vtkCellArray* triangles,
                                                 const std::vector<char>& plausible) {
  auto* data = vtkFloatArray::SafeDownCast(points->GetData());
  if (!data || data->GetNumberOfComponents() != 3 || points->GetNumberOfPoints() >= (vtkIdType{1} << 30))
    return nullptr;
  const float* xyz = data->GetPointer(0);
  auto bitsOf = [](float c) {
    if (c == 0) c = 0;  // -0 and 0 alike
    std::uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    return bits;
  };
  auto slotOf = [&](const float* p, int shift) {
    std::uint64_t hash = (static_cast<std::uint64_t>(bitsOf(p[0])) << 32 | bitsOf(p[1])) * 0x9e3779b97f4a7c15ull;
    hash = (hash ^ (hash >> 31) ^ bitsOf(p[2])) * 0xbf58476d1ce4e5b9ull;
    return static_cast<std::size_t>((hash ^ (hash >> 29)) >> (64 - shift));
  };
  // A scan has about half as many points as triangles: the table starts at
  // twice that, small enough to stay in cache, and doubles when half full.
  int shift = 10;
  while ((std::size_t{1} << shift) < static_cast<std::size_t>(triangles->GetNumberOfCells())) ++shift;
  std::vector<std::int32_t> table(std::size_t{1} << shift, -1);
  std::vector<float> unique;
  unique.reserve(static_cast<std::size_t>(triangles->GetNumberOfCells()) * 3 / 2 + 3);
  auto place = [&](std::int32_t id) {
    const std::size_t mask = table.size() - 1;
    std::size_t slot = slotOf(&unique[3 * static_cast<std::size_t>(id)], shift);
    while (table[slot] >= 0) slot = (slot + 1) & mask;
    table[slot] = id;
  };
  auto find = [&](const float* p) {
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = slotOf(p, shift);; slot = (slot + 1) & mask) {
      const std::int32_t id = table[slot];
      if (id >= 0) {
        const float* q = &unique[3 * static_cast<std::size_t>(id)];
        if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) return id;
        continue;
      }
      const auto added = static_cast<std::int32_t>(unique.size() / 3);
      unique.insert(unique.end(), p, p + 3);
      table[slot] = added;
      if (2 * static_cast<std::size_t>(added + 1) > table.size()) {
        ++shift;
        table.assign(std::size_t{1} << shift, -1);
        for (std::int32_t i = 0; i <= added; ++i) place(i);
      }
      return added;
    }
  };
  // Neighbouring triangles follow each other in a scan file, so most corners
  // were seen a moment ago: a small cache of recent ones, checked first,
  // saves most of the table's cache misses.
  struct Recent {
    float p[3];
    std::int32_t id = -1;
  };
  std::vector<Recent> recent(4096);
  auto insert = [&](const float* p) {
    Recent& seen = recent[slotOf(p, 12)];
    if (seen.id >= 0 && seen.p[0] == p[0] && seen.p[1] == p[1] && seen.p[2] == p[2]) return vtkIdType{seen.id};
    const std::int32_t id = find(p);
    seen = {{p[0], p[1], p[2]}, id};
    return vtkIdType{id};
  };
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateEstimate(triangles->GetNumberOfCells(), 3);
  vtkIdType n;
  const vtkIdType* ids;
  vtkIdType cell = 0;
  for (triangles->InitTraversal(); triangles->GetNextCell(n, ids); ++cell) {
    if (!plausible[static_cast<std::size_t>(cell)]) continue;
    vtkIdType nodes[3];
    for (int k = 0; k < 3; ++k) nodes[k] = insert(xyz + 3 * ids[k]);
    if (nodes[0] != nodes[1] && nodes[1] != nodes[2] && nodes[0] != nodes[2]) polys->InsertNextCell(3, nodes);
  }
  auto merged = vtkSmartPointer<vtkPoints>::New();
  merged->SetDataTypeToFloat();
  merged->SetNumberOfPoints(static_cast<vtkIdType>(unique.size() / 3));
  std::copy(unique.begin(), unique.end(), vtkFloatArray::SafeDownCast(merged->GetData())->GetPointer(0));
  auto result = vtkSmartPointer<vtkPolyData>::New();
  result->SetPoints(merged);
  result->SetPolys(polys);
  result->Squeeze();
  return result;
}

// The plausible triangles with their points merged where they coincide, as
// the STL reader merges them; triangles that merging leaves with a repeated
// point are dropped, as the reader drops them. `implausible` gets the count
// of the others; when they are most of the file it is no scan at all and the
// result is empty.
vtkSmartPointer<vtkPolyData> MergePlausibleTriangles(vtkPoints* points, vtkCellArray* triangles,
                                                     vtkIdType& implausible) {
  auto result = vtkSmartPointer<vtkPolyData>::New();
  const vtkIdType total = triangles->GetNumberOfCells();
  std::vector<char> plausible(static_cast<std::size_t>(total), 0);
  implausible = 0;
  vtkIdType n;
  const vtkIdType* ids;
  vtkIdType cell = 0;
  for (triangles->InitTraversal(); triangles->GetNextCell(n, ids); ++cell) {
    if (n != 3 || !PlausibleTriangle(points, ids)) {
      ++implausible;
      continue;
    }
    plausible[static_cast<std::size_t>(cell)] = 1;
  }
  if (implausible * 2 > total || implausible == total) return result;
  if (vtkSmartPointer<vtkPolyData> merged = MergeFloatTriangles(points, triangles, plausible)) return merged;

  double bounds[6] = {VTK_DOUBLE_MAX,  -VTK_DOUBLE_MAX, VTK_DOUBLE_MAX,
                      -VTK_DOUBLE_MAX, VTK_DOUBLE_MAX,  -VTK_DOUBLE_MAX};
  cell = 0;
  for (triangles->InitTraversal(); triangles->GetNextCell(n, ids); ++cell) {
    if (!plausible[static_cast<std::size_t>(cell)]) continue;
    for (int k = 0; k < 3; ++k) {
      double p[3];
      points->GetPoint(ids[k], p);
      for (int a = 0; a < 3; ++a) {
        bounds[2 * a] = std::min(bounds[2 * a], p[a]);
        bounds[2 * a + 1] = std::max(bounds[2 * a + 1], p[a]);
      }
    }
  }

  auto merged = vtkSmartPointer<vtkPoints>::New();
  merged->SetDataType(points->GetDataType());
  merged->Allocate(points->GetNumberOfPoints() / 5);
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateEstimate(total - implausible, 3);
  auto locator = vtkSmartPointer<vtkMergePoints>::New();
  locator->InitPointInsertion(merged, bounds);
  cell = 0;
  for (triangles->InitTraversal(); triangles->GetNextCell(n, ids); ++cell) {
    if (!plausible[static_cast<std::size_t>(cell)]) continue;
    vtkIdType nodes[3];
    for (int k = 0; k < 3; ++k) locator->InsertUniquePoint(points->GetPoint(ids[k]), nodes[k]);
    if (nodes[0] != nodes[1] && nodes[1] != nodes[2] && nodes[0] != nodes[2]) polys->InsertNextCell(3, nodes);
  }
  result->SetPoints(merged);
  result->SetPolys(polys);
  result->Squeeze();
  return result;
}

// Triangles only, none over a repeated point, every point used, and one
// piece connected through shared points.
bool OnePieceOverAllItsPoints(vtkPolyData* mesh) {
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  vtkCellArray* polys = mesh->GetPolys();
  if (!polys || pointCount == 0 || mesh->GetNumberOfCells() != polys->GetNumberOfCells()) return false;
  std::vector<vtkIdType> parent(static_cast<std::size_t>(pointCount));
  for (vtkIdType i = 0; i < pointCount; ++i) parent[static_cast<std::size_t>(i)] = i;
  auto root = [&](vtkIdType v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  std::vector<char> used(static_cast<std::size_t>(pointCount), 0);
  vtkIdType n;
  const vtkIdType* ids;
  for (polys->InitTraversal(); polys->GetNextCell(n, ids);) {
    if (n != 3 || ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) return false;
    for (int k = 0; k < 3; ++k) {
      used[static_cast<std::size_t>(ids[k])] = 1;
      if (k > 0) parent[root(ids[k])] = root(ids[0]);
    }
  }
  const vtkIdType first = root(0);
  for (vtkIdType i = 0; i < pointCount; ++i)
    if (!used[static_cast<std::size_t>(i)] || root(i) != first) return false;
  return true;
}

// A mesh's point coordinates, three to a point.
std::vector<double> PlacesOf(vtkPolyData* mesh) {
  const vtkIdType count = mesh->GetNumberOfPoints();
  std::vector<double> xyz(3 * static_cast<std::size_t>(count));
  for (vtkIdType i = 0; i < count; ++i) mesh->GetPoint(i, &xyz[3 * static_cast<std::size_t>(i)]);
  return xyz;
}

// Whether the largest-region and point-merging filters of a pass would give
// the mesh back as it is (up to the order of its points): triangles only,
// none over a repeated point, every point used, no two points at one place,
// and one piece connected through shared points. Checking costs a small
// part of running both filters on a clean scan.
bool PassFiltersWouldKeep(vtkPolyData* mesh) {
  if (!OnePieceOverAllItsPoints(mesh)) return false;
  return !same_place::AnyTwoAtOnePlace(PlacesOf(mesh));
}

// Triangles only, without point or cell arrays: what the passes' own
// region and merging steps take (VTK's filters take anything else).
bool PlainTriangles(vtkPolyData* mesh) {
  vtkCellArray* polys = mesh->GetPolys();
  return mesh->GetPoints() && polys && polys->GetNumberOfCells() > 0 &&
         mesh->GetNumberOfCells() == polys->GetNumberOfCells() && polys->IsHomogeneous() == 3 &&
         mesh->GetPointData()->GetNumberOfArrays() == 0 && mesh->GetCellData()->GetNumberOfArrays() == 0;
}

// The given triangles of a mesh over the points they use, numbered as they
// are first used.
vtkSmartPointer<vtkPolyData> TrianglesOver(vtkPolyData* mesh, const std::vector<std::array<vtkIdType, 3>>& tris,
                                           const std::vector<vtkIdType>& pointOf) {
  // The points numbered first, then copied at once: point by point through
  // vtkPoints costs a large part of the passes' filters.
  std::vector<vtkIdType> newId(static_cast<std::size_t>(mesh->GetNumberOfPoints()), -1);
  std::vector<vtkIdType> oldId;
  auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
  connectivity->SetNumberOfValues(static_cast<vtkIdType>(3 * tris.size()));
  vtkIdType* ids = connectivity->GetPointer(0);
  for (const auto& t : tris)
    for (int k = 0; k < 3; ++k) {
      const vtkIdType v = pointOf[static_cast<std::size_t>(t[k])];
      vtkIdType& id = newId[static_cast<std::size_t>(v)];
      if (id < 0) {
        id = static_cast<vtkIdType>(oldId.size());
        oldId.push_back(v);
      }
      *ids++ = id;
    }
  auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
  offsets->SetNumberOfValues(static_cast<vtkIdType>(tris.size() + 1));
  for (std::size_t i = 0; i <= tris.size(); ++i) offsets->SetValue(static_cast<vtkIdType>(i), 3 * static_cast<vtkIdType>(i));
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->SetData(offsets, connectivity);

  vtkPoints* from = mesh->GetPoints();
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataType(from->GetDataType());
  points->SetNumberOfPoints(static_cast<vtkIdType>(oldId.size()));
  auto* floatsIn = vtkFloatArray::SafeDownCast(from->GetData());
  auto* floatsOut = vtkFloatArray::SafeDownCast(points->GetData());
  auto* doublesIn = vtkDoubleArray::SafeDownCast(from->GetData());
  auto* doublesOut = vtkDoubleArray::SafeDownCast(points->GetData());
  const auto copy = [&](const auto* in, auto* out) {
    for (std::size_t i = 0; i < oldId.size(); ++i) std::copy_n(in + 3 * oldId[i], 3, out + 3 * i);
  };
  if (floatsIn && floatsOut && floatsIn->GetNumberOfComponents() == 3)
    copy(floatsIn->GetPointer(0), floatsOut->GetPointer(0));
  else if (doublesIn && doublesOut && doublesIn->GetNumberOfComponents() == 3)
    copy(doublesIn->GetPointer(0), doublesOut->GetPointer(0));
  else
    for (std::size_t i = 0; i < oldId.size(); ++i) points->SetPoint(static_cast<vtkIdType>(i), from->GetPoint(oldId[i]));
  auto result = vtkSmartPointer<vtkPolyData>::New();
  result->SetPoints(points);
  result->SetPolys(polys);
  return result;
}

std::vector<std::array<vtkIdType, 3>> TrianglesOf(vtkPolyData* mesh) {
  std::vector<std::array<vtkIdType, 3>> tris;
  tris.reserve(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()));
  vtkIdType n;
  const vtkIdType* ids;
  for (mesh->GetPolys()->InitTraversal(); mesh->GetPolys()->GetNextCell(n, ids);)
    tris.push_back({ids[0], ids[1], ids[2]});
  return tris;
}

// The largest region connected through shared points, as VTK's
// connectivity filter extracts it (the first of equal ones in cell order;
// its cells in their order, only the points they use).
// With `keepWhole`, a plain mesh that is one piece over all its points, no
// triangle over a repeated point, is given back as it is (what
// OnePieceOverAllItsPoints checks, on the same union of points).
vtkSmartPointer<vtkPolyData> LargestRegion(vtkPolyData* mesh, bool keepWhole = false) {
  if (!PlainTriangles(mesh)) {
    auto largest = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
    largest->SetInputData(mesh);
    largest->SetExtractionModeToLargestRegion();
    largest->Update();
    return largest->GetOutput();
  }
  const std::vector<std::array<vtkIdType, 3>> tris = TrianglesOf(mesh);
  std::vector<vtkIdType> parent(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
  std::iota(parent.begin(), parent.end(), vtkIdType{0});
  auto root = [&](vtkIdType v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& t : tris)
    for (int k = 1; k < 3; ++k) parent[root(t[k])] = root(t[0]);
  if (keepWhole) {
    bool whole = true;
    std::vector<char> used(parent.size(), 0);
    for (const auto& t : tris) {
      whole = whole && t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
      used[t[0]] = used[t[1]] = used[t[2]] = 1;
    }
    const vtkIdType first = root(0);
    for (std::size_t i = 0; i < parent.size() && whole; ++i)
      whole = used[i] && root(static_cast<vtkIdType>(i)) == first;
    if (whole) return mesh;
  }
  std::vector<vtkIdType> size(parent.size(), 0);
  vtkIdType best = -1;
  for (const auto& t : tris) ++size[root(t[0])];
  for (const auto& t : tris) {
    const vtkIdType r = root(t[0]);
    if (best < 0 || size[r] > size[best]) best = r;
  }
  std::vector<std::array<vtkIdType, 3>> kept;
  kept.reserve(static_cast<std::size_t>(size[best]));
  for (const auto& t : tris)
    if (root(t[0]) == best) kept.push_back(t);
  std::vector<vtkIdType> same(parent.size());
  std::iota(same.begin(), same.end(), vtkIdType{0});
  return TrianglesOver(mesh, kept, same);
}

// Points at exactly one place merged, unused ones dropped, as VTK's clean
// filter merges them without a tolerance; a triangle merging leaves over a
// repeated point is dropped (the filter would make it a line).
vtkSmartPointer<vtkPolyData> MergeCoincidentPoints(vtkPolyData* mesh) {
  if (!PlainTriangles(mesh)) {
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    clean->SetInputData(mesh);
    clean->PointMergingOn();
    clean->Update();
    return clean->GetOutput();
  }
  const std::vector<vtkIdType> pointOf = same_place::FirstAtSamePlace<vtkIdType>(PlacesOf(mesh));
  std::vector<std::array<vtkIdType, 3>> tris = TrianglesOf(mesh);
  tris.erase(std::remove_if(tris.begin(), tris.end(),
                            [&](const std::array<vtkIdType, 3>& t) {
                              return pointOf[t[0]] == pointOf[t[1]] || pointOf[t[1]] == pointOf[t[2]] ||
                                     pointOf[t[0]] == pointOf[t[2]];
                            }),
             tris.end());
  return TrianglesOver(mesh, tris, pointOf);
}

// A mesh's points and cells, exactly, to recognise it in a later pass.
class MeshContent {
 public:
  explicit MeshContent(vtkPolyData* mesh) {
    if (!mesh || !mesh->GetPoints()) return;
    m_points.resize(static_cast<std::size_t>(mesh->GetNumberOfPoints()) * 3);
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) mesh->GetPoint(i, &m_points[3 * i]);
    for (vtkCellArray* cells : {mesh->GetVerts(), mesh->GetLines(), mesh->GetPolys(), mesh->GetStrips()}) {
      m_cells.push_back(cells ? cells->GetNumberOfCells() : -1);
      if (!cells) continue;
      vtkIdType n;
      const vtkIdType* ids;
      for (cells->InitTraversal(); cells->GetNextCell(n, ids);) m_cells.insert(m_cells.end(), ids, ids + n);
    }
  }
  bool operator==(const MeshContent& other) const { return m_points == other.m_points && m_cells == other.m_cells; }

 private:
  std::vector<double> m_points;
  std::vector<vtkIdType> m_cells;  // per cell array: its cell count (-1: none), then every cell's ids
};

// What the repair steps of one scan's passes share: the removal's memory of
// clean triangles, and the last mesh on which neither the removal nor the
// repair changed anything. Both are pure functions of the mesh (the removal
// given its memory, which such a pass leaves as it was), so on that same
// mesh again they would find nothing again; comparing costs a few
// milliseconds where the two steps cost a large part of the import.
struct PassMemory {
  CSelfIntersectionMemory clean;
  std::unique_ptr<MeshContent> removalFoundNothing;  // the mesh after a removal that deleted nothing
  std::unique_ptr<MeshContent> unchanged;            // the mesh after such a removal and a repair that changed nothing
};

}  // namespace

RepairSteps DefaultRepairSteps() {
  auto memory = std::make_shared<PassMemory>();
  return {[memory](vtkPolyData* mesh) -> vtkIdType {
            memory->removalFoundNothing.reset();
            auto content = std::make_unique<MeshContent>(mesh);
            if (memory->unchanged && *memory->unchanged == *content) {
              memory->removalFoundNothing = std::move(content);
              return 0;
            }
            memory->unchanged.reset();
            const vtkIdType removed = CPolydataMethods::RemoveSelfIntersectionCells(mesh, &memory->clean);
            if (removed == 0) memory->removalFoundNothing = std::move(content);
            return removed;
          },
          [memory](vtkPolyData* mesh) {
            std::unique_ptr<MeshContent> content;
            if (memory->removalFoundNothing) {
              content = std::make_unique<MeshContent>(mesh);
              if (!(*content == *memory->removalFoundNothing)) content.reset();
            }
            if (content && memory->unchanged && *memory->unchanged == *content) return false;
            memory->unchanged.reset();
            const bool changed = CPolydataMethods::RepairPolyDataNew(mesh);
            if (!changed && content) memory->unchanged = std::move(content);
            return changed;
          }};
}

vtkSmartPointer<vtkPolyData> ReadScan(const std::string& path, ImportTimes* times, vtkIdType* implausible) {
  StepTimer timer(Slot(times, &ImportTimes::read));
  if (implausible) *implausible = 0;
  const StlKind kind = StlKindOf(path);
  if (kind == StlKind::kNone) return vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto triangles = vtkSmartPointer<vtkCellArray>::New();
  auto reader = vtkSmartPointer<ScanStlReader>::New();
  if (!reader->ReadTriangles(path, kind, points, triangles)) return vtkSmartPointer<vtkPolyData>::New();
  vtkIdType dropped = 0;
  auto mesh = MergePlausibleTriangles(points, triangles, dropped);
  if (implausible) *implausible = dropped;
  return mesh;
}

bool IsJawSized(vtkPolyData* scan) {
  if (!scan || scan->GetNumberOfCells() < kMinScanCells) return false;
  double bounds[6];
  scan->GetBounds(bounds);
  const double extent = std::max({bounds[1] - bounds[0], bounds[3] - bounds[2], bounds[5] - bounds[4]});
  return extent >= kMinScanExtent;
}

vtkSmartPointer<vtkPolyData> ReduceToAtMost(vtkPolyData* mesh, vtkIdType maxCells, bool keepBorder,
                                            ImportTimes* times) {
  auto result = vtkSmartPointer<vtkPolyData>::New();
  const vtkIdType n = mesh->GetNumberOfCells();
  if (n <= maxCells || maxCells < 1) {
    result->DeepCopy(mesh);
    return result;
  }
  // Quadric-error edge collapse to exactly the budget, in slabs on several
  // threads; it may stop above it only where no collapse keeps the surface
  // what it is. A scan that is no oriented manifold (repeated faces, a flap,
  // debris touching it at a point, turned pieces) is mended into one first,
  // on the triangles the reduction read, at a small part of the cost of VTK's
  // decimation, which runs on one thread.
  double mending = 0;
  vtkSmartPointer<vtkPolyData> reduced = CQuadricReduction::ReduceMended(mesh, maxCells, keepBorder, &mending);
  if (times) times->mend += mending;
  if (reduced && reduced->GetNumberOfCells() <= maxCells) return reduced;
  vtkSmartPointer<vtkPolyData> source = mesh;
  if (!reduced) {
    // Still no oriented manifold: the mended copy is what VTK's decimation
    // gets.
    StepTimer timer(Slot(times, &ImportTimes::mend));
    vtkSmartPointer<vtkPolyData> mended = CPolydataMethods::OrientedManifoldCopy(mesh);
    if (mended) source = mended;
  }
  // What is still no oriented manifold: VTK's quadric decimation copes, but
  // its target is a ratio and the count it reaches may lie a few triangles
  // above; each retry asks for a few more.
  vtkSmartPointer<vtkPolyData> current = reduced ? reduced : source;
  for (vtkIdType extra = 0; extra <= 4096 && current->GetNumberOfCells() > maxCells; extra = extra * 4 + 4) {
    const vtkIdType count = current->GetNumberOfCells();
    auto decimation = vtkSmartPointer<vtkQuadricDecimation>::New();
    decimation->SetInputData(current);
    decimation->SetTargetReduction(
        std::min(1.0, static_cast<double>(count - maxCells + extra) / static_cast<double>(count)));
    decimation->Update();
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputConnection(decimation->GetOutputPort());
    triangles->Update();
    auto next = vtkSmartPointer<vtkPolyData>::New();
    next->DeepCopy(triangles->GetOutput());
    if (next->GetNumberOfCells() >= count) break;  // nothing more to collapse
    current = next;
  }
  result->DeepCopy(current);
  return result;
}

vtkSmartPointer<vtkPolyData> BoundScanCells(vtkPolyData* scan, ImportTimes* times) {
  StepTimer timer(Slot(times, &ImportTimes::bound));
  return ReduceToAtMost(scan, kMaxScanCells, false, times);
}

int RunRepairPasses(vtkSmartPointer<vtkPolyData>& mesh, vtkIdType targetCells, const RepairSteps& steps,
                    ImportTimes* times, RepairReport* report) {
  RepairReport done;
  int passes = 0;
  bool changed = false;
  // The scan's own border: any other one the passes leave, they made (their
  // reductions keep the border as it is). Its edges are listed only once a
  // pass changed something.
  auto start = vtkSmartPointer<vtkPolyData>::New();
  start->DeepCopy(mesh);
  std::unique_ptr<CMeshBorder> own;
  // Listed beside the repair once a removal took triangles out: the closing
  // after it needs the list.
  std::future<std::unique_ptr<CMeshBorder>> listing;
  for (int r = 0; r < 2 || (r < 3 && changed); ++r) {
    vtkIdType removed = 0;
    {
      StepTimer timer(Slot(times, &ImportTimes::selfIntersections));
      removed = steps.removeSelfIntersections(mesh);
    }
    if (removed > 0 && !own && !listing.valid())
      listing = std::async(std::launch::async, [start] { return std::make_unique<CMeshBorder>(start); });
    {
      StepTimer timer(Slot(times, &ImportTimes::repair));
      changed = steps.repair(mesh);
    }
    // The largest region, its points merged where they coincide; on a mesh
    // that both filters would give back unchanged they are skipped.
    vtkSmartPointer<vtkPolyData> cleaned = mesh;
    bool keep = false;
    {
      StepTimer timer(Slot(times, &ImportTimes::largestRegion));
      keep = PassFiltersWouldKeep(mesh);
      if (!keep) {
        cleaned = LargestRegion(mesh);
        const vtkIdType before = mesh->GetNumberOfCells();
        if (before > 0)
          done.keptShare *= static_cast<double>(cleaned->GetNumberOfCells()) / static_cast<double>(before);
      }
    }
    if (!keep) {
      StepTimer timer(Slot(times, &ImportTimes::clean));
      cleaned = MergeCoincidentPoints(cleaned);
    }
    if (removed > 0 || changed || done.holesLeftOpen > 0) {
      StepTimer timer(Slot(times, &ImportTimes::closeHoles));
      if (!own) own = listing.valid() ? listing.get() : std::make_unique<CMeshBorder>(start);
      auto closing = vtkSmartPointer<vtkPolyData>::New();
      closing->DeepCopy(cleaned);
      const vtkMTimeType copied = closing->GetMTime();
      done.holesClosed += CPolydataMethods::CloseHolesOutside(closing, *own, &done.holesLeftOpen);
      if (closing->GetMTime() != copied) {
        // Taking out what a filling crossed may cut a sliver off. The closing
        // adds no point and moves none, and the mesh it got had no two at one
        // place: of the two filters only the region's can change anything.
        if (PlainTriangles(closing)) {
          closing = LargestRegion(closing, true);
        } else if (!PassFiltersWouldKeep(closing)) {
          closing = MergeCoincidentPoints(LargestRegion(closing));
        }
        cleaned = closing;
      }
    }
    vtkSmartPointer<vtkPolyData> result;
    {
      StepTimer timer(Slot(times, &ImportTimes::decimation));
      // Repairs and closed holes add triangles: a pass that grew the mesh
      // is brought back to at most targetCells.
      if (cleaned->GetNumberOfCells() > targetCells && targetCells > 0) {
        result = ReduceToAtMost(cleaned, targetCells, true);
      } else {
        result = vtkSmartPointer<vtkPolyData>::New();
        result->ShallowCopy(cleaned);
      }
    }
    mesh = result;
    ++passes;
  }
  if (report) *report = done;
  return passes;
}

}  // namespace molvra::scan

/*
 * Turns VTK poly data into binary blocks and back, one pair of functions for meshes and one for
 * polylines. A writer emits the magic, then the points, then its cell arrays in a fixed order, and
 * ReadOwnBlock takes them in that same order, so a change to one side needs the same change on the
 * other. The readers compare a count with the bytes left before they allocate for it, and build
 * the poly data only after points and cells have passed their checks. A failed read returns null
 * instead of a partly filled mesh.
 */
#include "korvel/CPolydataMethods.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPoints.h>

#include "korvel/CBinaryStream.h"

namespace {

// The two kinds of block differ in how many cell arrays follow the points, so the magic keeps a
// polyline block from being read as a mesh and the other way round.
constexpr char kMeshMagic[4] = {'K', 'V', 'P', 'D'};
constexpr char kLineMagic[4] = {'K', 'V', 'P', 'L'};

// Precision and count are written even for a null mesh or one without points, because the reader
// expects both fields. Such a block holds precision 1 and count 0.
void WritePoints(std::ostream& out, vtkPolyData* mesh) {
  vtkPoints* points = mesh ? mesh->GetPoints() : nullptr;
  const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
  const bool asFloat = points && points->GetDataType() == VTK_FLOAT;
  CBinaryStream::WriteUInt8(out, asFloat ? 0 : 1);
  CBinaryStream::WriteUInt32(out, static_cast<std::uint32_t>(n));
  if (n == 0) return;
  if (asFloat) {
    auto* data = vtkFloatArray::SafeDownCast(points->GetData());
    CBinaryStream::WriteFloatArray(out, data->GetPointer(0), 3 * static_cast<std::int64_t>(n));
  } else {
    // GetPoint converts whatever type the points have to double, so one path serves all types
    // other than float.
    std::vector<double> xyz(static_cast<std::size_t>(3 * n));
    for (vtkIdType i = 0; i < n; ++i) points->GetPoint(i, &xyz[static_cast<std::size_t>(3 * i)]);
    CBinaryStream::WriteDoubleArray(out, xyz.data(), static_cast<std::int64_t>(xyz.size()));
  }
}

// Cells are stored as sizes followed by all ids, not as offsets. A triangle (0, 1, 2) and a quad
// (0, 2, 3, 4) give count 2, id count 7, sizes 3, 4 and ids 0, 1, 2, 0, 2, 3, 4.
void WriteCells(std::ostream& out, vtkCellArray* cells) {
  const vtkIdType count = cells ? cells->GetNumberOfCells() : 0;
  const vtkIdType ids = cells ? cells->GetNumberOfConnectivityIds() : 0;
  CBinaryStream::WriteUInt32(out, static_cast<std::uint32_t>(count));
  CBinaryStream::WriteUInt32(out, static_cast<std::uint32_t>(ids));
  if (count == 0) return;
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint32_t> conn;
  sizes.reserve(static_cast<std::size_t>(count));
  conn.reserve(static_cast<std::size_t>(ids));
  // NewIterator hands over a reference that the caller owns; TakeSmartPointer adopts it without
  // adding another, so the iterator is freed on return.
  auto iter = vtk::TakeSmartPointer(cells->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType npts;
    const vtkIdType* pts;
    iter->GetCurrentCell(npts, pts);
    sizes.push_back(static_cast<std::uint32_t>(npts));
    for (vtkIdType k = 0; k < npts; ++k) conn.push_back(static_cast<std::uint32_t>(pts[k]));
  }
  CBinaryStream::WriteUInt32Array(out, sizes.data(), static_cast<std::int64_t>(sizes.size()));
  CBinaryStream::WriteUInt32Array(out, conn.data(), static_cast<std::int64_t>(conn.size()));
}

// Returns false so that a check can fail the stream and leave its function in one expression.
bool Fail(std::istream& in) {
  in.setstate(std::ios::failbit);
  return false;
}

// The four bytes are consumed even when they do not match; the stream is not moved back.
bool ReadMagic(std::istream& in, const char (&magic)[4]) {
  char got[4];
  if (!CBinaryStream::ReadBytes(in, got, 4)) return false;
  return std::memcmp(got, magic, 4) == 0 || Fail(in);
}

template <typename T>
bool CoordinatesArePlausible(const T* xyz, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) {
    const double v = static_cast<double>(xyz[i]);
    // NaN compares false with the limit, so the magnitude test alone would let it through. A
    // coordinate of exactly kMaxCoordinate is accepted.
    if (!std::isfinite(v) || std::fabs(v) > CPolydataMethods::kMaxCoordinate) return false;
  }
  return true;
}

// Reads n points of the given width (4 or 8 bytes per coordinate).
bool ReadPointArray(std::istream& in, std::uint32_t n, bool asFloat, vtkPoints* points) {
  const std::int64_t width = asFloat ? 4 : 8;
  // Checked before the points are sized, so a damaged count cannot ask for a huge allocation. A
  // point takes 12 bytes as float and 24 as double.
  if (!CBinaryStream::CountFits(in, n, 3 * width)) return Fail(in);
  const std::int64_t count = 3 * static_cast<std::int64_t>(n);
  if (asFloat) {
    // The type has to be set before the size and the downcast: it decides which array class the
    // points hold, and the coordinates are read straight into that array.
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(n);
    float* data = vtkFloatArray::SafeDownCast(points->GetData())->GetPointer(0);
    if (!CBinaryStream::ReadFloatArray(in, data, count)) return false;
    return CoordinatesArePlausible(data, count) || Fail(in);
  }
  points->SetDataTypeToDouble();
  points->SetNumberOfPoints(n);
  double* data = vtkDoubleArray::SafeDownCast(points->GetData())->GetPointer(0);
  if (!CBinaryStream::ReadDoubleArray(in, data, count)) return false;
  return CoordinatesArePlausible(data, count) || Fail(in);
}

bool ReadCells(std::istream& in, std::uint32_t pointCount, vtkCellArray* cells) {
  std::uint32_t count = 0;
  std::uint32_t ids = 0;
  if (!CBinaryStream::ReadUInt32(in, count) || !CBinaryStream::ReadUInt32(in, ids)) return false;
  // The sum is taken in 64 bits, as two large 32-bit counts could wrap round to a small one and
  // pass.
  if (!CBinaryStream::CountFits(in, static_cast<std::int64_t>(count) + ids, 4)) return Fail(in);
  std::vector<std::uint32_t> sizes(count);
  std::vector<std::uint32_t> conn(ids);
  if (!CBinaryStream::ReadUInt32Array(in, sizes.data(), count)) return false;
  if (!CBinaryStream::ReadUInt32Array(in, conn.data(), ids)) return false;

  // Offsets are the running sum of the sizes, with one entry more than there are cells: sizes 3
  // and 4 give 0, 3, 7.
  auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
  offsets->SetNumberOfValues(static_cast<vtkIdType>(count) + 1);
  std::uint64_t total = 0;
  offsets->SetValue(0, 0);
  for (std::uint32_t c = 0; c < count; ++c) {
    if (sizes[c] == 0) return Fail(in);  // no writer makes empty cells; VTK's cell queries fail on them
    total += sizes[c];
    if (total > ids) return Fail(in);
    offsets->SetValue(static_cast<vtkIdType>(c) + 1, static_cast<vtkIdType>(total));
  }
  // Ids left over belong to no cell, so a sum that falls short is refused like one that runs over.
  // With no cells the id count must be 0.
  if (total != ids) return Fail(in);
  auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
  connectivity->SetNumberOfValues(ids);
  for (std::uint32_t k = 0; k < ids; ++k) {
    // VTK uses ids as indices into the points without a check of its own, so one equal to the
    // point count is already out of range.
    if (conn[k] >= pointCount) return Fail(in);
    connectivity->SetValue(k, conn[k]);
  }
  cells->SetData(offsets, connectivity);
  return true;
}

// The magic and withSurfaceCells must belong together: true reads four cell arrays, false two.
// With the wrong flag the stream would not end up right behind the block.
vtkSmartPointer<vtkPolyData> ReadOwnBlock(std::istream& in, const char (&magic)[4], bool withSurfaceCells) {
  if (!ReadMagic(in, magic)) return nullptr;
  std::uint8_t precision = 0;
  std::uint32_t n = 0;
  if (!CBinaryStream::ReadUInt8(in, precision) || !CBinaryStream::ReadUInt32(in, n)) return nullptr;
  if (precision > 1) {
    Fail(in);
    return nullptr;
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  if (!ReadPointArray(in, n, precision == 0, points)) return nullptr;
  vtkSmartPointer<vtkCellArray> arrays[4];
  const int arrayCount = withSurfaceCells ? 4 : 2;
  for (int a = 0; a < arrayCount; ++a) {
    arrays[a] = vtkSmartPointer<vtkCellArray>::New();
    if (!ReadCells(in, n, arrays[a])) return nullptr;
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetVerts(arrays[0]);
  mesh->SetLines(arrays[1]);
  if (withSurfaceCells) {
    mesh->SetPolys(arrays[2]);
    mesh->SetStrips(arrays[3]);
  }
  return mesh;
}

// This layout has no magic and no cell sizes, so only the counts, coordinates and ids can reveal
// damage.
vtkSmartPointer<vtkPolyData> ReadForeignBlock(std::istream& in) {
  std::uint32_t n = 0;
  if (!CBinaryStream::ReadUInt32(in, n)) return nullptr;
  auto points = vtkSmartPointer<vtkPoints>::New();
  if (!ReadPointArray(in, n, true, points)) return nullptr;
  std::uint32_t triangles = 0;
  if (!CBinaryStream::ReadUInt32(in, triangles)) return nullptr;
  if (!CBinaryStream::CountFits(in, triangles, 12)) {
    Fail(in);
    return nullptr;
  }
  std::vector<std::uint32_t> conn(static_cast<std::size_t>(triangles) * 3);
  if (!CBinaryStream::ReadUInt32Array(in, conn.data(), static_cast<std::int64_t>(conn.size()))) return nullptr;
  auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
  offsets->SetNumberOfValues(static_cast<vtkIdType>(triangles) + 1);
  // Every cell is a triangle, so the offsets follow from the count alone: two triangles give 0, 3,
  // 6.
  for (vtkIdType c = 0; c <= static_cast<vtkIdType>(triangles); ++c) offsets->SetValue(c, 3 * c);
  auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
  connectivity->SetNumberOfValues(static_cast<vtkIdType>(conn.size()));
  for (std::size_t k = 0; k < conn.size(); ++k) {
    if (conn[k] >= n) {
      Fail(in);
      return nullptr;
    }
    connectivity->SetValue(static_cast<vtkIdType>(k), conn[k]);
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->SetData(offsets, connectivity);
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

}  // namespace

// The result is the state of the stream after the last write, so it is also false when the stream
// had failed before the call. A null mesh takes 41 bytes: 4 of magic, 5 for the points' header and
// 8 for each of four empty cell arrays.
bool CPolydataMethods::WritepdInToFile(std::ostream& out, vtkPolyData* mesh, int layout) {
  if (layout != 0) return false;
  out.write(kMeshMagic, 4);
  WritePoints(out, mesh);
  WriteCells(out, mesh ? mesh->GetVerts() : nullptr);
  WriteCells(out, mesh ? mesh->GetLines() : nullptr);
  WriteCells(out, mesh ? mesh->GetPolys() : nullptr);
  WriteCells(out, mesh ? mesh->GetStrips() : nullptr);
  return static_cast<bool>(out);
}

// An unknown layout fails the stream without reading from it, so callers can detect it the same
// way as damaged data.
vtkSmartPointer<vtkPolyData> CPolydataMethods::ReadpdFromFile(std::istream& in, int layout) {
  if (layout == 0) return ReadOwnBlock(in, kMeshMagic, true);
  if (layout == 1) return ReadForeignBlock(in);
  in.setstate(std::ios::failbit);
  return nullptr;
}

// Polygons and strips of the input are not written and give no error.
bool CPolydataMethods::WriteLinepdInToFile(std::ostream& out, vtkPolyData* lines, int layout) {
  if (layout != 0) return false;
  out.write(kLineMagic, 4);
  WritePoints(out, lines);
  WriteCells(out, lines ? lines->GetVerts() : nullptr);
  WriteCells(out, lines ? lines->GetLines() : nullptr);
  return static_cast<bool>(out);
}

// Layout 1 has no polyline form, so it is refused here although ReadpdFromFile accepts it.
vtkSmartPointer<vtkPolyData> CPolydataMethods::ReadLinepdFromFile(std::istream& in, int layout) {
  if (layout == 0) return ReadOwnBlock(in, kLineMagic, false);
  in.setstate(std::ios::failbit);
  return nullptr;
}

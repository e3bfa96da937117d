#include "prepare/GumCuttingLineRecord.h"

#include <optional>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPLYReader.h>
#include <vtkPLYWriter.h>
#include <vtkPoints.h>

#include "prepare/WriterBytes.h"

namespace {

constexpr double kMaxCoordinate = 1e5;

void PutI32(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff));
}

void PutF64(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// A bounded little-endian reader over the record's bytes.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
  std::size_t Left() const { return m_bytes.size() - m_at; }
  bool I32(std::int32_t& v) {
    if (Left() < 4) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
      u |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
    m_at += 4;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool F64(double& v) {
    if (Left() < 8) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
      u |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
    m_at += 8;
    std::memcpy(&v, &u, 8);
    return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
  }
  bool Point(CVector3d& p) {
    double x, y, z;
    if (!F64(x) || !F64(y) || !F64(z)) return false;
    p = CVector3d(x, y, z);
    return true;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_at = 0;
};

// Bytes per element of a PLY scalar type, 0 for an unknown name.
int PlyTypeSize(const std::string& type) {
  if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
  if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
  if (type == "int" || type == "uint" || type == "float" || type == "int32" || type == "uint32" || type == "float32")
    return 4;
  if (type == "double" || type == "float64") return 8;
  return 0;
}

// The header's promise, checked against the bytes after it: each vertex at
// its fixed size, each face at least a count and three indices (binary) or
// each element at least two bytes (text).
bool PlyHeaderFits(const std::string& bytes) {
  const std::size_t end = bytes.find("end_header");
  if (bytes.compare(0, 4, "ply\n") != 0 && bytes.compare(0, 5, "ply\r\n") != 0) return false;
  if (end == std::string::npos || end > 64 * 1024) return false;
  std::size_t body = bytes.find('\n', end);
  if (body == std::string::npos) return false;
  ++body;
  std::istringstream header(bytes.substr(0, end));
  std::string line, format;
  long long vertices = -1, faces = -1;
  long long vertexSize = 0, faceMinSize = 0;
  std::string element;
  bool faceList = false;
  while (std::getline(header, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      words >> format;
    } else if (word == "element") {
      long long count = -1;
      words >> element >> count;
      if (!words || count < 0 || count > 100000000LL) return false;
      if (element == "vertex") {
        if (vertices >= 0) return false;
        vertices = count;
      } else if (element == "face") {
        if (faces >= 0) return false;
        faces = count;
      } else {
        return false;
      }
    } else if (word == "property") {
      std::string type;
      words >> type;
      if (type == "list") {
        std::string countType, itemType, name;
        words >> countType >> itemType >> name;
        const int c = PlyTypeSize(countType), i = PlyTypeSize(itemType);
        if (!words || c == 0 || i == 0 || element != "face" || faceList) return false;
        faceList = true;
        faceMinSize += c + 3 * i;
      } else {
        const int s = PlyTypeSize(type);
        if (s == 0) return false;
        (element == "vertex" ? vertexSize : faceMinSize) += s;
      }
    }
  }
  if (vertices < 0 || faces < 0 || (faces > 0 && !faceList)) return false;
  const long long left = static_cast<long long>(bytes.size() - body);
  if (format == "ascii") return 2 * (vertices + faces) <= left;
  if (format != "binary_little_endian" && format != "binary_big_endian") return false;
  return vertices * vertexSize + faces * faceMinSize <= left;
}

}  // namespace

std::string GumCuttingLineRecord::DatBytes(const std::vector<GumCuttingLinePoint>& points, vtkPoints* line,
                                           bool closed) {
  const bool full = closed && line;
  std::string out;
  PutI32(out, kFormat);
  PutI32(out, full ? static_cast<std::int32_t>(points.size()) : 0);
  PutI32(out, full ? static_cast<std::int32_t>(line->GetNumberOfPoints()) : 0);
  if (!full) return out;
  for (const GumCuttingLinePoint& p : points) {
    PutI32(out, p.isOnTheBoundary);
    for (int k = 0; k < 3; ++k) PutF64(out, p.position[k]);
  }
  for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
    const double* p = line->GetPoint(i);
    for (int k = 0; k < 3; ++k) PutF64(out, p[k]);
  }
  return out;
}

bool GumCuttingLineRecord::ParseDat(const std::string& bytes, GumCuttingLineRecord& out) {
  Reader in(bytes);
  std::int32_t format, n, m;
  if (!in.I32(format) || !in.I32(n) || !in.I32(m)) return false;
  if (format != kFormat || n < 0 || m < 0 || n > kMaxControlPoints || m > kMaxLinePoints) return false;
  if (static_cast<std::size_t>(n) * 28 + static_cast<std::size_t>(m) * 24 > in.Left()) return false;
  GumCuttingLineRecord record;
  record.controlPoints.resize(static_cast<std::size_t>(n));
  for (GumCuttingLinePoint& p : record.controlPoints) {
    std::int32_t flag;
    if (!in.I32(flag) || (flag != 0 && flag != 1) || !in.Point(p.position)) return false;
    p.isOnTheBoundary = flag;
  }
  record.linePoints.resize(static_cast<std::size_t>(m));
  for (CVector3d& p : record.linePoints)
    if (!in.Point(p)) return false;
  out = std::move(record);
  return true;
}

std::string GumCuttingLineRecord::PlyBytes(vtkPolyData* mesh) {
  auto writer = vtkSmartPointer<vtkPLYWriter>::New();
  writer->SetInputData(mesh);
  writer->SetFileTypeToBinary();
  writer->SetDataByteOrderToLittleEndian();
  // VTK 9.1's writer leaves its output string empty, and its file name must
  // end in ".ply": through a temporary file.
  const std::optional<std::string> bytes = BytesWrittenThrough(
      [&](const char* name) {
        writer->SetFileName(name);
        return writer->Write() == 1 && writer->GetErrorCode() == 0;
      },
      ".ply");
  return bytes ? *bytes : std::string();
}

vtkSmartPointer<vtkPolyData> GumCuttingLineRecord::ParsePly(const std::string& bytes) {
  if (!PlyHeaderFits(bytes)) return nullptr;
  auto reader = vtkSmartPointer<vtkPLYReader>::New();
  reader->ReadFromInputStringOn();
  reader->SetInputString(bytes);
  reader->Update();
  vtkPolyData* read = reader->GetOutput();
  if (!read || reader->GetErrorCode() != 0) return nullptr;
  const vtkIdType points = read->GetNumberOfPoints();
  for (vtkIdType i = 0; i < points; ++i) {
    const double* p = read->GetPoint(i);
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(p[k]) || std::abs(p[k]) > kMaxCoordinate) return nullptr;
  }
  if (read->GetNumberOfVerts() + read->GetNumberOfLines() + read->GetNumberOfStrips() > 0) return nullptr;
  auto it = vtk::TakeSmartPointer(read->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if (n != 3) return nullptr;
    for (vtkIdType k = 0; k < n; ++k)
      if (ids[k] < 0 || ids[k] >= points) return nullptr;
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(read->GetPoints());
  mesh->SetPolys(read->GetPolys());
  return mesh;
}

bool GumCuttingLineRecord::ReadFileBytes(const std::string& path, long long maxBytes, std::string& bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::u8path(path);
  if (!fs::is_regular_file(file, ec)) return false;
  const auto size = fs::file_size(file, ec);
  if (ec || static_cast<long long>(size) > maxBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return false;
  std::string read(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !in.read(&read[0], static_cast<std::streamsize>(size))) return false;
  bytes.swap(read);
  return true;
}

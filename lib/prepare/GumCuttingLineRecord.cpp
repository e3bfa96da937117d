/*
 * Turns a cutting line and its jaw mesh into bytes and back. DatBytes and ParseDat mirror each
 * other field by field, over the little-endian Put helpers and the Reader. PlyBytes leaves the
 * writing to VTK, while ParsePly lets ReadPlyHeader check the header against the size of the body
 * and then walks the body with PlyReader, property by property. Both parsers build a fresh object
 * and hand it over at the end, so refused input leaves nothing half filled.
 */
#include "prepare/GumCuttingLineRecord.h"

#include <optional>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPLYWriter.h>
#include <vtkPoints.h>

#include "prepare/WriterBytes.h"

namespace {

// Shared by both parsers, so the two formats accept the same range; the limit itself still passes.
constexpr double kMaxCoordinate = 1e5;

// Shifting the unsigned copy gives the same byte order on any host: 1 becomes 01 00 00 00 and -1
// becomes four ff bytes.
void PutI32(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff));
}

// Copies the bit pattern, so a value reads back exactly as it was, with no rounding through text.
void PutF64(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// A bounded little-endian reader over the record's bytes.
class Reader {
 public:
  // Holds a reference, so the string must outlive the reader.
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
  // Each read checks the room before it moves m_at, so m_at stays within the string and the
  // subtraction cannot wrap.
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
  // False means either too few bytes, with the position unmoved, or a value out of range, with its
  // eight bytes already consumed. A caller therefore has to give up on false and not try again.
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

// A PLY scalar type: its size in bytes and how to read it.
struct PlyType {
  int size = 0;
  char kind = 0;  // 'i' signed, 'u' unsigned, 'f' floating
};

// An unknown name gives size 0, which ReadPlyHeader takes as a reason to refuse the file.
PlyType PlyTypeOf(const std::string& type) {
  if (type == "char" || type == "int8") return {1, 'i'};
  if (type == "uchar" || type == "uint8") return {1, 'u'};
  if (type == "short" || type == "int16") return {2, 'i'};
  if (type == "ushort" || type == "uint16") return {2, 'u'};
  if (type == "int" || type == "int32") return {4, 'i'};
  if (type == "uint" || type == "uint32") return {4, 'u'};
  if (type == "float" || type == "float32") return {4, 'f'};
  if (type == "double" || type == "float64") return {8, 'f'};
  return {};
}

// For a list, type is that of the items and countType that of the count before them; a scalar
// leaves countType empty.
struct PlyProperty {
  std::string name;
  PlyType type;
  bool list = false;
  PlyType countType;
};

struct PlyHeader {
  bool bigEndian = false;
  // -1 means not seen yet, which is how a repeated element, or a face element ahead of the
  // vertices, is noticed.
  long long vertices = -1, faces = -1;
  std::vector<PlyProperty> vertexProperties, faceProperties;
  std::size_t body = 0;  // offset of the first element
};

// The header of a binary PLY file with a vertex and a face element (in
// that order), whose counts fit in the bytes after it: each vertex at its
// fixed size, each face at least its fixed part and three indices.
bool ReadPlyHeader(const std::string& bytes, PlyHeader& header) {
  if (bytes.compare(0, 4, "ply\n") != 0 && bytes.compare(0, 5, "ply\r\n") != 0) return false;
  const std::size_t end = bytes.find("end_header");
  if (end == std::string::npos || end > 64 * 1024) return false;
  const std::size_t newline = bytes.find('\n', end);
  if (newline == std::string::npos) return false;
  header.body = newline + 1;
  std::istringstream lines(bytes.substr(0, end));
  std::string line, format, element;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      words >> format;
    } else if (word == "element") {
      long long count = -1;
      words >> element >> count;
      // The cap also keeps the size products further down far from overflow, since a header of at
      // most 64 KiB can declare only small elements.
      if (!words || count < 0 || count > 100000000LL) return false;
      if (element == "vertex" && header.vertices < 0 && header.faces < 0) {
        header.vertices = count;
      } else if (element == "face" && header.vertices >= 0 && header.faces < 0) {
        header.faces = count;
      } else {
        return false;
      }
    } else if (word == "property") {
      PlyProperty property;
      std::string type;
      words >> type;
      if (type == "list") {
        std::string countType, itemType;
        words >> countType >> itemType;
        property.list = true;
        property.countType = PlyTypeOf(countType);
        property.type = PlyTypeOf(itemType);
        if (property.countType.kind == 'f' || property.type.kind == 'f') return false;
      } else {
        property.type = PlyTypeOf(type);
      }
      words >> property.name;
      if (!words || property.type.size == 0 || (property.list && property.countType.size == 0)) return false;
      // A property belongs to the element line before it. Lists are refused on vertices because
      // the size check counts on a fixed size for each vertex.
      if (element == "vertex" && header.faces < 0 && !property.list)
        header.vertexProperties.push_back(property);
      else if (element == "face")
        header.faceProperties.push_back(property);
      else
        return false;
    } else if (word != "comment" && word != "obj_info" && !word.empty() && word != "ply") {
      return false;
    }
  }
  if (format == "binary_big_endian")
    header.bigEndian = true;
  else if (format != "binary_little_endian")
    return false;  // text PLY is refused: the writer makes binary files
  if (header.vertices < 0 || header.faces < 0) return false;
  long long vertexSize = 0, faceSize = 0;
  int lists = 0;
  for (const PlyProperty& p : header.vertexProperties) vertexSize += p.type.size;
  for (const PlyProperty& p : header.faceProperties) {
    // A list counts as its count plus three items: a uchar count with int indices makes 1 + 3 * 4
    // = 13 bytes per face.
    faceSize += p.list ? p.countType.size + 3 * p.type.size : p.type.size;
    lists += p.list;
  }
  for (const char* axis : {"x", "y", "z"}) {
    int found = 0;
    for (const PlyProperty& p : header.vertexProperties) found += p.name == axis;
    if (found != 1) return false;
  }
  if (header.faces > 0 && lists != 1) return false;
  const long long left = static_cast<long long>(bytes.size() - header.body);
  // ParsePly allocates its points from the vertex count, and this bound ties that count to bytes
  // that exist. For example, 1000 vertices of 12 bytes and 2000 faces of 13 need 38000 bytes; more
  // may follow.
  return header.vertices * vertexSize + header.faces * faceSize <= left;
}

// A bounded reader of PLY binary values.
class PlyReader {
 public:
  PlyReader(const std::string& bytes, std::size_t at, bool bigEndian)
      : m_bytes(bytes), m_at(at), m_bigEndian(bigEndian) {}
  bool Value(const PlyType& type, double& value) {
    if (m_bytes.size() - m_at < static_cast<std::size_t>(type.size)) return false;
    // Filled with the least significant byte first for either file order, so the loop that builds
    // u need not know the order.
    unsigned char raw[8];
    for (int i = 0; i < type.size; ++i)
      raw[m_bigEndian ? type.size - 1 - i : i] = static_cast<unsigned char>(m_bytes[m_at + i]);
    m_at += static_cast<std::size_t>(type.size);
    std::uint64_t u = 0;
    for (int i = type.size - 1; i >= 0; --i) u = (u << 8) | raw[i];
    if (type.kind == 'f') {
      if (type.size == 4) {
        std::uint32_t bits = static_cast<std::uint32_t>(u);
        float f;
        std::memcpy(&f, &bits, 4);
        value = f;
      } else {
        std::memcpy(&value, &u, 8);
      }
    } else if (type.kind == 'u') {
      value = static_cast<double>(u);
    } else {
      // Moves the sign bit up to bit 63 and back down, which fills the upper bits with it: for one
      // byte the shift is 56, and ff gives -1 while 7f gives 127.
      const int shift = 64 - 8 * type.size;
      value = static_cast<double>(static_cast<std::int64_t>(u << shift) >> shift);
    }
    return true;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_at;
  bool m_bigEndian;
};

}  // namespace

std::string GumCuttingLineRecord::DatBytes(const std::vector<GumCuttingLinePoint>& points, vtkPoints* line,
                                           bool closed) {
  // A null line counts as open. A closed line with 2 control points and 10 line points takes 12 +
  // 2 * 28 + 10 * 24 = 308 bytes.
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
    // The pointer is good only until the next GetPoint call, so its three values are written at
    // once.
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
  // Has to come before the vectors are sized, so that the counts cannot allocate more than the
  // bytes could fill. A control point is a 4-byte flag and three doubles, 28 bytes; a line point
  // is 24.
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
  // An empty string is the sign of failure, so a caller must test for it before storing the
  // result.
  return bytes ? *bytes : std::string();
}

// Read by this reader, not VTK's: VTK 9.1's PLY reader frees memory twice on
// some damaged text files and follows face indices beyond its points.
vtkSmartPointer<vtkPolyData> GumCuttingLineRecord::ParsePly(const std::string& bytes) {
  PlyHeader header;
  if (!ReadPlyHeader(bytes, header)) return nullptr;
  PlyReader in(bytes, header.body, header.bigEndian);
  auto points = vtkSmartPointer<vtkPoints>::New();
  // Coordinates are held as float, so a file with double coordinates loses precision here.
  points->SetDataTypeToFloat();
  points->SetNumberOfPoints(static_cast<vtkIdType>(header.vertices));
  for (long long v = 0; v < header.vertices; ++v) {
    double p[3] = {0, 0, 0};
    for (const PlyProperty& property : header.vertexProperties) {
      double value;
      if (!in.Value(property.type, value)) return nullptr;
      // Other properties, such as normals, are still read to keep the position on the next value,
      // then dropped without a range check.
      const int axis = property.name == "x" ? 0 : property.name == "y" ? 1 : property.name == "z" ? 2 : -1;
      if (axis < 0) continue;
      if (!std::isfinite(value) || std::abs(value) > kMaxCoordinate) return nullptr;
      p[axis] = value;
    }
    points->SetPoint(static_cast<vtkIdType>(v), p);
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (long long f = 0; f < header.faces; ++f) {
    for (const PlyProperty& property : header.faceProperties) {
      double value;
      if (!property.list) {
        if (!in.Value(property.type, value)) return nullptr;
        continue;
      }
      if (!in.Value(property.countType, value) || value != 3) return nullptr;  // triangles only
      vtkIdType tri[3];
      for (vtkIdType& id : tri) {
        // The index types have at most 32 bits, which a double holds exactly, so the comparison is
        // exact. With 4 vertices the indices 0 to 3 pass and 4 is refused.
        if (!in.Value(property.type, value) || value < 0 || value >= static_cast<double>(header.vertices))
          return nullptr;
        id = static_cast<vtkIdType>(value);
      }
      polys->InsertNextCell(3, tri);
    }
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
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
  // A file that shrank after its size was taken gives a short read and is refused; bytes is
  // swapped in only after a full read.
  if (size > 0 && !in.read(&read[0], static_cast<std::streamsize>(size))) return false;
  bytes.swap(read);
  return true;
}

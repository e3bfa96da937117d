#pragma once

#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"
#include "prepare/GumCuttingLinePoint.h"

// The record of a jaw's gum cutting line, "record/GumCuttingLine_<jaw>.dat"
// and ".ply". The files come back from the server through data sync, so
// both readers take them as outside input.
//
// ".dat", little-endian, no padding, 12 + 28 N + 24 M bytes:
//   int32 format (1), int32 N control points, int32 M polyline points
//   (both 0 for a line that is not closed), N * (int32 isOnTheBoundary,
//   float64 x, y, z), M * (float64 x, y, z).
// The reader refuses another format, N > kMaxControlPoints,
// M > kMaxLinePoints, counts beyond the bytes there are, a flag other than
// 0 or 1 and a coordinate that is not finite or beyond 1e5; trailing bytes
// are ignored. On refusal the output is untouched.
//
// ".ply": the jaw mesh as vtkPLYWriter writes it (binary, either byte
// order). The reader is this class's own (VTK 9.1's frees memory twice on
// some damaged files and follows face indices beyond its points): the header
// must hold the "ply" magic, a binary format, a vertex element with one x, y
// and z and a face element with one index list, whose counts fit in the
// bytes after the header; every face is a triangle over the file's own
// points, every coordinate finite and within 1e5. Text PLY is refused.
class MOLVRALIB_API GumCuttingLineRecord {
 public:
  static constexpr int kFormat = 1;
  static constexpr int kMaxControlPoints = 10000;
  static constexpr int kMaxLinePoints = 1000000;
  // Files larger than this are refused before they are read.
  static constexpr long long kMaxPlyBytes = 512LL * 1024 * 1024;

  std::vector<GumCuttingLinePoint> controlPoints;
  std::vector<CVector3d> linePoints;

  // Bytes of the ".dat" record; an open line writes only the head.
  static std::string DatBytes(const std::vector<GumCuttingLinePoint>& points, vtkPoints* line, bool closed);
  static bool ParseDat(const std::string& bytes, GumCuttingLineRecord& out);

  static std::string PlyBytes(vtkPolyData* mesh);
  // The mesh of a ".ply" file's bytes, or null.
  static vtkSmartPointer<vtkPolyData> ParsePly(const std::string& bytes);

  // The whole file, or false when it is missing, unreadable or beyond maxBytes.
  static bool ReadFileBytes(const std::string& path, long long maxBytes, std::string& bytes);
};

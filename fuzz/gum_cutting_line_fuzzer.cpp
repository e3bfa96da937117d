// The gum cutting line's record readers on arbitrary bytes: the ".dat" line
// (FUZZ_KIND_dat: what it accepts writes back to the same bytes) and the
// ".ply" mesh as ReadGumCuttingLine takes it (FUZZ_KIND_ply: a mesh it gives
// has only triangles over its own, finite points).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "prepare/GumCuttingLineRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_KIND_dat)
  GumCuttingLineRecord record;
  if (!GumCuttingLineRecord::ParseDat(bytes, record)) return 0;
  auto line = vtkSmartPointer<vtkPoints>::New();
  line->SetDataTypeToDouble();
  for (const CVector3d& p : record.linePoints) line->InsertNextPoint(p[0], p[1], p[2]);
  const bool closed = !record.controlPoints.empty() || !record.linePoints.empty();
  const std::string again = GumCuttingLineRecord::DatBytes(record.controlPoints, line, closed);
  if (closed && bytes.compare(0, again.size(), again) != 0) std::abort();
#elif defined(FUZZ_KIND_ply)
  vtkSmartPointer<vtkPolyData> mesh = GumCuttingLineRecord::ParsePly(bytes);
  if (!mesh) return 0;
  const vtkIdType points = mesh->GetNumberOfPoints();
  for (vtkIdType i = 0; i < points; ++i)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(mesh->GetPoint(i)[k])) std::abort();
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if (n != 3) std::abort();
    for (vtkIdType k = 0; k < n; ++k)
      if (ids[k] < 0 || ids[k] >= points) std::abort();
  }
#endif
  return 0;
}

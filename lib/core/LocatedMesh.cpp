/*
 * Fills a mesh together with its two search structures, and compares two meshes by content. The
 * comparison goes from cheap to costly: null and identity, the point count, the point data, the
 * four cell arrays and last the attributes, ending at the first difference. Arrays are compared in
 * SameArray, which checks layout and name before it reads any bytes.
 */
#include "core/LocatedMesh.h"

#include <cstring>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellLocator.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>

void CopyIntoLocatedMesh(vtkPolyData* target, vtkPolyData* mesh, vtkPointLocator* pointLocator,
                         vtkCellLocator* cellLocator) {
  target->DeepCopy(mesh);
  pointLocator->SetDataSet(target);
  cellLocator->SetDataSet(target);
  // An empty mesh has nothing to sort into buckets, so the locators are then only pointed at the
  // target.
  if (target->GetNumberOfPoints() > 0) {
    pointLocator->BuildLocator();
    cellLocator->BuildLocator();
  }
}

namespace {

bool SameArray(vtkDataArray* a, vtkDataArray* b) {
  if (!a || !b) return !a && !b;
  if (a->GetDataType() != b->GetDataType() || a->GetNumberOfComponents() != b->GetNumberOfComponents() ||
      a->GetNumberOfTuples() != b->GetNumberOfTuples())
    return false;
  const char* na = a->GetName();
  const char* nb = b->GetName();
  if ((na == nullptr) != (nb == nullptr) || (na && std::strcmp(na, nb) != 0)) return false;
  const auto bytes = static_cast<std::size_t>(a->GetNumberOfValues()) * static_cast<std::size_t>(a->GetDataTypeSize());
  // Bitwise: 0.0 and -0.0 differ, while NaNs with the same bits match.
  return bytes == 0 || std::memcmp(a->GetVoidPointer(0), b->GetVoidPointer(0), bytes) == 0;
}

bool SameCells(vtkCellArray* a, vtkCellArray* b) {
  const vtkIdType na = a ? a->GetNumberOfCells() : 0;
  const vtkIdType nb = b ? b->GetNumberOfCells() : 0;
  if (na != nb) return false;
  // Equal counts are not enough: offsets 0,3,6 and 0,2,6 both describe two cells over six ids.
  return na == 0 || (SameArray(a->GetOffsetsArray(), b->GetOffsetsArray()) &&
                     SameArray(a->GetConnectivityArray(), b->GetConnectivityArray()));
}

bool SameAttributes(vtkDataSetAttributes* a, vtkDataSetAttributes* b) {
  if (a->GetNumberOfArrays() != b->GetNumberOfArrays()) return false;
  // Arrays are paired by index, so the same arrays in another order count as different.
  for (int k = 0; k < a->GetNumberOfArrays(); ++k)
    if (!SameArray(a->GetArray(k), b->GetArray(k))) return false;
  return true;
}

}  // namespace

bool SameMeshContent(vtkPolyData* a, vtkPolyData* b) {
  if (!a || !b) return false;
  if (a == b) return true;
  if (a->GetNumberOfPoints() != b->GetNumberOfPoints()) return false;
  // An empty mesh may have no points object, so the count is tested before GetPoints is followed.
  if (a->GetNumberOfPoints() > 0 && !SameArray(a->GetPoints()->GetData(), b->GetPoints()->GetData())) return false;
  return SameCells(a->GetVerts(), b->GetVerts()) && SameCells(a->GetLines(), b->GetLines()) &&
         SameCells(a->GetPolys(), b->GetPolys()) && SameCells(a->GetStrips(), b->GetStrips()) &&
         SameAttributes(a->GetPointData(), b->GetPointData()) && SameAttributes(a->GetCellData(), b->GetCellData());
}

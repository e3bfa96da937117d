#pragma once

// The cells of a cell array, walked with its iterator: unlike GetCell, it
// leaves the mesh's own caches alone.

#include <type_traits>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkSmartPointer.h>

// visit(n, ids) for each cell in order; a visit that returns false ends the
// walk, which then returns false. A null array has no cells.
template <typename Visit>
bool ForEachCell(vtkCellArray* cells, Visit visit) {
  if (!cells) return true;
  auto it = vtk::TakeSmartPointer(cells->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if constexpr (std::is_void_v<decltype(visit(n, ids))>) {
      visit(n, ids);
    } else if (!visit(n, ids)) {
      return false;
    }
  }
  return true;
}

#pragma once

#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

class vtkMatrix4x4;
class vtkPolyData;

namespace molvra {

// The rigid registration of `source` onto `target` that
// vtkIterativeClosestPointTransform computes with centroids matched first,
// rigid-body landmarks, at most 200 landmarks, `iterations` iterations and no
// mean-distance stop: the same matrix, bit for bit. Its closest points come
// from a tree of the target's cells; a point whose nearest cells tie (a
// shared edge, a flat cell) is asked of a VTK cell locator built as the
// registration builds it, so a tie goes the way VTK's own search goes.
// Null when either mesh has no points. Reads both meshes only; the target's
// cells are built if they were not.
MOLVRALIB_API vtkSmartPointer<vtkMatrix4x4> RigidClosestPointMatrix(vtkPolyData* source, vtkPolyData* target,
                                                                    int iterations);

// How many closest-point queries the last call on this thread made, and how
// many of them went to the VTK locator.
struct ClosestPointQueryCount {
  long queries = 0;
  long askedOfVtk = 0;
};
MOLVRALIB_API ClosestPointQueryCount LastClosestPointQueryCount();

}  // namespace molvra

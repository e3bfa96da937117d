#pragma once

#include <functional>
#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

// The steps that turn one jaw scan into a usable jaw surface, in the order
// MouthObject::LoadArchScans runs them.
namespace molvra::scan {

// Scans are bounded to this many cells before the repair passes.
constexpr vtkIdType kMaxScanCells = 300000;

// Seconds spent per step, summed over the passes.
struct ImportTimes {
  double read = 0;
  double bound = 0;
  double selfIntersections = 0;
  double repair = 0;
  double largestRegion = 0;
  double clean = 0;
  double decimation = 0;
};

// The repair operations of a pass (the geometry library's by default; one
// set per scan, as its passes share what the self-intersection removal found
// clean).
struct RepairSteps {
  std::function<void(vtkPolyData*)> removeSelfIntersections;
  std::function<bool(vtkPolyData*)> repair;
};
MOLVRALIB_API RepairSteps DefaultRepairSteps();

// Reads a binary or text STL file (UTF-8 path); a file of exactly 84 + 50
// bytes per counted triangle is binary, one that starts with "solid" and has
// "facet" or "endsolid" lines is text whatever bytes its name holds.
// Triangles with coordinates that are not finite or lie beyond 100 m are
// dropped and counted in `implausible`; a file that is no STL, or where most
// of the triangles are such, gives an empty mesh.
MOLVRALIB_API vtkSmartPointer<vtkPolyData> ReadScan(const std::string& path, ImportTimes* times = nullptr,
                                                    vtkIdType* implausible = nullptr);

// A new mesh of the scan, reduced to kMaxScanCells triangles by quadric-error
// edge collapse when it has more (CQuadricReduction; VTK's quadric
// decimation to about that many for a scan that is no oriented manifold); a
// copy otherwise.
MOLVRALIB_API vtkSmartPointer<vtkPolyData> BoundScanCells(vtkPolyData* scan, ImportTimes* times = nullptr);

// Two repair passes, and a third when the second one's repair reported a
// change: self-intersection removal, repair, largest connected region, point
// merging, and decimation back to targetCells when the pass left more (the
// region and merging filters are skipped on a mesh they would give back
// unchanged). Replaces mesh by the result; returns the number of passes run.
MOLVRALIB_API int RunRepairPasses(vtkSmartPointer<vtkPolyData>& mesh, vtkIdType targetCells,
                                  const RepairSteps& steps = DefaultRepairSteps(), ImportTimes* times = nullptr);

}  // namespace molvra::scan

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
// A scan with fewer triangles, or a bounding box whose longest side is
// shorter (mm), is no jaw (a tooth, a fragment, a test file) and is refused
// like an unreadable one.
constexpr vtkIdType kMinScanCells = 2000;
constexpr double kMinScanExtent = 20.0;
// Below this share of the scan's triangles in the kept region, the import
// tells the user how much of the scan was dropped.
constexpr double kKeptShareToReport = 0.9;

// Seconds spent per step, summed over the passes.
struct ImportTimes {
  double read = 0;
  double mend = 0;   // making a scan above the bound an oriented manifold, so that its reduction runs in slabs
  double bound = 0;  // the reduction, mending included
  double selfIntersections = 0;
  double repair = 0;
  double largestRegion = 0;
  double clean = 0;
  double closeHoles = 0;
  double decimation = 0;
};

// The repair operations of a pass (the geometry library's by default; one
// set per scan, as its passes share what the self-intersection removal found
// clean).
struct RepairSteps {
  // Returns the number of triangles removed.
  std::function<vtkIdType(vtkPolyData*)> removeSelfIntersections;
  std::function<bool(vtkPolyData*)> repair;
};
MOLVRALIB_API RepairSteps DefaultRepairSteps();

// What the repair passes did besides repairing.
struct RepairReport {
  // The share of the surface's triangles that the largest-region filters
  // kept, over all passes (1: it was one piece throughout).
  double keptShare = 1;
  // Holes the passes themselves made (by cutting out triangles) that were
  // closed again, and those that could not be.
  vtkIdType holesClosed = 0;
  vtkIdType holesLeftOpen = 0;
};

// Whether a read scan is large enough to be a jaw (kMinScanCells,
// kMinScanExtent).
MOLVRALIB_API bool IsJawSized(vtkPolyData* scan);

// Reads a binary or text STL file (UTF-8 path); a file of exactly 84 + 50
// bytes per counted triangle is binary, one that starts with "solid" and has
// "facet" or "endsolid" lines is text whatever bytes its name holds.
// Triangles with coordinates that are not finite or lie beyond 100 m are
// dropped and counted in `implausible`; a file that is no STL, or where most
// of the triangles are such, gives an empty mesh.
MOLVRALIB_API vtkSmartPointer<vtkPolyData> ReadScan(const std::string& path, ImportTimes* times = nullptr,
                                                    vtkIdType* implausible = nullptr);

// A new mesh of the scan with at most maxCells triangles when it has more (a
// copy otherwise): quadric-error edge collapse (CQuadricReduction, its border
// edges kept as they are with keepBorder). A mesh that is no oriented
// manifold is first made one (CQuadricReduction::ReduceMended: repeated faces
// kept once, pieces oriented, points split where fans meet; timed as
// `mend`); VTK's quadric decimation, tightened until it is within the budget,
// reduces what the edge collapse still cannot.
MOLVRALIB_API vtkSmartPointer<vtkPolyData> ReduceToAtMost(vtkPolyData* mesh, vtkIdType maxCells,
                                                          bool keepBorder = false, ImportTimes* times = nullptr);

// ReduceToAtMost(scan, kMaxScanCells).
MOLVRALIB_API vtkSmartPointer<vtkPolyData> BoundScanCells(vtkPolyData* scan, ImportTimes* times = nullptr);

// Two repair passes, and a third when the second one's repair reported a
// change: self-intersection removal, repair, largest connected region, point
// merging, closing of the holes the pass made (the border left is the one the
// pass started with), and reduction back to at most targetCells when the pass
// left more (the region and merging filters are skipped on a mesh they would
// give back unchanged). Replaces mesh by the result; returns the number of
// passes run.
MOLVRALIB_API int RunRepairPasses(vtkSmartPointer<vtkPolyData>& mesh, vtkIdType targetCells,
                                  const RepairSteps& steps = DefaultRepairSteps(), ImportTimes* times = nullptr,
                                  RepairReport* report = nullptr);

}  // namespace molvra::scan

#pragma once

#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

namespace molvra::test {

// Jaw scans generated in code for the scan import. The surface is an open,
// U-shaped band (a height field over a half ring, with a crown-like bump
// every tooth width) made of exactly `triangles` triangles; it is connected,
// manifold, consistently oriented and free of self-intersections. Its size is
// about 60 x 35 x 6 (mm).
vtkSmartPointer<vtkPolyData> MakeScanSurface(int triangles);

// The scan surface plus a separate small patch (about `islandTriangles`)
// floating beside it.
vtkSmartPointer<vtkPolyData> MakeTwoComponentScan(int triangles, int islandTriangles);

// The scan surface pierced by a small upright sheet (a double-shell artefact),
// so triangles of both cross each other.
vtkSmartPointer<vtkPolyData> MakeSelfIntersectingScan(int triangles);

// STL files of a mesh's triangles (binary or text), and a file of random
// bytes that is no STL at all.
void WriteStl(vtkPolyData* mesh, const std::string& path, bool binary = true);
void WriteGarbageFile(const std::string& path, int bytes, unsigned seed = 7);

// Independent checks of a repaired surface, on CGAL alone.
// Whether any two triangles cross or touch beyond a shared edge or corner, or
// any triangle is degenerate.
bool HasSelfIntersections(vtkPolyData* mesh);
// Whether the triangles form an edge- and vertex-manifold, consistently
// oriented surface.
bool IsOrientedManifold(vtkPolyData* mesh);
// Triangles whose corners are collinear (zero area).
int CountDegenerateTriangles(vtkPolyData* mesh);
// Pieces connected through shared points.
int CountRegions(vtkPolyData* mesh);

}  // namespace molvra::test

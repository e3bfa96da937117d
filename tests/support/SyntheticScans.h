#pragma once

#include <array>
#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

namespace molvra::test {

// Jaw scans generated in code for the scan import. The surface is an open,
// U-shaped band (a height field over a half ring, with a crown-like bump
// every tooth width) made of exactly `triangles` triangles; it is connected,
// manifold, consistently oriented and free of self-intersections. Its size is
// about 60 x 35 x 6 (mm).
vtkSmartPointer<vtkPolyData> MakeScanSurface(int triangles);

// Throws every third point of the mesh off by a normal jitter of `sigma` mm
// on each axis (seeded): folds all over it, the triangles still connected
// as they were.
void JitterEveryThirdPoint(vtkPolyData* mesh, double sigma, unsigned seed = 5);

// The scan surface plus a separate small patch (about `islandTriangles`)
// floating beside it.
vtkSmartPointer<vtkPolyData> MakeTwoComponentScan(int triangles, int islandTriangles);

// `pieces` copies of the scan surface of `triangles` each, side by side 80 mm
// apart along x: a scan that holds several jaws' worth of separate pieces.
vtkSmartPointer<vtkPolyData> MakeScanInPieces(int triangles, int pieces);

// The scan surface pierced by a small upright sheet (a double-shell artefact),
// so triangles of both cross each other.
vtkSmartPointer<vtkPolyData> MakeSelfIntersectingScan(int triangles);

// The scan surface with the defects scans bring, about `triangles` in all:
// spikes (points pulled 3 mm off the surface), an upright flap on one of its
// edges (an edge of three triangles), duplicate faces (every 500th triangle
// once more, every other copy turned), debris (small closed and open pieces
// floating beside it, a few of them touching it at one point), a hole and
// self-intersecting folds (points thrown off by three times the grid spacing
// in a few spots). No oriented manifold; the same mesh for the same count.
vtkSmartPointer<vtkPolyData> MakeDefectiveScan(int triangles);

// STL files of a mesh's triangles (binary or text), and a file of random
// bytes that is no STL at all.
void WriteStl(vtkPolyData* mesh, const std::string& path, bool binary = true);
void WriteGarbageFile(const std::string& path, int bytes, unsigned seed = 7);

// A binary STL assembled byte by byte: the 80-byte header starts with
// `header` (padded with spaces), the count is the true one, and the
// triangles listed in `implausible` get a corner at 1e30 mm.
void WriteBinaryStlBytes(vtkPolyData* mesh, const std::string& path, const std::string& header,
                         const std::vector<int>& implausible = {});
// A text STL whose solid name is the given bytes, in whatever encoding.
void WriteTextStlNamed(vtkPolyData* mesh, const std::string& path, const std::string& solidName);
// A flat 10 x 10 point patch (162 triangles, 0.25 mm apart near (11, 11, 12))
// whose coordinates are floats made of printable bytes, so that its binary
// STL, normals included, looks like text to a reader that guesses from the
// first bytes.
vtkSmartPointer<vtkPolyData> MakePrintableBytesPatch();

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

// The largest distance from `from` to the surface of `to`, sampled at the
// points, edge midpoints and triangle centres of `from` (CGAL's AABB tree).
double MaxDistanceToSurface(vtkPolyData* from, vtkPolyData* to);
// Points that lie exactly on another point (a crack between pieces shows so).
int CountCoincidentPoints(vtkPolyData* mesh);
// The border edges (edges of one triangle only), each as the places of its
// two ends, the lower end first, sorted: a border that can be compared across
// a renumbering of the points.
std::vector<std::array<double, 6>> BorderEdgePlaces(vtkPolyData* mesh);
// Closed loops of border edges (a jaw scan has one, round its open base).
int CountBorderLoops(vtkPolyData* mesh);

// The height of the scan surface's ground truth above (or below) a point:
// the point's z minus the generating height field at its place in the band.
// The distance to the true surface is at most this value's magnitude.
double HeightAboveScanSurface(const double point[3]);

}  // namespace molvra::test

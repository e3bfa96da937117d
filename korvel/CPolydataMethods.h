#pragma once

#include <iosfwd>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"
#include "korvel/ToothCollision.h"

class CMeshBorder;
class CSelfIntersectionMemory;
class vtkDoubleArray;
class vtkIdList;
class vtkLinearTransform;
class vtkPointLocator;
class vtkPoints;

// Meshes and polylines as self-delimiting binary blocks inside larger files.
//
// Layout 0 (written and read by this library), all fields little-endian:
//   magic      4 bytes  "KVPD" for a mesh block, "KVPL" for a polyline block
//   precision  u8       0: points stored as float32, 1: as float64 (the type
//                       of the mesh's points; other types are stored as float64)
//   points     u32 n, then n * (x, y, z)
//   cells      mesh block: vertices, lines, polygons, strips;
//              polyline block: vertices, lines. Each cell array is
//              u32 cellCount, u32 idCount, cellCount * u32 cell size,
//              idCount * u32 point ids (cell by cell)
// Points and cells read back exactly as written (point attributes such as
// normals are not stored). After a block the stream stands right behind it.
//
// Layout 1 (read only; mesh blocks of files that start with a "version 64"
// header, written by other programs): u32 point count, points as float32
// x, y, z, u32 triangle count, triangles as 3 * u32 point ids.
//
// Readers check every field, bound every count by the bytes left in the
// stream and every id by the point count, and refuse a coordinate that is not
// finite or beyond kMaxCoordinate in magnitude; on any failure they return
// null and leave the stream failed.
class KORVEL_API CPolydataMethods {
 public:
  // Largest coordinate magnitude a block may hold (millimetres): far beyond
  // any jaw, so only damage exceeds it.
  static constexpr double kMaxCoordinate = 1e5;

  // Writes a mesh block; layout must be 0 (else nothing is written and the
  // result is false). A null mesh is written as an empty block.
  static bool WritepdInToFile(std::ostream& out, vtkPolyData* mesh, int layout);
  static vtkSmartPointer<vtkPolyData> ReadpdFromFile(std::istream& in, int layout);

  static bool WriteLinepdInToFile(std::ostream& out, vtkPolyData* lines, int layout);
  static vtkSmartPointer<vtkPolyData> ReadLinepdFromFile(std::istream& in, int layout);

  // Deletes, in place, every triangle that crosses or touches another
  // triangle it shares no edge or corner with, and every degenerate triangle
  // (CGAL's self-intersection query). Repeated triangles (all copies) and
  // those that keep the rest from being an oriented manifold (as
  // RepairPolyDataNew would remove them) go first, so that CGAL's query runs
  // on its half-edge mesh. Other cells are kept. Returns the number of
  // triangles deleted. Multi-threaded where CGAL has TBB.
  static vtkIdType RemoveSelfIntersectionCells(vtkPolyData* mesh);
  // The same for one pass of a scan's repair; `memory` (may be null) carries
  // what the previous pass left clean, so that only triangles new since then
  // are checked when they are few.
  static vtkIdType RemoveSelfIntersectionCells(vtkPolyData* mesh, CSelfIntersectionMemory* memory);

  // Repairs the mesh in place into a triangle-only, consistently oriented,
  // edge- and vertex-manifold surface: merges coincident points, triangulates
  // polygons and strips, drops vertices and lines, degenerate and duplicate
  // triangles, removes triangles of non-manifold edges and vertices, collapses
  // zero-area triangles and fills small holes (perimeter up to 0.3 of the
  // piece's bounding-box diagonal, at most 500 edges) where the filling
  // crosses nothing. Returns whether the surface changed; when false the mesh
  // is left untouched.
  static bool RepairPolyDataNew(vtkPolyData* mesh);

  // A copy of the mesh's triangles made an oriented manifold without any
  // geometric test (a small part of RepairPolyDataNew's cost): triangles over
  // a repeated point go, triangles over the same three points (either way
  // round) are kept once, each piece is oriented the way most of its
  // triangles ran, and a point where fans of triangles meet only at that
  // point, or on an edge of more than two triangles, is split into copies at
  // one place (CGAL's soup orientation mends what that leaves). Points keep
  // their type; other cells and point attributes are not kept. Null when the
  // mesh has no triangles.
  static vtkSmartPointer<vtkPolyData> OrientedManifoldCopy(vtkPolyData* mesh);

  // Closes, in place, the holes of a manifold triangle mesh whose rims are
  // not the border `own` (the mesh's border before a repair): a rim of other
  // edges only is filled whole; a run of two or more other edges between
  // points of an own rim (where the repair cut into the mesh's border) is
  // filled together with the straight edge between the run's ends. Fillings
  // are CGAL's hole triangulations over the rim points (no new point, no edge
  // the mesh has already); one that crosses the surface is taken out with the
  // triangles it crosses (or, where it only folds onto itself, with the ring
  // of triangles around its rim) and the larger hole filled again, a few times
  // at most; one still crossing in the last round is left out. Returns the number of such holes closed (as they were
  // found); leftOpen (may be null) gets the number still open. A mesh that is
  // not triangles only or has edges of more than two triangles is left as it
  // is.
  static vtkIdType CloseHolesOutside(vtkPolyData* mesh, const CMeshBorder& own, vtkIdType* leftOpen = nullptr);

  // Signed distance between the two meshes placed by their (rigid)
  // transforms; null transforms are the identity. The rule of the result is
  // in ToothCollision.h. Each mesh's search tree is built on its first query
  // and kept while the mesh is unchanged; any number of threads may call this
  // at once, on the same meshes or on others, as long as no thread changes them.
  static ToothCollision distance_mesh_2_mesh(vtkPolyData* mesh1, vtkLinearTransform* transform1, vtkPolyData* mesh2,
                                             vtkLinearTransform* transform2);

  // Per-vertex form. values1 and values2 get one value per point of mesh 1
  // and of mesh 2 (points used by no triangle included): the distance from
  // the placed point to the closest point of the other placed surface,
  // negative when the point lies behind that surface by the rule of
  // ToothCollision.h (against the outward normal at the closest point, and
  // only inside the other mesh's bounding box). In kExact mode the record is
  // the plain form's, so its m_Distance is the smallest value over the
  // triangles' points. `direction` (from mesh 1's jaw towards mesh 2's) does not change
  // any value: the normal rule signs open crowns as it signs closed meshes.
  // kPenetration is for callers that keep only negative values: a point
  // that cannot be behind the other surface (outside its box, or in a group
  // of points in front of every part of it that can be closest) gets a
  // positive lower bound of its value instead of a query; every negative
  // value is exact mode's. The record is then the plain form's when the
  // meshes interpenetrate; otherwise m_Distance is a positive lower bound of
  // it, taken at the point that gives it (its closest point stands in for the
  // surface point, and the direction may be zero). A null or triangle-free mesh gives the default
  // record and empty arrays. Both meshes' trees are built in the call unless
  // PrepareDistanceTree built them before; then the call only reads, and any
  // number of threads may run it on the same meshes, each with its own arrays
  // and transforms whose matrices are up to date.
  enum class VertexValues { kExact, kPenetration };
  static ToothCollision distance_mesh_2_mesh(vtkPolyData* mesh1, vtkLinearTransform* transform1, vtkPolyData* mesh2,
                                             vtkLinearTransform* transform2, const CVector3d& direction,
                                             vtkDoubleArray* values1, vtkDoubleArray* values2,
                                             VertexValues mode = VertexValues::kExact);
  // Builds (or finds) the mesh's search tree now, on the calling thread.
  static void PrepareDistanceTree(vtkPolyData* mesh);

  // The rim through the boundary point `start`: ids receives the point ids
  // along the boundary edges (edges of one polygon only), start first, the
  // first step to the boundary neighbour most along `direction`, then on in
  // that sense without repeating a point. True when the walk came back to
  // start (a closed rim); ids are empty when start is on no boundary edge.
  // rimPoints (may be null) receives their positions. (Re)builds the mesh's
  // links, so not beside other threads using the mesh; the walk itself then
  // costs the rim's length, not the mesh's size.
  static bool FindPdBoundary(vtkPolyData* mesh, vtkIdType start, vtkIdList* ids, const CVector3d& direction,
                             vtkPoints* rimPoints);

  // A closed cutting line on the mesh through the loop's points in order:
  // each loop point goes to its nearest mesh point (through locator, built
  // over the mesh; null: the mesh's own search) and neighbouring ones are
  // joined by the shortest path along mesh edges. The result is one closed
  // polyline of mesh points (first point not repeated among the points) with
  // their ids in the point array "MeshPointIds"; count is its point count.
  // Fewer than three distinct loop points, or a loop over unconnected parts,
  // give an empty poly data and count 0.
  static vtkSmartPointer<vtkPolyData> CalcCuttingLine(vtkPoints* loop, vtkPolyData* mesh, vtkPointLocator* locator,
                                                      int& count);

  // Gives the mesh the int cell array "cellType": firstType for the polygons
  // reached from the first polygon without crossing the line (mesh edges
  // between consecutive line points, the last joined to the first, each
  // point taken as its nearest mesh point), secondType for all other cells;
  // swap exchanges the two. A line that cuts nothing leaves one part.
  static void MarkCellsTypeTwoPart(vtkPolyData* mesh, vtkPointLocator* locator, vtkPoints* line, int firstType,
                                   int secondType, bool swap);

  // RepairPolyDataNew, then, with keepLargestPart, only the connected part
  // with the most polygons stays (unused points dropped; point and cell
  // arrays are not kept then). Returns whether the mesh changed.
  static bool RepairPolyData(vtkPolyData* mesh, bool keepLargestPart);
};

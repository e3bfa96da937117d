#pragma once

// Building blocks shared by the two noise-removal stages. Every table here is
// indexed by element index and is void after the next garbage collection.

#include "tessmend/IRepair.h"

#include <vector>

namespace tessmend {

// Angle between the two face normals of each edge, -1 where there is none.
using EdgeAngleTable = std::vector<float>;
using FaceList = std::vector<int>;
using FaceMarks = std::vector<bool>;
using SmoothedPositions = OpenMesh::VPropHandleT<OpenMesh::Vec3f>;

// Cosine of the boundary corner (about 108 degrees) below which a corner counts
// as wide; compared in single precision, so a corner of exactly this cosine is wide.
constexpr float kWideCornerCosine = -0.309f;

// Sweeps in index order pass over deleted and hidden elements.
inline bool IsSkipped(const OpenMesh::Attributes::StatusInfo& status) { return status.deleted() || status.hidden(); }

bool IsBoundaryEdge(const TessmendMesh& mesh, TessmendMesh::EdgeHandle e);

// Below 10 faces the table is still sized to the edge count, all "no angle",
// so that readers never see a missing or stale entry.
void ComputeEdgeAngles(const TessmendMesh& mesh, EdgeAngleTable& angles);

// Recomputes the entries of the edges of the listed faces from the current face normals.
void UpdateEdgeAngles(const TessmendMesh& mesh, const FaceList& faces, EdgeAngleTable& angles);

// Appends unmarked faces with folded or sharp edges, both faces of sharp edges
// and the faces around vertices with more than two folded edges.
void CollectSpikeFaces(const TessmendMesh& mesh, const EdgeAngleTable& angles, double foldAngle, double sharpAngle,
                       FaceMarks& marks, FaceList& faces);

// Appends every face within two vertex rings of the listed faces.
void GrowTwoRings(const TessmendMesh& mesh, FaceList& faces, FaceMarks& marks);

// Target position of one vertex in the spike and sharp-edge smoothing.
OpenMesh::Vec3f SmoothedPosition(const TessmendMesh& mesh, TessmendMesh::VertexHandle v);

// Collapses (or deletes) every edge not longer than minEdgeLength, then
// collects garbage. Prints its progress line when something was collapsed, or
// always when alwaysReport is set. Returns the number of collapses.
int CollapseShortEdges(TessmendMesh& mesh, double minEdgeLength, bool alwaysReport);

// Repairs faces whose corner at a vertex is at least cornerAngle wide and whose
// height over the opposite edge is at most minEdgeLength; collects garbage.
// The stage-2 form reports each refused collapse and a closing line.
void FixCapTriangles(TessmendMesh& mesh, float cornerAngle, double minEdgeLength, bool stage2Report);

}  // namespace tessmend

#pragma once

#include "tessmend/NoiseTools.h"

namespace tessmend {

// Second noise-removal stage: removes small pieces and cuts out the smoothed
// neighbourhood of every sharp edge. Holes are left open. The mesh must carry
// vertex, edge and face status and face normals.
class SharpEdgeRemover {
 public:
  explicit SharpEdgeRemover(TessmendMesh& mesh) : mesh(mesh) {}
  SharpEdgeRemover(const SharpEdgeRemover&) = delete;
  SharpEdgeRemover& operator=(const SharpEdgeRemover&) = delete;

  TessmendMesh& mesh;
  double sharpAngle = 0.0;
  EdgeAngleTable edgeAngles;
  double minEdgeLength = 0.0;

  // Deletes the faces of pieces holding less than 'share' of the faces.
  // Returns the number of pieces when there are at least two, else 0.
  int RemoveSmallComponents(float share);
  void ComputeEdgeAngles();
  void RemoveSharpEdges();
  void SmoothSharpRegions(FaceList& faces, FaceMarks& marks);
  bool SharpSmoothStep(const FaceList& region, SmoothedPositions targets);
  int CollapseShortEdges();
  void FixCapTriangles(float cornerAngle);
};

}  // namespace tessmend

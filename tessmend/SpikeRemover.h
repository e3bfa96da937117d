#pragma once

#include "tessmend/InputScale.h"
#include "tessmend/NoiseTools.h"

namespace tessmend {

// First noise-removal stage: cuts spikes out of a scanned mesh, smooths what
// still looks spiky, and cleans the boundary. Holes are left open. The mesh must
// carry vertex, edge and face status and face normals.
class SpikeRemover {
 public:
  explicit SpikeRemover(TessmendMesh& mesh) : mesh(mesh) {}
  SpikeRemover(const SpikeRemover&) = delete;
  SpikeRemover& operator=(const SpikeRemover&) = delete;

  TessmendMesh& mesh;
  double sharpAngle = 0.0;
  double foldAngle = 0.0;
  double patchRadiusSq = 0.0;
  double minEdgeLength = 0.0;
  double targetEdgeLength = 0.0;
  // Bounds of the smoothing iterations: the local remesh splits no edge once
  // the mesh holds maxFaces faces (0: no bound), and no iteration starts
  // after the deadline.
  std::size_t maxFaces = 0;
  Clock::time_point deadline = Clock::time_point::max();
  std::vector<bool> faceFlags;

  void ComputeEdgeAngles(EdgeAngleTable& angles);
  void CollectSpikeFaces(const EdgeAngleTable& angles, FaceMarks& marks, FaceList& faces);
  void GrowTwoRings(FaceList& faces, FaceMarks& marks);
  void CutSpikes();
  // One pass over the boundary as it is on entry: sharp corners move inwards;
  // isolated vertices, vertices where boundary loops meet and vertices of
  // strips one triangle wide go with their faces, so at most one band of
  // faces along the boundary is lost.
  void CleanBoundary();

  void SmoothSpikes();
  int CollapseShortEdges();
  void FixCapTriangles(float cornerAngle);
  void PeelExposedFaces(FaceList& faces, FaceMarks& marks, const EdgeAngleTable& angles);
  bool SmoothSpikeFaces(FaceList& faces, EdgeAngleTable& angles);
  bool SmoothStep(const FaceList& faces, const EdgeAngleTable& angles, SmoothedPositions targets);
  OpenMesh::Vec3f SmoothedPosition(TessmendMesh::VertexHandle v);
  void RemeshSpikeEdges(const FaceList& faces);

 private:
  struct Stamps {
    std::vector<int> vertex;
    std::vector<int> edge;
    std::vector<int> face;
  };
  void TestPatch(TessmendMesh::FaceHandle f, Stamps& stamps, int candidate);
  void MarkShortLoops(const std::vector<TessmendMesh::EdgeHandle>& boundary, Stamps& stamps, int candidate);
};

}  // namespace tessmend

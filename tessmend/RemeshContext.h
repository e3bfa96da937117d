#pragma once

#include "tessmend/IRepair.h"

#include <flann/flann.hpp>

#include <memory>

namespace tessmend {

// One run of the neighbour-smoothing remesh. Owns the snapshot of the surface
// before the call and the nearest-vertex index over it; both go with the context.
class RemeshContext {
 public:
  explicit RemeshContext(TessmendMesh& mesh);
  ~RemeshContext();
  RemeshContext(const RemeshContext&) = delete;
  RemeshContext& operator=(const RemeshContext&) = delete;

  void Run();

  // Keeps only the largest edge-connected piece (ties keep the piece whose
  // first face comes first). Returns the number of pieces found.
  static int KeepLargestPiece(TessmendMesh& mesh);

 private:
  void SnapshotReference();
  void FlipTowardsDelaunay();
  void SmoothTangentially();
  void ProjectOntoReference();

  TessmendMesh& mesh_;
  std::unique_ptr<TessmendMesh> reference_;
  std::unique_ptr<flann::Index<flann::L2<float>>> index_;
};

}  // namespace tessmend

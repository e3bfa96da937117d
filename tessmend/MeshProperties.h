#pragma once

#include "tessmend/IRepair.h"

namespace tessmend {

// Requests edge, face and vertex status and face and vertex normals, and
// computes the normals.
void RequestAllProperties(TessmendMesh& mesh);

// Requests the status and normal properties a mesh lacks and remembers which,
// so that exactly those can be released again (vertex normals stay).
class RequestedProperties {
 public:
  explicit RequestedProperties(TessmendMesh& mesh);
  void ReleaseKeepingVertexNormals();

 private:
  TessmendMesh& mesh_;
  bool edgeStatus_ = false;
  bool faceStatus_ = false;
  bool vertexStatus_ = false;
  bool faceNormals_ = false;
};

}  // namespace tessmend

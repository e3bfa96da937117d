/*
 * Adds the status and normal attributes that deleting and angle steps rely on, either
 * unconditionally or with a record of what was missing. OpenMesh counts requests, so a release has
 * to pair with a request made here.
 */
#include "tessmend/MeshProperties.h"

namespace tessmend {

void RequestAllProperties(TessmendMesh& mesh) {
  mesh.request_edge_status();
  mesh.request_face_status();
  mesh.request_vertex_status();
  mesh.request_face_normals();
  mesh.request_vertex_normals();
  mesh.update_normals();
}

RequestedProperties::RequestedProperties(TessmendMesh& mesh) : mesh_(mesh) {
  if (!mesh_.has_edge_status()) {
    mesh_.request_edge_status();
    edgeStatus_ = true;
  }
  if (!mesh_.has_face_status()) {
    mesh_.request_face_status();
    faceStatus_ = true;
  }
  if (!mesh_.has_vertex_status()) {
    mesh_.request_vertex_status();
    vertexStatus_ = true;
  }
  if (!mesh_.has_face_normals()) {
    mesh_.request_face_normals();
    faceNormals_ = true;
  }
  // No flag is kept, because vertex normals are never released here.
  if (!mesh_.has_vertex_normals()) mesh_.request_vertex_normals();
}

void RequestedProperties::ReleaseKeepingVertexNormals() {
  if (edgeStatus_) mesh_.release_edge_status();
  if (faceStatus_) mesh_.release_face_status();
  if (vertexStatus_) mesh_.release_vertex_status();
  if (faceNormals_) mesh_.release_face_normals();
  // Clearing the flags makes a second call release nothing.
  edgeStatus_ = faceStatus_ = vertexStatus_ = faceNormals_ = false;
}

}  // namespace tessmend

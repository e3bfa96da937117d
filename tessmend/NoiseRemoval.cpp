/*
 * Runs noise removal on a mesh or on flat arrays. Both entries start the clock, measure the input
 * and refuse it before changing anything; then they move it towards the origin, run the stages and
 * move it back. If no face is left, the caller keeps the input. The spike stage works under a
 * deadline counted from entry, so the time spent on building and measuring is part of it.
 */
#include "tessmend/IRepair.h"

#include "tessmend/MeshProperties.h"
#include "tessmend/NoiseSettings.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <chrono>
#include <iterator>
#include <string>
#include <iostream>

namespace {

using tessmend::Clock;
using tessmend::InputScale;
using tessmend::SharpEdgeRemover;
using tessmend::SpikeRemover;

void RunStage1(TessmendMesh& mesh, const InputScale& scale, Clock::time_point start) {
  SpikeRemover spikes(mesh);
  tessmend::ApplyEntrySettings(spikes);
  // Must follow ApplyEntrySettings: both write targetEdgeLength, and the value derived from the
  // input has to win over the fixed one.
  tessmend::ApplyInputSettings(spikes, scale, start);
  spikes.CutSpikes();
  spikes.SmoothSpikes();
  spikes.CleanBoundary();
}

void RunMeshStages(TessmendMesh& mesh, const InputScale& scale, Clock::time_point start) {
  RunStage1(mesh, scale, start);
  // Created only once stage 1 is done, so the second stage starts from the mesh that stage left
  // behind.
  SharpEdgeRemover sharp(mesh);
  tessmend::ApplyEntrySettings(sharp);
  sharp.RemoveSmallComponents(tessmend::kSmallPieceShare);
  sharp.ComputeEdgeAngles();
  sharp.RemoveSharpEdges();
}

// Whether noise removal serves the input; when not, says why on the error
// output, and the caller gives the input back as it was.
bool Served(const InputScale& scale, const char* entry) {
  const std::string why = scale.WhyNotServed();
  if (why.empty()) return true;
  std::cerr << entry << ": not served, the mesh has " << why << "; it is returned unchanged" << std::endl;
  return false;
}

void ReportNothingLeft(const char* entry) {
  std::cerr << entry << ": nothing of the mesh would be left; it is returned unchanged" << std::endl;
}

size_t LiveFaces(const TessmendMesh& mesh) {
  return static_cast<size_t>(std::distance(mesh.faces_begin(), mesh.faces_end()));
}

// Runs both stages without the Served check and without the shift. The time printed leaves out
// reading the file but includes requesting the properties and measuring.
void RunDeveloperTest() {
  TessmendMesh mesh;
  OpenMesh::IO::read_mesh(mesh, "D:\\dump\\s0.stl");
  const auto start = std::chrono::steady_clock::now();
  tessmend::RequestAllProperties(mesh);
  std::cout << "start:" << std::endl;
  RunMeshStages(mesh, tessmend::MeasureInput(mesh), start);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "removehandles time:" << static_cast<float>(ms.count()) / 1000.0f << std::endl;
  OpenMesh::IO::write_mesh(mesh, "D:\\UpperJaw1.stl", OpenMesh::IO::Options(), 6);
}

}  // namespace

void IRepair::RemoveNoise(TessmendMesh& mesh, float) {
  const Clock::time_point start = Clock::now();
  const InputScale scale = tessmend::MeasureInput(mesh);
  if (!Served(scale, "IRepair::RemoveNoise")) return;
  // What the caller gets back when the stages would leave nothing.
  const TessmendMesh input = mesh;
  tessmend::MoveTowardsOrigin(mesh, scale.shift);
  tessmend::RequestedProperties requested(mesh);
  // Normals are computed after the move, from the coordinates the stages will see. Moving back
  // later changes no direction, so it calls for no second update.
  mesh.update_normals();
  RunMeshStages(mesh, scale, start);
  requested.ReleaseKeepingVertexNormals();
  tessmend::MoveBack(mesh, scale.shift);
  if (scale.faces > 0 && LiveFaces(mesh) == 0) {
    // The copy was taken before the shift and before the property requests, so this assignment
    // undoes both along with the stages' work.
    mesh = input;
    ReportNothingLeft("IRepair::RemoveNoise");
  }
}

void IRepairWarpper::RemoveNoise(std::vector<float>& coordinates, std::vector<int>& indices, bool stage1) {
  const Clock::time_point start = Clock::now();
  TessmendMesh mesh;
  // Leftover values are ignored: 7 floats make 2 vertices. Vertices that no triangle uses are
  // added too, so that vertex k keeps handle k and the incoming indices can serve directly as
  // handles.
  const size_t vertexCount = coordinates.size() / 3;
  for (size_t k = 0; k < vertexCount; ++k)
    mesh.add_vertex(OpenMesh::Vec3f(coordinates[3 * k], coordinates[3 * k + 1], coordinates[3 * k + 2]));
  const size_t triangleCount = indices.size() / 3;
  auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertexCount; };
  for (size_t t = 0; t < triangleCount; ++t) {
    const int a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
    if (a == b || b == c || a == c) continue;
    // Indices come from outside: a corner outside the vertex array drops the triangle.
    if (!valid(a) || !valid(b) || !valid(c)) continue;
    // OpenMesh refuses a face that would make an edge or vertex non-manifold. The returned handle
    // is not checked, so such a triangle is simply left out.
    mesh.add_face(TessmendMesh::VertexHandle(a), TessmendMesh::VertexHandle(b), TessmendMesh::VertexHandle(c));
  }
  const InputScale scale = tessmend::MeasureInput(mesh);
  // Neither vector has been written yet, so returning here hands back the input as it came.
  if (!Served(scale, "IRepairWarpper::RemoveNoise")) return;
  tessmend::MoveTowardsOrigin(mesh, scale.shift);
  tessmend::RequestAllProperties(mesh);
  if (stage1) RunStage1(mesh, scale, start);

  SharpEdgeRemover sharp(mesh);
  tessmend::ApplyEntrySettings(sharp);
  sharp.RemoveSmallComponents(tessmend::kSmallPieceShare);
  // This entry runs two steps that RunMeshStages does not, and runs them before the angles are
  // computed.
  sharp.CollapseShortEdges();
  sharp.FixCapTriangles(tessmend::kStage2CapCornerAngle);
  sharp.ComputeEdgeAngles();
  sharp.RemoveSharpEdges();
  // This test has to come before the vectors are cleared: they still hold the input, which is why
  // this entry needs no copy of the mesh.
  if (scale.faces > 0 && LiveFaces(mesh) == 0) {
    ReportNothingLeft("IRepairWarpper::RemoveNoise");
    return;
  }
  tessmend::MoveBack(mesh, scale.shift);

  coordinates.clear();
  indices.clear();
  for (auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    coordinates.insert(coordinates.end(), {p[0], p[1], p[2]});
  }
  for (auto f : mesh.faces())
    for (auto v : mesh.fv_range(f)) indices.push_back(v.idx());
}

void IRepair::Test() { RunDeveloperTest(); }

void IRepairWarpper::Test() { RunDeveloperTest(); }

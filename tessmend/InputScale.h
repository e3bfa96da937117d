#pragma once

#include "tessmend/IRepair.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tessmend {

// The stages' fixed settings (angles, the patch radius, the shortest edge)
// are made for a jaw scan: millimetres, a jaw's density, single precision.
// Noise removal measures its input first, refuses one it cannot serve, and
// sizes what depends on the input from it.

// Median edge lengths (mm) of the meshes served: from a dense lab scan to a
// strongly reduced intraoral one.
constexpr double kMinMedianEdge = 0.02;
constexpr double kMaxMedianEdge = 1.0;
// The local remesh aims at this share of the median edge (0.08 mm for the
// 0.1 mm scans the settings were made for).
constexpr double kTargetEdgeShare = 0.8;
// Float coordinates must resolve this share of the target length.
constexpr double kTargetResolution = 1.0 / 64.0;
// The output has at most this many times the input's faces.
constexpr std::size_t kMaxGrowth = 4;
// Time bound: this much per input face, and never less than the floor.
constexpr double kSecondsPerFace = 50e-6;
constexpr double kMinSeconds = 2.0;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers make these stages ten to thirty times slower; the bound
// stops runaway inputs, it is not meant to stop the instrumented build.
constexpr double kBuildSlowness = 30.0;
#else
constexpr double kBuildSlowness = 1.0;
#endif

using Clock = std::chrono::steady_clock;

struct InputScale {
  std::size_t faces = 0;
  double medianEdge = 0.0;         // over the edges of faces
  double largestCoordinate = 0.0;  // magnitude, over the vertices of faces
  bool finite = true;              // no vertex of a face has a coordinate that is not finite
  // For a mesh far from the origin (farther than its size), a place near its
  // middle that the stages work relative to, so that their single-precision
  // steps resolve it as they resolve a mesh at the origin: point minus shift
  // and back are exact (each coordinate lies within half to twice the
  // shift's). Zero on the axes where the mesh is not far.
  OpenMesh::Vec3f shift = OpenMesh::Vec3f(0.0f, 0.0f, 0.0f);

  // Empty when noise removal can serve the input, else why not, in one line.
  std::string WhyNotServed() const;
  double TargetEdgeLength() const { return kTargetEdgeShare * medianEdge; }
  std::size_t MaxFaces() const { return kMaxGrowth * faces; }
  Clock::time_point Deadline(Clock::time_point start) const;
};

InputScale MeasureInput(const TessmendMesh& mesh);

// Moves every vertex of a face by -shift (towards the origin) or back by
// +shift; vertices of no face stay where they are.
void MoveTowardsOrigin(TessmendMesh& mesh, const OpenMesh::Vec3f& shift);
void MoveBack(TessmendMesh& mesh, const OpenMesh::Vec3f& shift);

}  // namespace tessmend

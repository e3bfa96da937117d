/*
 * Measures a mesh, judges from the result whether noise removal can serve it, and derives the
 * shift and the time bound from the same numbers. MeasureInput fills an InputScale that
 * WhyNotServed and Deadline then read. The two move functions must be given the same shift, since
 * neither records whether the mesh is currently moved.
 */
#include "tessmend/InputScale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace tessmend {

namespace {

// The shift of one axis (see InputScale::shift), or 0.
float AxisShift(float low, float high) {
  // Halving before adding keeps the sum of two very large coordinates from overflowing.
  const float middle = 0.5f * low + 0.5f * high;
  const bool far = std::abs(middle) > high - low;
  // Example: 100 to 140 has middle 120 and size 40, and lies within 60 to 240, so the shift is
  // 120. For 10 to 50 the middle 30 is less than the size 40, so the shift is 0.
  const bool withinHalfToTwice =
      middle > 0 ? low >= 0.5f * middle && high <= 2.0f * middle : high <= 0.5f * middle && low >= 2.0f * middle;
  return far && withinHalfToTwice ? middle : 0.0f;
}

}  // namespace

InputScale MeasureInput(const TessmendMesh& mesh) {
  InputScale scale;
  std::vector<float> lengths;
  lengths.reserve(mesh.n_faces() * 3 / 2 + 1);
  OpenMesh::Vec3f low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
  for (auto f : mesh.faces()) {
    ++scale.faces;
    for (auto v : mesh.fv_range(f))
      for (int a = 0; a < 3; ++a) {
        const float c = mesh.point(v)[a];
        if (!std::isfinite(c)) scale.finite = false;
        scale.largestCoordinate = std::max(scale.largestCoordinate, static_cast<double>(std::abs(c)));
        low[a] = std::min(low[a], c);
        high[a] = std::max(high[a], c);
      }
  }
  // Returns before the median, because NaN lengths would break the ordering nth_element relies on.
  // The median and shift stay zero, and WhyNotServed tests finite before it looks at the median.
  if (!scale.finite) return scale;
  if (scale.faces > 0)
    for (int a = 0; a < 3; ++a) scale.shift[a] = AxisShift(low[a], high[a]);
  for (auto e : mesh.edges()) {
    const auto h = mesh.halfedge_handle(e, 0);
    if (mesh.face_handle(h).is_valid() || mesh.face_handle(mesh.opposite_halfedge_handle(h)).is_valid())
      lengths.push_back((mesh.point(mesh.to_vertex_handle(h)) - mesh.point(mesh.from_vertex_handle(h))).norm());
  }
  if (!lengths.empty()) {
    auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    // A partial sort is enough to place the median. For an even count it is the upper of the
    // middle two: of 4 lengths, the third smallest.
    std::nth_element(lengths.begin(), middle, lengths.end());
    scale.medianEdge = *middle;
  }
  return scale;
}

std::string InputScale::WhyNotServed() const {
  if (faces == 0) return std::string();  // nothing to judge, nothing to remove
  std::ostringstream why;
  if (!finite) {
    why << "coordinates that are not finite";
  } else if (!(medianEdge >= kMinMedianEdge && medianEdge <= kMaxMedianEdge)) {
    why << "a median edge of " << medianEdge << " mm, outside the " << kMinMedianEdge << " to " << kMaxMedianEdge
        << " mm of a jaw scan";
  } else {
    // The spacing of floats at the largest coordinate.
    const float largest = static_cast<float>(largestCoordinate);
    // Example: a 0.1 mm median gives a target of 0.08 mm and a limit of 0.00125 mm. Floats just
    // above 16384 are about 0.00195 apart, so such coordinates are refused.
    const double spacing =
        static_cast<double>(std::nextafter(largest, std::numeric_limits<float>::infinity()) - largest);
    if (spacing > kTargetResolution * TargetEdgeLength())
      why << "coordinates up to " << largestCoordinate << " mm, too far from the origin to resolve its " << medianEdge
          << " mm edges in single precision";
  }
  return why.str();
}

void MoveTowardsOrigin(TessmendMesh& mesh, const OpenMesh::Vec3f& shift) {
  if (shift == OpenMesh::Vec3f(0.0f, 0.0f, 0.0f)) return;
  for (auto v : mesh.vertices())
    if (!mesh.is_isolated(v)) mesh.set_point(v, mesh.point(v) - shift);
}

void MoveBack(TessmendMesh& mesh, const OpenMesh::Vec3f& shift) {
  if (shift == OpenMesh::Vec3f(0.0f, 0.0f, 0.0f)) return;
  for (auto v : mesh.vertices())
    if (!mesh.is_isolated(v)) mesh.set_point(v, mesh.point(v) + shift);
}

Clock::time_point InputScale::Deadline(Clock::time_point start) const {
  // With a slowness of 1, 100,000 faces get 5 s, and below 40,000 faces the floor of 2 s applies.
  const double seconds = kBuildSlowness * std::max(kMinSeconds, kSecondsPerFace * static_cast<double>(faces));
  return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace tessmend

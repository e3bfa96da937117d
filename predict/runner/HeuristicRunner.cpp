#include <vtkMath.h>

#include <algorithm>
#include <cmath>

#include "predict/runner/ModelRunner.h"

namespace landora {

namespace {

// Without a trained graph, the FA point and the long axis come from the
// occupancy grid and the crown's place in the orientation step's frame
// (incisors toward +z, the upper jaw toward +y, the arch around the y axis):
//  - long axis: of the three principal axes of the occupied voxels, the one
//    closest to the frame's vertical, turned toward the occlusal side (-y for
//    a crown above the frame's origin, +y below it);
//  - FA point: on the line through the crown's middle along that axis, at mid
//    height, walked out of the crown toward the facial side, which is the
//    horizontal direction away from the frame's y axis.
class HeuristicRunner : public ModelRunner {
 public:
  bool Run(const std::vector<float>& grid, int n, const GridBox& box, RunnerOutput& out, std::string& status) override {
    if (n <= 0 || grid.size() != static_cast<std::size_t>(n) * n * n) {
      status = "Invalid argument: the grid does not hold n^3 values";
      return false;
    }
    double spacing[3];
    for (int a = 0; a < 3; ++a) {
      spacing[a] = (box[2 * a + 1] - box[2 * a]) / n;
      if (!(spacing[a] > 0) || !std::isfinite(spacing[a])) {
        status = "Invalid argument: the box has no extent";
        return false;
      }
    }
    const auto centreOf = [&](int i, int j, int k, double p[3]) {
      p[0] = box[0] + (i + 0.5) * spacing[0];
      p[1] = box[2] + (j + 0.5) * spacing[1];
      p[2] = box[4] + (k + 0.5) * spacing[2];
    };

    // Mean and covariance of the occupied voxel centres.
    double count = 0, mean[3] = {0, 0, 0};
    double moment[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          if (grid[i + static_cast<std::size_t>(n) * (j + static_cast<std::size_t>(n) * k)] < 0.5f) continue;
          double p[3];
          centreOf(i, j, k, p);
          count += 1;
          for (int a = 0; a < 3; ++a) {
            mean[a] += p[a];
            for (int b = 0; b < 3; ++b) moment[a][b] += p[a] * p[b];
          }
        }
    if (count < 1) {
      status = "Invalid argument: the grid holds no occupied voxel";
      return false;
    }
    for (double& m : mean) m /= count;
    double covariance[3][3];
    double* rows[3] = {covariance[0], covariance[1], covariance[2]};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) covariance[a][b] = moment[a][b] / count - mean[a] * mean[b];
    double values[3], vectorStore[3][3];
    double* vectors[3] = {vectorStore[0], vectorStore[1], vectorStore[2]};
    vtkMath::Jacobi(rows, values, vectors);  // eigenvectors in the columns

    int vertical = 0;
    for (int c = 1; c < 3; ++c)
      if (std::abs(vectors[1][c]) > std::abs(vectors[1][vertical])) vertical = c;
    double axis[3] = {vectors[0][vertical], vectors[1][vertical], vectors[2][vertical]};
    const double boxMiddleY = 0.5 * (box[2] + box[3]);
    const double occlusal = boxMiddleY >= 0 ? -1.0 : 1.0;
    if (axis[1] * occlusal < 0)
      for (double& v : axis) v = -v;

    // Height range of the crown along the axis, and its middle.
    double low = 0, high = 0;
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          if (grid[i + static_cast<std::size_t>(n) * (j + static_cast<std::size_t>(n) * k)] < 0.5f) continue;
          double p[3];
          centreOf(i, j, k, p);
          const double t = (p[0] - mean[0]) * axis[0] + (p[1] - mean[1]) * axis[1] + (p[2] - mean[2]) * axis[2];
          low = std::min(low, t);
          high = std::max(high, t);
        }
    const double midT = 0.5 * (low + high);
    double start[3];
    for (int a = 0; a < 3; ++a) start[a] = mean[a] + midT * axis[a];

    // Facial: horizontally away from the frame's y axis. Not across the
    // axis: on a crown whose axis came out leaning, that walk ends down at
    // the crown's cut border instead of on the middle of its facial face.
    double facial[3] = {mean[0], 0.0, mean[2]};
    if (vtkMath::Normalize(facial) < 1e-9) {
      facial[0] = 0;
      facial[1] = 0;
      facial[2] = 1;
    }

    // Walk out of the crown in voxel steps; the last occupied voxel is the
    // facial surface at mid height. The caller snaps the point to the mesh.
    const double step = std::min({spacing[0], spacing[1], spacing[2]}) * 0.5;
    double point[3] = {start[0], start[1], start[2]};
    const double reach = std::sqrt((box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2]) +
                                   (box[5] - box[4]) * (box[5] - box[4]));
    for (double d = 0; d <= reach; d += step) {
      double p[3];
      int index[3];
      bool inside = true;
      for (int a = 0; a < 3; ++a) {
        p[a] = start[a] + d * facial[a];
        index[a] = static_cast<int>(std::floor((p[a] - box[2 * a]) / spacing[a]));
        if (index[a] < 0 || index[a] >= n) inside = false;
      }
      if (!inside) break;
      if (grid[index[0] + static_cast<std::size_t>(n) * (index[1] + static_cast<std::size_t>(n) * index[2])] >= 0.5f)
        std::copy(p, p + 3, point);
    }

    RunnerOutput result;
    for (int a = 0; a < 3; ++a) {
      result[a] = static_cast<float>((point[a] - box[2 * a]) / (box[2 * a + 1] - box[2 * a]));
      result[3 + a] = static_cast<float>(axis[a]);
    }
    for (float v : result)
      if (!std::isfinite(v)) {
        status = "Internal: non-finite estimate";
        return false;
      }
    out = result;
    status = "OK";
    return true;
  }

  std::string Backend() const override { return "heuristic"; }
};

}  // namespace

std::unique_ptr<ModelRunner> MakeHeuristicRunner() { return std::make_unique<HeuristicRunner>(); }

}  // namespace landora

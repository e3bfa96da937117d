#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace landora {

// Six values of one run: the FA point as fractions of the grid's box along x,
// y and z, then the long-axis direction (not necessarily of unit length).
using RunnerOutput = std::array<float, 6>;

// The box of the grid in case coordinates: xmin, xmax, ymin, ymax, zmin, zmax.
using GridBox = std::array<double, 6>;

// One loaded model behind a small interface, so that the predictors do not
// see which library runs it. A runner is used on one thread at a time.
class ModelRunner {
 public:
  virtual ~ModelRunner() = default;

  // Runs the model on an n x n x n occupancy grid (x fastest, then y, then
  // z). True with six finite values in `out`; false leaves `out` untouched.
  // `status` gets "OK" or the reason of the failure.
  virtual bool Run(const std::vector<float>& grid, int n, const GridBox& box, RunnerOutput& out,
                   std::string& status) = 0;

  // "heuristic" or "opencv-dnn".
  virtual std::string Backend() const = 0;
};

// The deterministic estimate from the grid and its box (see HeuristicRunner.h).
std::unique_ptr<ModelRunner> MakeHeuristicRunner();

// A frozen TensorFlow graph held in memory, run with OpenCV's dnn module.
// The bytes must have passed CheckGraphDef first. Null with `status` set when
// OpenCV refuses the graph.
std::unique_ptr<ModelRunner> MakeOpenCvDnnRunner(const std::string& graphBytes, const std::string& inputName,
                                                 const std::string& outputName, std::string& status);

}  // namespace landora

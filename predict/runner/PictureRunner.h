#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace landora {

// Side of the square tooth pictures the key-point models take.
constexpr int kPictureSide = 224;
constexpr std::size_t kPictureValues = static_cast<std::size_t>(kPictureSide) * kPictureSide * 3;

// Sixteen values of one run: eight (x, y) pairs as fractions of the picture
// side, x from the left edge, y from the top row.
using PictureOutput = std::array<float, 16>;

// One loaded key-point model. The picture is 224 x 224 x 3 floats, RGB 0-255,
// top row first. `fdi` names the tooth in the picture; only the heuristic
// reads it. True with sixteen finite values in `out`; false leaves `out`
// untouched, with the reason in `status`.
class PictureRunner {
 public:
  virtual ~PictureRunner() = default;
  virtual bool Run(const std::vector<float>& picture, int fdi, PictureOutput& out, std::string& status) = 0;
  // "heuristic" or "opencv-dnn".
  virtual std::string Backend() const = 0;
};

// Without a trained model: the crown's silhouette against the blue
// background, each slot answered inside the silhouette, towards its extreme
// in that slot's direction (the slot order of the key-point conversion).
std::unique_ptr<PictureRunner> MakePictureHeuristicRunner();

// A model file's bytes run with OpenCV's dnn module: an ONNX model when
// `onnx`, otherwise a frozen TensorFlow graph. Null with `status` set when
// OpenCV refuses it or its output does not hold sixteen values.
std::unique_ptr<PictureRunner> MakeOpenCvDnnPictureRunner(const std::string& bytes, bool onnx,
                                                          const std::string& inputName, const std::string& outputName,
                                                          std::string& status);

}  // namespace landora

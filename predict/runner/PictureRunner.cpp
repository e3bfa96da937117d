#include "predict/runner/PictureRunner.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cmath>
#include <limits>

#include "predict/runner/DnnOutput.h"

namespace landora {

namespace {

// Share of the way from the silhouette's centre to its extreme where a slot
// lies: on a dome-shaped crown that is within the top quarter of its height.
constexpr double kInward = 0.65;

// The picture's background is pure blue; anything else is crown.
bool IsCrown(const std::vector<float>& picture, int row, int column) {
  const std::size_t at = (static_cast<std::size_t>(row) * kPictureSide + column) * 3;
  return !(picture[at] < 40.f && picture[at + 1] < 40.f && picture[at + 2] > 200.f);
}

class PictureHeuristicRunner : public PictureRunner {
 public:
  bool Run(const std::vector<float>& picture, int fdi, PictureOutput& out, std::string& status) override {
    if (picture.size() != kPictureValues) {
      status = "Invalid argument: the picture does not hold 224 x 224 x 3 values";
      return false;
    }
    const int quadrant = fdi / 10;
    if (quadrant < 1 || quadrant > 4 || fdi % 10 < 1 || fdi % 10 > 8) {
      status = "Invalid argument: no FDI number for the picture";
      return false;
    }
    // The picture's x runs along the tooth frame's first axis and its rows
    // along the second: mesial is +x in quadrants 1 and 3, lip is +y (down).
    const double mesial = (quadrant == 1 || quadrant == 3) ? 1.0 : -1.0;
    const double front = (quadrant == 1 || quadrant == 4) ? 1.0 : -1.0;  // slot 0 is mesial there
    const double dirs[8][2] = {
        {front * mesial, 0}, {-front * mesial, 0}, {0, -1}, {0, 1}, {front * mesial, -1}, {-front * mesial, -1},
        {front * mesial, 1}, {-front * mesial, 1}};
    double best[8];
    int where[8][2];
    for (int j = 0; j < 8; ++j) best[j] = -std::numeric_limits<double>::infinity();
    double sumColumn = 0, sumRow = 0;
    std::size_t count = 0;
    for (int row = 0; row < kPictureSide; ++row)
      for (int column = 0; column < kPictureSide; ++column) {
        if (!IsCrown(picture, row, column)) continue;
        sumColumn += column + 0.5;
        sumRow += row + 0.5;
        ++count;
        for (int j = 0; j < 8; ++j) {
          const double score = dirs[j][0] * column + dirs[j][1] * row;
          if (score > best[j]) {
            best[j] = score;
            where[j][0] = column;
            where[j][1] = row;
          }
        }
      }
    if (!count) {
      status = "Invalid argument: no crown in the picture";
      return false;
    }
    // Seen from the biting end, the outline is where the crown is widest,
    // which is at the gum; cusps, ridges and contacts lie inside it. Each slot
    // is taken part of the way from the silhouette's centre to its extreme.
    const double cx = sumColumn / count, cy = sumRow / count;
    for (int j = 0; j < 8; ++j) {
      const double x = cx + kInward * (where[j][0] + 0.5 - cx), y = cy + kInward * (where[j][1] + 0.5 - cy);
      out[2 * j] = static_cast<float>(x / kPictureSide);
      out[2 * j + 1] = static_cast<float>(y / kPictureSide);
    }
    status = "OK";
    return true;
  }

  std::string Backend() const override { return "heuristic"; }
};

class OpenCvDnnPictureRunner : public PictureRunner {
 public:
  OpenCvDnnPictureRunner(cv::dnn::Net net, bool onnx, std::string input, std::string output)
      : m_net(std::move(net)), m_onnx(onnx), m_input(std::move(input)), m_output(std::move(output)) {}

  bool Run(const std::vector<float>& picture, int, PictureOutput& out, std::string& status) override {
    if (picture.size() != kPictureValues) {
      status = "Invalid argument: the picture does not hold 224 x 224 x 3 values";
      return false;
    }
    try {
      // The models take NHWC; OpenCV's TensorFlow importer wants its blob in
      // NCHW and turns it back itself.
      cv::Mat blob;
      if (m_onnx) {
        const int shape[] = {1, kPictureSide, kPictureSide, 3};
        blob = cv::Mat(4, shape, CV_32F, const_cast<float*>(picture.data()));
      } else {
        const cv::Mat hwc(kPictureSide, kPictureSide, CV_32FC3, const_cast<float*>(picture.data()));
        blob = cv::dnn::blobFromImage(hwc);
      }
      if (m_onnx || m_input.empty())
        m_net.setInput(blob);
      else
        m_net.setInput(blob, m_input);
      const cv::Mat result = m_net.forward(DnnOutputLayer(m_net, m_output));
      PictureOutput values;
      if (!ReadDnnValues(result, values.size(), true, "Internal: the output does not hold sixteen float values",
                         values.data(), status))
        return false;
      out = values;
      return true;
    } catch (const cv::Exception& e) {
      status = std::string("Internal: ") + e.what();
      return false;
    }
  }

  std::string Backend() const override { return "opencv-dnn"; }

 private:
  cv::dnn::Net m_net;
  bool m_onnx;
  std::string m_input;
  std::string m_output;
};

}  // namespace

std::unique_ptr<PictureRunner> MakePictureHeuristicRunner() { return std::make_unique<PictureHeuristicRunner>(); }

std::unique_ptr<PictureRunner> MakeOpenCvDnnPictureRunner(const std::string& bytes, bool onnx,
                                                          const std::string& inputName, const std::string& outputName,
                                                          std::string& status) {
  try {
    cv::dnn::Net net = onnx ? cv::dnn::readNetFromONNX(bytes.data(), bytes.size())
                            : cv::dnn::readNetFromTensorflow(bytes.data(), bytes.size());
    if (net.empty()) {
      status = "Invalid argument: OpenCV made no network of the model";
      return nullptr;
    }
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    status = "OK";
    return std::make_unique<OpenCvDnnPictureRunner>(std::move(net), onnx, inputName, outputName);
  } catch (const cv::Exception& e) {
    status = std::string("Invalid argument: ") + e.what();
    return nullptr;
  }
}

}  // namespace landora

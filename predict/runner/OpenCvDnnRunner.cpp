/*
 * Runs a TensorFlow graph on a voxel grid with OpenCV's dnn module on the CPU. The factory loads
 * the network and sets its backend and target before wrapping it in a runner; each Run then sets
 * the input, runs forward and reads the values out. OpenCV exceptions are caught in both places
 * and turned into status text.
 */
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cmath>

#include "predict/runner/DnnOutput.h"
#include "predict/runner/ModelRunner.h"

namespace landora {

namespace {

// The grid goes in as one {1, 1, n, n, n} blob (batch, channel, z, y, x),
// which is the grid's own memory order.
class OpenCvDnnRunner : public ModelRunner {
 public:
  OpenCvDnnRunner(cv::dnn::Net net, std::string input, std::string output)
      : m_net(std::move(net)), m_input(std::move(input)), m_output(std::move(output)) {}

  // Setting the input and running forward change the shared network, so one runner must not serve
  // two threads at once.
  bool Run(const std::vector<float>& grid, int n, const GridBox&, RunnerOutput& out, std::string& status) override {
    // The cast makes the whole product std::size_t, so a large n does not overflow int. Negative n
    // has to be excluded first, as it would convert to a huge number.
    if (n <= 0 || grid.size() != static_cast<std::size_t>(n) * n * n) {
      status = "Invalid argument: the grid does not hold n^3 values";
      return false;
    }
    try {
      const int shape[] = {1, 1, n, n, n};
      // This Mat is only a header over the grid's memory, with no copy made here; the constructor
      // wants a non-const pointer, hence the cast.
      cv::Mat blob(5, shape, CV_32F, const_cast<float*>(grid.data()));
      m_net.setInput(blob, m_input);
      const cv::Mat result = m_net.forward(DnnOutputLayer(m_net, m_output));
      // Filled apart from `out`, so a failed read leaves the caller's values as they were.
      RunnerOutput values;
      if (!ReadDnnValues(result, values.size(), false, "Internal: the output holds fewer than six float values",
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
  std::string m_input;
  std::string m_output;
};

}  // namespace

std::unique_ptr<ModelRunner> MakeOpenCvDnnRunner(const std::string& graphBytes, const std::string& inputName,
                                                 const std::string& outputName, std::string& status) {
  try {
    cv::dnn::Net net = cv::dnn::readNetFromTensorflow(graphBytes.data(), graphBytes.size());
    if (net.empty()) {
      status = "Invalid argument: OpenCV made no network of the graph";
      return nullptr;
    }
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    status = "OK";
    return std::make_unique<OpenCvDnnRunner>(std::move(net), inputName, outputName);
  } catch (const cv::Exception& e) {
    status = std::string("Invalid argument: ") + e.what();
    return nullptr;
  }
}

}  // namespace landora

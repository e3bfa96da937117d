#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace landora {

// The layer a run asks for: the named output when the net has it, else the
// net's sole unconnected layer (the importers fold a bias Add into the layer
// before it, which keeps its own name); otherwise the name, so that forward()
// reports the missing layer.
inline std::string DnnOutputLayer(const cv::dnn::Net& net, const std::string& name) {
  if (!name.empty() && net.getLayerId(name) >= 0) return name;
  const std::vector<std::string> outputs = net.getUnconnectedOutLayersNames();
  if (outputs.size() == 1) return outputs[0];
  return name;
}

// The first `count` values of a forward() result, each finite; `tooFew` is the
// status when the result holds other than floats or too few of them.
inline bool ReadDnnValues(const cv::Mat& result, std::size_t count, bool exactCount, const char* tooFew, float* out,
                          std::string& status) {
  const std::size_t held = result.total() * result.channels();
  if (result.depth() != CV_32F || held < count || (exactCount && held != count)) {
    status = tooFew;
    return false;
  }
  const cv::Mat flat = result.isContinuous() ? result : result.clone();
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = flat.ptr<float>()[i];
    if (!std::isfinite(out[i])) {
      status = "Internal: the output holds a non-finite value";
      return false;
    }
  }
  status = "OK";
  return true;
}

}  // namespace landora

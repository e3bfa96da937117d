#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}
namespace landora {
class PictureRunner;
}

// Runs the ten key-point models on pictures of single teeth: eight 2-D points
// per picture, in picture pixels, collected in one value
// {"code": true, "data": [[x, y, k], ...]}. Each model folder under the root
// may hold "model.onnx" or "frozen_graph.pb"; a folder with neither runs the
// deterministic heuristic. Used on one thread at a time.
class KeyPointPredictor {
 public:
  // `modelRoot` ends in a separator.
  explicit KeyPointPredictor(const std::string& modelRoot);
  ~KeyPointPredictor();

  static constexpr int kModelCount = 10;
  static const char* ModelFolder(int index);
  static const char* InputOperation(int index);
  // The first table text found anywhere in the path decides; -1 for none.
  static int ModelIndexOfPath(const std::string& path);

  // The list is consumed.
  Json::Value Predict(std::vector<std::string>& images);
  void PredictPicture(const std::string& path, int modelIndex, Json::Value& result);
  // False, with the buffer zeroed, when the picture is unreadable or not 224 x 224 x 3.
  static bool ReadPicture(const std::string& path, std::vector<float>& buffer);
  // Sixteen values in pixels; false when the slot is unloaded or the run failed.
  bool RunModel(int modelIndex, const std::vector<float>& input, std::vector<float>& output, int fdi);

  // "heuristic", "opencv-dnn" or "" for an unloaded slot.
  std::string Backend(int modelIndex) const;
  const std::string& Status(int modelIndex) const { return m_status[modelIndex]; }

 private:
  void LoadModel(int index, const std::string& path);

  std::vector<std::unique_ptr<landora::PictureRunner>> m_runners;
  std::vector<std::string> m_status;
};

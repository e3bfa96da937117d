/*
 * Predicts eight key points for each tooth picture with one of several models. The constructor
 * fills a slot per model with a runner, or leaves it empty with a status text. Predict chooses the
 * slot from the picture's path, then PredictPicture reads the pixels, runs the slot and appends
 * eight entries to "data" in the result. Model numbers tie everything together: kModels, NameRule,
 * m_runners and m_status all use the same index.
 */
#include "ai/KeyPointPredictor.h"

#include <json/json.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkImageReader2.h>
#include <vtkJPEGReader.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkSmartPointer.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "predict/runner/GraphDefCheck.h"
#include "predict/runner/OnnxCheck.h"
#include "predict/runner/PictureRunner.h"

namespace fs = std::filesystem;

namespace {

struct ModelRow {
  const char* folder;
  const char* input;
};

// The row number is the model number that NameRule returns, so the two tables must change
// together. The input name goes both to the graph check and to the OpenCV runner.
const ModelRow kModels[KeyPointPredictor::kModelCount] = {
    {"model_up12", "serving_default_input_8"},   {"model_down12", "serving_default_input_16"},
    {"model_left3", "serving_default_input_4"},  {"model_right3", "serving_default_input_4"},
    {"model_up4", "serving_default_input_4"},    {"model_down4", "serving_default_input_12"},
    {"model_up5", "serving_default_input_8"},    {"model_down5", "serving_default_input_16"},
    {"model_up678", "serving_default_input_28"}, {"model_down678", "serving_default_input_32"},
};

const char kOutputOperation[] = "StatefulPartitionedCall";

struct NameRow {
  std::vector<const char*> texts;
  int model;
};

// Each of the 32 FDI numbers stands in exactly one row, so row order matters only for a path that
// contains several of the texts. The table is built on first use.
const std::vector<NameRow>& NameRule() {
  static const std::vector<NameRow> rows = {
      {{"16.jpg", "17.jpg", "18.jpg", "26.jpg", "27.jpg", "28.jpg"}, 8},
      {{"36.jpg", "37.jpg", "38.jpg", "46.jpg", "47.jpg", "48.jpg"}, 9},
      {{"14.jpg", "24.jpg"}, 4},
      {{"34.jpg", "44.jpg"}, 5},
      {{"15.jpg", "25.jpg"}, 6},
      {{"35.jpg", "45.jpg"}, 7},
      {{"11.jpg", "12.jpg", "21.jpg", "22.jpg"}, 0},
      {{"31.jpg", "32.jpg", "41.jpg", "42.jpg"}, 1},
      {{"13.jpg", "43.jpg"}, 2},
      {{"33.jpg", "23.jpg"}, 3},
  };
  return rows;
}

// The FDI number in front of ".jpg" at the end of the file name; 0 for none.
int FdiOfPath(const std::string& path) {
  const std::string suffix = ".jpg";
  // The two extra characters make the digit reads below valid. "case/16.jpg" gives 16, while
  // "19.jpg" gives 0 because units stop at 8. The suffix is case-sensitive.
  if (path.size() < suffix.size() + 2 || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const char tens = path[path.size() - 6], units = path[path.size() - 5];
  if (tens < '1' || tens > '4' || units < '1' || units > '8') return 0;
  return (tens - '0') * 10 + (units - '0');
}

bool IsFile(const std::string& path) {
  std::error_code error;
  // The error_code overload makes a missing file a plain false instead of an exception.
  return fs::is_regular_file(fs::u8path(path), error);
}

}  // namespace

KeyPointPredictor::KeyPointPredictor(const std::string& modelRoot) : m_runners(kModelCount), m_status(kModelCount) {
  for (int i = 0; i < kModelCount; ++i) {
    // The folder name is appended as it is, so modelRoot must end in a separator.
    const std::string path = modelRoot + kModels[i].folder;
    std::printf("%s\n", path.c_str());
    LoadModel(i, path);
  }
}

KeyPointPredictor::~KeyPointPredictor() = default;

const char* KeyPointPredictor::ModelFolder(int index) {
  return index >= 0 && index < kModelCount ? kModels[index].folder : "";
}

const char* KeyPointPredictor::InputOperation(int index) {
  return index >= 0 && index < kModelCount ? kModels[index].input : "";
}

// The text may stand anywhere in the path, folders included, and the first matching row wins.
// "a/14.jpg" gives 4, the model_up4 slot; a path with no match gives -1.
int KeyPointPredictor::ModelIndexOfPath(const std::string& path) {
  for (const NameRow& row : NameRule())
    for (const char* text : row.texts)
      if (path.find(text) != std::string::npos) return row.model;
  return -1;
}

void KeyPointPredictor::LoadModel(int index, const std::string& path) {
  const std::string onnx = path + "/model.onnx", graph = path + "/frozen_graph.pb";
  std::string bytes, error;
  // A model file on disk commits the slot to it: if it fails to load or check, the slot stays
  // empty and the heuristic is not used in its place. With both files present the ONNX one is
  // taken.
  if (IsFile(onnx) || IsFile(graph)) {
    const bool isOnnx = IsFile(onnx);
    const std::string file = isOnnx ? onnx : graph;
    std::unique_ptr<landora::PictureRunner> runner;
    // The steps run from cheap to costly, and the bytes reach OpenCV only after the size limit and
    // the structure check have passed. Each failing branch leaves runner null and its reason in
    // m_status.
    if (!landora::ReadModelFile(file, landora::kMaxModelFileBytes, bytes, error)) {
      m_status[index] = error;
    } else if (isOnnx && !landora::CheckOnnxModel(bytes, {1, 224, 224, 3}, 16, error)) {
      m_status[index] = error;
    } else if (!isOnnx && !landora::CheckGraphDef(bytes, {kModels[index].input}, error)) {
      m_status[index] = error;
    } else {
      runner =
          landora::MakeOpenCvDnnPictureRunner(bytes, isOnnx, kModels[index].input, kOutputOperation, m_status[index]);
      // A frozen graph states no shapes the walk could check: one run on a
      // blank picture must give the sixteen values before the slot is used.
      landora::PictureOutput probe;
      if (runner && !runner->Run(std::vector<float>(landora::kPictureValues, 0.f), 0, probe, m_status[index]))
        runner.reset();
    }
    // Moves a null pointer in after a failure, which is how RunModel and Backend recognise an
    // unusable slot.
    m_runners[index] = std::move(runner);
  } else {
    // Reached only when neither model file exists; the slot then works without one and reports
    // "OK".
    m_runners[index] = landora::MakePictureHeuristicRunner();
    m_status[index] = "OK";
  }
  if (m_runners[index]) {
    std::printf("%s backend: %s\n", kModels[index].folder, m_runners[index]->Backend().c_str());
    std::printf("Session is OK\n");
  } else {
    std::printf("%s", m_status[index].c_str());
    std::printf("\n");
  }
}

std::string KeyPointPredictor::Backend(int modelIndex) const {
  if (modelIndex < 0 || modelIndex >= kModelCount || !m_runners[modelIndex]) return std::string();
  return m_runners[modelIndex]->Backend();
}

Json::Value KeyPointPredictor::Predict(std::vector<std::string>& images) {
  Json::Value result;
  // Stays true even when pictures fail; a failure shows only as null coordinates in "data".
  result["code"] = true;
  for (const std::string& path : images) {
    const int model = ModelIndexOfPath(path);
    // A picture without a model adds no entries at all, unlike one that fails to read or run. If
    // no picture matches, "data" is absent.
    if (model >= 0) PredictPicture(path, model, result);
  }
  // The caller's list is emptied, so the same vector can be filled again for the next call.
  images.clear();
  return result;
}

void KeyPointPredictor::PredictPicture(const std::string& path, int modelIndex, Json::Value& result) {
  std::vector<float> input(landora::kPictureValues, 0.f);
  std::vector<float> output(16, 0.f);
  // The model runs only if the picture was read. The FDI number is passed along because several
  // teeth share one model.
  const bool ok = ReadPicture(path, input) && RunModel(modelIndex, input, output, FdiOfPath(path));
  // A failed picture keeps its eight entries, with null coordinates, so the
  // conversion stays in step and gives that tooth no points.
  for (int k = 0; k < 8; ++k) {
    Json::Value entry(Json::arrayValue);
    // Values 2k and 2k+1 form the pair of point k, and k itself, 0 to 7, is the third element.
    // With every picture matched, point 2 of the third picture is entry 2 * 8 + 2 = 18.
    entry.append(ok ? Json::Value(static_cast<double>(output[2 * k])) : Json::Value());
    entry.append(ok ? Json::Value(static_cast<double>(output[2 * k + 1])) : Json::Value());
    entry.append(k);
    result["data"].append(entry);
  }
}

namespace {

// Keeps the reader's complaints off the console and tells the caller of them.
class ReadErrors : public vtkCommand {
 public:
  // VTK objects are reference counted and vtkNew calls New, so the object starts with the one
  // reference vtkNew releases.
  static ReadErrors* New() { return new ReadErrors; }
  void Execute(vtkObject*, unsigned long, void*) override { failed = true; }
  bool failed = false;
};

// The pictures are JPEG files of a few kilobytes; the cap keeps a stray large
// file from being read whole.
constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;

// The picture's pixels as 8-bit colour: VTK's JPEG reader uses
// the same libjpeg with its default decoding, as OpenCV's did, so the pixels
// are the same. PNG bytes under a picture name read as well.
bool ReadPictureImage(const std::string& path, vtkSmartPointer<vtkImageData>& image) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size == 0 || size > kMaxPictureBytes) return false;
  vtkSmartPointer<vtkImageReader2> reader;
  vtkNew<vtkJPEGReader> jpeg;
  vtkNew<vtkPNGReader> png;
  // The reader is chosen by the file's content, not by its extension.
  if (jpeg->CanReadFile(path.c_str()))
    reader = jpeg.Get();
  else if (png->CanReadFile(path.c_str()))
    reader = png.Get();
  else
    return false;
  vtkNew<ReadErrors> errors;
  // Must be attached before Update, which does the reading; an error raised earlier than the
  // observer would go unnoticed.
  reader->AddObserver(vtkCommand::ErrorEvent, errors);
  reader->SetFileName(path.c_str());
  reader->Update();
  if (errors->failed) return false;
  // The smart pointer keeps the image alive after the reader is gone.
  image = reader->GetOutput();
  // ReadPicture casts the pixels to unsigned char, so other scalar types, such as a 16-bit PNG,
  // are refused here.
  return image && image->GetNumberOfPoints() > 0 && image->GetScalarType() == VTK_UNSIGNED_CHAR;
}

}  // namespace

bool KeyPointPredictor::ReadPicture(const std::string& path, std::vector<float>& buffer) {
  // A failed read therefore leaves a buffer of full size filled with zeros.
  buffer.assign(landora::kPictureValues, 0.f);
  vtkSmartPointer<vtkImageData> image;
  if (!ReadPictureImage(path, image)) {
    std::printf("image is empty\n");
    return false;
  }
  int dims[3];
  image->GetDimensions(dims);
  const int channels = image->GetNumberOfScalarComponents();
  if (dims[0] != landora::kPictureSide || dims[1] != landora::kPictureSide || dims[2] != 1 || channels < 1 ||
      channels > 4) {
    std::printf("image is not 224 x 224 x 3\n");
    return false;
  }
  // A grey picture gives its grey to all three colours; alpha is dropped.
  const int green = channels >= 3 ? 1 : 0, blue = channels >= 3 ? 2 : 0;
  const auto* pixels = static_cast<const unsigned char*>(image->GetScalarPointer());
  std::size_t at = 0;
  // VTK keeps the bottom row first; the model takes the top row first.
  for (int row = dims[1] - 1; row >= 0; --row) {
    // Start of the row in memory: with three channels, row 223 begins at 223 * 224 * 3 = 149856
    // and is copied first.
    const unsigned char* pixel = pixels + static_cast<std::size_t>(row) * dims[0] * channels;
    for (int column = 0; column < dims[0]; ++column, pixel += channels) {
      // Values go in unscaled, 0 to 255, ordered by row, then column, then colour.
      buffer[at++] = pixel[0];
      buffer[at++] = pixel[green];
      buffer[at++] = pixel[blue];
    }
  }
  return true;
}

bool KeyPointPredictor::RunModel(int modelIndex, const std::vector<float>& input, std::vector<float>& output, int fdi) {
  // Covers a slot whose model failed to load as well as an index out of range. On any failure
  // output is left as it was.
  if (modelIndex < 0 || modelIndex >= kModelCount || !m_runners[modelIndex]) return false;
  landora::PictureOutput values;
  std::string status;
  if (!m_runners[modelIndex]->Run(input, fdi, values, status)) {
    std::printf("%s", status.c_str());
    std::printf("\n");
    return false;
  }
  std::printf("Session is OK\n");
  output.assign(16, 0.f);
  // Scales the runner's values to picture pixels: 0.5 becomes 112.
  for (int i = 0; i < 16; ++i) output[i] = values[i] * 224.0f;
  return true;
}

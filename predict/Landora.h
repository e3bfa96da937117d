#pragma once

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "predict/LandoraExport.h"

namespace landora {
class ModelRunner;
}

// Six output values of one prediction, copied out of the model, and whether
// the run succeeded.
struct LandoraOutput {
  bool ok = false;
  std::array<float, 6> values{};
};

// Predicts the FA point and the long axis of one crown from a 64^3 occupancy
// grid of it. One predictor per jaw and run; not shared between threads.
//
// The model, from the constructor's text (the setting Setting/faPointModel):
//  - empty or null: "voxelbased-tf.pb" in the program folder when it exists,
//    else the heuristic;
//  - "heuristic": the deterministic estimate from the grid, no file;
//  - anything else: that graph file, a relative path taken from the program
//    folder (never the working folder).
// A graph file is read (at most 256 MB) and walked by our own check before
// OpenCV sees it: only importer ops, nodes "0" and "add_1" present. A missing
// or refused file makes every getFACC return false.
//
// Status texts ("OK" on success) go to standard output without separators:
// three from the constructor (session, read, graph) and one per run.
class LANDORA_API Landora {
 public:
  static constexpr const char* kDefaultGraphFile = "voxelbased-tf.pb";
  static constexpr const char* kHeuristic = "heuristic";
  static constexpr int kGridSize = 64;

  explicit Landora(const char* graphPath);
  ~Landora();
  Landora(const Landora&) = delete;
  Landora& operator=(const Landora&) = delete;

  // point and direction (three doubles each) are written only on success: the
  // point lies on the crown; the direction is as the model gave it. False for
  // an empty crown or a box without extent on any axis.
  bool getFACC(vtkSmartPointer<vtkPolyData> crown, double* point, double* direction);

  // Appends the n^3 occupancy values (1 inside the mesh) of the box
  // (xmin, xmax, ymin, ymax, zmin, zmax) to out, x fastest, then y, then z.
  // Voxel centres lie half a voxel inside the box on each axis.
  void STL2Voxel(vtkSmartPointer<vtkPolyData> mesh, int n, std::vector<float>& out, double* bounds);

  // Runs the model on exactly n^3 values; fails for any other count and for
  // non-finite outputs. The heuristic sees the unit box here.
  LandoraOutput predict(std::vector<float>* voxels, int n);

  // "heuristic", "opencv-dnn", or "none" when no model could be loaded.
  std::string Backend() const;

 private:
  LandoraOutput Predict(const std::vector<float>& voxels, int n, const std::array<double, 6>& box);

  std::unique_ptr<landora::ModelRunner> m_runner;
};

#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "ai/AIProcessFB.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/KeyPointJaws.h"

namespace molvra::test {

// The local key-point road (tooth pictures, the predictor without trained
// models, the points placed on the crowns) on the jaws of known key points.
class KeyPointAccuracyRun {
 public:
  explicit KeyPointAccuracyRun(const KeyPointJawsOptions& options = KeyPointJawsOptions()) {
    truth = BuildKeyPointJaws(scene.data, scene.folder, "case_2700", options);
    block = scene.Register(new AIProcessFB);
  }

  // One whole run: open (pictures, worker), close (joins the worker and
  // places its points); the tooth features keep the points.
  KeyPointErrors Run() {
    std::error_code error;
    std::filesystem::remove(scene.folder + "UserDataInfo/KeyPoints.dat", error);
    scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
    scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
    found.clear();
    for (const auto& [id, typed] : truth.points)
      if (ToothFeatureObject* features = scene.data.GetMouthObject()->GetToothFeatureObject(id))
        found[id] = features->GetKeyPoints();
    return CompareKeyPoints(truth, found);
  }

  static void Print(const KeyPointErrors& errors) {
    std::printf("%-16s %8s %8s %6s\n", "tooth type", "mean mm", "p95 mm", "points");
    for (int position = 1; position <= 7; ++position)
      std::printf("%-16s %8.3f %8.3f %6zu\n", ToothTypeName(position), errors.Mean(position),
                  errors.Percentile95(position),
                  errors.byPosition.count(position) ? errors.byPosition.at(position).size() : std::size_t(0));
    std::printf("missing points: %d\n", errors.missing);
  }

  BlockScene scene{"key-point-accuracy"};
  AIProcessFB* block = nullptr;
  KeyPointTruth truth;
  std::map<ToothID, std::map<int, CVector3d>> found;
};

}  // namespace molvra::test

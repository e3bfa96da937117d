// How close the local key points come to the true ones, on jaws whose key
// points are known: per tooth type, bounds a little above the figures the
// local road reaches, so that they cannot silently get worse.
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>

#include "KeyPointAccuracy.h"
#include "KeyPointCase.h"
#include "ai/LocalKeyPoints.h"
#include "core/CoordinateSystem.h"
#include "core/ToothObject.h"

using namespace molvra::test;

TEST(KeyPointAccuracyTest, EveryToothTypeStaysWithinItsMeanAndPercentileBound) {
  KeyPointAccuracyRun run;
  const KeyPointErrors errors = run.Run();
  KeyPointAccuracyRun::Print(errors);
  EXPECT_EQ(errors.missing, 0);
  // mm, by FDI position; every mean at most 0.5.
  const struct {
    int position;
    double mean;
    double p95;
  } bounds[] = {
      {1, 0.28, 0.65}, {2, 0.25, 0.65}, {3, 0.05, 0.05}, {4, 0.05, 0.05},
      {5, 0.05, 0.05}, {6, 0.07, 0.12}, {7, 0.15, 0.70},
  };
  for (const auto& row : bounds) {
    ASSERT_TRUE(errors.byPosition.count(row.position)) << ToothTypeName(row.position);
    EXPECT_LE(errors.Mean(row.position), row.mean) << ToothTypeName(row.position);
    EXPECT_LE(errors.Percentile95(row.position), row.p95) << ToothTypeName(row.position);
  }
}

namespace {

// A model's result for the generated jaws, written as the model result file
// holds it: eight entries [x, y, k] per tooth of the case in ToothID order,
// the true key point of each slot seen in the tooth's picture (x along the
// frame's first axis, y along its second, 224 pixels over 2 / 0.135 mm
// about the centre), unused slots at the corner.
std::string ModelResultOfTruth(KeyPointAccuracyRun& run) {
  std::string data;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = run.scene.data.GetMouthObject()->GetToothObject(id);
    if (!tooth) continue;
    const CoordinateSystem* frame = tooth->GetCoordinateSystem();
    const int fdi = ToothIDToFDI(id);
    for (int j = 0; j < 8; ++j) {
      double x = 0, y = 0;
      const auto& truth = run.truth.points[id];
      if (const int type = localkp::SlotType(fdi, j); type && truth.count(type)) {
        const CVector3d d = truth.at(type) - frame->GetPoint(1);
        x = d.Dot(frame->GetAxis1()) * 224 * 0.135 / 2;
        y = d.Dot(frame->GetAxis2()) * 224 * 0.135 / 2;
        // Points on the crown's outline (contacts, incisal corners) are
        // answered a pixel and a half inside it, on the crown, as a model
        // answers them; a pick exactly on the outline is a matter of rounding.
        const double length = std::hypot(x, y), inside = length > 1.5 ? (length - 1.5) / length : 0.0;
        x = x * inside + 112;
        y = y * inside + 112;
      }
      data += std::string(data.empty() ? "" : ",") + "[" + std::to_string(x) + "," + std::to_string(y) + "," +
              std::to_string(j) + "]";
    }
  }
  return "{\"code\":true,\"data\":[" + data + "]}";
}

}  // namespace

// The stored result of the key-point models goes through the conversion onto
// the crowns: each true point comes back, to within the mesh's spacing.
TEST(KeyPointAccuracyTest, AModelResultFileIsConvertedOntoTheCrowns) {
  KeyPointAccuracyRun run;
  const std::string file = run.scene.folder + "model-result.json";
  WriteFile(file, ModelResultOfTruth(run));
  AIProcessFB::SetKeyPoints2dFile(file);
  run.block->Read2DKeyPointsFromJsonFile();
  std::map<ToothID, std::map<int, CVector3d>> found;
  for (const auto& [id, typed] : run.truth.points)
    found[id] = run.scene.data.GetMouthObject()->GetToothFeatureObject(id)->GetKeyPoints();
  const KeyPointErrors errors = CompareKeyPoints(run.truth, found);
  KeyPointAccuracyRun::Print(errors);
  EXPECT_EQ(errors.missing, 0);
  for (const auto& [position, distances] : errors.byPosition)
    for (double d : distances) EXPECT_LT(d, 0.5) << ToothTypeName(position);
  EXPECT_EQ(run.block->GetKeyPoints(), found);
  ASSERT_EQ(run.block->GetKeyPointActors().size(), 28u);

  // Read again, the points replace those placed before: no sphere is added.
  const int props = run.scene.Renderer()->GetViewProps()->GetNumberOfItems();
  run.block->Read2DKeyPointsFromJsonFile();
  EXPECT_EQ(run.scene.Renderer()->GetViewProps()->GetNumberOfItems(), props);
  EXPECT_EQ(run.block->GetKeyPoints(), found);

  // No file named: nothing is read and nothing changes.
  AIProcessFB::SetKeyPoints2dFile("");
  run.block->Read2DKeyPointsFromJsonFile();
  EXPECT_EQ(run.block->GetKeyPoints(), found);
}

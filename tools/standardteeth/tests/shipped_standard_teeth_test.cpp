#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/StandardTeethFeatures.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

// This test program sits beside the program, so the set it reads is the one
// the build put there for the program.
TEST(ShippedStandardTeethTest, AllThirtyTwoAndTheFeatureFileSitBesideTheProgram) {
  StandardToothFolder folder(StandardToothFolder::Use::kShipped);
  for (int id = 1; id <= 32; ++id) {
    const std::string file = folder.Folder() + "/" + std::to_string(id) + ".stl";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(file.c_str());
    reader->Update();
    EXPECT_GT(reader->GetOutput()->GetNumberOfCells(), 100) << id;
  }
  EXPECT_TRUE(fs::is_regular_file(folder.Folder() + "/features.json"));
}

TEST(ShippedStandardTeethTest, ANewCaseFitsTheShippedTeethOntoItsTeeth) {
  StandardToothFolder folder(StandardToothFolder::Use::kShipped);
  const std::string dir = MakeTempDir("shipped-standard-teeth");
  MolvraData data;
  SyntheticCaseOptions options;
  options.teeth = {3, 8, 14, 19, 25, 30};  // on the arch, away from the standard frame
  BuildSyntheticCase(data, dir, "case1", options);
  MouthObject* mouth = data.GetMouthObject();
  mouth->LoadStandardTeeth();
  ASSERT_TRUE(mouth->GetStandardTeethLoaded());
  for (ToothID id : options.teeth) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ASSERT_NE(tooth, nullptr) << id;
    // The feature file gave the standard points in the standard tooth's own
    // frame; the fit onto the shipped mesh carries the FA point onto the crown.
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    const SyntheticTooth standard = MakeSyntheticTooth(CrownShapeOfTooth(id), StandardTeethOptions().resolution);
    EXPECT_GT((feature->GetReferencePoint() - standard.faPoint).Length(), 1.0) << id << " was not fitted";
    double box[6];
    tooth->GetCrownPolyData()->GetBounds(box);
    const CVector3d fa = feature->GetReferencePoint();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GT(fa[axis], box[2 * axis] - 2.0) << id << " axis " << axis;
      EXPECT_LT(fa[axis], box[2 * axis + 1] + 2.0) << id << " axis " << axis;
    }
    EXPECT_GT(feature->GetStandardRootPoint().Length(), 0.0) << id;
  }
  fs::remove_all(dir);
}

// The teeth of a case are fitted side by side; each ends as the same tooth
// fitted alone (a case of that one tooth) does.
TEST(ShippedStandardTeethTest, TeethFittedTogetherEndAsEachFittedAlone) {
  StandardToothFolder folder(StandardToothFolder::Use::kShipped);
  const std::string dir = MakeTempDir("shipped-standard-teeth-together");
  const auto fitted = [](MouthObject* mouth, ToothID id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    ToothFeatureObject* f = tooth->GetToothFeatureObject();
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    return std::vector<CVector3d>{f->GetReferencePoint(), f->GetStandardFAUpPoint(), f->GetStandardRootPoint(),
                                  frame->GetPoint(ROTATE_CENTER_ROOT), frame->GetPoint(ROTATE_CENTER_EDGE)};
  };
  MolvraData together;
  SyntheticCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
  BuildSyntheticCase(together, dir + "/together", "case1", options);
  together.GetMouthObject()->LoadStandardTeeth();
  for (ToothID id = 1; id <= 32; ++id) {
    MolvraData alone;
    SyntheticCaseOptions one = options;
    one.teeth = {id};
    BuildSyntheticCase(alone, dir + "/alone", "case1", one);
    alone.GetMouthObject()->LoadStandardTeeth();
    const std::vector<CVector3d> expected = fitted(alone.GetMouthObject(), id);
    const std::vector<CVector3d> actual = fitted(together.GetMouthObject(), id);
    for (std::size_t k = 0; k < expected.size(); ++k)
      for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(actual[k][axis], expected[k][axis]) << id << " point " << k;
  }
  fs::remove_all(dir);
}

// Every shipped position carries the five named points, and the contact
// points lie across the crown along its mesio-distal axis.
TEST(ShippedStandardTeethTest, EveryPositionHasItsFiveNamedPoints) {
  StandardToothFolder folder(StandardToothFolder::Use::kShipped);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const StandardTeethFeatures features = ReadStandardTeethFeatures(folder.Folder() + "/features.json", arch);
    ASSERT_EQ(features.size(), 16u) << arch;
    for (const auto& [id, points] : features) {
      for (const char* name : {"FA", "FAUp", "Root", "Mesial", "Distal"})
        EXPECT_EQ(points.count(name), 1u) << id << name;
      const double width = CrownShapeOfTooth(id).halfWidth * 2.0;
      const double span = (points.at("Mesial") - points.at("Distal")).Length();
      EXPECT_GT(span, 0.8 * width) << id;
      EXPECT_LE(span, width + 1e-6) << id;
    }
  }
}

// The centre-of-mass and the RANSAC plane filters.
#include <gtest/gtest.h>

#include <cmath>

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkInformation.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "VtkExtendClass/vtkCenterOfMass.h"
#include "VtkExtendClass/vtkRANSACPlane.h"

namespace {

// Makes points without any cells. vtkPoints stores floats by default, so the tests use coordinates
// that a float holds exactly; 0.1 would come back rounded.
vtkSmartPointer<vtkPolyData> PointSet(const std::vector<std::array<double, 3>>& points) {
  auto data = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> p;
  for (const auto& q : points) p->InsertNextPoint(q.data());
  data->SetPoints(p);
  return data;
}

// A missing array reads as zeros, which looks the same as a true zero result. The array must have
// at most three components, as GetTuple writes them all into t.
std::array<double, 3> Tuple(vtkPolyData* data, const char* name) {
  std::array<double, 3> t{};
  vtkDataArray* array = data->GetFieldData()->GetArray(name);
  if (array) array->GetTuple(0, t.data());
  return t;
}

// Runs the filter and reads the plane from the output's field data, so the values belong to this
// run. Pass origin only when the test needs it.
std::array<double, 3> Fit(vtkRANSACPlane* filter, vtkPolyData* input, std::array<double, 3>* origin = nullptr) {
  filter->SetInputData(input);
  filter->Update();
  auto* out = vtkPolyData::SafeDownCast(filter->GetOutputDataObject(0));
  if (origin) *origin = Tuple(out, "BestFitPlaneOrigin");
  return Tuple(out, "BestFitPlaneNormal");
}

TEST(CenterOfMass, MeanOfThePointsWithTheInputPassedThrough) {
  struct Case {
    std::vector<std::array<double, 3>> points;
    std::array<double, 3> centre;
  };
  // In the second row the means are (0 + 2 + 2 + 0) / 4 = 1, (0 + 0 + 4 + 4) / 4 = 2 and 6 / 4 =
  // 1.5, all exact in binary, which allows an exact comparison.
  const Case cases[] = {
      {{{1.5, -2, 7}}, {1.5, -2, 7}},
      {{{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}}, {1, 2, 1.5}},
      {{}, {0, 0, 0}},  // no points: the origin, not a division by zero
  };
  for (const Case& c : cases) {
    vtkSmartPointer<vtkPolyData> input = PointSet(c.points);
    vtkNew<vtkCellArray> lines;
    // A line cell needs two points. It gives the larger case a cell, so that the cell count below
    // shows more than zero equal to zero.
    if (c.points.size() >= 2) {
      const vtkIdType line[2] = {0, 1};
      lines->InsertNextCell(2, line);
      input->SetLines(lines);
    }
    vtkNew<vtkCenterOfMass> filter;
    filter->SetInputData(input);
    filter->Update();
    vtkPolyData* out = filter->GetOutput();
    EXPECT_EQ(Tuple(out, "CenterOfMass"), c.centre);
    EXPECT_EQ(out->GetNumberOfPoints(), input->GetNumberOfPoints());
    EXPECT_EQ(out->GetNumberOfCells(), input->GetNumberOfCells());
    // Also shows that the empty case got its array, because Tuple would return the expected zeros
    // without one.
    EXPECT_EQ(out->GetFieldData()->GetNumberOfArrays(), 1);
  }
}

TEST(RANSACPlane, SettersKeepTheirValues) {
  vtkNew<vtkRANSACPlane> filter;
  EXPECT_EQ(filter->GetInlierDistance(), 1.0);
  EXPECT_EQ(filter->GetTrialCount(), 10.0);
  EXPECT_EQ(filter->GetStopFraction(), 1.0);
  // The count is held as a double but cut to a whole number, 5.9 to 5, and a negative one becomes
  // 0.
  filter->SetTrialCount(5.9);
  EXPECT_EQ(filter->GetTrialCount(), 5.0);
  // An unchanged value must leave the modification time alone, or the pipeline would run the
  // filter again for nothing.
  const vtkMTimeType stamp = filter->GetMTime();
  filter->SetTrialCount(5.0);  // unchanged: not modified
  EXPECT_EQ(filter->GetMTime(), stamp);
  filter->SetTrialCount(-3);
  EXPECT_EQ(filter->GetTrialCount(), 0.0);
}

TEST(RANSACPlane, TheInputPortTakesAnyPointSet) {
  vtkNew<vtkRANSACPlane> filter;
  vtkInformation* info = filter->GetInputPortInformation(0);
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->Has(vtkAlgorithm::INPUT_REQUIRED_DATA_TYPE()));
  EXPECT_STREQ(info->Get(vtkAlgorithm::INPUT_REQUIRED_DATA_TYPE()), "vtkPointSet");
}

TEST(RANSACPlane, CoplanarPointsGiveTheirPlane) {
  // The trials draw random samples, so a fixed seed makes the run repeatable.
  vtkMath::RandomSeed(1);
  const double tilt = std::sqrt(0.5);
  // On the plane x - z = 1 through (1, 0, 0).
  vtkSmartPointer<vtkPolyData> input = PointSet({{1, 0, 0}, {2, 1, 1}, {3, -1, 2}, {1, 2, 0}});
  vtkNew<vtkRANSACPlane> filter;
  filter->SetInlierDistance(0.1);
  filter->SetTrialCount(5);
  std::array<double, 3> origin;
  const std::array<double, 3> n = Fit(filter, input, &origin);
  // The unit normal is (tilt, 0, -tilt) or its opposite; the absolute dot product accepts either
  // sign.
  EXPECT_NEAR(std::fabs(n[0] * tilt - n[2] * tilt), 1.0, 1e-9);
  EXPECT_NEAR(n[1], 0.0, 1e-9);
  // All four points are inliers, so the origin is their mean: 7 / 4 = 1.75, 2 / 4 = 0.5 and 3 / 4
  // = 0.75.
  EXPECT_NEAR(origin[0], 1.75, 1e-12);
  EXPECT_NEAR(origin[1], 0.5, 1e-12);
  EXPECT_NEAR(origin[2], 0.75, 1e-12);
  EXPECT_EQ(vtkPolyData::SafeDownCast(filter->GetOutputDataObject(0))->GetNumberOfPolys(), 1);
}

TEST(RANSACPlane, DegenerateInputsFinishWithTheDefaultPlane) {
  const std::array<double, 3> up{0, 0, 1}, zero{0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::array<double, 3>> points;
    double trials;
  };
  // One row has enough points but no trial, the other has trials but no points; both must leave
  // the starting plane in place.
  const Case cases[] = {
      {"no trial", {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, 0},
      {"empty input", {}, 5},
  };
  for (const Case& c : cases) {
    vtkNew<vtkRANSACPlane> filter;
    filter->SetTrialCount(c.trials);
    std::array<double, 3> origin;
    EXPECT_EQ(Fit(filter, PointSet(c.points), &origin), up) << c.what;
    EXPECT_EQ(origin, zero) << c.what;
  }
  // Fewer points than a sample: every sample is empty, the filter finishes.
  vtkNew<vtkRANSACPlane> two;
  const std::array<double, 3> n = Fit(two, PointSet({{0, 0, 5}, {1, 0, 5}}));
  // The direction is left open here; the test only rules out a normal that is not a number.
  for (double v : n) EXPECT_FALSE(std::isnan(v));
}

TEST(RANSACPlane, APointAtExactlyTheInlierDistanceIsNoInlier) {
  // Two points, fewer than a sample: every trial's scatter is zero, so its
  // normal is a coordinate axis through their centre (1, 1, 1), and both lie
  // exactly 1 from any such plane. Only a trial with inliers moves the best
  // plane off a new plane's.
  vtkSmartPointer<vtkPolyData> input = PointSet({{0, 0, 0}, {2, 2, 2}});
  // At 1.0 neither point counts and the origin stays at zero. Just above 1.0 both count and the
  // origin becomes their mean, (1, 1, 1).
  const std::pair<double, std::array<double, 3>> cases[] = {{1.0, {0, 0, 0}}, {1.0000001, {1, 1, 1}}};
  for (const auto& c : cases) {
    vtkNew<vtkRANSACPlane> filter;
    filter->SetInlierDistance(c.first);
    std::array<double, 3> origin;
    const std::array<double, 3> n = Fit(filter, input, &origin);
    EXPECT_EQ(origin, c.second) << c.first;
    // For a unit vector this sum is 1 only along a coordinate axis; (0.6, 0.8, 0) would give 1.4.
    EXPECT_EQ(std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]), 1.0) << c.first;
    if (c.first == 1.0) EXPECT_EQ(n, (std::array<double, 3>{0, 0, 1}));
  }
}

}  // namespace

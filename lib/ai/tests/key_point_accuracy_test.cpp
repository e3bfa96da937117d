// How close the local key points come to the true ones, on jaws whose key
// points are known: per tooth type, bounds a little above the figures the
// local road reaches, so that they cannot silently get worse.
#include <gtest/gtest.h>

#include "KeyPointAccuracy.h"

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

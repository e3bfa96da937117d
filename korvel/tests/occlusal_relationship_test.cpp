/*
 * Checks how the correction of the bite is shared between the upper and lower jaw. Each row feeds
 * two incisal measures, the fixed flags and a value per jaw into one call and compares the
 * translations left in the two transforms. A second check adds those translations back to the
 * measures and expects the target, so the table and the sign convention have to agree: h changes
 * along z and v along y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <vtkNew.h>
#include <vtkTransform.h>

#include "korvel/CTransformAssistant.h"

namespace {

// The translation a transform holds.
CVector3d Shift(vtkTransform* t) { return CVector3d(t->GetPosition()); }

TEST(OcclusalRelationship, JawTransformRows) {
  struct Row {
    const char* name;
    double h, v;
    bool upperFixed, lowerFixed;
    double upperValue, lowerValue;
    CVector3d upper, lower;
  };
  // NaN stands for an unmeasured incisal value: only the jaw values are applied then, and the
  // target check below is skipped.
  const double nan = std::nan("");
  // With a target of 2, h = 3.4 is 1.4 too large and v = 0.6 is 1.4 too small, so two free jaws
  // take 0.7 each. In the row with jaw values, 0.4 and -0.2 first widen h from 2 to 2.6, and each
  // jaw then gives back 0.3.
  const Row rows[] = {
      {"both free: half each", 3.4, 0.6, false, false, 0, 0, {0, -0.7, -0.7}, {0, 0.7, 0.7}},
      {"lower fixed: upper all", 3.4, 0.6, false, true, 0, 0, {0, -1.4, -1.4}, {0, 0, 0}},
      {"upper fixed: lower all", 3.4, 0.6, true, false, 0, 0, {0, 0, 0}, {0, 1.4, 1.4}},
      {"both fixed: none", 3.4, 0.6, true, true, 0.5, 0.5, {0, 0, 0}, {0, 0, 0}},
      // The jaw values shift the fronts first; the incisal part corrects what they leave.
      {"jaw values followed", 2.0, 2.0, false, false, 0.4, -0.2, {0, 0, 0.4 - 0.3}, {0, 0, -0.2 + 0.3}},
      {"fixed jaw keeps no value", 2.0, 2.0, false, true, 0.4, -0.2, {0, 0, 0.4 - 0.4}, {0, 0, 0}},
      {"incisal values missing", nan, nan, false, false, 0.4, -0.2, {0, 0, 0.4}, {0, 0, -0.2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtkNew<vtkTransform> upper, lower;
    upper->Translate(5, 5, 5);  // replaced, not added to
    CTransformAssistant::CalcArchTransForOcclusalRelationship(row.h, row.v, row.upperFixed, row.lowerFixed,
                                                              row.upperValue, row.lowerValue, upper, lower);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(Shift(upper)[k], row.upper[k], 1e-12);
      EXPECT_NEAR(Shift(lower)[k], row.lower[k], 1e-12);
    }
    // Afterwards the relationship reads the target unless nothing could move.
    if (std::isfinite(row.h) && !(row.upperFixed && row.lowerFixed)) {
      // The signs are opposite: h grows when the upper jaw moves up z, while v grows when the
      // lower jaw moves up y.
      EXPECT_NEAR(row.h + Shift(upper)[2] - Shift(lower)[2], CTransformAssistant::kIncisalTarget, 1e-12);
      EXPECT_NEAR(row.v + Shift(lower)[1] - Shift(upper)[1], CTransformAssistant::kIncisalTarget, 1e-12);
    }
  }
}

}  // namespace

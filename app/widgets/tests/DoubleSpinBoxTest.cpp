/*
 * Checks that DoubleSpinBox rounds to two decimals, steps by 1 and clamps to its range.
 */
#include <gtest/gtest.h>

#include "widgets/DoubleSpinBox.h"

TEST(DoubleSpinBoxTest, TakesValuesWithinAHundredThousandWithTwoDecimals) {
  DoubleSpinBox box;
  EXPECT_EQ(box.objectName(), "DoubleSpinBox");
  struct Row {
    double set;
    double shown;
  };
  // -99999.999 rounds to -100000.00, exactly the lower bound, whereas 250000 is cut to 100000.
  for (const Row& row : {Row{1.234, 1.23}, Row{-99999.999, -100000}, Row{250000, 100000}, Row{-250000, -100000}}) {
    box.setValue(row.set);
    EXPECT_DOUBLE_EQ(box.value(), row.shown) << row.set;
  }
  box.setValue(0);
  box.stepBy(1);
  EXPECT_DOUBLE_EQ(box.value(), 1.0);
  // A narrower range is its user's.
  box.setRange(0, 10);
  box.setValue(20);
  EXPECT_DOUBLE_EQ(box.value(), 10.0);
}

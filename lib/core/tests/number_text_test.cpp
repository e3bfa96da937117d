/*
 * Runs ParseNumberText over a table of texts, each expected to give a value or one of two
 * exception types. It follows std::stod, except that spelled-out infinities and NaN are refused as
 * invalid.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/NumberText.h"

TEST(NumberTextTest, StodRulesWithoutNonFiniteValues) {
  enum Outcome { kValue, kInvalid, kOutOfRange };
  struct Row {
    const char* text;
    Outcome outcome;
    double value;
  };
  // Leading blanks and trailing text are tolerated, so " 2.5xyz" gives 2.5. "Infinity5" is refused
  // although std::stod would accept its prefix.
  const Row rows[] = {
      {"1.5", kValue, 1.5},       {" 2.5xyz", kValue, 2.5},   {"\t-3", kValue, -3},       {"1e3", kValue, 1000},
      {"-0.25mm", kValue, -0.25}, {"abc", kInvalid, 0},       {"", kInvalid, 0},          {"  ", kInvalid, 0},
      {"nan", kInvalid, 0},       {"INF", kInvalid, 0},       {"-infinity", kInvalid, 0}, {"Infinity5", kInvalid, 0},
      {"1e400", kOutOfRange, 0},  {"-1e400", kOutOfRange, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    switch (row.outcome) {
      case kValue:
        EXPECT_DOUBLE_EQ(ParseNumberText(row.text), row.value);
        break;
      case kInvalid:
        try {
          ParseNumberText(row.text);
          ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
          // The exact message is part of the contract, not only the exception type.
          EXPECT_STREQ(e.what(), "invalid stod argument");
        }
        break;
      case kOutOfRange:
        try {
          ParseNumberText(row.text);
          ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
          EXPECT_STREQ(e.what(), "stod argument out of range");
        }
        break;
    }
  }
}

/*
 * Checks the crown widths, tooth size ratios and crowding that the calculation block derives from
 * a generated case with known widths and a known arc. The fixture writes the case to a temporary
 * folder, hands the data to the block and measures teeth itself, so that expected values come from
 * the geometry. Build must run before the tooth helpers are used. The block returns its numbers as
 * texts with two decimals, which the tests either compare as text or parse with a tolerance.
 */
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "arch/CalculationFB.h"
#include "arch/DentalArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

class CalculationTest : public ::testing::Test {
 protected:
  // The folder is made by Build under a temporary path and goes away with the test, also after a
  // failed assertion.
  void TearDown() override { fs::remove_all(m_dir); }
  // The options are kept as well, because the crowding test needs the same ones to build a
  // matching arc later.
  CalculationFB& Build(const OcclusalCaseOptions& options = OcclusalCaseOptions()) {
    m_dir = MakeTempDir("calculation");
    BuildOcclusalCase(m_data, m_dir, "case1", options);
    m_options = options;
    m_block.SetMolvraData(&m_data);
    return m_block;
  }
  ToothObject* Tooth(ToothID id) { return m_data.GetMouthObject()->GetToothObject(id); }
  // Angle about the arc's centre of a tooth's contact point (first or second).
  double ContactAngle(ToothID id, bool first) {
    // The width is requested first and its result dropped, before the contact points are read;
    // keep this order. The angle is 0 on the +z axis and grows towards +x, so a point with x = z
    // lies at 45 degrees.
    CVector3d a, b;
    Tooth(id)->GetToothWidth();
    Tooth(id)->GetContactPoints(a, b);
    const CVector3d& p = first ? a : b;
    return std::atan2(p[0], p[2]);
  }
  // Adds the uncut widths from one number to the other, both included, and skips missing teeth.
  double Sum(ToothID from, ToothID to) {
    double sum = 0;
    for (ToothID id = from; id <= to; ++id)
      if (Tooth(id)) sum += Tooth(id)->GetToothWidth();
    return sum;
  }

  std::string m_dir;
  MolvraData m_data;
  CalculationFB m_block;
  OcclusalCaseOptions m_options;
};

// The rows cover both signs: -1.239 is cut towards zero to -1.23 and -0.004 keeps its sign. The
// last row shows that a value a tiny binary error below 0.78 must still read 0.78 and not 0.77.
TEST(TwoDecimalTextTest, ValuesAreCutNotRoundedAfterTheSecondDecimal) {
  const struct {
    double value;
    const char* text;
  } rows[] = {{7.499, "7.49"}, {-0.004, "-0.00"}, {7.456, "7.45"}, {-1.239, "-1.23"},
              {0.0, "0.00"},   {12.0, "12.00"},   {0.78, "0.78"},  {0.7799999999, "0.78"}};
  for (const auto& row : rows) EXPECT_EQ(CalculationFB::TwoDecimalText(row.value), row.text) << row.value;
}

TEST_F(CalculationTest, EveryCrownWidthOfBothJawsIsKeyedByItsNumberAndMissingTeethReadZero) {
  OcclusalCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id)
    if (id != 4 && id != 20) options.teeth.push_back(id);
  Build(options);
  TeethWidth widths;
  m_block.GetTeethWidth(kBothArch, widths);
  EXPECT_EQ(widths.arch, kBothArch);
  std::set<int> keys;
  for (const auto& entry : widths.widths) keys.insert(entry.first);
  std::set<int> expected;
  // Quadrants 1 to 4 with places 1 to 8 give the 32 keys 11 to 48. The keys of the two missing
  // teeth must be present too.
  for (int quadrant = 1; quadrant <= 4; ++quadrant)
    for (int place = 1; place <= 8; ++place) expected.insert(quadrant * 10 + place);
  EXPECT_EQ(keys, expected);
  for (const auto& [fdi, text] : widths.widths) {
    const ToothID id = FDIToToothID(fdi);
    if (id == 4 || id == 20)
      EXPECT_EQ(text, "0.00") << fdi;
    else
      EXPECT_NEAR(std::stod(text), OcclusalCaseWidth(id), 0.02) << fdi;
  }
  // One jaw only.
  TeethWidth upper;
  // Key 31 belongs to the lower jaw, so it must be absent when the upper one is requested.
  m_block.GetTeethWidth(kUpperArch, upper);
  EXPECT_EQ(upper.widths.size(), 16u);
  EXPECT_EQ(upper.widths.count(31), 0u);
}

// Teeth 22 to 27 are the six lower front teeth. Scaled by 0.78 their sum is 45 * 0.78 = 35.1, and
// 35.1 / 45 gives back 0.78. The full sums run over twelve teeth per jaw, 3 to 14 and 19 to 30.
TEST_F(CalculationTest, LowerFrontCrownsSmallerByAFactorGiveThatFactorAsTheAnteriorRatio) {
  OcclusalCaseOptions options;
  for (ToothID id = 22; id <= 27; ++id) options.widthScales[id] = 0.78;
  Build(options);
  BoltonInfo info;
  m_block.GetBoltonInfo(info);
  EXPECT_EQ(info.upperAnteriorWidth, "45.00");  // 2 * (8.5 + 6.5 + 7.5)
  EXPECT_EQ(info.lowerAnteriorWidth, "35.10");
  EXPECT_EQ(info.anteriorRatio, "0.78");
  EXPECT_EQ(info.upperFullWidth, CalculationFB::TwoDecimalText(Sum(3, 14)));
  EXPECT_EQ(info.fullRatio, CalculationFB::TwoDecimalText(Sum(19, 30) / Sum(3, 14)));
}

TEST_F(CalculationTest, OneJawGivesNoRatiosAndNoCrowdingForTheOtherJaw) {
  OcclusalCaseOptions options;
  options.lower = false;
  Build(options);
  BoltonInfo info;
  m_block.GetBoltonInfo(info);
  EXPECT_EQ(info.anteriorRatio, "0.00");
  EXPECT_EQ(info.fullRatio, "0.00");
  EXPECT_EQ(info.lowerAnteriorWidth, "0.00");
  EXPECT_EQ(info.lowerCrowding, "0.00");
  EXPECT_NE(info.upperCrowding, "0.00");
}

// Without teeth 6 to 11 the divisor of the anterior ratio is 0, which must give "0.00". The full
// ratio still has teeth 3 to 5 and 12 to 14 to divide by.
TEST_F(CalculationTest, MissingUpperRangeTeethGiveARatioOfZeroNotInfinity) {
  OcclusalCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id)
    if (id < 6 || id > 11) options.teeth.push_back(id);
  Build(options);
  BoltonInfo info;
  m_block.GetBoltonInfo(info);
  EXPECT_EQ(info.upperAnteriorWidth, "0.00");
  EXPECT_EQ(info.anteriorRatio, "0.00");
  EXPECT_NE(info.fullRatio, "0.00");
}

TEST_F(CalculationTest, CrowdingOnAKnownArcIsTheRequiredSpaceLessTheArcBetweenTheMolars) {
  Build();
  // The reference arc spans a little beyond the first molars' outer contact
  // points, so that both sit on samples of the 500-sample curve.
  const double outer = -ContactAngle(3, true);
  ASSERT_NEAR(ContactAngle(14, false), outer, 1e-9);
  DentalArchObject* dental = m_data.GetDentalArchObject(kUpperArch);
  // 500 samples make 499 steps. With a half span of outer / (1 - 40/499) the point at -outer lies
  // exactly 20 steps from one end and its mirror 20 steps from the other, so no sampling error
  // enters the arc length.
  dental->SetDentalArchPoints(OcclusalCaseArc(kUpperArch, outer / (1.0 - 40.0 / 499.0), m_options));
  // The new points must be in place before the reference curve is frozen from them.
  dental->FreezeReferenceCurve();
  const double required = Sum(3, 14);
  const double arc = kArcRadius * 2 * outer;
  BoltonInfo info;
  m_block.GetBoltonInfo(info);
  EXPECT_NEAR(std::stod(info.upperCrowding), required - arc, 0.05);
  EXPECT_LT(required - arc, -1.0);  // the teeth stand apart: spacing
}

TEST_F(CalculationTest, WithoutTheFirstMolarTheCrowdingStartsAtTheNextTooth) {
  OcclusalCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id)
    if (id != 3) options.teeth.push_back(id);
  Build(options);
  BoltonInfo info;
  m_block.GetBoltonInfo(info);
  // The 500 samples of the case's arc lie 0.29 apart: each end may be off by one.
  const double arc = kArcRadius * (ContactAngle(14, false) - ContactAngle(4, true));
  // An error of one sample at both ends is 2 * 0.29 = 0.58, just inside the tolerance of 0.6.
  EXPECT_NEAR(std::stod(info.upperCrowding), Sum(4, 14) - arc, 0.6);
  // Starting at the molar's place instead would add its width and its share of the arc.
  EXPECT_GT(std::abs(std::stod(info.upperCrowding) - (Sum(4, 14) + OcclusalCaseWidth(3) - arc)), 5.0);
}

TEST_F(CalculationTest, OpeningStoresTheBoltonTextsInTheMouth) {
  Build();
  // Read before opening, so the stored texts are compared with an independent calculation on the
  // same case.
  BoltonInfo expected;
  m_block.GetBoltonInfo(expected);
  m_block.OpenFunctionBlock();
  const BoltonInfo stored = m_data.GetMouthObject()->GetBoltonInfo();
  EXPECT_EQ(stored.upperAnteriorWidth, expected.upperAnteriorWidth);
  EXPECT_EQ(stored.lowerAnteriorWidth, expected.lowerAnteriorWidth);
  EXPECT_EQ(stored.anteriorRatio, "1.00");
  EXPECT_EQ(stored.upperFullWidth, expected.upperFullWidth);
  EXPECT_EQ(stored.lowerFullWidth, expected.lowerFullWidth);
  EXPECT_EQ(stored.fullRatio, "1.00");
  EXPECT_EQ(stored.upperCrowding, expected.upperCrowding);
  EXPECT_EQ(stored.lowerCrowding, expected.lowerCrowding);
  EXPECT_FALSE(stored.upperCrowding.empty());
}

}  // namespace

// The block gets no data object here, so opening, asking for results and closing must all cope
// with that.
TEST(CalculationBlockTest, ClosingWithoutACaseModelComputesNothing) {
  CalculationFB block;
  block.OpenFunctionBlock();  // no case model: nothing stored, nothing read
  BoltonInfo info;
  block.GetBoltonInfo(info);
  EXPECT_EQ(info.anteriorRatio, "0.00");
  EXPECT_EQ(info.upperCrowding, "0.00");
  block.CloseFunctionBlock();
  EXPECT_FALSE(block.GetIsFBOpened());
}

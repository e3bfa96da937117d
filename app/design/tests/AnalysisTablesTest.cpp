// The tooth-width and Bolton tables on the real calculation block, over a
// synthetic case whose crowns have known mesio-distal widths.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include <filesystem>
#include <map>

#include "IniSetting.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/ToothID.h"
#include "design/BoltonFramelessWidget.h"
#include "design/BoltonWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "design/ToothWidthWidget.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

using molvra::test::OcclusalCaseWidth;

// Checks the tooth-width and Bolton tables against widths computed independently from a synthetic
// case. The fixture prepares the case options, with one tooth missing and one scaled to 7.996, and
// BuildCase() creates the case and attaches it to the shared FunctionBlockManager. A window shows
// the case's numbers only after its update method is called, and the tests then read the labels by
// object name or grid cell. Each test runs once per language.
constexpr int kMissingFdi = 15;
constexpr int kJustBelowEightFdi = 24;  // a crown 7.996 wide

class AnalysisTablesTest : public ::testing::TestWithParam<int> {
 protected:
  // Fills in the options but builds no case, so a test can first look at a window without data.
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(GetParam());
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothIDToFDI(id) != kMissingFdi) m_options.teeth.push_back(id);
    // The scale is target over natural width, so natural width times scale gives 7.996 again.
    m_options.widthScales[FDIToToothID(kJustBelowEightFdi)] = 7.996 / OcclusalCaseWidth(FDIToToothID(24));
    m_dir = molvra::test::MakeTempDir("analysis");
  }
  void TearDown() override {
    // The case is closed while its data is still attached. The manager is a singleton that
    // outlives the fixture, so its pointer to m_data has to be cleared before m_data is destroyed.
    m_manager->CloseCaseData();
    m_manager->SetMolvraData(nullptr);
    IniSetting::SetLanguage(m_language);
    std::filesystem::remove_all(m_dir);
  }
  void BuildCase() {
    molvra::test::BuildOcclusalCase(m_data, m_dir, "case_widths", m_options);
    // The manager gets the address of the fixture's member, not ownership; TearDown() takes it
    // back.
    m_manager->SetMolvraData(&m_data);
  }
  // The true crown width of the tooth, 0 for the missing one.
  double TrueWidth(int fdi) const {
    if (fdi == kMissingFdi) return 0.0;
    const ToothID id = FDIToToothID(fdi);
    // Only teeth with an entry are scaled; the others count with factor 1.
    const auto scale = m_options.widthScales.find(id);
    return OcclusalCaseWidth(id) * (scale == m_options.widthScales.end() ? 1.0 : scale->second);
  }
  // Adds places 1 to lastPlace of each quadrant, counted from the midline: Sum({1, 2}, 3) covers
  // 11 to 13 and 21 to 23. The missing tooth adds 0, so an upper sum up to place 6 has eleven
  // crowns.
  double Sum(std::initializer_list<int> quadrants, int lastPlace) const {
    double sum = 0;
    for (int quadrant : quadrants)
      for (int place = 1; place <= lastPlace; ++place) sum += TrueWidth(quadrant * 10 + place);
    return sum;
  }

  FunctionBlockManager* m_manager = FunctionBlockManager::GetInstance();
  MolvraData m_data;
  molvra::test::OcclusalCaseOptions m_options;
  std::string m_dir;
  int m_language = -1;
};

// Gives nullptr when the widget has no grid layout, the cell is empty or it holds something other
// than a QLabel.
QLabel* LabelAt(QWidget* widget, int row, int column) {
  auto* grid = qobject_cast<QGridLayout*>(widget->layout());
  QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
  return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

TEST_P(AnalysisTablesTest, EveryWidthIsTheCrownsTrueWidthCutAfterTwoDecimals) {
  ToothWidthFramelessWidget window;
  window.UpdateToothWidth();  // no case yet: every tooth reads 0.00
  BuildCase();
  window.UpdateToothWidth();
  ToothWidthWidget* table = window.Content();
  // The object names end in the FDI number, which the loop cuts off to look up the expected width.
  const QList<QLabel*> values = table->findChildren<QLabel*>(QRegularExpression("^txtToothWidth_"));
  // The missing tooth keeps its label, so the count stays at 32.
  EXPECT_EQ(values.size(), 32);
  for (QLabel* label : values) {
    const int fdi = label->objectName().mid(QString("txtToothWidth_").size()).toInt();
    EXPECT_NEAR(label->text().toDouble(), TrueWidth(fdi), 0.02) << fdi;
    // Cutting loses less than 0.01, so 7.99 passes for 7.996 because it exceeds 7.986, while 7.98
    // would fail.
    EXPECT_GT(label->text().toDouble(), TrueWidth(fdi) - 0.01) << fdi << " is cut, not rounded down further";
  }
  // This width separates cutting from rounding, which would give 8.00.
  EXPECT_EQ(table->findChild<QLabel*>("txtToothWidth_24")->text(), "7.99");
  EXPECT_EQ(table->findChild<QLabel*>("txtToothWidth_15")->text(), "0.00");
  // Rows pair the tooth numbers of both jaws; values sit right of their numbers.
  const struct { int row, upper, lower; } rows[] = {{1, 18, 38}, {8, 11, 31}, {9, 21, 41}, {16, 28, 48}};
  // Row 0 is the header. Rows 1 to 8 run from the back tooth to the midline and rows 9 to 16
  // outwards again, with the upper jaw in columns 0 and 1 and the lower in 3 and 4.
  for (const auto& row : rows) {
    EXPECT_EQ(LabelAt(table, row.row, 0)->text(), QString::number(row.upper));
    EXPECT_EQ(LabelAt(table, row.row, 3)->text(), QString::number(row.lower));
    EXPECT_EQ(LabelAt(table, row.row, 1)->objectName(), QString("txtToothWidth_%1").arg(row.upper));
    EXPECT_EQ(LabelAt(table, row.row, 4)->objectName(), QString("txtToothWidth_%1").arg(row.lower));
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Keeps the two language runs from writing the same picture.
  const QString suffix = GetParam() == 0 ? "_cn" : "_en";
  SaveScreenshot(window, "tooth_width" + suffix);
  EXPECT_EQ(LabelAt(table, 0, 0)->text(), GetParam() == 0 ? QString::fromUtf8("上颌") : "maxillary");
}

TEST_P(AnalysisTablesTest, BoltonSumsAndRatiosFollowFromTheTrueWidths) {
  BuildCase();
  BoltonFramelessWidget window;
  window.UpdateBoltonInfo();
  BoltonWidget* table = window.Content();
  // Column 2 holds the numbers of this table and column 3 their units.
  auto value = [&](int row) { return LabelAt(table, row, 2)->text().toDouble(); };
  const double upperAnterior = Sum({1, 2}, 3);
  const double lowerAnterior = Sum({3, 4}, 3);
  const double upperFull = Sum({1, 2}, 6);
  const double lowerFull = Sum({3, 4}, 6);
  EXPECT_NEAR(value(1), upperAnterior, 0.01);
  EXPECT_NEAR(value(2), lowerAnterior, 0.01);
  // The ratio is a plain quotient of lower over upper, not a percentage.
  EXPECT_NEAR(value(3), lowerAnterior / upperAnterior, 0.01);
  EXPECT_NEAR(value(5), upperFull, 0.01);
  EXPECT_NEAR(value(7), lowerFull, 0.01);
  EXPECT_NEAR(value(9), lowerFull / upperFull, 0.01);
  // Crowding in rows 6 and 8, in mm; the ratios without unit, on the left.
  for (int row : {1, 2, 5, 6, 7, 8}) EXPECT_EQ(LabelAt(table, row, 3)->text(), "mm") << row;
  for (int row : {3, 9}) {
    EXPECT_EQ(LabelAt(table, row, 3)->text().trimmed(), "") << row;
    EXPECT_EQ(LabelAt(table, row, 2)->alignment(), Qt::AlignLeft | Qt::AlignVCenter) << row;
  }
  // No expected crowding is worked out here, so these cells only have to hold some text.
  EXPECT_FALSE(LabelAt(table, 6, 2)->text().isEmpty());
  EXPECT_FALSE(LabelAt(table, 8, 2)->text().isEmpty());
  EXPECT_EQ(window.findChild<QLabel*>("TxtTitle")->text(), "bolton");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString suffix = GetParam() == 0 ? "_cn" : "_en";
  SaveScreenshot(window, "bolton" + suffix);
}

TEST_P(AnalysisTablesTest, TheBoltonTitleHasNoTranslation) {
  QTranslator chinese;
  ASSERT_TRUE(chinese.load(":/Translations/Translations/Molvra_CN.qm"));
  // Installed before the window is built, so a translation of the title would be picked up if the
  // file had one.
  QCoreApplication::installTranslator(&chinese);
  BoltonFramelessWidget window;
  EXPECT_EQ(window.findChild<QLabel*>("TxtTitle")->text(), "bolton");
  QCoreApplication::removeTranslator(&chinese);
}

INSTANTIATE_TEST_SUITE_P(Languages, AnalysisTablesTest, ::testing::Values(0, 1));

}  // namespace

// The painted stage x tooth table of the step display, checked by pixel
// probes away from any text, and its hover bubbles in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTranslator>

#include "design/StepDisplayWidget.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Columns of the upper table from the left.
constexpr int kCol13 = 5, kCol12 = 6, kCol11 = 7, kCol21 = 8;

class StepDisplayTableTest : public ::testing::Test {
 protected:
  // 900 wide: a column pitch of 50; rows of 50 for ten stages.
  void SetUp() override {
    table.resize(900, 578);
    table.SetTotalStep(10);
  }
  QImage Shot() { return table.grab().toImage(); }
  QColor At(int x, int y) { return Shot().pixelColor(x, y); }
  void Hover(const QPointF& point) {
    Shot();  // the hit shapes come from the last paint
    SendMouse(&table, QEvent::MouseMove, point.toPoint(), Qt::NoButton, Qt::NoButton);
  }
  QPointF Cell(int column, int step) const { return {table.ColumnX(column), table.RowY(step)}; }

  StepDisplayWidget table;
};

bool Near(const QColor& c, int r, int g, int b, int tolerance = 12) {
  return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
         std::abs(c.blue() - b) <= tolerance;
}

TEST_F(StepDisplayTableTest, ARemovalIsDrawnOnThePreviousStageAndMergedAttachmentsShowTheirCount) {
  StepDisplayData data;
  data.attachments = {{11, 6, Remove, 1}, {21, 3, Paste, 2}};
  table.SetDisplayData(data);
  table.SetCurrentStep(10);
  // The removal icon's orange body left of its white bar: on stage 5's line, not on stage 6's.
  const QPointF at5 = Cell(kCol11, 5) + QPointF(-5, -5);
  const QPointF at6 = Cell(kCol11, 6) + QPointF(-5, -5);
  EXPECT_TRUE(Near(At(at5.x(), at5.y()), 232, 145, 58, 30)) << At(at5.x(), at5.y()).name().toStdString();
  EXPECT_TRUE(Near(At(at6.x(), at6.y()), 255, 255, 255, 5));
  Hover(Cell(kCol11, 5));
  EXPECT_TRUE(table.TipShown());
  EXPECT_EQ(table.TipText(), "Remove 1 attachment in step 6");
  Hover(Cell(kCol21, 3));
  EXPECT_EQ(table.TipText(), "Paste 2 attachment in step 3");
  Hover(Cell(kCol21, 8));
  EXPECT_FALSE(table.TipShown());
}

TEST_F(StepDisplayTableTest, IprBarsJoinTheTwoTeethAndTheBubbleOpensAwayFromTheTableEdge) {
  const QColor bar(139, 183, 175);
  const QColor bubble(42, 56, 67);
  struct Row {
    int first, second, firstColumn, barFrom, barTo;  // bar between these columns' lines
    bool left;
  };
  // 31 is not a column of the upper table: one pitch to the right of 13.
  const Row rows[] = {{11, 21, kCol11, kCol11, kCol21, false},
                      {21, 11, kCol21, kCol11, kCol21, true},
                      {13, 31, kCol13, kCol13, kCol13 + 1, false}};
  for (const Row& row : rows) {
    StepDisplayData data;
    data.iprs = {{row.first, row.second, 4, 0.3}};
    table.SetDisplayData(data);
    table.SetCurrentStep(10);
    Hover({60, 500});  // the bubble of the previous row stays until the pointer leaves
    const int y = int(table.RowY(4));
    const QImage shot = Shot();
    EXPECT_TRUE(Near(shot.pixelColor(int(table.ColumnX(row.barFrom)) + 3, y), bar.red(), bar.green(), bar.blue()))
        << row.first;
    EXPECT_TRUE(Near(shot.pixelColor(int(table.ColumnX(row.barTo)) - 3, y), bar.red(), bar.green(), bar.blue()))
        << row.first;
    EXPECT_FALSE(Near(shot.pixelColor(int(table.ColumnX(row.barTo)) + 3, y), bar.red(), bar.green(), bar.blue()))
        << row.first;
    EXPECT_FALSE(Near(shot.pixelColor(int(table.ColumnX(row.barFrom)) - 3, y), bar.red(), bar.green(), bar.blue()))
        << row.first;
    // The icon half a pitch right of the first tooth's line, in the gap.
    const QPointF icon = Cell(row.firstColumn, 4) + QPointF(25, 0);
    Hover(icon);
    ASSERT_TRUE(table.TipShown()) << row.first;
    EXPECT_EQ(table.TipText(), "Glaze 0.3 mm in step 4");
    EXPECT_EQ(table.TipOnLeft(), row.left);
    const QImage tip = Shot();
    const int side = row.left ? -1 : 1;
    EXPECT_EQ(tip.pixelColor(int(icon.x()) + side * 17, int(icon.y()) - 8), bubble) << row.first;
    EXPECT_NE(tip.pixelColor(int(icon.x()) - side * 17, int(icon.y()) - 8), bubble) << row.first;
  }
}

TEST_F(StepDisplayTableTest, ACollisionRisesToItsDeepestStageThenStaysSolidToItsEnd) {
  StepDisplayData data;
  data.collisions = {{12, 11, 3, 5, 0.24, 9}};
  data.archMoveSteps = {0};
  table.SetDisplayData(data);
  table.SetCurrentStep(10);
  const QImage shot = Shot();
  const int x = int(table.ColumnX(kCol12)) + 5;  // beside the centred depth text
  auto redness = [&](int px, double y) {
    const QColor c = shot.pixelColor(px, int(y));
    return c.red() - c.green();
  };
  EXPECT_LT(redness(x, table.RowY(3) + 3), 10);
  const int middle = redness(x, table.RowY(4));
  const int deep = redness(x, table.RowY(5) - 3);
  EXPECT_GT(middle, 25);
  EXPECT_GT(deep, middle + 20);
  // Solid alpha 125 over white from the deepest stage to the end.
  for (int step : {6, 7, 8}) EXPECT_TRUE(Near(shot.pixelColor(x + 20, int(table.RowY(step)) + 10), 241, 165, 165, 6));
  EXPECT_LT(redness(x + 20, table.RowY(9) + 10), 5);
  // Nothing outside the pair's two lines.
  EXPECT_LT(redness(int(table.ColumnX(kCol11)) + 10, table.RowY(7)), 5);
  EXPECT_LT(redness(int(table.ColumnX(kCol12)) - 10, table.RowY(7)), 5);
  // The depth line at the deepest stage, between the two teeth.
  EXPECT_GT(redness(x, table.RowY(5)) + redness(x, table.RowY(5) - 1), 200);
  // archMoveSteps holding 0: no bite-jump band on stage 0.
  for (int y = 42; y <= 50; ++y) EXPECT_FALSE(Near(shot.pixelColor(60, y), 255, 192, 172, 20)) << y;

  data.archMoveSteps = {4};
  table.SetDisplayData(data);
  const QImage jump = Shot();
  EXPECT_TRUE(Near(jump.pixelColor(int(table.ColumnX(0)) + 20, int(table.RowY(4))), 255, 192, 172, 6));
  EXPECT_EQ(jump.pixelColor(int(table.ColumnX(0)) + 20, int(table.RowY(4)) - 3), QColor(Qt::white));
}

TEST_F(StepDisplayTableTest, MovementRunsAreBarsBetweenTheirStages) {
  StepDisplayData data;
  data.toothMoves = {{11, {{2, 6}}}};
  table.SetDisplayData(data);
  table.SetCurrentStep(10);
  const QImage shot = Shot();
  const int x = int(table.ColumnX(kCol11));
  EXPECT_TRUE(Near(shot.pixelColor(x, int(table.RowY(4))), 81, 101, 112, 8));
  EXPECT_FALSE(Near(shot.pixelColor(x, int(table.RowY(8))), 81, 101, 112, 30));
  EXPECT_FALSE(Near(shot.pixelColor(x, int(table.RowY(1))), 81, 101, 112, 30));
}

// Label boxes left of the grid that hold any ink.
std::vector<int> LabelledStages(const QImage& shot, const StepDisplayWidget& table, int count) {
  std::vector<int> stages;
  for (int s = 0; s <= count; ++s) {
    bool ink = false;
    for (int x = 12; x < 38; ++x)
      for (int y = int(table.RowY(s)) - 6; y <= int(table.RowY(s)) + 6; ++y)
        if (shot.pixelColor(x, y).lightness() < 200) ink = true;
    if (ink) stages.push_back(s);
  }
  return stages;
}

TEST_F(StepDisplayTableTest, StagesAreLabelledEveryFiveAndAtTheEnd) {
  const struct {
    int count;
    std::vector<int> labels;  // stage 0 carries the marker
  } rows[] = {{23, {0, 5, 10, 15, 20, 23}}, {20, {0, 5, 10, 15, 20}}};
  for (const auto& row : rows) {
    table.resize(900, 78 + row.count * 20);
    table.SetTotalStep(row.count);
    table.SetCurrentStep(0);
    EXPECT_EQ(LabelledStages(Shot(), table, row.count), row.labels) << row.count;
  }
}

TEST_F(StepDisplayTableTest, TheMarkerStopsAtTheLastStageAndCanBeDraggedPastIt) {
  table.resize(900, 78 + 25 * 20);
  table.SetTotalStep(25);
  table.SetCurrentStep(30);
  EXPECT_EQ(table.CurrentStep(), 25);
  const QColor fill = At(13, int(table.RowY(25)) + 2);
  EXPECT_GT(fill.green() - fill.red(), 25) << fill.name().toStdString();

  table.SetCurrentStep(3);
  Shot();
  const QPoint marker(14, int(table.RowY(3)));
  SendMouse(&table, QEvent::MouseButtonPress, marker, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&table, QEvent::MouseMove, {14, int(table.RowY(12)) + 2}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(table.CurrentStep(), 12);
  SendMouse(&table, QEvent::MouseMove, {14, table.height() - 1}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(table.CurrentStep(), 26);  // below the last line
  SendMouse(&table, QEvent::MouseButtonRelease, marker, Qt::LeftButton, Qt::NoButton);
  SendMouse(&table, QEvent::MouseMove, {14, int(table.RowY(5))}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(table.CurrentStep(), 26);
  table.SetCurrentStep(40);
  EXPECT_EQ(table.CurrentStep(), 25);
}

TEST_F(StepDisplayTableTest, WithoutStagesOnlyTheColumnsTheirLabelsAndStageZeroAreDrawn) {
  StepDisplayData data;
  data.attachments = {{11, 1, Paste, 1}};
  data.iprs = {{11, 21, 1, 0.3}};
  data.collisions = {{12, 11, 0, 1, 0.3, 1}};
  data.toothMoves = {{11, {{0, 1}}}};
  data.archMoveSteps = {1};
  data.missingTeeth = {18};
  table.SetDisplayData(data);
  table.SetTotalStep(0);
  const QImage shot = Shot();
  int coloured = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 30) ++coloured;
    }
  EXPECT_EQ(coloured, 0);
  EXPECT_EQ(LabelledStages(shot, table, 0), std::vector<int>{0});
  // Antialiased one-pixel lines cover two pixel rows or columns.
  auto line = [&](int x, int y, bool vertical) {
    const QColor a = shot.pixelColor(x, y);
    const QColor b = vertical ? shot.pixelColor(x - 1, y) : shot.pixelColor(x, y - 1);
    return std::min(a.lightness(), b.lightness()) < 250;
  };
  EXPECT_TRUE(line(int(table.ColumnX(3)), 300, true));        // a tooth line
  EXPECT_TRUE(line(int(table.ColumnX(3)) + 20, 46, false));   // stage 0
  EXPECT_FALSE(line(int(table.ColumnX(3)) + 20, 96, false));  // no other stage line
  int ink = 0;                                                // no missing-tooth icon on 18
  for (int x = int(table.ColumnX(0)) - 6; x <= int(table.ColumnX(0)) + 6; ++x)
    for (int y = 40; y <= 52; ++y)
      if (shot.pixelColor(x, y).lightness() < 200) ++ink;
  EXPECT_EQ(ink, 0);
}

TEST_F(StepDisplayTableTest, TheChineseTranslationTurnsTheTipsAround) {
  QTranslator chinese;
  ASSERT_TRUE(chinese.load(":/Translations/Translations/Molvra_CN.qm"));
  QCoreApplication::installTranslator(&chinese);
  StepDisplayData data;
  data.iprs = {{11, 21, 4, 0.3}};
  data.attachments = {{12, 2, Exchange, 1}};
  table.SetDisplayData(data);
  Hover(Cell(kCol11, 4) + QPointF(25, 0));
  EXPECT_EQ(table.TipText(), QString::fromUtf8("在第 4 步减径 0.3 mm"));
  Hover(Cell(kCol12, 2));
  EXPECT_EQ(table.TipText(), QString::fromUtf8("在第 2 步更换附件 1"));
  QCoreApplication::removeTranslator(&chinese);
  Hover(Cell(kCol12, 2) + QPointF(1, 0));
  EXPECT_EQ(table.TipText(), "Exchange 1 attachment in step 2");
}

}  // namespace

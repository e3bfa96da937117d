// The design and viewer palettes on their own, each over an action manager
// built in the language of the row: which action each button carries and
// where it sits, the switch between the two forms, and how a checked and a
// hovered tool paint.
#include <gtest/gtest.h>

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ActionManager.h"
#include "IniSetting.h"
#include "design/DesignToolBigWidget.h"
#include "design/DesignTool.h"
#include "design/DesignToolBigButton.h"
#include "design/DesignToolMoreButton.h"
#include "design/DesignToolReturnButton.h"
#include "design/DesignToolSmallButton.h"
#include "design/DesignToolSmallWidget.h"
#include "design/ViewerToolBigWidget.h"
#include "design/ViewerToolButton.h"
#include "design/ViewerToolMoreButton.h"
#include "design/ViewerToolSmallWidget.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// One row of the suite: `value` goes to IniSetting, `tag` ends the test names and screenshot
// names, and `english` picks which expected wording the tests compare with.
struct Language {
  int value;
  const char* tag;
  bool english;
};
const Language kLanguages[] = {{1, "en", true}, {0, "cn", false}};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Language.
// Failure messages then print "en" or "cn" instead of the raw bytes of the struct.
void PrintTo(const Language& language, std::ostream* out) { *out << language.tag; }

// Reverse lookup from an action to its id, by comparing pointers against what the manager hands
// out. An action outside the searched ids gives -1, which matches no expected id and so fails the
// comparison with a readable number.
int ActionIdOf(ActionManager& actions, QAction* action) {
  // 33 is the highest id that the tables below expect. A palette action with a larger id needs
  // this bound raised, or it is reported as -1.
  for (int id = 0; id <= 33; ++id)
    if (actions.GetAction(id) == action) return id;
  return -1;
}

// Delivers the enter or leave event synchronously without moving the real cursor, so the hover
// look holds until the opposite event is sent. The event may live on the stack because sendEvent
// returns only after it has been handled.
void Hover(QWidget* widget, bool on) {
  QEvent event(on ? QEvent::Enter : QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

// Renders the widget off screen and reads one pixel, so the widget need not be shown. The point is
// used unscaled as an image pixel, which equals widget coordinates at a device pixel ratio of 1.
QColor PixelOf(QWidget* widget, const QPoint& at) { return widget->grab().toImage().pixelColor(at); }

class PalettesTest : public ::testing::TestWithParam<Language> {
 protected:
  // The language is set before the manager is built, and the palettes are built later still, in
  // the test bodies. Texts taken at construction are therefore in the language of the row.
  void SetUp() override {
    IniSetting::SetLanguage(GetParam().value);
    actions_ = std::make_unique<ActionManager>();
  }
  // Leaves language 1 behind for whatever runs next, whichever row has just run.
  void TearDown() override { IniSetting::SetLanguage(1); }

  // Owned by the fixture and so destroyed after the test body returns. Palettes that live on the
  // stack of a test are gone by then and cannot outlast the actions their buttons point to.
  std::unique_ptr<ActionManager> actions_;
};

TEST_P(PalettesTest, DesignColumnCarriesSevenToolsThenMore) {
  DesignToolSmallWidget column(nullptr, actions_.get());
  // The column is not shown in this test, so it is sized by hand before the button positions are
  // read.
  column.adjustSize();
  // Action ids from top to bottom. The order is that of the column, not numeric: 23 comes second,
  // between 11 and 12.
  const QList<int> expected{11, 23, 12, 13, 7, 18, 19};
  ASSERT_EQ(column.ToolButtons().size(), expected.size());
  // Starts below zero so that a first button at y = 0 still passes the strictly increasing check.
  int lastY = -1;
  for (int i = 0; i < expected.size(); ++i) {
    DesignToolSmallButton* button = column.ToolButtons()[i];
    EXPECT_EQ(ActionIdOf(*actions_, button->defaultAction()), expected[i]) << i;
    EXPECT_EQ(button->text(), actions_->GetAction(expected[i])->text());
    EXPECT_EQ(button->size(), QSize(125, 40));
    EXPECT_GT(button->y(), lastY);
    lastY = button->y();
  }
  auto* layout = qobject_cast<QVBoxLayout*>(column.layout());
  // Layout indexes start at 0, so index 7 means that exactly seven items come before the button. A
  // spacer or an extra widget among the tools would shift it and fail here.
  EXPECT_EQ(layout->indexOf(column.MoreButton()), expected.size());
  EXPECT_EQ(column.MoreButton()->text(), GetParam().english ? "more" : "更多工具");
  EXPECT_EQ(actions_->GetAction(23)->text(), GetParam().english ? "staging" : "分步设计");
}

TEST_P(PalettesTest, DesignGridHoldsFifteenToolsRowByRowThenReturn) {
  DesignToolBigWidget grid(nullptr, actions_.get());
  // Action ids in reading order. 32 sits between 20 and 21, so the position in this list, not the
  // id, decides the cell.
  const QList<int> expected{11, 23, 12, 13, 7, 14, 15, 16, 17, 18, 19, 20, 32, 21, 22};
  ASSERT_EQ(grid.ToolButtons().size(), expected.size());
  for (int i = 0; i < expected.size(); ++i) {
    DesignToolBigButton* button = grid.ToolButtons()[i];
    EXPECT_EQ(ActionIdOf(*actions_, button->defaultAction()), expected[i]) << i;
    int row, column, rowSpan, columnSpan;
    // The grid reports cells by layout index, so the button is first turned into its index.
    grid.Grid()->getItemPosition(grid.Grid()->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    // Three tools to a row, starting at row 1. Tool 10, for example, sits at row 1 + 10 / 3 = 4
    // and column 10 % 3 = 1.
    EXPECT_EQ(row, 1 + i / 3) << i;
    EXPECT_EQ(column, i % 3) << i;
    EXPECT_EQ(button->size(), QSize(90, 64));
  }
  int row, column, rowSpan, columnSpan;
  grid.Grid()->getItemPosition(grid.Grid()->indexOf(grid.ReturnButton()), &row, &column, &rowSpan, &columnSpan);
  // The last tool has index 14 and lands in row 1 + 14 / 3 = 5, so the return button takes the
  // next row and spans all three tool columns.
  EXPECT_EQ(row, 6);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(rowSpan, 1);
  EXPECT_EQ(columnSpan, 3);
  EXPECT_EQ(grid.ReturnButton()->text(), GetParam().english ? "return" : "返回常用");
  EXPECT_EQ(grid.findChild<QLabel*>("txtTitle")->text(), GetParam().english ? "design tool" : "设计工具");
}

// "more" and "return" hand over to each other as the main window wires them,
// and a tool checked in the grid is checked in the column afterwards.
TEST_P(PalettesTest, MoreAndReturnSwapThePalettesWhichShareTheActions) {
  // The parent owns both palettes, which is why they are created with new and not deleted here. It
  // leaves scope before the fixture releases the action manager.
  QWidget view;
  auto* column = new DesignToolSmallWidget(&view, actions_.get());
  auto* grid = new DesignToolBigWidget(&view, actions_.get());
  // The signals carry a bool that feeds setVisible directly, so true shows the other palette.
  // Nothing wired here hides the sender, so the checks that it is hidden after the click test the
  // palette's own doing.
  QObject::connect(column, &DesignToolSmallWidget::ShowDesignToolBigWidget, grid, &QWidget::setVisible);
  QObject::connect(grid, &DesignToolBigWidget::ShowDesignToolSmallWidget, column, &QWidget::setVisible);
  QSignalSpy toGrid(column, &DesignToolSmallWidget::ShowDesignToolBigWidget);
  QSignalSpy toColumn(grid, &DesignToolBigWidget::ShowDesignToolSmallWidget);
  // Showing the parent also shows both children, so the grid is hidden afterwards to reach the
  // starting state with only the column on view.
  view.show();
  grid->hide();

  QTest::mouseClick(column->MoreButton(), Qt::LeftButton);
  // isHidden tells that the widget itself was hidden, while isVisible also needs its parent on
  // screen. The pair of checks covers both ends of the swap.
  EXPECT_TRUE(column->isHidden());
  EXPECT_TRUE(grid->isVisible());
  // Asserted rather than expected because the next line indexes the first recorded emission.
  ASSERT_EQ(toGrid.size(), 1);
  EXPECT_EQ(toGrid[0][0].toBool(), true);

  // Index 10 in the grid and index 6 in the column both carry action 19, which is how one click
  // can be followed in both palettes.
  QTest::mouseClick(grid->ToolButtons()[10], Qt::LeftButton);  // bolton, also in the column
  EXPECT_TRUE(actions_->GetAction(19)->isChecked());
  QTest::mouseClick(grid->ReturnButton(), Qt::LeftButton);
  EXPECT_TRUE(grid->isHidden());
  EXPECT_TRUE(column->isVisible());
  ASSERT_EQ(toColumn.size(), 1);
  EXPECT_EQ(toColumn[0][0].toBool(), true);
  EXPECT_TRUE(column->ToolButtons()[6]->isChecked());
  // The way back: unchecking in the column clears the shared action, and the hidden grid's button
  // follows without a click of its own.
  QTest::mouseClick(column->ToolButtons()[6], Qt::LeftButton);
  EXPECT_FALSE(actions_->GetAction(19)->isChecked());
  EXPECT_FALSE(grid->ToolButtons()[10]->isChecked());
}

// The gradient, darkened by alpha 69 when checked (hovered or not) and by
// alpha 43 when only hovered.
TEST_P(PalettesTest, CheckedToolPaintsDarkerThanHoveredOne) {
  DesignToolSmallWidget column(nullptr, actions_.get());
  DesignToolBigWidget grid(nullptr, actions_.get());
  struct Probe {
    QWidget* button;
    QPoint at;  // inside the rounded rectangle, clear of icon and text
  };
  // The column's button is 125 x 40 and the grid's 90 x 64, so each needs its own point near the
  // left edge and towards the bottom.
  const Probe probes[] = {{column.ToolButtons()[0], QPoint(6, 30)}, {grid.ToolButtons()[0], QPoint(6, 50)}};
  for (const Probe& p : probes) {
    auto* button = static_cast<QToolButton*>(p.button);
    // Both states are cleared first, so that `plain` is the bare gradient and can serve as the
    // base for the sums below.
    button->defaultAction()->setChecked(false);
    Hover(button, false);
    const QColor plain = PixelOf(button, p.at);
    Hover(button, true);
    const QColor hovered = PixelOf(button, p.at);
    // The hover is still on here, so this sample has both states at once. The leave event that
    // follows gives the sample that is checked only.
    button->defaultAction()->setChecked(true);
    const QColor checkedHovered = PixelOf(button, p.at);
    Hover(button, false);
    const QColor checked = PixelOf(button, p.at);
    button->defaultAction()->setChecked(false);
    // Pointers to the QColor getters let one body check the three channels, each against its own
    // base value.
    for (auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
      const int base = (plain.*channel)();
      // Black laid over the base with alpha a leaves base * (255 - a) / 255. A base of 240 gives
      // about 199.5 for alpha 43 and 175.1 for alpha 69. The tolerance of 1.5 absorbs rounding to
      // whole channel values.
      EXPECT_NEAR((hovered.*channel)(), base * (255 - 43) / 255.0, 1.5) << button->text().toStdString();
      EXPECT_NEAR((checked.*channel)(), base * (255 - 69) / 255.0, 1.5) << button->text().toStdString();
      // Compared exactly: hovering a checked tool must add no second layer of darkening.
      EXPECT_EQ((checkedHovered.*channel)(), (checked.*channel)()) << button->text().toStdString();
    }
    // On a black base the three comparisons above would hold whatever was painted, since any share
    // of 0 is 0. Requiring a bright base gives them something to measure.
    EXPECT_GT(plain.red(), 200);  // the light gradient underneath
  }
}

// Both palettes with "AI align" checked and "staging" hovered.
TEST_P(PalettesTest, ScreenshotsOfTheDesignPalettes) {
  DesignToolSmallWidget column(nullptr, actions_.get());
  DesignToolBigWidget grid(nullptr, actions_.get());
  // Action 11 is the first tool of both palettes, so a single call checks a button in each.
  actions_->GetAction(11)->setChecked(true);
  for (QWidget* palette : std::initializer_list<QWidget*>{&column, &grid}) {
    palette->adjustSize();
    palette->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
  }
  // Index 1 carries action 23 in both palettes. The events are sent after the windows are exposed,
  // just before the pictures are taken.
  Hover(column.ToolButtons()[1], true);
  Hover(grid.ToolButtons()[1], true);
  const QString tag = GetParam().tag;
  // In the saved picture the palette starts at (20, 20), so each position below is a widget
  // coordinate moved by that amount.
  const QImage small(SaveScreenshot(column, "design_tool_small_" + tag));
  const QImage big(SaveScreenshot(grid, "design_tool_big_" + tag));
  // The palette's dark frame, then the checked tool darker than the hovered one below it.
  EXPECT_EQ(small.pixelColor(20 + 3, 20 + 60), QColor("#343F48"));
  const QPoint checkedAt = QPoint(20, 20) + column.ToolButtons()[0]->pos() + QPoint(6, 30);
  const QPoint hoveredAt = QPoint(20, 20) + column.ToolButtons()[1]->pos() + QPoint(6, 30);
  EXPECT_LT(small.pixelColor(checkedAt).red(), small.pixelColor(hoveredAt).red());
  // A hovered tool is darker than a plain one but still light. A red of 200, for example, falls to
  // about 166 under alpha 43, well above this limit.
  EXPECT_GT(small.pixelColor(hoveredAt).red(), 140);
  const QPoint gridChecked = QPoint(20, 20) + grid.ToolButtons()[0]->pos() + QPoint(6, 50);
  const QPoint gridHovered = QPoint(20, 20) + grid.ToolButtons()[1]->pos() + QPoint(6, 50);
  EXPECT_LT(big.pixelColor(gridChecked).red(), big.pixelColor(gridHovered).red());
  // The two 20s cancel, so the sample lies 3 pixels inside the palette's left edge at half the
  // height of the picture.
  EXPECT_EQ(big.pixelColor(20 + 3, 20 + big.height() / 2 - 20), QColor("#2A3843"));
}

TEST_P(PalettesTest, ViewerPalettesHoldTheirSwitchesInPlace) {
  ViewerToolSmallWidget small(nullptr, actions_.get());
  // Action ids from top to bottom in the single column of switches, rows 0 to 3.
  const QList<int> smallIds{4, 5, 0, 2};
  ASSERT_EQ(small.Buttons().size(), smallIds.size());
  for (int i = 0; i < smallIds.size(); ++i) {
    ViewerToolButton* button = small.Buttons()[i];
    EXPECT_EQ(ActionIdOf(*actions_, button->defaultAction()), smallIds[i]);
    int row, column, rowSpan, columnSpan;
    small.Grid()->getItemPosition(small.Grid()->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QPoint(column, row), QPoint(0, i));
    EXPECT_EQ(button->width(), 100);
  }
  int row, column, rowSpan, columnSpan;
  small.Grid()->getItemPosition(small.Grid()->indexOf(small.MoreButton()), &row, &column, &rowSpan, &columnSpan);
  // The more button stands in column 1 beside the switches and reaches down all four of their
  // rows.
  EXPECT_EQ(QRect(column, row, 1, rowSpan), QRect(1, 0, 1, 4));

  ViewerToolBigWidget big(nullptr, actions_.get());
  struct Place {
    int id, row, column;
  };
  // Id, row and column in the order of Buttons(). The switches occupy rows 1, 3 and 4, and the ids
  // 30 and 33 close two of the rows, so a cell cannot be computed from the id.
  const Place places[] = {{0, 1, 0}, {1, 1, 1},  {2, 1, 2}, {3, 1, 3}, {4, 3, 0},  {5, 3, 1},
                          {6, 3, 2}, {30, 3, 3}, {8, 4, 0}, {9, 4, 1}, {10, 4, 2}, {33, 4, 3}};
  ASSERT_EQ(big.Buttons().size(), 12);
  for (int i = 0; i < 12; ++i) {
    ViewerToolButton* button = big.Buttons()[i];
    EXPECT_EQ(ActionIdOf(*actions_, button->defaultAction()), places[i].id);
    big.Grid()->getItemPosition(big.Grid()->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QPoint(column, row), QPoint(places[i].column, places[i].row)) << places[i].id;
    EXPECT_EQ(button->width(), 90);
  }
  for (const char* name : {"TxtReferenceView", "TxtDisplay"}) {
    auto* label = big.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr);
    big.Grid()->getItemPosition(big.Grid()->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    // The rectangle packs column, row and column span. Each heading starts in column 0, spans two
    // columns and stands directly above its switches: row 0 over row 1, row 2 over rows 3 and 4.
    EXPECT_EQ(QRect(column, row, columnSpan, 1), QRect(0, QString(name) == "TxtDisplay" ? 2 : 0, 2, 1));
  }
  EXPECT_EQ(big.findChild<QLabel*>("TxtReferenceView")->text(), GetParam().english ? "reference view" : "参考视图");
  EXPECT_EQ(big.Buttons()[11]->text(), GetParam().english ? "file dir" : "文件目录");
}

TEST_P(PalettesTest, ViewerMoreButtonsHideTheirPaletteAndAskForTheOther) {
  QWidget view;
  auto* small = new ViewerToolSmallWidget(&view, actions_.get());
  auto* big = new ViewerToolBigWidget(&view, actions_.get());
  QObject::connect(small, &ViewerToolSmallWidget::ShowViewerToolBigWidget, big, &QWidget::setVisible);
  QObject::connect(big, &ViewerToolBigWidget::ShowViewerToolSmallWidget, small, &QWidget::setVisible);
  view.show();
  // Hidden after the parent is shown, because showing the parent brings up both palettes.
  big->hide();
  QTest::mouseClick(small->MoreButton(), Qt::LeftButton);
  EXPECT_TRUE(small->isHidden());
  EXPECT_TRUE(big->isVisible());
  // "render" has no handler anywhere: it only changes its own look.
  QTest::mouseClick(big->Buttons()[10], Qt::LeftButton);
  // Index 10 of the large palette is action 10 in the table of the test above.
  EXPECT_TRUE(big->Buttons()[10]->isChecked());
  QTest::mouseClick(big->MoreButton(), Qt::LeftButton);
  EXPECT_TRUE(big->isHidden());
  EXPECT_TRUE(small->isVisible());
}

TEST_P(PalettesTest, ScreenshotsOfTheViewerPalettes) {
  QWidget backdrop;  // the palettes float over the light 3-D view
  backdrop.setObjectName("backdrop");
  // The selector limits the colour to the backdrop itself. A rule without it would also apply to
  // the palettes inside.
  backdrop.setStyleSheet("#backdrop{background:rgb(222,226,230);}");
  auto* layout = new QVBoxLayout(&backdrop);
  auto* small = new ViewerToolSmallWidget(&backdrop, actions_.get());
  auto* big = new ViewerToolBigWidget(&backdrop, actions_.get());
  // Left alignment keeps each palette at its own width instead of stretching it across the layout.
  layout->addWidget(small, 0, Qt::AlignLeft);
  layout->addWidget(big, 0, Qt::AlignLeft);
  // Action 4 is the first switch of the small palette and the fifth of the large one, hence the
  // indexes 0 and 4 below.
  actions_->GetAction(4)->setChecked(true);
  backdrop.adjustSize();
  backdrop.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
  const QImage shot(SaveScreenshot(backdrop, QString("viewer_tool_") + GetParam().tag));
  // "grid" checked in both palettes: blue; "comparation" below it light.
  const QPoint offset(20, 20);
  for (QWidget* grid : {static_cast<QWidget*>(small->Buttons()[0]), static_cast<QWidget*>(big->Buttons()[4])}) {
    // mapTo converts from the button to the backdrop through the palette between them. The offset
    // then moves the point into the saved picture.
    const QPoint at = offset + grid->mapTo(&backdrop, QPoint(6, grid->height() / 2));
    EXPECT_EQ(shot.pixelColor(at), QColor("#3F8FBA")) << at.x() << "," << at.y();
  }
  const QWidget* comparation = small->Buttons()[1];
  const QColor light = shot.pixelColor(offset + comparation->mapTo(&backdrop, QPoint(3, comparation->height() / 2)));
  EXPECT_GT(light.red(), 200) << light.name().toStdString();
}

// The generator turns each row's tag into the end of the test name. gtest requires these endings
// to be unique and made of letters, digits or underscores, so a new tag must follow that.
INSTANTIATE_TEST_SUITE_P(BothLanguages, PalettesTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.tag; });

}  // namespace

// The extraction chart on the real tooth movement block: what each tile
// shows, what a click pulls out or puts back, and the tile a tooth gets back.
#include <QPushButton>

#include "core/ToothObject.h"
#include "design/DesignPanelHost.h"
#include "design/tests/DesignHostWithAction.h"
#include "design/ExtractFramelessWidget.h"
#include "design/ExtractToothButton.h"
#include "design/ExtractToothWidget.h"
#include "design/tests/SidePanelsFixture.h"
#include "tests/PanelHostTestContext.h"
#include "widgets/SubTitleBarWidget.h"

namespace side_panels_test {
namespace {

using molvra::test::MovementCaseOptions;

// 26 an implant, 15 a crown, 45 a bridge, 17 missing.
MovementCaseOptions TypedTeeth() {
  MovementCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id)
    if (id != FDIToToothID(17)) options.teeth.push_back(id);
  options.toothTypes = {{FDIToToothID(26), TOOTH_TYPE_IMPLANT},
                        {FDIToToothID(15), TOOTH_TYPE_CROWN},
                        {FDIToToothID(45), TOOTH_TYPE_BRIDGE}};
  return options;
}

class ExtractionTest : public SidePanelsTest {
 protected:
  MovementCaseOptions CaseOptions() const override { return TypedTeeth(); }
  // As the main window fills the chart when the tool is switched on.
  void Refresh() {
    TeethInfoForPullout states;
    move->SendToothStatusForPullout(kBothArch, states);
    window.UpdateToothStates(states);
  }
  ExtractToothButton* Button(int fdi) { return window.Chart()->Button(fdi); }
  bool PulledOut(int fdi) { return Tooth(fdi)->GetIsPullOut(); }
  bool Shown(int fdi) { return Tooth(fdi)->GetToothActor()->GetVisibility(); }

  ExtractFramelessWidget window;
};

TEST_F(ExtractionTest, TheChartHoldsThePermanentTeethFromTheFront) {
  const QVector<ExtractToothButton*>& buttons = window.Chart()->Buttons();
  ASSERT_EQ(buttons.size(), 32);
  QList<int> order;
  for (ExtractToothButton* button : buttons) {
    order << button->GetToothNumber();
    EXPECT_EQ(button->size(), QSize(40, 40));
  }
  EXPECT_EQ(order, (QList<int>{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28,
                               48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38}));
  EXPECT_EQ(window.size(), QSize(812, 180));
  window.show();
  QApplication::processEvents();
  // The patient's right on the left of the chart, the upper jaw above.
  EXPECT_LT(Button(18)->x(), Button(11)->x());
  EXPECT_LT(Button(11)->x(), Button(21)->x());
  EXPECT_LT(Button(11)->y(), Button(41)->y());
  EXPECT_EQ(Button(31)->x(), Button(21)->x());
}

// A click on each kind of tooth, then a second one.
TEST_F(ExtractionTest, AClickPullsOutAndASecondOnePutsBackWithTheTileItHad) {
  Refresh();
  struct Row {
    int fdi;
    int state;  // shown after the refresh
  };
  const Row rows[] = {{26, 1}, {15, 2}, {45, 3}, {11, 6}, {36, 6}};
  for (const Row& r : rows) {
    ExtractToothButton* button = Button(r.fdi);
    ASSERT_EQ(button->GetState(), r.state) << r.fdi;
    ASSERT_TRUE(button->isEnabled()) << r.fdi;
    button->click();
    EXPECT_EQ(button->GetState(), 5) << r.fdi;
    EXPECT_TRUE(PulledOut(r.fdi)) << r.fdi;
    EXPECT_FALSE(Shown(r.fdi)) << r.fdi;
    button->click();
    EXPECT_EQ(button->GetState(), r.state) << r.fdi;
    EXPECT_FALSE(PulledOut(r.fdi)) << r.fdi;
    EXPECT_TRUE(Shown(r.fdi)) << r.fdi;
  }
  // A missing tooth cannot be clicked.
  EXPECT_EQ(Button(17)->GetState(), 4);
  EXPECT_FALSE(Button(17)->isEnabled());
  Button(17)->click();
  EXPECT_EQ(Button(17)->GetState(), 4);
}

TEST_F(ExtractionTest, TeethTheRecordDoesNotNameShowAsOrdinaryAndOnlyNoneAndMissingAreDisabled) {
  for (ExtractToothButton* button : window.Chart()->Buttons()) button->SetState(5);
  TeethInfoForPullout upperOnly;
  move->SendToothStatusForPullout(kUpperArch, upperOnly);
  upperOnly[99] = 1;  // no button: skipped
  window.UpdateToothStates(upperOnly);
  EXPECT_EQ(Button(26)->GetState(), 1);
  EXPECT_EQ(Button(36)->GetState(), 6);
  EXPECT_EQ(Button(45)->GetState(), 6);
  for (int state = 0; state <= 7; ++state) {
    Button(11)->SetState(state);
    EXPECT_EQ(Button(11)->isEnabled(), state != 0 && state != 4) << state;
  }
}

TEST_F(ExtractionTest, ARememberedTileSurvivesARefreshButNotAnotherCase) {
  Refresh();
  Button(26)->click();
  Refresh();  // the block reports it extracted
  ASSERT_EQ(Button(26)->GetState(), 5);
  Button(26)->click();
  EXPECT_EQ(Button(26)->GetState(), 1);
  Button(26)->click();  // remembered again, then the case closes
  ASSERT_EQ(Button(26)->GetState(), 5);

  // Another case where 26 is an ordinary tooth, already pulled out.
  manager->CloseCaseData();
  const std::string other = molvra::test::MakeTempDir("extract-other");
  molvra::test::BuildMovementCase(data, other, "case_other");
  mouth = data.GetMouthObject();
  move->InitFunctionBlock();
  move->OpenFunctionBlock();
  move->PullOutTooth(26);
  Refresh();
  ASSERT_EQ(Button(26)->GetState(), 5);
  Button(26)->click();
  EXPECT_EQ(Button(26)->GetState(), 6);  // not the other case's implant
  EXPECT_FALSE(PulledOut(26));
  std::error_code ec;
  std::filesystem::remove_all(other, ec);
}

TEST_F(ExtractionTest, TheToolActionFillsAndShowsTheChartAndTheCloseButtonSwitchesItOff) {
  DesignHostWithAction fixture(12);
  DesignPanelHost& host = fixture.host;
  ExtractFramelessWidget* chart = nullptr;
  for (QWidget* w : host.Windows())
    if (auto* e = qobject_cast<ExtractFramelessWidget*>(w)) chart = e;
  ASSERT_TRUE(chart);
  Action(12)->setChecked(true);
  EXPECT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->Chart()->Button(26)->GetState(), 1);
  EXPECT_EQ(chart->Chart()->Button(17)->GetState(), 4);
  chart->TitleBar()->findChild<QPushButton*>("BtnClose")->click();
  EXPECT_FALSE(Action(12)->isChecked());
  EXPECT_FALSE(chart->isVisible());
}

// ---------------------------------------------------------------- screenshot

class ExtractionScreenshotTest : public SidePanelsLanguageTest {
 protected:
  MovementCaseOptions CaseOptions() const override { return TypedTeeth(); }
};

TEST_P(ExtractionScreenshotTest, EveryTileAsTheChartPaintsIt) {
  ExtractFramelessWidget window;
  TeethInfoForPullout states;
  move->SendToothStatusForPullout(kBothArch, states);
  window.UpdateToothStates(states);
  window.Chart()->Button(16)->click();  // extracted
  window.Chart()->Button(18)->SetState(0);
  window.show();
  QApplication::processEvents();
  const QImage shot = Saved(SaveScreenshot(window, Name("extraction_chart")));
  struct Tile {
    int fdi;
    QColor colour;  // at the tile's left edge, below its corner
  };
  const Tile tiles[] = {{18, QColor(58, 69, 78)},    {17, QColor(66, 77, 85)},    {16, QColor(86, 56, 64)},
                        {15, QColor(255, 152, 166)}, {45, QColor(255, 152, 166)}, {26, QColor(255, 152, 166)},
                        {11, QColor(66, 77, 85)}};
  for (const Tile& t : tiles) {
    ExtractToothButton* button = window.Chart()->Button(t.fdi);
    const QRect box = InShot(button, &window);
    EXPECT_EQ(QColor(shot.pixel(box.left() + 3, box.center().y())), t.colour) << t.fdi;
  }
  // Large white number of an ordinary tooth; the small numbers under the
  // icons; the black type marks of implant, crown and bridge.
  EXPECT_TRUE(HasWhite(shot, InShot(window.Chart()->Button(11), &window).adjusted(8, 8, -8, -8)));
  for (int fdi : {16, 17}) {
    const QRect box = InShot(window.Chart()->Button(fdi), &window);
    EXPECT_TRUE(Count(shot, QRect(box.left() + 13, box.top() + 7, 14, 14),
                      [](const QColor& c) { return c != QColor(66, 77, 85) && c != QColor(86, 56, 64); }) > 10)
        << fdi;  // the icon
  }
  EXPECT_TRUE(HasWhite(shot, InShot(window.Chart()->Button(16), &window).adjusted(0, 23, 0, 0)));
  for (int fdi : {15, 45, 26}) {
    const QRect box = InShot(window.Chart()->Button(fdi), &window);
    EXPECT_GT(Count(shot, QRect(box.left() + 11, box.top() + 27, 18, 12),
                    [](const QColor& c) { return c.lightness() < 150; }),
              3)
        << fdi;
    EXPECT_TRUE(HasWhite(shot, QRect(box.left() + 11, box.top() + 7, 18, 18))) << fdi;
  }
  // The title bar's text.
  EXPECT_TRUE(HasWhite(shot, QRect(20 + 10, 20 + 5, 120, window.TitleBar()->height() - 10)));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ExtractionScreenshotTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace side_panels_test

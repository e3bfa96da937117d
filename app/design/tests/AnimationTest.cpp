// The demonstration player, its smoothly scaled frames, the animations of the
// resources and the coordinate step's hint panel that asks for one.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "IniSetting.h"
#include "design/AdjustCoordinateAxisWidget.h"
#include "design/AntialiasingMovieLabel.h"
#include "design/AutoPlayIntro.h"
#include "design/DesignPanelHost.h"
#include "tests/PanelHostTestContext.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Tests the demonstration player from three sides: directly by animation name, through the panel
// host that places and hides it, and through the coordinate hint that emits such a name. The names
// below are the keys the player accepts, and each request replaces the current movie. Checks that
// depend on a certain frame first wait for it or pause the movie.
const char* const kNames[] = {
    "auto_paly_cut_model",
    "auto_play_polish",
    "auto_play_fill_hole",
    "auto_play_remove_bracket",
    "auto_play_remove_attach",
    "auto_play_maxillary_marks_tooth",
    "auto_play_mandible_marks_tooth",
    "auto_play_maxillary_split_tooth",
    "auto_play_mandible_split_tooth",
    "auto_play_maxillary_tooth_root",
    "auto_play_mandible_tooth_root",
    "auto_play_maxillary_FACC",
    "auto_play_mandible_FACC",
    "auto_play_adjust_coord",
};

TEST(AnimationTest, EveryNamedAnimationLoadsAndNoOtherName) {
  AutoPlayIntro player;
  for (const char* name : kNames) {
    player.onOperateVideoPlay(name);
    // The player holds a movie object even for an unknown name; isValid() tells whether an
    // animation was found.
    ASSERT_NE(player.CurrentMovie(), nullptr);
    EXPECT_TRUE(player.CurrentMovie()->isValid()) << name;
    EXPECT_GT(player.CurrentMovie()->frameCount(), 1) << name;
  }
  // The trimming animation is known only under its own letters.
  for (const char* name : {"auto_play_cut_model", "", "auto_play_Polish"}) {
    // The match is exact, letter case included, and an empty name finds nothing.
    player.onOperateVideoPlay(name);
    EXPECT_FALSE(player.CurrentMovie()->isValid()) << name;
  }
}

TEST(AnimationTest, AskingAgainRestartsWithOnlyTheNewMovieAlive) {
  AutoPlayIntro player;
  player.show();
  player.onOperateVideoPlay("auto_play_adjust_coord");
  // A QPointer turns null when its object is destroyed, so it can be asked about the first movie
  // after the player has replaced it.
  QPointer<QMovie> first = player.CurrentMovie();
  // The movie has to be past frame 0, or the later check for frame 0 could not show a restart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->currentFrameNumber() > 0; }, 30000));
  player.onOperateVideoPlay("auto_play_adjust_coord");
  // No events are processed in between, so the old movie must be gone by the time the call
  // returns.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(player.CurrentMovie()->currentFrameNumber(), 0);
  EXPECT_EQ(player.CurrentMovie()->state(), QMovie::Running);
  // The label must follow to the new movie, as the one it showed before no longer exists.
  EXPECT_EQ(player.MovieLabel()->movie(), player.CurrentMovie());
}

class AnimationScreenshotTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(GetParam());
  }
  void TearDown() override { IniSetting::SetLanguage(m_language); }
  int m_language = -1;
};

TEST_P(AnimationScreenshotTest, FramesAreStretchedOverTheWholeLabel) {
  AutoPlayIntro player;
  // 320 by 320 for the label plus the 40 pixels above it.
  EXPECT_EQ(player.size(), QSize(320, 360));
  player.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
  player.onOperateVideoPlay("auto_paly_cut_model");
  QMovie* movie = player.CurrentMovie();
  // Paused first, so that no timer moves the movie on between the jump and the grab.
  movie->setPaused(true);
  ASSERT_TRUE(movie->jumpToFrame(0));
  const QSize source = movie->currentPixmap().size();
  // With equal sizes the frame would fill the label unscaled and the test would prove nothing.
  ASSERT_NE(source, QSize(320, 320));  // the drawing is smaller than the label
  EXPECT_EQ(player.MovieLabel()->size(), QSize(320, 320));
  EXPECT_EQ(player.MovieLabel()->geometry().top(), 40);
  SaveScreenshot(player, QString("demonstration") + (GetParam() == 0 ? "_cn" : "_en"));
  const QImage shot = player.MovieLabel()->grab().toImage();
  // The first frame's sweep line stands 12 pixels from the drawing's left edge,
  // scaled by 2 across the label; the label's far corner is the drawing's white.
  const double sx = 320.0 / source.width();
  // For a drawing 160 wide sx is 2, and the line is looked for at x = 24, halfway down the label.
  const QColor line = shot.pixelColor(int(12 * sx), 160);
  EXPECT_GT(line.blue() - line.red(), 80) << line.name().toStdString();
  // An unstretched frame would have its line here at x = 12; the stretched one must be nearly
  // white.
  const QColor unscaled = shot.pixelColor(12, 100);
  EXPECT_GT(unscaled.lightness(), 240);
  EXPECT_EQ(shot.pixelColor(318, 318), QColor(Qt::white));
  EXPECT_EQ(player.findChild<QLabel*>("TxtTitle")->text(),
            GetParam() == 0 ? QString::fromUtf8("操作视频") : "demostration");
}

INSTANTIATE_TEST_SUITE_P(Languages, AnimationScreenshotTest, ::testing::Values(0, 1));

TEST(AnimationTest, ThePlayerOpensAtTheMainWindowsLowerRight) {
  PanelHostTestContext test;
  DesignPanelHost host{test.context};
  host.CreateAxisPanels();
  host.onOperateVideoPlay("auto_play_polish");
  AutoPlayIntro* player = host.Demonstration();
  EXPECT_TRUE(player->isVisible());
  // The player ends 5 pixels short of the right edge and reaches 35 below the context's height.
  // For 1920 by 1080 it stands at (1595, 755).
  EXPECT_EQ(player->pos(), QPoint(test.context.Width() - 320 - 5, test.context.Height() - 360 + 35));
  EXPECT_TRUE(player->CurrentMovie()->isValid());
  host.onOperateVideoWidgetHide();
  EXPECT_FALSE(player->isVisible());
}

TEST(AnimationTest, TheCoordinateHintAsksForItsAnimation) {
  AdjustCoordinateAxisWidget hint;
  EXPECT_EQ(hint.objectName(), "AdjustCoordinateAxisWidgetClass");
  // Equal minimum and maximum sizes fix the panel's size.
  EXPECT_EQ(hint.minimumSize(), QSize(222, 175));
  EXPECT_EQ(hint.maximumSize(), QSize(222, 175));
  EXPECT_EQ(hint.findChild<QLabel*>("labTitle")->text(), QString::fromUtf8("一键拟合"));
  QSignalSpy asked(&hint, &AdjustCoordinateAxisWidget::triggerOnOperateVideoPlay);
  hint.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hint));
  // Looked up without a name, so this finds the panel's first button; a second one could change
  // which is clicked.
  auto* link = hint.findChild<QPushButton*>();
  ASSERT_NE(link, nullptr);
  QTest::mouseClick(link, Qt::LeftButton);
  ASSERT_EQ(asked.count(), 1);
  // Must be one of the names the player accepts, letter for letter, or the request would load no
  // animation.
  EXPECT_EQ(asked.at(0).at(0).toString(), "auto_play_adjust_coord");
}

}  // namespace

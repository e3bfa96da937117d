// The plan-type popup: each button closes it and sends one choice, in the
// order the playback strip relies on.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "cases/SchemeSelectionDialog.h"

namespace {

// Drives the plan-type popup with synthetic mouse events and checks its fixed geometry, the choice
// behind each button and the way it closes. Both tests that use the mouse wait until the popup is
// exposed, then read what it emitted through lambdas or signal spies. Each case builds its own
// popup, so no emission carries over to the next.
TEST(SchemeSelectionTest, TheFiveButtonsStandInAFixedColumn) {
  SchemeSelectionDialog popup;
  EXPECT_EQ(popup.size(), QSize(90, 158));
  EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
  const std::vector<std::pair<int, QString>> rows = {{4, QString::fromUtf8("V型远移")},
                                                     {34, QString::fromUtf8("非V型远移")},
                                                     {64, QString::fromUtf8("蛙跳拔牙")},
                                                     {94, QString::fromUtf8("M型拔牙")},
                                                     {124, QString::fromUtf8("默认算法")}};
  for (int k = 0; k < 5; ++k) {
    QPushButton* button = popup.Button(k);
    ASSERT_NE(button, nullptr);
    // Each button is 30 high and starts 30 below the one before, from y = 4: the last covers 124
    // to 153 and leaves 4 of the 158 pixels free.
    EXPECT_EQ(button->geometry(), QRect(0, rows[k].first, 90, 30)) << k;
    EXPECT_EQ(button->text(), rows[k].second) << k;
  }
  EXPECT_EQ(popup.Button(5), nullptr);
}

TEST(SchemeSelectionTest, EachButtonSendsOneChoiceAndClosesThePopup) {
  struct Row {
    int button;
    int type;  // -1: the default plan
    bool shownWhenSent;
  };
  // The four typed choices must arrive after the popup has hidden, the default one while it still
  // shows.
  for (const Row& row : {Row{0, VTypeDistalization, false}, Row{1, NonVTypeDistalization, false},
                         Row{2, LeapfrogExtraction, false}, Row{3, MTypeExtraction, false}, Row{4, -1, true}}) {
    SchemeSelectionDialog popup;
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    std::vector<int> sent;
    std::vector<bool> shown;
    QObject::connect(&popup, &SchemeSelectionDialog::AutoGenerateScheme, [&](AutoTreatmentPlanType type) {
      sent.push_back(type);
      // Visibility is read inside the slot, which runs during the emission; after the click it
      // would be false for every row.
      shown.push_back(popup.isVisible());
    });
    QObject::connect(&popup, &SchemeSelectionDialog::CreateDefaultScheme, [&] {
      sent.push_back(-1);
      shown.push_back(popup.isVisible());
    });
    QTest::mouseClick(popup.Button(row.button), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u) << row.button;
    EXPECT_EQ(sent[0], row.type) << row.button;
    EXPECT_EQ(shown[0], row.shownWhenSent) << row.button;
    EXPECT_FALSE(popup.isVisible()) << row.button;
  }
}

TEST(SchemeSelectionTest, APressOutsideClosesItWithoutAChoice) {
  SchemeSelectionDialog popup;
  QSignalSpy automatic(&popup, &SchemeSelectionDialog::AutoGenerateScheme);
  QSignalSpy standard(&popup, &SchemeSelectionDialog::CreateDefaultScheme);
  popup.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  QTest::mousePress(&popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
  EXPECT_FALSE(popup.isVisible());
  // Neither count can be negative, so a sum of 0 proves both are 0.
  EXPECT_EQ(automatic.count() + standard.count(), 0);
}

}  // namespace

// The AI alignment panel on the process's dental-arch block over the two
// aligned ideal-arch jaws: arch form and gap policy reaching the block, the
// switches and the segment locks, and the panel's pictures in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkTransform.h>

#include "IniSetting.h"
#include "arch/AlignTeethObject.h"
#include "arch/DentalArchFB.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/AIDentalArchWidget.h"
#include "design/AiDentalArchSettingWidget.h"
#include "design/AiAlignCheckBox.h"
#include "design/LabelWithIcon.h"
#include "design/NewAiAlignWidget.h"
#include "design/tests/AiAlignFixture.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/TestOutput.h"
#include "widgets/StyledControls.h"

namespace {

class AiAlignPanelTest : public ai_align_test::AiAlignBlockTest {
 protected:
  // Opens the gap menu and answers it. The answer is queued before the call and runs while
  // ShowGapMenu() is still waiting, so the popup has been dealt with when this returns and the
  // answer may use the caller's locals.
  void AnswerGapMenu(NewAiAlignWidget& panel, std::function<void(QWidget*)> answer) {
    AnswerPopup([&panel] { panel.ShowGapMenu(); }, std::move(answer));
  }
};

// Each row picks a combo entry and names the arch type and the running total of alignments; a
// total equal to the row before means that nothing was started. Entry index and arch type are
// different numbers: entry 3 gives type 0.
TEST_F(AiAlignPanelTest, ArchFormChoicesReachTheBlock) {
  NewAiAlignWidget panel;
  const int before = block->GetDentalArchType();
  EXPECT_TRUE(align->runs.empty()) << "nothing is sent at construction";
  struct Row {
    int index;
    int type;     // arch type the block holds afterwards
    size_t runs;  // alignments run so far
  };
  const Row rows[] = {
      {1, 1, 1},  // oval
      {1, 1, 1},  // the current entry again: nothing
      {0, 1, 1},  // the caption: nothing
      {3, 0, 2},  // sharp-oval
      {2, 2, 3},  // round-oval
  };
  // If the block held type 1 from the start, the first row could not show that the choice arrived.
  ASSERT_NE(before, 1);
  for (const Row& row : rows) {
    panel.ArchFormCombo()->setCurrentIndex(row.index);
    EXPECT_EQ(block->GetDentalArchType(), row.type) << row.index;
    EXPECT_EQ(align->runs.size(), row.runs) << row.index;
  }
}

// For either gap button expects arch type 3, one alignment with that button's policy and the combo
// back at its caption. Escape has to leave type, runs and combo as they were.
TEST_F(AiAlignPanelTest, GapPopupSetsThePersonalArchAndItsPolicy) {
  struct Row {
    const char* button;  // nullptr: dismissed with Escape
    bool aligned;
    bool reserve;
  };
  const Row rows[] = {{"btnReserveGap", true, true}, {"btnCloseGap", true, false}, {nullptr, false, false}};
  for (const Row& row : rows) {
    // Each row gets a new panel, while the block and its arch type carry over from the row before.
    NewAiAlignWidget panel;
    panel.show();
    panel.ArchFormCombo()->setCurrentIndex(1);  // oval first, so the combo has to come back
    // Choosing oval has run an alignment of its own; from here on just those started by the popup
    // count.
    align->runs.clear();
    // Read after oval was chosen, so the Escape row compares with type 1 and not with the 3 that
    // the row before left behind.
    const int typeBefore = block->GetDentalArchType();
    AnswerGapMenu(panel, [&row](QWidget* popup) {
      if (row.button) {
        QPushButton* button = popup->findChild<QPushButton*>(row.button);
        ASSERT_TRUE(button);
        button->click();
      } else {
        // Sent straight to the popup, so the test doesn't depend on which window holds the
        // keyboard focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(popup, &escape);
      }
    });
    const std::string what = row.button ? row.button : "escape";
    if (row.aligned) {
      EXPECT_EQ(block->GetDentalArchType(), 3) << what;
      ASSERT_EQ(align->runs.size(), 1u) << what << ": aligned once, the combo reset starts nothing";
      EXPECT_EQ(align->runs[0], row.reserve) << what;
      EXPECT_EQ(panel.ArchFormCombo()->currentIndex(), 0) << what;
    } else {
      EXPECT_EQ(block->GetDentalArchType(), typeBefore) << what;
      EXPECT_TRUE(align->runs.empty()) << what;
      EXPECT_EQ(panel.ArchFormCombo()->currentIndex(), 1) << what;
    }
  }
}

// Tests the state of the eyes: the arch-line eye follows its switch both ways, and the
// section-view eye must not go along with it. The drawn icons and the effect on the block are left
// to SwitchesReachTheBlockAndNothingAtConstruction.
TEST_F(AiAlignPanelTest, ArchLineSwitchDrivesItsEye) {
  NewAiAlignWidget panel;
  EXPECT_EQ(panel.ArchLineEye()->GetState(), Qt::Checked);
  EXPECT_EQ(panel.SectionViewEye()->GetState(), Qt::Checked);
  panel.ArchLineSwitch()->setChecked(false);
  EXPECT_EQ(panel.ArchLineEye()->GetState(), Qt::Unchecked);
  EXPECT_EQ(panel.SectionViewEye()->GetState(), Qt::Checked);
  panel.ArchLineSwitch()->setChecked(true);
  EXPECT_EQ(panel.ArchLineEye()->GetState(), Qt::Checked);
}

// A picture name ends in three digits, one for each segment button of the jaw in button order, 1
// for open and 0 for locked. Clicking 0 and 2 gives "010" for the upper jaw; clicking 1, 3, 4 and
// 5 gives "101" and "000".
TEST_F(AiAlignPanelTest, LockPicturesFollowTheMask) {
  // Buttons clicked (upper 0-2, lower 3-5) and the two pictures they leave.
  struct Row {
    std::vector<int> clicked;
    const char* upper;
    const char* lower;
  };
  const Row rows[] = {
      {{}, "111", "111"},     {{0}, "011", "111"},    {{1}, "101", "111"},       {{0, 1}, "001", "111"},
      {{2}, "110", "111"},    {{0, 2}, "010", "111"}, {{1, 2}, "100", "111"},    {{0, 1, 2}, "000", "111"},
      {{3}, "111", "011"},    {{4}, "111", "101"},    {{3, 4}, "111", "001"},    {{5}, "111", "110"},
      {{3, 5}, "111", "010"}, {{4, 5}, "111", "100"}, {{3, 4, 5}, "111", "000"}, {{1, 3, 4, 5}, "101", "000"},
  };
  for (const Row& row : rows) {
    // New for each row, because the buttons toggle and the clicks of earlier rows would add up.
    AIDentalArchWidget lockers;
    for (int i : row.clicked) lockers.Buttons()[i]->click();
    EXPECT_EQ(lockers.UpperPictureName(), QString(":/images/imageAIAlignUpperDentalArch%1.svg").arg(row.upper));
    EXPECT_EQ(lockers.LowerPictureName(), QString(":/images/imageAIAlignLowerDentalArch%1.svg").arg(row.lower));
    // A null pixmap means that no picture could be loaded under the name, so this ties the names
    // to the resources.
    EXPECT_FALSE(QPixmap(lockers.UpperPictureName()).isNull());
    EXPECT_FALSE(QPixmap(lockers.LowerPictureName()).isNull());
  }
}

// Follows a click to the teeth: button 1 locks the upper teeth from canine to canine, and a second
// click frees them. The reset is then shown to touch the buttons and pictures but not the teeth.
TEST_F(AiAlignPanelTest, LockButtonsLockTheSegmentAndResetSendsNothing) {
  NewAiAlignWidget panel;
  AIDentalArchWidget* lockers = panel.Lockers();
  QSignalSpy spy(lockers, &AIDentalArchWidget::dentalArchLockedStauts);
  lockers->Buttons()[1]->click();
  for (int fdi : {11, 12, 13, 21, 22, 23}) EXPECT_TRUE(Locked(fdi)) << fdi;
  // The first premolars border on the locked segment and 31 and 41 lie in the other jaw, so a lock
  // that reaches too far shows up here.
  for (int fdi : {14, 24, 31, 41}) EXPECT_FALSE(Locked(fdi)) << fdi;
  lockers->Buttons()[1]->click();
  ASSERT_EQ(spy.count(), 2);
  // The arguments are the button's index, counted through both jaws, and its new lock state.
  EXPECT_EQ(spy[0], (QList<QVariant>{1, true}));
  EXPECT_EQ(spy[1], (QList<QVariant>{1, false}));
  EXPECT_EQ(lockers->UpperPictureName(), ":/images/imageAIAlignUpperDentalArch111.svg");
  EXPECT_FALSE(Locked(11));

  lockers->Buttons()[4]->click();
  EXPECT_TRUE(Locked(31));
  // Drops the signals of the three clicks so far, so that the count below is the reset's alone.
  spy.clear();
  panel.ResetDentalArchLockers();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(lockers->Buttons()[4]->isChecked());
  EXPECT_EQ(lockers->LowerPictureName(), ":/images/imageAIAlignLowerDentalArch111.svg");
  EXPECT_TRUE(Locked(31)) << "the reset leaves the teeth to the window";
}

// Locks one segment in each jaw and reads single pixels of the grabbed widget, to see that the
// right teeth turn grey in the picture itself and not just in its name.
TEST_F(AiAlignPanelTest, LockWidgetPictureWithTwoSegmentsLocked) {
  AIDentalArchWidget lockers;
  lockers.Buttons()[1]->click();  // upper anterior
  lockers.Buttons()[5]->click();  // lower left posterior
  // On the panel's colour, as it is seen.
  QPalette panel = lockers.palette();
  panel.setColor(QPalette::Window, QColor("#343F48"));
  lockers.setPalette(panel);
  lockers.setAutoFillBackground(true);
  lockers.show();
  QApplication::processEvents();
  // RGB32 has no alpha, so the probes read the colours as they look over the panel's background.
  const QImage shot = lockers.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(shot.save(QString::fromStdString(molvra::test::OutputDir() + "/ai_arch_locks.png")));
  // Teeth of a locked segment are grey, the others white, in each 48-px picture.
  struct Probe {
    const char* picture;
    QPoint tooth;
    bool grey;
  };
  // Points within each picture. The upper front teeth lie near the top edge; the lower left
  // segment is drawn on the right side of its picture, hence x = 40 and 36.
  const Probe probes[] = {
      {"labUpperDentalArch", {22, 10}, true}, {"labUpperDentalArch", {26, 10}, true},
      {"labUpperDentalArch", {7, 37}, false}, {"labUpperDentalArch", {41, 37}, false},
      {"labLowerDentalArch", {40, 18}, true}, {"labLowerDentalArch", {36, 29}, true},
      {"labLowerDentalArch", {7, 11}, false}, {"labLowerDentalArch", {22, 38}, false},
  };
  for (const Probe& probe : probes) {
    QLabel* picture = lockers.findChild<QLabel*>(probe.picture);
    ASSERT_TRUE(picture) << probe.picture;
    // The probe point is mapped from the picture label to the widget that was grabbed, and then
    // used as an image pixel, which holds at a device pixel ratio of 1.
    const QColor c(shot.pixel(picture->mapTo(&lockers, probe.tooth)));
    // A lightness from 170 to 230 passes neither check, so a probe that lands on a blended edge
    // fails instead of counting as grey or white.
    if (probe.grey)
      EXPECT_TRUE(c.lightness() > 90 && c.lightness() < 170) << probe.picture << " " << probe.tooth.x();
    else
      EXPECT_GT(c.lightness(), 230) << probe.picture << " " << probe.tooth.x();
  }
}

TEST_F(AiAlignPanelTest, PanelPicturesInBothLanguages) {
  for (int language : {0, 1}) {
    // Set before the panel is built, with a new panel for each language. The loop ends on 1, which
    // leaves English set, the language the fixture works in.
    IniSetting::SetLanguage(language);
    NewAiAlignWidget panel;
    panel.Lockers()->Buttons()[1]->click();
    panel.Lockers()->Buttons()[5]->click();
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(panel.width(), 148);
    // The three big captions stay Chinese in English too.
    EXPECT_EQ(panel.findChild<QPushButton*>("btnAiAlign")->text(), QString::fromUtf8("AI 初排"));
    EXPECT_EQ(panel.findChild<QPushButton*>("btnDentalArchSetting")->text(), QString::fromUtf8("牙弓参数"));
    EXPECT_EQ(panel.findChild<QPushButton*>("btnIPRSetting")->text(), QString::fromUtf8("间隙/去釉"));
    // Unlike the big captions, the combo's entries do follow the language: Chinese for 0, English
    // for 1.
    EXPECT_EQ(panel.ArchFormCombo()->itemText(1), language ? QString("oval") : QString::fromUtf8("卵圆形"));
    // Every option caption fits its label whole, whatever font stands in.
    for (const char* name :
         {"labDentalArch", "labSectionView", "labFollowUp", "labSymmetricalAdjust", "labAutoMatch"}) {
      auto* label = panel.findChild<QLabel*>(name);
      ASSERT_TRUE(label) << name;
      // Wraps the caption at the label's width in a box 1000 px high, so the height is what the
      // whole text needs. The width can exceed the label's when a single word is too long to wrap.
      const QRect need =
          label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
      EXPECT_LE(need.width(), label->width()) << name << " " << language;
      EXPECT_LE(need.height(), label->height()) << name << " " << language;
    }
    const std::string name = molvra::test::OutputDir() + "/ai_align_panel_" + std::to_string(language) + ".png";
    EXPECT_TRUE(panel.grab().save(QString::fromStdString(name)));
  }
}

// The picture a 16-px eye label shows for `icon`, as the label draws it.
QImage EyePicture(const QPixmap& icon) {
  // Same size, format and transparent ground as in Shown(), so that the two results can be
  // compared as whole images.
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawPixmap(QRect(0, 0, 16, 16), icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return image;
}

// Renders what the label shows at this moment. DrawChildren alone leaves out the window
// background, so the ground stays transparent and the image can equal one from EyePicture().
QImage Shown(QWidget* label) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Sets the block's flags against the switches, builds the panel and checks that the flags survive.
// Then each switch is moved and followed to its effect: the block's flags, the arch-line actors
// with the eye, and the viewport layout.
TEST_F(AiAlignPanelTest, SwitchesReachTheBlockAndNothingAtConstruction) {
  // Flags away from the panel's initial switch states: building the panel must not send those.
  block->SetLefRightSymmetrical(false);
  block->SetTeethFollowDentalArch(true);
  NewAiAlignWidget panel;
  EXPECT_FALSE(block->GetLefRightSymmetrical());
  EXPECT_TRUE(block->GetTeethFollowDentalArch());
  EXPECT_FALSE(block->GetAnotherJawAutoMatching());
  // Back to the switches' states; each switch then flips its flag both ways.
  block->SetLefRightSymmetrical(true);
  block->SetTeethFollowDentalArch(false);

  // Member pointers pair a switch with the block's getter for its flag, so one loop serves the
  // three pairs.
  struct Row {
    AiAlignCheckBox* (NewAiAlignWidget::*box)() const;
    bool (DentalArchFB::*flag)() const;
  };
  const Row rows[] = {{&NewAiAlignWidget::FollowUpSwitch, &DentalArchFB::GetTeethFollowDentalArch},
                      {&NewAiAlignWidget::SymmetricalSwitch, &DentalArchFB::GetLefRightSymmetrical},
                      {&NewAiAlignWidget::AutoMatchSwitch, &DentalArchFB::GetAnotherJawAutoMatching}};
  for (const Row& row : rows) {
    AiAlignCheckBox* box = (panel.*row.box)();
    // The three values are worked out before the first setChecked(): a switch that starts off goes
    // on, off, on. They alternate, so each step is a real change, and the switch ends opposite to
    // where it began.
    for (bool on : {!box->isChecked(), box->isChecked(), !box->isChecked()}) {
      box->setChecked(on);
      EXPECT_EQ((block->*row.flag)(), on) << box->objectName().toStdString();
    }
  }

  // The arch line: the curves with their edit buttons, the balls and the eye.
  ASSERT_TRUE(block->GetArchActor(kUpperArch));
  ASSERT_TRUE(block->GetArchActor(kLowerArch));
  ASSERT_FALSE(block->GetControlBalls(0).empty());
  // Checks curves and edit buttons for both states. With the line off, editing must have ended as
  // well, which the block reports as -1 for the edited jaw.
  auto shown = [this](bool on) {
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      EXPECT_EQ(block->GetArchActor(jaw)->GetVisibility() != 0, on) << jaw;
      EXPECT_EQ(block->GetActivateButton(jaw)->GetVisibility() != 0, on) << jaw;
      // The balls show only while a jaw is edited; hidden with the line in any case.
      if (!on)
        for (const auto& [index, ball] : block->GetControlBalls(jaw))
          EXPECT_EQ(ball.actor->GetVisibility(), 0) << jaw << " ball " << index;
      if (!on) EXPECT_EQ(block->GetEditArch(), -1);
    }
  };
  shown(true);
  // A click on the upper arch's edit button shows its balls.
  {
    numbers_test::NumbersView& view = numbers_test::NumbersView::Get();
    // The click is aimed at the edit button's place on the display, which depends on the camera,
    // so the scene is framed and drawn before that place is computed.
    view.render.GetRenderer()->ResetCamera();
    view.window->Render();
    int x = 0, y = 0;
    molvra::test::WorldToDisplay(view.render.GetRenderer(), block->GetActivateButton(kUpperArch)->GetCenter(), x, y);
    molvra::test::PressLeft(view.interactor, x, y);
    molvra::test::ReleaseLeft(view.interactor, x, y);
  }
  // Editing has to be under way with the balls in sight, or finding them hidden after the switch
  // would prove nothing.
  ASSERT_EQ(block->GetEditArch(), kUpperArch);
  for (const auto& [index, ball] : block->GetControlBalls(kUpperArch))
    ASSERT_EQ(ball.actor->GetVisibility(), 1) << "ball " << index;
  const QImage invisible = EyePicture(QPixmap(":/images/ico_invisible.svg"));
  const QImage visible = EyePicture(QPixmap(":/images/ico_visible.svg"));
  // Two icons that fail to load would both come out blank and equal, and the eye checks below
  // could not tell the states apart.
  ASSERT_NE(invisible, visible);
  EXPECT_EQ(Shown(panel.ArchLineEye()), visible);
  panel.ArchLineSwitch()->setChecked(false);
  shown(false);
  EXPECT_EQ(Shown(panel.ArchLineEye()), invisible);
  panel.ArchLineSwitch()->setChecked(true);
  EXPECT_EQ(block->GetArchActor(kUpperArch)->GetVisibility(), 1);

  // The section view: the four-viewport layout with its side renderers.
  RenderWindowManager& render = numbers_test::NumbersView::Get().render;
  // True when the middle, low and up renderers are all attached to the render window; one missing
  // is enough for false.
  auto fourViews = [&render] {
    return render.GetRenderWindow()->HasRenderer(render.GetMidRenderer()) &&
           render.GetRenderWindow()->HasRenderer(render.GetLowRenderer()) &&
           render.GetRenderWindow()->HasRenderer(render.GetUpRenderer());
  };
  EXPECT_TRUE(fourViews()) << "the open block starts with the section views";
  panel.SectionViewSwitch()->setChecked(false);
  EXPECT_FALSE(fourViews());
  EXPECT_EQ(Shown(panel.SectionViewEye()), invisible);
  panel.SectionViewSwitch()->setChecked(true);
  EXPECT_TRUE(fourViews());
}

// Makes the upper jaw the shown one and clicks expand and then shrink. The lower jaw serves as the
// control: its arch and its molar have to keep their values.
TEST_F(AiAlignPanelTest, ExpandAndShrinkTheShownJawAndItsTeeth) {
  NewAiAlignWidget panel;
  // VTK orders bounds as xmin, xmax, ymin and so on, so this is the curve's extent along x.
  auto width = [this](ArchType jaw) {
    double bounds[6];
    block->GetArchActor(jaw)->GetBounds(bounds);
    return bounds[1] - bounds[0];
  };
  // Distance of the tooth from x = 0. The absolute value makes a larger result mean further out on
  // either side of the jaw.
  auto molar = [this](int fdi) {
    double at[3];
    data.GetMouthObject()->GetToothObject(FDIToToothID(fdi))->GetCoordinateSystem()->GetTransform()->GetPosition(at);
    return std::abs(at[0]);
  };
  data.SetVisbleArch(kUpperArch);
  const double upper = width(kUpperArch), lower = width(kLowerArch), upperMolar = molar(16), lowerMolar = molar(46);
  panel.findChild<QPushButton*>("btnExpandDentalArch")->click();
  const double wider = width(kUpperArch);
  EXPECT_GT(wider, upper + 0.5);
  EXPECT_GT(molar(16), upperMolar + 0.1) << "the molar follows the wider arch";
  EXPECT_DOUBLE_EQ(width(kLowerArch), lower) << "the hidden jaw keeps its arch";
  EXPECT_DOUBLE_EQ(molar(46), lowerMolar);
  panel.findChild<QPushButton*>("btnShrinkDentalArch")->click();
  EXPECT_LT(width(kUpperArch), wider - 0.5);
  // The way back needn't be exact: for a width of 50 the tolerance is 2.5.
  EXPECT_NEAR(width(kUpperArch), upper, 0.05 * upper) << "one step out, one step back";
  EXPECT_DOUBLE_EQ(width(kLowerArch), lower);
}

TEST_F(AiAlignPanelTest, GapPopupPictureInBothLanguages) {
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    NewAiAlignWidget panel;
    panel.show();
    QImage shot;
    QString reserve, close;
    // Picture and captions are collected inside the answer, because the popup is up just while
    // ShowGapMenu() runs; the checks come after it has closed.
    AnswerGapMenu(panel, [&](QWidget* popup) {
      // Lets pending layout and paint events through before the popup is grabbed.
      QApplication::processEvents();
      // This format keeps the alpha, which the checks on and above the arrow need.
      shot = popup->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      reserve = popup->findChild<QPushButton*>("btnReserveGap")->text();
      close = popup->findChild<QPushButton*>("btnCloseGap")->text();
      // Closes the popup without a choice, so that ShowGapMenu() can return.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(popup, &escape);
    });
    ASSERT_FALSE(shot.isNull());
    const std::string name = molvra::test::OutputDir() + "/ai_gap_popup_" + std::to_string(language) + ".png";
    EXPECT_TRUE(shot.save(QString::fromStdString(name)));
    // The form's captions stay Chinese; the popup is the 150 x 112 frame and its arrow.
    EXPECT_EQ(reserve, QString::fromUtf8("预留间隙"));
    EXPECT_EQ(close, QString::fromUtf8("关闭间隙"));
    EXPECT_EQ(shot.size(), QSize(150, 112));
    // The dark frame on the left, the white arrow point on the right edge, transparent above it.
    EXPECT_EQ(QColor(shot.pixel(70, 4)), QColor("#2A3843"));
    // Counts the pixels that are more than half opaque in the last nine columns, x = 141 to 149.
    // This shows that an arrow is there without fixing its outline.
    int arrow = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 141; x < 150; ++x)
        if (qAlpha(shot.pixel(x, y)) > 128) ++arrow;
    EXPECT_GT(arrow, 10) << "the arrow points at the button";
    EXPECT_EQ(qAlpha(shot.pixel(145, 2)), 0);
    // Both buttons (12-px margins, 38 px high, 12 apart) carry white text.
    const QRect buttons[] = {QRect(12, 12, 117, 38), QRect(12, 62, 117, 38)};
    // The second box starts at 12 + 38 + 12 = 62; with its own 38 and the lower margin of 12 that
    // makes 112, the popup's height.
    for (const QRect& box : buttons) {
      int white = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
          if (QColor(shot.pixel(x, y)).lightness() > 200) ++white;
      // More than 20 light pixels mean that a caption is drawn, whichever font is used.
      EXPECT_GT(white, 20) << box.y();
    }
  }
}

// Clicks the aligning button of the parameter panel and expects one alignment with the gap flag
// off, a panel that stays open without calling for another, and a tooth that has really moved.
TEST_F(AiAlignPanelTest, AligningFromTheParameterPanelMovesTheTeethAndStays) {
  // The parameter block is opened in addition to the dental-arch block from the fixture, and is
  // closed again at the end of the test.
  manager->InitFunctionBlcok(FB_ALIGN_PARAMETER);
  manager->OpenFunctionBlcok(FB_ALIGN_PARAMETER);
  AiDentalArchSettingWidget panel;
  panel.UpdateParameterInfo();
  const QString overjet = panel.findChild<QLabel*>("txtCoverage")->text();
  EXPECT_NE(overjet, "1.1") << "opening shows the block's values";
  // One counter for four signals. Their pointers have the same type, which lets a single loop
  // connect them; a count of 0 then rules out all four at once.
  int sent = 0;
  for (auto signal : {&AiDentalArchSettingWidget::triggerOnDentalArchSettingQuit,
                      &AiDentalArchSettingWidget::triggerOnMiddleLineAdjustWidgetOpened,
                      &AiDentalArchSettingWidget::triggerOnSetPositionWidgetOpened,
                      &AiDentalArchSettingWidget::triggerOnIPRValueWidgetOpened})
    QObject::connect(&panel, signal, [&sent](AI_ALIGN_SUB_WIDGET) { ++sent; });
  // The id is passed as it is here, not converted from an FDI number as in the other tests.
  ToothObject* incisor = data.GetMouthObject()->GetToothObject(8);
  vtkNew<vtkMatrix4x4> before;
  // A deep copy, because GetMatrix() returns the transform's own matrix, which would change along
  // with the tooth.
  before->DeepCopy(incisor->GetCoordinateSystem()->GetTransform()->GetMatrix());
  panel.show();
  panel.findChild<QPushButton*>("btnAligning")->click();
  EXPECT_EQ(align->runs, std::vector<bool>{false});
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(sent, 0);
  double moved = 0;
  // Goes through the 4 x 4 matrix row by row, k = 7 being row 1 and column 3, and keeps the
  // largest change of an element.
  for (int k = 0; k < 16; ++k)
    moved = std::max(moved,
                     std::abs(before->GetElement(k / 4, k % 4) -
                              incisor->GetCoordinateSystem()->GetTransform()->GetMatrix()->GetElement(k / 4, k % 4)));
  // The limit just has to lie above rounding noise; how far the tooth moves isn't tested.
  EXPECT_GT(moved, 1e-6) << "the perturbed incisor is aligned";
  manager->CloseFunctionBlock(FB_ALIGN_PARAMETER);
}

}  // namespace

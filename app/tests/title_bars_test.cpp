// The title bars of every frameless window, in both languages: each window is
// shown, its title bar saved to test-output/title-bars/<en|zh>/, and every
// glyph button of the bar (minimise, maximise, close: the buttons without
// text) stands out from the bar behind it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "IniSetting.h"
#include "MainWindowFramelessWindow.h"
#include "cases/ConfirmForProductionFramelessWidget.h"
#include "cases/CreateOptionFramelessWidget.h"
#include "cases/OperateReasonFramelessWidget.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeReviewFramelessWidget.h"
#include "cases/SubmitForProductionFramelessWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "design/AdjustCoordinateSystemFramelessWidget.h"
#include "design/AutoPlayIntro.h"
#include "design/BoltonFramelessWidget.h"
#include "design/ExtractFramelessWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/SaveTargetFramelessWidget.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/ToothMoveFramelessWindow.h"
#include "design/ToothWidthFramelessWidget.h"
#include "net/LanguageOptionFramelessWidget.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/ModifyImageFramelessWidget.h"
#include "net/ModifyPasswordFramelessWidget.h"
#include "net/ModifyUserNameFramelessWidget.h"
#include "net/SettingFramelessWidget.h"
#include "net/UserAgreementFramelessWidget.h"
#include "tests/support/TestOutput.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "workbench_fixture.h"

namespace {

// The height of the band at the top of a window that holds its title bar
// (39 to 58 pixels in the program).
constexpr int kBarBand = 60;

// Weighs the three channels after undoing the sRGB curve, so the result runs from 0 for black to 1
// for white. A grey of 128 gives about 0.216, not 0.5, because the curve is far from linear. The
// alpha bits play no part.
double Luminance(QRgb pixel) {
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The contrast ratio of two colours, 1 (equal) to 21 (black on white).
double Contrast(QRgb a, QRgb b) {
  // The order of the two colours does not matter, as the lighter one always goes on top of the
  // fraction. The added 0.05 keeps the divisor above zero when the darker colour is black. White
  // against a grey of 128 gives 1.05 / 0.266, about 3.9.
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a glyph button stands out: the bar's colour is the commonest one on the
// ring of pixels just around the button, the glyph's the pixel inside that
// differs most from it.
struct Glyph {
  QRgb bar = 0;
  QRgb ink = 0;
  // Starts at the ratio of two equal colours, so a button with no pixel that differs from the bar
  // reports 1 and falls below the 3:1 limit in Check(). Its ink then stays 0.
  double contrast = 1;
};

Glyph Measure(const QImage& image, const QRect& button) {
  QMap<QRgb, int> ring;
  // The ring is three pixels wide: a 20 by 20 button has an outer rectangle of 26 by 26 and so 276
  // ring pixels. Cutting it to the image keeps pixel() inside its valid range for a button at the
  // window's edge.
  const QRect outer = button.adjusted(-3, -3, 3, 3) & image.rect();
  for (int y = outer.top(); y <= outer.bottom(); ++y)
    for (int x = outer.left(); x <= outer.right(); ++x)
      if (!button.contains(x, y)) ++ring[image.pixel(x, y) | 0xFF000000u];
  Glyph glyph;
  int most = 0;
  // The comparison is strict, so of two equally common colours the one with the lower key wins,
  // since QMap walks its keys in ascending order.
  for (auto it = ring.begin(); it != ring.end(); ++it)
    if (it.value() > most) {
      most = it.value();
      glyph.bar = it.key();
    }
  const QRect inner = button & image.rect();
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      // One strongly differing pixel is enough, so thin or smoothed glyph lines are judged by
      // their strongest point and not by an average.
      const double c = Contrast(image.pixel(x, y), glyph.bar);
      if (c > glyph.contrast) {
        glyph.contrast = c;
        glyph.ink = image.pixel(x, y);
      }
    }
  return glyph;
}

// QColor(QRgb) drops the alpha, so an ink or bar left at 0 is printed as #000000.
QString Hex(QRgb c) { return QColor(c).name(); }

// The parameter is the language number given to IniSetting: 1 for English and 0 for Chinese.
class TitleBarsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ResetWorkbenchProcessState();
    // Set after the reset and before the test makes its windows, so that they are all built under
    // the language being tested.
    IniSetting::SetLanguage(GetParam());
    // Away from every window, so that no button shows its hover image.
    QCursor::setPos(1919, 1079);
  }
  void TearDown() override {
    // The windows go before the process state is reset, and the language returns to 1 last, so the
    // Chinese run leaves nothing of its setting to later tests.
    m_owned.clear();
    m_login.reset();
    ResetWorkbenchProcessState();
    IniSetting::SetLanguage(1);
  }
  QString Folder() const { return GetParam() == 1 ? "en" : "zh"; }

  // Shows the window, saves its title bar and checks each glyph button on it.
  void Check(const QString& name, QWidget* window);

  // The home and workbench windows are reached through this one and are not put into m_owned,
  // which holds only what Own() made.
  std::unique_ptr<LoginFramelessWidget> m_login;
  std::vector<std::unique_ptr<QWidget>> m_owned;
};

void TitleBarsTest::Check(const QString& name, QWidget* window) {
  SCOPED_TRACE(name.toStdString());
  window->move(0, 0);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Handles the events still pending after the exposure, so that layout and painting are done
  // before the picture is taken.
  QApplication::processEvents();
  // Button rectangles in window coordinates are used on this image directly, which relies on one
  // image pixel for each window pixel.
  const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString dir = QString::fromStdString(molvra::test::OutputDir()) + "/title-bars/" + Folder();
  QDir().mkpath(dir);
  image.copy(0, 0, image.width(), std::min(kBarBand, image.height())).save(dir + "/" + name + ".png");
  int buttons = 0;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || !button->text().isEmpty()) continue;
    const QRect rect(button->mapTo(window, QPoint(0, 0)), button->size());
    // Leaves out the buttons of the window's body. One at y 10 and 30 high counts; one at y 70, or
    // one 100 high that starts at the top, does not.
    if (rect.top() >= kBarBand || rect.height() > kBarBand) continue;
    ++buttons;
    const Glyph glyph = Measure(image, rect);
    // Graphical parts of a window need a contrast of 3:1 to be seen.
    EXPECT_GE(glyph.contrast, 3.0) << button->objectName().toStdString() << ": glyph " << Hex(glyph.ink).toStdString()
                                   << " on the bar's " << Hex(glyph.bar).toStdString();
  }
  // Without this a window whose bar has no matching button would pass, as the loop above would
  // have checked nothing.
  EXPECT_GT(buttons, 0) << "no button on the title bar";
  window->hide();
}

// Makes a window of type T and leaves it to the given list. The returned pointer stays good while
// the list grows, because only the unique_ptrs move and not the windows they hold.
template <class T>
QWidget* Own(std::vector<std::unique_ptr<QWidget>>& owned) {
  owned.push_back(std::make_unique<T>());
  return owned.back().get();
}

TEST_P(TitleBarsTest, EveryFramelessWindowShowsItsTitleBarButtons) {
  m_login = std::make_unique<LoginFramelessWidget>();
  MainPageFramelessWidget* home = m_login->GetLoginDialog()->GetMainPage();
  // Each entry is a function, so a window is made only when its turn comes. The step display is a
  // shared instance and therefore does not go through Own().
  const std::vector<std::pair<QString, std::function<QWidget*()>>> windows = {
      {"login", [&] { return m_login.get(); }},
      {"home", [&] { return home; }},
      {"workbench", [&] { return home->GetMainPageDialog()->GetMainWindowFrame(); }},
      {"case_list", [&] { return Own<PatientListFramelessWindow>(m_owned); }},
      {"user_agreement", [&] { return Own<UserAgreementFramelessWidget>(m_owned); }},
      {"settings", [&] { return Own<SettingFramelessWidget>(m_owned); }},
      {"avatar", [&] { return Own<ModifyImageFramelessWidget>(m_owned); }},
      {"language", [&] { return Own<LanguageOptionFramelessWidget>(m_owned); }},
      {"user_name", [&] { return Own<ModifyUserNameFramelessWidget>(m_owned); }},
      {"password", [&] { return Own<ModifyPasswordFramelessWidget>(m_owned); }},
      {"operation_reason", [&] { return Own<OperateReasonFramelessWidget>(m_owned); }},
      {"submit_for_production", [&] { return Own<SubmitForProductionFramelessWidget>(m_owned); }},
      {"confirm_for_production", [&] { return Own<ConfirmForProductionFramelessWidget>(m_owned); }},
      {"create_option", [&] { return Own<CreateOptionFramelessWidget>(m_owned); }},
      {"submission_records", [&] { return Own<SchemeListFramelessWidget>(m_owned); }},
      {"verification", [&] { return Own<SchemeReviewFramelessWidget>(m_owned); }},
      {"plan_submission", [&] { return Own<SubmitSchemeFramelessWidget>(m_owned); }},
      {"tooth_width", [&] { return Own<ToothWidthFramelessWidget>(m_owned); }},
      {"bolton", [&] { return Own<BoltonFramelessWidget>(m_owned); }},
      {"movement_amount", [&] { return Own<MovementAmountFramelessWidget>(m_owned); }},
      {"extraction", [&] { return Own<ExtractFramelessWidget>(m_owned); }},
      {"save_target", [&] { return Own<SaveTargetFramelessWidget>(m_owned); }},
      {"demonstration", [&] { return Own<AutoPlayIntro>(m_owned); }},
      {"coordinate_system", [&] { return Own<AdjustCoordinateSystemFramelessWidget>(m_owned); }},
      {"step_display", [] { return StepDisplayFramelessWidget::GetInstance(); }},
      {"tooth_move", [&] { return Own<ToothMoveFramelessWindow>(m_owned); }},
      {"message_box", [&] { return Own<MessageBoxFramelessWidget>(m_owned); }},
  };
  for (const auto& [name, make] : windows) {
    Check(name, make());
    // A failed ASSERT inside Check() ends only Check(), so it is asked for here to stop the walk.
    // A poor contrast is no fatal failure, and the remaining windows are still checked.
    ASSERT_FALSE(HasFatalFailure());
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TitleBarsTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The returned word ends the test's name, as in "/English", so that one
                           // language can be picked with a test filter.
                           return std::string(info.param == 1 ? "English" : "Chinese");
                         });

}  // namespace

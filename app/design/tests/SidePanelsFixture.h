#pragma once

// The side panels on the process's blocks over a synthetic case: the
// numbers fixture's view and case, the language chosen per test, and the
// picture checks the screenshot tests share.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "design/tests/NumbersFixture.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace side_panels_test {

class SidePanelsTest : public numbers_test::NumbersTest {
 protected:
  void SetUp() override {
    // The attachment shapes' per-user cache goes to a folder of this test.
    m_cache = molvra::test::MakeTempDir("side-cache");
    setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
    NumbersTest::SetUp();
  }
  void TearDown() override {
    NumbersTest::TearDown();
    unsetenv("XDG_CACHE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(m_cache, ec);
  }

  // The picture as saved (a grey margin of 20 around the widget).
  static QImage Saved(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }
  // Whether the box of the picture holds a nearly white pixel.
  static bool HasWhite(const QImage& image, const QRect& box) { return Count(image, box, Bright) > 0; }
  static bool HasDark(const QImage& image, const QRect& box) { return Count(image, box, Black) > 0; }
  static int Count(const QImage& image, const QRect& box, bool (*test)(const QColor&)) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (test(QColor(image.pixel(x, y)))) ++n;
    return n;
  }
  static bool Bright(const QColor& c) { return c.lightness() > 200; }
  static bool Black(const QColor& c) { return c.lightness() < 40; }
  // Where a child of the panel lies in the saved picture of the backdrop.
  static QRect InShot(QWidget* child, QWidget* top) {
    return QRect(child->mapTo(top, QPoint(0, 0)) + QPoint(20, 20), child->size());
  }
  // A grey stand-in for the 3-D view under a side panel.
  static void Backdrop(QWidget& view) {
    QPalette grey = view.palette();
    grey.setColor(QPalette::Window, QColor(120, 120, 120));
    view.setPalette(grey);
    view.setAutoFillBackground(true);
  }

 private:
  std::string m_cache;
};

// The same tests in Chinese (0) and English (1).
class SidePanelsLanguageTest : public SidePanelsTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SidePanelsTest::SetUp();
    IniSetting::SetLanguage(GetParam());
  }
  bool English() const { return GetParam() == 1; }
  QString Text(const char* english, const char* chinese) const {
    return English() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
  }
  QString Name(const char* what) const { return QString("%1_%2").arg(what, English() ? "en" : "zh"); }
};

}  // namespace side_panels_test

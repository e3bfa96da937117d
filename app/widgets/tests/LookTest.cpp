// Screenshots of the styled controls as the dark tool panels and the light
// dialogs place them, plus the painted buttons' state colours.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QStyleOptionComboBox>
#include <cstdlib>

#include "WidgetTestUtil.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/PaintedButtons.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"

namespace {

// RGB32 drops the alpha channel, so pixels compare by colour alone. The rectangles used with these
// images are in widget coordinates and match the pixels at a device pixel ratio of 1.
QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Compares the sum of the three channel differences, not each one: (10, 10, 10) against (20, 20,
// 20) is a distance of 30.
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of the rectangle that are not the background.
int InkPixels(const QImage& image, const QRect& rect, QRgb background) {
  int count = 0;
  // Clipped to the image, so a rectangle that sticks out counts the part inside and one wholly
  // outside counts 0.
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!Near(image.pixel(x, y), background, 30)) ++count;
  return count;
}

// Every control of the window shows on it: its rectangle is not all background.
void ExpectEveryControlDrawn(QWidget& window, QRgb background) {
  const QImage image = Grab(&window);
  // Direct children are enough: the parts of a composite control are drawn inside its own
  // rectangle.
  for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect rect = child->geometry();
    // A control that the layout pushed over the edge would be cut off in the picture.
    EXPECT_TRUE(window.rect().contains(rect)) << child->metaObject()->className();
    // The threshold of 20 pixels keeps a few stray ones from passing for a drawn control.
    EXPECT_GT(InkPixels(image, rect, background), 20) << child->metaObject()->className() << " is not drawn";
  }
}

// Tells the blue outline from grey and white, whose red and blue are nearly equal. The margin of
// 60 leaves out greys with a slight blue tint, such as (201, 205, 212).
bool Bluish(QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 60; }

// The checked outline box shows its outline on all four sides, not the bottom
// line only: the middle half of each side has an outline pixel within 2 px of
// the edge.
void ExpectOutlineOnEverySide(QCheckBox* box) {
  const QImage image = Grab(box);
  const int w = image.width(), h = image.height();
  // Says whether the rectangle, both ends included, has at least one bluish pixel.
  const auto any = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (Bluish(image.pixel(x, y))) return true;
    return false;
  };
  // The middle half keeps the corners out, where the outline of a neighbouring side would count:
  // for a width of 120 it is x 30 to 90.
  EXPECT_TRUE(any(w / 4, 3 * w / 4, 0, 2)) << "top";
  EXPECT_TRUE(any(w / 4, 3 * w / 4, h - 3, h - 1)) << "bottom";
  EXPECT_TRUE(any(0, 2, h / 4, 3 * h / 4)) << "left";
  EXPECT_TRUE(any(w - 3, w - 1, h / 4, 3 * h / 4)) << "right";
}

// The outline box's text sits in its middle, clear of both sides.
void ExpectTextCentred(QCheckBox* box, QRgb background) {
  const QImage image = Grab(box);
  const int w = image.width(), h = image.height();
  int left = -1, right = -1;
  // Three columns on each side are skipped so that the box's own outline is not taken for text.
  for (int x = 3; x < w - 3; ++x) {
    // Looks at the middle third of the height, for example rows 10 to 19 of 30. Columns without
    // ink are passed over, so left keeps the first column with ink and right ends on the last.
    if (InkPixels(image, QRect(x, h / 3, 1, h / 3), background) == 0) continue;  // above the corner mark
    if (left < 0) left = x;
    right = x;
  }
  ASSERT_GE(left, 0) << "no text";
  // At least 8 columns stay free on the left, and the next check asks for the same 8 on the right.
  EXPECT_GE(left, 8);
  EXPECT_LE(right, w - 9);
  // Compares the two side gaps: at width 100, text from 20 to 77 leaves 20 and 22, a difference of
  // 2 that passes.
  EXPECT_LE(std::abs(left - (w - 1 - right)), 4) << "text from " << left << " to " << right;
}

// The combo's text ends well before its arrow.
void ExpectTextClearOfTheArrow(QComboBox* combo, QRgb background) {
  QStyleOptionComboBox option;
  // Fills in the widget's rectangle, state and font, which the style needs to place the arrow.
  option.initFrom(combo);
  option.currentText = combo->currentText();
  const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
  const QImage image = Grab(combo);
  const auto inkColumn = [&](int x) { return InkPixels(image, QRect(x, 0, 1, image.height()), background) > 0; };
  int textRight = -1, arrowLeft = -1;
  for (int x = 0; x < image.width(); ++x) {
    // Ink left of the arrow's rectangle is text, and its last column is kept; from the rectangle
    // on, the first inked column is where the arrow picture starts.
    if (!inkColumn(x)) continue;
    if (x < arrow.left()) textRight = x;
    if (x >= arrow.left() && arrowLeft < 0) arrowLeft = x;
  }
  ASSERT_GE(textRight, 0) << "no text";
  ASSERT_GE(arrowLeft, 0) << "no arrow";
  EXPECT_GE(arrowLeft - textRight, 5) << "text ends at " << textRight << ", arrow starts at " << arrowLeft;
  // And none of the text is cut: the combo is as wide as it asks to be.
  EXPECT_GE(combo->width(), combo->sizeHint().width());
}

}  // namespace

TEST(ControlsLookTest, DarkPanelAndLightDialogControls) {
  QWidget dark;
  // The selector names the panel, so the background is not inherited by the controls, which keep
  // their own style.
  dark.setStyleSheet("QWidget#panel{background:#2A3843;}");
  dark.setObjectName("panel");
  dark.setAttribute(Qt::WA_StyledBackground);
  auto* grid = new QGridLayout(&dark);
  grid->addWidget(new GrayTextButton("Gray"), 0, 0);
  grid->addWidget(new BlueTextButton("Blue"), 0, 1);
  grid->addWidget(new BorderTextButton("Border"), 0, 2);
  grid->addWidget(new AdjustButton("Adjust"), 1, 0);
  auto* spin = new MolvraSpinBox;
  spin->SetValue(0.25);
  grid->addWidget(spin, 1, 1);
  auto* check = new MolvraCheckBox;
  check->setChecked(true);
  grid->addWidget(check, 1, 2);
  auto* slider = new Slider;
  slider->setValue(40);
  grid->addWidget(slider, 2, 0, 1, 2);
  auto* combo = new MolvraComboBox;
  combo->addItem("Upper jaw");
  grid->addWidget(combo, 2, 2);
  auto* label = new MolvraTextWrapLabel("Wrapped help text of a tool panel that runs over two lines.");
  // Reserves height for the wrapped lines.
  label->setMinimumHeight(36);
  grid->addWidget(label, 3, 0, 1, 3);
  grid->addWidget(new GrindGumButton("Grind", ":/images/imageTitleBarLogo.svg"), 4, 0);
  grid->addWidget(new MolvraLabel("Label"), 4, 1);
  auto* edit = new LineEdit;
  edit->setText("12.5");
  grid->addWidget(edit, 4, 2);
  dark.resize(420, 320);
  dark.show();
  // Layout and style changes have to be done before the picture is taken.
  QApplication::processEvents();
  const QString darkShot = SaveScreenshot(dark, "controls_dark_panel");
  // A layout that needs more room would have enlarged the window, so this shows that the controls
  // fit into 420x320.
  EXPECT_EQ(dark.size(), QSize(420, 320));
  // The saved picture is 40 pixels larger in each direction than the window, here 460x360.
  EXPECT_EQ(QImage(darkShot).size(), dark.size() + QSize(40, 40));
  // The same colour as #2A3843 in the panel's style sheet; the two must be changed together.
  ExpectEveryControlDrawn(dark, qRgb(0x2A, 0x38, 0x43));
  // The combo is grabbed by itself, so its own fill is passed as the background and not the
  // panel's colour.
  ExpectTextClearOfTheArrow(combo, qRgb(48, 59, 67));

  QWidget light;
  auto* rows = new QGridLayout(&light);
  rows->addWidget(new BorderWhiteTextButton("White"), 0, 0);
  rows->addWidget(new BorderLineButton("Line"), 0, 1);
  auto* custom = new CustomQComboBox;
  custom->addItem("plan 1");
  rows->addWidget(custom, 1, 0);
  auto* white = new BorderWhiteComboBox;
  white->addItem("all cases");
  rows->addWidget(white, 1, 1);
  auto* filter = new MolvraFilterCheckBox;
  filter->setText("submitted");
  filter->setChecked(true);
  rows->addWidget(filter, 2, 0);
  auto* outline = new MolvraOutlineCheckBox;
  outline->setText("outline");
  outline->setChecked(true);
  rows->addWidget(outline, 2, 1);
  auto* outlineOff = new MolvraOutlineCheckBox;
  outlineOff->setText("outline off");
  rows->addWidget(outlineOff, 3, 1);
  rows->addWidget(new PatientInfoButton("Patient info", ":/images/imagePatientInfo.svg"), 4, 0, 1, 2);
  light.resize(420, 280);
  light.show();
  QApplication::processEvents();
  const QString lightShot = SaveScreenshot(light, "controls_light_dialog");
  EXPECT_EQ(QImage(lightShot).size(), QSize(460, 320));
  // This window has no style sheet of its own, so the background comes from the palette.
  ExpectEveryControlDrawn(light, light.palette().color(QPalette::Window).rgb());
  ExpectOutlineOnEverySide(outline);
  ExpectTextCentred(outline, light.palette().color(QPalette::Window).rgb());
  ExpectTextCentred(outlineOff, light.palette().color(QPalette::Window).rgb());
  // Unchecked: the grey border on all sides.
  const QImage off = Grab(outlineOff);
  // The border colour #C9CDD4, looked for in the outermost pixel at the middle of each side.
  const QRgb grey = qRgb(0xC9, 0xCD, 0xD4);
  for (QPoint p : {QPoint(off.width() / 2, 0), QPoint(off.width() / 2, off.height() - 1), QPoint(0, off.height() / 2),
                   QPoint(off.width() - 1, off.height() / 2)}) {
    EXPECT_TRUE(Near(off.pixel(p), grey, 40)) << p.x() << "," << p.y();
  }
}

TEST(ControlsLookTest, GrindGumButtonFillsByState) {
  GrindGumButton button("Grind", ":/images/imageTitleBarLogo.svg");
  button.resize(80, 70);
  // Grabs anew on each call, so it shows the state at that moment. The point is centred, 6 pixels
  // above the lower edge of the 80x70 button.
  const auto pixel = [&] { return button.grab().toImage().pixelColor(40, 64); };
  const QColor normal = pixel();
  // Qt ignores setChecked on a button that is not checkable, so the colour change below also shows
  // that the button is checkable from construction.
  button.setChecked(true);
  const QColor checked = pixel();
  EXPECT_NE(normal, checked);
  EXPECT_GT(checked.blue(), checked.red());  // the blue of the checked state
  EXPECT_EQ(button.sizeHint(), QSize(80, 70));
  // The minimum is narrower but just as high: a layout may squeeze the width from 80 to 48 but not
  // the height.
  EXPECT_EQ(button.minimumSizeHint(), QSize(48, 70));
}

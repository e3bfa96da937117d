/*
 * Gives buttons, combo boxes, check boxes and input fields their look through style sheets, with
 * the longer or shared ones kept as text in the unnamed namespace so that the constructors of one
 * class cannot drift apart. Calling setStyleSheet() on such a control later replaces its whole
 * sheet instead of adding to it. Heights and widths in the sheets are those of the content;
 * padding and border come on top. Some classes also override event handlers to change how they
 * react to the mouse, wheel or keys, or how they are painted.
 */
#include "widgets/StyledControls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWheelEvent>

namespace {

// The order of the rules matters: each state rule has the same weight, so the last one that
// matches wins. A checked button therefore keeps its checked background while hovered or pressed.
// The checked rule takes effect once the owner makes the button checkable.
const char* const kGrayText =
    "QPushButton{border-radius:4px;color:#FFFFFF;font-size:13px;min-height:30px;background:rgb(86, 95, 103);}"
    "QPushButton:hover{background:rgb(107, 115, 122);}"
    "QPushButton:pressed{background:rgb(38, 46, 53);}"
    "QPushButton:disabled{background:rgb(120,120,120);}"
    "QPushButton:checked{border:1px solid #66A4C5;background:rgb(46, 68, 82);}";

// The first arg() fills %1 with the corner radius, the second fills %2 with the font size, both in
// pixels. The minimum height stays 30 whatever the font size, so BlueText(4, 13) matches the other
// 30-pixel buttons.
QString BlueText(int radius, int fontSize) {
  return QString(
             "QPushButton{border-radius:%1px;color:#FFFFFF;font-size:%2px;min-height:30px;"
             "background:rgb(65, 134, 170);}"
             "QPushButton:hover{background:rgb(54, 111, 141);}"
             "QPushButton:pressed{background:rgb(47, 98, 124);}")
      .arg(radius)
      .arg(fontSize);
}

// The disabled rule stands last so that it wins over the others. It replaces the background alone;
// the border and the text colour still come from the first rule.
const char* const kBorderText =
    "QPushButton{border-radius:4px;color:#FFFFFF;font-size:13px;min-height:30px;border:1px solid #66A4C5;"
    "background:rgb(55, 82, 99);}"
    "QPushButton:hover{background:rgb(46, 68, 82);}"
    "QPushButton:pressed{background:rgb(40, 60, 72);}"
    "QPushButton:disabled{background:rgb(120,120,120);}";

// The backgrounds are white at 7, 17 and 27 percent opacity, so the button lightens whatever panel
// lies behind it. The height adds up to the usual 30 pixels: 18 of content plus 6 of padding above
// and below.
const char* const kAdjust =
    "QPushButton{border:none;background:rgba(255, 255, 255, 0.07);border-radius:4px;min-height:18px;padding:6px;"
    "font-size:13px;color:rgba(255, 255, 255, 0.87);}"
    "QPushButton:hover{background:rgba(255, 255, 255, 0.17);}"
    "QPushButton:pressed{background:rgba(255, 255, 255, 0.27);}";

// The one-pixel border adds to the minimum size, so the smallest button measures 98 x 48.
const char* const kBorderWhiteText =
    "QPushButton{min-height:46px;min-width:96px;background:#FAFAFA;border-radius:8px;border:1px solid #A8B0C1;"
    "font-size:16px;color:#343F48;}"
    "QPushButton:hover{background:rgb(208, 208, 208);}"
    "QPushButton:pressed{background:rgb(182, 182, 182);}";

// Hover and press darken the border and leave the background alone.
const char* const kBorderLine =
    "QPushButton{border-radius:4px;color:#323232;font-size:14px;min-height:30px;min-width:100px;"
    "border:1px solid #9D9D9D;background:#FAFAFA;}"
    "QPushButton:hover{border-color:#848484;}"
    "QPushButton:pressed{border-color:#848484;}";

// Popup list rules shared by the two light combo boxes, which append them to their own sheets. A
// change here shows in both.
const char* const kWhitePopup =
    "QComboBox QAbstractItemView{border:1px solid #D9D9D9;color:#323232;border-radius:4px;background:#F3F3F3;"
    "font-size:13px;}"
    "QComboBox QAbstractItemView::item{height:30px;}";

}  // namespace

GrayTextButton::GrayTextButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(kGrayText); }
GrayTextButton::GrayTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setStyleSheet(kGrayText);
}

BlueTextButton::BlueTextButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(BlueText(4, 13)); }
BlueTextButton::BlueTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setStyleSheet(BlueText(4, 13));
}
// For buttons that need another corner radius or font size; the other two constructors use 4 and
// 13.
BlueTextButton::BlueTextButton(const QString& text, int radius, int fontSize, QWidget* parent)
    : QPushButton(text, parent) {
  setStyleSheet(BlueText(radius, fontSize));
}

BorderTextButton::BorderTextButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(kBorderText); }
BorderTextButton::BorderTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setStyleSheet(kBorderText);
}

AdjustButton::AdjustButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(kAdjust); }
AdjustButton::AdjustButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { setStyleSheet(kAdjust); }

BorderWhiteTextButton::BorderWhiteTextButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(kBorderWhiteText); }
BorderWhiteTextButton::BorderWhiteTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setStyleSheet(kBorderWhiteText);
}

BorderLineButton::BorderLineButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(kBorderLine); }
BorderLineButton::BorderLineButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setStyleSheet(kBorderLine);
}

// Once a sheet styles part of a combo box, Qt stops drawing the remaining parts natively, so the
// drop-down area and its arrow need rules of their own. The QAbstractItemView rules reach the
// popup list because it is a descendant of the box.
MolvraComboBox::MolvraComboBox(QWidget* parent) : QComboBox(parent) {
  setStyleSheet(
      "QComboBox{border:none;min-height:30px;color:#FFFFFF;background:rgb(48, 59, 67);border-radius:4px;"
      "font-size:13px;padding-left:8px;}"
      // Wide enough that the text stops short of the arrow.
      "QComboBox::drop-down{border:none;padding-right:6px;width:24px;}"
      "QComboBox::down-arrow{image:url(:/images/comboBoxDownArrow_normal.svg);}"
      "QComboBox::down-arrow:hover{image:url(:/images/comboBoxDownArrow_hover.svg);}"
      "QComboBox::down-arrow:pressed{image:url(:/images/comboBoxDownArrow_press.svg);}"
      "QComboBox QAbstractItemView{border:1px solid #646464;color:#FFFFFF;border-radius:4px;background:#646464;"
      "font-size:13px;}"
      "QComboBox QAbstractItemView::item{height:30px;}");
}

BorderWhiteComboBox::BorderWhiteComboBox(QWidget* parent) : QComboBox(parent) {
  // The QString around the first literal is needed: two plain character pointers cannot be joined
  // with +.
  setStyleSheet(QString("QComboBox{border:1px solid #D9D9D9;border-radius:4px;font-size:13px;min-height:32px;}"
                        "QComboBox::drop-down{border:none;}") +
                kWhitePopup);
}

CustomQComboBox::CustomQComboBox(QWidget* parent) : QComboBox(parent) {
  setStyleSheet(QString("QComboBox{border-radius:4px;color:#323232;border:1px solid #9D9D9D;min-height:30px;"
                        "font-size:14px;}"
                        "QComboBox::drop-down{background:transparent;border:none;}"
                        "QComboBox::down-arrow{border:none;image:url(://images/PullDownScheme.png);"
                        "background:#FFFFFF;}") +
                kWhitePopup);
}

// Accepting the event without calling the base class keeps the selection and also stops the event
// from travelling on, so a scroll area around the box does not scroll while the pointer is over
// it.
void CustomQComboBox::wheelEvent(QWheelEvent* event) { event->accept(); }
// Accepted keys do not travel on either: Escape pressed while the box has the focus does not reach
// the dialog around it.
void CustomQComboBox::keyPressEvent(QKeyEvent* event) { event->accept(); }

MolvraLabel::MolvraLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setStyleSheet("QLabel{font-size:13px;color:rgb(151, 157, 161);}");
}

// Equal minimum and maximum widths pin the box to 56 pixels, so a layout cannot stretch it.
MolvraCheckBox::MolvraCheckBox(QWidget* parent) : QCheckBox(parent) {
  setStyleSheet(
      "QCheckBox{min-width:56px;width:56px;max-width:56px;min-height:26px;}"
      "QCheckBox::indicator:unchecked{image:url(:/images/checkbox_off.svg);}"
      "QCheckBox::indicator:checked{image:url(:/images/checkbox_on.svg);}");
}

// The hover rule names two states and so outweighs the plain unchecked rule. A checked box keeps
// its image under the pointer.
MolvraFilterCheckBox::MolvraFilterCheckBox(QWidget* parent) : QCheckBox(parent) {
  setStyleSheet(
      "QCheckBox{font-size:13px;color:#323232;min-height:16px;}"
      "QCheckBox::indicator:checked{image:url(:/images/checkBoxCaseStateChecked.svg);}"
      "QCheckBox::indicator:unchecked{image:url(:/images/checkBoxCaseStateUnchecked.svg);}"
      "QCheckBox::indicator:unchecked:hover{image:url(:/images/checkBoxCaseStateHover.svg);}");
}

MolvraOutlineCheckBox::MolvraOutlineCheckBox(QWidget* parent) : QCheckBox(parent) {
  setStyleSheet(
      "QCheckBox{font-size:14px;width:125px;border:1px solid #C9CDD4;border-radius:4px;}"
      // The image brings its own rounded corners; the radius would clip its
      // top and left lines away.
      "QCheckBox:checked{border-image:url(:/images/ico_outline_checkbox_checked.png);border-radius:0px;}"
      "QCheckBox::indicator{image:none;subcontrol-position:center;}");
  // The checked outline is an image of a 125 x 32 box: stretched to another
  // size its one-pixel lines drop out. The style sheet's width does not size
  // a check box, so the size is set here.
  setFixedSize(125, 32);
}

void MolvraOutlineCheckBox::paintEvent(QPaintEvent*) {
  // The style puts the label after the centred indicator, so a label starts
  // half-way and runs into the right border.
  QStylePainter painter(this);
  // The option is a local copy of the check box's state. Clearing its text makes the style draw
  // the box without a label, while text() of the widget stays untouched; the saved copy is then
  // drawn centred.
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString text = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_CheckBox, option);
  // The label is drawn outside the style here, so the pen has to be set to the widget's text
  // colour by hand.
  painter.setPen(palette().color(QPalette::WindowText));
  // Mnemonics are not requested in the flags, so an ampersand in the text is drawn as a character.
  painter.drawText(rect(), Qt::AlignCenter, text);
}

// The base handler is not called, so the button never counts as held down and its release finds
// nothing to finish. setCheckState() still emits toggled() and stateChanged(), which owners can
// connect to. A double click arrives as a second press and toggles back.
void MolvraOutlineCheckBox::mousePressEvent(QMouseEvent* event) {
  if (checkState() == Qt::Unchecked) {
    setCheckState(Qt::Checked);
  } else if (checkState() == Qt::Checked) {
    setCheckState(Qt::Unchecked);
  }
  event->accept();
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
  // The selector in the sheet matches this object name, so the name must stay as it is for the
  // style to hold. The field is 91 pixels wide: 85 of content and 6 of left padding.
  setObjectName("LineEdit");
  setStyleSheet(
      "QLineEdit#LineEdit{background:rgba(0, 0, 0, 18);border:none;font-size:13px;color:#FFFFFF;min-width:85px;"
      "max-width:85px;min-height:30px;padding-left:6px;border-radius:4px;}");
}

SpinBox::SpinBox(QWidget* parent) : QSpinBox(parent) {
  setObjectName("SpinBox");
  // Styling the up and down buttons removes their native arrows, so the arrows are supplied as
  // images. As with LineEdit, the rules depend on the object name.
  setStyleSheet(
      "QSpinBox#SpinBox{background:rgba(0, 0, 0, 18);border:none;font-size:13px;color:#FFFFFF;min-width:85px;"
      "max-width:85px;min-height:30px;padding-left:6px;border-radius:4px;}"
      "QSpinBox#SpinBox::up-button,QSpinBox#SpinBox::down-button{background:transparent;border:none;}"
      "QSpinBox#SpinBox::up-arrow{image:url(:/images/imageUpArrow.svg);width:12px;height:8px;}"
      "QSpinBox#SpinBox::down-arrow{image:url(:/images/imageDownArrow.svg);width:12px;height:8px;}");
}

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName("Slider");
  setFixedHeight(22);
  // The negative margins let the handle reach beyond the thin groove: 4 pixels of groove plus 10
  // above and 10 below make 24, equal to its width. The sub-page is the filled part before the
  // handle, the add-page the rest after it.
  setStyleSheet(
      "QSlider#Slider::groove:horizontal{height:4px;border:none;}"
      "QSlider#Slider::handle:horizontal{width:24px;background-image:url(:/images/sliderHandle.svg);"
      "margin-top:-10px;margin-bottom:-10px;margin-left:-4px;}"
      "QSlider#Slider::add-page:horizontal{background:rgb(43, 52, 60);border-radius:2px;}"
      "QSlider#Slider::sub-page:horizontal{background:rgb(65, 134, 170);border-radius:2px;}");
}

PlainTextEdit::PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("PlainTextEdit");
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setReadOnly(true);
  setStyleSheet(
      "QPlainTextEdit#PlainTextEdit{border:none;background:transparent;font-size:13px;"
      "color:rgba(255, 255, 255, 171);}");
  // Qt's document has a margin by default; without it the text starts at the edge of the widget
  // and lines up with its neighbours.
  document()->setDocumentMargin(0);
}

PlainTextEdit::PlainTextEdit(const QString& text, QWidget* parent) : PlainTextEdit(parent) { setPlainText(text); }

// The base handler does not see the move, so dragging over the text does not extend a selection
// here.
void PlainTextEdit::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }

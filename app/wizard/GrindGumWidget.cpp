/*
 * Builds the side panel for smoothing gums and turns the user's clicks and slider moves into
 * signals. The constructor creates the shared controls, three section methods lay them out, and
 * Connect wires them up last. After that a slider change runs through a slot that writes the
 * number into the matching read-only box and passes it on, while a mode button sends its polishing
 * type. The panel applies nothing to the model itself: whoever listens to the signals does that.
 */
#include "wizard/GrindGumWidget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "SmallSharedWidgets.h"
#include "widgets/PaintedButtons.h"
#include "widgets/StyledControls.h"
#include "wizard/WizardPanelParts.h"

namespace {

// The row comes back without a parent. Qt takes ownership once it is added to another layout or
// set on a widget, so each caller has to do one of the two.
QHBoxLayout* Row(const QString& objectName) {
  auto* row = new QHBoxLayout;
  row->setObjectName(objectName);
  row->setSpacing(8);
  row->setContentsMargins(0, 0, 0, 0);
  return row;
}

// A label, a stretch and a second widget on one row.
QHBoxLayout* SpreadRow(const QString& objectName, QWidget* left, QWidget* right) {
  QHBoxLayout* row = Row(objectName);
  row->addWidget(left);
  row->addStretch();
  row->addWidget(right);
  return row;
}

// Turns word wrap off whatever PanelLabel chose, so a caption stays on one line. A caller that
// needs a second line turns it on again on the returned label, as the power label does.
QLabel* TextLabel(const QString& objectName, int pixelSize, const char* color, const char* english, const char* chinese,
                  QWidget* parent) {
  QLabel* label = PanelLabel(objectName, pixelSize, color, parent);
  label->setWordWrap(false);
  label->setText(PanelText(english, chinese));
  return label;
}

}  // namespace

// The sliders, boxes, buttons, description and link start without a parent. Adding them to a
// section's layout later gives them one, and with it an owner. They must exist before the section
// methods run, because those only place them.
GrindGumWidget::GrindGumWidget(QWidget* parent)
    : QWidget(parent),
      m_videoLink(new OperateVideoWidget),
      m_describe(
          PanelDescription(PanelText("Select smooth tool and set parameters, move to required position and "
                                     "click or hold right mouse button to smooth.",
                                     "选择打磨方式鼠标与参数，把打磨器移动到需打磨得位置点击或长按鼠标右键打磨。"),
                           PanelHeight(130, 60), nullptr)),
      m_sizeSlider(new Slider),
      m_powerSlider(new Slider),
      m_btnRise(new GrindGumButton(PanelText("extrude", "升高"), ":/images/imageRiseButton.svg")),
      m_btnDrop(new GrindGumButton(PanelText("intrude", "压低"), ":/images/imageDropButton.svg")),
      m_btnSmooth(new GrindGumButton(PanelText("smooth", "平滑"), ":/images/imageSmoothButton.svg")),
      m_modes(new QButtonGroup(this)),
      m_sizeBox(new LineEdit),
      m_powerBox(new LineEdit) {
  setObjectName("GrindGumWidget");
  m_btnRise->setObjectName("btnRise");
  m_btnDrop->setObjectName("btnDrop");
  m_btnSmooth->setObjectName("btnSmooth");
  setWindowTitle("Form");
  resize(220, 342);
  auto* outer = PanelLayout(this, "verticalLayout_5", 0, 0);
  QFrame* main = PanelFrame("mainFrame", kPanelLeftCorners, this);
  outer->addWidget(main);
  auto* inner = PanelLayout(main, "verticalLayout_4", 0, 0);
  QFrame* title = PanelSection("frame", main);
  QFrame* method = PanelSection("frame_3", main);
  QFrame* adjust = PanelSection("frame_4", main);
  inner->addWidget(title);
  inner->addWidget(PanelLine("lineTop", main));
  inner->addWidget(method);
  inner->addWidget(PanelLine("lineDown", main));
  inner->addWidget(adjust);
  // The three frames already sit in the inner layout, so the order of these calls does not decide
  // the order on screen.
  BuildTitleSection(title);
  BuildMethodSection(method);
  BuildAdjustSection(adjust);
  // Values first, wiring second: building the panel must not reach the block.
  Connect();
  FitPanel(this);
}

void GrindGumWidget::BuildTitleSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "titleLayout", 12, 20);
  layout->addWidget(TextLabel("txtGrindGum", 15, kPanelWhite, "smooth gum", "打磨牙龈", frame));
  layout->addWidget(m_describe);
  layout->addWidget(m_videoLink);
}

void GrindGumWidget::BuildMethodSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "grindMethodLayout", 12, 20);
  layout->addWidget(TextLabel("txtGrindMethod", 15, kPanelWhite, "smooth mode", "打磨方式", frame));
  // Holds nothing but an empty row, so it adds no control between the caption and the buttons.
  auto* spacer = new QFrame(frame);
  spacer->setObjectName("frame_2");
  spacer->setLayout(Row("horizontalLayout"));
  layout->addWidget(spacer);
  QHBoxLayout* buttons = Row("buttonLayout");
  // A QButtonGroup is exclusive by default, so checking one mode unchecks the other two. None is
  // checked here, which fits a panel that sends no mode until the user clicks one.
  for (GrindGumButton* button : {m_btnRise, m_btnDrop, m_btnSmooth}) {
    button->setCheckable(true);
    button->setFixedSize(48, 69);
    m_modes->addButton(button);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
}

void GrindGumWidget::BuildAdjustSection(QFrame* frame) {
  auto* layout = PanelLayout(frame, "adjustLayout", 12, 20);
  const char* white = kPanelWhite;
  const char* value = kPanelLabelGrey;
  const char* hint = kPanelHintGrey;
  layout->addWidget(TextLabel("txtAdjust", 15, white, "parameter", "调节", frame));
  layout->addLayout(SpreadRow("sizeLayout", TextLabel("txtSize", 12, value, "size", "大小", frame), m_sizeBox));
  layout->addLayout(SpreadRow("horizontalLayout_4", TextLabel("txtSmall", 12, hint, "small", "小", frame),
                              TextLabel("txtBig", 12, hint, "large", "大", frame)));
  layout->addWidget(m_sizeSlider);
  // Beside the value box "power-intensity" may need a second line.
  QLabel* powerLabel = TextLabel("txtPower", 12, value, "power-intensity", "力度", frame);
  powerLabel->setWordWrap(true);
  layout->addLayout(SpreadRow("powerLayout", powerLabel, m_powerBox));
  layout->addLayout(SpreadRow("horizontalLayout_5", TextLabel("txtSoft", 12, hint, "weak", "轻", frame),
                              TextLabel("txtHeavy", 12, hint, "strong", "重", frame)));
  layout->addWidget(m_powerSlider);
  // The range goes first, so that 50 is set against 1 to 100 and not against the slider's earlier
  // limits.
  for (Slider* slider : {m_sizeSlider, m_powerSlider}) {
    slider->setRange(1, 100);
    slider->setValue(50);
  }
  // The text is written by hand because the sliders are not connected yet, so it must match the
  // start value above. Later only the two slider slots change it, and being read-only the boxes
  // take no typing.
  for (LineEdit* box : {m_sizeBox, m_powerBox}) {
    box->setReadOnly(true);
    box->setText("50");
  }
}

// Meant to run once, at the end of the constructor. These connections are not unique ones, so a
// second call would make every click and slider move send its signal twice.
void GrindGumWidget::Connect() {
  connect(m_videoLink, &OperateVideoWidget::linkClicked, this, &GrindGumWidget::onPlayVideoLinkClicked);
  // clicked, not toggled: a click on the checked mode sends it again.
  connect(m_btnRise, &GrindGumButton::clicked, this, &GrindGumWidget::onRiseButtonClick);
  connect(m_btnDrop, &GrindGumButton::clicked, this, &GrindGumWidget::onDropButtonClick);
  connect(m_btnSmooth, &GrindGumButton::clicked, this, &GrindGumWidget::onSmoothButtonClick);
  connect(m_sizeSlider, &Slider::valueChanged, this, &GrindGumWidget::onGrindSizeChange);
  connect(m_powerSlider, &Slider::valueChanged, this, &GrindGumWidget::onGrindPowerChange);
}

void GrindGumWidget::onPlayVideoLinkClicked() { emit triggerOnOperateVideoPlay("auto_play_polish"); }
// The three mode slots feed one signal, so a receiver follows the mode with a single connection.
void GrindGumWidget::onRiseButtonClick() { emit smoothnessControled(PolishingRise); }
void GrindGumWidget::onDropButtonClick() { emit smoothnessControled(PolishingDrop); }
void GrindGumWidget::onSmoothButtonClick() { emit smoothnessControled(PolishingSmooth); }

// Fed by the size slider, so the value lies between 1 and 100. Moving from 50 to 73 writes "73"
// into the box and then sends 73; with this order the panel already shows the new number when a
// receiver reacts.
void GrindGumWidget::onGrindSizeChange(int size) {
  m_sizeBox->setText(QString::number(size));
  emit grindSizeChanged(size);
}

// Works like the size slot but with its own box and signal, so a change of strength does not send
// the size again.
void GrindGumWidget::onGrindPowerChange(int strength) {
  m_powerBox->setText(QString::number(strength));
  emit grindPowerChanged(strength);
}

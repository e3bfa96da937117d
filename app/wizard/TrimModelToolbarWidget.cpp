/*
 * Builds a column of checkable tool buttons and turns each button's checked state into a request
 * for its panel. The buttons share an exclusive group, so choosing one releases the previous one.
 * The public slot drives the same path from code: checking the trim button there fires the same
 * toggled signal as a user's click. Hiding has a signal of its own, because releasing a button
 * announces nothing.
 */
#include "wizard/TrimModelToolbarWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "wizard/WizardPanelParts.h"

TrimModelToolbarWidget::TrimModelToolbarWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("TrimModelToolbarWidget");
  setWindowTitle("Form");
  resize(112, 246);
  auto* outer = PanelLayout(this, "verticalLayout_2", 0, 0);
  auto* frame = new QFrame(this);
  frame->setObjectName("frame");
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  frame->setStyleSheet("QFrame#frame{background:#343F48;border-radius:12px;}");
  outer->addWidget(frame);
  m_frame = frame;
  // Must be installed before the first AddToolButton call, which reaches this layout again through
  // m_frame->layout().
  PanelLayout(frame, "verticalLayout", 8, 12);

  // A QButtonGroup is exclusive by default, and AddToolButton needs it to exist.
  m_group = new QButtonGroup(this);
  // The spaces inside the two-character labels are part of their look.
  m_btnTrim = AddToolButton("btnTrim", "trim", "修    剪");
  m_btnGrind = AddToolButton("btnGrind", "smooth", "打    磨");
  m_btnFillHole = AddToolButton("btnFillHole", "fill hole", "补    洞");
  m_btnRemoveBrackets = AddToolButton("btnRemoveBrackets", "remove bracket", "去除托槽");
  m_btnRemoveAttaches = AddToolButton("btnRemoveAttaches", "remove attachment", "去除附件");

  // Wider than its design size where the labels need it.
  FitPanel(this);

  // Connected to toggled rather than clicked, so that setChecked from code opens a panel as well.
  connect(m_btnTrim, &QPushButton::toggled, this, &TrimModelToolbarWidget::BtnTrimToggle);
  connect(m_btnGrind, &QPushButton::toggled, this, &TrimModelToolbarWidget::BtnGrindToggle);
  connect(m_btnFillHole, &QPushButton::toggled, this, &TrimModelToolbarWidget::BtnFillHoleToggle);
  connect(m_btnRemoveBrackets, &QPushButton::toggled, this, &TrimModelToolbarWidget::BtnRemoveBracketsToggle);
  connect(m_btnRemoveAttaches, &QPushButton::toggled, this, &TrimModelToolbarWidget::BtnRemoveAttachesToggle);
}

QPushButton* TrimModelToolbarWidget::AddToolButton(const QString& objectName, const char* english,
                                                   const char* chinese) {
  auto* button = new QPushButton(PanelText(english, chinese), m_frame);
  // The style sheet below selects the button by this name; both must come from the same argument.
  button->setObjectName(objectName);
  button->setCheckable(true);
  if (WorkbenchIsEnglish()) {
    // The English font starts from the application's and is sized in points, the other from the
    // button's own and is sized in pixels.
    QFont font = QApplication::font();
    font.setPointSize(7);
    button->setFont(font);
  } else {
    QFont font = button->font();
    font.setPixelSize(16);
    button->setFont(font);
  }
  button->setStyleSheet(
      QString("QPushButton#%1{min-width:88px;min-height:38px;border:none;border-radius:4px;"
              "background:qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #D8D8D8, stop:1 #FFFFFF);}"
              "QPushButton#%1:hover{background:qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #BCBCBC, "
              "stop:1 #FFFFFF);}"
              "QPushButton#%1:checked{background:qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #A5A5A5, "
              "stop:1 #FFFFFF);}")
          .arg(objectName));
  m_frame->layout()->addWidget(button);
  m_group->addButton(button);
  return button;
}

void TrimModelToolbarWidget::ShowTrimModelToolbarCurrentWidget(bool show) {
  if (show) {
    // If another tool was checked, the group releases it, and only the trim panel is asked for.
    m_btnTrim->setChecked(true);
    return;
  }
  // Sent even when no button is checked, so repeated hiding still reaches the listeners.
  emit HideTrimModelToolbarCurrentWidget();
  // An exclusive group keeps one button checked; off for a moment, it lets
  // the last one go.
  m_group->setExclusive(false);
  // The toggled(false) this causes is ignored by the slots below. There is no checked button
  // before the first use or after an earlier hide.
  if (QAbstractButton* checked = m_group->checkedButton()) checked->setChecked(false);
  m_group->setExclusive(true);
}

// Changing from trim to smoothing toggles two buttons, but only the newly checked one emits;
// without this test the released tool would ask for its panel again. The other four slots follow
// the same rule.
void TrimModelToolbarWidget::BtnTrimToggle(bool checked) {
  if (checked) emit ShowGenerateSegmentationLineWidget();
}
void TrimModelToolbarWidget::BtnGrindToggle(bool checked) {
  if (checked) emit ShowGrindGumWidget();
}
void TrimModelToolbarWidget::BtnFillHoleToggle(bool checked) {
  if (checked) emit ShowFillHoleWidget();
}
void TrimModelToolbarWidget::BtnRemoveBracketsToggle(bool checked) {
  if (checked) emit ShowRemoveBracketWidget();
}
void TrimModelToolbarWidget::BtnRemoveAttachesToggle(bool checked) {
  if (checked) emit ShowRemoveAttachWidget();
}

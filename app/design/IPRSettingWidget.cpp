/*
 * Builds the side panel for gaps and enamel reduction and passes its buttons and switches on to
 * the alignment collision block. The anterior and posterior switches act as one choice: each one's
 * slot tells the block which side moves and sets the other switch to the opposite state. Nothing
 * is sent to the block during construction, so the host has to call ApplyMovementOption to bring
 * the block in line with the switches before the user touches them. When the block cannot be
 * found, the actions leave it out and the panel itself keeps working.
 */
#include "design/IPRSettingWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "BlockCall.h"
#include "IniSetting.h"
#include "ai/AlignCollisionFB.h"
#include "design/AiAlignCheckBox.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("IPRSettingWidgetClass", text); }

QCheckBox* Switch() {
  auto* box = new AiAlignCheckBox;
  box->setFixedSize(44, 22);
  return box;
}

const char kRowLabelStyle[] = "color:rgba(255, 255, 255, 0.87); font-size:13px; font-weight:400;";

}  // namespace

IPRSettingWidget::IPRSettingWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("IPRSettingWidgetClass");
  setWindowTitle("IPRSettingWidget");
  resize(180, 369);
  setMinimumWidth(170);
  setMaximumWidth(180);
  // A QWidget subclass does not paint its style sheet background without this attribute. The rule
  // below selects by object name, so renaming the panel would lose the background and the rounded
  // corners.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      "QWidget#IPRSettingWidgetClass{background-color:#343F48; border-top-left-radius:10px; "
      "border-bottom-left-radius:10px;}");
  // Codes -1 and 0 both select the Chinese texts. The flag covers the labels written out in two
  // languages, while the others go through Tr; both are resolved once here, so a later language
  // change does not reach an existing panel.
  const bool english = IniSetting::GetLanguage() != -1 && IniSetting::GetLanguage() != 0;

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* frame = new QFrame;
  frame->setObjectName("frame");
  auto* titleRow = new QHBoxLayout(frame);
  titleRow->setContentsMargins(20, 20, 20, 12);
  auto* title = new QLabel(Tr("间隙/去釉"));
  title->setObjectName("labSetIPRTitle");
  title->setMaximumHeight(21);
  title->setStyleSheet("color:#FFF; font-size:15px; font-weight:500;");
  titleRow->addWidget(title);
  layout->addWidget(frame);
  layout->addWidget(Line("lineTop"));

  auto* hiddenFrame = new QFrame;
  hiddenFrame->setObjectName("hiddenFrame");
  hiddenFrame->setFixedHeight(42);
  auto* hiddenRow = new QHBoxLayout(hiddenFrame);
  hiddenRow->setContentsMargins(20, 12, 20, 0);
  auto* hidden = new QLabel(english ? QString("hide -/X") : QString::fromUtf8("隐藏 -/X"));
  hidden->setObjectName("labHidden");
  hidden->setStyleSheet(kRowLabelStyle);
  hiddenRow->addWidget(hidden);
  hiddenRow->addItem(new QSpacerItem(30, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_hideSwitch = Switch();
  hiddenRow->addWidget(m_hideSwitch);
  layout->addWidget(hiddenFrame);

  auto* frame3 = new QFrame;
  frame3->setObjectName("frame_3");
  auto* buttons = new QVBoxLayout(frame3);
  buttons->setSpacing(12);
  buttons->setContentsMargins(20, 12, 20, 20);
  const QString bigButton =
      "QPushButton{min-height:38px; border-radius:8px; background-color:rgba(255, 255, 255, 0.07); color:#FFFFFF; "
      "font-size:14px;} QPushButton:hover{background-color:rgba(255, 255, 255, 0.17);} "
      "QPushButton:pressed{background-color:rgba(255, 255, 255, 0.03);}";
  auto* noIpr = new QPushButton(Tr("无去釉"));
  noIpr->setObjectName("btnNoIPR");
  auto* noGap = new QPushButton(Tr("无间隙"));
  noGap->setObjectName("btnNoGap");
  for (QPushButton* button : {noIpr, noGap}) {
    button->setStyleSheet(bigButton);
    buttons->addWidget(button);
  }
  layout->addWidget(frame3);
  layout->addWidget(Line("lineMiddle"));

  auto* frame5 = new QFrame;
  frame5->setObjectName("frame_5");
  auto* moveColumn = new QVBoxLayout(frame5);
  moveColumn->setSpacing(12);
  moveColumn->setContentsMargins(20, 20, 20, 20);
  auto* moveSetting = new QLabel(Tr("移动设置"));
  moveSetting->setObjectName("labMoveSetting");
  moveSetting->setStyleSheet("color:#FFFFFF; font-size:13px; font-weight:500;");
  moveColumn->addWidget(moveSetting);
  auto* moveFrame = new QFrame;
  moveFrame->setObjectName("moveFrame");
  auto* grid = new QGridLayout(moveFrame);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* front = new QLabel(english ? QString("anterior") : QString::fromUtf8("前牙移动"));
  front->setObjectName("labFrontMovement");
  auto* molars = new QLabel(english ? QString("posterior") : QString::fromUtf8("后牙移动"));
  molars->setObjectName("labMovementOfMolars");
  for (QLabel* label : {front, molars}) label->setStyleSheet(kRowLabelStyle);
  m_anteriorSwitch = Switch();
  m_posteriorSwitch = Switch();
  grid->addWidget(front, 0, 0);
  // The expanding middle column pushes the switches to the right edge, and the fixed item in row 1
  // keeps the two rows 12 px apart.
  grid->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
  grid->addWidget(m_anteriorSwitch, 0, 2);
  grid->addItem(new QSpacerItem(10, 12, QSizePolicy::Fixed, QSizePolicy::Fixed), 1, 0);
  grid->addWidget(molars, 2, 0);
  grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1);
  grid->addWidget(m_posteriorSwitch, 2, 2);
  moveColumn->addWidget(moveFrame);
  layout->addWidget(frame5);
  layout->addWidget(Line("lineBottom"));

  auto* frame4 = new QFrame;
  frame4->setObjectName("frame_4");
  auto* actions = new QHBoxLayout(frame4);
  actions->setSpacing(8);
  actions->setContentsMargins(12, 12, 12, 12);
  auto* cancel = new QPushButton(Tr("取消"));
  cancel->setObjectName("btnCancel");
  cancel->setStyleSheet(
      "QPushButton{min-height:30px; border-radius:4px; font-size:13px; color:#FFFFFF; "
      "background-color:rgba(255, 255, 255, 0.17);} QPushButton:hover{background-color:rgba(255, 255, 255, 0.07);} "
      "QPushButton:pressed{background-color:rgba(255, 255, 255, 0.03);}");
  auto* complete = new QPushButton(Tr("完成"));
  complete->setObjectName("btnComplete");
  complete->setStyleSheet(
      "QPushButton{min-height:30px; border-radius:4px; font-size:13px; color:#FFFFFF; background-color:#4186AA;} "
      "QPushButton:hover{border:1px solid #66A4C5;} "
      "QPushButton:pressed{border:1px solid #66A4C5; background-color:rgba(65, 134, 170, 0.67);}");
  actions->addWidget(cancel);
  actions->addWidget(complete);
  layout->addWidget(frame4);

  // The defaults are set before the signals are connected. Done after the connections, switching
  // the anterior side on would already run ApplyMovementOption and call the block from the
  // constructor.
  m_hideSwitch->setChecked(false);
  m_anteriorSwitch->setChecked(true);
  m_posteriorSwitch->setChecked(false);
  // Nothing shows it again: the user leaves the panel with Complete.
  cancel->hide();

  connect(cancel, &QPushButton::clicked, this, &IPRSettingWidget::onCancelButtonClick);
  connect(complete, &QPushButton::clicked, this, [this] { emit triggerOnCompleteSetting(IPR_SETTING_WIDGET); });
  connect(noIpr, &QPushButton::clicked, this, &IPRSettingWidget::onNoIPRButtonClick);
  connect(noGap, &QPushButton::clicked, this, &IPRSettingWidget::onNoGapButtonClick);
  connect(m_hideSwitch, &QCheckBox::stateChanged, this, &IPRSettingWidget::onHiddenCbxChange);
  connect(m_anteriorSwitch, &QCheckBox::stateChanged, this, &IPRSettingWidget::ApplyMovementOption);
  connect(m_posteriorSwitch, &QCheckBox::stateChanged, this, &IPRSettingWidget::onMovementOfMolarsCbxChange);
}

// The line is returned without a parent; adding it to the panel's layout gives it one, and with
// that an owner.
QFrame* IPRSettingWidget::Line(const QString& name) {
  auto* line = new QFrame;
  line->setObjectName(name);
  line->setFixedHeight(1);
  line->setStyleSheet("background-color:rgba(0, 0, 0, 0.17); border:none;");
  return line;
}

AlignCollisionFB* IPRSettingWidget::Block() {
  // The cast gives nullptr both when no block is registered and when it has another type, which is
  // why each caller tests the result.
  return dynamic_cast<AlignCollisionFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ALIGN_COLLISION));
}

// Setting the other switch fires its own slot, so the block hears the same side twice. Switching
// anterior off calls MoveBackTeethOn and checks the posterior switch; that runs
// onMovementOfMolarsCbxChange, which calls MoveBackTeethOn again and unchecks the anterior switch.
// It is already off, so no further signal follows and the exchange ends. Called directly while the
// switches already differ, it tells the block once.
void IPRSettingWidget::ApplyMovementOption() {
  AlignCollisionFB* block = Block();
  if (m_anteriorSwitch->isChecked()) {
    if (block) block->MoveFrontTeethOn();
    m_posteriorSwitch->setChecked(false);
  } else {
    if (block) block->MoveBackTeethOn();
    m_posteriorSwitch->setChecked(true);
  }
}

// The mirror image of ApplyMovementOption. The two must keep naming the same side for the same
// pair of states: if they disagreed, the echo from the second switch would overwrite the choice
// just made by the first.
void IPRSettingWidget::onMovementOfMolarsCbxChange() {
  AlignCollisionFB* block = Block();
  if (m_posteriorSwitch->isChecked()) {
    if (block) block->MoveBackTeethOn();
    m_anteriorSwitch->setChecked(false);
  } else {
    if (block) block->MoveFrontTeethOn();
    m_anteriorSwitch->setChecked(true);
  }
}

// This and onNoGapButtonClick are single commands: they leave the switches alone, and without the
// block a click has no effect.
void IPRSettingWidget::onNoIPRButtonClick() {
  if (AlignCollisionFB* block = Block()) block->AlignNoIPR();
}

void IPRSettingWidget::onNoGapButtonClick() {
  if (AlignCollisionFB* block = Block()) block->AlignNoGap();
}

void IPRSettingWidget::onHiddenCbxChange() {
  // The sense is inverted, because the switch says "hide" and the block expects "visible": a
  // checked switch sends false. The block gets this value on a change only, not when the panel is
  // built.
  if (AlignCollisionFB* block = Block()) block->SetIprObjectPointVisible(!m_hideSwitch->isChecked());
}

void IPRSettingWidget::onCancelButtonClick() {
  // Hidden first, so whoever receives the signal finds the panel already off the screen.
  hide();
  emit triggerOnCancelSetting(IPR_SETTING_WIDGET);
}

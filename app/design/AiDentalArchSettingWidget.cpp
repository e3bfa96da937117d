/*
 * Shows the alignment parameters and leads to the panels that change them. Values reach the labels
 * in two ways: UpdateParameterInfo asks the block for them, and Update receives them as messages;
 * both end in the same two Show methods. The buttons that open another panel hide this one and
 * emit a signal naming the panel wanted, so whoever listens must do the opening. The alignment
 * itself is started directly on the block.
 */
#include "design/AiDentalArchSettingWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ai/AlignParameterFB.h"
#include "core/FunctionBlockManager.h"

#include "design/DesignPanelParts.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("AiDentalArchSettingWidgetClass", text); }

// Gives null when the manager has no such block or one of another class; the callers in this panel
// test for that.
AlignParameterFB* Block() {
  return dynamic_cast<AlignParameterFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ALIGN_PARAMETER));
}

// Fixed notation with two decimals: 1.1 becomes "1.10".
QString Value(double v) { return QString::number(v, 'f', 2); }

}  // namespace

using design_panel::Label;
using design_panel::Line;

AiDentalArchSettingWidget::AiDentalArchSettingWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("AiDentalArchSettingWidgetClass");
  resize(165, 509);
  // The panel may vary between 152 and 182 pixels in width, starting from the 165 set above.
  setMinimumWidth(152);
  setMaximumWidth(182);
  setStyleSheet(
      "QWidget#AiDentalArchSettingWidgetClass{background-color:#343F48;border-top-left-radius:10px;"
      "border-bottom-left-radius:10px;}"
      "QLabel{color:rgba(255, 255, 255, 0.67);font-size:12px;}"
      "QLabel#labIPR,QLabel#labMiddleLine,QLabel#labCovering{color:#FFFFFF;font-size:13px;}"
      "QLabel#labDentalArchSettingTitle{color:#FFFFFF;font-size:15px;font-weight:500;"
      "font-family:'Microsoft YaHei UI';}"
      "QPushButton{border:none;border-radius:8px;background-color:rgba(255, 255, 255, 0.07);color:#FFFFFF;"
      "font-size:14px;min-height:38px;}"
      "QPushButton#btnQuit{border-radius:4px;background-color:rgba(255, 255, 255, 0.17);font-size:13px;"
      "min-height:30px;}"
      "QPushButton#btnAligning{border-radius:4px;background-color:#4186AA;font-size:13px;min-height:30px;}"
      "QPushButton#btnAligning:hover{border:1px solid #66A4C5;}");
  auto* layout = new QVBoxLayout(this);
  // There are no side margins here, so that the separator lines reach both edges. Everything else
  // gets its 16 pixels from section or from the bottom row's own margins.
  layout->setContentsMargins(0, 16, 0, 16);
  layout->setSpacing(10);
  auto section = [&](QWidget* widget) {
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(16, 0, 16, 0);
    holder->addWidget(widget);
    layout->addLayout(holder);
  };
  // The object name decides the look: btnQuit and btnAligning have their own style rules, and
  // other names get the general button style.
  auto button = [](const char* name, const char* caption) {
    auto* b = new QPushButton(Tr(caption));
    b->setObjectName(name);
    return b;
  };
  // The value label is handed back through the reference, which is how the member pointers get
  // set. The initial text is shown untranslated until the first real value arrives.
  auto valueRow = [&](const char* capName, const char* caption, QLabel*& value, const char* valueName,
                      const char* initial, const char* markName, const char* mark) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(Label(capName, Tr(caption)));
    value = Label(valueName, initial);
    line->addWidget(value);
    line->addWidget(Label(markName, Tr(mark)));
    line->addStretch();
    section(row);
  };

  section(Label("labDentalArchSettingTitle", Tr("牙弓参数")));
  layout->addWidget(Line());
  section(Label("labIPR", Tr("间隙/碰撞")));
  QPushButton* setting = button("btnSetting", "设置");
  section(setting);
  layout->addWidget(Line());
  section(Label("labMiddleLine", Tr("牙中线")));
  valueRow("labUpperMidLine", "上中 右移", m_upperMidLine, "txtUpperMidLineInfo", "0.2", "labUpperMarks", "mm");
  valueRow("labLowerMidLine", "下中 左移", m_lowerMidLine, "txtLowerMidLineInfo", "0.2", "labLowerMarks", "mm");
  QPushButton* adjust = button("btnAdjust", "调整");
  section(adjust);
  layout->addWidget(Line());
  section(Label("labCovering", Tr("覆颌覆盖")));
  valueRow("labOverbite", "前牙覆颌:", m_overbite, "txtOverbite", "1.1", "labOverbiteMarks", "(11,31)");
  valueRow("labCoverage", "前牙覆盖:", m_coverage, "txtCoverage", "1.1", "labCoverageMarks", "(11,31)");
  QPushButton* position = button("btnPointPosition", "定位");
  section(position);
  // Takes up the spare height, which keeps the quit and align buttons at the bottom.
  layout->addStretch();
  layout->addWidget(Line());
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(16, 0, 16, 0);
  bottom->setSpacing(8);
  QPushButton* quit = button("btnQuit", "退出");
  QPushButton* aligning = button("btnAligning", "排牙");
  bottom->addWidget(quit);
  bottom->addWidget(aligning);
  layout->addLayout(bottom);

  // Needed for a plain QWidget subclass to paint the background from its style sheet.
  setAttribute(Qt::WA_StyledBackground);
  connect(quit, &QPushButton::clicked, this, &AiDentalArchSettingWidget::onQuitBtnClick);
  connect(adjust, &QPushButton::clicked, this, &AiDentalArchSettingWidget::onMidLineAdjustBtnClick);
  connect(position, &QPushButton::clicked, this, &AiDentalArchSettingWidget::onSetPositionBtnClick);
  connect(aligning, &QPushButton::clicked, this, &AiDentalArchSettingWidget::onAligningBtnClick);
  connect(setting, &QPushButton::clicked, this, [this] {
    hide();
    emit triggerOnIPRValueWidgetOpened(IPR_VALUE_WIDGET);
  });
  // Registering does not fetch the present values; UpdateParameterInfo does that when called.
  if (AlignParameterFB* block = Block()) block->AddObserver(this);
}

AiDentalArchSettingWidget::~AiDentalArchSettingWidget() {
  // The block outlives the panel, so it must not call a destroyed observer.
  if (AlignParameterFB* block = Block()) block->RemoveObserver(this);
}

// Reads the current state on demand, without waiting for a message. If there is no block, the
// labels keep their texts.
void AiDentalArchSettingWidget::UpdateParameterInfo() {
  AlignParameterFB* block = Block();
  if (!block) return;
  double overjet = 0.0, overbite = 0.0, upper = 0.0, lower = 0.0;
  block->GetOverjetOverbite(overjet, overbite);
  block->GetMidLineMoveDistanceInfo(upper, lower);
  ShowOverjetOverbite(overjet, overbite);
  ShowMidLines(upper, lower);
}

// Both messages carry two doubles, and the sender must provide both. For SC_OVERBITE_OVERJET the
// overjet comes first, the reverse of the order in the constant's name. Other messages change
// nothing.
void AiDentalArchSettingWidget::Update(const SubjectContent& content, void* payload) {
  if (!payload) return;
  const double* values = static_cast<const double*>(payload);
  if (content == SC_OVERBITE_OVERJET)
    ShowOverjetOverbite(values[0], values[1]);
  else if (content == SC_MIDLINE_MOVE_DISTANCE)
    ShowMidLines(values[0], values[1]);
}

// The coverage label is the one for the overjet: with overjet 2.5 and overbite 1.1, m_coverage
// shows "2.50" and m_overbite "1.10".
void AiDentalArchSettingWidget::ShowOverjetOverbite(double overjet, double overbite) {
  m_coverage->setText(Value(overjet));
  m_overbite->setText(Value(overbite));
}

void AiDentalArchSettingWidget::ShowMidLines(double upper, double lower) {
  m_upperMidLine->setText(Value(upper));
  m_lowerMidLine->setText(Value(lower));
}

// Hides before emitting, as the two methods below do, so a directly connected receiver finds this
// panel already out of the way.
void AiDentalArchSettingWidget::onQuitBtnClick() {
  hide();
  emit triggerOnDentalArchSettingQuit(DENTAL_ARCH_SETTING_WIDGET);
}

void AiDentalArchSettingWidget::onMidLineAdjustBtnClick() {
  hide();
  emit triggerOnMiddleLineAdjustWidgetOpened(MIDDLE_LINE_ADJUST_WIDGET);
}

void AiDentalArchSettingWidget::onSetPositionBtnClick() {
  hide();
  emit triggerOnSetPositionWidgetOpened(SET_POSITION_WIDGET);
}

// The panel stays open here, unlike with the other buttons, and nothing happens if the block is
// missing.
void AiDentalArchSettingWidget::onAligningBtnClick() {
  if (AlignParameterFB* block = Block()) block->AlignTeeth();
}

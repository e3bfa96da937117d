/*
 * Shows how far the upper and lower midlines have moved and lets the user choose how the two are
 * adjusted. Offsets arrive from the alignment-parameter block through Update, and a new choice in
 * the combo box goes back to the same block. The panel is registered as an observer from the end
 * of its constructor until its destructor. Finishing or cancelling is reported by signals that
 * carry the panel's own identifier.
 */
#include "design/AiDentalArchAdjustWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "ai/AlignParameterFB.h"
#include "core/FunctionBlockManager.h"
#include "design/DesignPanelParts.h"
#include "widgets/StyledControls.h"

namespace {

// The context string is the lookup key in the translation files; without a matching entry the
// source text itself is returned.
QString Tr(const char* text) { return QCoreApplication::translate("AiDentalArchAdjustWidgetClass", text); }

}  // namespace

using design_panel::Label;
using design_panel::Line;

// The manager is used again in the destructor, so one that is passed in must outlive the panel.
AiDentalArchAdjustWidget::AiDentalArchAdjustWidget(QWidget* parent, FunctionBlockManager* blocks)
    : QWidget(parent), m_blocks(blocks ? blocks : FunctionBlockManager::GetInstance()), m_mode(new MolvraComboBox) {
  setObjectName("AiDentalArchAdjustWidgetClass");
  resize(200, 368);
  setFixedWidth(200);
  setStyleSheet(
      "QWidget#AiDentalArchAdjustWidgetClass{background-color:#343F48;border-top-left-radius:10px;"
      "border-bottom-left-radius:10px;}"
      "QLabel{color:#FFFFFF;font-size:13px;}"
      "QLabel#labMidLineAdjustTitle{font-size:15px;font-weight:500;font-family:'Microsoft Yahei UI';}"
      "QLabel#labAdjustIntro{color:rgba(255, 255, 255, 0.67);}"
      "QLabel#labMidLineIntro{color:rgba(255, 255, 255, 0.37);font-size:12px;}"
      "QPushButton#btnComplete{background-color:#4186AA;border:none;border-radius:4px;color:#FFFFFF;"
      "font-size:13px;min-height:30px;}");
  QVBoxLayout* layout = design_panel::Column(this);
  layout->addWidget(Label("labMidLineAdjustTitle", Tr("牙中线调整")));
  layout->addWidget(Line());
  QLabel* intro = Label("labAdjustIntro", Tr("请在模型上调整牙中线"));
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* grid = new QGridLayout;
  // These two texts are placeholders until the first midline message overwrites them.
  m_upper = Label("txtUpperMidLine", Tr("右移 0.2mm"));
  m_lower = Label("txtLowerMidLine", Tr("左移 0.3mm"));
  grid->addWidget(Label("labUpperMidLine", Tr("上中线")), 0, 0);
  grid->addWidget(m_upper, 0, 1);
  grid->addWidget(Label("labLowerMidLine", Tr("下中线")), 1, 0);
  grid->addWidget(m_lower, 1, 1);
  layout->addLayout(grid);
  layout->addWidget(Label("labMidLineIntro", Tr("(以上为相对初始位)")));
  layout->addWidget(Line());
  layout->addWidget(Label("labAdjustWay", Tr("调整方式")));
  auto* optionFrame = new QFrame;
  optionFrame->setObjectName("optionFrame");
  optionFrame->setMinimumHeight(30);
  layout->addWidget(optionFrame);
  layout->addStretch();
  const design_panel::FootButtons foot = design_panel::AddFootButtons(layout, Tr("取消"), Tr("完成"));
  QPushButton* cancel = foot.cancel;
  QPushButton* complete = foot.complete;
  // A plain QWidget subclass does not paint its style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);

  // Chosen once: a language change later needs a new panel.
  const int language = IniSetting::GetLanguage();
  // The values -1 and 0 select the Chinese texts and any other value the English ones.
  const bool english = language != -1 && language != 0;
  const char* const items[3][2] = {
      {"automatic alignment of upper and lower midlines", "上下牙中线自动对齐"},
      {"adjust upper and lower midlines separately", "上下牙中线分别调整"},
      {"adjust only upper dental midline, lower midline adapt automatically", "仅调整上牙中线,下牙中线自适应"}};
  m_mode->setView(new QListView);
  m_mode->setFixedHeight(30);
  // The width follows the minimum length of 6 characters instead of the longest entry, which would
  // not fit the 200-pixel panel. The tooltips carry the full texts.
  m_mode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_mode->setMinimumContentsLength(6);
  // The position of an entry is later cast to MidLineAdjustType, so the order of the texts must
  // match that enum's values.
  for (int i = 0; i < 3; ++i) {
    const QString text = english ? QString(items[i][0]) : QString::fromUtf8(items[i][1]);
    m_mode->addItem(text);
    m_mode->setItemData(i, QString("<font style='font-size:13px'>%1</font>").arg(text), Qt::ToolTipRole);
  }
  auto* optionRow = new QHBoxLayout(optionFrame);
  optionRow->setContentsMargins(0, 0, 0, 0);
  optionRow->setSpacing(0);
  optionRow->addWidget(m_mode);
  adjustSize();
  // An explicit hide lasts: showing the panel later does not bring this button back.
  cancel->hide();
  connect(cancel, &QPushButton::clicked, this, &AiDentalArchAdjustWidget::onCancelButtonClick);
  connect(complete, &QPushButton::clicked, this, [this] { emit triggerOnCompleteSetting(MIDDLE_LINE_ADJUST_WIDGET); });
  // Connected after the entries are added, because the first addItem selects an entry and emits
  // this signal, which would change the block's mode just by building the panel.
  connect(m_mode, &QComboBox::currentTextChanged, this, &AiDentalArchAdjustWidget::onAdjustOptionEditTextChanged);
  if (AlignParameterFB* block = Block()) block->AddObserver(this);
}

AiDentalArchAdjustWidget::~AiDentalArchAdjustWidget() {
  // The block outlives the panel, so it must not call a destroyed observer.
  if (AlignParameterFB* block = Block()) block->RemoveObserver(this);
}

// Looked up anew on each call. The result is null when the manager has no such block or one of
// another class, so callers must test it.
AlignParameterFB* AiDentalArchAdjustWidget::Block() const {
  return dynamic_cast<AlignParameterFB*>(m_blocks->GetFunctionBlock(FB_ALIGN_PARAMETER));
}

int AiDentalArchAdjustWidget::GetMidLineAdjustType() { return m_mode->currentIndex(); }

// The payload is read as two doubles, upper jaw first, with no check of its size; the sender must
// provide both. An offset of 0.2 is shown as "0.20".
void AiDentalArchAdjustWidget::Update(const SubjectContent& content, void* payload) {
  if (content != SC_MIDLINE_MOVE_DISTANCE || !payload) return;
  const double* values = static_cast<const double*>(payload);
  m_upper->setText(QString::number(values[0], 'f', 2));
  m_lower->setText(QString::number(values[1], 'f', 2));
}

void AiDentalArchAdjustWidget::onAdjustOptionEditTextChanged() {
  const int index = m_mode->currentIndex();
  // The index is -1 when nothing is selected; such a value must not reach the enum cast.
  if (index < 0 || index > 2) return;
  if (AlignParameterFB* block = Block()) block->SetMidLineAdjustType(static_cast<MidLineAdjustType>(index));
}

void AiDentalArchAdjustWidget::onCancelButtonClick() {
  hide();
  emit triggerOnCancelSetting(MIDDLE_LINE_ADJUST_WIDGET);
}

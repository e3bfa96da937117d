/*
 * Builds a narrow side panel that turns button clicks and switch changes into calls on the dental
 * arch block. The constructor lays out the controls from top to bottom, sets the initial switch
 * states and connects the handlers last, so building the panel triggers none of them. Alignment
 * starts in two ways: from the AI button's popup with a gap choice, or from the combo box with a
 * standard arch form. The two setting buttons hide the panel and ask by signal for another widget
 * to open.
 */
#include "design/NewAiAlignWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "ActionManager.h"
#include "IniSetting.h"
#include "arch/DentalArchFB.h"
#include "core/FunctionBlockManager.h"
#include "design/AIDentalArchWidget.h"
#include "design/AiAlignCheckBox.h"
#include "design/LabelWithIcon.h"
#include "design/NewAiDentalArchMenu.h"
#include "widgets/StyledControls.h"

namespace {

bool English() { return IniSetting::GetLanguage() != -1 && IniSetting::GetLanguage() != 0; }

// Follows the language setting: -1 and 0 give the Chinese text.
QString Pick(const char* english, const char* chinese) {
  return English() ? QString(english) : QString::fromUtf8(chinese);
}

// The Chinese source text is the lookup key and is itself returned when no translation is found.
QString Tr(const char* text) { return QCoreApplication::translate("NewAiAlignWidgetClass", text); }

// Made without a parent; adding it to the panel's layout gives it one.
QFrame* Line(const char* name) {
  auto* line = new QFrame;
  line->setObjectName(name);
  line->setFixedHeight(1);
  line->setStyleSheet("background-color:rgba(0, 0, 0, 0.17);border:none;");
  return line;
}

const char kTranslucentButton[] =
    "QPushButton{border:none;border-radius:8px;background-color:rgba(255, 255, 255, 0.07);color:#FFFFFF;"
    "font-size:14px;min-height:32px;}"
    "QPushButton:hover{background-color:rgba(255, 255, 255, 0.17);}"
    "QPushButton:pressed{background-color:rgba(255, 255, 255, 0.03);}";

}  // namespace

NewAiAlignWidget::NewAiAlignWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("NewAiAlignWidgetClass");
  resize(148, 309);
  setMaximumWidth(148);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      "QWidget#NewAiAlignWidgetClass{background-color:#343F48;border-top-left-radius:10px;"
      "border-bottom-left-radius:10px;}");
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  layout->setContentsMargins(0, 12, 0, 12);

  // The name serves as object name and as selector in the sheet, so the rule stays on this one
  // button.
  auto filled = [](const char* name, const QString& caption, const char* fill) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setStyleSheet(QString("QPushButton#%1{background-color:%2;border:1px solid #66A4C5;border-radius:8px;"
                             "color:#FFFFFF;font-size:14px;min-height:32px;margin:0px 12px;}")
                         .arg(name, fill));
    return b;
  };
  m_aiAlign = filled("btnAiAlign", Tr("AI 初排"), "rgba(65, 134, 170, 0.87)");
  auto* archSetting = filled("btnDentalArchSetting", Tr("牙弓参数"), "rgba(65, 134, 170, 0.17)");
  layout->addWidget(m_aiAlign);
  layout->addWidget(archSetting);
  layout->addWidget(Line("lineTop"));

  auto* archFrame = new QFrame;
  archFrame->setObjectName("dentalArchFrame");
  archFrame->setMinimumHeight(30);
  auto* archRow = new QHBoxLayout(archFrame);
  archRow->setContentsMargins(12, 0, 12, 0);
  m_archForm = new MolvraComboBox;
  m_archForm->setFixedHeight(30);
  m_archForm->setView(new QListView);
  // The panel is 148 px wide: the entries may not widen it.
  m_archForm->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_archForm->setMinimumContentsLength(6);
  // onSelectStandardArchTpye goes by index, so the order of the entries must match its switch.
  // Index 0 starts no alignment.
  m_archForm->addItem(Pick("standard arch", "标准牙弓"));
  m_archForm->addItem(Pick("oval", "卵圆形"));
  m_archForm->addItem(Pick("round-oval", "方圆形"));
  m_archForm->addItem(Pick("sharp-oval", "尖圆形"));
  archRow->addWidget(m_archForm);
  layout->addWidget(archFrame);
  layout->addWidget(Line("lineMiddle"));

  auto* iprSetting = new QPushButton(Tr("间隙/去釉"));
  iprSetting->setObjectName("btnIPRSetting");
  auto* iprHolder = new QWidget;
  auto* iprRow = new QHBoxLayout(iprHolder);
  iprRow->setContentsMargins(12, 0, 12, 0);
  iprSetting->setStyleSheet(kTranslucentButton);
  iprRow->addWidget(iprSetting);
  layout->addWidget(iprHolder);
  layout->addWidget(Line("lineBottom"));

  auto* btnFrame = new QFrame;
  btnFrame->setObjectName("btnContentFrame");
  auto* btnRow = new QHBoxLayout(btnFrame);
  btnRow->setSpacing(12);
  btnRow->setContentsMargins(12, 0, 12, 0);
  auto iconButton = [&](const char* name, const char* icon) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    // Two fit the panel: 148 less 24 of margins and 12 of spacing leaves 112, or 56 each.
    b->setMaximumSize(56, 48);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setStyleSheet(kTranslucentButton);
    btnRow->addWidget(b);
    return b;
  };
  auto* expand = iconButton("btnExpandDentalArch", ":/images/ico_expand_dental_arch.svg");
  auto* shrink = iconButton("btnShrinkDentalArch", ":/images/ico_shrink_dental_arch.svg");
  layout->addWidget(btnFrame);

  auto* mainFrame = new QFrame;
  mainFrame->setObjectName("mainFrame");
  auto* options = new QVBoxLayout(mainFrame);
  options->setSpacing(12);
  options->setContentsMargins(12, 0, 12, 0);
  const QString labelStyle =
      QString("color:#FFFFFF;font-family:'Microsoft YaHei UI';font-size:%1px;").arg(English() ? 10 : 13);
  // Adds one option line: caption, eye if wanted, then the switch, which is returned. A caller
  // passing an address for the eye gets the new label written there; nullptr leaves the eye out.
  auto row = [&](const char* name, const QString& text, LabelWithIcon** eye) {
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->setContentsMargins(0, 4, 0, 4);
    auto* label = new MolvraLabel(text);
    label->setObjectName(name);
    label->setStyleSheet(labelStyle);
    // The fallback of "Microsoft YaHei UI" is wider: a caption that does not
    // fit beside its switch goes on to a second line rather than being cut.
    label->setWordWrap(true);
    // Overrides the label's own minimum, which would otherwise hold the line at the width of its
    // longest word.
    label->setMinimumWidth(1);
    line->addWidget(label, 1);
    if (eye) {
      line->addSpacing(4);
      *eye = new LabelWithIcon;
      (*eye)->setFixedSize(16, 16);
      line->addWidget(*eye);
    }
    // The spacer takes only what the caption leaves.
    line->addItem(new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* box = new AiAlignCheckBox;
    box->setFixedSize(28, 16);
    line->addWidget(box);
    options->addLayout(line);
    return box;
  };
  m_archLine = row("labDentalArch", Pick("dental arch line", "牙弓线"), &m_archLineEye);
  m_sectionView = row("labSectionView", Pick("section view", "截面视图"), &m_sectionViewEye);
  m_followUp = row("labFollowUp", Pick("tracking dental arch", "随动"), nullptr);
  m_symmetrical = row("labSymmetricalAdjust", Pick("symmetrical adjust", "左右对称调整"), nullptr);
  m_autoMatch = row("labAutoMatch", Pick("auto occlusion match", "对颌自动匹配"), nullptr);
  m_lockers = new AIDentalArchWidget;
  options->addWidget(m_lockers);
  layout->addWidget(mainFrame);

  // The eyes follow their switches before the initial states are set, so both show the open eye.
  connect(m_archLine, &QCheckBox::stateChanged, m_archLineEye, &LabelWithIcon::SetState);
  connect(m_sectionView, &QCheckBox::stateChanged, m_sectionViewEye, &LabelWithIcon::SetState);
  // The initial states are the block's defaults, so none is sent.
  m_archLine->setChecked(true);
  m_sectionView->setChecked(true);
  // The switches for following the arch and for automatic matching start unchecked.
  m_symmetrical->setChecked(true);
  adjustSize();

  connect(m_aiAlign, &QPushButton::clicked, this, &NewAiAlignWidget::ShowGapMenu);
  connect(archSetting, &QPushButton::clicked, this, &NewAiAlignWidget::onDentalArchSettingBtnClick);
  connect(iprSetting, &QPushButton::clicked, this, &NewAiAlignWidget::onIPRSettingBtnClick);
  connect(expand, &QPushButton::clicked, this, &NewAiAlignWidget::onExpandDentalArchClick);
  connect(shrink, &QPushButton::clicked, this, &NewAiAlignWidget::onShrinkDentalArchClick);
  connect(m_lockers, &AIDentalArchWidget::dentalArchLockedStauts, this,
          &NewAiAlignWidget::onAIDentalArchLockStatusChange);
  // Connected after the initial states are set; earlier, setChecked would have called the block
  // from the constructor.
  connect(m_archLine, &QCheckBox::stateChanged, this, &NewAiAlignWidget::onDentalArchLineStatusCbxChange);
  connect(m_sectionView, &QCheckBox::stateChanged, this, &NewAiAlignWidget::onSectionViewStatusCbxChange);
  connect(m_autoMatch, &QCheckBox::stateChanged, this, &NewAiAlignWidget::onAutoMatchStatusCbxChange);
  connect(m_followUp, &QCheckBox::stateChanged, this, &NewAiAlignWidget::onFollowUpStatusCbxChange);
  connect(m_symmetrical, &QCheckBox::stateChanged, this, &NewAiAlignWidget::onSymmetricalAdjustStatusCbxChange);
  // The first entry became current before this connection, so it raised no call. Picking the entry
  // already shown emits nothing; after a reset to index 0 the same form can be picked again.
  connect(m_archForm, &QComboBox::currentTextChanged, this, &NewAiAlignWidget::onSelectStandardArchTpye);
}

// Looked up for each call and not stored, so the panel can be built before the block is
// registered.
DentalArchFB* NewAiAlignWidget::Block() {
  return dynamic_cast<DentalArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_DENTAL_ARCH));
}

// A change to index 0 does reach onSelectStandardArchTpye, which returns without touching the
// block.
void NewAiAlignWidget::ResetArchTypeSelection() { m_archForm->setCurrentIndex(0); }

void NewAiAlignWidget::ResetDentalArchLockers() { m_lockers->ResetLockers(); }

// Runs the gap menu until it closes. The menu lives on the stack and owns the widget action, which
// in turn owns the popup, so the three are destroyed together when the function ends.
void NewAiAlignWidget::ShowGapMenu() {
  QMenu menu(this);
  menu.setAttribute(Qt::WA_TranslucentBackground);
  menu.setWindowFlags(menu.windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  menu.setObjectName("menu");
  menu.setStyleSheet("QMenu#menu{border:0px;background:transparent;width:150px;height:112px;border-radius:10px;}");
  menu.setFixedSize(150, 112);
  auto* action = new QWidgetAction(&menu);
  auto* popup = new NewAiDentalArchMenu;
  action->setDefaultWidget(popup);
  menu.addAction(action);
  // Connected first, so the menu is closed before the alignment starts, though both run while exec
  // is still on the stack.
  connect(popup, &NewAiDentalArchMenu::SelectAIArchTpye, &menu, &QMenu::close);
  connect(popup, &NewAiDentalArchMenu::SelectAIArchTpye, this, &NewAiAlignWidget::onAiDentalArchGapStatusSelected);
  // The menu opens to the left: its left edge is asked for 147 pixels left of the button's, so at
  // 150 wide it overlaps the button by 3. Its top is 70 pixels above the button's bottom edge.
  menu.exec(m_aiAlign->mapToGlobal(m_aiAlign->rect().bottomLeft() + QPoint(-147, -70)));
}

void NewAiAlignWidget::onDentalArchSettingBtnClick() {
  // Hidden before the signal, so the panel is out of the way when a receiver opens the other
  // widget.
  hide();
  emit tirggerOnDentalArchSettingWidgetOpen(DENTAL_ARCH_SETTING_WIDGET);
}

void NewAiAlignWidget::onIPRSettingBtnClick() {
  ActionManager* actions = ActionManager::GetInstance();
  // Action 2 is switched off first if it is on; a missing or unchecked one is left alone.
  if (QAction* collision = actions->GetAction(2); collision && collision->isChecked())
    actions->SetActionChecked(2, false);
  hide();
  emit tirggerOnIPRSettingWidgetOpen(IPR_SETTING_WIDGET);
}

// Runs the AI alignment. Arch type and gap choice are set before the alignment call, so that they
// are in force when it runs, and rendering comes last.
void NewAiAlignWidget::onAiDentalArchGapStatusSelected(AI_ARCHTYPE type) {
  DentalArchFB* block = Block();
  block->SetDentalArchType(3);
  // RESERVE_GAP gives true, another choice false.
  block->SetAlignReservedGap(type == RESERVE_GAP);
  block->AlignTeethUsePersonalDentalArch(true, true);
  // Index 0 is inert, so going back to it starts no second alignment.
  m_archForm->setCurrentIndex(0);
  block->Render();
}

void NewAiAlignWidget::onAIDentalArchLockStatusChange(int lockerNum, bool lockerStatus) {
  Block()->onAIDentalArchLockStatusChange(lockerNum, lockerStatus);
}

// Reads the switch itself instead of the signal's state, then renders so that the new visibility
// shows.
void NewAiAlignWidget::onDentalArchLineStatusCbxChange() {
  DentalArchFB* block = Block();
  block->SetDentalArchVisible(m_archLine->isChecked());
  block->Render();
}

void NewAiAlignWidget::onSectionViewStatusCbxChange() { Block()->SetWindowFourViewPort(m_sectionView->isChecked()); }

void NewAiAlignWidget::onAutoMatchStatusCbxChange() { Block()->SetAnotherJawAutoMatching(m_autoMatch->isChecked()); }

void NewAiAlignWidget::onFollowUpStatusCbxChange() { Block()->SetTeethFollowDentalArch(m_followUp->isChecked()); }

void NewAiAlignWidget::onSymmetricalAdjustStatusCbxChange() {
  Block()->SetLefRightSymmetrical(m_symmetrical->isChecked());
}

// Starts a standard alignment for the chosen entry. Index 0 and an empty selection of -1 return
// early, which lets the panel reset the combo box without moving teeth.
void NewAiAlignWidget::onSelectStandardArchTpye() {
  int type = -1;
  // Combo index and block type differ: oval at 1 gives 1 and round-oval at 2 gives 2, but
  // sharp-oval at 3 gives 0. Type 3 is the one the AI alignment sets.
  switch (m_archForm->currentIndex()) {
    case 1:
      type = 1;
      break;
    case 2:
      type = 2;
      break;
    case 3:
      type = 0;
      break;
    default:
      return;
  }
  DentalArchFB* block = Block();
  block->SetDentalArchType(type);
  block->AlignTeethUseStandardDentalArch();
}

// One call serves both buttons: false expands, true shrinks.
void NewAiAlignWidget::onExpandDentalArchClick() { Block()->Scale(false); }

void NewAiAlignWidget::onShrinkDentalArchClick() { Block()->Scale(true); }

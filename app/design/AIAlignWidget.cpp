/*
 * Builds a narrow panel with a title, two choice buttons and a lower area that shows one of two
 * widgets at a time. A button click opens a popup, and the value picked there reaches a Select
 * slot, which relabels the button, passes the arch form to the dental arch block, has it align the
 * teeth and swaps the lower area. Lock clicks go on to the same block. Without a block the panel
 * still changes its looks, but no alignment is requested.
 */
#include "design/AIAlignWidget.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <initializer_list>

#include "WorkbenchMessageBox.h"
#include "arch/DentalArchFB.h"
#include "core/FunctionBlockManager.h"
#include "design/AIDentalArchMenu.h"
#include "design/AIDentalArchWidget.h"
#include "design/StandardDentalArchMenu.h"
#include "design/StandardDentalArchWidget.h"
#include "widgets/PaintedButtons.h"

namespace {

QFrame* Line() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setStyleSheet("QFrame{ background-color:rgba(0, 0, 0, 0.17);}");
  return line;
}

// Runs `popup` as the only entry of a borderless menu at `at` (global); its
// choice closes the menu first, then reaches `slot`.
template <typename Popup, typename Signal, typename Slot>
void RunPopup(AIAlignWidget* owner, Popup* popup, Signal signal, Slot slot, const QPoint& at) {
  // The menu lives on the stack and exec blocks until it closes. The action owns the popup and is
  // itself a child of the menu, so the popup is destroyed on return and callers must pass a new
  // one each time.
  QMenu menu(owner);
  menu.setObjectName("menu");
  menu.setStyleSheet("QMenu#menu{border:0px;}");
  auto* action = new QWidgetAction(&menu);
  action->setDefaultWidget(popup);
  menu.addAction(action);
  // Qt calls slots in the order they were connected, so these two lines must keep their order. The
  // owner's slot still runs inside exec, while the popup exists.
  QObject::connect(popup, signal, &menu, &QMenu::close);
  QObject::connect(popup, signal, owner, slot);
  menu.exec(at);
}

}  // namespace

AIAlignWidget::AIAlignWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("AIAlignWidget");
  setStyleSheet(
      "QWidget#AIAlignWidget{ background-color: #2A3843; border-top-left-radius:10px; "
      "border-bottom-left-radius:10px;}");
  // A QWidget subclass paints its style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  resize(120, 428);
  auto* layout = new QVBoxLayout(this);
  // The layout holds the panel at its size hint, so it resizes itself when the lower widget is
  // swapped; the resize above is only a starting size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* titleRow = new QVBoxLayout;
  titleRow->setContentsMargins(20, 20, 20, 20);
  m_title = new QLabel(WorkbenchText("full mouth", "全牙颌"));
  m_title->setObjectName("Title");
  m_title->setStyleSheet("QLabel#Title{ color:#FFFFFF; font-size:15px; font-weight:500;}");
  titleRow->addWidget(m_title);
  layout->addLayout(titleRow);
  layout->addWidget(Line());

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(12);
  buttons->setContentsMargins(20, 20, 20, 20);
  m_aiButton = new GrindGumButton(WorkbenchText("AI align.", "AI排牙"), ":/images/imageUpperAIAlign.svg");
  m_aiButton->setObjectName("AIButton");
  m_aiButton->setFixedSize(80, 70);
  m_standardButton =
      new GrindGumButton(WorkbenchText("standard", "标准牙弓"), ":/images/imageUpperStandardDentalArch.svg");
  m_standardButton->setObjectName("StandardButton");
  m_standardButton->setFixedSize(80, 70);
  buttons->addWidget(m_aiButton);
  buttons->addWidget(m_standardButton);
  layout->addLayout(buttons);
  layout->addWidget(Line());

  // Only the locks get a parent here, once the lower area joins the panel's layout. The
  // expand/shrink pair stays parentless until ShowLowerWidget first puts it in.
  m_lockers = new AIDentalArchWidget;
  m_expandShrink = new StandardDentalArchWidget;
  m_lowerArea = new QVBoxLayout;
  m_lowerArea->setContentsMargins(0, 0, 0, 0);
  m_lowerArea->addWidget(m_lockers);
  m_lowerWidget = m_lockers;
  layout->addLayout(m_lowerArea);

  // The cast yields null for a missing block or one of another class, so the slots test m_block
  // before using it.
  m_block = dynamic_cast<DentalArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_DENTAL_ARCH));
  connect(m_aiButton, &GrindGumButton::clicked, this, &AIAlignWidget::ClickAIAlignButton);
  connect(m_standardButton, &GrindGumButton::clicked, this, &AIAlignWidget::ClickStandardDentalArchButton);
  connect(m_lockers, &AIDentalArchWidget::dentalArchLockedStauts, this, &AIAlignWidget::onAIDentalArchLockStatusChange);
}

// The widget out of the lower area has no parent.
AIAlignWidget::~AIAlignWidget() {
  // The widget on show is a child of the panel and goes with the QWidget destructor; the detached
  // one would leak without this loop.
  for (QWidget* widget : std::initializer_list<QWidget*>{m_lockers, m_expandShrink})
    if (!widget->parent()) delete widget;
}

void AIAlignWidget::SetTitle(int jaw) {
  switch (jaw) {
    case 0:
      m_title->setText(WorkbenchText("upper arch", "上牙颌"));
      break;
    case 1:
      m_title->setText(WorkbenchText("lower arch", "下牙颌"));
      break;
    case 2:
      m_title->setText(WorkbenchText("both arch", "全牙颌"));
      break;
    default:
      break;
  }
}

// Both buttons are cleared before the popup opens and only a choice checks one again, so
// dismissing the popup leaves both unchecked. The button is 70 high, its bottom-left is (0, 69),
// and the offset puts the requested menu corner 210 left of the button and 11 above its top.
void AIAlignWidget::ClickAIAlignButton(bool) {
  m_aiButton->setChecked(false);
  m_standardButton->setChecked(false);
  RunPopup(this, new AIDentalArchMenu(m_isUpper), &AIDentalArchMenu::SelectAIArchTpye, &AIAlignWidget::SelectAIArchTpye,
           m_aiButton->mapToGlobal(m_aiButton->rect().bottomLeft()) + QPoint(-210, -80));
}

void AIAlignWidget::ClickStandardDentalArchButton(bool) {
  m_aiButton->setChecked(false);
  m_standardButton->setChecked(false);
  RunPopup(this, new StandardDentalArchMenu(m_isUpper), &StandardDentalArchMenu::SelectStandardArchTpye,
           &AIAlignWidget::SelectStandardArchTpye,
           m_standardButton->mapToGlobal(m_standardButton->rect().bottomLeft()) + QPoint(-290, -80));
}

// Any value other than AI_ARCH_RESERVE_GAP is handled as closing the gaps.
void AIAlignWidget::SelectAIArchTpye(AIArchType type) {
  const bool reserve = type == AI_ARCH_RESERVE_GAP;
  if (reserve) {
    m_aiButton->SetIcon(":/images/imageUpperAIClearanceArch.png");
    m_aiButton->setText(WorkbenchText("reserve gap", "预留间隙"));
  } else {
    m_aiButton->SetIcon(":/images/imageUpperAICloseArch.png");
    m_aiButton->setText(WorkbenchText("close gap", "关闭间隙"));
  }
  if (m_block) {
    // Choosing the form opens a closed block, which resets the gap flag: the flag comes after.
    m_block->SetDentalArchType(3);
    m_block->SetAlignReservedGap(reserve);
    m_block->AlignTeethUsePersonalDentalArch(true, true);
  }
  // Only this button is set, because the click handler has already cleared both.
  m_aiButton->setChecked(true);
  ShowLowerWidget(m_lockers);
}

void AIAlignWidget::SelectStandardArchTpye(StandardArchType type) {
  struct Form {
    const char* english;
    const char* chinese;
    const char* image;
    int blockType;
  };
  // Rows are indexed by the enum value, so their order must follow StandardArchType, starting at
  // 0. The last column is the block's own numbering, which differs: the square form is row 1 but
  // goes to the block as type 2, and tapered is row 2 but type 0.
  static const Form forms[] = {{"oval", "卵圆形", ":/images/imageUpperOvalDentalArch.svg", 1},
                               {"square", "方圆形", ":/images/imageUpperSquareDentalArch.svg", 2},
                               {"tapered", "尖圆形", ":/images/imageUpperPointedDentalArch.svg", 0}};
  // Guards the table index; a value out of range changes neither the button nor the teeth.
  if (type < OVAL_STANDARD_ARCH || type > TAPERED_STANDARD_ARCH) return;
  const Form& form = forms[type];
  m_standardButton->setText(WorkbenchText(form.english, form.chinese));
  m_standardButton->SetIcon(form.image);
  if (m_block) {
    m_block->SetDentalArchType(form.blockType);
    m_block->AlignTeethUseStandardDentalArch();
  }
  m_standardButton->setChecked(true);
  ShowLowerWidget(m_expandShrink);
}

void AIAlignWidget::onAIDentalArchLockStatusChange(int lockerNum, bool lockerStatus) {
  qDebug() << QString("-----------------------dentalArhch lockedNum:%1,status:%2").arg(lockerNum).arg(lockerStatus);
  if (m_block) m_block->onAIDentalArchLockStatusChange(lockerNum, lockerStatus);
}

// Swaps the lower area's content and leaves the old widget without a parent, to be reused by a
// later swap or deleted by the destructor.
void AIAlignWidget::ShowLowerWidget(QWidget* widget) {
  if (widget == m_lowerWidget) return;
  m_lowerArea->removeWidget(m_lowerWidget);
  // removeWidget only drops the layout item; clearing the parent is what hides the old widget and
  // takes it off the panel.
  m_lowerWidget->setParent(nullptr);
  m_lowerArea->addWidget(widget);
  // Losing its parent hid the widget in an earlier swap, so it needs an explicit show. That comes
  // after addWidget, which makes it a child; shown before, it would open as a window of its own.
  widget->show();
  m_lowerWidget = widget;
}

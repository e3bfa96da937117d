/*
 * Shows the movement of the selected tooth as numbers and keeps it in step with the move-tooth
 * block. The constructor creates the rows, registers the panel as an observer of the block and
 * stacks the rows between separators. From then on data arrives through Update, which fills or
 * clears the rows and sets the checked state of some shared actions. A change in the step row goes
 * straight to the rotation row without passing through Update.
 */
#include "wizard/MoveToothWidget.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "ActionManager.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/AdjustMovementStepWidget.h"
#include "design/AdjustRotationWidget.h"
#include "design/AdjustTranslationWidget.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "widgets/StyledControls.h"

namespace {

// The name serves as both object name and selector, so the style rule always matches this line and
// leaves other frames alone.
QFrame* Separator(const char* name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(QString("QFrame#%1{border:none; background:rgba(0, 0, 0, 0.17);}").arg(name));
  return line;
}

// An id without an action is skipped. In Qt setChecked can emit toggled but not triggered, so
// handlers of triggered do not run as if the user had clicked.
void SetActionChecked(int id, bool checked) {
  if (QAction* action = ActionManager::GetInstance()->GetAction(id)) action->setChecked(checked);
}

}  // namespace

MoveToothWidget::MoveToothWidget(QWidget* parent) : QWidget(parent) {
  m_translation = new AdjustTranslationWidget;
  m_rotation = new AdjustRotationWidget;
  m_steps = new AdjustMovementStepWidget;
  m_hint = new PlainTextEdit;

  // A missing block and a block of another type both end up as null here. The panel then still
  // builds but gets no updates, and the destructor has nothing to unregister from.
  m_moveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  if (m_moveToothFB) m_moveToothFB->AddObserver(this);

  connect(m_steps, &AdjustMovementStepWidget::triggerSpingStepChange, m_rotation,
          &AdjustRotationWidget::onSpingStepChange);

  // Creates the title and main layouts, so it must run before the hint and the rows are added.
  BuildForm();
  // A QWidget subclass needs this attribute to paint the background from its style sheet.
  setAttribute(Qt::WA_StyledBackground);
  m_hint->setPlainText(WorkbenchText("group teeth move by pressing Ctrl key.", "可以通过按着Ctrl键点牙齿实现编组移动"));
  m_hint->setFixedHeight(30);
  m_titleLayout->addWidget(m_hint);

  // BuildForm leaves title, lineTop, lineMiddle and lineDown at positions 0 to 3. Inserting at 2
  // puts the translation row before lineMiddle, which moves to 3, and inserting at 4 puts the
  // rotation row between lineMiddle and lineDown. The steps go to the end, so changing the order
  // of these calls would misplace the separators.
  m_mainLayout->insertWidget(2, m_translation);
  m_mainLayout->insertWidget(4, m_rotation);
  m_mainLayout->addWidget(m_steps);
  adjustSize();
}

// The block outlives the panel: it must not tell a panel that is gone.
MoveToothWidget::~MoveToothWidget() {
  if (m_moveToothFB) m_moveToothFB->RemoveObserver(this);
}

void MoveToothWidget::BuildForm() {
  if (objectName().isEmpty()) setObjectName("MoveToothWidgetClass");
  setWindowTitle(tr("MoveToothWidget"));
  resize(106, 71);
  // By class, not by name: the main window renames the panel.
  setStyleSheet(
      "MoveToothWidget{background:#343F48; border-top-left-radius:10px; border-bottom-left-radius:10px;}"
      "QFrame#frame_2{border:none;}");
  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setObjectName("mainLayout");
  m_mainLayout->setSpacing(0);
  m_mainLayout->setContentsMargins(0, 0, 0, 0);

  m_titleFrame = new QFrame(this);
  m_titleFrame->setObjectName("frame_2");
  m_titleFrame->setFrameShape(QFrame::StyledPanel);
  m_titleFrame->setFrameShadow(QFrame::Raised);
  m_titleLayout = new QVBoxLayout(m_titleFrame);
  m_titleLayout->setObjectName("titleLayout");
  m_titleLayout->setSpacing(12);
  m_titleLayout->setContentsMargins(20, 20, 20, 20);
  m_selectTooth = new QLabel(m_titleFrame);
  m_selectTooth->setObjectName("txtSelectTooth");
  m_selectTooth->setStyleSheet("QLabel#txtSelectTooth{font-size:15px; color:#FFFFFF;}");
  m_selectTooth->setText(tr("Select"));
  m_titleLayout->addWidget(m_selectTooth);

  m_mainLayout->addWidget(m_titleFrame);
  m_mainLayout->addWidget(Separator("lineTop", this));
  m_mainLayout->addWidget(Separator("lineMiddle", this));
  m_mainLayout->addWidget(Separator("lineDown", this));
}

void MoveToothWidget::Update(const SubjectContent& content, void* payload) {
  // The type behind payload depends on the message, so this test must come before the cast below.
  if (content != SC_TOOTH_MOVE_INFO) return;
  // Null means that no tooth is selected. The rows are emptied and both actions unchecked, and the
  // movement table gets no signal.
  if (!payload) {
    m_selectTooth->setText(WorkbenchText("selected", "已选中"));
    m_translation->ClearValues();
    m_rotation->ClearValues();
    SetActionChecked(28, false);
    SetActionChecked(31, false);
    return;
  }
  const auto* info = static_cast<const SingleToothMoveInfo*>(payload);
  m_selectTooth->setText(WorkbenchIsEnglish() ? QString("selected \"tooth %1\"").arg(info->toothNumber)
                                              : QString::fromUtf8("已选中\"牙位%1\"").arg(info->toothNumber));
  m_translation->SetCurrentTooth(*info);
  m_translation->SetValues(info->mesioDistal, info->labialLingual, info->extrusionIntrusion);
  m_rotation->SetCurrentTooth(*info);
  m_rotation->SetValues(info->rotation, info->torque, info->tip);
  // Action 31 is checked only while action 11 is, and otherwise keeps its state. Action 28 is
  // checked for every selected tooth.
  if (QAction* aiAlign = ActionManager::GetInstance()->GetAction(11); aiAlign && aiAlign->isChecked())
    SetActionChecked(31, true);
  SetActionChecked(28, true);
  emit UpdateMovementTable(info->toothNumber);
}

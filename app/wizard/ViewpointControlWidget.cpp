/*
 * Builds the view bar and turns its clicks into camera moves and jaw visibility. A view button
 * calls its slot directly; a jaw toggle goes through its action, whose change comes back from the
 * action manager to ToggleAction and is matched to a handler by action id. The camera slots do
 * nothing until a case and a view exist. Where the shown jaws change, the block manager is told
 * first and then UpdateArchVisible is emitted for listeners outside. The constructor must find the
 * view-point block already registered, since it is looked up only there.
 */
#include "wizard/ViewpointControlWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include "ActionManager.h"
#include "core/FunctionBlockManager.h"
#include "core/ViewpointControlFB.h"

namespace {
// The selectors use the object name, so name must equal the button's objectName or no rule
// applies. For "btnUpper" with "pressed" the last rule reads #btnUpper:pressed{...}. It stands
// after the hover rule on purpose: both have the same specificity, so the later one wins while the
// mouse is over a pressed button.
QString ButtonStyle(const QString& name, const QString& normal, const QString& hover, const QString& active,
                    const char* activeState) {
  return QString(
             "#%1{min-width:24px;min-height:24px;border:none;image:url(:/images/%2);}"
             "#%1:hover{image:url(:/images/%3);}"
             "#%1:%5{image:url(:/images/%4);}")
      .arg(name, normal, hover, active, activeState);
}
}  // namespace

ViewpointControlWidget::ViewpointControlWidget(QWidget* parent, FunctionBlockManager* blocks, ActionManager* actions)
    : QWidget(parent),
      m_blocks(blocks ? blocks : FunctionBlockManager::GetInstance()),
      m_actions(actions ? actions : ActionManager::GetInstance()) {
  // These keys must be the ids given to AddJawButton in BuildForm; a toggle without an entry here
  // would change its look but run nothing.
  m_handlers[24] = [this](bool checked) { OnlyUpper(checked); };
  m_handlers[25] = [this](bool checked) { OnlyLower(checked); };
  // Null when the manager has no such block or it is of another type; CanTurn then keeps the slots
  // from using it.
  m_viewpoint = dynamic_cast<ViewpointControlFB*>(m_blocks->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
  // Has to run before the connections below, which need the button pointers it sets.
  BuildForm();
  connect(m_btnUpper, &QPushButton::clicked, this, &ViewpointControlWidget::DisplayUpperViewpoint);
  connect(m_btnFront, &QPushButton::clicked, this, &ViewpointControlWidget::DisplayFrontViewpoint);
  connect(m_btnRight, &QPushButton::clicked, this, &ViewpointControlWidget::DisplayRightViewpoint);
  connect(m_btn45, &QPushButton::clicked, this, &ViewpointControlWidget::Display45Viewpoint);
  connect(m_btnLeft, &QPushButton::clicked, this, &ViewpointControlWidget::DisplayLeftViewpoint);
  connect(m_btnBack, &QPushButton::clicked, this, &ViewpointControlWidget::DisplayBackViewpoint);
  connect(m_btnLower, &QPushButton::clicked, this, &ViewpointControlWidget::DisplayLowerViewpoint);
  // The jaw toggles have no clicked connection of their own, so a toggle changed from elsewhere,
  // such as a menu sharing the action, can take the same path.
  connect(m_actions, &ActionManager::ToggleAction, this, &ViewpointControlWidget::ToggleAction);
}

void ViewpointControlWidget::BuildForm() {
  setObjectName("ViewpointControlWidget");
  setWindowTitle("Form");
  // Nine buttons of 24 and eight gaps of 24: 216 + 192 = 408. A button more or less, or another
  // spacing, changes this width.
  resize(408, 24);
  // The layout must exist before the first Add call, because both helpers append to layout(). The
  // order of the calls is the order from left to right.
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setSpacing(24);
  layout->setContentsMargins(0, 0, 0, 0);
  m_btnOnlyUpper = AddJawButton("btnOnlyUpper", 24);
  m_btnUpper = AddViewButton("btnUpper", "btnUpper_nomal.svg", "btnUpper_hover.svg", "btnUpper_press.svg");
  m_btnFront = AddViewButton("btnFrontViewpoint", "btnFrontViewpoint_normal.svg", "btnFrontViewpoint_hover.svg",
                             "btnFrontViewpoint_press.svg");
  m_btnRight = AddViewButton("btnRightViewpoint", "btnRightViewpoint_normal.svg", "btnRightViewpoint_hover.svg",
                             "btnRightViewpoint_press.svg");
  m_btn45 = AddViewButton("btn45Viewpoint", "btn45Viewpoint_normal.svg", "btn45Viewpoint_hover.svg",
                          "btn45Viewpoint_press.svg");
  m_btnLeft = AddViewButton("btnLeftViewpoint", "btnLeftViewpoint_normal.svg", "btnLeftViewpoint_hover.svg",
                            "btnLeftViewpoint_press.svg");
  m_btnBack = AddViewButton("btnBackViewpoint", "btnBackViewpoint_normal.svg", "btnBackViewpoint_hover.svg",
                            "btnBackViewpoint_press.svg");
  m_btnLower = AddViewButton("btnLower", "btnLower_normal.svg", "btnLower_horve.svg", "btnLower_press.svg");
  m_btnOnlyLower = AddJawButton("btnOnlyLower", 25);
}

QPushButton* ViewpointControlWidget::AddViewButton(const char* name, const char* normal, const char* hover,
                                                   const char* press) {
  auto* button = new QPushButton(this);
  button->setObjectName(name);
  button->setStyleSheet(ButtonStyle(name, normal, hover, press, "pressed"));
  layout()->addWidget(button);
  return button;
}

QToolButton* ViewpointControlWidget::AddJawButton(const char* name, int actionId) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  const QString base(name);
  // A toggle keeps its state after the click, so its third image is tied to "checked", where the
  // view buttons use "pressed".
  button->setStyleSheet(ButtonStyle(base, base + "_normal.svg", base + "_hover.svg", base + "_checked.svg", "checked"));
  // The action's text would show beside the image.
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The button takes its checked state from the action, so calling setChecked on the action is
  // enough to update the button too.
  button->setDefaultAction(m_actions->GetAction(actionId));
  layout()->addWidget(button);
  return button;
}

QList<QPushButton*> ViewpointControlWidget::ViewButtons() const {
  return {m_btnUpper, m_btnFront, m_btnRight, m_btn45, m_btnLeft, m_btnBack, m_btnLower};
}

void ViewpointControlWidget::SetAllButtonEnable(bool enable) {
  // The element type is spelled out because the list mixes QPushButton and QToolButton pointers,
  // from which no common type would be deduced.
  for (QWidget* button : std::initializer_list<QWidget*>{m_btnOnlyUpper, m_btnUpper, m_btnFront, m_btnRight, m_btn45,
                                                         m_btnLeft, m_btnBack, m_btnLower, m_btnOnlyLower})
    button->setEnabled(enable);
}

// Covers both the upper view and the upper-only toggle. SetAllButtonEnable writes the same two
// buttons, so the last call decides.
void ViewpointControlWidget::SetUpperButtonEnable(bool enable) {
  m_btnUpper->setEnabled(enable);
  m_btnOnlyUpper->setEnabled(enable);
}

void ViewpointControlWidget::SetLowerButtonEnable(bool enable) {
  m_btnLower->setEnabled(enable);
  m_btnOnlyLower->setEnabled(enable);
}

// QAction emits toggled only on a real change, so clearing a toggle that is already off sets
// nothing in motion.
void ViewpointControlWidget::Uncheck(int actionId) {
  if (QAction* action = m_actions->GetAction(actionId)) action->setChecked(false);
}

// The view-point block turns the case's camera: nothing to do before the
// window has given the blocks a case and a view.
bool ViewpointControlWidget::CanTurn() const {
  return m_viewpoint && m_blocks->GetMolvraData() && m_blocks->GetRenderWindowManager();
}

// CanTurn comes first so that m_viewpoint is not null when asked. False therefore means either
// that nothing is loaded yet or that this jaw is absent.
bool ViewpointControlWidget::ArchExists(ArchType arch) const { return CanTurn() && m_viewpoint->GetArchExist(arch); }

void ViewpointControlWidget::DisplayFrontViewpoint() {
  if (!CanTurn()) return;
  // The front view also brings back the jaws that GetExistArch reports, undoing a single-jaw
  // display; both toggles are cleared to match.
  const ArchType jaws = static_cast<ArchType>(m_viewpoint->GetExistArch());
  Uncheck(25);
  Uncheck(24);
  m_viewpoint->DisplayFrontViewpoint();
  m_blocks->OnArchVisible(jaws);
  emit UpdateArchVisible(jaws);
  m_blocks->Render();
}

// Back, left and right clear the toggles and turn the camera, but make no OnArchVisible call
// themselves, unlike the front view.
void ViewpointControlWidget::DisplayBackViewpoint() {
  if (!CanTurn()) return;
  Uncheck(25);
  Uncheck(24);
  m_viewpoint->DisplayBackViewpoint();
  m_blocks->Render();
}

void ViewpointControlWidget::DisplayLeftViewpoint() {
  if (!CanTurn()) return;
  Uncheck(25);
  Uncheck(24);
  m_viewpoint->DisplayLeftViewpoint();
  m_blocks->Render();
}

void ViewpointControlWidget::DisplayRightViewpoint() {
  if (!CanTurn()) return;
  Uncheck(25);
  Uncheck(24);
  m_viewpoint->DisplayRightViewpoint();
  m_blocks->Render();
}

// Leaves both toggles as they are, so it can be used while a single jaw is on display.
void ViewpointControlWidget::Display45Viewpoint() {
  if (!CanTurn()) return;
  m_viewpoint->Display45Viewpoint();
  m_blocks->Render();
}

void ViewpointControlWidget::DisplayUpperViewpoint() {
  if (!ArchExists(kUpperArch)) return;
  m_viewpoint->DisplayUpViewpoint();
  m_blocks->OnArchVisible(kUpperArch);
  if (ArchExists(kLowerArch)) emit UpdateScreen();
  emit UpdateArchVisible(kUpperArch);
  // Only the lower toggle would contradict what is now shown; the upper-only one may stay on.
  Uncheck(25);
  m_blocks->Render();
}

void ViewpointControlWidget::DisplayLowerViewpoint() {
  if (!ArchExists(kLowerArch)) return;
  m_viewpoint->DisplayDownViewpoint();
  m_blocks->OnArchVisible(kLowerArch);
  emit UpdateArchVisible(kLowerArch);
  Uncheck(24);
  m_blocks->Render();
}

// Stops at the first match; an action that belongs to neither toggle falls through and is ignored.
void ViewpointControlWidget::ToggleAction(QAction* action, bool checked) {
  for (const auto& entry : m_handlers) {
    if (m_actions->GetAction(entry.first) == action) {
      entry.second(checked);
      return;
    }
  }
}

void ViewpointControlWidget::OnlyUpper(bool checked) {
  if (!ArchExists(kUpperArch)) return;
  if (checked) {
    // Keeps the two toggles exclusive. Should this change come back as OnlyLower(false), that
    // branch touches no toggle, so the handlers cannot call each other in a loop.
    Uncheck(25);
    m_viewpoint->DisplayFrontViewpoint();
    m_blocks->OnArchVisible(kUpperArch);
    emit UpdateArchVisible(kUpperArch);
  }
  // Reached for both states: switching off moves neither camera nor jaws and just asks for a
  // redraw.
  emit UpdateScreen();
}

// Mirror of OnlyUpper with the jaws and action ids swapped; a change to one belongs in the other.
void ViewpointControlWidget::OnlyLower(bool checked) {
  if (!ArchExists(kLowerArch)) return;
  if (checked) {
    Uncheck(24);
    m_viewpoint->DisplayFrontViewpoint();
    m_blocks->OnArchVisible(kLowerArch);
    emit UpdateArchVisible(kLowerArch);
  }
  emit UpdateScreen();
}

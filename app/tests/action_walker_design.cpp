// The walk's actions in the preparation wizard and in the design work.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cstdio>

#include "ActionManager.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "VTKOpenGLWidget.h"
#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "core/ArchAxisObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "design/AttachmentButton.h"
#include "design/AttachmentWidget.h"
#include "design/DesignPanelHost.h"
#include "design/ManualAttachmentWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "movement/MoveArchFB.h"
#include "movement/MoveToothFB.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/action_walker.h"
#include "tests/support/InteractorEvents.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"
#include "wizard/WizardPanelHost.h"

using road::Blocks;
using road::Data;
using road::Interactor;
using road::View3d;
namespace mt = molvra::test;

namespace {

// Log lines and failure reports name teeth by the number ToothIDToFDI gives, while loops, picks
// and map keys in these actions work on the internal ids, 1 to 32.
std::string Fdi(ToothID id) { return std::to_string(ToothIDToFDI(id)); }

// The visible parts of a handle, in id order.
template <typename Handle>
std::vector<vtkActor*> ShownParts(Handle* handle) {
  std::vector<vtkActor*> parts;
  // A missing handle counts as one with no visible part. DragToothHandle then skips, and MoveJaw
  // falls back to the arrow keys.
  if (!handle) return parts;
  // The order matters for replay: callers draw an index into this list, so the same seed has to
  // find the same part at the same place.
  for (const auto& [id, part] : handle->GetParts())
    if (part && part->GetVisibility()) parts.push_back(part);
  return parts;
}

}  // namespace

// ------------------------------------------------------------ helpers

bool ActionWalkTest::TryTool(int actionId) { return road::ClickShownTool(actionId, Frame()); }

// True means that one of the two happened, not that `done` holds, so a caller that needs to know
// which must look again. With 3 boxes counted before a click and one shown inside it, m_boxes
// holds 4 and the first check already succeeds. The event loop runs while this waits.
bool ActionWalkTest::WaitOrBox(const std::function<bool()>& done, int timeoutMs, int boxes) {
  return QTest::qWaitFor([&] { return done() || m_boxes.size() > boxes; }, timeoutMs);
}

std::vector<ToothID> ActionWalkTest::TeethInSight() {
  std::vector<ToothID> teeth;
  // Ids are collected in ascending order, so an index drawn from the seed means the same tooth on
  // replay. Being in the scene does not mean being reachable with the mouse: callers still ask
  // SeenAt for a point where the tooth shows. The list may be empty, which callers check before
  // they draw from it.
  for (ToothID id = 1; id <= 32; ++id)
    if (road::InScene(Data()->GetToothActor(id))) teeth.push_back(id);
  return teeth;
}

// ------------------------------------------------------------ preparation

ActionWalkTest::Outcome ActionWalkTest::WizardStep(bool forward) {
  NavigateWidget* bubble = Workbench()->Wizard()->Navigate();
  // The step is read before the click because it is the sole measure of success: the wait and the
  // note below both compare StateView() with this value.
  const int from = StateView();
  Note(std::string("wizard: ") + (forward ? "next" : "back") + " from step " + std::to_string(from));
  if (!bubble || bubble->isHidden()) return Skipped("the step bubble is not shown");
  if (!forward && from <= 1) return Skipped("the first step has no step back");
  const QRect button = forward ? bubble->NextButtonRect() : bubble->PrevButtonRect();
  if (button.isEmpty()) return Skipped("the bubble shows no such button");
  // The step's work runs inside the click (its waits included); what it
  // hands on runs from the event loop right after. A refused step stays
  // where it was: a moment's grace tells it apart, not seconds.
  // A segmentation run that cannot make some teeth names them, and the step stays.
  if (forward)
    Expect("^(note|提示): (These teeth could not be cut out: |The teeth could not be cut out\\.|"
           "The gum could not be closed round these teeth: |以下牙齿未能切割出来：|牙齿未能切割出来。|"
           "以下牙齿周围的牙龈未能闭合：)");
  // The feature step is left in neither direction while a crown the
  // prediction missed has no FACC; it says which.
  Expect("^FACC: (These teeth have no FACC yet: |以下牙齿尚无FACC：)");
  // Boxes are counted before the click, since the step's work runs inside it and a refusal may
  // already have shown its box by the time mouseClick returns.
  const int boxes = m_boxes.size();
  QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, button.center());
  // The result is ignored on purpose: running out of time means a refused step, which is an
  // ordinary outcome and not a broken invariant. Leaving the workbench also ends the wait, as the
  // step number says nothing about the move then.
  WaitOrBox([&] { return StateView() != from || Where() != Place::kWorkbench; }, 500, boxes);
  m_note += StateView() == from ? " (refused)" : " to step " + std::to_string(StateView());
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::TrimUndoRedo() {
  UndoAndRedoWidget* bar = Workbench()->Wizard()->UndoRedo();
  // The direction is drawn before the button is looked at, so a skipped action uses up as many
  // random numbers as one that clicks.
  const bool undo = Chance(0.5);
  Note(std::string("preparation: ") + (undo ? "undo" : "redo"));
  QPushButton* button = undo ? bar->UndoButton() : bar->RedoButton();
  // Visibility is the one condition. A button that is shown but disabled ignores the click, and
  // the action still counts as done.
  if (!button->isVisible()) return Skipped("no undo bar");
  QTest::mouseClick(button, Qt::LeftButton);
  return Done();
}

// ------------------------------------------------------------ teeth

ActionWalkTest::Outcome ActionWalkTest::SelectTooth() {
  const std::vector<ToothID> teeth = TeethInSight();
  // An empty list must leave here, before Pick is asked for an index into nothing.
  if (teeth.empty()) {
    Note("select a tooth");
    return Skipped("no tooth in sight");
  }
  MoveToothFB* mover = road::Mover();
  const ToothID id = teeth[Pick(teeth.size())];
  // The chance is drawn only when a tooth is already selected, because && stops at the first false
  // operand. The random sequence therefore depends on the program's state, and a replay stays in
  // step as long as the program reaches the same states. Reordering the operands would change what
  // existing seeds do.
  const bool group = mover && mover->GetSelectedToothId() != kNoTooth && Chance(0.25);
  Note("select tooth " + Fdi(id) + (group ? " into the group (Ctrl)" : ""));
  // An implant or a locked tooth is not moved: the tooth block says so.
  Expect("non moving tooth");
  int x = 0, y = 0;
  // SeenAt fills x and y with a point where the tooth really shows. Without such a point the
  // double click would land on whatever lies in front and select something else.
  if (!SeenAt(Data()->GetToothActor(id), View3d()->GetRenderer(), x, y)) return Skipped("the tooth is covered");
  mt::Modifiers keys;
  keys.ctrl = group;
  mt::DoubleClickLeft(Interactor(), x, y, keys);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::DragToothHandle() {
  MoveToothFB* mover = road::Mover();
  Note("drag the selected tooth's handle");
  if (!mover || !mover->GetIsFBOpened() || mover->GetSelectedToothId() == kNoTooth)
    return Skipped("no tooth is selected");
  // The view is drawn before the parts are filtered and searched for, so that both go by the scene
  // as it stands after the previous action.
  View3d()->GetRenderWindow()->Render();
  std::vector<vtkActor*> parts = ShownParts(mover->GetToothAxisObject());
  if (parts.empty()) return Skipped("the handle shows no part");
  vtkActor* part = parts[Pick(parts.size())];
  const int partId = mover->GetToothAxisObject()->GetPickedPart(part);
  // The cast cuts towards zero: 17.8 becomes 17 and -0.6 becomes 0. The offsets thus stay within
  // 25 pixels either way, and a drag by (0,0) is possible. dx is drawn before dy, an order replay
  // depends on.
  const int dx = static_cast<int>(Uniform(-25, 25)), dy = static_cast<int>(Uniform(-25, 25));
  Note("drag part " + std::to_string(partId) + " of tooth " + Fdi(mover->GetSelectedToothId()) + "'s handle by (" +
       std::to_string(dx) + "," + std::to_string(dy) + ")");
  int x = 0, y = 0;
  // Handle parts are looked for in the mask renderer, whereas teeth and attachments are looked for
  // in the view's main renderer. Asking the wrong one would not find the actor.
  if (!SeenAt(part, View3d()->GetMaskRenderer(), x, y)) return Skipped("the part is not in sight");
  mt::DragLeft(Interactor(), x, y, x + dx, y + dy, 4);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::ArrowKey() {
  const char* keys[] = {"Left", "Up", "Right", "Down"};
  // Key and modifier are drawn before the selection is checked, so skipping does not shift the
  // random numbers that later actions get.
  const char* key = keys[Pick(4)];
  mt::Modifiers mods;
  mods.ctrl = Chance(0.5);
  MoveToothFB* mover = road::Mover();
  Note(std::string("key ") + (mods.ctrl ? "Ctrl+" : "") + key);
  if (!mover || mover->GetSelectedToothId() == kNoTooth) return Skipped("no tooth is selected");
  m_note += " on tooth " + Fdi(mover->GetSelectedToothId());
  mt::PressKey(Interactor(), key, mods);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::TypedValue() {
  MoveToothWidget* panel = Workbench()->Wizard()->MoveTooth();
  Note("type a value into the numbers panel");
  if (!panel || panel->isHidden()) return Skipped("the numbers panel is not shown");
  std::vector<QLineEdit*> fields;
  // Fields are recognised by object name: it must end in "Input" and be longer than that word,
  // which leaves out a field called just "Input". Hidden and disabled fields are dropped because a
  // user could not type into them. Renaming a field in the panel silently takes it out of the
  // walk.
  for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
    if (edit->objectName().endsWith("Input") && edit->objectName() != "Input" && edit->isVisible() && edit->isEnabled())
      fields.push_back(edit);
  if (fields.empty()) return Skipped("no field to type in");
  QLineEdit* field = fields[Pick(fields.size())];
  // Sixteen bytes are ample: the longest text for this range is "-1.50", five characters and the
  // terminator.
  char value[16];
  std::snprintf(value, sizeof value, "%.2f", Uniform(-1.5, 1.5));
  Note("type " + std::string(value) + " into " + field->objectName().toStdString());
  field->setFocus();
  // Selecting the old text makes the first typed character replace it. Otherwise the digits would
  // be added to the number already there, and the field would hold another value than the one
  // noted. The Return key afterwards commits the entry.
  field->selectAll();
  QTest::keyClicks(field, value);
  QTest::keyClick(field, Qt::Key_Return);
  return Done();
}

// Clicks once and judges nothing about the effect, so an undo with an empty history is as good as
// any other. UndoThenRedo is the action that compares the case before and after.
ActionWalkTest::Outcome ActionWalkTest::Undo() {
  Note("undo");
  QPushButton* button = Workbench()->Wizard()->UndoRedo()->UndoButton();
  if (!button->isVisible()) return Skipped("no undo button");
  QTest::mouseClick(button, Qt::LeftButton);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::Redo() {
  Note("redo");
  QPushButton* button = Workbench()->Wizard()->UndoRedo()->RedoButton();
  if (!button->isVisible()) return Skipped("no redo button");
  QTest::mouseClick(button, Qt::LeftButton);
  return Done();
}

// Takes a digest of the case before the undo, after it and after the redo. The second tells
// whether the undo changed anything at all, and the third must equal the first in the case data
// sections. No other user action may come between the two clicks, or the comparison means nothing.
ActionWalkTest::Outcome ActionWalkTest::UndoThenRedo() {
  Note("undo, then redo: the case as before");
  UndoAndRedoWidget* bar = Workbench()->Wizard()->UndoRedo();
  if (!bar->UndoButton()->isVisible()) return Skipped("no undo button");
  // This has to be taken before the first click, as it is the reference for both comparisons
  // below.
  const mt::CaseDigest before = mt::CaseDigest::Take(*Blocks());
  QTest::mouseClick(bar->UndoButton(), Qt::LeftButton);
  const mt::CaseDigest undone = mt::CaseDigest::Take(*Blocks());
  // Nothing to undo: a redo now could bring back an older undo.
  if (before.FirstDifference(undone, mt::kDigestCaseData).empty()) return Done();
  QTest::mouseClick(bar->RedoButton(), Qt::LeftButton);
  // The digest is taken right after the click returns, with no wait, so the check also demands
  // that a redo has finished its change of the case data by then. The two labels tell in the
  // message which side each value came from.
  const std::string diff =
      before.FirstDifference(mt::CaseDigest::Take(*Blocks()), mt::kDigestCaseData, "before the undo", "after the redo");
  if (!diff.empty()) return Broken("undo followed by redo must give the case as it was: " + diff);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::ViewButton() {
  std::vector<QAbstractButton*> buttons;
  // The buttons are found afresh on each call, so one added to the viewpoint panel joins the walk
  // by itself. It also changes which button a given seed picks.
  for (QAbstractButton* button : Workbench()->Wizard()->Viewpoint()->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->isEnabled()) buttons.push_back(button);
  Note("view button");
  if (buttons.empty()) return Skipped("no view button shown");
  QAbstractButton* button = buttons[Pick(buttons.size())];
  Note("view button " + button->objectName().toStdString());
  QTest::mouseClick(button, Qt::LeftButton);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::ToggleTool() {
  // Tools that show a table, a panel or a display and keep their state while
  // they are on.
  const int tools[] = {0, 1, 2, 3, 4, 5, 8, 12, 15, 17, 18, 19, 20};
  // The division gives the number of entries, 13 here, so Pick follows the table when it changes.
  // Adding, removing or moving an entry makes old seeds choose other tools.
  const int id = tools[Pick(sizeof tools / sizeof tools[0])];
  QAction* action = ActionManager::GetInstance()->GetAction(id);
  // The state is read before the click: a checked tool is about to be switched off, an unchecked
  // one on.
  Note("tool " + std::to_string(id) + " (" + action->text().toStdString() + ") " +
       (action->isChecked() ? "off" : "on"));
  if (!TryTool(id)) return Skipped("its button is not shown");
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::MoveJaw() {
  Note("bite jump: move a jaw");
  // The tool is clicked only while it is off. An earlier run of this action may have left it on,
  // and a click would then switch it off and close the very block needed here.
  if (!ActionManager::GetInstance()->GetAction(14)->isChecked() && !TryTool(14))
    return Skipped("the bite jump tool is not shown");
  auto* jaws = dynamic_cast<MoveArchFB*>(Blocks()->GetFunctionBlock(FB_MOVE_ARCH));
  // With the tool on, the block must exist and be open, so anything else is a fault of the program
  // and not a reason to skip.
  if (!jaws || !jaws->GetIsFBOpened()) return Broken("the bite jump tool opened no jaw block");
  const std::vector<ToothID> teeth = TeethInSight();
  if (teeth.empty()) return Skipped("no tooth in sight");
  const ToothID id = teeth[Pick(teeth.size())];
  int x = 0, y = 0;
  if (!SeenAt(Data()->GetToothActor(id), View3d()->GetRenderer(), x, y)) return Skipped("the tooth is covered");
  // The double click on a tooth chooses the jaw, and the handle belongs to the chosen jaw. Its
  // parts are therefore read only after this click and a fresh render.
  mt::DoubleClickLeft(Interactor(), x, y);
  View3d()->GetRenderWindow()->Render();
  std::vector<vtkActor*> parts = ShownParts(jaws->GetArchAxisObject());
  // With parts on show about six in ten moves go by the handle. With none the chance is not drawn,
  // and the arrow keys are used instead.
  if (!parts.empty() && Chance(0.6)) {
    vtkActor* part = parts[Pick(parts.size())];
    const int dx = static_cast<int>(Uniform(-20, 20)), dy = static_cast<int>(Uniform(-20, 20));
    Note("bite jump: the jaw of tooth " + Fdi(id) + " by its handle's part " +
         std::to_string(jaws->GetArchAxisObject()->GetPickedPart(part)) + " (" + std::to_string(dx) + "," +
         std::to_string(dy) + ")");
    // A part that is out of sight leaves the jaw where it was, yet the action still counts as
    // done, since the tool was opened and a jaw was chosen.
    if (SeenAt(part, View3d()->GetMaskRenderer(), x, y)) mt::DragLeft(Interactor(), x, y, x + dx, y + dy, 4);
  } else {
    const char* keys[] = {"Left", "Up", "Right", "Down"};
    const char* key = keys[Pick(4)];
    mt::Modifiers mods;
    mods.ctrl = Chance(0.5);
    Note("bite jump: the jaw of tooth " + Fdi(id) + " by key " + (mods.ctrl ? "Ctrl+" : "") + key);
    mt::PressKey(Interactor(), key, mods);
  }
  // In the remaining cases the tool stays on, so that later actions also run with the bite jump
  // open.
  if (Chance(0.6)) {
    m_note += ", tool off";
    TryTool(14);
  }
  return Done();
}

// ------------------------------------------------------------ plans

ActionWalkTest::Outcome ActionWalkTest::Staging() {
  // Brings up the playback strip, picks a jaw that has no plan, clicks "create" on its bar, takes
  // the default kind in the choice that pops up, and waits for the plan's stages or for a box that
  // explains why there are none. Much of the code deals with the popup closing by itself and with
  // saying exactly what was seen when a click has no effect.
  TreatmentPlayWidget* strip = Workbench()->Design()->TreatmentPlay();
  const bool upper = Chance(0.5);
  Note(std::string("staging: create the ") + (upper ? "upper" : "lower") + " jaw's plan");
  if (!strip->isVisible()) {
    if (!TryTool(23)) return Skipped("the staging tool is not shown");
    if (!QTest::qWaitFor([&] { return strip->isVisible(); }, 20000)) return Broken("the playback strip did not show");
  }
  TreatmentPlayBarWidget* bar = upper ? strip->UpperBar() : strip->LowerBar();
  if (!bar->isVisible()) return Skipped("that jaw has no strip");
  // State 0 is a bar without a plan, which is where the create button can be used. PlayStages and
  // ReopenPlans wait for state 1, a plan on the strip.
  if (bar->GetPlanState() != 0) return Skipped("the jaw has a plan");
  SchemeSelectionDialog* dialog = Workbench()->Cases()->SchemeSelection();
  // The spies are connected before any click so that signals sent from inside it are counted. The
  // first decides whether the bar took the click, the second serves the failure message alone.
  QSignalSpy spyCreate(bar, &TreatmentPlayBarWidget::ClickBtnCreateScheme);
  QSignalSpy spyAsk(strip, &TreatmentPlayWidget::ShowSchemeSelectionDialog);
  // Writes down, in order, what happens to the choice dialog. Returning false lets each event go
  // on to the dialog, so watching does not change how it behaves.
  struct ShowLog : QObject {
    std::string events;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) events += " show";
      if (e->type() == QEvent::Hide) events += " hide";
      if (e->type() == QEvent::Close) events += " close";
      if (e->type() == QEvent::MouseButtonPress) events += " press";
      if (e->type() == QEvent::WindowDeactivate) events += " deactivate";
      return false;
    }
    // Tells whether a close came since the events were last cleared, which is why the retry loop
    // clears them before it clicks again.
    bool Closed() const { return events.find("close") != std::string::npos; }
  } showLog;
  // The filter is a local object, and Qt removes it from the dialog when it is destroyed, so the
  // early returns below need no clean-up. The same goes for the bar's filter.
  dialog->installEventFilter(&showLog);
  // The strip finds its buttons where it last drew them: the size of its
  // last paint, and what the clicks brought.
  struct BarLog : QObject {
    // A default QSize is -1 by -1, which no shown bar can have. The bar therefore counts as not
    // yet painted until a paint passes through this filter, and the first clickCreate forces one.
    QSize painted;
    std::string events;
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted = static_cast<QWidget*>(watched)->size();
      if (e->type() == QEvent::MouseButtonPress) events += " press";
      if (e->type() == QEvent::MouseButtonRelease) events += " release";
      return false;
    }
  } barLog;
  bar->installEventFilter(&barLog);
  // Describes the bar at the moment of the call for the failure messages: shown or hidden, its
  // size against the last painted size, the plan state and the mouse events of the latest click.
  // Sizes that differ point to a click aimed at a button drawn elsewhere.
  auto barState = [&] {
    return "the bar " + std::string(bar->isVisible() ? "shown" : "hidden") + (bar->isEnabled() ? "" : " disabled") +
           " at " + std::to_string(bar->width()) + "x" + std::to_string(bar->height()) + ", last painted at " +
           std::to_string(barLog.painted.width()) + "x" + std::to_string(barLog.painted.height()) + ", plan state " +
           std::to_string(bar->GetPlanState()) + ", got" + (barLog.events.empty() ? " nothing" : barLog.events);
  };
  // One click on "create", as the user clicks what the window shows: the
  // workbench active (turning the tool on may have shown and hidden a busy
  // dialog just now, leaving no window focused), the bar drawn at the size
  // it has, the point taken from that size. False when the bar did not take
  // the click.
  auto clickCreate = [&] {
    Refocus(30000);
    if (!QTest::qWaitFor(
            [&] {
              // repaint() draws at once, so the filter has normally recorded the new size by the
              // next line. If a layout change resizes the bar during the wait, the sizes differ
              // again and it is drawn once more.
              if (barLog.painted != bar->size()) bar->repaint();
              return barLog.painted == bar->size();
            },
            60000))
      return false;
    // The spy keeps counting over all attempts, so success is a rise above this value and not a
    // count above zero. On a second try the count starts at 1 and must reach 2.
    const int before = spyCreate.count();
    barLog.events.clear();
    // The button is placed from the right and bottom edges: on a bar of 800 by 60 the click goes
    // to (744,40). The numbers must follow the bar's own drawing if its layout changes.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 56, bar->height() - 20));
    return spyCreate.count() > before;
  };
  // The choice is up once it is shown on the screen; it may close by itself
  // as it shows (below).
  auto waitForChoice = [&] {
    // The wait ends on either event, a dialog exposed on the screen or a close, so a popup that
    // vanished does not use up the whole minute. The visibility test after it tells the two apart.
    return QTest::qWaitFor(
               [&] {
                 return (dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed()) ||
                        showLog.Closed();
               },
               60000) &&
           dialog->isVisible();
  };
  if (!clickCreate()) return Broken("the create button did not take the click (" + barState() + ")");
  bool shown = waitForChoice();
  // Up to three more tries, and only after a recorded close. A dialog that never appeared is not
  // clicked for again but goes straight to the report below.
  for (int again = 0; again < 3 && !shown && showLog.Closed(); ++again) {
    // The choice closed by itself as it showed: the test display has no
    // window manager, and a deactivation after a focused window hid closes
    // any popup shown just then. The user clicks again once the program is
    // active and the popup is gone.
    ++m_figures
          .known["the plan type choice closed by itself as it showed (events:" + showLog.events + ", active window: " +
                 (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") +
                 ")"];
    m_note += " (the choice closed by itself; clicked again)";
    // A popup that is still active would swallow the next click, so the retry waits until Qt
    // reports none.
    if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 60000))
      return Broken("the plan type choice closed by itself and its popup stayed active");
    // Without this the close of the previous try would still be on record, and waitForChoice would
    // return at once, before the new popup had a chance to show.
    showLog.events.clear();
    if (!clickCreate()) return Broken("the create button did not take the click again (" + barState() + ")");
    shown = waitForChoice();
  }
  if (!shown) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    return Broken("the plan type choice did not show (" + std::to_string(spyCreate.count()) +
                  " create clicks seen; active popup: " + (popup ? popup->metaObject()->className() : "none") +
                  ", active modal: " + (modal ? modal->metaObject()->className() : "none") + ", active window: " +
                  (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") +
                  "; asked " + std::to_string(spyAsk.count()) + ", dialog events:" + showLog.events + "; " +
                  barState() + ")");
  }
  auto* byDefault = dialog->findChild<QPushButton*>("defaultBtn");
  if (!byDefault) return Broken("the plan type choice has no default button");
  // A jaw whose teeth were not moved has nothing to stage: the strip says so.
  Expect("^Warning: Teeth haven't been moved yet!$");
  const int boxes = m_boxes.size();
  QTest::mouseClick(byDefault, Qt::LeftButton);
  const ArchType jaw = upper ? kUpperArch : kLowerArch;
  // Either stages or a box ends the wait well. The box is the answer for a jaw whose teeth were
  // not moved, and its text is the one expected above.
  if (!WaitOrBox([&] { return road::Plans()->GetPlanStepNum(jaw) > 0; }, 60000, boxes))
    return Broken("the default plan made no stages");
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::PlayStages() {
  TreatmentPlayWidget* strip = Workbench()->Design()->TreatmentPlay();
  TreatmentPlayBarWidget* bar = Chance(0.5) ? strip->UpperBar() : strip->LowerBar();
  Note("play stages");
  // State 1 means a plan is on the strip. Without one the positions clicked below have no playback
  // buttons to hit.
  if (!strip->isVisible() || !bar->isVisible() || bar->GetPlanState() != 1) return Skipped("no plan on the strip");
  const int w = bar->width(), h = bar->height();
  const std::string jaw = bar->IsUpper() ? "upper" : "lower";
  // The bar finds its buttons where it last drew them, so it is drawn at its present size before
  // points are worked out from that size.
  bar->repaint();
  // Pick(6) gives 0 to 5: the five cases below and 5 for the default branch, which plays to the
  // end. A new case needs a larger number here.
  switch (Pick(6)) {
    case 0:
      Note("play stages: " + jaw + " origin");
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, h - 20));
      break;
    case 1:
      Note("play stages: " + jaw + " target");
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, h - 20));
      break;
    case 2:
      Note("play stages: " + jaw + " previous");
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(w - 124, h - 21));
      break;
    case 3:
      Note("play stages: " + jaw + " next");
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(w - 60, h - 21));
      break;
    case 4: {
      // One is added because stage 0, the origin, counts too: a plan of 12 steps gives 13 choices,
      // 0 to 12.
      const int stage = Pick(bar->GetTotalStep() + 1);
      Note("play stages: " + jaw + " stage " + std::to_string(stage) + " on the track");
      const QPoint at(static_cast<int>(bar->StageX(stage)), h - 20);
      QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
      break;
    }
    default: {
      Note("play stages: " + jaw + " play to the end");
      // The spy is set up before the click so that a playback that ends inside it is not missed.
      // wait() notices new signals only, hence the count is looked at first.
      QSignalSpy stopped(strip, &TreatmentPlayWidget::PlaybackStopped);
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(w - 92, h - 21));
      if (!(stopped.count() > 0 || stopped.wait(90000))) return Broken("the playback did not end");
      break;
    }
  }
  return Done();
}

// The plans the case showed at its close, opened again through the plan
// list (the plan files through the real load) at the stages then shown.
ActionWalkTest::Outcome ActionWalkTest::ReopenPlans(const QString& caseId) {
  // A case with no saved plans gets an empty entry from the map here. Both stems are then empty,
  // and the function returns as done.
  const ShownPlans shown = m_savedPlans[caseId];
  std::string stem = shown.stem[kUpperArch].empty() ? shown.stem[kLowerArch] : shown.stem[kUpperArch];
  if (stem.empty()) return Done();
  // One click on a row opens one plan. If the upper jaw showed plan "a" and the lower plan "b", no
  // single click restores both, and the comparison at the end would fail for no fault. A jaw
  // without a plan does not count as a difference.
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (!shown.stem[jaw].empty() && shown.stem[jaw] != stem) return Done();  // two plans: no single row opens both
  TreatmentPlayWidget* strip = Workbench()->Design()->TreatmentPlay();
  m_note += "; its plan opened again";
  if (!strip->isVisible() && !TryTool(23)) return Skipped("the staging tool is not shown");
  if (!QTest::qWaitFor([&] { return strip->isVisible(); }, 20000)) return Broken("the playback strip did not show");
  std::string name;
  // The table leads from name to stem, and the list shows names, so the saved stem is looked up
  // backwards. The stem is what was remembered at the close, and the name is needed to find the
  // row.
  for (const auto& [planName, planStem] : road::Plans()->GetTreatmentNameTable())
    if (planStem == stem) name = planName;
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  SchemeManagementDialog* plans = Workbench()->Cases()->SchemeManagement();
  // The button is clicked only while the list is hidden, because PlanList may have left it open.
  if (!plans->isVisible()) QTest::mouseClick(tool->findChild<QPushButton*>("SchemeManagement"), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return plans->isVisible(); }, 20000)) return Broken("the plan list did not show");
  QWidget* row = nullptr;
  // Rows are numbered from 1 in their object names, and hidden frames are passed over, so a label
  // left in an unused row cannot match. The search stops at the first visible row with the name.
  for (int k = 1; k <= SchemeManagementDialog::kRows && !row; ++k) {
    auto* label = plans->findChild<QLabel*>(QString("schemeName%1").arg(k));
    auto* frame = plans->findChild<QWidget*>(QString("SchemeFrame%1").arg(k));
    if (label && frame && frame->isVisible() && label->text().toStdString() == name) row = frame;
  }
  if (!row) return Broken("the plan list of the reopened case shows no plan \"" + name + "\" (" + stem + ")");
  QTest::mouseClick(row, Qt::LeftButton);
  if (plans->isVisible()) plans->close();
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    // A jaw that had no plan open at the close has no stage to go back to and is not waited for.
    if (shown.stem[jaw].empty()) continue;
    TreatmentPlayBarWidget* bar = jaw == kUpperArch ? strip->UpperBar() : strip->LowerBar();
    if (!QTest::qWaitFor([&] { return road::Plans()->GetTreatmentIsOpen(jaw); }, 20000))
      return Broken(std::string("the reopened plan \"") + name + "\" opened no " + (jaw ? "lower" : "upper") + " plan");
    // This leaves the function altogether, so the comparison below is not made either: it would
    // set the case against a stage that could not be chosen.
    if (!bar->isVisible()) return Done();  // the jaw is hidden: its stage cannot be chosen on the strip
    if (!QTest::qWaitFor([&] { return bar->GetPlanState() == 1; }, 20000))
      return Broken(std::string("the strip shows no reopened ") + (jaw ? "lower" : "upper") + " plan");
    bar->repaint();
    // The point comes from the bar's own StageX, taken after the plan is on the strip, since the
    // place of a stage depends on how the bar lays out its track.
    const QPoint at(static_cast<int>(bar->StageX(shown.stage[jaw])), bar->height() - 20);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    // The strip asks for the stage through the event loop.
    QTest::qWaitFor([&] { return road::Plans()->GetCurrentStep(jaw) == shown.stage[jaw]; }, 10000);
  }
  // Plans, attachments and IPR are compared, and no other section. at() is used on purpose: a case
  // without a saved digest has nothing to compare with and throws, so the digest must have been
  // saved before this is called.
  const std::string diff = m_saved.at(caseId).FirstDifference(
      mt::CaseDigest::Take(*Blocks()), mt::kDigestPlans | mt::kDigestAttachments | mt::kDigestIpr, "at its close",
      "when its case and plan were opened again");
  if (!diff.empty()) return Broken("opening a case and its plan again must give the plan it was saved with: " + diff);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::PlanList() {
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  Note("plan list");
  if (!tool->isVisible()) return Skipped("the plan tool is not shown");
  SchemeManagementDialog* plans = Workbench()->Cases()->SchemeManagement();
  if (!plans->isVisible()) QTest::mouseClick(tool->findChild<QPushButton*>("SchemeManagement"), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return plans->isVisible(); }, 20000)) return Broken("the plan list did not show");
  std::vector<int> rows;
  for (int k = 1; k <= SchemeManagementDialog::kRows; ++k)
    if (auto* row = plans->findChild<QWidget*>(QString("SchemeFrame%1").arg(k)); row && row->isVisible())
      rows.push_back(k);
  // 0 closes the list or starts a new plan, 1 deletes a plan, and 2 and 3 both open one, so
  // opening is twice as likely as deleting. An empty list takes the first branch whatever was
  // drawn.
  const int choice = Pick(4);
  if (choice == 0 || rows.empty()) {
    const bool fresh = rows.empty() || Chance(0.5);
    Note(fresh ? "plan list: a new plan (closes the open one)" : "plan list: closed");
    if (fresh) {
      auto* add = plans->findChild<QPushButton*>("AddNewScheme");
      if (add && add->isVisible()) QTest::mouseClick(add, Qt::LeftButton);
    }
    if (plans->isVisible()) plans->close();
    // Should the new plan ask for its kind (the choice shows inside the
    // click, if at all): the default one, or no choice.
    SchemeSelectionDialog* choice = Workbench()->Cases()->SchemeSelection();
    // Handles the events already waiting, so that a choice dialog that is about to show or hide
    // has done so before it is tested.
    QApplication::processEvents();
    if (fresh && choice->isVisible()) {
      if (Chance(0.5)) {
        m_note += ", the default kind";
        Expect("^Warning: Teeth haven't been moved yet!$");
        const int boxes = m_boxes.size();
        QTest::mouseClick(choice->findChild<QPushButton*>("defaultBtn"), Qt::LeftButton);
        // The end is not checked: the jaws may have nothing to stage, and then the expected box
        // ends the wait.
        WaitOrBox([] { return road::Plans()->GetTreatmentIsOpen(kBothArch); }, 60000, boxes);
      } else {
        m_note += ", no kind chosen";
        QTest::keyClick(choice, Qt::Key_Escape);
        // Escape normally closes the dialog. Closing it by hand if it stayed keeps a leftover
        // popup from taking the clicks of the next action.
        if (choice->isVisible()) choice->close();
      }
    }
    return Done();
  }
  // Holds the row's number as used in the object names, starting at 1, not an index into `rows`.
  const int row = rows[Pick(rows.size())];
  if (choice == 1) {
    Note("plan list: delete plan " + std::to_string(row));
    auto* remove = plans->findChild<QPushButton*>(QString("SchemeDelete%1").arg(row));
    if (!remove) return Broken("the plan row has no delete button");
    Expect("^delete plan: ");
    remove->click();
  } else {
    Note("plan list: open plan " + std::to_string(row));
    QTest::mouseClick(plans->findChild<QWidget*>(QString("SchemeFrame%1").arg(row)), Qt::LeftButton);
  }
  QApplication::processEvents();
  // Half the time the list stays open for the actions that follow, which is why each user of it
  // tests isVisible() before clicking its button.
  if (plans->isVisible() && Chance(0.5)) plans->close();
  return Done();
}

// ------------------------------------------------------------ attachments and IPR

ActionWalkTest::Outcome ActionWalkTest::AddAttachment() {
  Note("attachment: add one");
  AttachmentWidget* panel = Workbench()->Design()->Attachment();
  if (!panel->isVisible() && !TryTool(7)) return Skipped("the attachment tool is not shown");
  if (!QTest::qWaitFor([&] { return panel->isVisible(); }, 20000)) return Broken("the attachment panel did not show");
  // The kinds are on the manual page, and the panel may still be on another tab from before.
  QTest::mouseClick(panel->ManualTab(), Qt::LeftButton);
  const QList<AttachmentButton*> kinds = panel->ManualPage()->KindButtons();
  if (kinds.isEmpty()) return Broken("the attachment panel offers no kind");
  const std::vector<ToothID> teeth = TeethInSight();
  if (teeth.empty()) return Skipped("no tooth in sight");
  const int kind = Pick(kinds.size());
  const ToothID id = teeth[Pick(teeth.size())];
  // `kind` is an index from 0, and the log counts from 1, so index 0 reads as kind 1.
  Note("attachment: kind " + std::to_string(kind + 1) + " onto tooth " + Fdi(id));
  int x = 0, y = 0;
  if (!SeenAt(Data()->GetToothActor(id), View3d()->GetRenderer(), x, y)) return Skipped("the tooth is covered");
  VTKOpenGLWidget* view = Workbench()->View();
  // SeenAt answers in VTK's display pixels, counted from the bottom, while the widget takes
  // logical pixels counted from the top. With a scale of 2 and a view 500 high, the point
  // (300,200) becomes x = 150 and y = 500 - 1 - 100 = 399. Leaving out either step drops the
  // attachment beside the tooth on scaled screens or upside down.
  const double scale = view->devicePixelRatioF();
  road::DropAttachment(kinds[kind], view, static_cast<int>(x / scale),
                       static_cast<int>(view->height() - 1 - y / scale));
  if (Chance(0.5)) {
    m_note += ", tool off";
    TryTool(7);
  }
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::RemoveAttachment() {
  Note("attachment: remove one");
  AttachmentFB* block = road::Attachments();
  if (road::AttachmentCount() == 0) return Skipped("no attachment");
  AttachmentWidget* panel = Workbench()->Design()->Attachment();
  if (!panel->isVisible() && !TryTool(7)) return Skipped("the attachment tool is not shown");
  std::vector<std::pair<int, AttachmentObject*>> shown;
  // Attachments that are not in the scene, for instance on a hidden jaw, are left out, since a
  // right click cannot reach them.
  for (const auto& [tooth, list] : block->GetWholeAttachmentsOnToothInfoMap())
    for (AttachmentObject* a : list)
      if (a && road::InScene(a->GetActor())) shown.emplace_back(tooth, a);
  if (shown.empty()) return Skipped("no attachment in sight");
  const auto [tooth, attachment] = shown[Pick(shown.size())];
  Note("attachment: remove the " + attachment->GetName() + " on tooth " + Fdi(tooth));
  int x = 0, y = 0;
  if (!SeenAt(attachment->GetActor(), View3d()->GetRenderer(), x, y)) return Skipped("the attachment is covered");
  bool removed = false;
  // This is armed before the right click because the menu may open, and even hold its own event
  // loop, inside it. Code placed after the click might then run too late. A popup without the
  // remove button is closed so that it does not stay over the view.
  During([] { return QApplication::activePopupWidget() != nullptr; },
         [&removed] {
           if (auto* button = QApplication::activePopupWidget()->findChild<QPushButton*>("btnRemove")) {
             QTest::mouseClick(button, Qt::LeftButton);
             removed = true;
           } else {
             QApplication::activePopupWidget()->close();
           }
         });
  // The menu is a popup too: the focus goes back to the workbench first.
  Refocus(30000);
  mt::PressRight(Interactor(), x, y);
  mt::ReleaseRight(Interactor(), x, y);
  // Gives the menu up to three seconds. The result is not used: a right click that brought no menu
  // leaves the attachment in place, and the action still counts as done.
  QTest::qWaitFor([&] { return removed; }, 3000);
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::IprArrow() {
  Note("IPR: an arrow of a label");
  SetIprFB* ipr = road::Ipr();
  std::vector<std::pair<ToothID, IprObject*>> labels;
  // The up arrow stands for both: a label whose up triangle shows is taken to offer the down arrow
  // too.
  for (const auto& [id, label] : ipr->GetIprObjects())
    if (label && label->GetVisible() && label->GetUpTriangleActor()->GetVisibility()) labels.emplace_back(id, label);
  if (labels.empty()) return Skipped("no IPR label is shown");
  const auto [id, label] = labels[Pick(labels.size())];
  const bool down = Chance(0.5);
  Note("IPR: the " + std::string(down ? "down" : "up") + " arrow of tooth " + Fdi(id) + "'s label");
  road::ClickIprArrow(label, down);
  return Done();
}

// ------------------------------------------------------------ exports and sync

ActionWalkTest::Outcome ActionWalkTest::ExportPrintModels() {
  Note("export the print models of stage 1");
  if (!road::Plans()->GetTreatmentIsOpen(kBothArch)) return Skipped("no plan is open");
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  if (!tool->isVisible()) return Skipped("the plan tool is not shown");
  // The action's number gives each export a folder of its own, so files of an earlier export
  // cannot be mistaken for those of this one.
  const QString folder = m_work.path() + "/exports/" + QString::number(m_number);
  QDir().mkpath(folder);
  // Stands in for the folder dialog, which the walk could not answer. The chooser is set for the
  // class and outlasts this call, so the path is captured by value, and the chooser has to be
  // cleared once the export is over.
  SchemeExportSTLDialog::SetFolderChooser([folder](QWidget*, const QString&, const QString&) { return folder; });
  SchemeExportTypeDialog* type = Workbench()->Cases()->ExportType();
  bool chosen = false;
  // Answers the dialog that asks what to export. It is set up before the export button is clicked,
  // since that dialog may run inside the click. `chosen` keeps the wait below from accepting an
  // export dialog that was up for another reason.
  During([type] { return type->isVisible(); },
         [type, &chosen] {
           if (auto* pick = type->findChild<QPushButton*>("exportSTLBtn")) {
             QTest::mouseClick(pick, Qt::LeftButton);
             chosen = true;
           }
         });
  int boxes = m_boxes.size();
  QTest::mouseClick(tool->findChild<QPushButton*>("SchemeExport"), Qt::LeftButton);
  SchemeExportSTLDialog* dialog = Workbench()->Cases()->ExportStl();
  if (!WaitOrBox([&] { return chosen && dialog->isVisible(); }, 20000, boxes)) {
    SchemeExportSTLDialog::SetFolderChooser(nullptr);
    return Broken("the STL export dialog did not show");
  }
  QTest::mouseClick(dialog->findChild<QPushButton*>("selectSavePathBtn"), Qt::LeftButton);
  auto* custom = dialog->findChild<QCheckBox*>("customExportCheckBox");
  // A click toggles the box, so it is made only when the box is off. A setting left on by an
  // earlier export would otherwise be lost.
  if (custom && !custom->isChecked()) QTest::mouseClick(custom, Qt::LeftButton);
  // First and last step are both set to 1 for both jaws, which limits the export to a single stage
  // and keeps its time within bounds.
  for (const char* name :
       {"upperStartStepLineEdit", "lowerStartStepLineEdit", "upperEndStepLineEdit", "lowerEndStepLineEdit"})
    if (auto* field = dialog->findChild<QLineEdit*>(name)) {
      field->clear();
      QTest::keyClicks(field, "1");
    }
  // Counted anew: a box shown while the dialog opened would otherwise end the next wait at once.
  boxes = m_boxes.size();
  QTest::mouseClick(dialog->findChild<QPushButton*>("sureBtn"), Qt::LeftButton);
  const bool closed = WaitOrBox([&] { return !dialog->isVisible(); }, 180000, boxes);
  SchemeExportSTLDialog::SetFolderChooser(nullptr);
  if (!closed) return Broken("the STL export did not end within three minutes");
  // The dialog is still up here when a box ended the wait. It is closed so that it does not cover
  // the workbench for the next action.
  if (dialog->isVisible()) dialog->close();
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::ExportVideo() {
  Note("export a short video of the last stages");
  Expect("^note: video download succeeded!$");
  if (!road::Plans()->GetTreatmentIsOpen(kBothArch)) return Skipped("no plan is open");
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  if (!tool->isVisible()) return Skipped("the plan tool is not shown");
  const QString folder = m_work.path() + "/videos/" + QString::number(m_number);
  QDir().mkpath(folder);
  SchemeExportVideoDialog::SetFolderChooser([folder](QWidget*, const QString&, const QString&) { return folder; });
  SchemeExportTypeDialog* type = Workbench()->Cases()->ExportType();
  bool chosen = false;
  During([type] { return type->isVisible(); },
         [type, &chosen] {
           if (auto* pick = type->findChild<QPushButton*>("exportVideoBtn")) {
             QTest::mouseClick(pick, Qt::LeftButton);
             chosen = true;
           }
         });
  int boxes = m_boxes.size();
  QTest::mouseClick(tool->findChild<QPushButton*>("SchemeExport"), Qt::LeftButton);
  SchemeExportVideoDialog* dialog = Workbench()->Cases()->ExportVideo();
  if (!WaitOrBox([&] { return chosen && dialog->isVisible(); }, 20000, boxes)) {
    SchemeExportVideoDialog::SetFolderChooser(nullptr);
    return Broken("the video export dialog did not show");
  }
  QTest::mouseClick(dialog->findChild<QPushButton*>("selectSavePathBtn"), Qt::LeftButton);
  auto* start = dialog->findChild<QLineEdit*>("startStepLineEdit");
  auto* end = dialog->findChild<QLineEdit*>("endStepLineEdit");
  // The end field comes filled in with the last stage. A missing field or a text that is no number
  // gives 0.
  const int last = end ? end->text().toInt() : 0;
  if (start) {
    start->clear();
    // Starts two stages before the end to keep the recording short: with 12 as the last stage it
    // starts at 10, and with 1 the difference of -1 is raised to 0.
    QTest::keyClicks(start, QString::number(std::max(0, last - 2)));
  }
  CasesPanelHost* cases = Workbench()->Cases();
  boxes = m_boxes.size();
  QTest::mouseClick(dialog->findChild<QPushButton*>("sureBtn"), Qt::LeftButton);
  // Waits in two parts, first for the recording to begin and then for it to end. Checking the end
  // alone would succeed at once, before it had started. The second test is needed because a box
  // also ends the first wait, and then there may be no recording to wait for.
  if (WaitOrBox([&] { return cases->IsRecordingVideo(); }, 20000, boxes) && cases->IsRecordingVideo())
    if (!QTest::qWaitFor([&] { return !cases->IsRecordingVideo(); }, 120000))
      return Broken("the video recording did not end within two minutes");
  SchemeExportVideoDialog::SetFolderChooser(nullptr);
  if (dialog->isVisible()) dialog->close();
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::Synchronise() {
  Note(std::string("synchronise (server ") + PhaseName(m_phase) + ")");
  // The tool's checked state shows the progress: it goes on with the click that starts the sync
  // and off when the sync has ended.
  QAction* sync = ActionManager::GetInstance()->GetAction(22);
  // A failed upload leaves the tool on (the box said why): the first click
  // switches it off.
  if (sync->isChecked() && !TryTool(22)) return Skipped("the synchronise tool is not shown");
  // Counted after a possible switching off and before the click that starts the sync, so that only
  // boxes of this sync can end the wait.
  const int boxes = m_boxes.size();
  if (!TryTool(22)) return Skipped("the synchronise tool is not shown");
  // The walk's request and reply limits (15 s) end a sync; the bound only
  // catches one that never ends, with room for a loaded sanitized build.
  if (!WaitOrBox([&] { return !sync->isChecked(); }, 600000, boxes))
    return Broken("the sync did not end in 10 minutes");
  return Done();
}

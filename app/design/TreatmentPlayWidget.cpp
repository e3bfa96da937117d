/*
 * Keeps both jaw timelines, the plan block and the step display on one stage, and runs the play
 * clock. A user action arrives as a queued signal from a bar; the slot finds that bar through
 * sender() and turns the request into a plan block call, a signal or a GoToStep, which shows one
 * stage everywhere. Stage counts come back through OnTotalStep into mTotalStep, the upper limit
 * shared by both jaws. Playback is a timer whose ticks call MoveToNext until that limit is
 * reached. CreatePlan uses the name proposed earlier by SetSchemeName, so the proposal has to come
 * first.
 */
#include "design/TreatmentPlayWidget.h"

#include <algorithm>

#include <QDebug>

#include "ActionManager.h"
#include "IniSetting.h"
#include "WorkbenchLog.h"
#include "WorkbenchMessageBox.h"
#include "core/FunctionBlockManager.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "movement/MoveToothFB.h"

namespace {

constexpr int kPlayInterval = 300;  // ms per stage from the play button
// CreatePlan passes these numbers to SetActionChecked, so they have to match the ids that
// ActionManager uses.
constexpr int kIprToolAction = 13;
constexpr int kIprValuesAction = 6;

}  // namespace

// The bars, the layout and the timer are children of the strip, so Qt deletes them with it. The
// block pointers come from the registry and are not deleted here; dynamic_cast leaves them null
// when a block is absent or of another type, and they are looked up again on use.
TreatmentPlayWidget::TreatmentPlayWidget(QWidget* parent) : QWidget(parent) {
  mUpperBar = new TreatmentPlayBarWidget(true, this);
  mLowerBar = new TreatmentPlayBarWidget(false, this);
  mLayout = new QVBoxLayout(this);
  mLayout->setContentsMargins(0, 0, 0, 0);
  mLayout->setSpacing(0);
  mLayout->addWidget(mUpperBar);
  mLayout->addWidget(mLowerBar);
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  mTreatmentPlanFB = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
  mMoveToothFB = dynamic_cast<MoveToothFB*>(manager->GetFunctionBlock(FB_MOVE_TOOTH));
  mPlayTimer = new QTimer(this);
  setMinimumSize(800, 108);

  // Queued: a bar's handler returns before the strip acts on its request.
  for (TreatmentPlayBarWidget* bar : {mUpperBar, mLowerBar}) {
    // In a queued slot sender() still names the emitting bar, because both live in the same
    // thread; SenderBar depends on this.
    const auto queued = Qt::QueuedConnection;
    connect(bar, &TreatmentPlayBarWidget::ClickBtnCreateScheme, this, &TreatmentPlayWidget::CreateScheme, queued);
    connect(bar, &TreatmentPlayBarWidget::AddNode, this, &TreatmentPlayWidget::AddNode, queued);
    connect(bar, &TreatmentPlayBarWidget::ShowDisplayStepWidget, this, &TreatmentPlayWidget::ShowDisplayStepWidget,
            queued);
    connect(bar, &TreatmentPlayBarWidget::RemoveNode, this, &TreatmentPlayWidget::RemoveNode, queued);
    connect(bar, &TreatmentPlayBarWidget::SelectedNode, this, &TreatmentPlayWidget::SelectedNode, queued);
    connect(bar, &TreatmentPlayBarWidget::EditNode, this, &TreatmentPlayWidget::EditNode, queued);
    connect(bar, &TreatmentPlayBarWidget::StartPlay, this, &TreatmentPlayWidget::StartPlay, queued);
    connect(bar, &TreatmentPlayBarWidget::StopPlay, this, &TreatmentPlayWidget::StopPlay, queued);
    connect(bar, &TreatmentPlayBarWidget::UpdateMovementTable, this, &TreatmentPlayWidget::UpdateMovementTable, queued);
    connect(bar, &TreatmentPlayBarWidget::TriggerOnCurrentStep, this, &TreatmentPlayWidget::onCurrentStepMove, queued);
    connect(bar, &TreatmentPlayBarWidget::triggerOnTargetStep, this, &TreatmentPlayWidget::OnTargetStep, queued);
    connect(bar, &TreatmentPlayBarWidget::triggerOnTotalStep, this, &TreatmentPlayWidget::OnTotalStep, queued);
    // This one runs from the strip to the bars and is direct, so both bars have handled it before
    // the emit returns.
    connect(this, &TreatmentPlayWidget::clearBtnTreatmentAddNode, bar,
            &TreatmentPlayBarWidget::clearBtnTreatmentAddNode);
  }
  connect(StepDisplayFramelessWidget::GetInstance(), &StepDisplayFramelessWidget::UpdateDisplayWidget, this,
          &TreatmentPlayWidget::UpdateDisplayWidget);
  connect(mPlayTimer, &QTimer::timeout, this, &TreatmentPlayWidget::OnPlayTick);
}

TreatmentPlayWidget::~TreatmentPlayWidget() = default;

// Can return null, so callers test the result. A failed lookup is repeated at the next call, a
// successful one is kept.
TreatmentPlanFB* TreatmentPlayWidget::Plan() {
  // The registry may have been filled after the strip was built.
  if (!mTreatmentPlanFB)
    mTreatmentPlanFB =
        dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN));
  return mTreatmentPlanFB;
}

// Works only inside a slot invoked by a bar's signal. A direct call, or a signal from another
// class, gives null, and the callers then leave bars and plan alone.
TreatmentPlayBarWidget* TreatmentPlayWidget::SenderBar() const {
  return qobject_cast<TreatmentPlayBarWidget*>(sender());
}

ArchType TreatmentPlayWidget::JawOf(const TreatmentPlayBarWidget* bar) {
  return bar->IsUpper() ? kUpperArch : kLowerArch;
}

// ---- showing stages ----

void TreatmentPlayWidget::GoToStep(int step, ArchType jaw) {
  // Callers check InRange first; nothing here limits step. Both bars get the stage whichever jaw
  // asked, because the jaws share one counter.
  mUpperBar->SetCurrentStep(step, jaw);
  mLowerBar->SetCurrentStep(step, jaw);
  // The plan block is given the stage for both jaws before the signals go out, so a listener that
  // reads the block runs after the change.
  if (TreatmentPlanFB* plan = Plan()) plan->RecoveryStage(kBothArch, step, true);
  emit SendStep(step);
  emit triggerOnLastStep(step);
  emit TriggerStepUpdated(jaw, step);
  StepDisplayFramelessWidget::GetInstance()->UpdateCurrentStep(step);
  // Stored last: a slot connected directly to the signals above still reads the former stage from
  // GetCurrentStep and has to use the argument instead.
  mCurrentStep = step;
}

// Drops a step outside 0..mTotalStep, which a queued request can carry when the count changed in
// the meantime.
void TreatmentPlayWidget::onCurrentStepMove(int step) {
  TreatmentPlayBarWidget* bar = SenderBar();
  if (bar && InRange(step)) GoToStep(step, JawOf(bar));
}

// Tells listeners only: the bars, the plan block and mCurrentStep stay as they are.
void TreatmentPlayWidget::OnSwitchStep(int step, ArchType operateArch) { emit TriggerStepUpdated(operateArch, step); }

void TreatmentPlayWidget::OnTargetStep() {
  TreatmentPlayBarWidget* bar = SenderBar();
  // The end is the shared one: with 12 upper and 20 lower stages mTotalStep is 20, and a request
  // from the upper bar goes to 20 as well.
  if (bar && mTotalStep >= 0) GoToStep(mTotalStep, JawOf(bar));
}

void TreatmentPlayWidget::OnTotalStep(int totalStep, bool toFinal) {
  // 1 is the reset value; any other count only raises the shared one. A
  // reset keeps the other jaw's plan: a one-stage plan of one jaw would
  // otherwise cut the strip short of the other's end, and the video export
  // would refuse the steps its dialog offers.
  if (mTotalStep < totalStep || totalStep == 1) {
    // With plans of 12 and 20 stages a reset to 1 gives max(1, 12, 20) = 20; with 0 stages in both
    // jaws it gives 1.
    int shared = totalStep;
    if (totalStep == 1)
      if (TreatmentPlanFB* plan = Plan())
        shared = std::max({shared, plan->GetPlanStepNum(kUpperArch), plan->GetPlanStepNum(kLowerArch)});
    mTotalStep = shared;
    qDebug() << QString("mTotalStep updated,mTotalStep:%1").arg(mTotalStep);
  }
  if (!toFinal) return;
  // A count of 1 sends the view to stage 0, the start, and not to stage 1.
  const int target = mTotalStep == 1 ? 0 : mTotalStep;
  if (InRange(target)) GoToStep(target, mOperateArch);
}

// The bar holds its own node list, which does not follow the plan block, so this has to run after
// each change of the key stages. Without a block the old list stays.
void TreatmentPlayWidget::HandNodes(TreatmentPlayBarWidget* bar, ArchType jaw) {
  TreatmentPlanFB* plan = Plan();
  if (!plan || !bar) return;
  TreatmentAllNodeSteps steps;
  plan->GetNodeStepArrayInfo(jaw, steps);
  bar->SetNodes(NodesFromStepMap(steps.steps));
}

void TreatmentPlayWidget::RecaculateNode(bool isUpper, int step) {
  TreatmentPlayBarWidget* bar = isUpper ? mUpperBar : mLowerBar;
  const ArchType jaw = isUpper ? kUpperArch : kLowerArch;
  HandNodes(bar, jaw);
  // toFinal is false because the caller names the stage to show. A step out of range refreshes the
  // nodes and the count alone.
  if (TreatmentPlanFB* plan = Plan()) bar->SetTotalStep(plan->GetPlanStepNum(jaw), false);
  if (InRange(step)) GoToStep(step, kBothArch);
}

// ---- the play clock ----

void TreatmentPlayWidget::StartPlay() {
  // Makes the first tick show the current stage instead of skipping it. With mTotalStep 3 and
  // mCurrentStep 3, playback starts over at 0: four ticks show 0, 1, 2 and 3, and the fifth stops,
  // so the last stage also stays for a full interval.
  mResumeCurrent = true;
  if (mCurrentStep == mTotalStep) mCurrentStep = 0;
  mPlayTimer->start(kPlayInterval);
  mUpperBar->StartPlaying();
  mLowerBar->StartPlaying();
}

// playSecond goes straight to QTimer::start, so its unit is milliseconds. Unlike StartPlay, this
// takes the start stage as given and does not wrap from the end to 0.
void TreatmentPlayWidget::ExportVideoAutoPlay(int playSecond, int startStep) {
  mResumeCurrent = true;
  mCurrentStep = startStep;
  mPlayTimer->start(playSecond);
  mUpperBar->StartPlayingFrom(startStep);
  mLowerBar->StartPlayingFrom(startStep);
}

void TreatmentPlayWidget::StopClock() {
  // Read before stop(), which makes isActive() false. A second stop, such as a StopPlay still
  // queued from a bar, therefore sends no second PlaybackStopped.
  const bool wasPlaying = mPlayTimer->isActive();
  mPlayTimer->stop();
  mUpperBar->StopPlaying();
  mLowerBar->StopPlaying();
  if (wasPlaying) emit PlaybackStopped();
}

void TreatmentPlayWidget::StopPlay() { StopClock(); }

void TreatmentPlayWidget::StopPlayback() {
  // Lets the next MoveToNext advance even if no tick has come since the start; StopPlay leaves the
  // flag set in that case.
  mResumeCurrent = false;
  StopClock();
}

// Returns the stage it tried, shown or not: at stage 3 of 3 it returns 4 and leaves mCurrentStep
// at 3, so a caller stepping by hand recognizes the end by a value above GetTotalStep().
int TreatmentPlayWidget::MoveToNext() {
  int step = mCurrentStep + 1;
  // One call uses the flag up: at stage 5 the first call shows 5 again, the next one 6.
  if (mResumeCurrent) {
    step = mCurrentStep;
    mResumeCurrent = false;
  }
  if (InRange(step)) GoToStep(step, mOperateArch);
  return step;
}

void TreatmentPlayWidget::OnPlayTick() {
  // At or past the end (a reset leaves the count at 1 and the stage where it
  // was), or nothing to play: stop.
  const bool noPlan = mUpperBar->GetPlanState() != 1 && mLowerBar->GetPlanState() != 1;
  // One bar in plan state 1 is enough to keep the clock running; the other bar just receives the
  // same stages.
  if (mCurrentStep >= mTotalStep || noPlan) {
    StopClock();
    return;
  }
  MoveToNext();
}

// ---- key stages ----

void TreatmentPlayWidget::AddNode(int step) {
  TreatmentPlayBarWidget* bar = SenderBar();
  if (!bar) return;
  if (TreatmentPlanFB* plan = Plan()) plan->StartAddNode(JawOf(bar), step);
  // The jaw goes out before the panel is requested and before the step, so listeners already know
  // which jaw the step belongs to.
  emit SendIsUpper(bar->IsUpper());
  emit ShowStepAdjustWidget(true);
  // Only the jaw with more stages leads the step panel (the lower on a tie).
  const bool upperLeads = mUpperBar->GetTotalStep() > mLowerBar->GetTotalStep();
  // With 12 upper and 20 lower stages upperLeads is false: a request from the lower bar sends its
  // step, one from the upper bar does not.
  if (bar->IsUpper() == upperLeads) emit SendStep(step);
}

void TreatmentPlayWidget::RemoveNode(int index) {
  TreatmentPlayBarWidget* bar = SenderBar();
  TreatmentPlanFB* plan = Plan();
  if (!bar || !plan) return;
  const ArchType jaw = JawOf(bar);
  // Removing a key stage can change the plan's length, so both the nodes and the stage count are
  // read again afterwards.
  plan->RemoveNodeFromTp(jaw, index);
  HandNodes(bar, jaw);
  bar->SetTotalStep(plan->GetPlanStepNum(jaw), true);
}

void TreatmentPlayWidget::SelectedNode(int index, int step) {
  TreatmentPlayBarWidget* bar = SenderBar();
  if (!bar) return;
  // The jaw travels with the index because the plan block identifies a node by both.
  emit SendSelectedNode(bar->IsUpper(), index, step);
  emit ShowStepAdjustWidget(true);
}

void TreatmentPlayWidget::EditNode(int index) {
  TreatmentPlayBarWidget* bar = SenderBar();
  if (bar && Plan()) Plan()->StartEditNode(JawOf(bar), index);
}

// ---- the step display ----

void TreatmentPlayWidget::ShowDisplayStepWidget(bool) {
  StepDisplayFramelessWidget* display = StepDisplayFramelessWidget::GetInstance();
  // The bool is ignored: a request opens the display and never closes it. Returning before the
  // progress signal keeps its Show paired with the Hide at the end.
  if (display->isVisible()) return;
  emit ShowMineProgressDialog();
  TreatmentPlayBarWidget* bar = SenderBar();
  if (bar) {
    // Filled before show(), so the display does not appear with the content of an earlier jaw.
    UpdateDisplayWidget(bar->IsUpper());
    display->show();
  }
  emit HideMineProgressDialog();
}

void TreatmentPlayWidget::UpdateDisplayWidget(bool isUpper) { UpdateStepDisplay(isUpper); }

// ---- plans ----

void TreatmentPlayWidget::CreateScheme() {
  // Remembered because the choice arrives later through CreateDefaultScheme or AutoGenerateScheme,
  // where sender() no longer gives the bar.
  mCurrentBar = SenderBar();
  if (!mCurrentBar) return;
  mIsUpper = mCurrentBar->IsUpper();
  emit ShowSchemeSelectionDialog(mIsUpper);
}

// The type has no effect here: with automatic false, CreatePlan calls CreateFinalStateTp, which
// takes none.
void TreatmentPlayWidget::CreateDefaultScheme() { CreatePlan(false, VTypeDistalization); }

void TreatmentPlayWidget::AutoGenerateScheme(AutoTreatmentPlanType type) { CreatePlan(true, type); }

void TreatmentPlayWidget::CreatePlan(bool automatic, AutoTreatmentPlanType type) {
  TreatmentPlanFB* plan = Plan();
  if (!plan) return;
  // A request without a pressed create button acts on the bar of the last jaw.
  if (!mCurrentBar) mCurrentBar = mIsUpper ? mUpperBar : mLowerBar;
  const ArchType jaw = mIsUpper ? kUpperArch : kLowerArch;
  if (!mMoveToothFB)
    mMoveToothFB = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  // Tested before the name is set, so a refused request leaves the plan block unchanged.
  if (!mMoveToothFB || !mMoveToothFB->GetToothMovedFlag(jaw)) {
    ShowWorkbenchMessage(tr("Warning"), tr("Teeth haven't been moved yet!"), false);
    return;
  }
  // Plan names are UTF-8 throughout the library and its name table.
  plan->SetTreatmentPlaneName(mSchemeName.toStdString());
  const std::string made = automatic ? plan->AutoGenerateNodes(jaw, type) : plan->CreateFinalStateTp(jaw);
  // Teeth moved and moved back (a round-off left in a matrix) give no stage:
  // the block makes no plan, and the user hears why.
  if (made.empty() || plan->GetPlanStepNum(jaw) <= 0) {
    ShowWorkbenchMessage(tr("Warning"), tr("Teeth haven't been moved yet!"), false);
    return;
  }
  // From here on the plan exists; the returns above leave the bar's plan state and nodes
  // untouched.
  emit schemeLoaded();
  mCurrentBar->SetPlanState(1);
  // The block takes another name when this one holds another plan of the
  // jaw: the other jaw's plan joins the plan just made.
  if (!plan->GetTreatmentPlaneName().empty()) mSchemeName = QString::fromStdString(plan->GetTreatmentPlaneName());
  HandNodes(mCurrentBar, jaw);
  if (StepDisplayFramelessWidget::GetInstance()->isVisible()) UpdateDisplayWidget(mIsUpper);
  const int upper = plan->GetPlanStepNum(kUpperArch);
  const int lower = plan->GetPlanStepNum(kLowerArch);
  // True asks for a move to the end of the plan. The bar's triggerOnTotalStep is queued, so
  // mTotalStep can still hold the old count while TotalStepInit goes out.
  mCurrentBar->SetTotalStep(jaw == kUpperArch ? upper : lower, true);
  emit TotalStepInit(upper, lower);
  if (plan->IsTreatmentPlanExistIpr(jaw)) {
    // Switched on for a plan with IPR and otherwise left as they are, not switched off.
    ActionManager::GetInstance()->SetActionChecked(kIprToolAction, true);
    ActionManager::GetInstance()->SetActionChecked(kIprValuesAction, true);
  }
  emit updateSchemeList();
}

void TreatmentPlayWidget::SetSchemeName() {
  const bool english = [] {
    const int language = IniSetting::GetLanguage();
    // -1 and 0 select the Chinese prefix, other values the English one.
    return language != -1 && language != 0;
  }();
  // Emptied first, so without a plan block the list has no entries and the name gets number 1.
  mPlanList.clear();
  if (TreatmentPlanFB* plan = Plan()) plan->UpdateTreatmentList(mPlanList);
  // Counted from the open case's plans alone: nothing of an earlier case or
  // an earlier proposal carries over.
  for (int n = static_cast<int>(mPlanList.size()) + 1;; ++n) {
    // The number after the plan count can be taken once plans were deleted: with plan1 and plan3
    // the size is 2, plan3 is tried and found taken, and plan4 is chosen. The list is finite, so a
    // free number is always reached.
    mSchemeName = (english ? QString("plan") : QString("方案")) + QString::number(n);
    bool taken = false;
    for (const FileInfoToUI& info : mPlanList)
      if (QString::fromStdString(info.name) == mSchemeName) taken = true;
    if (!taken) return;
  }
}

QString TreatmentPlayWidget::GetSchemeName() {
  StepDisplayFramelessWidget* display = StepDisplayFramelessWidget::GetInstance();
  if (display->isVisible()) display->close();
  return mSchemeName;
}

void TreatmentPlayWidget::UpdateScheme(bool readOnly) {
  StepDisplayFramelessWidget* display = StepDisplayFramelessWidget::GetInstance();
  if (display->isVisible()) display->close();
  display->ClearDisplay();
  // Reset before the counts are read, so a jaw without stages is skipped below and stays as the
  // reset left it. With a plan block present, listeners get TotalStepInit twice: (0, 0) from the
  // reset, then the plans' counts.
  ResetWidget();
  emit schemeLoaded();
  TreatmentPlanFB* plan = Plan();
  if (!plan) return;
  const int upper = plan->GetPlanStepNum(kUpperArch);
  const int lower = plan->GetPlanStepNum(kLowerArch);
  emit TotalStepInit(upper, lower);
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    const int count = jaw == kUpperArch ? upper : lower;
    if (count <= 0) continue;
    TreatmentPlayBarWidget* bar = jaw == kUpperArch ? mUpperBar : mLowerBar;
    bar->SetReadOnly(readOnly);
    bar->SetPlanState(1);
    bar->SetTotalStep(count, true);
    HandNodes(bar, jaw);
  }
}

void TreatmentPlayWidget::ResetWidget() {
  // Both bars are hidden first, and one comes back only if its arch exists and is in view.
  mUpperBar->hide();
  mLowerBar->hide();
  // Reports stage 0 to listeners without writing mCurrentStep; moving the counter itself takes
  // GoToStep.
  emit TriggerStepUpdated(mOperateArch, 0);
  mResumeCurrent = false;
  TreatmentPlanFB* plan = Plan();
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    if (!plan || !plan->GetArchExist(jaw)) continue;
    TreatmentPlayBarWidget* bar = jaw == kUpperArch ? mUpperBar : mLowerBar;
    bar->SetPlanState(0);
    // OnTotalStep treats 1 as the reset; a 0 would not bring the shared count down.
    bar->SetTotalStep(1, false);
    if (mOperateArch == jaw || mOperateArch == kBothArch) bar->show();
  }
  emit TotalStepInit(0, 0);
  StepDisplayFramelessWidget::GetInstance()->ClearDisplay();
  emit clearBtnTreatmentAddNode();
}

void TreatmentPlayWidget::UpdateArchVisible(ArchType type) {
  qInfo("TreatmentPlayWidget::UpdateArchVisible %d", type);
  // Because an unchanged type returns here, repeating the call does not bring back a bar that
  // ResetWidget hid.
  if (type == mOperateArch) return;
  mOperateArch = type;
  mUpperBar->setVisible(type == kUpperArch || type == kBothArch);
  mLowerBar->setVisible(type == kLowerArch || type == kBothArch);
  // With both arches in view there is no single jaw to switch to, so an open display keeps its
  // content.
  if ((type == kUpperArch || type == kLowerArch) && StepDisplayFramelessWidget::GetInstance()->isVisible())
    UpdateDisplayWidget(type == kUpperArch);
}

void TreatmentPlayWidget::ClearNodeSelection() {
  mUpperBar->ClearNodeSelection();
  mLowerBar->ClearNodeSelection();
}

void TreatmentPlayWidget::ShowAllArchesAndReset() {
  // mOperateArch has to change before ResetWidget, which reads it to choose the bars to show; with
  // a single jaw still set, the other bar would stay hidden.
  if (mOperateArch != kBothArch) {
    mOperateArch = kBothArch;
    mUpperBar->show();
    mLowerBar->show();
  }
  ResetWidget();
}

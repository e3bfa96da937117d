/*
 * Runs the trimming step around the repair block: opened on entry, closed on leaving. The
 * direction of travel decides the extra work: going back into the step resets the jaws, going
 * forward out of it notifies the block and then starts the seed proposals. Showing and hiding only
 * signal the toolbar.
 */
#include "wizard/TrimModelStateView.h"

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "prepare/RepairModelFB.h"
#include "prepare/SplitTeethFB.h"
#include "wizard/SeedProposal.h"

TrimModelStateView::TrimModelStateView(StateViewSwitcher* views, FunctionBlockManager* manager)
    : AbstractStateView(views, manager, 2, {1, 0, 0, 1}) {}

// Without an upper jaw in the repair block the wizard jumps to step 8 instead of 3.
void TrimModelStateView::OnNextStep() { SwitchTo(HasArch(FB_REPAIR_MODEL, kUpperArch) ? 3 : 8); }
void TrimModelStateView::OnPrevStep() { SwitchTo(1); }

QString TrimModelStateView::GetTipText() {
  return WorkbenchText("Use the toolbar on the left to trim, smooth,\n fill holes to complete model processing.",
                       "使用左侧工具栏修剪、打磨、补洞等工具完成模型修整工作。");
}
QString TrimModelStateView::GetNextStepText() { return WorkbenchText("finish model processing", "完成模型处理"); }

bool TrimModelStateView::OnEnter() {
  emit SetAllViewpointButtonEnabel(true);
  SetStep(2);
  Open(FB_REPAIR_MODEL);
  if (!IsForward()) WithBlock<RepairModelFB>(m_manager, FB_REPAIR_MODEL, [](RepairModelFB& b) { b.ResetArchPd(); });
  return true;
}

bool TrimModelStateView::OnLeave() {
  // Read once before the block closes, so both forward actions below follow the same answer.
  const bool forward = IsForward();
  if (forward) WithBlock<RepairModelFB>(m_manager, FB_REPAIR_MODEL, [](RepairModelFB& b) { b.SetIsPressNext(); });
  Close(FB_REPAIR_MODEL);
  // Comes after Close, so the proposals start only when the repair block has been told to finish.
  if (forward) PredictionSeedPoint();
  return true;
}

void TrimModelStateView::OnShow() {
  emit ShowTrimModelToolbarWidget(true);
  emit ShowTrimModelToolbarCurrentWidget(true);
}

void TrimModelStateView::OnHide() {
  emit ShowTrimModelToolbarWidget(false);
  emit ShowTrimModelToolbarCurrentWidget(false);
}

void TrimModelStateView::PredictionSeedPoint() {
  WithBlock<SplitTeethFB>(m_manager, FB_SPLIT_TEETH, [](SplitTeethFB& block) {
    ProposeSeedsForBothJaws(block, ToothDetectServiceUrl(), ToothDetectTimeoutMs());
  });
}

void TrimModelStateView::AbstractPredictionSeedPoint(ArchType arch, std::map<std::string, CVector3d>& seeds,
                                                     bool& flag) {
  // The output is reset first, so a value left by the caller cannot pass for a result.
  flag = false;
  vtkSmartPointer<vtkPolyData> mesh;
  if (m_manager && m_manager->GetMolvraData())
    if (ArchObject* jaw = m_manager->GetMolvraData()->GetMouthObject()->GetArchObject(arch))
      mesh = jaw->GetArchPolyData();
  // Without a manager, data or jaw the mesh is still null here, and the job goes through its steps
  // all the same.
  JawSeedProposal job(arch, mesh, ToothDetectServiceUrl(), ToothDetectTimeoutMs());
  // The order matters: the image is rendered, then sent for detection, and Finish hands over the
  // outcome.
  job.Render();
  job.Detect();
  job.Finish(seeds, flag);
}

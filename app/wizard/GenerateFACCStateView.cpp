/*
 * Runs the FACC step of one jaw. Entering sets the step, predicts the missing axes when coming
 * forward, and then opens the tooth features block for manual adjustment. Leaving asks that same
 * block whether the jaw is complete, and refuses with a list of teeth if it is not. The predictor
 * writes its results straight into the block, which holds all the state the two ends share.
 */
#include "wizard/GenerateFACCStateView.h"

#include <QLoggingCategory>
#include <QStringList>
#include <vtkPolyData.h>

#include "BlockCall.h"
#include "WorkbenchMessageBox.h"
#include "anatomy/ToothFeaturesFB.h"
#include "core/FunctionBlockManager.h"
#include "predict/Landora.h"
#include "wizard/FaPointModelSetting.h"

namespace {
Q_LOGGING_CATEGORY(lcFacc, "molvra.wizard.facc")
}

GenerateFACCStateView::GenerateFACCStateView(StateViewSwitcher* views, FunctionBlockManager* manager, int id,
                                             bool isUpper)
    : JawStateView(views, manager, id, isUpper, 2, 2) {}

QString GenerateFACCStateView::GetTipText() {
  if (m_isUpper)
    return WorkbenchText("Generate and adjust maxillary FACC,\nconfirm to generate tooth root",
                         "生成并调整上颌FACC，确认后生成牙根");
  return WorkbenchText("Generate and adjust mandibular FACC, and \n generate teeth after confirmation",
                       "生成并调整下颌FACC，确认后生成牙根");
}
QString GenerateFACCStateView::GetNextStepText() { return WorkbenchText("generate tooth root", "生成牙根"); }

bool GenerateFACCStateView::OnEnter() {
  SetStep(m_isUpper ? 7 : 13);
  if (IsForward()) PredictFACC();
  Open(FB_TOOTH_FEATURES);
  return true;
}

bool GenerateFACCStateView::OnLeave() {
  // Stays false if the check never runs, so the step is then held as well.
  bool complete = false;
  const bool upper = m_isUpper;
  QStringList missing;
  WithBlock<ToothFeaturesFB>(m_manager, FB_TOOTH_FEATURES, [&complete, &missing, upper](ToothFeaturesFB& b) {
    complete = upper ? b.IsCompleteUpperFACC() : b.IsCompleteLowerFACC();
    if (complete) return;
    for (ToothID id : GetToothIDsOfArch(upper ? kUpperArch : kLowerArch))
      if (b.GetToothCrownPd(id) && !b.IsToothLongAxisExist(id)) missing << QString::number(ToothIDToFDI(id));
  });
  if (!complete) {
    // The step stays; the user is told which teeth still want their FACC.
    ShowWorkbenchMessage(WorkbenchText("FACC", "FACC"),
                         WorkbenchText("These teeth have no FACC yet: ", "以下牙齿尚无FACC：") + missing.join(", "),
                         false);
    return false;
  }
  Close(FB_TOOTH_FEATURES);
  return true;
}

void GenerateFACCStateView::OnShow() { emit ShowAdjustFACCWidget(true, m_isUpper); }
void GenerateFACCStateView::OnHide() { emit ShowAdjustFACCWidget(false, m_isUpper); }

void GenerateFACCStateView::PredictFACC() {
  auto* features = dynamic_cast<ToothFeaturesFB*>(m_manager->GetFunctionBlock(FB_TOOTH_FEATURES));
  if (!features) return;
  const ArchType arch = m_isUpper ? kUpperArch : kLowerArch;
  // OnEnter must set the step before this comparison. With a current step of 7, a jaw already
  // updated to 7 or later is left alone, while one at 6 is predicted.
  if (m_manager->GetUpdatedOperateStep(arch) >= m_manager->GetOperateStep()) return;

  Landora predictor(FaPointModelSetting().c_str());
  bool success = true;
  int predicted = 0;
  // Tooth ids run 1 to 16 in the upper jaw and 17 to 32 in the lower.
  const ToothID first = m_isUpper ? 1 : 17;
  for (ToothID id = first; id < first + 16; ++id) {
    vtkSmartPointer<vtkPolyData> crown = features->GetToothCrownPd(id);
    // An existing long axis is kept, so a user's adjustment is not overwritten.
    if (!crown || crown->GetNumberOfPoints() < 10 || features->IsToothLongAxisExist(id)) continue;
    double point[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};
    if (predictor.getFACC(crown, point, direction)) {
      features->CalculationToothLongAxisFromAI(id, point, direction);
      ++predicted;
    } else {
      // One failure marks the whole run, but the remaining teeth are still predicted.
      success = false;
      qCWarning(lcFacc, "[GenerateFACCStateView::PredictFACC] no FA point for tooth %d", ToothIDToFDI(id));
    }
  }
  // A run in which every tooth was skipped still reports success.
  features->SetIsAiSuccess(success);
  qCInfo(lcFacc, "[GenerateFACCStateView::PredictFACC] jaw %d: %d teeth predicted", arch, predicted);
}

#pragma once

#include <map>
#include <string>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "wizard/AbstractStateView.h"

// Step 2: trimming and repair of the scans. Leaving it forward proposes seed
// points for the jaws that have none saved.
class TrimModelStateView : public AbstractStateView {
  Q_OBJECT

 public:
  TrimModelStateView(StateViewSwitcher* views, FunctionBlockManager* manager);

  void OnNextStep() override;
  void OnPrevStep() override;
  QString GetTipText() override;
  QString GetNextStepText() override;
  // Backward, the jaws go back to the meshes the trimming block keeps.
  bool OnEnter() override;
  bool OnLeave() override;
  void OnShow() override;
  void OnHide() override;

  // Seeds for both jaws from the tooth-detection service, handed to the
  // segmentation block (see ProposeSeedsForBothJaws in SeedProposal.h).
  void PredictionSeedPoint();
  // One jaw on the calling thread: fills `seeds` and sets `flag`; never throws.
  void AbstractPredictionSeedPoint(ArchType arch, std::map<std::string, CVector3d>& seeds, bool& flag);

 signals:
  void ShowTrimModelToolbarWidget(bool show);
  void ShowTrimModelToolbarCurrentWidget(bool show);
  void SetAllViewpointButtonEnabel(bool enable);
};

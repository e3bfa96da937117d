#pragma once

#include <map>
#include <string>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "wizard/AbstractStateView.h"

class FunctionBlockManager;

// The trimming step of the wizard. Minimal until the wizard's views are
// built: only the seed proposal that leaving the step forward runs.
class TrimModelStateView : public AbstractStateView {
 public:
  static constexpr int kId = 3;

  explicit TrimModelStateView(FunctionBlockManager* blocks) : AbstractStateView(kId), m_blocks(blocks) {}

  // Seeds for both jaws from the tooth-detection service, handed to the
  // segmentation block (see ProposeSeedsForBothJaws in SeedProposal.h).
  void PredictionSeedPoint();
  // One jaw on the calling thread: fills `seeds` and sets `flag`; never throws.
  void AbstractPredictionSeedPoint(ArchType arch, std::map<std::string, CVector3d>& seeds, bool& flag);

 private:
  FunctionBlockManager* m_blocks;
};

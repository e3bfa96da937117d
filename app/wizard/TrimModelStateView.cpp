#include "wizard/TrimModelStateView.h"

#include "BlockCall.h"
#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "prepare/SplitTeethFB.h"
#include "wizard/SeedProposal.h"

void TrimModelStateView::PredictionSeedPoint() {
  WithBlock<SplitTeethFB>(m_blocks, FB_SPLIT_TEETH, [](SplitTeethFB& block) {
    ProposeSeedsForBothJaws(block, ToothDetectServiceUrl(), ToothDetectTimeoutMs());
  });
}

void TrimModelStateView::AbstractPredictionSeedPoint(ArchType arch, std::map<std::string, CVector3d>& seeds,
                                                     bool& flag) {
  flag = false;
  vtkSmartPointer<vtkPolyData> mesh;
  if (m_blocks && m_blocks->GetMolvraData())
    if (ArchObject* jaw = m_blocks->GetMolvraData()->GetMouthObject()->GetArchObject(arch))
      mesh = jaw->GetArchPolyData();
  JawSeedProposal job(arch, mesh, ToothDetectServiceUrl(), ToothDetectTimeoutMs());
  job.Render();
  job.Detect();
  job.Finish(seeds, flag);
}

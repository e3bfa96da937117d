#include "wizard/TrimModelStateView.h"

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "wizard/SeedProposal.h"

void TrimModelStateView::PredictionSeedPoint() {
  // The segmentation block's progress and seed operations come with its own
  // work; until then the proposal runs per jaw only.
  qCInfo(lcPlaceholder, "TrimModelStateView::PredictionSeedPoint waits for the segmentation block's seed operations");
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

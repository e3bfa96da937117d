/*
 * Gives tooth entries their own transform and copies key stages so that source and copy can change
 * separately; a copied matrix is concatenated onto a fresh identity transform, which leaves it
 * unchanged.
 */
#include "plan/NodeStru.h"

ToothNodeInfo::ToothNodeInfo() : transform(vtkSmartPointer<vtkTransform>::New()) { transform->PostMultiply(); }

void NodeStru::DeepCopy(const NodeStru& source) {
  step = source.step;
  teeth.clear();
  for (const auto& [id, info] : source.teeth) {
    ToothNodeInfo copy;
    copy.toothId = info.toothId;
    copy.isPullOut = info.isPullOut;
    copy.posPace = info.posPace;
    copy.degreePace = info.degreePace;
    if (info.transform) copy.transform->Concatenate(info.transform->GetMatrix());
    copy.transform->Update();
    teeth[id] = copy;
  }
}

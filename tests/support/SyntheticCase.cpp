#include "tests/support/SyntheticCase.h"

#include <vtkNew.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {

void BuildSyntheticCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                        const SyntheticCaseOptions& options) {
  std::vector<ToothID> teeth = options.teeth;
  if (teeth.empty()) {
    for (ToothID id = 3; id <= 14; ++id) teeth.push_back(id);
    for (ToothID id = 19; id <= 30; ++id) teeth.push_back(id);
  }
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws

  MouthObject* mouth = data.GetMouthObject();
  const bool present[2] = {options.upper, options.lower};
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!present[arch]) continue;
    SyntheticJaw jaw = MakeSyntheticJaw(options.jawTriangles, arch);
    ArchObject* archObject = mouth->GetArchObject(arch);
    archObject->SetArchPolyData(jaw.mesh);
    archObject->SetArchExist(true);
    archObject->GetArchTransform()->Translate(0.5 * (arch + 1), 0, -0.25 * (arch + 1));
    archObject->GetArchTransform()->Update();

    for (ToothID id : teeth) {
      if (GetArchTypeOfTooth(id) != arch) continue;
      SyntheticTooth synthetic = MakeSyntheticTooth(CrownShapeOfTooth(id), options.toothResolution);
      auto found = jaw.teeth.find(id);
      if (found != jaw.teeth.end()) synthetic = found->second;
      ToothObject* tooth = mouth->CreateToothObject(id);
      tooth->SetToothPolyData(synthetic.solid);
      tooth->SetCrownPolyData(synthetic.crown);
      tooth->SetBoundaryLine(synthetic.boundary);
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(synthetic.origin, synthetic.axis1, synthetic.axis2, synthetic.axis3);
      frame->SetEdgePoint(synthetic.tip);
      frame->SetRootPoint(synthetic.rootApex);
      frame->Translate(0.1 * (id % 5), -0.05 * (id % 3), 0.02 * id);
      vtkNew<vtkTransform> placement;
      placement->Translate(0.3 * (id % 4), 0.2 * (id % 3), -0.1 * (id % 2));
      placement->RotateZ(id % 6);
      frame->SetMatrix(placement->GetMatrix());
      frame->UpdateTransform();
      tooth->SetToothType(id % 7 == 0 ? 2 : (id % 11 == 0 ? 3 : 1));

      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      feature->SetIsToothLongAxisExist(true);
      feature->SetFAPoint(synthetic.faPoint);
      feature->SetToothFACCDirection(synthetic.axis3 * options.faccLength);
      feature->SetToothEdgeDirection(synthetic.axis1);
      feature->SetToothEdgeMiddlePoint(synthetic.tip);
      const CVector3d ends[2] = {synthetic.tip - synthetic.axis1, synthetic.tip + synthetic.axis1};
      feature->SetEdgeLineTwoEndPoints(ends);
      const CVector3d points[3] = {synthetic.faPoint, synthetic.faUpPoint, synthetic.tip};
      feature->SetPoint(points);
      feature->SetFeaturePolyData(synthetic.boundary);
    }
  }
}

}  // namespace molvra::test

/*
 * Lays out rows of single synthetic teeth and stores their meshes, frames and feature points in
 * the case model. The case is loaded first, then the arches are flagged, then each tooth is posed
 * and recorded. Lower teeth take their place along x from the upper slot they oppose, so both rows
 * share one spacing.
 */
#include "tests/support/PonticJaws.h"

#include <algorithm>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {

namespace {

// The upper position standing over a tooth of either jaw.
ToothID UpperSlot(ToothID id) { return id <= 16 ? id : 33 - id; }

double SlotCentre(ToothID upper, double spacing) {
  // x = 0 is the outer side of tooth 1. Each step adds half of one crown, the gap and half of the
  // next, whether or not those teeth are present.
  double x = CrownShapeOfTooth(1).halfWidth;
  for (ToothID id = 1; id < upper; ++id)
    x += CrownShapeOfTooth(id).halfWidth + spacing + CrownShapeOfTooth(id + 1).halfWidth;
  return x;
}

}  // namespace

void BuildPonticJaws(MolvraData& data, const std::string& folder, const PonticJawsOptions& options) {
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId("pontics");
  data.LoadData();
  MouthObject* mouth = data.GetMouthObject();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const bool any = std::any_of(options.teeth.begin(), options.teeth.end(),
                                 [arch](ToothID id) { return GetArchTypeOfTooth(id) == arch; });
    mouth->GetArchObject(arch)->SetArchExist(any);
  }
  for (ToothID id : options.teeth) {
    const ArchType arch = GetArchTypeOfTooth(id);
    const CrownShape shape = CrownShapeOfTooth(id);
    const CrownShape upper = CrownShapeOfTooth(UpperSlot(id));
    // Eigen's comma initialiser fills row by row. Axis 2 goes to +z in both jaws and axis 3 to -y
    // or +y, so axis 1 has to flip for the lower jaw to keep a proper rotation.
    ToothPose pose;
    // Columns: where the tooth's own axes 1, 2, 3 go.
    if (arch == kUpperArch)
      pose.rotation << 1, 0, 0, 0, 0, -1, 0, 1, 0;
    else
      pose.rotation << -1, 0, 0, 0, 0, 1, 0, 1, 0;
    // Upper gum lines lie at y = 0. With upper height 10, lower height 8 and bite -3 the lower gum
    // line is at -21 and its tip at -13, 3 short of the upper tip at -10.
    const double gum = arch == kUpperArch ? 0.0 : -upper.height + options.bite - shape.height;
    pose.translation = Eigen::Vector3d(SlotCentre(UpperSlot(id), options.spacing), gum, 0.0);
    const SyntheticTooth synthetic = MakeSyntheticTooth(shape, options.resolution, pose);

    ToothObject* tooth = mouth->CreateToothObject(id);
    tooth->SetToothPolyData(synthetic.solid);
    tooth->SetCrownPolyData(synthetic.crown);
    tooth->SetBoundaryLine(synthetic.boundary);
    tooth->SetToothType(1);
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    frame->SetFrame(synthetic.origin, synthetic.axis1, synthetic.axis2, synthetic.axis3);
    frame->SetEdgePoint(synthetic.tip);
    frame->SetRootPoint(synthetic.rootApex);
    frame->UpdateTransform();

    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    feature->SetIsToothLongAxisExist(true);
    feature->SetFAPoint(synthetic.faPoint);
    feature->SetToothFACCDirection(synthetic.axis3);
    feature->SetToothEdgeDirection(synthetic.axis1);
    feature->SetToothEdgeMiddlePoint(synthetic.tip);
    const CVector3d points[3] = {synthetic.tip, synthetic.origin + synthetic.axis2 * shape.facialDepth,
                                 synthetic.origin - synthetic.axis2 * shape.lingualDepth};
    feature->SetPoint(points);
  }
}

}  // namespace molvra::test

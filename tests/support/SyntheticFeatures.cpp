/*
 * Makes a posed synthetic crown and installs it as a tooth of a case. MakeFeatureCrown builds the
 * pose (scale, rotation, offset) from the tooth's id; AddFeatureTooth then takes such a crown and
 * hands its mesh, border, axes and landmarks to a new tooth object in the matching jaw.
 */
#include "tests/support/SyntheticFeatures.h"

#include <cmath>

#include <Eigen/Geometry>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"

namespace molvra::test {

SyntheticTooth MakeFeatureCrown(ToothID id, int resolution, double scale) {
  const bool upper = GetArchTypeOfTooth(id) == kUpperArch;
  ToothPose pose;
  pose.scale = Eigen::Vector3d::Constant(scale);
  // Local z (long axis) onto -y for the upper jaw, +y for the lower one.
  const Eigen::Matrix3d toCase = Eigen::AngleAxisd(upper ? M_PI / 2 : -M_PI / 2, Eigen::Vector3d::UnitX()).matrix();
  const Eigen::Matrix3d tilt = Eigen::AngleAxisd(12.0 * M_PI / 180.0, Eigen::Vector3d::UnitZ()).matrix();
  // The right factor acts first: the crown is laid along the case's y axis, then leaned about its
  // z axis. An upper long axis goes from (0, 0, 1) to (0, -1, 0) to about (0.21, -0.98, 0).
  pose.rotation = tilt * toCase;
  pose.translation = Eigen::Vector3d(3.0 + 0.5 * (id % 7), upper ? 4.0 : -4.0, 1.5);
  return MakeSyntheticTooth(CrownShapeOfTooth(id), resolution, pose);
}

ToothObject* AddFeatureTooth(MolvraData& data, ToothID id, const SyntheticTooth& crown) {
  MouthObject* mouth = data.GetMouthObject();
  ArchObject* arch = mouth->GetArchObject(GetArchTypeOfTooth(id));
  if (!arch) return nullptr;
  arch->SetArchExist(true);
  ToothObject* tooth = mouth->CreateToothObject(id);
  if (!tooth) return nullptr;
  tooth->SetToothPolyData(crown.crown);
  tooth->SetCrownPolyData(crown.crown);
  tooth->SetBoundaryLine(crown.boundary);
  tooth->GetCoordinateSystem()->SetFrame(crown.origin, crown.axis1, crown.axis2, crown.axis3);
  tooth->GetCoordinateSystem()->SetEdgePoint(crown.tip);
  tooth->GetCoordinateSystem()->SetRootPoint(crown.rootApex);
  tooth->GetToothActor()->VisibilityOn();
  return tooth;
}

}  // namespace molvra::test

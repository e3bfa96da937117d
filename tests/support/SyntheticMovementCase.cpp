#include "tests/support/SyntheticMovementCase.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <vtkPolyData.h>

#include "arch/DentalArchObject.h"
#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "tests/support/SyntheticTeeth.h"

namespace fs = std::filesystem;

namespace molvra::test {

namespace {

constexpr double kToothScale = 0.6;
constexpr double kToothLift = 4.0;  // frame origins above (upper) or below (lower) the plane

// Position 0-15 of the tooth along its jaw's arch, from the first control
// point. The patient faces +y with the crowns of the upper jaw toward -z, so
// the patient's right is +x: the upper arch starts on the left (FDI 28), the
// lower one on the right (FDI 48). Axis 1 then points mesially in quadrants
// 1 and 3 and distally in 2 and 4, as the quadrant reversal expects.
int ArchPosition(ToothID id) { return id <= 16 ? 16 - id : 32 - id; }

void WriteVector(std::ostream& out, const CVector3d& v) {
  for (int k = 0; k < 3; ++k) CBinaryStream::WriteDouble(out, v[k]);
}

}  // namespace

std::vector<CVector3d> MovementCaseArchPoints(ArchType arch, const CVector3d& planeOrigin) {
  std::vector<CVector3d> points;
  for (int k = 0; k < 7; ++k) {
    const double x = -40.0 + 80.0 * k / 6.0;
    points.push_back(planeOrigin + CVector3d(arch == kUpperArch ? x : -x, -0.02 * x * x, 0));
  }
  return points;
}

std::map<int, CVector3d> MovementCaseKeyPoints(const CVector3d& fa, const CVector3d& mesial, const CVector3d& labial) {
  const CVector3d centre = fa - labial, tongue = fa - labial * 2.0;
  return {{1, centre + mesial * 1.5},
          {2, centre - mesial * 1.5},
          {3, fa},
          {4, tongue},
          {5, fa + mesial * 1.2},
          {6, tongue + mesial * 1.2},
          {7, fa - mesial * 1.2},
          {8, tongue - mesial * 1.2}};
}

void WriteOcclusalPlaneFile(const std::string& caseFolder, const CVector3d& normal, const CVector3d& origin) {
  fs::create_directories(fs::u8path(caseFolder + "UserDataInfo"));
  SafeFileWriter writer(caseFolder + OcclusalPlaneData::kFileName);
  std::ostream& out = writer.Stream();
  CBinaryStream::WriteInt32(out, 7);
  CBinaryStream::WriteInt32(out, OcclusalPlaneData::kMarkerLayout2);
  const CVector3d second = normal.CrossVector(CVector3d(1, 0, 0)).Length() > 1e-6
                               ? normal.CrossVector(CVector3d(1, 0, 0)).UnitVector()
                               : normal.CrossVector(CVector3d(0, 1, 0)).UnitVector();
  WriteVector(out, normal);
  WriteVector(out, second);
  WriteVector(out, second.CrossVector(normal));
  WriteVector(out, origin);
  writer.Commit();
}

void BuildMovementCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                       const MovementCaseOptions& options) {
  std::vector<ToothID> teeth = options.teeth;
  if (teeth.empty())
    for (ToothID id = 1; id <= 32; ++id) teeth.push_back(id);
  const std::string work = folder.back() == '/' ? folder : folder + "/";
  data.SetWorkPath(work);
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws

  MouthObject* mouth = data.GetMouthObject();
  WriteOcclusalPlaneFile(mouth->GetPatientPath(true), options.planeNormal, options.planeOrigin);
  mouth->LoadOcclusalPlaneData();
  OcclusalPlaneData* plane = mouth->GetOcclusalPlaneData();

  const bool present[2] = {options.upper, options.lower};
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!present[arch]) continue;
    ArchObject* archObject = mouth->GetArchObject(arch);
    archObject->SetArchExist(true);
    DentalArchObject* dental = archObject->GetDentalArchObject();
    dental->SetOcclusalPlaneData(plane);
    // The teeth are placed along a scratch arch of the same points, so that
    // the case may have no curve at all.
    ArchObject scratchJaw(arch);
    DentalArchObject* scratch = scratchJaw.GetDentalArchObject();
    scratch->SetOcclusalPlaneData(plane);
    scratch->SetDentalArchPoints(MovementCaseArchPoints(arch, options.planeOrigin));
    vtkSmartPointer<vtkPolyData> curve = scratch->GetArchCurve(false);
    CVector3d n = options.planeNormal.UnitVector();
    if (arch == kUpperArch) n = -n;

    for (ToothID id : teeth) {
      if (GetArchTypeOfTooth(id) != arch) continue;
      const vtkIdType sample = 15 + (curve->GetNumberOfPoints() - 31) * ArchPosition(id) / 15;
      const CVector3d onCurve(curve->GetPoint(sample));
      // Gum line on the root side of the plane, the crown reaching toward it.
      const CVector3d origin = onCurve - n * kToothLift;
      // The frame the angle measure builds: x against the arch direction at
      // the projected origin, z the normal.
      CVector3d t = -scratch->GetArchDirectionAtPoint(origin, false);
      const CVector3d e = n.CrossVector(t).UnitVector();
      t = e.CrossVector(n).UnitVector();

      ToothPose pose;
      pose.scale = Eigen::Vector3d::Constant(kToothScale);
      pose.rotation.col(0) = t.AsEigen();
      pose.rotation.col(1) = e.AsEigen();
      pose.rotation.col(2) = n.AsEigen();
      pose.translation = origin.AsEigen();
      SyntheticTooth synthetic = MakeSyntheticTooth(CrownShapeOfTooth(id), options.toothResolution, pose);

      ToothObject* tooth = mouth->CreateToothObject(id);
      tooth->SetToothPolyData(synthetic.solid);
      tooth->SetCrownPolyData(synthetic.crown);
      tooth->SetBoundaryLine(synthetic.boundary);
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(origin, t, e, n);
      frame->SetEdgePoint(synthetic.tip);
      frame->SetRootPoint(synthetic.rootApex);
      frame->ResetTransform();
      frame->UpdateTransform();
      auto type = options.toothTypes.find(id);
      tooth->SetToothType(type == options.toothTypes.end() ? 0 : type->second);

      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      feature->SetIsToothLongAxisExist(true);
      feature->SetFAPoint(synthetic.faPoint);
      feature->SetToothFACCDirection(n);
      // -edge maps onto (1, 0, 0) of the angle frame for upper teeth and
      // onto (-1, 0, 0) for lower ones: rotation 0.
      feature->SetToothEdgeDirection(arch == kUpperArch ? -t : t);
      feature->SetToothEdgeMiddlePoint(synthetic.tip);
      const CVector3d ends[2] = {synthetic.tip - t, synthetic.tip + t};
      feature->SetEdgeLineTwoEndPoints(ends);
      const CVector3d points[3] = {synthetic.faPoint, synthetic.faUpPoint, synthetic.tip};
      feature->SetPoint(points);
      if (options.keyPoints) {
        const CVector3d middle(curve->GetPoint(curve->GetNumberOfPoints() / 2));
        const CVector3d mesial = t.DotVector(middle - origin) >= 0 ? t : -t;
        CVector3d inside;
        for (const CVector3d& p : MovementCaseArchPoints(arch, options.planeOrigin)) inside = inside + p / 7.0;
        const CVector3d labial = e.DotVector(origin - inside) >= 0 ? e : -e;
        feature->SetKeyPoints(MovementCaseKeyPoints(synthetic.faPoint, mesial, labial));
      }
      dental->SetTooth(id, tooth);
    }
    if (options.archControlPoints) {
      dental->SetDentalArchPoints(MovementCaseArchPoints(arch, options.planeOrigin));
      if (options.referenceCurve) dental->FreezeReferenceCurve();
    }
  }
}

}  // namespace molvra::test

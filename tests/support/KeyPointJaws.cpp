/*
 * Builds a case from generated crowns whose key points are known, and measures found key points
 * against them. BuildKeyPointJaws takes the generator's points, directions and meshes through
 * Turned, stores deliberately inexact tooth frames, and returns the exact key points as truth.
 * CompareKeyPoints matches a result to that truth by tooth ID and key-point type and pools the
 * distances by tooth position, which Mean and Percentile95 then summarise.
 */
#include "tests/support/KeyPointJaws.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <random>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/DentalJaws.h"

namespace molvra::test {

namespace {

// The generator's mouth frame (x toward the patient's left, y up, z toward
// the lips) in this case's (incisors toward +y, the upper jaw at +z, the
// patient's right at +x).
CVector3d Turned(const CVector3d& p) { return CVector3d(-p[0], p[2], p[1]); }

// Turned negates x and swaps y and z, which is a proper rotation (determinant +1), so the copied
// triangles keep their winding and still face outward.
vtkSmartPointer<vtkPolyData> TurnedMesh(vtkPolyData* mesh) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  // vtkPoints stores floats by default; doubles keep the mesh in step with the truth points, which
  // are turned in double precision.
  points->SetDataTypeToDouble();
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
    points->InsertNextPoint(Turned(CVector3d(mesh->GetPoint(i))).Data());
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(mesh);
  out->SetPoints(points);
  return out;
}

}  // namespace

KeyPointTruth BuildKeyPointJaws(MolvraData& data, const std::string& folder, const std::string& caseId,
                                const KeyPointJawsOptions& options) {
  // The folder must not be empty, since its last character is read. Path and case ID are set
  // before LoadData, which works from them.
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws
  MouthObject* mouth = data.GetMouthObject();
  KeyPointTruth truth;
  const bool present[2] = {options.upper, options.lower};
  // One random stream serves both jaws in turn, so leaving out the upper jaw changes the frame
  // errors drawn for the lower teeth, but not their crowns or truth.
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> spread(-1.0, 1.0);
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    if (!present[jaw]) continue;
    DentalJawOptions jawOptions;
    jawOptions.arch = jaw == kUpperArch ? 0 : 1;
    jawOptions.crowded = false;
    jawOptions.levelRims = true;
    jawOptions.rings = options.rings;
    jawOptions.segments = options.segments;
    const DentalJaw generated = MakeDentalJaw(jawOptions);
    vtkNew<vtkAppendPolyData> jawMesh;
    for (const DentalTooth& t : generated.teeth) {
      const int quadrant = t.fdi / 10;
      // Mesial points towards the midline on both sides, so it is reversed in quadrants 2 and 4 to
      // make axis 1 run one way along the whole arch. FDI 21 gives quadrant 2 and is reversed; FDI
      // 36 gives 3 and is not.
      const bool mesialFirst = quadrant == 1 || quadrant == 3;
      const CVector3d a1 = Turned(mesialFirst ? t.mesial : t.mesial * -1.0), facial = Turned(t.facial);
      const CVector3d a3 = Turned(t.occlusal), origin = Turned(t.origin);
      ToothObject* tooth = mouth->CreateToothObject(t.id);
      auto placed = TurnedMesh(t.crown);
      tooth->SetToothPolyData(placed);
      tooth->SetCrownPolyData(placed);
      tooth->SetBoundaryLine(TurnedMesh(t.gumLine));
      // The frame the case stores: the crown's axes slightly off.
      vtkNew<vtkTransform> turn;
      const CVector3d axis(spread(random), spread(random), spread(random));
      // The angle lies between -frameTurn and +frameTurn: a draw of -0.5 at the default 4 turns by
      // -2 degrees. A drawn axis of almost no length has no usable direction, so the third axis
      // replaces it.
      turn->RotateWXYZ(options.frameTurn * spread(random), (axis.Length() > 1e-6 ? axis : CVector3d(0, 0, 1)).Data());
      // One rotation is applied to all three axes, so the angles between them are kept.
      const auto turned = [&](const CVector3d& v) { return CVector3d(turn->TransformVector(v.Data())); };
      const CVector3d shift = CVector3d(spread(random), spread(random), spread(random)) * options.frameShift;
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(origin + shift, turned(a1), turned(facial), turned(a3));
      const CVector3d tip = Turned(t.tip);
      frame->SetEdgePoint(tip);
      frame->SetRootPoint(Turned(t.rootApex));
      frame->UpdateTransform();
      tooth->SetToothType(1);
      // Only the frame is perturbed. The feature record, like the edge and root points above,
      // takes the exact crown geometry.
      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      feature->SetIsToothLongAxisExist(true);
      const CVector3d fa = Turned(t.faPoint);
      feature->SetFAPoint(fa);
      feature->SetToothFACCDirection(a3);
      feature->SetToothEdgeDirection(a1);
      feature->SetToothEdgeMiddlePoint(tip);
      // The FA point, a second point one step from it along the exact third axis, and the crown
      // tip.
      const CVector3d points[3] = {fa, fa + a3, tip};
      feature->SetPoint(points);
      for (const auto& [type, p] : t.keyPoints) truth.points[t.id][type] = Turned(p);
      jawMesh->AddInputData(placed);
    }
    // The joined mesh exists only once the filter has run, so this comes before GetOutput.
    jawMesh->Update();
    ArchObject* archObject = mouth->GetArchObject(jaw);
    archObject->SetArchPolyData(jawMesh->GetOutput());
    archObject->SetArchExist(true);
  }
  return truth;
}

// A position outside 1 to 7 gives an empty string, not null, so the result can be printed
// directly.
const char* ToothTypeName(int position) {
  static const char* names[7] = {"central incisor", "lateral incisor", "canine",      "first premolar",
                                 "second premolar", "first molar",     "second molar"};
  return position >= 1 && position <= 7 ? names[position - 1] : "";
}

double KeyPointErrors::Mean(int position) const {
  const auto found = byPosition.find(position);
  if (found == byPosition.end() || found->second.empty()) return 0;
  // The early return keeps the division below from a zero count. A mean of 0 may thus stand for
  // exact hits or for no distances at all.
  double sum = 0;
  for (double d : found->second) sum += d;
  return sum / static_cast<double>(found->second.size());
}

double KeyPointErrors::Percentile95(int position) const {
  const auto found = byPosition.find(position);
  if (found == byPosition.end() || found->second.empty()) return 0;
  // Sorts a copy, as the method is const and the stored distances keep their order.
  std::vector<double> sorted = found->second;
  std::sort(sorted.begin(), sorted.end());
  // Ranks count from 1: 10 distances give ceil(9.5) = 10, hence index 9, the largest.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

KeyPointErrors CompareKeyPoints(const KeyPointTruth& truth, const std::map<ToothID, std::map<int, CVector3d>>& found) {
  KeyPointErrors errors;
  for (const auto& [id, typed] : truth.points) {
    // The last FDI digit pools both sides and both jaws: 16, 26, 36 and 46 all count as position
    // 6.
    const int position = ToothIDToFDI(id) % 10;
    const auto tooth = found.find(id);
    for (const auto& [type, p] : typed) {
      // The loop runs over the truth, so a found point without a true counterpart is ignored,
      // while a true point without a found one counts as missing and adds no distance.
      if (tooth == found.end() || !tooth->second.count(type)) {
        ++errors.missing;
        continue;
      }
      errors.byPosition[position].push_back((tooth->second.at(type) - p).Length());
    }
  }
  return errors;
}

}  // namespace molvra::test

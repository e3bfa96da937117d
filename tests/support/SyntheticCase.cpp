/*
 * Fills a case model with synthetic jaws and teeth, turning everything through one optional
 * rotation on the way. For each wanted arch the jaw mesh and arch transform are set first, then
 * its listed teeth are created with meshes, frame, placement, type and features. Offsets, angles
 * and types are computed from the tooth number, so repeated runs give the same case and a test can
 * work out the expected values.
 */
#include "tests/support/SyntheticCase.h"

#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {

namespace {

// The options' rotation, or none.
struct Frame {
  // Any row count other than 9 leaves the identity in place and `used` false, so Vector and Mesh
  // hand back their input.
  explicit Frame(const std::vector<double>& rows) {
    if (rows.size() != 9) return;
    used = true;
    for (int i = 0; i < 9; ++i) r[i] = rows[i];
  }
  // There is no translation, so the same product serves both positions and directions.
  CVector3d Vector(const CVector3d& v) const {
    if (!used) return v;
    return CVector3d(r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
                     r[6] * v[0] + r[7] * v[1] + r[8] * v[2]);
  }
  vtkSmartPointer<vtkPolyData> Mesh(vtkPolyData* mesh) const {
    // Without a rotation the caller gets the same mesh object, not a copy; a null mesh stays null.
    if (!used || !mesh) return mesh;
    vtkNew<vtkMatrix4x4> m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m->SetElement(i, j, r[3 * i + j]);
    vtkNew<vtkTransform> t;
    t->SetMatrix(m);
    vtkNew<vtkTransformFilter> filter;
    filter->SetInputData(mesh);
    filter->SetTransform(t);
    filter->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    // The copy detaches the result from the filter, which is destroyed on return.
    out->DeepCopy(filter->GetPolyDataOutput());
    return out;
  }
  bool used = false;
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

}  // namespace

void BuildSyntheticCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                        const SyntheticCaseOptions& options) {
  // Copied because the defaults may be filled in, while the options are const.
  std::vector<ToothID> teeth = options.teeth;
  if (teeth.empty()) {
    for (ToothID id = 3; id <= 14; ++id) teeth.push_back(id);
    for (ToothID id = 19; id <= 30; ++id) teeth.push_back(id);
  }
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws

  MouthObject* mouth = data.GetMouthObject();
  const Frame f(options.frame);
  const bool present[2] = {options.upper, options.lower};
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!present[arch]) continue;
    SyntheticJaw jaw = MakeSyntheticJaw(options.jawTriangles, arch);
    ArchObject* archObject = mouth->GetArchObject(arch);
    archObject->SetArchPolyData(f.Mesh(jaw.mesh));
    archObject->SetArchExist(true);
    // The offset grows with the arch index: (0.5, 0, -0.25) for the upper jaw and (1, 0, -0.5) for
    // the lower, before the rotation. The two jaws therefore never share a transform.
    archObject->GetArchTransform()->Translate(f.Vector(CVector3d(0.5 * (arch + 1), 0, -0.25 * (arch + 1))).Data());
    archObject->GetArchTransform()->Update();

    for (ToothID id : teeth) {
      if (GetArchTypeOfTooth(id) != arch) continue;
      // A stand-alone tooth in the default pose serves as fallback; a tooth the jaw already
      // contains replaces it, so that mesh and frame agree with the jaw surface.
      SyntheticTooth synthetic = MakeSyntheticTooth(CrownShapeOfTooth(id), options.toothResolution);
      auto found = jaw.teeth.find(id);
      if (found != jaw.teeth.end()) synthetic = found->second;
      ToothObject* tooth = mouth->CreateToothObject(id);
      synthetic.solid = f.Mesh(synthetic.solid);
      synthetic.crown = f.Mesh(synthetic.crown);
      synthetic.boundary = f.Mesh(synthetic.boundary);
      // Positions and directions must be turned along with the meshes before anything is stored,
      // since the frame and the feature record below both read them.
      for (CVector3d* p : {&synthetic.origin, &synthetic.axis1, &synthetic.axis2, &synthetic.axis3, &synthetic.tip,
                           &synthetic.rootApex, &synthetic.faPoint, &synthetic.faUpPoint})
        *p = f.Vector(*p);
      tooth->SetToothPolyData(synthetic.solid);
      tooth->SetCrownPolyData(synthetic.crown);
      tooth->SetBoundaryLine(synthetic.boundary);
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(synthetic.origin, synthetic.axis1, synthetic.axis2, synthetic.axis3);
      frame->SetEdgePoint(synthetic.tip);
      frame->SetRootPoint(synthetic.rootApex);
      // Tooth 8 gets (0.3, -0.1, 0.16): 8 % 5 = 3, 8 % 3 = 2 and 0.02 * 8. The offset is given in
      // the generator's frame and then rotated like the rest.
      const CVector3d shift = f.Vector(CVector3d(0.1 * (id % 5), -0.05 * (id % 3), 0.02 * id));
      frame->Translate(shift[0], shift[1], shift[2]);
      vtkNew<vtkTransform> placement;
      placement->Translate(f.Vector(CVector3d(0.3 * (id % 4), 0.2 * (id % 3), -0.1 * (id % 2))).Data());
      // vtkTransform pre-multiplies by default, so points are rotated first and translated second.
      // Tooth 8 turns by 2 degrees about the generator's z axis and then moves by 0.4 along its y.
      placement->RotateWXYZ(id % 6, f.Vector(CVector3d(0, 0, 1)).Data());
      frame->SetMatrix(placement->GetMatrix());
      frame->UpdateTransform();
      // Multiples of 7 get type 2 and multiples of 11 type 3. Among the default teeth that is 7,
      // 14, 21 and 28, then 11 and 22; the others get type 1.
      tooth->SetToothType(id % 7 == 0 ? 2 : (id % 11 == 0 ? 3 : 1));

      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      feature->SetIsToothLongAxisExist(true);
      feature->SetFAPoint(synthetic.faPoint);
      // Scaled on purpose by the option, so the stored direction has unit length only if
      // faccLength is 1.
      feature->SetToothFACCDirection(synthetic.axis3 * options.faccLength);
      feature->SetToothEdgeDirection(synthetic.axis1);
      feature->SetToothEdgeMiddlePoint(synthetic.tip);
      const CVector3d ends[2] = {synthetic.tip - synthetic.axis1, synthetic.tip + synthetic.axis1};
      feature->SetEdgeLineTwoEndPoints(ends);
      // The order is FA point, upper FA point, tip; readers address these by index.
      const CVector3d points[3] = {synthetic.faPoint, synthetic.faUpPoint, synthetic.tip};
      feature->SetPoint(points);
      feature->SetFeaturePolyData(synthetic.boundary);
    }
  }
}

}  // namespace molvra::test

/*
 * Sets up two treatment plans on a synthetic case and gives tests the means to place teeth and
 * turn placements into plans. A plan node records the teeth as they stand, so the helpers first
 * set a tooth's frame matrix and then add a node; stages are generated once the nodes are there.
 * The matrix helpers read placements back for comparison.
 */
#include "plan/tests/PlanFixture.h"

#include <cmath>

#include <Eigen/Geometry>
#include <vtkNew.h>

#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace plan_test {

std::vector<ToothID> UpperTeeth() {
  std::vector<ToothID> teeth;
  for (ToothID id = 2; id <= 16; ++id)
    if (id != kMissingTooth) teeth.push_back(id);
  return teeth;
}

std::vector<ToothID> LowerTeeth() { return {22, 23, 24, 25, 26}; }

std::array<double, 16> Elements(vtkMatrix4x4* m) {
  std::array<double, 16> e{};
  for (int k = 0; k < 16; ++k) e[k] = m->GetElement(k / 4, k % 4);
  return e;
}

CVector3d Placed(vtkMatrix4x4* m, const CVector3d& local) {
  const double in[4] = {local[0], local[1], local[2], 1.0};
  double out[4];
  m->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

double TurnBetween(vtkMatrix4x4* a, vtkMatrix4x4* b) {
  Eigen::Matrix3d ra, rb;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      ra(i, j) = a->GetElement(i, j);
      rb(i, j) = b->GetElement(i, j);
    }
  // A rotation's inverse is its transpose, so this product is the turn that leads from a to b;
  // translations play no part.
  const Eigen::AngleAxisd turn(Eigen::Quaterniond(rb * ra.transpose()).normalized());
  return turn.angle() * 180.0 / M_PI;
}

void MakeShiftPlan(TreatmentPlanObject& plan, ToothObject* tooth, double mm) {
  plan.ResetPlan();
  plan.AddNode();
  CoordinateSystem* frame = tooth->GetCoordinateSystem();
  vtkNew<vtkMatrix4x4> start, shifted;
  // The values are copied, so the first placement can still be put back after the frame has taken
  // the shifted one.
  start->DeepCopy(frame->GetMatrix());
  shifted->DeepCopy(start);
  shifted->SetElement(0, 3, shifted->GetElement(0, 3) + mm);
  frame->SetMatrix(shifted);
  plan.AddNode();
  frame->SetMatrix(start);
  // A failed assertion leaves only this function, so a caller that goes on to use the plan has to
  // check HasFatalFailure itself.
  ASSERT_TRUE(plan.GenerateStages());
  ASSERT_GT(plan.GetStepNum(), 0);
}

void PlanTest::SetUp() {
  root = molvra::test::MakeTempDir("plan");
  molvra::test::MovementCaseOptions options;
  options.teeth = UpperTeeth();
  for (ToothID id : LowerTeeth()) options.teeth.push_back(id);
  molvra::test::BuildMovementCase(data, root, "case_plan", options);
  mouth = data.GetMouthObject();
  upper = std::make_unique<TreatmentPlanObject>(kUpperArch);
  lower = std::make_unique<TreatmentPlanObject>(kLowerArch);
  for (TreatmentPlanObject* p : {upper.get(), lower.get()}) {
    p->SetData(&data, mouth);
    p->SetIsLocal(true);
    p->ResetPlan();
    p->SetArchVisible(kBothArch);
  }
}

void PlanTest::TearDown() {
  // The plans were given pointers to the data and the mouth, so they go first.
  upper.reset();
  lower.reset();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

vtkSmartPointer<vtkTransform> PlanTest::Moved(ToothID id, const ToothMotion& motion) {
  const CVector3d c = Placed(FrameMatrix(id), Centre(id));
  auto t = vtkSmartPointer<vtkTransform>::New();
  // With post-multiplication each further step acts after the tooth's placement, in the mouth's
  // axes rather than the tooth's own.
  t->PostMultiply();
  t->Concatenate(FrameMatrix(id));
  if (motion.degrees != 0.0) {
    // Shifting the centre to the origin and back keeps it in place during the turn: a centre at
    // (10, 0, 0) is still there after 90 degrees about z.
    t->Translate(-c[0], -c[1], -c[2]);
    t->RotateWXYZ(motion.degrees, motion.axis[0], motion.axis[1], motion.axis[2]);
    t->Translate(c[0], c[1], c[2]);
  }
  t->Translate(motion.shift[0], motion.shift[1], motion.shift[2]);
  t->Update();
  return t;
}

void PlanTest::Move(ToothID id, const ToothMotion& motion) {
  vtkSmartPointer<vtkTransform> t = Moved(id, motion);
  Frame(id)->SetMatrix(t->GetMatrix());
}

// Motions add up, since each node starts from where the previous one left the teeth; an empty map
// records them unchanged. The teeth stay at the last node's placement.
void PlanTest::BuildPlan(TreatmentPlanObject& p, const std::vector<std::map<ToothID, ToothMotion>>& nodes) {
  for (const auto& motions : nodes) {
    for (const auto& [id, motion] : motions) Move(id, motion);
    p.AddNode();
  }
  ASSERT_TRUE(p.GenerateStages());
}

}  // namespace plan_test

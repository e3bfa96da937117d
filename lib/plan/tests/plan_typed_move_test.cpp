// Typed moves of a node edit, through the real move block.
#include <gtest/gtest.h>

#include <vector>

#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticMovementCase.h"

namespace {

// Checks that an amount typed as text into the plan block reaches the tooth through the real move
// block. Each test gets a scene with both blocks registered and opened on a synthetic case. The
// plan block takes the typed text, and the move block is then asked for the tooth's six movement
// components, so both must work on the same mouth.
class PlanTypedMoveTest : public ::testing::Test {
 protected:
  PlanTypedMoveTest() : scene("plantyped") {}
  void SetUp() override {
    move = scene.Register(new MoveToothFB);
    plan = scene.Register(new TreatmentPlanFB);
    scene.manager.SetOperateStep(16);
    molvra::test::BuildMovementCase(scene.data, scene.folder, "case_typed", molvra::test::MovementCaseOptions());
    // Fetched only once the case is built, since the tests reach teeth and move records through
    // this pointer.
    mouth = scene.data.GetMouthObject();
    move->InitFunctionBlock();
    move->OpenFunctionBlock();
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
  }
  std::vector<double> Numbers(int fdi) {
    double out[6] = {0, 0, 0, 0, 0, 0};
    move->CalculateToothTranslationComponents(FDIToToothID(fdi), out, nullptr, false);
    return std::vector<double>(out, out + 6);
  }

  molvra::test::BlockScene scene;
  MoveToothFB* move = nullptr;
  TreatmentPlanFB* plan = nullptr;
  MouthObject* mouth = nullptr;
};

TEST_F(PlanTypedMoveTest, TypedAmountsCountFromThePreviousNodeOrFromTheStart) {
  const int fdi = 11;
  const ToothID id = FDIToToothID(fdi);
  ASSERT_EQ(move->SelectSingleTooth(mouth->GetToothObject(id)->GetToothActor()), id);
  // The previous node's record: 1.2 mm on the second translation, 3 degrees
  // of tip (the record keeps torque before tip).
  SingleToothMoveInfo& previous = mouth->GetCurrentMoveInfoRef(id);
  // Written through a reference, so the amounts land in the mouth's own record.
  previous.values[1] = 1.2;
  previous.values[4] = 3.0;
  struct Row {
    const char* what;
    int type;
    bool rotation, fromPreviousNode;
    const char* text;
    int component;
    double expected;
  };
  // Each result replaces the last: after 1.2 + 0.5 = 1.7, the second row expects 0.5, not 2.2. Tip
  // is read at component 3 although the record holds it at index 4, hence 3.0 + 2 = 5.0.
  const std::vector<Row> rows = {
      {"translation from the previous node", TOOTH_MOVE_BUCCAL, false, true, "0.5", 1, 1.7},
      {"translation from the start", TOOTH_MOVE_BUCCAL, false, false, "0.5", 1, 0.5},
      {"tip from the previous node", TOOTH_MOVE_TIP, true, true, "2", 3, 5.0},
  };
  for (const Row& r : rows) {
    // The calls with "Current" in their name count from the start, the others from the previous
    // node.
    if (r.rotation && r.fromPreviousNode) plan->RotateToothWithInputDistance(fdi, r.type, r.text);
    if (r.rotation && !r.fromPreviousNode) plan->RotateToothWithCurrentInputDistance(fdi, r.type, r.text);
    if (!r.rotation && r.fromPreviousNode) plan->TranslateToothWithInputDistance(fdi, r.type, r.text);
    if (!r.rotation && !r.fromPreviousNode) plan->TranslateToothWithCurrentInputDistance(fdi, r.type, r.text);
    EXPECT_NEAR(Numbers(fdi)[r.component], r.expected, 0.01) << r.what;
  }
  // Taken after the rows, with tip at 5.0: a bad text read as zero would put it back to 3.0 and
  // show.
  const std::vector<double> before = Numbers(fdi);
  for (const char* text : {"abc", "", "1e999"}) {
    EXPECT_NO_THROW(plan->TranslateToothWithInputDistance(fdi, TOOTH_MOVE_BUCCAL, text)) << text;
    EXPECT_NO_THROW(plan->RotateToothWithInputDistance(fdi, TOOTH_MOVE_TIP, text)) << text;
  }
  const std::vector<double> after = Numbers(fdi);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(after[k], before[k], 1e-9) << k;
}

}  // namespace

// Automatic alignment from the running workbench: entering it with action 11
// regenerates the personal arches without moving a tooth, aligning from the
// arch panel moves both jaws as one undoable step and writes the placements,
// and leaving it puts the jaw transforms back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkTransform.h>

#include "ActionManager.h"
#include "BlockCall.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/TestOutput.h"
#include "workbench_fixture.h"

namespace {

namespace fs = std::filesystem;
using Pose = std::array<double, 16>;

Pose Elements(vtkMatrix4x4* m) {
  Pose out{};
  for (int k = 0; k < 16; ++k) out[k] = m->GetElement(k / 4, k % 4);
  return out;
}

double Apart(const Pose& a, const Pose& b) {
  double worst = 0;
  for (int k = 0; k < 16; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
  return worst;
}

class AiAlignWorkbenchTest : public WorkbenchFixture {
 protected:
  void SetUp() override {
    WorkbenchFixture::SetUp();
    ShowWindow();
    root_ = molvra::test::MakeTempDir("workbench-ai-align");
    manager_ = FunctionBlockManager::GetInstance();
    data_ = manager_->GetMolvraData();
    molvra::test::IdealArchOptions upper;
    upper.jaw = 0;
    upper.perturbed = true;
    upper.resolution = 12;
    molvra::test::IdealArchOptions lower = upper;
    lower.jaw = 1;
    lower.height = -1.0;
    arches_ = {molvra::test::BuildIdealArch(upper), molvra::test::BuildIdealArch(lower)};
    molvra::test::BuildIdealArchCase(*data_, root_ + "/case_ai_align", "case_ai_align", {&arches_[0], &arches_[1]});
    mouth_ = data_->GetMouthObject();
  }
  void TearDown() override {
    ActionManager::GetInstance()->GetAction(11)->setChecked(false);
    WorkbenchFixture::TearDown();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static void Spin() {
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  // Where the user sees each tooth: its own placement, then its jaw's.
  std::map<ToothID, Pose> WorldPoses() {
    std::map<ToothID, Pose> out;
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth_->GetToothObject(id)) {
        vtkNew<vtkMatrix4x4> world;
        vtkMatrix4x4::Multiply4x4(mouth_->GetArchObject(GetArchTypeOfTooth(id))->GetArchTransform()->GetMatrix(),
                                  tooth->GetCoordinateSystem()->GetTransform()->GetMatrix(), world);
        out[id] = Elements(world);
      }
    return out;
  }
  Pose JawPose(ArchType jaw) {
    vtkTransform* t = mouth_->GetArchObject(jaw)->GetArchTransform();
    t->Update();
    return Elements(t->GetMatrix());
  }
  fs::path PositionFile() const {
    return fs::u8path(root_ + "/case_ai_align/UserDataInfo/EnvironmentStateBeforeClose.dat");
  }

  std::string root_;
  FunctionBlockManager* manager_ = nullptr;
  MolvraData* data_ = nullptr;
  MouthObject* mouth_ = nullptr;
  std::vector<molvra::test::IdealArch> arches_;
};

TEST_F(AiAlignWorkbenchTest, EnteringAligningFromTheArchPanelAndLeaving) {
  // The jaws stand where an earlier jaw move put them.
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    vtkTransform* t = mouth_->GetArchObject(jaw)->GetArchTransform();
    t->Identity();
    t->Translate(jaw == kUpperArch ? 0.4 : -0.3, 0.2, jaw == kUpperArch ? 0.5 : 0.1);
    t->Update();
  }
  const Pose upperJaw = JawPose(kUpperArch), lowerJaw = JawPose(kLowerArch);
  const std::map<ToothID, Pose> scanned = WorldPoses();
  ActionManager::GetInstance()->GetAction(11)->setChecked(true);
  Spin();
  ASSERT_TRUE(manager_->IsOpenFunctionBlcok(FB_DENTAL_ARCH));
  for (const auto& [id, pose] : WorldPoses()) EXPECT_LT(Apart(pose, scanned.at(id)), 1e-9) << "tooth " << id;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    std::vector<CVector3d> points;
    data_->GetDentalArchObject(jaw)->GetDentalArchPoints(points);
    EXPECT_GE(points.size(), 4u) << "jaw " << jaw << " has its personal arch";
  }

  // Inside the mode the jaw transforms are folded into the teeth; this is the
  // state an undo of the alignment must come back to.
  mouth_->PushMovementInfo();
  std::error_code ec;
  fs::remove(PositionFile(), ec);
  WithBlock<DentalArchFB>(manager_, FB_DENTAL_ARCH,
                          [](DentalArchFB& b) { b.AlignTeethUsePersonalDentalArch(true, true); });
  Spin();
  const std::map<ToothID, Pose> aligned = WorldPoses();
  int moved = 0;
  for (const auto& [id, pose] : aligned) moved += Apart(pose, scanned.at(id)) > 1e-6;
  EXPECT_GT(moved, 10) << "both perturbed jaws are aligned";
  EXPECT_TRUE(fs::exists(PositionFile())) << "the aligned placements are written";

  // One step back undoes the whole alignment.
  mouth_->UndoMovement();
  int back = 0;
  for (const auto& [id, pose] : WorldPoses()) back += Apart(pose, scanned.at(id)) < 1e-6;
  EXPECT_EQ(back, static_cast<int>(scanned.size()));
  mouth_->RedoMovement();
  for (const auto& [id, pose] : WorldPoses()) EXPECT_LT(Apart(pose, aligned.at(id)), 1e-6) << "tooth " << id;

  ActionManager::GetInstance()->GetAction(11)->setChecked(false);
  Spin();
  EXPECT_FALSE(manager_->IsOpenFunctionBlcok(FB_DENTAL_ARCH));
  EXPECT_LT(Apart(JawPose(kUpperArch), upperJaw), 1e-9);
  EXPECT_LT(Apart(JawPose(kLowerArch), lowerJaw), 1e-9);
  // Leaving keeps what the alignment did to each tooth.
  for (const auto& [id, pose] : WorldPoses()) EXPECT_LT(Apart(pose, aligned.at(id)), 1e-6) << "tooth " << id;
}

}  // namespace

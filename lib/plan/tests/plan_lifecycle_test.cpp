// Plans opened, closed, reopened and deleted in one session with their IPR
// labels and attachments shown: what stays on the screen and on the disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <string>

#include <vtkActor.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyDataNormals.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanFile.h"
#include "plan/TreatmentPlanObject.h"
#include "plan/tests/PlanFixture.h"
#include "tests/support/BlockScene.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/SyntheticCase.h"

namespace {

namespace fs = std::filesystem;

constexpr ToothID kUpperTooth = 6;
constexpr ToothID kLowerTooth = 24;
constexpr ToothID kIprKey = 5;  // the pair 5-6
constexpr int kIprStage = 2;

// The IPR, attachment and plan blocks on the synthetic two-jaw case in the
// design stage, both jaws on view; "planA" holds both jaws, each with an IPR
// value and an attachment, "planB" the upper jaw alone, without either. Both
// are saved and closed.
class PlanLifecycleTest : public ::testing::Test {
 protected:
  PlanLifecycleTest() : scene("planlife") {}

  void SetUp() override {
    setenv("XDG_CACHE_HOME", (scene.folder + "../cache").c_str(), 1);
    ipr = scene.Register(new SetIprFB);
    attachments = scene.Register(new AttachmentFB);
    plans = scene.Register(new TreatmentPlanFB);
    scene.manager.SetOperateStep(16);
    OpenCase();
    folder = plans->GetTreatmentPlanObject(kUpperArch)->GetTreatmentFolder();

    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      Make(jaw, "planA");
      if (HasFatalFailure()) return;
      ipr->SetSingleStepIPRList(kIprStage, new std::list<IPRValueInfo>{{kIprStage, Key(jaw), Key(jaw) + 1, 0.3}}, jaw);
      AddAtStage(jaw, plans->GetPlanStepNum(jaw));  // bonded over the whole plan
      ASSERT_TRUE(plans->SaveTreatment(jaw, "", false, false));
    }
    plans->CloseTreatmentPlane();
    Make(kUpperArch, "planB");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(plans->SaveTreatment(kUpperArch, "", false, false));
    plans->CloseTreatmentPlane();
    ASSERT_FALSE(plans->GetTreatmentIsOpen(kBothArch));
  }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  static ToothID Key(ArchType jaw) { return jaw == kUpperArch ? kIprKey : 33 - kIprKey - 1; }
  static ToothID AttachedTooth(ArchType jaw) { return jaw == kUpperArch ? kUpperTooth : kLowerTooth; }

  // A plan of the jaw whose last node moves one tooth 2.5 mm; the tooth
  // stands where it stood afterwards.
  void Make(ArchType jaw, const std::string& name) {
    plan_test::MakeShiftPlan(*plans->GetTreatmentPlanObject(jaw), mouth->GetToothObject(jaw == kUpperArch ? 8 : 25),
                             2.5);
    if (HasFatalFailure()) return;
    plans->SetTreatmentName(jaw, name);
  }
  // An attachment at the tooth's FA point, placed as a drop places it.
  void AddLive(ToothID tooth) {
    ToothObject* t = mouth->GetToothObject(tooth);
    CVector3d point = t->GetToothFeatureObject()->GetFAPoint();
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(t->GetToothPolyData());
    normals->SplittingOff();
    normals->AutoOrientNormalsOn();
    normals->Update();
    double at[3] = {point[0], point[1], point[2]};
    CVector3d normal(
        normals->GetOutput()->GetPointData()->GetNormals()->GetTuple3(t->GetToothPolyData()->FindPoint(at)));
    std::string kind = "a1";
    ASSERT_GE(attachments->AddAttachment(kind, tooth, &point, &normal, nullptr, nullptr, false, 0), 0);
  }
  void AddAtStage(ArchType jaw, int stage) {
    plans->RecoveryStage(jaw, stage, false);
    AddLive(AttachedTooth(jaw));
    plans->RecordAttaStep(AttachedTooth(jaw), true);
  }

  // Visible IPR value texts in the main view.
  int LabelsOnScreen() {
    int shown = 0;
    vtkPropCollection* props = scene.Renderer()->GetViewProps();
    props->InitTraversal();
    while (vtkProp* prop = props->GetNextProp())
      if (vtkTextActor::SafeDownCast(prop) && prop->GetVisibility()) ++shown;
    return shown;
  }
  // The tooth's attachments drawn in the main view.
  int AttachmentsOnScreen(ToothID tooth) {
    int shown = 0;
    for (AttachmentObject* a : attachments->GetAttachmentListWithGivenToothID(tooth))
      if (a->GetActor() && a->GetActor()->GetVisibility() && scene.Renderer()->HasViewProp(a->GetActor())) ++shown;
    return shown;
  }
  void ShowStage(int stage) {
    plans->RecoveryStage(kUpperArch, stage, false);
    plans->RecoveryStage(kLowerArch, stage, true);
  }
  std::string Bytes(const std::string& name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The jaw's file of the plan, read back by the plan file's reader; false
  // when it cannot be read.
  bool ReadSaved(ArchType jaw, const std::string& stem, PlanFileContent& content) {
    std::ifstream in(folder + stem + (jaw == kUpperArch ? "_upper" : "_lower") + ".rtp", std::ios::binary);
    PlanFileDefaults defaults;
    defaults.arch = jaw;
    defaults.planTeeth = static_cast<int>(plans->GetTreatmentPlanObject(jaw)->GetTeeth().size());
    return in && PlanFile::Parse(in, defaults, content);
  }
  // The IPR values that file holds; -1 when it cannot be read.
  int SavedIprValues(ArchType jaw, const std::string& stem) {
    PlanFileContent content;
    if (!ReadSaved(jaw, stem, content)) return -1;
    int values = 0;
    for (const auto& stage : content.ipr) values += static_cast<int>(stage.second.size());
    return values;
  }
  // The attachments of the tooth in that file; -1 when it cannot be read.
  int SavedAttachments(ArchType jaw, const std::string& stem, ToothID tooth) {
    PlanFileContent content;
    if (!ReadSaved(jaw, stem, content)) return -1;
    int found = 0;
    for (const auto& record : content.attachments) found += record->toothId == tooth;
    return found;
  }
  // A drop of an attachment on the tooth's FA point, through the block's
  // paste, with the other jaw hidden so that it cannot take the pick.
  void Drop(ToothID tooth) {
    ToothObject* t = mouth->GetToothObject(tooth);
    const ArchType jaw = GetArchTypeOfTooth(tooth);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* other = mouth->GetToothObject(id))
        other->GetToothActor()->SetVisibility(GetArchTypeOfTooth(id) == jaw);
    CoordinateSystem* frame = t->GetCoordinateSystem();
    vtkLinearTransform* placed = t->GetToothActor()->GetUserTransform();
    double point[3], from[3], up[3];
    const CVector3d fa = t->GetToothFeatureObject()->GetFAPoint(), a2 = frame->GetAxis2(), a3 = frame->GetAxis3();
    for (int k = 0; k < 3; ++k) {
      point[k] = fa[k];
      from[k] = a2[k];
      up[k] = a3[k];
    }
    if (placed) {
      placed->TransformPoint(point, point);
      placed->TransformVector(from, from);
      placed->TransformVector(up, up);
    }
    scene.LookAt(CVector3d(point), CVector3d(from), CVector3d(up), 8.0);
    int x = 0, y = 0;
    scene.Display(CVector3d(point), x, y);
    molvra::test::MoveMouse(scene.interactor, x, y);
    attachments->Setm_CurSelectAttachmentName("a1");
    attachments->PasteAttachment();
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* other = mouth->GetToothObject(id)) other->GetToothActor()->VisibilityOn();
  }
  // The synthetic two-jaw case, every tooth shown, the blocks opened on it.
  void OpenCase() {
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_2600");
    scene.data.SetVisbleArch(kBothArch);
    mouth = scene.data.GetMouthObject();
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        scene.Show(tooth);
        tooth->GetToothActor()->VisibilityOn();
      }
    attachments->InitFunctionBlock();
    attachments->OpenFunctionBlock();
    plans->InitFunctionBlock();
    plans->OpenFunctionBlock();
  }
  // Closes the case as the workbench does and opens it again from its
  // folder: the same teeth, the blocks opened afresh, the plan names read.
  void ReopenCase() {
    plans->CloseFunctionBlock();
    attachments->CloseFunctionBlock();
    scene.NextCase();
    OpenCase();
    std::vector<FileInfoToUI> listed;
    plans->UpdateTreatmentList(listed);
  }

  molvra::test::BlockScene scene;
  SetIprFB* ipr = nullptr;
  AttachmentFB* attachments = nullptr;
  TreatmentPlanFB* plans = nullptr;
  MouthObject* mouth = nullptr;
  std::string folder;
};

TEST_F(PlanLifecycleTest, ClosingDeletingAndReopeningPlansLeavesNothingOfAClosedPlanOnScreen) {
  const std::string a = plans->GetTreatmentNameTable().at("planA"), b = plans->GetTreatmentNameTable().at("planB");
  const std::string onDiskA[2] = {Bytes(a + "_upper.rtp"), Bytes(a + "_lower.rtp")};
  ASSERT_FALSE(onDiskA[0].empty());
  ASSERT_FALSE(onDiskA[1].empty());

  // Open with the IPR display on: a stage after the IPR brings labels and attachments.
  plans->LoadTreatmentPlane("planA");
  ipr->SetIprVisibleButtonFlag(true);
  ShowStage(kIprStage + 1);
  const int labels = LabelsOnScreen();
  ASSERT_GE(labels, 2) << "one label per jaw";
  EXPECT_EQ(AttachmentsOnScreen(kUpperTooth), 1);
  EXPECT_EQ(AttachmentsOnScreen(kLowerTooth), 1);

  // Closed: none of its labels or attachments stays; its files are as they were.
  plans->CloseTreatmentPlane();
  EXPECT_EQ(LabelsOnScreen(), 0);
  EXPECT_EQ(AttachmentsOnScreen(kUpperTooth), 0);
  EXPECT_EQ(AttachmentsOnScreen(kLowerTooth), 0);
  EXPECT_EQ(Bytes(a + "_upper.rtp"), onDiskA[0]);
  EXPECT_EQ(Bytes(a + "_lower.rtp"), onDiskA[1]);

  // An upper-only plan leaves the attachment placed on the lower jaw alone.
  AddLive(kLowerTooth);
  ASSERT_EQ(AttachmentsOnScreen(kLowerTooth), 1);
  plans->LoadTreatmentPlane("planB");
  EXPECT_TRUE(plans->GetTreatmentIsOpen(kUpperArch));
  EXPECT_FALSE(plans->GetTreatmentIsOpen(kLowerArch));
  EXPECT_EQ(AttachmentsOnScreen(kLowerTooth), 1);
  plans->RecoveryStage(kUpperArch, kIprStage + 1, true);
  EXPECT_EQ(LabelsOnScreen(), 0);
  EXPECT_EQ(AttachmentsOnScreen(kUpperTooth), 0);

  // Reopened: the first plan's labels and attachments come back.
  plans->LoadTreatmentPlane("planA");
  ShowStage(kIprStage + 1);
  EXPECT_EQ(LabelsOnScreen(), labels);
  EXPECT_EQ(AttachmentsOnScreen(kUpperTooth), 1);
  EXPECT_EQ(AttachmentsOnScreen(kLowerTooth), 1);

  // Deleting another plan keeps the open one's labels and IPR; deleting the
  // open one takes them with its files.
  plans->DeleteTreatmentPlane("planB");
  EXPECT_FALSE(fs::exists(folder + b + "_upper.rtp"));
  EXPECT_EQ(LabelsOnScreen(), labels);
  EXPECT_TRUE(ipr->IsAutoSetIpr(kUpperArch));
  plans->DeleteTreatmentPlane("planA");
  EXPECT_EQ(LabelsOnScreen(), 0);
  EXPECT_TRUE(ipr->GetIprObjects().empty());
  EXPECT_FALSE(ipr->IsAutoSetIpr(kUpperArch));
  EXPECT_FALSE(plans->GetTreatmentIsOpen(kBothArch));
  for (const char* jaw : {"_upper.rtp", "_lower.rtp"}) EXPECT_FALSE(fs::exists(folder + a + jaw)) << jaw;
  EXPECT_EQ(Bytes("fileList.json"), R"({"TreatmentNameToFileName":[]})");
}

// A changed plan is written with its IPR when another plan replaces it.
TEST_F(PlanLifecycleTest, OpeningAnotherPlanWritesAChangedOneWithItsIpr) {
  const std::string a = plans->GetTreatmentNameTable().at("planA");
  ASSERT_EQ(SavedIprValues(kUpperArch, a), 1);
  plans->LoadTreatmentPlane("planA");
  plans->SetIsSaveTreatmentFile(kUpperArch, true);
  plans->LoadTreatmentPlane("planB");
  EXPECT_EQ(SavedIprValues(kUpperArch, a), 1);
}

// A plan whose file cannot be read opens nothing and takes nothing away.
TEST_F(PlanLifecycleTest, AFailedReadLeavesTheJawsAttachments) {
  AddLive(kUpperTooth);
  const std::string a = plans->GetTreatmentNameTable().at("planA");
  struct Row {
    const char* what;
    std::function<void(const std::string&)> damage;
  };
  const Row rows[] = {
      {"missing", [](const std::string& path) { fs::remove(path); }},
      {"cut short", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = folder + a + "_upper.rtp";
    const std::string kept = Bytes(a + "_upper.rtp");
    row.damage(path);
    EXPECT_FALSE(plans->LoadTreatment(kUpperArch, "planA", true, false));
    EXPECT_FALSE(plans->GetTreatmentIsOpen(kUpperArch));
    EXPECT_EQ(AttachmentsOnScreen(kUpperTooth), 1);
    std::ofstream(path, std::ios::binary) << kept;
  }
}

// An attachment dropped while a plan is shown is written into that plan, is
// gone from the teeth once another plan or none replaces it, and comes back
// with its plan after the case is closed and opened again.
TEST_F(PlanLifecycleTest, AnAttachmentDroppedOnAShownPlanComesBackWithItsPlanAfterAReopen) {
  const std::string a = plans->GetTreatmentNameTable().at("planA");
  struct Row {
    const char* what;
    ToothID tooth;
    const char* then;  // the plan opened after the drop; "" closes the plan
  };
  const Row rows[] = {
      {"the same plan opened again", 22, "planA"},
      {"an upper-only plan opened", 21, "planB"},
      {"the plan closed", 27, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plans->LoadTreatmentPlane("planA");
    ShowStage(kIprStage + 1);
    Drop(row.tooth);
    ASSERT_EQ(AttachmentsOnScreen(row.tooth), 1) << "the drop took";
    EXPECT_EQ(SavedAttachments(kLowerArch, a, row.tooth), 1) << "written at once";
    if (*row.then)
      plans->LoadTreatmentPlane(row.then);
    else
      plans->CloseTreatmentPlane();
    const bool same = std::string(row.then) == "planA";
    if (same) ShowStage(kIprStage + 1);
    EXPECT_EQ(AttachmentsOnScreen(row.tooth), same ? 1 : 0);
    EXPECT_EQ(attachments->GetAttachmentListWithGivenToothID(row.tooth).size(), same ? 1u : 0u);

    ReopenCase();
    EXPECT_EQ(SavedAttachments(kLowerArch, a, row.tooth), 1);
    plans->LoadTreatmentPlane("planA");
    ShowStage(kIprStage + 1);
    EXPECT_EQ(AttachmentsOnScreen(row.tooth), 1) << "back with its plan";
    EXPECT_EQ(AttachmentsOnScreen(kLowerTooth), 1) << "and the plan's first one";
    plans->CloseTreatmentPlane();
  }
}

// An attachment on a jaw that no open plan holds belongs to no plan file: it
// is kept with the case and is on its tooth again when the case is opened
// again, beside the other jaw's plan opened again too.
TEST_F(PlanLifecycleTest, AnAttachmentOnAJawWithoutAPlanIsThereWhenTheCaseIsOpenedAgain) {
  struct Row {
    const char* what;
    const char* plan;  // open at the drop and opened again after the reopen; "" for none
    ToothID tooth;
  };
  const Row rows[] = {
      {"beside an upper-only plan", "planB", 21},
      {"with no plan open", "", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (*row.plan) plans->LoadTreatmentPlane(row.plan);
    Drop(row.tooth);
    const auto dropped = attachments->GetAttachmentListWithGivenToothID(row.tooth);
    ASSERT_EQ(dropped.size(), 1u) << "the drop took";
    const std::string name = dropped.back()->GetName();
    const std::array<double, 16> placement = plan_test::Elements(dropped.back()->GetPlacementTransform()->GetMatrix());

    ReopenCase();
    if (*row.plan) plans->LoadTreatmentPlane(row.plan);
    const auto back = attachments->GetAttachmentListWithGivenToothID(row.tooth);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.back()->GetName(), name);
    const std::array<double, 16> placed = plan_test::Elements(back.back()->GetPlacementTransform()->GetMatrix());
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(placed[k], placement[k], 1e-9) << k;
    EXPECT_EQ(AttachmentsOnScreen(row.tooth), 1);

    // Taken off, it stays off after the next reopen.
    attachments->DeleteAttachment(back.back());
    ReopenCase();
    EXPECT_TRUE(attachments->GetAttachmentListWithGivenToothID(row.tooth).empty());
  }
}

// Records the notes the plan block shows the user.
class Notes : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_SHOW_MESSAGE_BOX && payload) texts.push_back(static_cast<std::string*>(payload)[1]);
  }
  std::vector<std::string> texts;
};

// A file of attachments without a plan that cannot be read (too large, cut
// short, damaged) is named to the user, neither read in part nor written
// over (not even by an attachment placed since), and the rest of the case
// opens as it was: the plans and their attachments.
TEST_F(PlanLifecycleTest, AFileOfAttachmentsWithoutAPlanThatCannotBeReadIsNamedAndLeftAsItIs) {
  const std::string path = mouth->GetPatientPath(true) + "UserDataInfo/AttachmentsWithoutPlan.dat";
  // Two attachments of no plan, on two teeth, written at the close.
  Drop(5);
  Drop(21);
  ReopenCase();
  ASSERT_EQ(attachments->GetWholeAttachmentsOnToothInfoMap().size(), 2u);
  const std::string whole = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_GT(whole.size(), 100u);
  struct Row {
    const char* what;
    std::function<void()> damage;
  };
  const Row rows[] = {
      {"too large",
       [&] {
         std::ofstream(path, std::ios::binary) << "x";
         fs::resize_file(path, TreatmentPlanObject::kMaxPlanFileBytes + 1);
       }},
      // The first tooth's attachment whole, the second's cut off.
      {"cut short", [&] { std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() - 40); }},
      {"a tooth number out of range",
       [&] {
         std::string bytes = whole;
         bytes[4] = 99;
         std::ofstream(path, std::ios::binary) << bytes;
       }},
      {"bytes after the last attachment", [&] { std::ofstream(path, std::ios::binary) << whole << "tail"; }},
  };
  Notes notes;
  plans->AddObserver(&notes);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    plans->CloseFunctionBlock();  // the case is closed while the file is damaged
    row.damage();
    const std::uintmax_t size = fs::file_size(path);
    const std::string damaged = [&] {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    notes.texts.clear();
    ReopenCase();
    EXPECT_TRUE(attachments->GetWholeAttachmentsOnToothInfoMap().empty()) << "none of the file's attachments";
    ASSERT_EQ(notes.texts.size(), 1u);
    EXPECT_NE(notes.texts[0].find("UserDataInfo/AttachmentsWithoutPlan.dat"), std::string::npos) << notes.texts[0];
    // The plans and their attachments are there.
    plans->LoadTreatmentPlane("planA");
    ShowStage(kIprStage + 1);
    EXPECT_EQ(AttachmentsOnScreen(kLowerTooth), 1);
    plans->CloseTreatmentPlane();
    Drop(27);
    ASSERT_EQ(AttachmentsOnScreen(27), 1);

    ReopenCase();
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), size);
    if (size < 1000) {
      std::ifstream in(path, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == damaged) << "written over";
    }
    std::ofstream(path, std::ios::binary) << whole;
  }
  plans->RemoveObserver(&notes);
  // The whole file reads again, with no note.
  plans->CloseFunctionBlock();
  notes.texts.clear();
  plans->AddObserver(&notes);
  ReopenCase();
  plans->RemoveObserver(&notes);
  EXPECT_TRUE(notes.texts.empty());
  EXPECT_EQ(attachments->GetWholeAttachmentsOnToothInfoMap().size(), 2u);
}

}  // namespace

// The preparation wizard driven by the navigation bar's two buttons on the
// workbench window with the real blocks: the demo store's scans-only case
// from the orientation step to the design stage, the jaw skips, the refusals
// and the separation right.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QSignalSpy>
#include <QFileInfo>
#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTexture.h>

#include <chrono>
#include <functional>
#include <vector>
#include <iostream>

#include "IniSetting.h"
#include "anatomy/ToothFeaturesFB.h"
#include "MainWindow.h"
#include "core/FunctionBlockManager.h"
#include "tests/support/CtmFile.h"
#include "tests/support/TestOutput.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "core/ToothObject.h"
#include "core/ArchObject.h"
#include "design/AdjustCoordinateAxisWidget.h"
#include "prepare/OrientationFB.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/FusedJaw.h"
#include "wizard/NavigateWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/WizardPanelHost.h"
#include "wizard/tests/WizardFixture.h"

namespace {

class WizardFlowTest : public WizardFixture {
 protected:
  MolvraData* Data() { return FunctionBlockManager::GetInstance()->GetMolvraData(); }
  bool BarShown() { return !window_->Wizard()->Navigate()->isHidden(); }
  bool AxisHintShown() {
    auto* hint = window_->findChild<AdjustCoordinateAxisWidget*>();
    return hint && !hint->isHidden();
  }
};

// Each press of next, with its time.
void WalkForward(const std::vector<int>& views, const std::function<int()>& view, const std::function<void()>& next) {
  using Clock = std::chrono::steady_clock;
  for (int to : views) {
    const int from = view();
    const auto start = Clock::now();
    next();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::cout << "step " << from << " -> " << view() << ": " << ms << " ms" << std::endl;
    ASSERT_EQ(view(), to) << "from view " << from;
  }
}

// The case's frame is centred on the jaws: the generator's jaw sits shifted.
CVector3d ShiftToCase(ArchType arch, vtkPolyData* scan) {
  double a[6], b[6];
  FunctionBlockManager::GetInstance()
      ->GetMolvraData()
      ->GetMouthObject()
      ->GetArchObject(arch)
      ->GetArchPolyData()
      ->GetBounds(a);
  scan->GetBounds(b);
  return CVector3d(0.5 * (a[0] + a[1] - b[0] - b[1]), 0.5 * (a[2] + a[3] - b[2] - b[3]),
                   0.5 * (a[4] + a[5] - b[4] - b[5]));
}

// Where each proposed seed lies: the crown under it and its distance to that
// crown's middle. The case's jaw keeps the generator's cells in order, so a
// cell's label and place carry over whatever frame the case is in.
// An oblique camera that no viewpoint of the program gives.
void TurnCamera() {
  vtkCamera* camera = FunctionBlockManager::GetInstance()->GetRenderWindowManager()->GetRenderer()->GetActiveCamera();
  camera->Azimuth(37);
  camera->Elevation(23);
  camera->OrthogonalizeViewUp();
}

CVector3d CameraDirection() {
  vtkCamera* camera = FunctionBlockManager::GetInstance()->GetRenderWindowManager()->GetRenderer()->GetActiveCamera();
  return (CVector3d(camera->GetFocalPoint()) - CVector3d(camera->GetPosition())).UnitVector();
}

int PrintProposal(ArchType arch, const molvra::test::FusedJaw& truth) {
  SeedObject* seeds = FunctionBlockManager::GetInstance()->GetMolvraData()->GetSeedObject(arch);
  vtkPolyData* jaw =
      FunctionBlockManager::GetInstance()->GetMolvraData()->GetMouthObject()->GetArchObject(arch)->GetArchPolyData();
  if (jaw->GetNumberOfCells() != truth.mesh->GetNumberOfCells()) {
    std::cout << "the case's jaw has other cells than the generator's" << std::endl;
    return -1;
  }
  auto locate = [](vtkPolyData* mesh) {
    auto locator = vtkSmartPointer<vtkCellLocator>::New();
    locator->SetDataSet(mesh);
    locator->BuildLocator();
    return locator;
  };
  auto nearestCell = [](vtkCellLocator* locator, const CVector3d& p) {
    double closest[3], d2 = 0;
    vtkIdType cell = -1;
    int sub = 0;
    locator->FindClosestPoint(const_cast<double*>(p.Data()), closest, cell, sub, d2);
    return cell;
  };
  auto centre = [](vtkPolyData* mesh, vtkIdType cell) {
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    mesh->GetCellPoints(cell, count, ids);
    CVector3d sum(0, 0, 0);
    for (vtkIdType i = 0; i < count; ++i) sum = sum + CVector3d(mesh->GetPoint(ids[i]));
    return sum * (1.0 / count);
  };
  auto onCase = locate(jaw), onTruth = locate(truth.mesh);
  int right = 0;
  for (const molvra::test::FusedJawTooth& tooth : truth.teeth)
    for (int i = 0; i < seeds->GetSeedCount(); ++i) {
      if (seeds->GetSeed(i).toothId != tooth.id) continue;
      const int on = truth.cellLabels[nearestCell(onCase, seeds->GetSeed(i).seedPoint)];
      const double off = (seeds->GetSeed(i).seedPoint - centre(jaw, nearestCell(onTruth, tooth.seed))).Length();
      right += on == tooth.id;
      std::cout << "proposed seed of " << ToothIDToFDI(tooth.id) << ": on " << (on ? ToothIDToFDI(on) : 0) << ", "
                << off << " mm from the crown's middle\n";
    }
  return right;
}

// The same for a scan of the jaw generator, which the repair changes (its
// holes filled, its loose fragment dropped): each proposed seed is judged by
// the generator's scan cell nearest to it, taken back by the shift (the
// fragment lies inside the arch and moves no bound).
int PrintProposal(ArchType arch, const molvra::test::DentalJaw& truth) {
  SeedObject* seeds = FunctionBlockManager::GetInstance()->GetMolvraData()->GetSeedObject(arch);
  const CVector3d shift = ShiftToCase(arch, truth.scan);
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(truth.scan);
  locator->BuildLocator();
  int right = 0;
  for (const molvra::test::DentalTooth& tooth : truth.teeth)
    for (int i = 0; i < seeds->GetSeedCount(); ++i) {
      if (seeds->GetSeed(i).toothId != tooth.id) continue;
      CVector3d p = seeds->GetSeed(i).seedPoint - shift;
      double closest[3], d2 = 0;
      vtkIdType cell = -1;
      int sub = 0;
      locator->FindClosestPoint(p.Data(), closest, cell, sub, d2);
      const int on = cell < 0 ? 0 : truth.cellLabels[static_cast<std::size_t>(cell)];
      right += on == tooth.id;
      std::cout << "proposed seed of " << tooth.fdi << ": on " << (on ? ToothIDToFDI(on) : 0) << ", "
                << (p - tooth.seed).Length() << " mm from the crown's middle\n";
    }
  return right;
}

// The manual re-marking of the numbering step: every seed of the jaw put on
// its crown's middle (the proposal's distance to it is printed).
void RemarkSeeds(ArchType arch, const molvra::test::FusedJaw& truth, int misplaced = -1) {
  auto* split = dynamic_cast<SplitTeethFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_SPLIT_TEETH));
  ASSERT_NE(split, nullptr);
  PrintProposal(arch, truth);
  const CVector3d shift = ShiftToCase(arch, truth.mesh);
  split->ClearAllSeeds(arch);
  for (std::size_t k = 0; k < truth.teeth.size(); ++k) {
    const molvra::test::FusedJawTooth& tooth = truth.teeth[k];
    // A misplaced seed lies on its neighbour's crown, beside that one's seed.
    const CVector3d p =
        (static_cast<int>(k) == misplaced ? truth.teeth[k + 1].seed + CVector3d(0.3, 0, 0.3) : tooth.seed) + shift;
    ASSERT_TRUE(split->AddToothSeedPoint(arch, tooth.id, p[0], p[1], p[2]));
  }
  split->OnFinishPickSeedPoint(arch);
}

molvra::test::FusedJaw FusedTruth(int arch, int triangles) {
  molvra::test::FusedJawOptions options;
  options.arch = arch;
  options.triangles = triangles;
  return molvra::test::MakeFusedJaw(options);
}

ToothFeaturesFB* Features() {
  return dynamic_cast<ToothFeaturesFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TOOTH_FEATURES));
}

TEST_F(WizardFlowTest, FusedScansCaseFromOrientationToDesignAndBack) {
  constexpr int kTriangles = 60000;
  const std::string folder = FusedScansCase("F1", true, true, kTriangles);
  molvra::test::FusedJaw truth[2];
  for (int arch : {0, 1}) {
    molvra::test::FusedJawOptions options;
    options.arch = arch;
    options.triangles = kTriangles;
    truth[arch] = molvra::test::MakeFusedJaw(options);
  }
  BoxRecorder boxes;  // the demo server refuses the test's token when segmentation ends
  Enter(folder);
  ASSERT_EQ(View(), 1);
  const auto next = [this] { Next(); };
  WalkForward({2, 3}, View, next);
  ASSERT_FALSE(HasFatalFailure());
  RemarkSeeds(kUpperArch, truth[0]);
  WalkForward({4, 5, 6, 7, 8}, View, next);
  ASSERT_FALSE(HasFatalFailure());
  RemarkSeeds(kLowerArch, truth[1]);
  WalkForward({9, 10, 11, 12}, View, next);
  ASSERT_FALSE(HasFatalFailure());
  // Leaving the lower root step: the AI block, both jaws shown, the front view.
  EXPECT_EQ(Data()->GetVisibleArch(), kLowerArch);
  EXPECT_FALSE(IsOpen(FB_AI_PROCESS));
  TurnCamera();
  Next();
  ASSERT_EQ(View(), 13);
  EXPECT_EQ(Step(), 15);
  EXPECT_TRUE(IsOpen(FB_AI_PROCESS));
  EXPECT_EQ(Data()->GetVisibleArch(), kBothArch);
  for (ToothID id : {8, 24}) EXPECT_TRUE(Data()->GetToothActor(id)->GetVisibility()) << id;
  const CVector3d front = CameraDirection();
  auto* viewpoint =
      dynamic_cast<ViewpointControlFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
  ASSERT_NE(viewpoint, nullptr);
  viewpoint->DisplayFrontViewpoint();
  EXPECT_LT((CameraDirection() - front).Length(), 1e-9);
  Next();
  ASSERT_EQ(View(), 14);
  EXPECT_EQ(Step(), 16);
  int teeth = 0, shaded = 0, framed = 0;
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = Data()->GetMouthObject()->GetToothObject(id);
    if (!tooth) continue;
    ++teeth;
    if (vtkSmartPointer<vtkActor> actor = Data()->GetToothActor(id)) shaded += actor->GetTexture() != nullptr;
  }
  std::cout << teeth << " teeth, " << shaded << " shaded" << std::endl;
  for (const char* name : {"Initial_upper_gum.ctm", "Initial_lower_gum.ctm"}) {
    int vertices = 0, triangles = 0;
    EXPECT_TRUE(molvra::test::ReadCtmCounts(folder + "/UserDataInfo/" + name, vertices, triangles)) << name;
    EXPECT_GE(vertices, 50) << name;
  }
  for (FunctionBlockType type : {FB_MOVE_TOOTH, FB_GINGIVA, FB_TOOTH_NUMBER, FB_CALCULATION, FB_AI_PROCESS})
    EXPECT_TRUE(IsOpen(type)) << type;
  EXPECT_FALSE(BarShown());

  Next();
  Prev();
  EXPECT_EQ(View(), 14);

  Enter(folder);
  EXPECT_EQ(View(), 14);
  EXPECT_EQ(Step(), 16);
}

// The demo store's scans-only case as a user takes it: the one-click
// orientation on the upper central incisor, the seeds the local detection
// service proposes when the trimming step is left, and next pressed on every
// step up to the design stage.
TEST_F(WizardFlowTest, DemoScansCaseWithProposedSeedsFromOrientationToDesign) {
  const std::string folder = DemoScansCase("2001");
  ASSERT_FALSE(HasFailure());
  // The scans are the jaw generator's, turned into the scanner's frame; the
  // orientation turns them back into the mouth's, where the generator made
  // them. The click goes where the upper central incisors touch.
  const molvra::test::Dentition truth = molvra::test::MakeDentition(200000);
  BoxRecorder boxes;  // the demo server refuses the test's token when segmentation ends
  Enter(folder);
  ASSERT_EQ(View(), 1);
  ClickUpperIncisor(molvra::test::ToScannerFrame(molvra::test::UpperFrontPoint(truth.jaw[0])));
  const auto next = [this] { Next(); };
  WalkForward({2, 3}, View, next);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GE(PrintProposal(kUpperArch, truth.jaw[0]), 12);
  EXPECT_GE(PrintProposal(kLowerArch, truth.jaw[1]), 12);
  WalkForward({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, View, next);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Step(), 16);
  for (ArchType arch : {kUpperArch, kLowerArch}) EXPECT_EQ(Data()->GetSeedObject(arch)->GetSeedCount(), 14) << arch;
  std::vector<ToothID> missing;
  for (ToothID id = 2; id <= 31; ++id)
    if (id != 16 && id != 17 && !Data()->GetMouthObject()->GetToothObject(id)) missing.push_back(id);
  EXPECT_TRUE(missing.empty()) << missing.size() << " crowns not cut, the first " << ToothIDToFDI(missing[0]);
  // Both jaws' gums are made and written, and read back whole.
  for (const char* name : {"Initial_upper_gum.ctm", "Initial_lower_gum.ctm"}) {
    int vertices = 0, triangles = 0;
    EXPECT_TRUE(molvra::test::ReadCtmCounts(folder + "/UserDataInfo/" + name, vertices, triangles)) << name;
    EXPECT_GE(vertices, 50) << name;
    EXPECT_GT(triangles, 0) << name;
  }
  for (FunctionBlockType type : {FB_MOVE_TOOTH, FB_GINGIVA, FB_TOOTH_NUMBER, FB_CALCULATION, FB_AI_PROCESS})
    EXPECT_TRUE(IsOpen(type)) << type;
}

int DetectionPosts(const CaseServerProcess& server) {
  int posts = 0;
  for (const QJsonObject& request : server.RequestLog())
    posts += request.value("path").toString().endsWith("/toothdetect/detect");
  return posts;
}

TEST_F(WizardFlowTest, LowerOnlyCaseSkipsTheUpperJawBothWays) {
  BoxRecorder boxes;
  Enter(SmallScansCase("L1", false, true));
  QSignalSpy texts(Views(), &StateViewManager::ChangeStateViewText);
  Next();
  ASSERT_EQ(View(), 2);
  Next();
  EXPECT_EQ(View(), 8);
  // The view sets 9; the relabelling block that its panel opens sets 10.
  EXPECT_EQ(Step(), 10);
  EXPECT_TRUE(IsOpen(FB_SPLIT_TEETH));
  EXPECT_TRUE(IsOpen(FB_SET_TEETH_ID_AND_TYPE));
  EXPECT_FALSE(IsOpen(FB_REPAIR_MODEL));
  Prev();
  EXPECT_EQ(View(), 2);
  EXPECT_EQ(Step(), 2);
  EXPECT_TRUE(IsOpen(FB_REPAIR_MODEL));
  EXPECT_EQ(texts.count(), 3);
}

// Back from the numbering step the trimming block's kept meshes come back and
// no seeds are proposed; forward again proposes them.
TEST_F(WizardFlowTest, BackToTrimmingProposesNothing) {
  BoxRecorder boxes;
  Enter(SmallScansCase("B1", true, true));
  Next();
  const int before = DetectionPosts(Server());
  Next();
  ASSERT_EQ(View(), 3);
  EXPECT_EQ(DetectionPosts(Server()), before + 2);
  // A later step changes the jaws; back on the trimming step they are again
  // what trimming handed on.
  ArchObject* jaws[2] = {Data()->GetMouthObject()->GetArchObject(kUpperArch),
                         Data()->GetMouthObject()->GetArchObject(kLowerArch)};
  vtkIdType trimmed[2];
  double bounds[2][6];
  for (int j : {0, 1}) {
    trimmed[j] = jaws[j]->GetArchPolyData()->GetNumberOfPoints();
    jaws[j]->GetArchPolyData()->GetBounds(bounds[j]);
    auto sphere = vtkSmartPointer<vtkSphereSource>::New();
    sphere->Update();
    jaws[j]->SetArchPolyData(sphere->GetOutput());
  }
  Prev();
  EXPECT_EQ(View(), 2);
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(DetectionPosts(Server()), before + 2);
  for (int j : {0, 1}) {
    EXPECT_EQ(jaws[j]->GetArchPolyData()->GetNumberOfPoints(), trimmed[j]) << j;
    double now[6];
    jaws[j]->GetArchPolyData()->GetBounds(now);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(now[k], bounds[j][k], 1e-9) << j;
  }
  Next();
  EXPECT_EQ(View(), 3);
}

TEST_F(WizardFlowTest, PreviousOnTheOrientationStepOnlyArmsTheFitting) {
  BoxRecorder boxes;
  Enter(SmallScansCase("O1", true, true));
  auto* orientation =
      dynamic_cast<OrientationFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ORIENTATION));
  ASSERT_NE(orientation, nullptr);
  QSignalSpy texts(Views(), &StateViewManager::ChangeStateViewText);
  for (int press = 0; press < 2; ++press) {
    Prev();
    EXPECT_EQ(View(), 1);
    EXPECT_TRUE(orientation->GetIsManualMode());
  }
  EXPECT_EQ(texts.count(), 0);
  EXPECT_TRUE(IsOpen(FB_ORIENTATION));
}

// The separation right: (permission, designer is the user, status) -> whether
// next leaves the orientation step.
TEST_F(WizardFlowTest, SeparationRightDecidesForwardSwitches) {
  struct Row {
    const char* permission;
    bool designer;
    int status;
    bool granted;
  };
  const Row rows[] = {{"separateTeethBtn", true, 14, false},
                      {"separateTeethBtn", true, 15, true},
                      {"manageSeparateTeethBtn", false, 14, true},
                      {"separateTeethBtn", false, 15, false},
                      {"", true, 15, false}};
  BoxRecorder boxes;
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.permission << " " << row.designer << " " << row.status);
    SetSession(QString(row.permission).isEmpty() ? QStringList() : QStringList{row.permission}, row.designer ? 7 : 8,
               row.status);
    Enter(SmallScansCase("R" + std::to_string(++n), true, true));
    ASSERT_EQ(View(), 1);
    EXPECT_EQ(BarShown(), row.granted);
    EXPECT_EQ(AxisHintShown(), row.granted);
    QSignalSpy texts(Views(), &StateViewManager::ChangeStateViewText);
    Next();
    EXPECT_EQ(View(), row.granted ? 2 : 1);
    EXPECT_EQ(IsOpen(FB_ORIENTATION), !row.granted);
    EXPECT_EQ(texts.count(), row.granted ? 1 : 0);
  }
}

// Lower jaw only: an unfinished seed picking lets the numbering step go but
// the segmentation step refuses, and the numbering step is entered again;
// the end of segmentation writes only the lower gum and opens the design
// blocks and the AI block.
TEST_F(WizardFlowTest, LowerOnlyFusedCaseRefusesUnfinishedSeedsThenFinishes) {
  constexpr int kTriangles = 40000;
  BoxRecorder boxes;
  const std::string folder = FusedScansCase("FL", false, true, kTriangles);
  Enter(folder);
  Next();
  Next();
  ASSERT_EQ(View(), 8);
  RemarkSeeds(kLowerArch, FusedTruth(1, kTriangles));
  window_->Wizard()->ShowManualMarkFDIWidget(true, false);  // seed editing again: unfinished
  QSignalSpy texts(Views(), &StateViewManager::ChangeStateViewText);
  QSignalSpy shown(Views(), &StateViewManager::ShowAutoMarkFDIWidget);
  Next();
  EXPECT_EQ(View(), 8);
  EXPECT_EQ(texts.count(), 0);
  // Left (hidden), then entered and shown again.
  ASSERT_GE(shown.count(), 2);
  EXPECT_TRUE(shown.last().at(0).toBool());
  EXPECT_EQ(Step(), 10);
  RemarkSeeds(kLowerArch, FusedTruth(1, kTriangles));
  WalkForward({9, 10, 11, 12, 13}, View, [this] { Next(); });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(IsOpen(FB_AI_PROCESS));  // leaving the lower root step opened it
  const int statusRequests = [&] {
    int n = 0;
    for (const QJsonObject& request : Server().RequestLog())
      n += request.value("path").toString().endsWith("getCaseStatus/FL");
    return n;
  }();
  ToothObject* implant = Data()->GetMouthObject()->GetToothObject(24);
  ASSERT_NE(implant, nullptr);
  implant->SetToothType(TOOTH_TYPE_IMPLANT);
  Next();
  ASSERT_EQ(View(), 14);
  EXPECT_EQ(Step(), 16);
  // Grey over the shading that the design stage put on every tooth.
  double grey[3], shaded[3];
  Data()->GetToothActor(24)->GetProperty()->GetColor(grey);
  Data()->GetToothActor(25)->GetProperty()->GetColor(shaded);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(grey[k], 200.0 / 255.0, 1e-9) << k;
  EXPECT_GT(shaded[0], 0.95);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/UserDataInfo/Initial_upper_gum.ctm")));
  int vertices = 0, triangles = 0;
  EXPECT_TRUE(molvra::test::ReadCtmCounts(folder + "/UserDataInfo/Initial_lower_gum.ctm", vertices, triangles));
  EXPECT_GE(vertices, 50);
  for (FunctionBlockType type : {FB_MOVE_TOOTH, FB_GINGIVA, FB_TOOTH_NUMBER, FB_CALCULATION, FB_AI_PROCESS})
    EXPECT_TRUE(IsOpen(type)) << type;
  EXPECT_FALSE(IsOpen(FB_VIRTUAL_ROOT));
  // The end of segmentation reached the main window, which asks for the
  // case's status.
  int after = 0;
  for (const QJsonObject& request : Server().RequestLog())
    after += request.value("path").toString().endsWith("getCaseStatus/FL");
  EXPECT_EQ(after, statusRequests + 1);
}

// Upper jaw only, with a model file that does not exist: every tooth's
// prediction fails, the FA-point step cannot be left either way until every
// tooth has its FACC; back from the root step no prediction runs; the root
// step goes to the end of segmentation and back, which turns the camera to
// the upper jaw; the end of segmentation opens the AI block itself.
TEST_F(WizardFlowTest, UpperOnlyFusedCaseWithAMissingModel) {
  constexpr int kTriangles = 40000;
  BoxRecorder boxes;
  const std::string folder = FusedScansCase("FU", true, false, kTriangles);
  {
    QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
    settings.setValue("Setting/faPointModel", "missing-model.pb");
  }
  Enter(folder);
  Next();
  Next();
  ASSERT_EQ(View(), 3);
  window_->Wizard()->ShowManualMarkFDIWidget(true, true);
  Next();
  EXPECT_EQ(View(), 3);  // the upper jaw's picking is unfinished
  EXPECT_FALSE(IsOpen(FB_SET_TEETH_ID_AND_TYPE));
  RemarkSeeds(kUpperArch, FusedTruth(0, kTriangles));
  WalkForward({4, 5, 6}, View, [this] { Next(); });
  ASSERT_FALSE(HasFatalFailure());
  {
    QSettings settings(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
    settings.remove("Setting/faPointModel");
  }
  ASSERT_NE(Features(), nullptr);
  EXPECT_FALSE(Features()->GetIsAiSuccess());
  EXPECT_FALSE(Features()->IsCompleteUpperFACC());
  const int shown = boxes.boxes.size();
  Next();
  EXPECT_EQ(View(), 6);
  // The refusal names the teeth still without their FACC.
  ASSERT_EQ(boxes.boxes.size(), shown + 1);
  EXPECT_TRUE(boxes.boxes.back().content.contains("11") && boxes.boxes.back().content.contains("21"))
      << boxes.boxes.back().content.toStdString();
  Prev();
  EXPECT_EQ(View(), 6);
  EXPECT_EQ(Step(), 7);
}

// Upper jaw only: the root step goes to the end of segmentation and back (the
// camera turns to the upper jaw only on the way back); back from the root
// step runs no prediction; the end of segmentation keeps step 9 and opens
// the AI block itself.
TEST_F(WizardFlowTest, UpperOnlyFusedCaseSkipsTheLowerJawBothWays) {
  constexpr int kTriangles = 40000;
  BoxRecorder boxes;
  Enter(FusedScansCase("FV", true, false, kTriangles));
  Next();
  Next();
  ASSERT_EQ(View(), 3);
  RemarkSeeds(kUpperArch, FusedTruth(0, kTriangles));
  WalkForward({4, 5, 6}, View, [this] { Next(); });
  ASSERT_FALSE(HasFatalFailure());
  TurnCamera();
  const CVector3d turned = CameraDirection();
  Next();
  ASSERT_EQ(View(), 7);
  EXPECT_LT((CameraDirection() - turned).Length(), 1e-9);  // forward: the camera stays
  Next();
  ASSERT_EQ(View(), 13);
  EXPECT_EQ(Step(), 9);
  TurnCamera();
  Prev();
  ASSERT_EQ(View(), 7);
  const CVector3d back = CameraDirection();
  auto* viewpoint =
      dynamic_cast<ViewpointControlFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
  ASSERT_NE(viewpoint, nullptr);
  TurnCamera();
  viewpoint->DisplayUpViewpoint();
  EXPECT_LT((CameraDirection() - back).Length(), 1e-9);  // backward: the upper jaw from below
  {
    LogCapture log;
    Prev();
    EXPECT_EQ(View(), 6);
    EXPECT_FALSE(log.Contains("PredictFACC"));
  }
  WalkForward({7, 13}, View, [this] { Next(); });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Step(), 9);
  EXPECT_FALSE(IsOpen(FB_AI_PROCESS));
  Next();
  EXPECT_EQ(View(), 14);
  EXPECT_EQ(Step(), 16);
  EXPECT_TRUE(IsOpen(FB_AI_PROCESS));
}

// The navigation bar at the steps of both jaws and at the design stage, in
// English and in Chinese, as a user sees them; pictures in the test output.
TEST_F(WizardFlowTest, NavigationBarAndDesignStageInBothLanguages) {
  constexpr int kTriangles = 40000;
  BoxRecorder boxes;
  const molvra::test::FusedJaw truth[2] = {FusedTruth(0, kTriangles), FusedTruth(1, kTriangles)};
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    IniSetting::SetLanguage(language);
    ShowWindow();
    QSignalSpy cells(window_.get(), &MainWindow::SeTextRowAndColumn);
    Enter(FusedScansCase(language ? "SE" : "SZ", true, true, kTriangles));
    const auto shoot = [&](int view) {
      QTest::qWait(50);
      const QImage image = window_->grab().toImage();
      const QString name = QString("wizard_view%1_%2.png").arg(view).arg(language ? "en" : "zh");
      EXPECT_TRUE(image.save(QString::fromStdString(molvra::test::OutputDir()) + "/" + name));
      NavigateWidget* bar = window_->Wizard()->Navigate();
      AbstractStateView* current = Views()->GetCurrentStateView();
      if (view == 14) {
        EXPECT_TRUE(bar->isHidden());
        // The shaded teeth fill the middle of the view.
        const QColor background = image.pixelColor(5, image.height() - 5);
        int drawn = 0;
        for (int y = image.height() / 3; y < 2 * image.height() / 3; y += 8)
          for (int x = image.width() / 4; x < 3 * image.width() / 4; x += 8)
            drawn += image.pixelColor(x, y) != background;
        EXPECT_GT(drawn, 500);
        return;
      }
      EXPECT_FALSE(bar->isHidden()) << view;
      ASSERT_FALSE(cells.isEmpty());
      EXPECT_EQ(cells.last().at(0).toInt(), current->GetTitleRow());
      EXPECT_EQ(cells.last().at(1).toInt(), current->GetTitleColumn());
      // The bar is drawn: its middle row is not all the view's background.
      const QRect at = bar->geometry();
      const QColor background = image.pixelColor(5, 5);
      int drawn = 0;
      for (int x = at.left(); x < at.right(); x += 4) drawn += image.pixelColor(x, at.center().y()) != background;
      EXPECT_GT(drawn, at.width() / 8) << view;
    };
    shoot(1);
    Next();
    shoot(2);
    Next();
    RemarkSeeds(kUpperArch, truth[0]);
    WalkForward({4, 5, 6}, View, [this] { Next(); });
    ASSERT_FALSE(HasFatalFailure());
    shoot(6);
    WalkForward({7, 8}, View, [this] { Next(); });
    ASSERT_FALSE(HasFatalFailure());
    RemarkSeeds(kLowerArch, truth[1]);
    WalkForward({9, 10, 11, 12, 13}, View, [this] { Next(); });
    ASSERT_FALSE(HasFatalFailure());
    shoot(13);
    Next();
    ASSERT_EQ(View(), 14);
    shoot(14);
    FunctionBlockManager::GetInstance()->CloseCaseData();
  }
}

// Two seeds on one crown: the cut into teeth fails when the confirmation step
// is entered, which is refused; the cutting-line step is entered again with
// its panel and the segmentation block.
TEST_F(WizardFlowTest, FailedCutReentersTheCuttingLineStep) {
  constexpr int kTriangles = 40000;
  BoxRecorder boxes;
  Enter(FusedScansCase("FC", true, true, kTriangles));
  Next();
  Next();
  ASSERT_EQ(View(), 3);
  RemarkSeeds(kUpperArch, FusedTruth(0, kTriangles), 5);
  Next();
  ASSERT_EQ(View(), 4);
  QSignalSpy panel(Views(), &StateViewManager::ShowCutToothWidget);
  QSignalSpy texts(Views(), &StateViewManager::ChangeStateViewText);
  Next();
  EXPECT_EQ(View(), 4);
  EXPECT_EQ(Step(), 5);
  EXPECT_TRUE(IsOpen(FB_SPLIT_TEETH));
  EXPECT_EQ(texts.count(), 0);
  ASSERT_GE(panel.count(), 2);
  EXPECT_TRUE(panel.last().at(0).toBool());
  EXPECT_TRUE(panel.last().at(1).toBool());
}

}  // namespace

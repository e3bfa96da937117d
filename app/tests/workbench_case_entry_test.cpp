// Opening a case in the workbench: designed and new cases from fixture
// folders, a broken case file, the detail requests of a case switch, the
// case folder action and a screenshot of the front view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkMatrix4x4.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>

#include "ActionManager.h"
#include "VTKOpenGLWidget.h"
#include "ai/AIProcessFB.h"
#include "movement/MoveArchFB.h"
#include "movement/MoveToothFB.h"
#include "tests/support/InteractorEvents.h"
#include "CurrentCaseStore.h"
#include "platform/FolderOpener.h"
#include "IniSetting.h"
#include "core/CMToLocalXFM.h"
#include "anatomy/GingivaFB.h"
#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"
#include "workbench_fixture.h"
#include "wizard/PatientInfoWidget.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/WizardPanelHost.h"
#include "wizard/StateViewManager.h"

namespace fs = std::filesystem;

namespace {

// Case folders named by their case id under one scratch folder.
class CaseFolders {
 public:
  CaseFolders() : root_(molvra::test::MakeTempDir("workbench-cases")) {}
  ~CaseFolders() { fs::remove_all(root_); }

  // A case with saved design data (case file and state files).
  QString Designed(const std::string& id, bool upper = true, bool lower = true, std::vector<double> frame = {}) {
    const std::string folder = root_ + "/" + id;
    MolvraData data;
    molvra::test::SyntheticCaseOptions options;
    options.upper = upper;
    options.lower = lower;
    options.frame = frame;
    if (!upper) options.teeth = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    molvra::test::BuildSyntheticCase(data, folder, id, options);
    MouthObject* mouth = data.GetMouthObject();
    EXPECT_TRUE(mouth->SaveRtdFile());
    EXPECT_TRUE(mouth->SaveTeethTypeData());
    EXPECT_TRUE(mouth->SaveAngleCalBowData());
    EXPECT_TRUE(mouth->SaveCmvCreateTeethBase());
    EXPECT_TRUE(mouth->SaveEnvironmentStateBeforeClose());
    return QString::fromStdString(folder);
  }
  // A new case: only the two jaw scans.
  QString ScansOnly(const std::string& id) {
    const std::string folder = root_ + "/" + id;
    fs::create_directories(folder);
    molvra::test::WriteFusedJawScans(folder, true, true, 3000);
    return QString::fromStdString(folder);
  }
  // A case file that cannot be read.
  QString Broken(const std::string& id) {
    const QString folder = Designed(id);
    molvra::test::WriteGarbageFile(folder.toStdString() + "/" + id + ".rtd", 64);
    return folder;
  }

 private:
  std::string root_;
};

const char* const kScript = R"({"token": "tok", "rules": [
  {"path": "/case/caseInfo/getCaseDetail/B", "body": {"code": 999, "msg": "detail unavailable"}},
  {"path": "/case/caseInfo/getCaseDetail/*", "body": {"code": 0, "data": {"patientName": "P", "age": 30, "gender": 1}}},
  {"path": "/case/client/getCaseMarkup/D1", "body": {"code": 0, "data": {"patientNamePy": "Li Ming;LM", "refetchCount": 2}}},
  {"path": "/case/client/getCaseMarkup/A", "body": {"code": 0, "data": {"patientNamePy": "Wang Fang;WF", "refetchCount": 4}}},
  {"path": "/case/client/getCaseMarkup/B", "body": {"code": 999, "msg": "markup unavailable"}},
  {"path": "/case/client/getCaseMarkup/*", "body": {"code": 0, "data": {"patientNamePy": "", "refetchCount": 0}}}
]})";

class CaseEntryTest : public CaseServerSuite<WorkbenchFixture> {
 protected:
  static void SetUpTestSuite() { StartScriptedForSuite(kScript); }
  void SetUp() override {
    PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    NetworkRequestFrame::SetLoginToken("tok");
    WorkbenchFixture::SetUp();
  }
  void Enter(const QString& folder, const QString& caseId) {
    CurrentCaseStore::GetInstance().SetCaseId(caseId);
    window_->EnterCaseDividing(folder);
  }
  static bool IsOpen(FunctionBlockType type) { return FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(type); }
  MolvraData* Data() { return FunctionBlockManager::GetInstance()->GetMolvraData(); }
  int CurrentView() {
    AbstractStateView* view = StateViewManager::GetInstance()->GetCurrentStateView();
    return view ? view->GetId() : 0;
  }

  CaseFolders folders_;
};

TEST_F(CaseEntryTest, DesignedCaseEntersDesignAtTheLastView) {
  const QString folder = folders_.Designed("D1");
  LogCapture log;  // the blocks' operations and the shaders log that they ran
  Enter(folder, "D1");
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 16);
  EXPECT_EQ(CurrentView(), 14);
  for (FunctionBlockType type : {FB_AI_PROCESS, FB_MOVE_TOOTH, FB_GINGIVA, FB_TOOTH_NUMBER, FB_CALCULATION})
    EXPECT_TRUE(IsOpen(type)) << type;
  EXPECT_FALSE(IsOpen(FB_ORIENTATION));
  EXPECT_TRUE(ActionManager::GetInstance()->GetAction(8)->isChecked());
  EXPECT_TRUE(window_->Wizard()->UndoRedo()->IsInitializeButtonVisible());
  for (const char* operation :
       {"ToothShader::ApplyToMainWindow", "ToothShader::ApplyToSubWindow", "GingivaShader::ApplyTextureShader",
        "AddSproutHatFB::ShowSproutWhenLoadData", "MoveToothFB::SetImplantTeethColor", "StateCompareFB::SetArchTrans"})
    EXPECT_TRUE(log.Contains(operation)) << operation;
  EXPECT_EQ(Data()->GetNumberOfCaseDesigns(), 3);
  EXPECT_EQ(Data()->GetPatientNameAcronym(), "LM");
  EXPECT_EQ(Data()->GetCaseId(), "D1");
  EXPECT_EQ(Data()->GetWorkPath(false), (folder + "/").toStdString());
  EXPECT_EQ(Data()->GetVisibleArch(), Data()->GetExistArch());
}

// Entering the design stage builds both gums whatever frame the case stands
// in: here the one a case file keeps (incisors toward +z, the upper jaw at +y).
TEST_F(CaseEntryTest, DesignedCaseInTheCaseFileFrameEntersWithBothGums) {
  const QString folder = folders_.Designed("G1", true, true, {-1, 0, 0, 0, 0, 1, 0, 1, 0});
  Enter(folder, "G1");
  ASSERT_TRUE(IsOpen(FB_GINGIVA));
  // The block writes the gum of every jaw it built.
  auto* gum = dynamic_cast<GingivaFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_GINGIVA));
  ASSERT_NE(gum, nullptr);
  ASSERT_TRUE(gum->SaveGumToCTMFie("upper.ctm", "lower.ctm"));
  for (const char* name : {"upper.ctm", "lower.ctm"})
    EXPECT_GT(QFileInfo(folder + "/UserDataInfo/" + name).size(), 1000) << name;
}

TEST_F(CaseEntryTest, ArchVisibilityFollowsTheJawsOfTheCase) {
  Enter(folders_.Designed("L1", false, true), "L1");
  EXPECT_EQ(Data()->GetExistArch(), kLowerArch);
  EXPECT_EQ(Data()->GetVisibleArch(), kLowerArch);
}

TEST_F(CaseEntryTest, ScansOnlyCaseStartsTheWizard) {
  const QString folder = folders_.ScansOnly("N1");
  window_->Wizard()->UndoRedo()->SetInitializeButtonVisible(true);
  Enter(folder, "N1");
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 1);
  EXPECT_EQ(CurrentView(), 1);
  EXPECT_TRUE(IsOpen(FB_ORIENTATION));
  for (FunctionBlockType type : {FB_AI_PROCESS, FB_MOVE_TOOTH, FB_GINGIVA, FB_TOOTH_NUMBER, FB_CALCULATION})
    EXPECT_FALSE(IsOpen(type)) << type;
  EXPECT_FALSE(window_->Wizard()->UndoRedo()->IsInitializeButtonVisible());
  EXPECT_EQ(Data()->GetExistArch(), kBothArch);
}

TEST_F(CaseEntryTest, EmptyPathOnlyRefreshesAndRequests) {
  CurrentCaseStore::GetInstance().SetPatientName("Lin Mei");
  Enter(QString(), "E1");
  EXPECT_EQ(window_->Wizard()->PatientInfo()->NameLabel()->text(), "Lin Mei");
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 0);
  EXPECT_TRUE(Data()->GetCaseId().empty());
  for (FunctionBlockType type : {FB_ORIENTATION, FB_AI_PROCESS, FB_MOVE_TOOTH}) EXPECT_FALSE(IsOpen(type)) << type;
  const QList<QJsonObject> requests = Server().RequestLog();
  ASSERT_GE(requests.size(), 2);
  EXPECT_TRUE(requests[requests.size() - 2].value("path").toString().endsWith("getCaseDetail/E1"));
  EXPECT_TRUE(requests.last().value("path").toString().endsWith("getCaseMarkup/E1"));
}

TEST_F(CaseEntryTest, BrokenCaseFileShowsABoxAndEntersNothing) {
  const QString folder = folders_.Broken("X1");
  BoxRecorder boxes;
  Enter(folder, "X1");
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "note");
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 0);
  for (FunctionBlockType type : {FB_ORIENTATION, FB_AI_PROCESS, FB_MOVE_TOOTH}) EXPECT_FALSE(IsOpen(type)) << type;
  EXPECT_EQ(Data()->GetLoadStatus(), CaseLoadStatus::CaseFileBroken);
  // Nothing of the refused case stays set: a later upload cannot find its folder.
  EXPECT_TRUE(Data()->GetCaseId().empty());
  EXPECT_TRUE(Data()->GetWorkPath(false).empty());
}

TEST_F(CaseEntryTest, FailedRequestsOfTheNextCaseLeaveNothingOfThePrevious) {
  Enter(QString(), "A");
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetRefetchInfo().patientNamePy, "WF");
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetCaseDetail().patientName, "P");
  LogCapture log;
  const QString folder = folders_.Designed("B");
  Enter(folder, "B");
  EXPECT_TRUE(CurrentCaseStore::GetInstance().GetRefetchInfo().patientNamePy.isEmpty());
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetRefetchInfo().refetchCount, 0);
  EXPECT_TRUE(Data()->GetPatientNameAcronym().empty());
  EXPECT_EQ(Data()->GetNumberOfCaseDesigns(), 1);
  EXPECT_TRUE(CurrentCaseStore::GetInstance().GetCaseDetail().patientName.isEmpty());
  EXPECT_TRUE(log.Contains("case markup request failed")) << log.Text().toStdString();
  EXPECT_TRUE(log.Contains("case detail request failed")) << log.Text().toStdString();
}

TEST_F(CaseEntryTest, FileDirOpensTheCaseFolderAndSwitchesItselfOff) {
  QList<QUrl> opened;
  SetFolderOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  IniSetting::SetWorkDir("Default");
  CurrentCaseStore::GetInstance().SetCaseId("12345");
  QAction* fileDir = ActionManager::GetInstance()->GetAction(33);
  fileDir->setChecked(true);
  ASSERT_EQ(opened.size(), 1);
  const QString expected = IniSetting::GetWorkFolder() + "/12345";
  EXPECT_TRUE(expected.endsWith("/Molvra/12345"));
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(expected));
  EXPECT_EQ(opened[0].toLocalFile(), expected);
  EXPECT_FALSE(fileDir->isChecked());

  // Switched off by the user: nothing; an id that could leave the work
  // folder opens nothing either.
  fileDir->setChecked(false);
  CurrentCaseStore::GetInstance().SetCaseId("../12345");
  fileDir->setChecked(true);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_FALSE(fileDir->isChecked());
  SetFolderOpener(nullptr);
}

// What the 3-D view shows, as the window draws it.
QImage ViewPicture(MainWindow& window) {
  FunctionBlockManager::GetInstance()->GetRenderWindowManager()->Render();
  return window.grab().toImage();
}

int DifferingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

// How many pixels the props cover: the view drawn with them and without.
int PixelsOf(MainWindow& window, const std::vector<vtkProp*>& props, const QString& name) {
  const QImage with = ViewPicture(window);
  with.save(QString::fromStdString(molvra::test::OutputDir()) + "/" + name + ".png");
  std::vector<int> shown;
  for (vtkProp* prop : props) {
    shown.push_back(prop->GetVisibility());
    prop->VisibilityOff();
  }
  const QImage without = ViewPicture(window);
  for (std::size_t k = 0; k < props.size(); ++k) props[k]->SetVisibility(shown[k]);
  return DifferingPixels(with, without);
}

// The actors shown on the mask layer: the handles and the drag aids.
std::vector<vtkActor*> ShownOnTheMask() {
  std::vector<vtkActor*> shown;
  vtkActorCollection* actors =
      FunctionBlockManager::GetInstance()->GetRenderWindowManager()->GetMaskRenderer()->GetActors();
  actors->InitTraversal();
  while (vtkActor* actor = actors->GetNextActor())
    if (actor->GetVisibility()) shown.push_back(actor);
  return shown;
}

// The key-point pictures of a designed case (a draw of each crown in a
// window of their own) wait until the case's first frame is on the screen,
// and are made once per opening: at the next turn of the event loop when
// the workbench is not shown, after the first frame when it is, and at the
// close when the case is left before its frame, the next case's opening
// making only its own.
TEST_F(CaseEntryTest, KeyPointPicturesFollowTheFirstFrameOncePerOpeningAcrossACaseChange) {
  auto* ai = dynamic_cast<AIProcessFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_AI_PROCESS));
  ASSERT_NE(ai, nullptr);
  struct Counts {
    int frames = 0;
    int pictures = 0;
    int picturesAtFirstFrame = -1;
  } counts;
  vtkNew<vtkCallbackCommand> frame, picture;
  frame->SetClientData(&counts);
  frame->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
    auto* c = static_cast<Counts*>(data);
    if (c->frames++ == 0) c->picturesAtFirstFrame = c->pictures;
  });
  picture->SetClientData(&counts);
  picture->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++static_cast<Counts*>(data)->pictures; });
  vtkRenderWindow* view = window_->View()->renderWindow();
  view->AddObserver(vtkCommand::EndEvent, frame);
  const auto enter = [&](const std::string& id) {
    const QString folder = folders_.Designed(id);
    counts = Counts();
    Enter(folder, QString::fromStdString(id));
    if (vtkRenderWindow* pictures = ai->GetPictureRenderWindow()) pictures->AddObserver(vtkCommand::EndEvent, picture);
    int teeth = 0;
    for (ToothID id = 1; id <= 32; ++id) teeth += Data()->GetMouthObject()->GetToothObject(id) != nullptr;
    return teeth;
  };
  const auto pictureFile = [&](const std::string& id) {
    return fs::exists(Data()->GetWorkPath(true) + "AI_data/images/" + id + "_11.jpg");
  };

  // Not shown: no frame is coming, the pictures come at the next turn.
  const int teeth = enter("K0");
  EXPECT_TRUE(ai->HasPendingKeyPointRun());
  EXPECT_EQ(counts.pictures, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->HasPendingKeyPointRun(); }, 10000));
  EXPECT_EQ(counts.frames, 0);
  // Each picture draws its window (for the capture too).
  const int pass = counts.pictures;
  EXPECT_GE(pass, teeth);
  window_->clearMainwindowEvent();

  ShowWindow();
  // Left before the event loop turned (the frame drawn, not yet on the
  // screen): the close makes the pictures, nothing later does.
  EXPECT_EQ(enter("K1"), teeth);
  EXPECT_FALSE(pictureFile("K1"));
  window_->clearMainwindowEvent();
  EXPECT_FALSE(ai->HasPendingKeyPointRun());
  EXPECT_EQ(counts.pictures, pass);

  EXPECT_EQ(enter("K2"), teeth);
  EXPECT_TRUE(ai->HasPendingKeyPointRun());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->HasPendingKeyPointRun(); }, 10000));
  EXPECT_GE(counts.frames, 1);
  EXPECT_EQ(counts.picturesAtFirstFrame, 0);
  EXPECT_EQ(counts.pictures, pass);
  EXPECT_TRUE(pictureFile("K2"));
  view->RemoveObserver(frame);
}

// Two designed cases one after the other in one session: in each, a tooth
// dragged by its handle shows the ruler, the marker and the value on the
// mask layer, and the jaw-jump tool shows the jaw's handle there; dragging
// that handle moves the jaw. The blocks keep these actors from case to case
// while closing a case empties the layer.
TEST_F(CaseEntryTest, TheSecondCaseOfASessionDrawsTheDragAidsAndTheJawHandle) {
  ShowWindow();
  RenderWindowManager* view = FunctionBlockManager::GetInstance()->GetRenderWindowManager();
  vtkRenderer* scene = view->GetRenderer();
  vtkRenderer* mask = view->GetMaskRenderer();
  vtkRenderWindowInteractor* interactor = view->GetRenderWindowInteractor();
  auto* mover = dynamic_cast<MoveToothFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH));
  auto* jaws = dynamic_cast<MoveArchFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_ARCH));
  ASSERT_NE(mover, nullptr);
  ASSERT_NE(jaws, nullptr);
  const ToothID tooth = 8;
  for (const std::string id : {"G1", "G2"}) {
    SCOPED_TRACE(id);
    if (id == "G2") window_->clearMainwindowEvent();  // back to the case list
    Enter(folders_.Designed(id), QString::fromStdString(id));

    // A tooth: double-click it, then press the parts of its handle in sight
    // until one builds the ruler, and drag.
    int x = 0, y = 0;
    ASSERT_TRUE(molvra::test::WhereShown(Data()->GetToothActor(tooth), scene, x, y)) << "tooth not in sight";
    molvra::test::DoubleClickLeft(interactor, x, y);
    ASSERT_EQ(mover->GetSelectedToothId(), tooth);
    view->Render();
    bool dragging = false;
    for (vtkActor* part : ShownOnTheMask()) {
      if (!molvra::test::WhereShown(part, mask, x, y)) continue;
      molvra::test::PressLeft(interactor, x, y);
      if (mover->GetRulerActor() && mover->GetRulerActor()->GetVisibility()) {
        dragging = true;
        break;
      }
      molvra::test::ReleaseLeft(interactor, x, y);
    }
    ASSERT_TRUE(dragging) << "no part of the tooth's handle in sight builds the ruler";
    for (int k = 1; k <= 4; ++k) molvra::test::MoveMouse(interactor, x + 6 * k, y + 3 * k);
    const std::vector<vtkProp*> aids{mover->GetRulerActor(), mover->GetMoveMarkerActor(), mover->GetMoveValueActor()};
    for (vtkProp* aid : aids) {
      ASSERT_NE(aid, nullptr);
      EXPECT_TRUE(aid->GetVisibility());
      EXPECT_TRUE(mask->HasViewProp(aid));
    }
    EXPECT_GT(PixelsOf(*window_, aids, QString::fromStdString("workbench_drag_aids_" + id)), 60);
    molvra::test::ReleaseLeft(interactor, x + 24, y + 12);

    // The jaw: the jaw-jump tool, a double click on a tooth, the handle.
    QAction* jawJump = ActionManager::GetInstance()->GetAction(14);
    jawJump->setChecked(true);
    ASSERT_TRUE(IsOpen(FB_MOVE_ARCH));
    ASSERT_TRUE(molvra::test::WhereShown(Data()->GetToothActor(tooth), scene, x, y));
    molvra::test::DoubleClickLeft(interactor, x, y);
    ASSERT_EQ(jaws->GetSelectedArch(), kUpperArch);
    view->Render();
    const std::vector<vtkActor*> handle = ShownOnTheMask();
    ASSERT_FALSE(handle.empty()) << "no jaw handle on the mask layer";
    EXPECT_GT(PixelsOf(*window_, std::vector<vtkProp*>(handle.begin(), handle.end()),
                       QString::fromStdString("workbench_jaw_handle_" + id)),
              200);
    vtkTransform* placement = Data()->GetMouthObject()->GetArchObject(kUpperArch)->GetArchTransform();
    double before[16];
    vtkMatrix4x4::DeepCopy(before, placement->GetMatrix());
    bool dragged = false;
    for (vtkActor* part : handle) {
      if (!molvra::test::WhereShown(part, mask, x, y)) continue;
      molvra::test::DragLeft(interactor, x, y, x + 20, y + 10, 5);
      dragged = true;
      break;
    }
    ASSERT_TRUE(dragged) << "no part of the jaw's handle in sight";
    double moved = 0;
    for (int k = 0; k < 16; ++k) moved += std::abs(placement->GetMatrix()->GetElement(k / 4, k % 4) - before[k]);
    EXPECT_GT(moved, 1e-3) << "the jaw did not move";
    jawJump->setChecked(false);
  }
}

TEST_F(CaseEntryTest, ScreenshotOfADesignedCaseInTheFrontView) {
  ShowWindow();
  const QString folder = folders_.Designed("S1");
  Enter(folder, "S1");
  // The blocks that put the case's actors into the scene and show them are
  // still minimal; the test does it for them and draws the front view again.
  // It also gives the mouth the frame the orientation step would give the
  // synthetic jaws (incisors toward +y, crowns along z): mouth Y toward the
  // incisors, mouth Z along -z.
  RenderWindowManager* render = FunctionBlockManager::GetInstance()->GetRenderWindowManager();
  MouthObject* mouth = Data()->GetMouthObject();
  mouth->GetMouthTransform()->Identity();
  mouth->GetMouthTransform()->RotateY(180.0);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (ArchObject* jaw = mouth->GetArchObject(arch)) {
      std::vector<vtkActor*> actors{jaw->GetArchActor()};
      for (auto& entry : jaw->GetToothObjects()) actors.push_back(entry.second->GetToothActor());
      for (vtkActor* actor : actors) {
        if (!actor) continue;
        actor->VisibilityOn();
        render->GetRenderer()->AddActor(actor);
      }
    }
  }
  auto* viewpoint =
      dynamic_cast<ViewpointControlFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_VIEWPOINT_CONTROL));
  ASSERT_NE(viewpoint, nullptr);
  viewpoint->DisplayFrontViewpoint();
  render->Render();

  QTest::qWait(100);
  const QImage image = window_->grab().toImage();
  const QString path = QString::fromStdString(molvra::test::OutputDir()) + "/workbench_case_front.png";
  EXPECT_TRUE(image.save(path));
  // Something other than the background in the middle of the view.
  const QColor background = image.pixelColor(5, image.height() - 5);
  int differing = 0;
  for (int x = image.width() / 4; x < 3 * image.width() / 4; x += 10)
    if (image.pixelColor(x, image.height() / 2) != background) ++differing;
  EXPECT_GT(differing, 5);
}

}  // namespace

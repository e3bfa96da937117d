// Recording a plan's video from the workbench: the real video blocks on a
// four-stage plan, a 20 ms step, and a stand-in script that writes down its
// arguments.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeToolWidget.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/BoltonFramelessWidget.h"
#include "design/DesignPanelHost.h"
#include "design/TreatmentPlayWidget.h"
#include "design/TreatmentStepWidget.h"
#include "plan/OutputTreatmentVideoFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/VideoExportParameterSettingFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/WizardPanelHost.h"
#include "workbench_fixture.h"

namespace {

// Appends one argument per line and then END to a .part file, and only then copies it to
// arguments.txt, the name the tests wait for. Since the .part file is appended to, a second call
// would show up as a second END block.
const char* kArgumentsScript =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/arguments.txt\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$out.part\"\n"
    "echo END >> \"$out.part\"\n"
    "cp \"$out.part\" \"$out\"\n";

class VideoExportTest : public WorkbenchFixture {
 protected:
  // The order matters: the case is built first, the plan is made from it, and only then is the
  // window shown and the strip refreshed, so that the strip counts the finished plan's steps.
  void SetUp() override {
    WorkbenchFixture::SetUp();
    IniSetting::SetLanguage(1);
    blocks_ = FunctionBlockManager::GetInstance();
    MolvraData& data = *blocks_->GetMolvraData();
    root_ = molvra::test::MakeTempDir("workbench-video");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    molvra::test::BuildMovementCase(data, root_, "case_video", options);
    // Frames() looks for the pictures in the frames folder below this path.
    data.SetWorkPath(root_ + "/work/");
    for (const char* folder : {"/work", "/out", "/bin"}) QDir().mkpath(QString::fromStdString(root_ + folder));
    // The three values below make up the video's file name: "ABC", "A12" and 1 give ABCA12-1.mp4.
    data.SetPatientNameAcronym("ABC");
    data.SetCaseAliasId("A12");
    data.SetNumberOfCaseDesigns(1);
    auto* plan = dynamic_cast<TreatmentPlanFB*>(blocks_->GetFunctionBlock(FB_TREATMENT_PLAN));
    video_ = dynamic_cast<OutputTreatmentVideoFB*>(blocks_->GetFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO));
    settings_ =
        dynamic_cast<VideoExportParameterSettingFB*>(blocks_->GetFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING));
    ASSERT_TRUE(plan && video_ && settings_);
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    MouthObject* mouth = data.GetMouthObject();
    // A tooth the case does not have gives null and is skipped. The shift of tooth 8 below is
    // applied after this reset, or it would be reset too.
    for (ToothID id : GetToothIDsOfArch(kBothArch))
      if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetCoordinateSystem()->ResetTransform();
    plan->SetTreatmentPlaneName("plan 1");
    vtkNew<vtkMatrix4x4> m;
    CoordinateSystem* frame = mouth->GetToothObject(8)->GetCoordinateSystem();
    m->DeepCopy(frame->GetMatrix());
    // Element (0, 3) is the x translation. This shift is what the plan is staged from, and the
    // step ranges in the tests rely on the four steps asserted below.
    m->SetElement(0, 3, m->GetElement(0, 3) + 0.95);
    frame->SetMatrix(m);
    ASSERT_FALSE(plan->CreateFinalStateTp(kUpperArch).empty());
    ShowWindow();
    playback_ = window_->Design()->TreatmentPlay();
    playback_->ResetWidget();
    playback_->UpdateScheme(false);
    QApplication::processEvents();
    ASSERT_EQ(playback_->GetTotalStep(), 4);
    // The folder starts empty, so a test that does not call InstallScript() records with no script
    // to run.
    video_->SetScriptFolder(Bin().toStdString());
    video_->SetStageInterval(20);
  }
  // The interval and the script folder are put back on the block before the base class tears down,
  // and the folder goes last. The error code keeps a failed removal from throwing.
  void TearDown() override {
    video_->SetStageInterval(OutputTreatmentVideoFB::kStageIntervalMs);
    video_->SetScriptFolder(std::string());
    WorkbenchFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  QString Bin() const { return QString::fromStdString(root_ + "/bin/"); }
  QString Out() const { return QString::fromStdString(root_ + "/out"); }
  // Sorted by name as text, which matches the stage order only while the numbers have one digit. A
  // missing folder gives an empty list.
  QStringList Frames() const {
    return QDir(QString::fromStdString(root_ + "/work/frames")).entryList({"*.png"}, QDir::Files, QDir::Name);
  }
  void InstallScript() {
    QFile script(Bin() + "MZipToVideo.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kArgumentsScript);
    script.close();
    // Without the execute permission the file would exist but could not be started.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Each call's arguments, one list per call.
  QList<QStringList> ScriptCalls() {
    QFile file(Bin() + "arguments.txt");
    QElapsedTimer clock;
    clock.start();
    while (!file.exists() && clock.elapsed() < 30000) QTest::qWait(20);
    // The file exists as soon as the copy begins, so its text gets a moment to arrive.
    QTest::qWait(100);
    QList<QStringList> calls;
    // With no file after the 30 seconds the list is empty, and the callers' size checks fail
    // instead of hanging.
    if (!file.open(QIODevice::ReadOnly)) return calls;
    QStringList call;
    // The lines "a", "b", "END" become one call with two arguments. An empty argument is dropped
    // here, which would move the ones after it forward.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
      if (line == "END") {
        calls << call;
        call.clear();
      } else {
        call << line;
      }
    }
    return calls;
  }
  // Both start and end are recorded: 1 to 3 means three steps.
  QVariantMap Options(int start, int end, int speed, QStringList display) const {
    return {{"exportUrl", Out()},  {"viewOption", 1}, {"displayOption", display},
            {"stageStart", start}, {"sageEnd", end},  {"speedOption", speed}};
  }
  // Submits the options and waits until the recording has ended.
  void Record(const QVariantMap& options) {
    // The submit returns while the playback is still running, and the wait below keeps the event
    // loop going for it. The 30 seconds are only an upper limit.
    window_->Cases()->onExportVideoOptionSubmit(options);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Cases()->IsRecordingVideo(); }, 30000));
  }
  // The order is fixed, so visibility lists taken before and after a recording can be compared
  // entry by entry.
  QList<QWidget*> Floating() const {
    return {window_->Design()->Bolton(), window_->Cases()->SchemeTool(), window_->Wizard()->UndoRedo(),
            window_->Design()->TreatmentStep()};
  }

  FunctionBlockManager* blocks_ = nullptr;
  OutputTreatmentVideoFB* video_ = nullptr;
  VideoExportParameterSettingFB* settings_ = nullptr;
  TreatmentPlayWidget* playback_ = nullptr;
  std::string root_;
};

TEST_F(VideoExportTest, ThreeStepsAreRecordedAndTheScriptMakesTheVideo) {
  InstallScript();
  // Two of the floating widgets are shown on purpose, so that hiding and restoring them can be
  // seen. The other two keep the state they have.
  window_->Design()->Bolton()->show();
  window_->Cases()->SchemeTool()->show();
  QStringList before;
  for (QWidget* widget : Floating()) before << QString::number(widget->isVisible());
  bool hiddenDuring = false;
  QStringList overlays;
  // Each emission overwrites the captured values, so the checks below see the last one. They have
  // to come before the second playback, which could overwrite them again.
  QObject::connect(playback_, &TreatmentPlayWidget::triggerOnLastStep, window_.get(), [&] {
    hiddenDuring = !window_->Design()->Bolton()->isVisible() && !window_->Cases()->SchemeTool()->isVisible();
    overlays =
        QStringList{QString::number(settings_->GetIsShowAttachment()), QString::number(settings_->GetIsShowIpr()),
                    QString::number(settings_->GetIsShowStateCompare()),
                    QString::number(settings_->GetIsShowOcclusalInterference()),
                    QString::number(settings_->GetIsShowToothNumber())};
  });
  BoxRecorder boxes;
  Record(Options(1, 3, 3, {"1", "9"}));

  // The pictures are numbered from 0 whatever the first step is: steps 1, 2 and 3 become Stage_0,
  // Stage_1 and Stage_2.
  EXPECT_EQ(Frames(), QStringList({"Stage_0.png", "Stage_1.png", "Stage_2.png"}));
  const QList<QStringList> calls = ScriptCalls();
  ASSERT_EQ(calls.size(), 1);
  ASSERT_EQ(calls[0].size(), 4);
  EXPECT_EQ(calls[0][0], QString::fromStdString(root_ + "/work/frames/"));
  // The canonical path resolves symbolic links, so a temporary folder reached through a link still
  // compares equal.
  EXPECT_EQ(calls[0][1], QDir(Out()).canonicalPath() + "/ABCA12-1.mp4");
  // Speed 3 reaches the script as its fourth argument and the block as the fast frame rate.
  EXPECT_EQ(calls[0][3], "3");
  EXPECT_EQ(video_->GetFrameRate(), OutputTreatmentVideoFB::FRAME_RATE_FAST);
  // While recording: attachments on, nothing else.
  EXPECT_EQ(overlays, QStringList({"1", "0", "0", "0", "0"}));
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].content, "video download succeeded!");
  EXPECT_TRUE(hiddenDuring);
  QStringList after;
  for (QWidget* widget : Floating()) after << QString::number(widget->isVisible());
  EXPECT_EQ(after, before);
  EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO));
  EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_VIDEO_EXPORT_PARAMETER_SETTING));

  // A later playback records nothing.
  for (const QString& frame : Frames()) QFile::remove(QString::fromStdString(root_ + "/work/frames/") + frame);
  // Starts the strip directly, without submitting options, so a connection left over from the
  // recording would show as new frames or a second box.
  playback_->ExportVideoAutoPlay(20, 0);
  QTest::qWait(200);
  playback_->StopPlay();
  EXPECT_TRUE(Frames().isEmpty());
  EXPECT_EQ(boxes.boxes.size(), 1);
}

TEST_F(VideoExportTest, SpeedOutsideTheThreeKeepsTheRate) {
  InstallScript();
  // A known rate is set first: speed 4 must leave it alone, and the script then gets "1", the slow
  // rate's argument.
  video_->SetFrameRate(OutputTreatmentVideoFB::FRAME_RATE_SLOW);
  BoxRecorder boxes;
  Record(Options(0, 1, 4, {}));
  EXPECT_EQ(video_->GetFrameRate(), OutputTreatmentVideoFB::FRAME_RATE_SLOW);
  const QList<QStringList> calls = ScriptCalls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].value(3), "1");
}

TEST_F(VideoExportTest, StepsOutsideThePlanAreRefusedBeforeAnythingStarts) {
  struct Row {
    int start;
    int end;
  };
  window_->Design()->Bolton()->show();
  // The plan has steps 0 to 4, so the rows are an end past the plan, an end before the start and a
  // start below 0.
  for (const Row& row : {Row{1, 9}, Row{3, 2}, Row{-1, 2}}) {
    // A new recorder for each row, so that the count of one box belongs to that row alone.
    BoxRecorder boxes;
    window_->Cases()->onExportVideoOptionSubmit(Options(row.start, row.end, 2, {"1"}));
    ASSERT_EQ(boxes.boxes.size(), 1) << row.start << "-" << row.end;
    EXPECT_EQ(boxes.boxes[0].title, "warning");
    EXPECT_FALSE(window_->Cases()->IsRecordingVideo());
    EXPECT_FALSE(playback_->IsPlaying());
    EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO));
    EXPECT_TRUE(window_->Design()->Bolton()->isVisible());
  }
}

TEST_F(VideoExportTest, StoppingThePlaybackEndsTheRecordingWithTheFramesSoFar) {
  InstallScript();
  window_->Design()->Bolton()->show();
  QObject::connect(playback_, &TreatmentPlayWidget::triggerOnLastStep, window_.get(), [&](int step) {
    // The user's press comes after the shown step.
    if (step == 2) QTimer::singleShot(0, playback_, &TreatmentPlayWidget::StopPlay);
  });
  BoxRecorder boxes;
  Record(Options(1, 4, 2, {}));
  EXPECT_EQ(Frames(), QStringList({"Stage_0.png", "Stage_1.png"}));
  EXPECT_EQ(ScriptCalls().size(), 1);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].content, "video download succeeded!");
  EXPECT_TRUE(window_->Design()->Bolton()->isVisible());
  EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO));
  EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_VIDEO_EXPORT_PARAMETER_SETTING));
}

// No script is installed, so the recording gets as far as starting it and fails there. The hidden
// widget has to come back on this path as well.
TEST_F(VideoExportTest, AScriptThatCannotStartGivesTheFailureBox) {
  window_->Design()->Bolton()->show();
  BoxRecorder boxes;
  Record(Options(0, 2, 2, {}));
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "error");
  EXPECT_EQ(boxes.boxes[0].content, "video export failed");
  EXPECT_TRUE(window_->Design()->Bolton()->isVisible());
}

// The plan's full range per jaw: the upper jaw's four stages, none below.
TEST_F(VideoExportTest, TheStlDialogOffersEachJawsFullRangeAndTheCaseAlias) {
  // The permissions belong to a shared store, so they are emptied again at the end of the test.
  SessionStore::GetInstance().SetPermissions({"exportStlBtn"});
  // This differs from the "A12" that SetUp() gives the case data, so the check below shows which
  // of the two the dialog reads.
  CurrentCaseStore::GetInstance().SetCaseAliasId("MV-4004");
  BoxRecorder boxes;
  window_->Cases()->ShowSchemeExportSTLDialog(QString(), QString());
  SchemeExportSTLDialog* dialog = window_->Cases()->ExportStl();
  EXPECT_TRUE(dialog->isVisible());
  auto text = [dialog](const char* name) {
    auto* edit = dialog->findChild<QLineEdit*>(name);
    // A field that is not found reads "missing", so the comparison fails with a readable text
    // instead of a null access.
    return edit ? edit->text() : QString("missing");
  };
  EXPECT_EQ(QStringList({text("upperStartStepLineEdit"), text("upperEndStepLineEdit"), text("lowerStartStepLineEdit"),
                         text("lowerEndStepLineEdit")}),
            QStringList({"0", "4", "0", "0"}));
  EXPECT_EQ(text("patientNumberLineEdit"), "MV-4004");
  dialog->hide();
  SessionStore::GetInstance().SetPermissions({});
}

TEST_F(VideoExportTest, LeavingTheCaseDuringARecordingEndsItSilently) {
  InstallScript();
  BoxRecorder boxes;
  window_->Cases()->onExportVideoOptionSubmit(Options(0, 4, 2, {}));
  ASSERT_TRUE(window_->Cases()->IsRecordingVideo());
  // Longer than one 20 ms step but short of the whole range 0 to 4, so the case is left in the
  // middle of the playback.
  QTest::qWait(30);
  window_->clearMainwindowEvent();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Cases()->IsRecordingVideo(); }, 30000));
  EXPECT_FALSE(playback_->IsPlaying());
  EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO));
  EXPECT_FALSE(blocks_->IsOpenFunctionBlcok(FB_VIDEO_EXPORT_PARAMETER_SETTING));
  EXPECT_TRUE(boxes.boxes.isEmpty());
  // Checked directly, because ScriptCalls() would wait its full 30 seconds for a file that must
  // not come.
  EXPECT_FALSE(QFile::exists(Bin() + "arguments.txt"));
}

}  // namespace

// Recording the treatment video: the frames of a played synthetic plan, the
// frames folder emptied before a second export, and the script started on
// them, in the calling order of the main window's export flow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/TreatmentPlayWidget.h"
#include "cases/WindowFrameSource.h"
#include "plan/OutputTreatmentVideoFB.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

// A stand-in for the video script: writes each argument on its own line.
const char* kRecordingScript =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/arguments.txt\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
    "mv \"$out.part\" \"$out\"\n";

// Each test gets its own temporary case with a work, an out and a bin folder, and a shown window
// whose play strip drives the recording. Export runs the whole flow once and can be repeated
// within a test.
class VideoRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The action states belong to a singleton and outlast a test, so they are cleared here and
    // again in TearDown.
    ActionManager::GetInstance()->UncheckAll();
    manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
    manager->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("video");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    molvra::test::BuildMovementCase(data, root, "case_video", options);
    data.SetWorkPath(root + "/work/");
    QDir().mkpath(QString::fromStdString(root + "/work"));
    QDir().mkpath(QString::fromStdString(root + "/out"));
    QDir().mkpath(QString::fromStdString(root + "/bin"));
    data.SetPatientNameAcronym("ABCD");
    data.SetCaseAliasId("A12");
    data.SetNumberOfCaseDesigns(2);
    mouth = data.GetMouthObject();
    // Every tooth starts from a reset transform before the plan block is opened, so the shift of
    // tooth 8 below is the difference between start and final state.
    for (ToothID id : GetToothIDsOfArch(kBothArch))
      if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetCoordinateSystem()->ResetTransform();
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    video = dynamic_cast<OutputTreatmentVideoFB*>(manager->GetFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO));
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(video, nullptr);
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    window = std::make_unique<QMainWindow>();
    // A plain pointer, because setCentralWidget hands the strip to the window, which deletes it.
    strip = new TreatmentPlayWidget;
    window->setCentralWidget(strip);
    window->resize(640, 200);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Twelve stages on the upper jaw.
    plan->SetTreatmentPlaneName("方案1");
    vtkNew<vtkMatrix4x4> m;
    CoordinateSystem* frame = mouth->GetToothObject(8)->GetCoordinateSystem();
    m->DeepCopy(frame->GetMatrix());
    // Element (0, 3) is the x part of the translation: the tooth moves 2.9 along x and keeps its
    // rotation.
    m->SetElement(0, 3, m->GetElement(0, 3) + 2.9);
    frame->SetMatrix(m);
    ASSERT_EQ(plan->CreateFinalStateTp(kUpperArch), "方案1");
    // The strip is refreshed after the plan exists, so that it has the new stages to play.
    strip->ResetWidget();
    strip->UpdateScheme(false);
    Spin();
  }
  // The video block is closed while the window still exists, and the case while the manager still
  // has its data. The manager outlives the fixture, so its pointers to data and to the view are
  // cleared before data goes away.
  void TearDown() override {
    manager->CloseFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO);
    window.reset();
    manager->CloseCaseData();
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    ActionManager::GetInstance()->UncheckAll();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  static void Spin() {
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  QString Frames() const { return QString::fromStdString(root + "/work/frames"); }
  QString Out() const { return QString::fromStdString(root + "/out"); }
  QString Bin() const { return QString::fromStdString(root + "/bin/"); }
  void InstallRecordingScript() {
    QFile script(Bin() + "MZipToVideo.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kRecordingScript);
    script.close();
    // The file is started as a program, so it needs the execute permission on top of its content.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The script runs as a process of its own and may finish after Export returns, hence the wait of
  // up to 30 seconds. It writes to a side file and renames it at the end, so a file that exists is
  // complete. Without one the list is empty.
  QStringList RecordedArguments() {
    QFile file(Bin() + "arguments.txt");
    QElapsedTimer clock;
    clock.start();
    while (!file.exists() && clock.elapsed() < 30000) QTest::qWait(20);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  // The main window's order: settings, open, start, play from the first
  // stage, one frame per shown stage, and at the last one the script.
  bool Export(int first, int last) {
    // Gives false if recording does not start, if the last stage is not reached within 60 seconds,
    // or if EndRecording reports a failure. After a failed start the block stays open, and
    // TearDown closes it.
    video->Setm_vediopicPath(Out().toStdString());
    frames = std::make_unique<WindowFrameSource>(window.get());
    video->SetFrameSource(frames.get());
    video->Setm_StartStep(first);
    video->SetFrameRate(OutputTreatmentVideoFB::FRAME_RATE_NORMAL);
    video->SetScriptFolder(Bin().toStdString());
    video->SetStageInterval(20);
    manager->OpenFunctionBlcok(FB_OUTPUT_TREATMENT_VIDEO);
    if (!video->StartRecord()) return false;
    bool ended = false, result = false;
    // Queued, so the lambda runs from the event loop after the strip has finished its own step. It
    // can then stop the strip and close the block without doing so in the middle of the signal.
    QMetaObject::Connection connection = QObject::connect(
        strip, &TreatmentPlayWidget::triggerOnLastStep, strip,
        [&](int step) {
          video->RecordOneFrame(step);
          if (step != last) return;
          strip->StopPlay();
          // The result is taken before the block is closed, because closing resets its settings,
          // the start step among them.
          result = video->EndRecording();
          manager->CloseFunctionBlock(FB_OUTPUT_TREATMENT_VIDEO);
          ended = true;
        },
        Qt::QueuedConnection);
    strip->ExportVideoAutoPlay(video->GetStageInterval(), first);
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 60000) QTest::qWait(10);
    // The lambda refers to local variables of this call, while the strip lives on and plays again
    // in the next export.
    QObject::disconnect(connection);
    return ended && result;
  }
  // Folders are listed as well as files, so a left-over sub-folder makes a comparison with the
  // expected frames fail.
  QStringList FrameNames() const {
    return QDir(Frames()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  MouthObject* mouth = nullptr;
  TreatmentPlanFB* plan = nullptr;
  OutputTreatmentVideoFB* video = nullptr;
  std::unique_ptr<QMainWindow> window;
  // Kept as a member because the video block is given a bare pointer to it that is used beyond the
  // set-up lines.
  std::unique_ptr<WindowFrameSource> frames;
  TreatmentPlayWidget* strip = nullptr;
  std::string root;
};

TEST_F(VideoRecordingTest, StagesThreeToTenGiveEightFramesOfTheWindowAndTheScriptItsArguments) {
  InstallRecordingScript();
  ASSERT_TRUE(Export(3, 10));
  QStringList expected;
  // Frames are numbered from 0 whatever the first stage is: stage 3 becomes Stage_0.png and stage
  // 10 becomes Stage_7.png.
  for (int n = 0; n < 8; ++n) expected << QString("Stage_%1.png").arg(n);
  QStringList names = FrameNames();
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  const QSize size = window->grab().size();
  for (const QString& name : expected) {
    QImage frame(Frames() + "/" + name, "PNG");
    EXPECT_EQ(frame.size(), size) << name.toStdString();
  }
  // The block passes on the output folder with links resolved, so the expected path is resolved
  // the same way.
  const QString canonicalOut = QFileInfo(Out()).canonicalFilePath();
  // The file name joins the first three characters of the acronym, the alias and the number of
  // designs: ABCD, A12 and 2 give ABCA12-2.mp4.
  EXPECT_EQ(RecordedArguments(), (QStringList{Frames() + "/", canonicalOut + "/ABCA12-2.mp4",
                                              QString("%1x%2").arg(size.width()).arg(size.height()), "2"}));
  EXPECT_EQ(video->GetVideoFileName(), (canonicalOut + "/ABCA12-2.mp4").toStdString());
  EXPECT_EQ(video->GetStartStep(), 0);  // closing resets it
}

TEST_F(VideoRecordingTest, ASecondExportEmptiesTheFramesFolderAndRemovesLinksWithoutFollowingThem) {
  InstallRecordingScript();
  // Leaves eleven frames, Stage_0 to Stage_10, of which the shorter second export would overwrite
  // just the first four.
  ASSERT_TRUE(Export(0, 10));
  // Left-overs: a sub-folder with a file, a link to a folder outside whose
  // file must survive, and a dangling link.
  const QString outside = QString::fromStdString(root + "/outside");
  QDir().mkpath(outside);
  QFile keep(outside + "/keep.txt");
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("x");
  keep.close();
  QDir().mkpath(Frames() + "/old/deeper");
  QFile(Frames() + "/old/deeper/Stage_40.png").open(QIODevice::WriteOnly);
  // The first argument is the target and the second the link. Deleting through this link would
  // take keep.txt with it.
  ASSERT_TRUE(QFile::link(outside, Frames() + "/linked"));
  ASSERT_TRUE(QFile::link(outside + "/gone", Frames() + "/dangling"));

  QFile::remove(Bin() + "arguments.txt");
  ASSERT_TRUE(Export(5, 8));
  QStringList names = FrameNames();
  std::sort(names.begin(), names.end());
  // Stages 5 to 8 give four frames. Stage_4 to Stage_10 of the first export and the planted
  // entries must be gone.
  EXPECT_EQ(names, (QStringList{"Stage_0.png", "Stage_1.png", "Stage_2.png", "Stage_3.png"}));
  EXPECT_TRUE(QFileInfo(outside + "/keep.txt").isFile());

  // The frames folder itself a link to the outside folder: nothing is emptied.
  ASSERT_TRUE(QDir(Frames()).removeRecursively());
  ASSERT_TRUE(QFile::link(outside, Frames()));
  // The export has to refuse a linked frames folder, since emptying it would delete the files of
  // the folder behind it.
  EXPECT_FALSE(Export(0, 2));
  EXPECT_TRUE(QFileInfo(outside + "/keep.txt").isFile());
}

TEST_F(VideoRecordingTest, UnsafeNamesStayInOneArgumentAndTheVideoInTheChosenFolder) {
  InstallRecordingScript();
  const QString canonicalOut = QFileInfo(Out()).canonicalFilePath();
  struct Row {
    const char* acronym;
    const char* alias;
    const char* file;
  };
  // Slashes, colons, dots of a path and line breaks turn into underscores, while quotes, percent
  // signs and dollar signs stay. The third row takes "/et" and "c/p:w" to "_etc_p_w".
  const Row rows[] = {
      {"&%\"x", "A12", "&%\"A12-2.mp4"},
      {"../", "..", "_____-2.mp4"},
      {"/et", "c/p:w", "_etc_p_w-2.mp4"},
      {"a\nb", "$(x)", "a_b$(x)-2.mp4"},
  };
  for (const Row& row : rows) {
    data.SetPatientNameAcronym(row.acronym);
    data.SetCaseAliasId(row.alias);
    // Without this RecordedArguments would find the previous row's file at once and not wait for
    // the new one.
    QFile::remove(Bin() + "arguments.txt");
    ASSERT_TRUE(Export(0, 1)) << row.acronym;
    const QStringList arguments = RecordedArguments();
    // The script writes one line per argument, so a line break left in the name would show up here
    // as a fifth entry.
    ASSERT_EQ(arguments.size(), 4) << row.acronym;
    EXPECT_EQ(arguments[1], canonicalOut + "/" + row.file) << row.acronym;
    // The video's folder must be the chosen one itself, which a surviving "../" would change.
    EXPECT_EQ(QFileInfo(arguments[1]).absolutePath(), canonicalOut) << row.acronym;
  }
}

TEST_F(VideoRecordingTest, NoScriptNoWorkFolderOrNoOutputFolderReportFalse) {
  // No script in the program folder.
  EXPECT_FALSE(Export(0, 2));
  // The frames are written up to the last stage; the missing script makes the export fail at its
  // end.
  EXPECT_TRUE(QFileInfo(Frames() + "/Stage_2.png").isFile());

  // Without a work folder nothing is deleted: not the current folder's frames/.
  InstallRecordingScript();
  const QString here = QDir::currentPath();
  const QString temp = QString::fromStdString(root + "/cwd");
  QDir().mkpath(temp + "/frames");
  // An empty work path would make the frames folder a relative one, which from here is the folder
  // holding this file.
  QFile(temp + "/frames/mine.png").open(QIODevice::WriteOnly);
  QDir::setCurrent(temp);
  data.SetWorkPath("");
  EXPECT_FALSE(Export(0, 2));
  // A relative work path has to be refused just like an empty one.
  data.SetWorkPath("work/");
  EXPECT_FALSE(Export(0, 2));
  // The current folder belongs to the whole process, so it is put back before TearDown removes the
  // temporary folder.
  QDir::setCurrent(here);
  EXPECT_TRUE(QFileInfo(temp + "/frames/mine.png").isFile());

  // A chosen folder that does not exist.
  data.SetWorkPath(root + "/work/");
  // Script and work folder are in place again, which leaves the missing output folder as the
  // reason for the failure.
  std::filesystem::remove_all(root + "/out");
  EXPECT_FALSE(Export(0, 2));
}

}  // namespace

// The road of one case as a user walks it, through the program's own windows
// with the mouse and the keyboard: sign in to the local case server, open the
// scans-only sample case from the case list, prepare it step by step, design
// and stage the plan, export it, submit it, synchronise it and find it again
// as it was left. A screenshot after every step goes to test-output/road/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkActorCollection.h>
#include <vtkCell.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkNew.h>
#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkPolyDataMapper.h>
#include <vtkSTLReader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "ActionManager.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "MainWindowTitleBar.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "cases/SubmitSchemeTabWidget.h"
#include "cases/SubmitSchemeWidget.h"
#include "VTKOpenGLWidget.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/IPRValueInfo.h"
#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "design/AdjustCoordinateAxisWidget.h"
#include "design/AttachmentButton.h"
#include "design/AttachmentWidget.h"
#include "design/BoltonFramelessWidget.h"
#include "design/BoltonWidget.h"
#include "design/ManualAttachmentWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "design/ToothWidthWidget.h"
#include "design/DesignPanelHost.h"
#include "design/DesignToolMoreButton.h"
#include "design/NewAiAlignWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "plan/PrintTagObject.h"
#include "plan/TreatmentPlanFB.h"
#include "net/CaseFileType.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "prepare/SeedObject.h"
#include "tests/road_fixture.h"
#include "tests/support/ClosedShells.h"
#include "tests/support/WindowPicture.h"
#include "tests/support/InteractorEvents.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/StyledControls.h"
#include "wizard/AutoMarkFDIWidget.h"
#include "wizard/FinishSplittingToothWidget.h"
#include "wizard/GenerateToothRootWidget.h"
#include "wizard/ManualMarkFDIWidget.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/TrimModelToolbarWidget.h"
#include "wizard/ViewpointControlWidget.h"
#include "wizard/WizardPanelHost.h"

namespace {

namespace mt = molvra::test;

using road::AttachmentCount;
using road::Attachments;
using road::Blocks;
using road::Data;
using road::InScene;
using road::Interactor;
using road::Ipr;
using road::Mover;
using road::Plans;
using road::TeethOf;
using road::View3d;

// The tooth's movement from its scanned place, as the numbers panel shows it.
std::vector<double> Moved(ToothID id) {
  // The array starts at zero and its six values are copied into the vector, so the caller keeps a
  // snapshot that later moves of the tooth do not change.
  double out[6] = {0, 0, 0, 0, 0, 0};
  Mover()->CalculateToothTranslationComponents(id, out, nullptr, false);
  return std::vector<double>(out, out + 6);
}
// The largest value regardless of sign, 0 for an empty list: {0.3, -1.2, 0} gives 1.2.
double Largest(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::abs(x));
  return m;
}

// A binary STL's triangles, empty unless the file holds exactly the count its
// header gives (84 + 50 n bytes).
std::vector<std::array<float, 9>> ReadCompleteStl(const QString& path) {
  // An unreadable file, a text STL and a file cut short all come back as an empty list, so a
  // caller needs only one check. A whole file with a count of zero looks the same.
  QFile file(path);
  std::vector<std::array<float, 9>> out;
  if (!file.open(QIODevice::ReadOnly)) return out;
  const QByteArray bytes = file.readAll();
  // The length test comes first because the count is read from bytes 80 to 83. A file that starts
  // with "solid" is taken for the text form and turned down.
  if (bytes.size() < 84 || bytes.startsWith("solid")) return out;
  std::uint32_t count = 0;
  std::memcpy(&count, bytes.constData() + 80, 4);
  // With a count of 2 the file must be 184 bytes long; 183 or 185 bytes give an empty list.
  if (static_cast<std::size_t>(bytes.size()) != 84u + 50u * count) return out;
  out.resize(count);
  // Each 50-byte record holds a 12-byte normal, 36 bytes for three corners and 2 bytes of
  // attributes. Only the corners are copied: those of the second triangle start at 84 + 50 + 12 =
  // 146.
  for (std::uint32_t t = 0; t < count; ++t) std::memcpy(out[t].data(), bytes.constData() + 84 + 50 * t + 12, 36);
  return out;
}

// The frames of the video as ffmpeg's own probe counts them; -1 when it
// cannot tell.
int VideoFrames(const QString& path) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "default=nokey=1:noprint_wrappers=1", path});
  // Also false when ffprobe cannot be started, so a machine without it gets -1 as well.
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return -1;
  bool ok = false;
  // The options make ffprobe print the bare number. An empty answer or one that is no number
  // leaves ok false and gives -1, so it cannot be taken for a video of 0 frames.
  const int frames = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt(&ok);
  return ok ? frames : -1;
}

// The stages of one long walk as separate methods. They share the running program through the
// fixture and not through arguments, so each one expects the state in which the one before it in
// the test left the workbench.
class WholeRoadTest : public RoadFixture {
 protected:
  // The alias finds the case's row in the list; the ID names its folder on disk and begins its
  // keys in the server's store.
  static constexpr const char* kCaseAlias = "MV-2001";
  static constexpr const char* kCaseId = "2001";

  void ShotStep(const QString& name) { Shot(Frame(), name); }

  void SignInAndOpenTheScansCase();
  void Orientation();
  void RepairAndTrimming();
  void UpperSeedsToRoots();
  void LowerSeedsToRoots();
  void IntoDesign();
  void HandMoves();
  void TypedMove();

  // Drags the first part of the selected tooth's handle that shows.
  void DragHandle(ToothID id);
  void AlignUpperJaw();
  void Staging();
  void Playback();
  void PlaceAttachment();
  void AnalysisTables();
  void SetIprValue();
  void SubmitPlan();
  void Synchronise();
  // What the reopened case must show again.
  struct Kept {
    // Each tooth's 4 by 4 matrix, row by row, copied as numbers so that it outlives the case it
    // was read from.
    std::map<ToothID, std::array<double, 16>> frames;
    // Indexed directly by the jaw's enum value, so it relies on the upper and lower jaw being 0
    // and 1.
    int stages[2] = {0, 0};
    // (jaw, step, tooth) -> value, and tooth -> attachment names.
    std::map<std::array<int, 3>, double> ipr;
    // The names are sorted for each tooth, so two snapshots compare equal whatever order the
    // attachments are listed in.
    std::map<ToothID, std::vector<std::string>> attachments;
  };
  // Separate from Keep() because a reopened case is compared in two parts: the tooth frames at
  // once, the IPR values and attachments only after the plan has been chosen from its list.
  static void KeepPlanParts(Kept& kept);
  Kept Keep() const;
  void ReopenAndCompare(const Kept& kept);
  // The object keys the server stored after the first `from` requests.
  QStringList StoredKeys(int from = 0) const;
  void ExportPrintModels();
  void ExportVideo();
  QString ExportFolder() const { return m_work.path() + "/exports"; }
  // The case folder's files, relative, sorted.
  QStringList CaseFiles() const;
};

void WholeRoadTest::SignInAndOpenTheScansCase() {
  ASSERT_TRUE(SignIn()) << BoxTexts().join(" | ").toStdString();
  EXPECT_FALSE(m_login->isVisible());
  Shot(m_login->GetLoginDialog()->window(), "01_signed_in");
  ASSERT_TRUE(OpenFromList(kCaseAlias)) << BoxTexts().join(" | ").toStdString();
  // The download wrote the two scans into the case's folder.
  const QString folder = CaseFolder(kCaseId);
  // An STL with no triangles is 84 bytes long, so the size has to be above that for the scan to
  // hold anything.
  for (const char* scan : {"s0.stl", "x0.stl"}) EXPECT_TRUE(QFileInfo(folder + "/" + scan).size() > 84) << scan;
  ASSERT_NE(Data()->GetMouthObject()->GetArchObject(kUpperArch), nullptr);
  ASSERT_NE(Data()->GetMouthObject()->GetArchObject(kLowerArch), nullptr);
  EXPECT_EQ(StateView(), 1);
  EXPECT_EQ(Blocks()->GetOperateStep(), 1);
}

// The one-click fitting: the previous button arms it, then a click on the
// upper central incisors' midline, found from the generator's jaw.
void WholeRoadTest::Orientation() {
  EXPECT_FALSE(Bubble()->isHidden());
  auto* hint = Workbench()->findChild<AdjustCoordinateAxisWidget*>();
  EXPECT_TRUE(hint && !hint->isHidden()) << "the orientation step's axis hint";
  vtkActor* jaw = Data()->GetMouthObject()->GetArchObject(kUpperArch)->GetArchActor();
  ASSERT_TRUE(InScene(jaw));
  EXPECT_TRUE(InScene(Data()->GetMouthObject()->GetArchObject(kLowerArch)->GetArchActor()));
  ShotStep("02_orientation");

  FitOrientation();
  // An ASSERT that fails inside a helper returns from that helper only. This check after each call
  // is what stops the stage, and the test body does the same after each stage.
  ASSERT_FALSE(HasFatalFailure());
  ShotStep("03_orientation_fitted");
}

void WholeRoadTest::RepairAndTrimming() {
  // The view numbers run on from the 1 checked after the case was opened. Each call goes one view
  // further, so these stages work only in the order the test calls them.
  NextTo(2);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(Workbench()->Wizard()->TrimToolbar()->isHidden()) << "the trimming tool bar";
  EXPECT_TRUE(InScene(Data()->GetMouthObject()->GetArchObject(kUpperArch)->GetArchActor()));
  ShotStep("04_repair_and_trimming");
}

void WholeRoadTest::UpperSeedsToRoots() {
  // Leaving trimming, the detection service proposes the seeds.
  NextTo(3);
  ASSERT_FALSE(HasFatalFailure());
  // Either numbering panel will do; the check fails only when both are hidden.
  EXPECT_FALSE(Workbench()->Wizard()->AutoMarkFdi()->isHidden() && Workbench()->Wizard()->ManualMarkFdi()->isHidden())
      << "a numbering panel";
  // A lower bound and not an exact number, so a detection that misses a few teeth of the jaw still
  // passes.
  EXPECT_GE(Data()->GetSeedObject(kUpperArch)->GetSeedCount(), 12);
  ShotStep("05_upper_seeds_and_numbering");
  NextTo(4);
  ASSERT_FALSE(HasFatalFailure());
  ShotStep("06_upper_cutting_lines");
  NextTo(5);
  ASSERT_FALSE(HasFatalFailure());
  // Counts tooth objects, where the check before the cutting lines counted seeds: a seed that gave
  // no tooth shows up as a difference here.
  EXPECT_GE(TeethOf(kUpperArch), 12);
  ShotStep("07_upper_segmentation");
  NextTo(6);
  ASSERT_FALSE(HasFatalFailure());
  ShotStep("08_upper_tooth_features");
  NextTo(7);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(Workbench()->Wizard()->GenerateToothRoot()->isHidden()) << "the root panel";
  ShotStep("09_upper_roots");
}

void WholeRoadTest::LowerSeedsToRoots() {
  // Views 8 to 12 repeat for the lower jaw what views 3 to 7 did for the upper one.
  NextTo(8);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GE(Data()->GetSeedObject(kLowerArch)->GetSeedCount(), 12);
  ShotStep("10_lower_seeds_and_numbering");
  NextTo(9);
  ASSERT_FALSE(HasFatalFailure());
  ShotStep("11_lower_cutting_lines");
  NextTo(10);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GE(TeethOf(kLowerArch), 12);
  ShotStep("12_lower_segmentation");
  NextTo(11);
  ASSERT_FALSE(HasFatalFailure());
  ShotStep("13_lower_tooth_features");
  NextTo(12);
  ASSERT_FALSE(HasFatalFailure());
  ShotStep("14_lower_roots");
}

void WholeRoadTest::IntoDesign() {
  NextTo(13);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(Workbench()->Wizard()->FinishSplitting()->isHidden()) << "the finishing panel";
  ShotStep("15_gingiva");
  NextTo(14);
  ASSERT_FALSE(HasFatalFailure());
  // The operate step is a count of its own and not the view number: view 14 goes with step 16.
  // ReopenAndCompare() expects the same 16 when the case is loaded again.
  EXPECT_EQ(Blocks()->GetOperateStep(), 16);
  const QString folder = CaseFolder(kCaseId);
  for (const char* name : {"Initial_upper_gum.ctm", "Initial_lower_gum.ctm"})
    EXPECT_TRUE(QFileInfo::exists(folder + "/UserDataInfo/" + name)) << name;
  // The two middle teeth of each jaw stand for the rest. These are tooth IDs and not FDI numbers:
  // ID 9, for one, is tooth 21.
  for (ToothID id : {8, 9, 24, 25}) EXPECT_TRUE(InScene(Data()->GetToothActor(id))) << "tooth " << id;
  ShotStep("16_design");
}

void WholeRoadTest::DragHandle(ToothID id) {
  // The handle's parts are the mask layer's actors; the drag starts on the
  // first one in sight.
  View3d()->GetRenderWindow()->Render();
  // The collection keeps its own place in the walk, so InitTraversal() must come before the first
  // GetNextActor().
  vtkActorCollection* parts = View3d()->GetMaskRenderer()->GetActors();
  // Taken once before all the drags, so small movements add up: two parts that each move the tooth
  // by 0.06 in the same direction pass the limit of 0.1 together.
  const double before = Largest(Moved(id));
  parts->InitTraversal();
  int tried = 0;
  while (vtkActor* part = parts->GetNextActor()) {
    if (!part->GetVisibility()) continue;
    int x = 0, y = 0;
    // A part can be switched on and still have no point in sight, for instance behind another one.
    // Such a part is passed over, as a drag could not start on it.
    if (!WhereShown(part, View3d()->GetMaskRenderer(), x, y)) continue;
    ++tried;
    // A short slanted drag, 12 pixels across and 6 up, so that it has a share along a handle part
    // that runs across the view as well as one that runs upright.
    mt::DragLeft(Interactor(), x, y, x + 12, y + 6, 4);
    if (Largest(Moved(id)) - before > 0.1) return;
  }
  // The number in the message tells two failures apart: 0 means that no part was in sight, a
  // higher number that the drags had no effect.
  FAIL() << "no drag on the " << tried << " parts of the handle in sight moved tooth " << id;
}

// Two teeth dragged by their handles, one on each jaw.
void WholeRoadTest::HandMoves() {
  for (ToothID id : {ToothID(8), ToothID(24)}) {
    SelectTooth(id);
    ASSERT_FALSE(HasFatalFailure());
    // Selecting the tooth has to bring up both the numbers panel and the handle; DragHandle()
    // depends on the latter, since it looks for its parts in the mask layer.
    EXPECT_FALSE(Workbench()->Wizard()->MoveTooth()->isHidden()) << "the numbers panel of the selected tooth";
    EXPECT_GT(View3d()->GetMaskRenderer()->GetActors()->GetNumberOfItems(), 0) << "the handle";
    DragHandle(id);
    ASSERT_FALSE(HasFatalFailure());
    ShotStep(QString("17_hand_move_%1").arg(ToothIDToFDI(id)));
  }
}

// A third tooth moved by a typed value in the numbers panel.
void WholeRoadTest::TypedMove() {
  const ToothID id = 10;  // 22
  SelectTooth(id);
  ASSERT_FALSE(HasFatalFailure());
  MoveToothWidget* panel = Workbench()->Wizard()->MoveTooth();
  ASSERT_FALSE(panel->isHidden());
  QLineEdit* field = nullptr;
  // Takes the first child field whose name ends in "Input" with something before it. A field named
  // just "Input" is left out, as other controls can carry that plain name.
  for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
    if (edit->objectName().endsWith("Input") && edit->objectName() != "Input") {
      field = edit;
      break;
    }
  ASSERT_NE(field, nullptr) << "the first translation field";
  // The typed text replaces the selected content; without this, 1.2 would be put into the number
  // already there. The Return key then enters the value.
  field->selectAll();
  QTest::keyClicks(field, "1.2");
  QTest::keyClick(field, Qt::Key_Return);
  bool reached = false;
  // Any of the six components may be the one that moved, with either sign, so -1.19 passes as well
  // as 1.2. A tooth left at zero does not.
  for (double v : Moved(id)) reached = reached || std::abs(std::abs(v) - 1.2) < 0.02;
  EXPECT_TRUE(reached) << "tooth 22 was not moved by 1.2 mm";
  ShotStep("18_typed_move_22");
}

// Paths are relative to the case folder with forward slashes, so they can be compared with fixed
// names and joined to the server's keys. Hidden files are not listed.
QStringList WholeRoadTest::CaseFiles() const {
  const QString folder = CaseFolder(kCaseId);
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

// The staging tool shows the playback strip; each jaw's create button asks
// for the plan type and the default one stages the jaw.
void WholeRoadTest::Staging() {
  ClickTool(23);
  ASSERT_FALSE(HasFatalFailure());
  TreatmentPlayWidget* strip = Workbench()->Design()->TreatmentPlay();
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 30000)) << "the playback strip";
  for (TreatmentPlayBarWidget* bar : {strip->UpperBar(), strip->LowerBar()}) {
    ASSERT_TRUE(bar->isVisible());
    // The button is found by its distance from the bar's lower right corner, 56 pixels in and 20
    // up, so it is still hit when the bar changes its width. On a bar of 600 by 60 the click goes
    // to (544, 40).
    const QPoint create(bar->width() - 56, bar->height() - 20);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, create);
    SchemeSelectionDialog* dialog = Workbench()->Cases()->SchemeSelection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 30000)) << "the plan type choice";
    auto* byDefault = dialog->findChild<QPushButton*>("defaultBtn");
    ASSERT_NE(byDefault, nullptr);
    QTest::mouseClick(byDefault, Qt::LeftButton);
    const ArchType jaw = bar == strip->UpperBar() ? kUpperArch : kLowerArch;
    // The plan is taken as made once the jaw has at least one step. Waiting here also keeps the
    // second jaw's round from starting before the first jaw is staged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Plans()->GetPlanStepNum(jaw) > 0; }, 30000)) << "jaw " << jaw;
    EXPECT_EQ(bar->GetPlanState(), 1);
    // The strip and the plan keep their step numbers separately, so the two are compared for each
    // jaw.
    EXPECT_EQ(bar->GetTotalStep(), Plans()->GetPlanStepNum(jaw));
  }
  // Each jaw's plan is saved into the case folder as it is made.
  const QStringList files = CaseFiles();
  for (const char* name :
       {"UserDataInfo/Treatment/treatmentplan0_upper.rtp", "UserDataInfo/Treatment/treatmentplan0_lower.rtp"})
    EXPECT_TRUE(files.contains(name)) << name << " is not among " << files.join(" ").toStdString();
  ShotStep("20_staged");
}

// Back to the start by the origin button, then play to the end.
void WholeRoadTest::Playback() {
  TreatmentPlayWidget* strip = Workbench()->Design()->TreatmentPlay();
  TreatmentPlayBarWidget* upper = strip->UpperBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return upper->isVisible() && strip->LowerBar()->isVisible(); }, 30000))
      << "both jaws' strips";
  ShotStep("23_before_playing");
  // This button is measured from the left edge, while the play button below is measured from the
  // right.
  QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, QPoint(60, upper->height() - 20));
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->GetCurrentStep() == 0; }, 30000));
  // Both spies are in place before the play button is pressed, so no signal is lost. A playback
  // that ends during the click itself is caught by the count, a later one by wait().
  QSignalSpy stopped(strip, &TreatmentPlayWidget::PlaybackStopped);
  QSignalSpy sent(strip, &TreatmentPlayWidget::SendStep);
  QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, QPoint(upper->width() - 92, upper->height() - 21));
  ASSERT_TRUE(stopped.count() > 0 || stopped.wait(60000)) << "the playback did not end";
  // The strip plays to the end of the longer jaw: with 12 steps above and 9 below, the last step
  // sent has to be 12.
  const int last = std::max(Plans()->GetPlanStepNum(kUpperArch), Plans()->GetPlanStepNum(kLowerArch));
  ASSERT_GT(sent.count(), 0);
  EXPECT_EQ(sent.last().at(0).toInt(), last);
  EXPECT_EQ(strip->GetCurrentStep(), last);
  ShotStep("23_played_to_the_end");
}

// The attachment tool's manual page: the first kind dragged from its button
// and dropped on the labial face of tooth 21.
void WholeRoadTest::PlaceAttachment() {
  ClickTool(7);
  ASSERT_FALSE(HasFatalFailure());
  AttachmentWidget* panel = Workbench()->Design()->Attachment();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 30000)) << "the attachment panel";
  QTest::mouseClick(panel->ManualTab(), Qt::LeftButton);
  ASSERT_TRUE(panel->ManualPage()->isVisible());
  AttachmentButton* kind = panel->ManualPage()->KindButtons().first();
  const ToothID tooth = 9;  // 21
  int x = 0, y = 0;
  // Finds a point where the tooth can really be seen, so the drop does not land on something in
  // front of it. The point is in the render window's pixels, counted from the bottom.
  ASSERT_TRUE(WhereShown(Data()->GetToothActor(tooth), View3d()->GetRenderer(), x, y));
  VTKOpenGLWidget* view = Workbench()->View();
  const double scale = view->devicePixelRatioF();
  const int before = AttachmentCount();
  // Qt counts rows from the top and in logical pixels, so the point is scaled and turned over.
  // With a scale of 2 and a view 400 high, y = 300 becomes 400 - 1 - 150 = 249.
  EXPECT_TRUE(
      road::DropAttachment(kind, view, static_cast<int>(x / scale), static_cast<int>(view->height() - 1 - y / scale)))
      << "the view refused the drop";
  ASSERT_EQ(AttachmentCount(), before + 1);
  // The total above shows that one attachment was added; this shows that it went to the intended
  // tooth, which must have had none before.
  EXPECT_EQ(Attachments()->GetAttachmentListWithGivenToothID(tooth).size(), 1u) << "not on tooth 21";
  ShotStep("21_attachment");
  // The tool closes again; the attachment stays on the plan.
  ClickTool(7);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(panel->isVisible());
  // Closing the tool must leave the count as it is, since ReopenAndCompare() later needs an
  // attachment to compare.
  EXPECT_EQ(AttachmentCount(), before + 1);
}

// Gives null for a widget without a grid layout, for an empty cell and for a cell that holds
// something other than a label, so callers test only the result.
QLabel* LabelAt(QWidget* widget, int row, int column) {
  auto* grid = qobject_cast<QGridLayout*>(widget->layout());
  QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
  return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// The width table's crowns and the Bolton table's sums agree.
void WholeRoadTest::AnalysisTables() {
  ClickTool(20);
  ASSERT_FALSE(HasFatalFailure());
  ToothWidthFramelessWidget* widths = Workbench()->Design()->ToothWidth();
  ASSERT_TRUE(QTest::qWaitFor([&] { return widths->isVisible(); }, 30000)) << "the width table";
  auto width = [&](int fdi) {
    QLabel* label = widths->Content()->findChild<QLabel*>(QString("txtToothWidth_%1").arg(fdi));
    // A missing label gives -1, which fails both the check for more than 3 and the check for
    // exactly 0, so it cannot pass for a missing tooth.
    return label ? label->text().toDouble() : -1.0;
  };
  for (int fdi : {11, 13, 16, 21, 27, 31, 35, 41, 47}) EXPECT_GT(width(fdi), 3.0) << "tooth " << fdi;
  // The sample jaw has no wisdom teeth, and the table has to show them as 0 and not leave their
  // labels out.
  for (int fdi : {18, 28, 38, 48}) EXPECT_EQ(width(fdi), 0.0) << "the missing tooth " << fdi;
  Shot(widths, "24_tooth_widths");
  ClickTool(19);
  ASSERT_FALSE(HasFatalFailure());
  BoltonFramelessWidget* bolton = Workbench()->Design()->Bolton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bolton->isVisible(); }, 30000)) << "the Bolton table";
  auto value = [&](int row) {
    QLabel* label = LabelAt(bolton->Content(), row, 2);
    return label ? label->text().toDouble() : -1.0;
  };
  // The expected sums are built from the texts of the width table, so the two windows are checked
  // against each other and not against fixed numbers. The tolerances leave room for rounded texts.
  double upperFront = 0, lowerFront = 0;
  for (int fdi : {11, 12, 13, 21, 22, 23}) upperFront += width(fdi);
  for (int fdi : {31, 32, 33, 41, 42, 43}) lowerFront += width(fdi);
  EXPECT_NEAR(value(1), upperFront, 0.1);
  EXPECT_NEAR(value(2), lowerFront, 0.1);
  // The ratio is a plain fraction and not a percentage: 36 below and 46 above give about 0.78.
  EXPECT_NEAR(value(3), lowerFront / upperFront, 0.01);
  Shot(bolton, "25_bolton");
}

// With the upper jaw shown alone, the up arrow of one of its IPR labels
// raises that pair's value at the current stage.
void WholeRoadTest::SetIprValue() {
  auto* onlyUpper = Workbench()->Wizard()->Viewpoint()->findChild<QAbstractButton*>("btnOnlyUpper");
  ASSERT_TRUE(onlyUpper && onlyUpper->isVisible()) << "the upper-jaw button";
  QTest::mouseClick(onlyUpper, Qt::LeftButton);
  ASSERT_EQ(Data()->GetVisibleArch(), kUpperArch);
  View3d()->GetRenderWindow()->Render();
  // Read before the click, because the new value is looked for under this stage.
  const int step = Plans()->GetCurrentStep(kUpperArch);
  ShotStep("22_upper_jaw_alone");
  // An arrow of the first label shown steps its pair's value by a tenth at
  // the current stage: down where the value allows it, else up.
  IprObject* label = nullptr;
  ToothID key = kNoTooth;
  for (const auto& [id, object] : Ipr()->GetIprObjects())
    if (object->GetVisible() && object->GetUpTriangleActor()->GetVisibility()) {
      label = object;
      key = id;
      break;
    }
  ASSERT_NE(label, nullptr) << "no IPR label of the upper jaw is shown";
  // Above 0.3 the value goes down, otherwise up: 0.4 becomes 0.3 and 0.2 becomes 0.3. The step
  // therefore never leads below 0.2 on the way down, nor above 0.4 on the way up.
  const double before = label->GetIprValue();
  const bool down = before > 0.3;
  const double expected = before + (down ? -0.1 : 0.1);
  road::ClickIprArrow(label, down);
  // Stays -1 if the stage or the tooth has no entry, which the comparison below then reports.
  double stored = -1;
  IPRStepMap& steps = *Ipr()->Getm_WholeIPRMap(kUpperArch);
  // The count is asked first because the index operator would add an empty entry for a stage that
  // is not in the map, and that entry would hold a null list.
  if (steps.count(step))
    for (const IPRValueInfo& entry : *steps[step])
      if (entry.toothId == key) stored = entry.value;
  EXPECT_NEAR(stored, expected, 1e-6) << "tooth " << ToothIDToFDI(key) << " at stage " << step << ", the "
                                      << (down ? "down" : "up") << " arrow clicked";
  ShotStep("22_ipr_value");
  // The front view shows both jaws again.
  auto* front = Workbench()->Wizard()->Viewpoint()->findChild<QAbstractButton*>("btnFrontViewpoint");
  ASSERT_NE(front, nullptr);
  // Playback() follows and waits for the strips of both jaws, so the lower jaw has to be shown
  // again here.
  QTest::mouseClick(front, Qt::LeftButton);
  EXPECT_EQ(Data()->GetVisibleArch(), kBothArch);
}

// Adds to what the snapshot already holds, so it has to be given a fresh one. IPR values are keyed
// by jaw, step and tooth; a second entry for the same three would replace the first.
void WholeRoadTest::KeepPlanParts(Kept& kept) {
  for (ArchType jaw : {kUpperArch, kLowerArch})
    for (const auto& [step, list] : *Ipr()->Getm_WholeIPRMap(jaw))
      for (const IPRValueInfo& entry : *list) kept.ipr[{jaw, step, entry.toothId}] = entry.value;
  for (const auto& [tooth, list] : Attachments()->GetWholeAttachmentsOnToothInfoMap())
    for (AttachmentObject* a : list) kept.attachments[tooth].push_back(a->GetName());
  for (auto& entry : kept.attachments) std::sort(entry.second.begin(), entry.second.end());
}

// Teeth that the jaw does not have are left out of the map and not filled with zeros.
std::map<ToothID, std::array<double, 16>> ToothFrames(ArchType jaw) {
  std::map<ToothID, std::array<double, 16>> frames;
  for (ToothID id : GetToothIDsOfArch(jaw))
    if (ToothObject* tooth = Data()->GetMouthObject()->GetToothObject(id)) {
      vtkMatrix4x4* m = tooth->GetCoordinateSystem()->GetMatrix();
      std::array<double, 16> e{};
      // Turns the running index into row and column: 7 becomes row 1, column 3, which is the shift
      // along y.
      for (int k = 0; k < 16; ++k) e[k] = m->GetElement(k / 4, k % 4);
      frames[id] = e;
    }
  return frames;
}

// The largest difference between any two matching elements, so a turn of the tooth counts as well
// as a shift.
double Apart(const std::array<double, 16>& a, const std::array<double, 16>& b) {
  double worst = 0;
  for (int k = 0; k < 16; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
  return worst;
}

// The AI align tool with the lower jaw's three tooth groups locked: its
// alignment moves the upper teeth and leaves every lower one where it is.
void WholeRoadTest::AlignUpperJaw() {
  ClickTool(11);
  ASSERT_FALSE(HasFatalFailure());
  NewAiAlignWidget* panel = Workbench()->Design()->AiAlign();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 30000)) << "the AI align panel";
  for (int group : {3, 4, 5}) {
    auto* lock = panel->findChild<QAbstractButton*>(QString("btnLocker%1").arg(group));
    ASSERT_TRUE(lock && lock->isVisible()) << "lock " << group;
    QTest::mouseClick(lock, Qt::LeftButton);
  }
  // Taken after the locks are set and just before the alignment, so the hand moves made earlier do
  // not count as its work.
  const auto upper = ToothFrames(kUpperArch), lower = ToothFrames(kLowerArch);
  auto* align = panel->findChild<QPushButton*>("btnAiAlign");
  ASSERT_NE(align, nullptr);
  // The button opens the gap choice as a popup menu.
  bool chosen = false;
  // Set up before the button is clicked, because the menu may keep that click from returning until
  // a choice has been made.
  When([&] { return QApplication::activePopupWidget() != nullptr; },
       [&] {
         QWidget* popup = QApplication::activePopupWidget();
         if (auto* choice = popup->findChild<QPushButton*>("btnReserveGap")) {
           QTest::mouseClick(choice, Qt::LeftButton);
           // Set only when the wanted button was found and clicked, so a popup of another kind
           // ends in the failure below and not in a false success.
           chosen = true;
         }
       });
  QTest::mouseClick(align, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, 30000)) << "the gap choice";
  int moved = 0;
  // Each comparison adds 0 or 1, so this counts the teeth that changed; a difference of up to 1e-6
  // is taken as rounding. at() throws if a tooth appears that was not there before.
  for (const auto& [id, e] : ToothFrames(kUpperArch)) moved += Apart(e, upper.at(id)) > 1e-6;
  // Not every tooth needs a correction, so six moved teeth are enough, while the locked jaw below
  // is held to all of its teeth.
  EXPECT_GE(moved, 6) << "upper teeth aligned";
  for (const auto& [id, e] : ToothFrames(kLowerArch))
    EXPECT_LT(Apart(e, lower.at(id)), 1e-6) << "the locked lower tooth " << ToothIDToFDI(id) << " moved";
  ShotStep("37_upper_jaw_aligned");
  ClickTool(11);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(panel->isVisible());
}

// Stages 1 to 3 of both jaws into a folder of the user's choice.
void WholeRoadTest::ExportPrintModels() {
  QDir().mkpath(ExportFolder());
  const QString folder = ExportFolder();
  // Puts a function in place of the folder question, which the test could not answer with its own
  // clicks. The folder is captured by value, and the setting is taken back once the export is
  // done.
  SchemeExportSTLDialog::SetFolderChooser([folder](QWidget*, const QString&, const QString&) { return folder; });
  OpenExport("exportSTLBtn");
  ASSERT_FALSE(HasFatalFailure());
  SchemeExportSTLDialog* dialog = Workbench()->Cases()->ExportStl();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 30000)) << "the STL dialog";
  QTest::mouseClick(dialog->findChild<QPushButton*>("selectSavePathBtn"), Qt::LeftButton);
  auto* custom = dialog->findChild<QCheckBox*>("customExportCheckBox");
  ASSERT_NE(custom, nullptr);
  // A click turns the box over, so it is made only when the box is still empty; otherwise it would
  // switch the custom range off.
  if (!custom->isChecked()) QTest::mouseClick(custom, Qt::LeftButton);
  for (const char* name :
       {"upperStartStepLineEdit", "lowerStartStepLineEdit", "upperEndStepLineEdit", "lowerEndStepLineEdit"}) {
    auto* field = dialog->findChild<QLineEdit*>(name);
    ASSERT_NE(field, nullptr) << name;
    field->clear();
    // Both start fields get 1 and both end fields get 3. That is where the three models for each
    // jaw expected below come from.
    QTest::keyClicks(field, QString(name).contains("Start") ? "1" : "3");
  }
  // The case number on the upper gum, above the front teeth, and the stage
  // mark on an upper molar.
  PrintTagObject* tags = Data()->GetPrintTagObject();
  ASSERT_NE(tags, nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>("numberIdentificationBtn"), Qt::LeftButton);
  double bounds[6];
  Data()->GetToothActor(8)->GetBounds(bounds);
  // The bounds come as low and high pairs for x, y and z, so this is the middle of the tooth's
  // box.
  const double crown[3] = {0.5 * (bounds[0] + bounds[1]), 0.5 * (bounds[2] + bounds[3]), 0.5 * (bounds[4] + bounds[5])};
  int x = 0, y = 0;
  mt::WorldToDisplay(View3d()->GetRenderer(), crown, x, y);
  // Climbs from the crown in steps of 6 pixels, at most 26 clicks, until one lands on the gum and
  // the tag is there. The place of the gum's edge on the screen therefore need not be known.
  for (int up = 0; up <= 150 && !tags->HasGingivaTag(kUpperArch); up += 6) {
    mt::PressLeft(Interactor(), x, y + up);
    mt::ReleaseLeft(Interactor(), x, y + up);
  }
  EXPECT_TRUE(tags->HasGingivaTag(kUpperArch)) << "the case number was not put on the upper gum";
  auto* mark = dialog->findChild<QCheckBox*>("stepMarkCheckBox");
  ASSERT_NE(mark, nullptr);
  if (!mark->isChecked()) QTest::mouseClick(mark, Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QPushButton*>("stepMarkBtn"), Qt::LeftButton);
  // The point is looked up afresh, since x and y still hold the front tooth's place from the
  // clicks on the gum.
  ASSERT_TRUE(WhereShown(Data()->GetToothActor(3), View3d()->GetRenderer(), x, y)) << "tooth 16 is not in sight";
  mt::PressLeft(Interactor(), x, y);
  mt::ReleaseLeft(Interactor(), x, y);
  EXPECT_TRUE(tags->HasToothTag(kUpperArch)) << "the stage mark was not put on tooth 16";
  ShotStep("26_print_tags");
  Shot(dialog, "27_export_stl_dialog");
  QTest::mouseClick(dialog->findChild<QPushButton*>("sureBtn"), Qt::LeftButton);
  // The dialog closing is the sign that the models are written, which is why the folder is not
  // read before that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 120000)) << BoxTexts().join(" | ").toStdString();
  SchemeExportSTLDialog::SetFolderChooser(nullptr);

  QStringList written;
  QDirIterator it(folder, {"*.stl"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) written << it.next();
  written.sort();
  QStringList names;
  // Keeps what follows the last hyphen, so a file name ending in "-U01.stl" becomes "U01.stl"
  // whatever stands before it.
  for (const QString& path : written) names << QFileInfo(path).fileName().section('-', -1);
  // The whole list is compared, so a model too many fails just as a missing one does. Three stages
  // for two jaws make six files.
  EXPECT_EQ(names, (QStringList{"L01.stl", "L02.stl", "L03.stl", "U01.stl", "U02.stl", "U03.stl"}))
      << written.join(" ").toStdString();
  std::map<QString, int> shellsOf;
  for (const QString& path : written) {
    SCOPED_TRACE(path.toStdString());
    const std::vector<std::array<float, 9>> triangles = ReadCompleteStl(path);
    // Stops here, because an empty list has no shells and the checks below would say nothing about
    // the file.
    ASSERT_FALSE(triangles.empty()) << "not a complete binary STL";
    const mt::ShellReport shells = mt::CheckShells(triangles);
    shellsOf[QFileInfo(path).fileName().section('-', -1)] = shells.shells;
    EXPECT_GT(shells.shells, 0);
    // No shell may have an open edge or one where the surface does not meet in the normal way;
    // either would leave it unclear what is inside the printed model.
    EXPECT_EQ(shells.open, 0) << "of " << shells.shells << " shells";
    EXPECT_EQ(shells.notManifold, 0) << "of " << shells.shells << " shells";
  }
  // The tags are letters of their own on the upper models only.
  for (const char* stage : {"01", "02", "03"})
    EXPECT_GT(shellsOf[QString("U%1.stl").arg(stage)], shellsOf[QString("L%1.stl").arg(stage)] + 1)
        << "stage " << stage << ": no tag on the upper model";
  ShotStep("28_exported_stl");
  // The first upper model as its file holds it, on its base plane (+z toward
  // the crowns), seen from the front and above.
  vtkNew<vtkSTLReader> reader;
  // The names were compared without stopping the test, so value(0) is used: it gives an empty name
  // when no such file was found, where an index would go out of range.
  reader->SetFileName(QFile::encodeName(written.filter("-U01.stl").value(0)).constData());
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(reader->GetOutputPort());
  vtkNew<vtkActor> model;
  model->SetMapper(mapper);
  model->GetProperty()->SetColor(0.9, 0.85, 0.75);
  vtkNew<vtkRenderer> renderer;
  renderer->AddActor(model);
  renderer->SetBackground(0.25, 0.27, 0.3);
  renderer->GetActiveCamera()->SetFocalPoint(0, 0, 0);
  // Only the direction counts here: 45 degrees above the base plane, from the +y side.
  // ResetCamera() then moves the camera along that line until the whole model fits.
  renderer->GetActiveCamera()->SetPosition(0, 1, 1);
  renderer->GetActiveCamera()->SetViewUp(0, 0, 1);
  renderer->ResetCamera();
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(1000, 750);
  window->AddRenderer(renderer);
  window->Render();
  molvra::test::SaveWindowPicture(window, "road/28_exported_stl_upper_model.png");
}

// The whole plan as a video: one frame per stage, stage 0 included.
void WholeRoadTest::ExportVideo() {
  const QString folder = ExportFolder();
  SchemeExportVideoDialog::SetFolderChooser([folder](QWidget*, const QString&, const QString&) { return folder; });
  OpenExport("exportVideoBtn");
  ASSERT_FALSE(HasFatalFailure());
  SchemeExportVideoDialog* dialog = Workbench()->Cases()->ExportVideo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 30000)) << "the video dialog";
  QTest::mouseClick(dialog->findChild<QPushButton*>("selectSavePathBtn"), Qt::LeftButton);
  const int last = Workbench()->Design()->TreatmentPlay()->GetTotalStep();
  auto* start = dialog->findChild<QLineEdit*>("startStepLineEdit");
  auto* end = dialog->findChild<QLineEdit*>("endStepLineEdit");
  ASSERT_TRUE(start && end);
  // The dialog fills in the last stage by itself, so only the start has to be typed.
  EXPECT_EQ(end->text(), QString::number(last));
  start->clear();
  QTest::keyClicks(start, "0");
  ShotStep("29_export_video_dialog");
  QTest::mouseClick(dialog->findChild<QPushButton*>("sureBtn"), Qt::LeftButton);
  // Waits for the recording to start before it waits for the end. The second wait alone would be
  // over at once if the recording had not begun yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Workbench()->Cases()->IsRecordingVideo(); }, 30000))
      << BoxTexts().join(" | ").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Workbench()->Cases()->IsRecordingVideo(); }, 90000));
  SchemeExportVideoDialog::SetFolderChooser(nullptr);
  // The script turns the frames into the video detached from the program.
  QString video;
  // Asks again until the number of frames is right, because the file can appear before it is
  // complete. With a last stage of 12 the video needs 13 frames, so a probe that gives -1 or fewer
  // frames only means another try.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList found = QDir(folder).entryList({"*.mp4"}, QDir::Files);
        if (found.isEmpty()) return false;
        video = folder + "/" + found.first();
        return VideoFrames(video) == last + 1;
      },
      60000))
      << "video " << video.toStdString() << " with " << (video.isEmpty() ? -1 : VideoFrames(video))
      << " frames, expected " << last + 1;
  ShotStep("30_exported_video");
}

// The plan tool's submit button, one plan tab on the staged plan, the
// expert audit, a note typed in, submitted.
void WholeRoadTest::SubmitPlan() {
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  auto* button = tool->findChild<QPushButton*>("SchemeImport");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  SubmitSchemeFramelessWidget* window = Workbench()->Cases()->Submission();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 30000)) << BoxTexts().join(" | ").toStdString();
  SubmitSchemeWidget* form = window->GetSubmitSchemeWidget();
  ASSERT_GT(form->AuditProcessList()->count(), 0) << "no audit process offered";
  form->AuditProcessList()->setCurrentIndex(0);
  // A form without any plan tab gets one through the last entry of its tab bar; a form that
  // already has one is left alone, so exactly one tab is expected either way.
  if (form->SchemeTabs().isEmpty()) form->ClickTabBar(form->TabWidget()->count() - 1);
  ASSERT_EQ(form->SchemeTabs().size(), 1);
  SubmitSchemeTabWidget* tab = form->SchemeTabs()[0];
  auto* choice = tab->findChild<QComboBox*>("schemeChoice");
  ASSERT_NE(choice, nullptr);
  ASSERT_GT(choice->count(), 0) << "the staged plan is not offered";
  choice->setCurrentIndex(0);
  auto* remarks = tab->findChild<QPlainTextEdit*>("inputRemarks");
  ASSERT_NE(remarks, nullptr);
  QTest::keyClicks(remarks, "road plan");
  Shot(window, "31_submit_window");
  // The lengths of the log and of the box list mark where this submission starts, so earlier
  // uploads and messages are not taken for its result.
  const int before = m_server.RequestLog().size();
  const int boxes = m_boxes.size();
  QTest::mouseClick(form->SubmitButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.size() > boxes; }, 90000)) << "no word on the submission";
  // Success is reported in a box too, so the text has to be compared; a new box alone could also
  // be an error.
  EXPECT_EQ(m_boxes.last().content, "plan successfully submitted.") << BoxTexts().join(" | ").toStdString();
  EXPECT_FALSE(window->isVisible());
  // The plan's files reached the server's store under the case.
  const QStringList keys = StoredKeys(before);
  // The pattern has no end mark, because a stored key goes on after the file's name.
  EXPECT_FALSE(keys.filter(QRegularExpression("^2001/.*\\.rtp")).isEmpty()) << keys.join(" ").toStdString();
  ShotStep("32_submitted");
}

// The argument is a place in the server's log and not a number of uploads: other requests are
// counted but skipped. A caller notes the log's length first and passes it in to see only what
// came later.
QStringList WholeRoadTest::StoredKeys(int from) const {
  QStringList keys;
  const QList<QJsonObject> log = m_server.RequestLog();
  for (int i = from; i < log.size(); ++i)
    if (log[i].value("path") == "/objects/upload") keys << log[i].value("form").toObject().value("key").toString();
  return keys;
}

// The synchronise tool uploads the case folder.
void WholeRoadTest::Synchronise() {
  const int before = m_server.RequestLog().size();
  const int boxes = m_boxes.size();
  ClickTool(22);
  ASSERT_FALSE(HasFatalFailure());
  QAction* sync = ActionManager::GetInstance()->GetAction(22);
  // The tool stays pressed while it works. A message box ends the wait early, and the two checks
  // below then fail with its text instead of after the full two minutes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sync->isChecked() || m_boxes.size() > boxes; }, 120000));
  EXPECT_EQ(m_boxes.size(), boxes) << BoxTexts().join(" | ").toStdString();
  EXPECT_FALSE(sync->isChecked());
  // Every file of the case folder is in the server's store now.
  const QStringList keys = StoredKeys(before);
  // Every file of the case folder that the case upload carries (scans,
  // design data, gums of the case's file table; not the plans' own files,
  // nor the video's frames) is in the server's store now.
  const QStringList all = StoredKeys();
  for (const QString& file : CaseFiles()) {
    if (!QRegularExpression("\\.(stl|rtd|srtd|dat|rttsd|ctm)$").match(file).hasMatch()) continue;
    const QFileInfo info(CaseFolder(kCaseId) + "/" + file);
    // Files without a kind of the case's file table stay on this machine.
    if (info.size() == 0 || CaseFileType::GetFileTypeByName(info) <= 0) continue;
    // The closing hyphen ends the file's name within the key, so "2001/s0.stl-" cannot be
    // satisfied by a longer name that merely starts the same way.
    const QString key = "2001/" + file + "-";
    // A file counts as stored if it was uploaded now or at any earlier point of the run, for
    // example with the plan's submission.
    EXPECT_FALSE(keys.filter(key).isEmpty() && all.filter(key).isEmpty())
        << file.toStdString() << " is not among " << all.join(" ").toStdString();
  }
  ShotStep("33_synchronised");
}

// Copies everything out as plain numbers and names, because the tooth objects and plans belong to
// the open case and the comparison is made after it has been closed and opened again.
WholeRoadTest::Kept WholeRoadTest::Keep() const {
  Kept kept;
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = Data()->GetMouthObject()->GetToothObject(id)) {
      vtkMatrix4x4* m = tooth->GetCoordinateSystem()->GetMatrix();
      std::array<double, 16> e{};
      for (int k = 0; k < 16; ++k) e[k] = m->GetElement(k / 4, k % 4);
      kept.frames[id] = e;
    }
  for (ArchType jaw : {kUpperArch, kLowerArch}) kept.stages[jaw] = Plans()->GetPlanStepNum(jaw);
  KeepPlanParts(kept);
  return kept;
}

// Back to the list by the title bar's logo, the case opened again from it.
void WholeRoadTest::ReopenAndCompare(const Kept& kept) {
  MainWindowFramelessWindow* frame = Home()->GetMainWindowFrame();
  QTest::mouseClick(frame->GetTitleBar()->GetLogo(), Qt::LeftButton);
  // The list can be used only after the workbench has closed; if a message holds it open, its text
  // is shown with the failure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 30000)) << BoxTexts().join(" | ").toStdString();
  ASSERT_TRUE(OpenFromList(kCaseAlias)) << BoxTexts().join(" | ").toStdString();
  EXPECT_EQ(Blocks()->GetOperateStep(), 16);
  // With equal numbers of teeth and each kept tooth found again below, neither a lost tooth nor an
  // additional one can go unnoticed.
  ASSERT_EQ(TeethOf(kUpperArch) + TeethOf(kLowerArch), static_cast<int>(kept.frames.size()));
  const Kept now = Keep();
  for (const auto& [id, e] : kept.frames) {
    ASSERT_TRUE(now.frames.count(id)) << "tooth " << id;
    double apart = 0;
    for (int k = 0; k < 16; ++k) apart = std::max(apart, std::abs(now.frames.at(id)[k] - e[k]));
    // Wider than the 1e-6 used within one session, since these frames have been written to a file
    // and read back.
    EXPECT_LT(apart, 1e-4) << "the frame of tooth " << ToothIDToFDI(id);
  }
  ShotStep("34_reopened");
  // The plan comes back from the plan tool's list.
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isVisible(); }, 30000)) << "the plan tool";
  QTest::mouseClick(tool->findChild<QPushButton*>("SchemeManagement"), Qt::LeftButton);
  SchemeManagementDialog* plans = Workbench()->Cases()->SchemeManagement();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plans->isVisible(); }, 30000)) << "the plan list";
  auto* row = plans->findChild<QWidget*>("SchemeFrame1");
  ASSERT_TRUE(row && row->isVisible()) << "no plan in the list";
  Shot(plans, "35_plan_list");
  QTest::mouseClick(row, Qt::LeftButton);
  // Opening the case brings back the teeth but not yet the plan; the click on the row loads it,
  // and a step number above zero shows for each jaw that it has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Plans()->GetPlanStepNum(kUpperArch) > 0; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Plans()->GetPlanStepNum(kLowerArch) > 0; }, 30000));
  for (ArchType jaw : {kUpperArch, kLowerArch})
    EXPECT_EQ(Plans()->GetPlanStepNum(jaw), kept.stages[jaw]) << "jaw " << jaw;
  // The attachments show with the stage they are on: the target stage.
  TreatmentPlayBarWidget* upper = Workbench()->Design()->TreatmentPlay()->UpperBar();
  QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, QPoint(100, upper->height() - 20));
  QApplication::processEvents();
  Kept plan;
  KeepPlanParts(plan);
  // Two empty maps would be equal, so this makes sure that there was something to compare. The
  // attachments are guarded in the same way.
  EXPECT_FALSE(kept.ipr.empty());
  // Compared exactly and without a tolerance: each value has to come back as the same number under
  // the same jaw, step and tooth.
  EXPECT_EQ(plan.ipr, kept.ipr) << "the IPR values";
  EXPECT_FALSE(kept.attachments.empty());
  EXPECT_EQ(plan.attachments, kept.attachments) << "the attachments";
  ShotStep("36_plan_reopened");
}

}  // namespace

TEST_F(WholeRoadTest, ScansOnlyCaseFromSignInToTheReopenedPlan) {
  SignInAndOpenTheScansCase();
  ASSERT_FALSE(HasFatalFailure());
  Orientation();
  ASSERT_FALSE(HasFatalFailure());
  RepairAndTrimming();
  ASSERT_FALSE(HasFatalFailure());
  UpperSeedsToRoots();
  ASSERT_FALSE(HasFatalFailure());
  LowerSeedsToRoots();
  ASSERT_FALSE(HasFatalFailure());
  IntoDesign();
  ASSERT_FALSE(HasFatalFailure());
  HandMoves();
  ASSERT_FALSE(HasFatalFailure());
  TypedMove();
  ASSERT_FALSE(HasFatalFailure());
  Staging();
  ASSERT_FALSE(HasFatalFailure());
  // The attachment and the IPR value need the staged plan, and both are set before Playback()
  // moves the strip to other stages.
  PlaceAttachment();
  ASSERT_FALSE(HasFatalFailure());
  SetIprValue();
  ASSERT_FALSE(HasFatalFailure());
  Playback();
  ASSERT_FALSE(HasFatalFailure());
  AnalysisTables();
  ASSERT_FALSE(HasFatalFailure());
  ExportPrintModels();
  ASSERT_FALSE(HasFatalFailure());
  ExportVideo();
  ASSERT_FALSE(HasFatalFailure());
  SubmitPlan();
  ASSERT_FALSE(HasFatalFailure());
  Synchronise();
  ASSERT_FALSE(HasFatalFailure());
  // Taken after the last change to the plan and after the upload, just before the case is closed,
  // so it is the state that the reopened case has to match.
  const Kept kept = Keep();
  ReopenAndCompare(kept);
  ASSERT_FALSE(HasFatalFailure());
  // Last, on the reopened case: the automatic alignment of one jaw (its
  // plan would leave no contact for the IPR labels above).
  AlignUpperJaw();
}

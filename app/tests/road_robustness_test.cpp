// The road of one case when something breaks on the way: the case server gone
// in the middle of the case's download, the program killed while it saves
// the case, and a scan that is no mesh. Each checks what the user sees and
// what is left in the case folder.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <string>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/tests/CaseListFixture.h"
#include "net/GenerateJson.h"
#include "net/MainPageDialog.h"
#include "net/ServerApi.h"
#include "prepare/SeedObject.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/TestOutput.h"
#include "wizard/NavigateWidget.h"
#include "wizard/WizardPanelHost.h"
#include "wizard/tests/WizardFixture.h"

namespace {

const QString kDemoStore = QStringLiteral(MOLVRA_DEMO_STORE);

// The store's objects of a case by the name they get in the case folder
// ("UserDataInfo/TeethTypeData.dat" for
// "objects/2002/UserDataInfo/TeethTypeData.dat-29-<uuid>").
QMap<QString, QString> StoreObjects(const QString& caseId) {
  // The store's own record of the case names its objects: a store folder
  // that was written again may still hold objects of an earlier build.
  QFile cases(kDemoStore + "/cases.json");
  QMap<QString, QString> objects;
  if (!cases.open(QIODevice::ReadOnly)) return objects;
  for (const QJsonValue& entry : QJsonDocument::fromJson(cases.readAll()).array()) {
    if (entry["caseId"].toString() != caseId) continue;
    for (const QJsonValue& file : entry["files"].toArray()) {
      const QString key = file["key"].toString();
      QString name = key.mid(caseId.size() + 1);
      name.remove(QRegularExpression("-\\d+-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
      objects.insert(name, kDemoStore + "/objects/" + key);
    }
  }
  return objects;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, hidden ones too, relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

QStringList Temporaries(const QString& folder) {
  return FilesBelow(folder).filter(QRegularExpression(QString("(^|/)\\") + SafeFileWriter::kTemporaryPrefix));
}

// Saves the workbench under the test output's "road-robustness" folder and
// counts the pixels along the middle row that are not the view's background.
int ShownInTheView(QWidget& window, const QString& name) {
  QTest::qWait(100);
  const QImage image = window.grab().toImage();
  const QString folder = QString::fromStdString(molvra::test::OutputDir()) + "/road-robustness";
  QDir().mkpath(folder);
  image.save(folder + "/" + name + ".png");
  const QColor background = image.pixelColor(image.width() - 5, image.height() - 5);
  int differing = 0;
  for (int x = image.width() / 4; x < 3 * image.width() / 4; x += 4)
    if (image.pixelColor(x, image.height() / 2) != background) ++differing;
  return differing;
}

MouthObject* Mouth() { return FunctionBlockManager::GetInstance()->GetMolvraData()->GetMouthObject(); }

int TeethOf(ArchType arch) {
  int count = 0;
  ArchObject* jaw = Mouth()->GetArchObject(arch);
  for (ToothID id = 1; jaw && id <= 32; ++id) count += jaw->GetToothObject(id) != nullptr;
  return count;
}

// ------------------------------------------------------------ the download

// The demo store behind a server whose object downloads of the designed
// case's case file hang until the test stops the server.
class DownloadCutOffTest : public CaseListTest {
 protected:
  void SetUp() override {
    CaseListTest::SetUp();
    ASSERT_TRUE(QFileInfo::exists(kDemoStore + "/cases.json"));
    ASSERT_TRUE(server_.StartStore(kDemoStore, R"({"rules":[
      {"method":"GET","path":"/objects/2002/2002.rtd*","delayMs":600000,"passThrough":true},
      {"method":"*","path":"/*","passThrough":true}]})"))
        << server_.LastError().toStdString();
    SignIn();
  }
  void TearDown() override {
    NetworkRequestFrame::ClearLoginToken();
    CaseListTest::TearDown();
  }
  void SignIn() {
    server_.PointSettingsAtServer();
    NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
    ASSERT_TRUE(
        front->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("demo", "demo1234", false)));
    NetworkRequestFrame::SetLoginToken(GenerateJson::ParseToken(front->GetReplyData()));
    ASSERT_TRUE(front->Request(ServerApi::kSysUser, REQUEST_GET));
    const UserInfo user = GenerateJson::ParseUserInfo(front->GetReplyData());
    SessionStore::GetInstance().SetUserInfo(user);
    SessionStore::GetInstance().SetRoleId(user.position);
  }
  // A double click on the case's row, as the user opens it.
  static void DoubleClickRow(PatientListWidget* list, const QString& alias) {
    const int row = list->GetModel()->FindRowByAlias(alias);
    ASSERT_LT(row, list->GetModel()->rowCount()) << alias.toStdString();
    QTableView* table = list->GetTableView();
    const QPoint at = table->visualRect(list->GetModel()->index(row, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  }
  bool ServerSaw(const QString& pathStart) const {
    for (const QJsonObject& entry : server_.RequestLog())
      if (entry.value("path").toString().startsWith(pathStart)) return true;
    return false;
  }
  QString CaseFolder() const { return work_.path() + "/2002"; }

  CaseServerProcess server_;
};

TEST_F(DownloadCutOffTest, ServerGoneMidDownloadOpensNothingAndKeepsOnlyWholeFiles) {
  MainPageDialog home;
  home.ShowPatientList();
  PatientListWidget* list = home.GetPatientListWindow()->GetPatientListWidget();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetModel()->rowCount() > 0; }, 30000));
  DoubleClickRow(list, "MV-2002");
  ASSERT_FALSE(HasFatalFailure());

  // Every other file of the case arrives; the case file's download is under
  // way when the server goes.
  const QMap<QString, QString> objects = StoreObjects("2002");
  ASSERT_TRUE(objects.contains("2002.rtd"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto it = objects.begin(); it != objects.end(); ++it)
          if (it.key() != "2002.rtd" && QFileInfo(CaseFolder() + "/" + it.key()).size() != QFileInfo(*it).size())
            return false;
        return ServerSaw("/objects/2002/2002.rtd");
      },
      120000))
      << FilesBelow(CaseFolder()).join(", ").toStdString();
  server_.Stop();

  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.isEmpty(); }, 120000));
  EXPECT_EQ(boxes_, QStringList{"Error: file synchronization failed: 1"});
  // The case is not opened: no workbench, nothing of it in the model.
  EXPECT_FALSE(home.GetMainWindow()->isVisible());
  EXPECT_TRUE(home.GetPatientListWindow()->isVisible());
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 0);
  EXPECT_EQ(TeethOf(kUpperArch), 0);
  // What is in the folder is whole: the case file is missing, not cut short,
  // and no temporary of it is left.
  QStringList whole = objects.keys();
  whole.removeOne("2002.rtd");
  whole.sort();
  EXPECT_EQ(FilesBelow(CaseFolder()), whole);
  for (const QString& name : whole)
    EXPECT_TRUE(ReadAll(CaseFolder() + "/" + name) == ReadAll(objects[name])) << name.toStdString();
  EXPECT_TRUE(Temporaries(CaseFolder()).isEmpty());

  // With the server back the same double click fetches the case file too
  // and opens the case.
  boxes_.clear();
  ASSERT_TRUE(server_.StartStore(kDemoStore)) << server_.LastError().toStdString();
  SignIn();
  DoubleClickRow(list, "MV-2002");
  ASSERT_TRUE(QTest::qWaitFor([&] { return home.GetMainWindow()->isVisible() || !boxes_.isEmpty(); }, 120000));
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("|").toStdString();
  EXPECT_TRUE(ServerSaw("/objects/2002/2002.rtd-"));
  EXPECT_TRUE(ReadAll(CaseFolder() + "/2002.rtd") == ReadAll(objects["2002.rtd"]));
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 16);
  EXPECT_EQ(TeethOf(kUpperArch), 14);
  EXPECT_EQ(TeethOf(kLowerArch), 14);
}

// ---------------------------------------------------------------- the save

class RoadRobustnessTest : public WizardFixture {
 protected:
  MolvraData* Data() { return FunctionBlockManager::GetInstance()->GetMolvraData(); }
  // The demo store's designed case 2002 as its download leaves it.
  QString DesignedDemoCase() {
    const QString folder = QString::fromStdString(m_root) + "/2002";
    const QMap<QString, QString> objects = StoreObjects("2002");
    for (auto it = objects.begin(); it != objects.end(); ++it) {
      const QString to = folder + "/" + it.key();
      EXPECT_TRUE(QDir().mkpath(QFileInfo(to).path()));
      EXPECT_TRUE(QFile::copy(*it, to)) << it.key().toStdString();
    }
    return folder;
  }
  // Clicks the navigation bar's next button.
  void ClickNext() {
    NavigateWidget* bar = window_->Wizard()->Navigate();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->NextButtonRect().center());
  }
};

// The saving program is killed while the case file's new bytes are half on
// the disk; tried again in the rare run where the kill lands elsewhere.
TEST_F(RoadRobustnessTest, ProgramKilledDuringTheSaveLeavesThePreviousCaseFileAndTheCaseOpens) {
  const QString folder = DesignedDemoCase();
  ASSERT_FALSE(HasFailure());
  const QString caseFile = folder + "/2002.rtd";
  const QByteArray previous = ReadAll(caseFile);
  ASSERT_GT(previous.size(), 1000000);
  // A replaced case file would carry the time of its save.
  const QDateTime old(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
  bool killedMidWrite = false;
  for (int attempt = 0; attempt < 5 && !killedMidWrite; ++attempt) {
    {
      QFile file(caseFile);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(MOLVRA_CASE_SAVE_CHILD, {folder, "2002"});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          child.waitForReadyRead(10);
          said += child.readAll();
          return said.contains("opened") || child.state() == QProcess::NotRunning;
        },
        120000));
    ASSERT_TRUE(said.contains("opened")) << said.toStdString();
    // Kill as soon as a temporary holds some of the new bytes.
    bool writing = false;
    for (int poll = 0; poll < 600000 && !writing && child.state() == QProcess::Running; ++poll) {
      for (const QString& name : Temporaries(folder)) writing = writing || QFileInfo(folder + "/" + name).size() > 0;
      if (!writing) QThread::usleep(100);
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    said += child.readAll();
    killedMidWrite = writing && !said.contains("saved") && !Temporaries(folder).isEmpty() &&
                     QFileInfo(caseFile).lastModified().toUTC() == old;
    if (!killedMidWrite) {
      // The case file was saved whole before the kill: start again from the
      // previous one.
      ASSERT_TRUE(QFile::remove(caseFile) && QFile::copy(StoreObjects("2002")["2002.rtd"], caseFile));
    }
  }
  ASSERT_TRUE(killedMidWrite);
  EXPECT_TRUE(ReadAll(caseFile) == previous);

  // The case opens as before, and the cut-off save's temporary goes.
  BoxRecorder boxes;
  Enter(folder.toStdString());
  for (const ShownBox& box : boxes.boxes) ADD_FAILURE() << box.title.toStdString() << ": " << box.content.toStdString();
  EXPECT_EQ(Data()->GetLoadStatus(), CaseLoadStatus::CaseFileLoaded);
  EXPECT_EQ(Step(), 16);
  EXPECT_EQ(TeethOf(kUpperArch), 14);
  EXPECT_EQ(TeethOf(kLowerArch), 14);
  EXPECT_TRUE(Temporaries(folder).isEmpty()) << Temporaries(folder).join(", ").toStdString();
}

// --------------------------------------------------------------- the scans

void RandomBytes(const std::string& path) { molvra::test::WriteGarbageFile(path, 200000); }
void Text(const std::string& path) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("this is not a scan\n").repeated(500));
}
void Empty(const std::string& path) { ASSERT_TRUE(QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly)); }
// Far fewer triangles than a jaw has.
void FourTriangles(const std::string& path) {
  auto scan = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (int i = 0; i < 4; ++i) {
    const vtkIdType ids[3] = {points->InsertNextPoint(20 * i, 0, 0), points->InsertNextPoint(20 * i + 20, 0, 0),
                              points->InsertNextPoint(20 * i, 20, 0)};
    polys->InsertNextCell(3, ids);
  }
  scan->SetPoints(points);
  scan->SetPolys(polys);
  molvra::test::WriteStl(scan, path);
}
void TwoEqualPieces(const std::string& path) { molvra::test::WriteStl(molvra::test::MakeScanInPieces(3000, 2), path); }

constexpr char kUpperLeftOut[] =
    "The scan of the upper jaw (s0.stl) cannot be read; the case opens without the upper jaw.";
constexpr char kLowerLeftOut[] =
    "The scan of the lower jaw (x0.stl) cannot be read; the case opens without the lower jaw.";
constexpr char kLowerHalved[] =
    "The scan of the lower jaw (x0.stl) is in several pieces; only the largest is kept, 50 % of the scan was dropped.";

// A case whose scans are written by `upper` and `lower` (null: a good scan).
struct BadScans {
  const char* name;
  void (*upper)(const std::string& path);
  void (*lower)(const std::string& path);
  QString message;
  ArchType left;
};

TEST_F(RoadRobustnessTest, ABadScanLeavesItsJawOutWithAMessage) {
  const BadScans cases[] = {
      {"random bytes for the lower scan", nullptr, RandomBytes, kLowerLeftOut, kUpperArch},
      {"text for the upper scan", Text, nullptr, kUpperLeftOut, kLowerArch},
      {"an empty lower scan", nullptr, Empty, kLowerLeftOut, kUpperArch},
      {"both scans bad", RandomBytes, Text, QString(kUpperLeftOut) + "\n" + kLowerLeftOut, kNoArch},
      {"an upper scan of four triangles", FourTriangles, nullptr, kUpperLeftOut, kLowerArch},
      {"a lower scan in two equal pieces", nullptr, TwoEqualPieces, kLowerHalved, kBothArch},
      {"both", FourTriangles, TwoEqualPieces, QString(kUpperLeftOut) + "\n" + kLowerHalved, kLowerArch},
  };
  int n = 0;
  for (const BadScans& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string folder = SmallScansCase("B" + std::to_string(++n), true, true);
    if (bad.upper) bad.upper(folder + "/s0.stl");
    if (bad.lower) bad.lower(folder + "/x0.stl");
    ASSERT_FALSE(HasFatalFailure());
    BoxRecorder boxes;
    Enter(folder);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "note");
    EXPECT_EQ(boxes.boxes[0].content, bad.message);
    EXPECT_FALSE(boxes.boxes[0].withCancel);
    EXPECT_EQ(Data()->GetExistArch(), bad.left);
    EXPECT_EQ(View(), 1);
    FunctionBlockManager::GetInstance()->CloseCaseData();
  }
  // Two good scans: no message.
  BoxRecorder boxes;
  Enter(SmallScansCase("G2", true, true));
  EXPECT_TRUE(boxes.boxes.isEmpty());
  EXPECT_EQ(Data()->GetExistArch(), kBothArch);
  EXPECT_TRUE(IsOpen(FB_ORIENTATION));
}

// After the message the wizard goes on with the good jaw: orientation,
// repair and trimming, then the numbering step with seeds proposed on it.
TEST_F(RoadRobustnessTest, TheWizardGoesOnWithTheGoodJaw) {
  const std::string folder = FusedScansCase("GU", true, false, 40000);
  molvra::test::WriteGarbageFile(folder + "/x0.stl", 200000);
  ShowWindow();
  BoxRecorder boxes;
  Enter(folder);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].content, kLowerLeftOut);
  ASSERT_EQ(View(), 1);
  EXPECT_GT(ShownInTheView(*window_, "bad_scan_orientation"), 10);
  ClickNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return View() == 2; }, 60000));
  EXPECT_TRUE(IsOpen(FB_REPAIR_MODEL));
  ClickNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return View() == 3; }, 120000));
  EXPECT_TRUE(IsOpen(FB_SPLIT_TEETH));
  EXPECT_GT(Data()->GetSeedObject(kUpperArch)->GetSeedCount(), 0);
  EXPECT_EQ(Data()->GetSeedObject(kLowerArch)->GetSeedCount(), 0);
  EXPECT_EQ(Data()->GetExistArch(), kUpperArch);
  EXPECT_GT(ShownInTheView(*window_, "bad_scan_numbering"), 10);
  EXPECT_EQ(boxes.boxes.size(), 1);
}

}  // namespace

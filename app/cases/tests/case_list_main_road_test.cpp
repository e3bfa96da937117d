// The first road of the program against the generated demo store: sign in
// as demo, open the list, open the designed case, then from a new list the
// scans-only case.
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <vtkActorCollection.h>
#include <vtkRenderer.h>

#include "ActionManager.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "MainWindowTitleBar.h"
#include "widgets/EventRelayWidgets.h"
#include "cases/PatientListFramelessWindow.h"
#include "design/BoltonFramelessWidget.h"
#include "design/BoltonWidget.h"
#include "design/DesignPanelHost.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/tests/CaseListFixture.h"
#include "tests/support/TestOutput.h"
#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "net/GenerateJson.h"
#include "net/MainPageDialog.h"
#include "net/ServerApi.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

class CaseListMainRoadTest : public CaseListTest {
 protected:
  void SetUp() override {
    CaseListTest::SetUp();
    ASSERT_TRUE(QFileInfo::exists(QString(MOLVRA_DEMO_STORE) + "/cases.json"));
    ASSERT_TRUE(server_.StartStore(MOLVRA_DEMO_STORE)) << server_.LastError().toStdString();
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
  void TearDown() override {
    NetworkRequestFrame::ClearLoginToken();
    CaseListTest::TearDown();
  }
  // Opens the list from the home page and double-clicks the case; true once
  // the workbench shows.
  bool OpenFromList(MainPageDialog& home, const QString& alias, const QString& shot) {
    home.ShowPatientList();
    PatientListFramelessWindow* window = home.GetPatientListWindow();
    PatientListWidget* list = window->GetPatientListWidget();
    QTest::qWait(50);
    if (!shot.isEmpty()) SaveScreenshot(*window, shot);
    const int row = list->GetModel()->FindRowByAlias(alias);
    if (row >= list->GetModel()->rowCount()) return false;
    list->slotRowDoubleClicked(list->GetModel()->index(row, 0));
    return QTest::qWaitFor([&] { return home.GetMainWindow()->isVisible() || !boxes_.isEmpty(); }, 60000) &&
           boxes_.isEmpty();
  }
  static MouthObject* Mouth() { return FunctionBlockManager::GetInstance()->GetMolvraData()->GetMouthObject(); }
  static int TeethOf(ArchType arch) {
    int count = 0;
    ArchObject* jaw = Mouth()->GetArchObject(arch);
    for (int id = 1; jaw && id <= 32; ++id) count += jaw->GetToothObject(id) != nullptr;
    return count;
  }

  CaseServerProcess server_;
};

}  // namespace

namespace {

// Saves the workbench as it shows the case and counts the pixels along the
// middle row that are not the view's background.
int ShownInTheView(QWidget* window, const QString& name) {
  QTest::qWait(200);
  const QImage image = window->grab().toImage();
  image.save(QString::fromStdString(molvra::test::OutputDir()) + "/" + name + ".png");
  const QColor background = image.pixelColor(image.width() - 5, image.height() - 5);
  int differing = 0;
  for (int x = image.width() / 4; x < 3 * image.width() / 4; x += 4)
    if (image.pixelColor(x, image.height() / 2) != background) ++differing;
  return differing;
}

}  // namespace

TEST_F(CaseListMainRoadTest, SignInOpenTheDesignedCaseThenTheScansOnlyCase) {
  MainPageDialog home;
  // The demo user has no role 1: the list starts on the auxiliary tab.
  IniSetting::SetLanguage(0);
  {
    PatientListFramelessWindow chinese;
    chinese.RestoreActiveTab();
    chinese.show();
    QTest::qWait(50);
    SaveScreenshot(chinese, "case_list_zh");
    EXPECT_EQ(chinese.GetPatientListWidget()->GetModel()->rowCount(), 7);
  }
  IniSetting::SetLanguage(1);
  ASSERT_TRUE(OpenFromList(home, "MV-2002", "case_list_en")) << boxes_.join("|").toStdString();
  EXPECT_EQ(QStringList(QDir(work_.path() + "/2002").entryList(QDir::Files)),
            (QStringList{"2002.rtd", "2002.srtd", "s0.stl", "x0.stl"}));
  EXPECT_EQ(QFileInfo(work_.path() + "/2002/s0.stl").lastModified().toUTC(),
            QDateTime::fromString("2026-12-01T09:00:00Z", Qt::ISODate));
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 16);
  EXPECT_EQ(TeethOf(kUpperArch), 14);
  EXPECT_EQ(TeethOf(kLowerArch), 14);
  // The workbench shows in its frame, maximised.
  EXPECT_TRUE(home.GetMainWindowFrame()->isMaximized());
  EXPECT_TRUE(home.GetMainWindow()->isVisible());
  // The teeth are in the view.
  EXPECT_GT(ShownInTheView(home.GetMainWindow(), "case_opened_designed"), 10);
  // Its crowns have the published mean widths: the Bolton table reads the
  // published mean ratios (anterior 77.2 %, overall 91.3 %).
  ActionManager::GetInstance()->GetAction(19)->trigger();
  BoltonFramelessWidget* bolton = home.GetMainWindow()->Design()->Bolton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bolton->isVisible(); }, 30000)) << "the Bolton table";
  auto value = [&](int row) {
    auto* grid = qobject_cast<QGridLayout*>(bolton->Content()->layout());
    QLayoutItem* item = grid ? grid->itemAtPosition(row, 2) : nullptr;
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? label->text().toDouble() : -1.0;
  };
  EXPECT_NEAR(value(3), 0.772, 0.015) << value(2) << " / " << value(1);
  EXPECT_NEAR(value(9), 0.913, 0.015) << value(7) << " / " << value(5);
  SaveScreenshot(*bolton, "bolton_designed_case");
  bolton->close();

  // Back by the title bar's logo: the frame goes, the case list comes back
  // and the case leaves the scene.
  PatientListFramelessWindow* firstList = home.GetPatientListWindow();
  QTest::mouseClick(home.GetMainWindowFrame()->GetTitleBar()->GetLogo(), Qt::LeftButton);
  EXPECT_FALSE(home.GetMainWindowFrame()->isVisible());
  ASSERT_NE(home.GetPatientListWindow(), firstList);
  EXPECT_TRUE(home.GetPatientListWindow()->isVisible());
  EXPECT_EQ(
      FunctionBlockManager::GetInstance()->GetRenderWindowManager()->GetRenderer()->GetActors()->GetNumberOfItems(), 0);
  ASSERT_TRUE(OpenFromList(home, "MV-2001", QString())) << boxes_.join("|").toStdString();
  EXPECT_EQ(FunctionBlockManager::GetInstance()->GetOperateStep(), 1);
  EXPECT_NE(Mouth()->GetArchObject(kUpperArch), nullptr);
  EXPECT_NE(Mouth()->GetArchObject(kLowerArch), nullptr);
  // The scans and the orientation handle are in the view.
  EXPECT_GT(ShownInTheView(home.GetMainWindow(), "case_opened_scans"), 10);
}

#include "tests/road_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "SessionStore.h"
#include "WorkbenchMessageBox.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "core/FunctionBlockManager.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "tests/support/TestOutput.h"
#include "widgets/MessageBoxFramelessWidget.h"

RoadFixture::RoadFixture() = default;
RoadFixture::~RoadFixture() = default;

void RoadFixture::SetUp() {
  ASSERT_TRUE(QFileInfo::exists(QStringLiteral(MOLVRA_DEMO_STORE) + "/cases.json")) << "the generated demo store";
  ASSERT_TRUE(m_work.isValid());
  // The account store lives in the documents folder a real user has.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  ASSERT_TRUE(m_server.StartStore(MOLVRA_DEMO_STORE)) << m_server.LastError().toStdString();
  m_server.PointSettingsAtServer();
  IniSetting::SetWorkDir(m_work.path());
  IniSetting::SetLanguage(1);
  IniSetting::SetUseHistoryType(1);
  NetworkRequestFrame::ClearLoginToken();
  CurrentCaseStore::GetInstance().Reset();
  CurrentCaseStore::GetInstance().SetPageInfo(0, 0);
  SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool) {
    m_boxes << RoadBox{title, content};
    return 1;
  });
  // The pages show their own boxes modally, from inside the request front's
  // waits: they are looked for whenever the event loop turns.
  m_boxTimer.setInterval(5);
  QObject::connect(&m_boxTimer, &QTimer::timeout, [this] { AnswerModalBox(); });
  m_boxTimer.start();
  m_login = std::make_unique<LoginFramelessWidget>();
  m_login->show();
}

void RoadFixture::TearDown() {
  m_boxTimer.stop();
  // Blocks left open close while the window they render in is still there.
  FunctionBlockManager::GetInstance()->CloseCaseData();
  m_login.reset();
  SetWorkbenchMessageRunner(nullptr);
  NetworkRequestFrame::ClearLoginToken();
  SessionStore::GetInstance().SetUserInfo(UserInfo());
  SessionStore::GetInstance().SetRoleId(QString());
  SessionStore::GetInstance().SetPermissions({});
  IniSetting::SetWorkDir("Default");
  m_server.Stop();
}

void RoadFixture::AnswerModalBox() {
  auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
  if (!box || box->property("answered").toBool()) return;
  box->setProperty("answered", true);
  auto* title = box->findChild<QLabel*>("TxtTitle");
  auto* content = box->findChild<QLabel*>("message_content");
  m_boxes << RoadBox{title ? title->text() : QString(), content ? content->text() : QString()};
  auto* button = box->findChild<QPushButton*>("btn_submit");
  QTimer::singleShot(0, box, [button] {
    if (button) button->click();
  });
}

bool RoadFixture::SignIn(const QString& account, const QString& password) {
  LoginDialog* page = m_login->GetLoginDialog();
  auto* name = page->findChild<QLineEdit*>("lineEditUsername");
  auto* secret = page->findChild<QLineEdit*>("lineEditPassword");
  auto* button = page->findChild<QPushButton*>("btnSignIn");
  if (!name || !secret || !button) return false;
  name->clear();
  secret->clear();
  QTest::keyClicks(name, account);
  QTest::keyClicks(secret, password);
  QTest::mouseClick(button, Qt::LeftButton);
  return QTest::qWaitFor([&] { return page->GetMainPage() && page->GetMainPage()->isVisible(); }, 30000);
}

MainPageDialog* RoadFixture::Home() const {
  MainPageFramelessWidget* page = m_login->GetLoginDialog()->GetMainPage();
  return page ? page->GetMainPageDialog() : nullptr;
}

MainWindow* RoadFixture::Workbench() const { return Home() ? Home()->GetMainWindow() : nullptr; }

PatientListWidget* RoadFixture::CaseList() const {
  PatientListFramelessWindow* window = Home() ? Home()->GetPatientListWindow() : nullptr;
  return window ? window->GetPatientListWidget() : nullptr;
}

bool RoadFixture::OpenFromList(const QString& alias, int timeoutMs) {
  MainPageDialog* home = Home();
  if (!home) return false;
  PatientListFramelessWindow* list = home->GetPatientListWindow();
  // From the home page by its button; back from the workbench the list is
  // already there.
  if (!list || !list->isVisible()) {
    auto* button = home->findChild<QWidget*>("btnPatientList");
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return home->GetPatientListWindow() && home->GetPatientListWindow()->isVisible(); },
                         10000))
      return false;
    list = home->GetPatientListWindow();
  }
  PatientListWidget* page = list->GetPatientListWidget();
  int row = -1;
  if (!QTest::qWaitFor(
          [&] {
            row = page->GetModel()->FindRowByAlias(alias);
            return row < page->GetModel()->rowCount();
          },
          30000))
    return false;
  QTableView* table = page->GetTableView();
  const QModelIndex index = page->GetModel()->index(row, 0);
  table->scrollTo(index);
  const QPoint at = table->visualRect(index).center();
  const int boxesBefore = m_boxes.size();
  // A view takes a double click only on the row its press chose.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  const bool shown = QTest::qWaitFor(
      [&] { return (home->GetMainWindow() && home->GetMainWindow()->isVisible()) || m_boxes.size() > boxesBefore; },
      timeoutMs);
  return shown && m_boxes.size() == boxesBefore;
}

QString RoadFixture::CaseFolder(const QString& caseId) const { return IniSetting::GetCaseFolder(caseId); }

QString RoadFixture::Shot(QWidget* widget, const QString& name) const {
  const QString dir = QString::fromStdString(molvra::test::OutputDir()) + "/road";
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  QApplication::processEvents();
  widget->grab().save(path);
  return path;
}

QStringList RoadFixture::BoxTexts() const {
  QStringList texts;
  for (const RoadBox& box : m_boxes) texts << box.title + ": " + box.content;
  return texts;
}

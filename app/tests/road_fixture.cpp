/*
 * Drives the desktop program from inside its own process, as a user would, with synthetic mouse
 * and key events against a local case server. SetUp starts the server and shows the sign-in
 * window. SignIn and OpenFromList then lead to the workbench, and the wizard, tool and export
 * steps need that workbench to exist, since they use it without a null test. The helpers in the
 * namespace reach the 3-D view and the function blocks through one shared manager. Message boxes
 * are answered in the background and gathered in m_boxes, which OpenFromList also reads to notice
 * that opening a case raised one.
 */
#include "tests/road_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <vtkActor.h>
#include <vtkCell.h>
#include <vtkCellPicker.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "LangaugeManager.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "SessionStore.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "attachment/AttachmentFB.h"
#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "cases/CasesPanelHost.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeToolWidget.h"
#include "core/FunctionBlockManager.h"
#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "design/AttachmentButton.h"
#include "design/DesignToolMoreButton.h"
#include "movement/MoveToothFB.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/TestOutput.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "wizard/NavigateWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/WizardPanelHost.h"
#include "wizard/tests/WizardFixture.h"

namespace road {

FunctionBlockManager* Blocks() { return FunctionBlockManager::GetInstance(); }
MolvraData* Data() { return Blocks()->GetMolvraData(); }
RenderWindowManager* View3d() { return Blocks()->GetRenderWindowManager(); }
vtkRenderWindowInteractor* Interactor() { return View3d()->GetRenderWindowInteractor(); }
// The dynamic_cast gives null when the manager has no block under this id or has one of another
// type; the three getters below behave the same way.
MoveToothFB* Mover() { return dynamic_cast<MoveToothFB*>(Blocks()->GetFunctionBlock(FB_MOVE_TOOTH)); }
TreatmentPlanFB* Plans() { return dynamic_cast<TreatmentPlanFB*>(Blocks()->GetFunctionBlock(FB_TREATMENT_PLAN)); }
AttachmentFB* Attachments() { return dynamic_cast<AttachmentFB*>(Blocks()->GetFunctionBlock(FB_ATTACHMENT)); }
SetIprFB* Ipr() { return dynamic_cast<SetIprFB*>(Blocks()->GetFunctionBlock(FB_SET_IPR)); }

// Both tests are needed: a hidden prop can still belong to the renderer, and a visible one need
// not have been added to it. Null counts as not shown.
bool InScene(vtkProp* prop) { return prop && prop->GetVisibility() && View3d()->GetRenderer()->HasViewProp(prop); }

// Tries each tooth id from 1 to 32 and adds the comparison as 0 or 1, so a jaw holding three of
// them gives 3. A null jaw stops the loop at once and gives 0.
int TeethOf(ArchType arch) {
  ArchObject* jaw = Data()->GetMouthObject()->GetArchObject(arch);
  int count = 0;
  for (ToothID id = 1; jaw && id <= 32; ++id) count += jaw->GetToothObject(id) != nullptr;
  return count;
}

// The map holds one collection for each key, so their sizes are summed: entries of 2, 0 and 1
// attachments count as 3, where the map's own size would also be 3 only by chance.
int AttachmentCount() {
  int count = 0;
  for (const auto& entry : Attachments()->GetWholeAttachmentsOnToothInfoMap()) count += entry.second.size();
  return count;
}

// Matches buttons by their default action, not by name or text, and searches every top-level
// window, so that a button on a page opened as its own window is found too.
bool ClickShownTool(int actionId, QWidget* frame) {
  QAction* action = ActionManager::GetInstance()->GetAction(actionId);
  if (!action) return false;
  auto find = [&]() -> QToolButton* {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QToolButton* button : top->findChildren<QToolButton*>())
        if (button->defaultAction() == action && button->isVisible()) return button;
    return nullptr;
  };
  QToolButton* button = find();
  if (!button && frame) {
    // Only the first visible "more" button is clicked. The events are then processed, so the page
    // can open before the second search. With a null frame this step is left out.
    for (DesignToolMoreButton* more : frame->findChildren<DesignToolMoreButton*>())
      if (more->isVisible()) {
        QTest::mouseClick(more, Qt::LeftButton);
        break;
      }
    QApplication::processEvents();
    button = find();
  }
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  return true;
}

bool DropAttachment(AttachmentButton* kind, VTKOpenGLWidget* view, int x, int y) {
  const QPoint at(x, y);
  // The press starts the drag and its own loop; inside it the pointer
  // arrives over the tooth, the button is let go there, and the drag ends.
  bool dropped = false;
  // Queued before the press, because the press does not return while the drag's loop runs; the
  // timer fires inside that loop. The enter and drop events go straight to the view, so the real
  // pointer plays no part.
  QTimer::singleShot(50, view, [&] {
    QMimeData* data = kind->MakeMimeData();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDropEvent drop(at, Qt::MoveAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    dropped = drop.isAccepted();
    // The drag events only borrow the mime data, so it is deleted here, after the last event that
    // reads it.
    delete data;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
  });
  QTest::mousePress(kind, Qt::LeftButton, Qt::NoModifier, kind->rect().center());
  QTest::mouseRelease(kind, Qt::LeftButton, Qt::NoModifier, kind->rect().center());
  return dropped;
}

// Aims at the centroid of the triangle, which lies a third of the height from its base, taking the
// actor's position as the lower left corner and y as growing upwards. For a position of (100, 200)
// and a size of 12 by 9, the down arrow is clicked at (106, 206) and the up arrow at (106, 203).
void ClickIprArrow(IprObject* label, bool down) {
  const double* p = (down ? label->GetLowerTriangleActor() : label->GetUpTriangleActor())->GetPosition();
  const int* size = down ? label->GetLowerTriangleSize() : label->GetUpTriangleSize();
  const int x = static_cast<int>(std::lround(p[0] + size[0] / 2.0));
  const int y = static_cast<int>(std::lround(p[1] + size[1] * (down ? 2.0 / 3.0 : 1.0 / 3.0)));
  molvra::test::PressLeft(Interactor(), x, y);
  molvra::test::ReleaseLeft(Interactor(), x, y);
}

}  // namespace road

using road::Blocks;
using road::View3d;

// The constructor and destructor are defined here because the header only forward-declares
// LoginFramelessWidget, and the unique_ptr needs the complete type to delete it.
RoadFixture::RoadFixture() = default;
RoadFixture::~RoadFixture() = default;

// A failed ASSERT leaves SetUp early and the test body is skipped, but googletest still calls
// TearDown, which must therefore cope with a sign-in window that was not built.
void RoadFixture::SetUp() {
  ASSERT_TRUE(QFileInfo::exists(QStringLiteral(MOLVRA_DEMO_STORE) + "/cases.json")) << "the generated demo store";
  ASSERT_TRUE(m_work.isValid());
  // The account store lives in the documents folder a real user has.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  ASSERT_TRUE(m_server.StartStore(MOLVRA_DEMO_STORE, m_serverScript)) << m_server.LastError().toStdString();
  m_server.PointSettingsAtServer();
  IniSetting::SetWorkDir(m_work.path());
  // As start-up does: the language file, then the translator.
  IniSetting::SetLanguage(m_language);
  LangaugeManager::GetInstance().SetLanguage(m_language);
  IniSetting::SetUseHistoryType(1);
  NetworkRequestFrame::ClearLoginToken();
  // The store is shared by the whole process, so what an earlier test left in it is cleared before
  // this road begins.
  CurrentCaseStore::GetInstance().Reset();
  CurrentCaseStore::GetInstance().SetPageInfo(0, 0);
  // Stands in for the workbench's own boxes: each is recorded and answered with 1, without a
  // window opening. The lambda holds this fixture, so TearDown has to take it out again.
  SetWorkbenchMessageRunner([this](const QString& title, const QString& content, bool) {
    m_boxes << RoadBox{title, content};
    return 1;
  });
  // The pages show their own boxes modally, from inside the request front's
  // waits: they are looked for whenever the event loop turns.
  m_boxTimer.setInterval(5);
  QObject::connect(&m_boxTimer, &QTimer::timeout, [this] { AnswerModalBox(); });
  m_boxTimer.start();
  // Built last, so that the window starts with the server settings, work folder, language and box
  // handling already in place.
  m_login = std::make_unique<LoginFramelessWidget>();
  m_login->show();
}

void RoadFixture::TearDown() {
  m_boxTimer.stop();
  // Blocks left open close while the window they render in is still there.
  FunctionBlockManager::GetInstance()->CloseCaseData();
  m_login.reset();
  // The runner captured this fixture, which is about to be destroyed; a box raised later would
  // otherwise reach a dead object.
  SetWorkbenchMessageRunner(nullptr);
  NetworkRequestFrame::ClearLoginToken();
  SessionStore::GetInstance().SetUserInfo(UserInfo());
  SessionStore::GetInstance().SetRoleId(QString());
  SessionStore::GetInstance().SetPermissions({});
  // The scratch folder is removed together with m_work, so the settings must not go on pointing at
  // it.
  IniSetting::SetWorkDir("Default");
  m_server.Stop();
}

// Runs on every tick of the box timer. With no modal window, or one of another class, the cast
// gives null and the tick does nothing.
void RoadFixture::AnswerModalBox() {
  auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
  if (!box || box->property("answered").toBool()) return;
  // The same box can still be open at the next tick, so it is marked; without the mark it would be
  // recorded and clicked twice.
  box->setProperty("answered", true);
  auto* title = box->findChild<QLabel*>("TxtTitle");
  auto* content = box->findChild<QLabel*>("message_content");
  m_boxes << RoadBox{title ? title->text() : QString(), content ? content->text() : QString()};
  auto* button = box->findChild<QPushButton*>("btn_submit");
  // The click waits for a later turn of the event loop, so this slot returns first and the box
  // timer can keep ticking while the click's own work runs. With the box as context, the click is
  // dropped if the box is gone by then.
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
  // Typed keys are added to the text already there, so a prefilled field has to be emptied first.
  name->clear();
  secret->clear();
  QTest::keyClicks(name, account);
  QTest::keyClicks(secret, password);
  QTest::mouseClick(button, Qt::LeftButton);
  // The main page is fetched anew at each check, since it may not exist until the sign-in
  // succeeds.
  return QTest::qWaitFor([&] { return page->GetMainPage() && page->GetMainPage()->isVisible(); }, 30000);
}

// Null until the main page exists. The getters built on it pass that null on, so they can be
// called at any stage after SetUp.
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
  // The row is looked up again at each check, because the list may still be filling. A result at
  // or beyond rowCount means that the alias is not there yet; after 30 seconds that counts as
  // failure.
  if (!QTest::qWaitFor(
          [&] {
            row = page->GetModel()->FindRowByAlias(alias);
            return row < page->GetModel()->rowCount();
          },
          30000))
    return false;
  QTableView* table = page->GetTableView();
  const QModelIndex index = page->GetModel()->index(row, 0);
  // The clicks go to viewport coordinates, so the row must be scrolled into sight before its
  // rectangle is read.
  table->scrollTo(index);
  const QPoint at = table->visualRect(index).center();
  // Counted before the clicks, since a box may appear while they are handled. With 2 boxes before,
  // a third ends the wait early, and the unequal counts make the result false.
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
  // Lets pending layout and state changes take effect before the picture is taken. A picture of
  // the same name is overwritten.
  QApplication::processEvents();
  widget->grab().save(path);
  return path;
}

// Gives one line for each box in the order shown, such as "Save: Done" for the title "Save" and
// the content "Done".
QStringList RoadFixture::BoxTexts() const {
  QStringList texts;
  for (const RoadBox& box : m_boxes) texts << box.title + ": " + box.content;
  return texts;
}

MainWindowFramelessWindow* RoadFixture::Frame() const { return Home() ? Home()->GetMainWindowFrame() : nullptr; }

// 0 stands for having no current state view.
int RoadFixture::StateView() {
  AbstractStateView* view = StateViewManager::GetInstance()->GetCurrentStateView();
  return view ? view->GetId() : 0;
}

NavigateWidget* RoadFixture::Bubble() const { return Workbench()->Wizard()->Navigate(); }

void RoadFixture::ClickNext() {
  ASSERT_FALSE(Bubble()->isHidden()) << "the step bubble is not shown";
  // The button is an area of the bubble and not a widget of its own, so the click goes to the
  // bubble at the centre of that area.
  QTest::mouseClick(Bubble(), Qt::LeftButton, Qt::NoModifier, Bubble()->NextButtonRect().center());
}

void RoadFixture::ClickPrev() {
  ASSERT_FALSE(Bubble()->isHidden()) << "the step bubble is not shown";
  QTest::mouseClick(Bubble(), Qt::LeftButton, Qt::NoModifier, Bubble()->PrevButtonRect().center());
}

void RoadFixture::NextTo(int view) {
  // Read before the click, so that a failure can name the view the step started from; the boxes
  // shown so far are added to the message.
  const int from = StateView();
  ClickNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return StateView() == view; }, 60000))
      << "from view " << from << " to " << view << ", at " << StateView() << "; "
      << BoxTexts().join(" | ").toStdString();
}

void RoadFixture::FitOrientation() {
  vtkActor* jaw = Blocks()->GetMolvraData()->GetMouthObject()->GetArchObject(kUpperArch)->GetArchActor();
  ASSERT_NE(jaw, nullptr);
  // The demo case's scans are the jaw generator's, turned into the
  // scanner's frame; its crowns alone tell where the incisors touch.
  molvra::test::DentalJawOptions options;
  options.arch = 0;
  const molvra::test::DentalJaw upper = molvra::test::MakeDentalJaw(options);
  int x = 0, y = 0;
  // The display position is worked out before the previous button arms the fitting, so that the
  // pick can follow at once.
  AimAtUpperScanPoint(molvra::test::ToScannerFrame(molvra::test::UpperFrontPoint(upper)), x, y);
  ClickPrev();
  double before[16];
  if (auto* t = vtkLinearTransform::SafeDownCast(jaw->GetUserTransform()))
    vtkMatrix4x4::DeepCopy(before, t->GetMatrix());
  molvra::test::PressLeft(View3d()->GetRenderWindowInteractor(), x, y);
  molvra::test::ReleaseLeft(View3d()->GetRenderWindowInteractor(), x, y);
  // The fitting turned the jaws into the mouth frame.
  auto* t = vtkLinearTransform::SafeDownCast(jaw->GetUserTransform());
  ASSERT_NE(t, nullptr);
  double moved = 0;
  // i / 4 is the row and i % 4 the column, the same row-by-row order in which DeepCopy fills the
  // array: i = 7 reads row 1, column 3.
  for (int i = 0; i < 16; ++i) moved += std::abs(t->GetMatrix()->GetElement(i / 4, i % 4) - before[i]);
  EXPECT_GT(moved, 1e-3) << "the click did not fit the jaws";
}

// Turns a button that was not found into a fatal failure of the test.
void RoadFixture::ClickTool(int actionId) {
  ASSERT_TRUE(road::ClickShownTool(actionId, Frame())) << "no tool button of action " << actionId << " is shown";
}

void RoadFixture::SelectTooth(int toothId) {
  vtkSmartPointer<vtkActor> actor = Blocks()->GetMolvraData()->GetToothActor(toothId);
  ASSERT_TRUE(actor && actor->GetVisibility() && View3d()->GetRenderer()->HasViewProp(actor)) << "tooth " << toothId;
  int x = 0, y = 0;
  // Being visible in the renderer is not enough, since other actors may cover the tooth; a point
  // is needed where a pick really meets it.
  ASSERT_TRUE(WhereShown(actor, View3d()->GetRenderer(), x, y)) << "tooth " << toothId << " is not in sight";
  molvra::test::DoubleClickLeft(View3d()->GetRenderWindowInteractor(), x, y);
  auto* mover = dynamic_cast<MoveToothFB*>(Blocks()->GetFunctionBlock(FB_MOVE_TOOTH));
  ASSERT_EQ(mover->GetSelectedToothId(), toothId);
}

void RoadFixture::OpenExport(const char* choice, const std::function<void(QWidget*)>& offered) {
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  ASSERT_TRUE(tool->isVisible()) << "the plan tool";
  auto* button = tool->findChild<QPushButton*>("SchemeExport");
  ASSERT_NE(button, nullptr);
  SchemeExportTypeDialog* type = Workbench()->Cases()->ExportType();
  bool chosen = false;
  const QString name = choice;
  // Set up before the export button is clicked, because that click may stay inside the choice
  // window's modal loop until a choice is made.
  When([type] { return type->isVisible(); },
       [type, name, offered, &chosen] {
         // The caller's look at the window comes before the pick, as the pick may close it. Chosen
         // stays false when no button has the given name, and the wait below then fails.
         if (offered) offered(type);
         if (auto* pick = type->findChild<QPushButton*>(name)) {
           QTest::mouseClick(pick, Qt::LeftButton);
           chosen = true;
         }
       });
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, 30000)) << "the export choice was not offered";
}

// Polls every 10 ms. Without an owner the timer goes on until ready holds, so whatever the two
// functions refer to has to live that long.
void RoadFixture::When(std::function<bool()> ready, std::function<void()> act, QObject* owner) {
  auto* timer = new QTimer(owner);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
    if (!ready()) return;
    // Stopped before act runs: act may turn the event loop itself, and a timer still ticking would
    // then start it a second time. deleteLater is used because the timer is still emitting its
    // signal here.
    timer->stop();
    timer->deleteLater();
    act();
  });
  timer->start();
}

bool RoadFixture::WhereShown(vtkActor* actor, vtkRenderer* renderer, int& x, int& y) {
  return molvra::test::WhereShown(actor, renderer, x, y);
}

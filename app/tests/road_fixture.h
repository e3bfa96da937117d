#pragma once

// The road of one case as a user walks it: the local case server serving the
// demo store (the scans-only and the designed sample case) on a free port,
// a scratch work folder, the sign-in window, the home page and the case list.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/ToothID.h"
#include "net/tests/CaseServerFixture.h"

class AttachmentButton;
class AttachmentFB;
class FunctionBlockManager;
class IprObject;
class MolvraData;
class MoveToothFB;
class RenderWindowManager;
class SetIprFB;
class TreatmentPlanFB;
class VTKOpenGLWidget;
class vtkProp;
class vtkRenderWindowInteractor;
class LoginFramelessWidget;
class MainPageDialog;
class MainWindow;
class MainWindowFramelessWindow;
class NavigateWidget;
class PatientListWidget;
class QObject;
class QWidget;
class vtkActor;
class vtkRenderer;

// What the road's tests reach of the workbench, as its user would see it.
namespace road {

FunctionBlockManager* Blocks();
MolvraData* Data();
RenderWindowManager* View3d();
vtkRenderWindowInteractor* Interactor();
MoveToothFB* Mover();
TreatmentPlanFB* Plans();
AttachmentFB* Attachments();
SetIprFB* Ipr();
// Shown in the 3-D view: in the main renderer and visible.
bool InScene(vtkProp* prop);
int TeethOf(ArchType arch);
int AttachmentCount();
// Clicks the shown tool button of the action: the design palette's, through
// its "more" page when the column does not hold it. False when no button of
// the action is shown.
bool ClickShownTool(int actionId, QWidget* frame);
// Drags an attachment kind from its button and drops it on the view at a
// widget position (the drag runs its own loop); true when the view took it.
bool DropAttachment(AttachmentButton* kind, VTKOpenGLWidget* view, int x, int y);
// Clicks the up or down arrow of a shown IPR label.
void ClickIprArrow(IprObject* label, bool down);

}  // namespace road

// Every box shown on the road (the workbench's boxes and the pages' own
// modal boxes), answered with confirm.
struct RoadBox {
  QString title;
  QString content;
};

class RoadFixture : public ::testing::Test {
 protected:
  RoadFixture();
  ~RoadFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Types the account and password into the sign-in window and clicks sign
  // in; true once the home page shows.
  bool SignIn(const QString& account = "demo", const QString& password = "demo1234");
  // From the home page (or the workbench's logo back to the list): opens the
  // case list, double-clicks the row with this alias; true once the workbench
  // shows the case.
  bool OpenFromList(const QString& alias, int timeoutMs = 120000);
  // The case list window, shown or not; null before it was first opened.
  PatientListWidget* CaseList() const;

  MainPageDialog* Home() const;
  MainWindow* Workbench() const;
  MainWindowFramelessWindow* Frame() const;

  // The preparation wizard: its current state view, the step bubble and its
  // buttons, clicked where they are drawn; NextTo clicks next and waits for
  // the state view it must lead to.
  static int StateView();
  NavigateWidget* Bubble() const;
  void ClickNext();
  void ClickPrev();
  void NextTo(int view);
  // The orientation step's one-click fitting: the previous button arms it,
  // then a click on the upper central incisors' midline, found from the
  // generator's jaw the sample case was made of.
  void FitOrientation();
  // Clicks the shown tool button of the action: the design palette's,
  // through its "more" page when the column does not hold it.
  void ClickTool(int actionId);
  // Double-clicks the tooth where it shows: the tooth block selects it.
  void SelectTooth(int toothId);
  // Clicks the plan tool's export button and, in the modal choice it opens,
  // the given choice; `offered` sees the choice window first.
  void OpenExport(const char* choice, const std::function<void(QWidget*)>& offered = {});
  // Runs `act` once `ready` holds, from the event loop, so that it also runs
  // inside a modal dialog's loop.
  // With an owner, it is dropped with the owner if it has not run by then.
  static void When(std::function<bool()> ready, std::function<void()> act, QObject* owner = nullptr);
  // A display position where a pick on the renderer finds the actor: the
  // middle of one of its triangles that nothing else covers.
  static bool WhereShown(vtkActor* actor, vtkRenderer* renderer, int& x, int& y);

  // The work folder's folder of a case.
  QString CaseFolder(const QString& caseId) const;
  // Grabs the widget into build/test-output/road/<name>.png; returns the
  // picture's path.
  QString Shot(QWidget* widget, const QString& name) const;
  QStringList BoxTexts() const;

  // The language the program starts in (0 Chinese, 1 English); set before
  // SetUp builds the sign-in window.
  int m_language = 1;
  CaseServerProcess m_server;
  // The script the server starts with, before SetUp; empty: the store alone.
  QByteArray m_serverScript;
  QTemporaryDir m_work;
  std::unique_ptr<LoginFramelessWidget> m_login;
  QList<RoadBox> m_boxes;

 private:
  void AnswerModalBox();
  QTimer m_boxTimer;
};

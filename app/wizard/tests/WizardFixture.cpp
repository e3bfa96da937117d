/*
 * Builds the world each wizard test runs in: a local case server, a logged-in session, a temporary
 * folder of case scans and a workbench window. A test asks for a case folder, passes it to Enter,
 * then steps with Next and Prev and reads the outcome through View, Step and IsOpen. The session,
 * current case and function blocks live in singletons that outlast a test, so TearDown closes and
 * resets them.
 */
#include "wizard/tests/WizardFixture.h"

#include <QFile>
#include <QDir>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkInteractorObserver.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cmath>
#include <filesystem>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "net/NetworkRequestFrame.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"
#include "wizard/StateViewManager.h"
#include "wizard/WizardPanelHost.h"

namespace fs = std::filesystem;

namespace {

// Succeeds only when exactly one stored file starts with the prefix. QFile::copy does not
// overwrite, so an existing target also gives false.
bool CopyDemoScan(const QString& prefix, const QString& to) {
  const QDir store(QStringLiteral(MOLVRA_DEMO_STORE) + "/objects/2001");
  const QStringList names = store.entryList({prefix + "*"}, QDir::Files);
  return names.size() == 1 && QFile::copy(store.filePath(names[0]), to);
}

// With w = 1 the point is moved by the actor's translation; with w = 0 only rotation and scale
// apply, as a direction needs. An actor without a linear user transform leaves the new matrix at
// identity, so p comes back unchanged.
CVector3d Map(vtkActor* actor, const CVector3d& p, double w) {
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  if (auto* t = vtkLinearTransform::SafeDownCast(actor->GetUserTransform())) m->DeepCopy(t->GetMatrix());
  const double in[4] = {p[0], p[1], p[2], w};
  double out[4];
  m->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

}  // namespace

void AimAtUpperScanPoint(const CVector3d& point, int& x, int& y) {
  FunctionBlockManager* blocks = FunctionBlockManager::GetInstance();
  RenderWindowManager* view = blocks->GetRenderWindowManager();
  vtkActor* jaw = blocks->GetMolvraData()->GetMouthObject()->GetArchObject(kUpperArch)->GetArchActor();
  const CVector3d tip = Map(jaw, point, 1);
  // Normalised after mapping, so a scale in the transform cannot change the camera's distance of
  // 200 below.
  const CVector3d from = Map(jaw, CVector3d(0, 1, -1), 0).UnitVector();
  const CVector3d up = Map(jaw, CVector3d(0, 0, 1), 0).UnitVector();
  vtkRenderer* renderer = view->GetRenderer();
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(tip.Data());
  camera->SetPosition((tip + from * 200).Data());
  camera->SetViewUp(up.Data());
  camera->SetParallelScale(45);
  // The camera has moved, so the old near and far planes might cut the jaw away.
  renderer->ResetCameraClippingRange();
  view->GetRenderWindow()->Render();
  double display[3];
  vtkInteractorObserver::ComputeWorldToDisplay(renderer, tip[0], tip[1], tip[2], display);
  // Rounds to the nearest pixel: 10.6 becomes 11, where a bare cast would give 10.
  x = static_cast<int>(std::lround(display[0]));
  y = static_cast<int>(std::lround(display[1]));
}

void WizardFixture::SetUpTestSuite() {
  StartForSuite([](CaseServerProcess& server) { return server.StartDemo(); });
}

void WizardFixture::SetUp() {
  PointSettingsAtServer();
  IniSetting::SetLanguage(1);
  NetworkRequestFrame::SetLoginToken("tok");
  WorkbenchFixture::SetUp();
  // Designer 7 equals the user id that SetSession stores, and with status 15 this permission lets
  // the wizard go forward.
  SetSession({"separateTeethBtn"}, 7, 15);
  m_root = molvra::test::MakeTempDir("wizard-cases");
}

void WizardFixture::TearDown() {
  // Blocks left open by a step close while the window they render in is
  // still there.
  FunctionBlockManager::GetInstance()->CloseCaseData();
  WorkbenchFixture::TearDown();
  SetSession({}, 0, 0);
  // With an error code, a folder that cannot be deleted does not throw out of the teardown.
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

// The user id is fixed at 7, so a test makes the user a stranger to the case by passing another
// designer, such as 8.
void WizardFixture::SetSession(const QStringList& permissions, int designer, int status) {
  UserInfo user;
  user.id = 7;
  SessionStore::GetInstance().SetUserInfo(user);
  SessionStore::GetInstance().SetPermissions(permissions);
  CurrentCaseStore::GetInstance().SetDesigner(designer);
  CurrentCaseStore::GetInstance().SetCaseStatus(status);
}

std::string WizardFixture::DemoScansCase(const std::string& id) {
  const std::string folder = m_root + "/" + id;
  fs::create_directories(folder);
  const QString to = QString::fromStdString(folder);
  // A failed copy is recorded but the folder is still returned, so the caller has to check
  // HasFailure before going on.
  EXPECT_TRUE(CopyDemoScan("s0.stl", to + "/s0.stl") && CopyDemoScan("x0.stl", to + "/x0.stl"))
      << "the demo store's case 2001";
  return folder;
}

std::string WizardFixture::SmallScansCase(const std::string& id, bool upper, bool lower) {
  return FusedScansCase(id, upper, lower, 3000);
}

std::string WizardFixture::FusedScansCase(const std::string& id, bool upper, bool lower, int triangles) {
  const std::string folder = m_root + "/" + id;
  fs::create_directories(folder);
  molvra::test::WriteFusedJawScans(folder, upper, lower, triangles);
  return folder;
}

void WizardFixture::Enter(const std::string& folder) {
  const QString path = QString::fromStdString(folder);
  // The case id is the folder's last component: "/tmp/w/F1" gives "F1". A trailing slash would
  // give an empty id.
  CurrentCaseStore::GetInstance().SetCaseId(path.mid(path.lastIndexOf('/') + 1));
  window_->EnterCaseDividing(path);
}

void WizardFixture::ClickUpperIncisor(const CVector3d& scanTip) {
  int x = 0, y = 0;
  // Aiming comes first because it moves the camera, and x and y hold only for that view.
  AimAtUpperScanPoint(scanTip, x, y);
  Prev();  // view 1's previous button arms the fitting
  FunctionBlockManager* blocks = FunctionBlockManager::GetInstance();
  // The press and release calls carry no coordinates, so the position is put on the interactor
  // beforehand.
  blocks->GetRenderWindowManager()->GetRenderWindowInteractor()->SetEventPosition(x, y);
  blocks->MousePress(MOUSE_LEFT);
  blocks->MouseRelease(MOUSE_LEFT);
}

// Calls the wizard directly, so a step can be tried even while the navigation bar is hidden.
void WizardFixture::Next() { window_->Wizard()->NextStep(); }
void WizardFixture::Prev() { window_->Wizard()->PrevStep(); }

// Gives 0 when there is no current view.
int WizardFixture::View() {
  AbstractStateView* view = Views()->GetCurrentStateView();
  return view ? view->GetId() : 0;
}
int WizardFixture::Step() { return FunctionBlockManager::GetInstance()->GetOperateStep(); }
bool WizardFixture::IsOpen(FunctionBlockType type) {
  return FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(type);
}
StateViewManager* WizardFixture::Views() { return StateViewManager::GetInstance(); }

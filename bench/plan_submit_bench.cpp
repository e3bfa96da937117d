// The plan submission of the workbench: from submit to the emitted upload
// list, for three plans of 40 stages in both jaws on the synthetic case,
// against the three saves for submission alone (the rest is the listing and
// the copies). Run with a display (the form is a window) and the local case
// server beside the binary.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "WorkbenchMessageBox.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "cases/SubmitSchemeWidget.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "net/tests/CaseServerFixture.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char kCaseId[] = "B58";
// The peer saves by these same names, so they have to match what the setup passes to MakePlan, and
// the three tab clicks there go with the three entries.
const char* const kPlans[] = {"plan 1", "plan 2", "plan 3"};

// Holds everything one submission needs: an off-screen scene, a synthetic case on disk, the plans,
// a running case server and the form. The constructor's order matters, since the plans are made on
// the loaded case and the form is created only after login and the choice of the current case.
struct SubmitCase {
  SubmitCase() {
    window->SetOffScreenRendering(1);
    window->SetSize(320, 240);
    interactor->SetRenderWindow(window);
    render.Init(window);
    root = molvra::test::MakeTempDir("plan_submit_bench");
    IniSetting::SetWorkDir(QString::fromStdString(root));
    IniSetting::SetLanguage(1);
    manager->SetRenderWindowManager(&render);
    manager->SetMolvraData(&data);
    const std::string caseFolder = root + "/" + kCaseId + "/";
    std::filesystem::create_directories(caseFolder);
    molvra::test::BuildSyntheticCase(data, caseFolder, kCaseId);
    data.SetVisbleArch(kBothArch);
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    // 40 stages in each jaw.
    for (const char* name : kPlans)
      for (ArchType jaw : {kUpperArch, kLowerArch}) MakePlan(jaw, name, 11.45);

    const QString store = QString::fromStdString(root) + "/store";
    // The store is written first, so that the server finds the case in it when it starts; the
    // login comes after the settings point at that server.
    WriteSyncStore(store, {kCaseId});
    server.StartStore(store);
    server.PointSettingsAtServer();
    LoginToSyncStore();
    CurrentCaseStore::GetInstance().SetCaseId(kCaseId);
    // Every message is answered with 1 at once, so no box waits for a click in the middle of a
    // timed run.
    SetWorkbenchMessageRunner([](const QString&, const QString&, bool) { return 1; });
    submission = std::make_unique<SubmitSchemeFramelessWidget>();
    submission->InitSubmitScheme();
    SubmitSchemeWidget* form = submission->GetSubmitSchemeWidget();
    // The count is read again on each pass, so a click goes to whichever tab is last by then, even
    // if the previous click changed the number of tabs.
    for (int k = 0; k < 3; ++k) form->ClickTabBar(form->TabWidget()->count() - 1);
  }
  // Makes a plan with a single moved tooth, 8 in the upper jaw or 24 in the lower: the tooth is
  // put at its end pose, the final state is created from it, and the start pose is put back so
  // that the next plan begins from the same place.
  void MakePlan(ArchType jaw, const std::string& name, double mm) {
    plan->SetTreatmentPlaneName(name);
    CoordinateSystem* frame = data.GetMouthObject()->GetToothObject(jaw == kUpperArch ? 8 : 24)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> start, moved;
    // A deep copy keeps the start pose independent of the frame, which is changed below.
    start->DeepCopy(frame->GetMatrix());
    moved->DeepCopy(start);
    // Element (0, 3) is the x translation, so a tooth at x = 4 goes to 15.45 for 11.45 mm;
    // rotation stays as it was.
    moved->SetElement(0, 3, moved->GetElement(0, 3) + mm);
    frame->SetMatrix(moved);
    plan->CreateFinalStateTp(jaw);
    frame->SetMatrix(start);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager render;
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  TreatmentPlanFB* plan = nullptr;
  std::string root;
  CaseServerProcess server;
  std::unique_ptr<SubmitSchemeFramelessWidget> submission;
};

// Built on the first call and shared by both benchmarks, which call it ahead of their loops, so
// the setup is not timed. The object is never deleted, so its widgets and window are not torn down
// during static destruction, after the application object is gone.
SubmitCase& Case() {
  static SubmitCase* c = new SubmitCase;
  return *c;
}

void BM_SubmitThreePlans(benchmark::State& state) {
  SubmitCase& c = Case();
  SubmitSchemeWidget* form = c.submission->GetSubmitSchemeWidget();
  QSignalSpy emitted(form, &SubmitSchemeWidget::triggerOnSubmitTreatmentPlan);
  for (auto _ : state) {
    form->OnSubmitTpButtonClicked();
    state.PauseTiming();
    // SkipWithError does not leave the loop body, so the next line has to check for an empty spy
    // itself.
    if (emitted.isEmpty()) state.SkipWithError("nothing was emitted");
    // takeFirst also removes the record, so the check in the next iteration sees only that
    // iteration's signal.
    state.counters["files"] = emitted.isEmpty() ? 0 : emitted.takeFirst().at(0).toStringList().size();
    // The upload never comes: end the submission as a failed one would.
    c.submission->UploadFailed();
    state.ResumeTiming();
  }
  state.counters["stages"] = c.plan->GetPlanStepNum(kUpperArch);
}
// The count is fixed at three, so the library does not repeat the submission until it reaches its
// usual minimum time.
BENCHMARK(BM_SubmitThreePlans)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubmitThreePlansPeer(benchmark::State& state) {
  SubmitCase& c = Case();
  for (auto _ : state)
    for (const char* name : kPlans) {
      // Both counts start from zero for each plan.
      int up = 0, low = 0;
      benchmark::DoNotOptimize(c.plan->SaveTreatmentForSubmit(name, up, low));
    }
}
BENCHMARK(BM_SubmitThreePlansPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
#ifdef MOLVRA_CASESERVER_PROGRAM
  // Set before any benchmark runs, because the server is started from the environment of this
  // process while the case is being built.
  qputenv("MOLVRA_CASESERVER", MOLVRA_CASESERVER_PROGRAM);
#endif
  QStandardPaths::setTestModeEnabled(true);
  // Widgets need a living application object, and the form is first created inside
  // RunSpecifiedBenchmarks.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

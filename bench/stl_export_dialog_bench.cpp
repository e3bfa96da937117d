// The print-model export as the user runs it: from Confirm in the STL export
// dialog until the dialog is hidden, with the busy dialog of the main window
// listening to the print block; peer, in the same run: ExportPrintModel alone
// on the same case. Both jaws x 40 stages, solid models. The gap is the busy
// dialog's pause after every progress report.
// Needs a display (run under xvfb-run).
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "MineProgressDialog.h"
#include "cases/SchemeExportSTLDialog.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "plan/PrintModelFB.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

namespace fs = std::filesystem;

const int kStages = 40;

// The process's blocks on a two-jaw case with a 40-stage plan per jaw.
struct ExportCase {
  ExportCase() {
    window->SetOffScreenRendering(1);
    window->SetSize(320, 240);
    interactor->SetRenderWindow(window);
    render.Init(window);
    manager->SetRenderWindowManager(&render);
    manager->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("stl-dialog-bench");
    molvra::test::BuildMovementCase(data, root + "/case", "case_bench");
    data.SetPatientNameAcronym("ABC");
    data.SetCaseAliasId("100200");
    data.SetNumberOfCaseDesigns(1);
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    print = dynamic_cast<PrintModelFB*>(manager->GetFunctionBlock(FB_PRINT_MODEL));
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      plan->SetTreatmentPlaneName("plan1");
      CoordinateSystem* frame =
          data.GetMouthObject()->GetToothObject(jaw == kUpperArch ? 8 : 24)->GetCoordinateSystem();
      vtkNew<vtkMatrix4x4> m;
      m->DeepCopy(frame->GetMatrix());
      m->SetElement(0, 3, m->GetElement(0, 3) + 0.25 * kStages - 0.1);
      frame->SetMatrix(m);
      plan->CreateFinalStateTp(jaw);
    }
    manager->OpenFunctionBlcok(FB_PRINT_MODEL);
    out = root + "/out";
  }
  void FreshFolder() {
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    print->SetUpperPrintStep(0, plan->GetPlanStepNum(kUpperArch));
    print->SetLowerPrintStep(0, plan->GetPlanStepNum(kLowerArch));
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager render;
  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  TreatmentPlanFB* plan = nullptr;
  PrintModelFB* print = nullptr;
  std::string root;
  std::string out;
};

ExportCase* g_case = nullptr;

// Never deleted: the blocks keep what they built on its view.
ExportCase& Case() {
  if (!g_case) g_case = new ExportCase;
  return *g_case;
}

void BM_ExportPrintModelAlone(benchmark::State& state) {
  ExportCase& c = Case();
  for (auto _ : state) {
    state.PauseTiming();
    c.FreshFolder();
    state.ResumeTiming();
    if (!c.print->ExportPrintModel(c.out)) state.SkipWithError("export failed");
  }
  state.counters["stages"] = c.plan->GetPlanStepNum(kUpperArch) + c.plan->GetPlanStepNum(kLowerArch);
}
BENCHMARK(BM_ExportPrintModelAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ConfirmUntilHidden(benchmark::State& state) {
  ExportCase& c = Case();
  MineProgressDialog busy;  // listens to the print block, as the main window's does
  SchemeExportSTLDialog dialog;
  SchemeExportSTLDialog::SetFolderChooser(
      [&c](QWidget*, const QString&, const QString&) { return QString::fromStdString(c.out); });
  dialog.findChild<QPushButton*>("selectSavePathBtn")->click();
  QPushButton* confirm = dialog.findChild<QPushButton*>("sureBtn");
  for (auto _ : state) {
    state.PauseTiming();
    c.FreshFolder();
    dialog.SetStepRange(0, c.plan->GetPlanStepNum(kUpperArch), 0, c.plan->GetPlanStepNum(kLowerArch));
    dialog.show();
    QApplication::processEvents();
    state.ResumeTiming();
    confirm->click();
    if (dialog.isVisible()) state.SkipWithError("the dialog stayed");
  }
  SchemeExportSTLDialog::SetFolderChooser(nullptr);
}
BENCHMARK(BM_ConfirmUntilHidden)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (g_case) fs::remove_all(g_case->root, ec);
  return 0;
}

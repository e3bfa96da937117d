// One mouse move on a held arrow of the key tooth's handle in a 32-tooth
// case (crowns of about 12,800 triangles) with the contact labels shown on
// the upper jaw: the event goes through the real interactor of an offscreen
// window to the tooth's new transform, colours, move info, contact values and
// labels, while every render the blocks ask for returns at once.
// The peer, in the same run, is one render of the same scene (llvmpipe).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCell.h>
#include <vtkCellPicker.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "movement/TeethCollsionFB.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The window's render returns at once while it believes an abort check runs.
void SetDrawing(vtkRenderWindow* window, bool on) { window->SetInAbortCheck(!on); }

struct Scene {
  Scene() {
    window->SetOffScreenRendering(1);
    window->SetSize(1280, 800);
    interactor->SetRenderWindow(window);
    windows.Init(window);
    windows.GetInteractorStyle()->SetFunctionBlockManager(&manager);
    manager.RegisterGenerator(move = new MoveToothFB);
    manager.RegisterGenerator(contacts = new TeethCollsionFB);
    manager.SetRenderWindowManager(&windows);
    manager.SetMolvraData(&data);
    manager.SetOperateStep(16);
    move->SetRenderWindowManager(&windows);

    root = molvra::test::MakeTempDir("drag_logic_bench");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 40;  // crowns of about 12,800 triangles
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    data.SetVisbleArch(kUpperArch);
    for (ToothID id = 1; id <= 16; ++id)
      windows.GetRenderer()->AddActor(data.GetMouthObject()->GetToothObject(id)->GetToothActor());
    move->InitFunctionBlock();
    move->OpenFunctionBlock();
    contacts->InitFunctionBlock();
    contacts->OpenFunctionBlock();
    key = data.GetMouthObject()->GetToothObject(FDIToToothID(11));
    move->SelectSingleTooth(key->GetToothActor());
  }
  ~Scene() {
    contacts->CloseFunctionBlock();
    move->CloseFunctionBlock();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // A parallel view along the tooth's axis 2 with axis 3 up, 0.02 per pixel.
  void LookAtKeyTooth() {
    CoordinateSystem* frame = key->GetCoordinateSystem();
    frame->UpdateTransform();
    const CVector3d focus = frame->GetWorldPoint(ROTATE_CENTER_ORIGIN);
    const CVector3d dir = frame->GetWorldAxis2(), up = frame->GetWorldAxis3();
    vtkCamera* camera = windows.GetRenderer()->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(focus[0], focus[1], focus[2]);
    const CVector3d eye = focus - dir * 100.0;
    camera->SetPosition(eye[0], eye[1], eye[2]);
    camera->SetViewUp(up[0], up[1], up[2]);
    camera->SetParallelScale(0.02 * 400.0);
    camera->SetClippingRange(1, 400);
    windows.GetMaskRenderer()->SetActiveCamera(camera);
    move->UpdateAxisTransform();
    move->GetToothAxisObject()->UpdateAxisVisibility();
    window->Render();
  }

  // A display position where the part itself is picked.
  bool PartPosition(int part, int& x, int& y) {
    vtkActor* actor = move->GetToothAxisObject()->GetParts().at(part);
    vtkPolyData* mesh = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
    vtkCellPicker* picker = move->GetToothAxisObject()->GetAxisPicker();
    vtkNew<vtkMatrix4x4> m;
    actor->GetMatrix(m);
    for (vtkIdType k = 0; k < mesh->GetNumberOfCells(); ++k) {
      vtkCell* cell = mesh->GetCell(k);
      double c[4] = {0, 0, 0, 1}, p[3], world[4];
      for (int i = 0; i < cell->GetNumberOfPoints(); ++i) {
        mesh->GetPoint(cell->GetPointId(i), p);
        for (int j = 0; j < 3; ++j) c[j] += p[j] / cell->GetNumberOfPoints();
      }
      m->MultiplyPoint(c, world);
      molvra::test::WorldToDisplay(windows.GetRenderer(), world, x, y);
      if (picker->Pick(x, y, 0, windows.GetMaskRenderer()) && picker->GetActor() == actor) return true;
    }
    return false;
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager windows;
  FunctionBlockManager manager;
  MoveToothFB* move = nullptr;
  TeethCollsionFB* contacts = nullptr;
  MolvraData data;
  ToothObject* key = nullptr;
  std::string root;
};

void BM_ArrowDragMoveEvent(benchmark::State& state) {
  Scene scene;
  scene.LookAtKeyTooth();
  const ToothAxisObject* handle = scene.move->GetToothAxisObject();
  const int part = handle->GetParts().at(AXIS_MOVE_1A)->GetVisibility() ? AXIS_MOVE_1A : AXIS_MOVE_1B;
  int x = 0, y = 0;
  if (!scene.PartPosition(part, x, y)) {
    state.SkipWithError("the arrow cannot be picked");
    return;
  }
  std::vector<double> moves, renders;
  double step = 0.0;
  const CVector3d before = scene.key->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  for (auto _ : state) {
    molvra::test::PressLeft(scene.interactor, x, y);
    SetDrawing(scene.window, false);
    for (int k = 0; k < 1000; ++k) {
      // Back and forth by five pixels (0.1 along the arrow), so the tooth stays beside its neighbours.
      const int to = x + (k % 2 ? 0 : 5);
      const auto start = Clock::now();
      molvra::test::MoveMouse(scene.interactor, to, y);
      moves.push_back(Ms(Clock::now() - start));
      if (k == 0) step = (scene.key->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN) - before).Length();
    }
    SetDrawing(scene.window, true);
    molvra::test::ReleaseLeft(scene.interactor, x, y);
  }
  scene.key->GetCoordinateSystem()->UpdateTransform();
  const CVector3d after = scene.key->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  // The last event went back to the press position: the tooth is where it started.
  state.counters["end_offset_mm"] = (after - before).Length();
  state.counters["first_step_mm"] = step;
  for (int k = 0; k < 30; ++k) {
    scene.key->GetToothActor()->Modified();
    const auto start = Clock::now();
    scene.window->Render();
    renders.push_back(Ms(Clock::now() - start));
  }
  state.counters["move_p50_ms"] = Percentile(moves, 0.5);
  state.counters["move_p95_ms"] = Percentile(moves, 0.95);
  state.counters["render_p50_ms"] = Percentile(renders, 0.5);
  state.counters["move_to_render"] = Percentile(moves, 0.5) / Percentile(renders, 0.5);
}
BENCHMARK(BM_ArrowDragMoveEvent)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

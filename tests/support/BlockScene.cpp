/*
 * Gives tests a working render window, block manager and empty case in a temporary folder, so
 * blocks can be driven by simulated mouse events. Display projects through the main renderer's
 * current camera, so LookAt has to come first, and the pixel it yields can go on to Click.
 */
#include "tests/support/BlockScene.h"

#include <cmath>
#include <filesystem>

#include <vtkCamera.h>
#include <vtkInteractorObserver.h>
#include <vtkRenderer.h>

#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/TestOutput.h"
#include "tests/support/WindowPicture.h"

namespace fs = std::filesystem;

namespace molvra::test {

BlockScene::BlockScene(const std::string& prefix) {
  window->SetSize(640, 480);
  window->SetMultiSamples(0);
  interactor->SetRenderWindow(window);
  view.Init(window);
  manager.SetRenderWindowManager(&view);
  manager.SetMolvraData(&data);
  m_root = MakeTempDir(prefix);
  folder = m_root + "/case_2600/";
  fs::create_directories(folder);
  data.SetWorkPath(folder);
  data.SetCaseId("case_2600");
  data.LoadData();
}

BlockScene::~BlockScene() {
  // With an error code, a failed removal is ignored. The throwing overload would end the test
  // program from inside a destructor.
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

void BlockScene::Show(ToothObject* tooth) {
  if (!tooth) return;
  view.GetRenderer()->AddActor(tooth->GetToothActor());
  view.GetRenderer()->AddActor(tooth->GetBoundaryLineActor());
}

void BlockScene::NextCase() {
  view.CloseCaseData();
  manager.CloseCaseData();
  data.LoadData();
}

void BlockScene::LookAt(const CVector3d& point, const CVector3d& from, const CVector3d& up, double scale) {
  // The main renderer last: when the two share a camera, its clipping range
  // (the whole scene) must win over the overlay's (a handle only).
  for (vtkRenderer* renderer : {view.GetMaskRenderer(), view.GetRenderer()}) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(point.Data());
    // In a parallel view the distance of 200 does not affect the size on screen; only the scale
    // does. The unit vector makes the length of the given direction irrelevant.
    camera->SetPosition((point + from.UnitVector() * 200.0).Data());
    camera->SetViewUp(up.Data());
    camera->SetParallelScale(scale);
    renderer->ResetCameraClippingRange();
  }
  window->Render();
}

void BlockScene::Display(const CVector3d& world, int& x, int& y) const {
  double display[3];
  vtkInteractorObserver::ComputeWorldToDisplay(view.GetRenderer(), world[0], world[1], world[2], display);
  // Rounds to the nearest pixel: 319.6 becomes 320, where a plain cast would give 319.
  x = static_cast<int>(std::lround(display[0]));
  y = static_cast<int>(std::lround(display[1]));
}

void BlockScene::Click(int x, int y, MouseEvent button) {
  // The press and release calls carry no position, so the pixel must be set on the interactor
  // beforehand.
  Event(x, y);
  manager.MousePress(button);
  manager.MouseRelease(button);
}

std::string BlockScene::Screenshot(const std::string& name) {
  window->Render();
  SaveWindowPicture(window, name + ".png");
  return OutputDir() + "/" + name + ".png";
}

}  // namespace molvra::test

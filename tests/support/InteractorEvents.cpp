#include "tests/support/InteractorEvents.h"

#include <cmath>

#include <vtkCommand.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

namespace molvra::test {

namespace {

void Send(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y, Modifiers keys, int repeat = 0,
          const char* keySym = nullptr) {
  interactor->SetEventInformation(x, y, keys.ctrl, keys.shift, 0, repeat, keySym);
  interactor->SetAltKey(keys.alt);
  interactor->InvokeEvent(event, nullptr);
}

}  // namespace

void PressLeft(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys) {
  Send(interactor, vtkCommand::LeftButtonPressEvent, x, y, keys);
}

void MoveMouse(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys) {
  Send(interactor, vtkCommand::MouseMoveEvent, x, y, keys);
}

void ReleaseLeft(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys) {
  Send(interactor, vtkCommand::LeftButtonReleaseEvent, x, y, keys);
}

void PressRight(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys) {
  Send(interactor, vtkCommand::RightButtonPressEvent, x, y, keys);
}

void ReleaseRight(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys) {
  Send(interactor, vtkCommand::RightButtonReleaseEvent, x, y, keys);
}

void DoubleClickLeft(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys) {
  PressLeft(interactor, x, y, keys);
  Send(interactor, vtkCommand::LeftButtonDoubleClickEvent, x, y, keys, 1);
  ReleaseLeft(interactor, x, y, keys);
}

void DragLeft(vtkRenderWindowInteractor* interactor, int x0, int y0, int x1, int y1, int steps, Modifiers keys) {
  PressLeft(interactor, x0, y0, keys);
  for (int k = 1; k <= steps; ++k) {
    const double f = double(k) / steps;
    MoveMouse(interactor, int(std::lround(x0 + f * (x1 - x0))), int(std::lround(y0 + f * (y1 - y0))), keys);
  }
  ReleaseLeft(interactor, x1, y1, keys);
}

void PressKey(vtkRenderWindowInteractor* interactor, const std::string& keySym, Modifiers keys) {
  const int* at = interactor->GetEventPosition();
  Send(interactor, vtkCommand::KeyPressEvent, at[0], at[1], keys, 0, keySym.c_str());
  Send(interactor, vtkCommand::KeyReleaseEvent, at[0], at[1], keys, 0, keySym.c_str());
}

void WorldToDisplay(vtkRenderer* renderer, const double world[3], int& x, int& y) {
  renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
  renderer->WorldToDisplay();
  const double* d = renderer->GetDisplayPoint();
  x = int(std::lround(d[0]));
  y = int(std::lround(d[1]));
}

}  // namespace molvra::test

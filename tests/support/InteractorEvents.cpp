/*
 * Plays mouse and key input into a VTK interactor by storing position and modifiers on it and
 * invoking the matching event, and finds pixels at which such input hits a given actor. The input
 * functions all end in Send. Double click and drag are composed from the single actions, which
 * fixes their order: press, then the moves or the double-click event, then release. WorldToDisplay
 * supplies the candidate pixels that WhereShown confirms with a real pick.
 */
#include "tests/support/InteractorEvents.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCell.h>
#include <vtkCellPicker.h>
#include <vtkCommand.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

namespace molvra::test {

namespace {

void Send(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y, Modifiers keys, int repeat = 0,
          const char* keySym = nullptr) {
  // Handlers read position and modifiers back from the interactor, so all state is set before
  // InvokeEvent. The 0 is the key code: key events carry only a key symbol. Alt has no argument
  // here and needs its own setter.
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
  // Repeat count 1 marks the second click. This event takes the place of a second press, so a
  // single release follows.
  Send(interactor, vtkCommand::LeftButtonDoubleClickEvent, x, y, keys, 1);
  ReleaseLeft(interactor, x, y, keys);
}

void DragLeft(vtkRenderWindowInteractor* interactor, int x0, int y0, int x1, int y1, int steps, Modifiers keys) {
  PressLeft(interactor, x0, y0, keys);
  for (int k = 1; k <= steps; ++k) {
    // f ends at exactly 1, so the last move lands on the release position: x from 0 to 10 in 4
    // steps gives 3, 5, 8, 10.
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
  // Projects through the renderer's current camera and viewport, so the pixel is valid only until
  // one of them changes.
  renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
  renderer->WorldToDisplay();
  const double* d = renderer->GetDisplayPoint();
  x = int(std::lround(d[0]));
  y = int(std::lround(d[1]));
}

bool WhereShown(vtkActor* actor, vtkRenderer* renderer, int& x, int& y, vtkCellPicker* given) {
  auto* mesh = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
  if (!mesh || mesh->GetNumberOfCells() == 0) return false;
  vtkSmartPointer<vtkCellPicker> picker = given;
  if (!picker) {
    picker = vtkSmartPointer<vtkCellPicker>::New();
    picker->SetTolerance(0.0005);
  }
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  actor->GetMatrix(m);
  // Tries some 400 cells spread over a large mesh: 10000 cells give a stride of 25, while fewer
  // than 800 give 1, so each cell is tried.
  const vtkIdType stride = std::max<vtkIdType>(1, mesh->GetNumberOfCells() / 400);
  for (vtkIdType k = 0; k < mesh->GetNumberOfCells(); k += stride) {
    vtkCell* cell = mesh->GetCell(k);
    // The mean of the cell's corners in mesh coordinates; the last component stays 1 so that the
    // actor's matrix also applies its translation.
    double c[4] = {0, 0, 0, 1}, p[3];
    for (int i = 0; i < cell->GetNumberOfPoints(); ++i) {
      mesh->GetPoint(cell->GetPointId(i), p);
      for (int j = 0; j < 3; ++j) c[j] += p[j] / cell->GetNumberOfPoints();
    }
    double w[4];
    m->MultiplyPoint(c, w);
    WorldToDisplay(renderer, w, x, y);
    // Being hit is not enough: a nearer actor would be returned instead, and then the next cell is
    // tried. After a false result x and y hold the last pixel tried.
    if (picker->Pick(x, y, 0, renderer) && picker->GetActor() == actor) return true;
  }
  return false;
}

}  // namespace molvra::test

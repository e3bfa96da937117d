#pragma once

#include <string>

class vtkActor;
class vtkCellPicker;
class vtkRenderWindowInteractor;
class vtkRenderer;

namespace molvra::test {

// Mouse and key events sent to a render window's interactor at display
// positions (pixels from the lower left), as a user's input arrives: the
// interactor's style and observers see them exactly as real events. The
// interactor needs no event loop, so it works on offscreen windows.
struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

void PressLeft(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys = {});
void MoveMouse(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys = {});
void ReleaseLeft(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys = {});
void PressRight(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys = {});
void ReleaseRight(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys = {});
// Press, double-click event and release at one position.
void DoubleClickLeft(vtkRenderWindowInteractor* interactor, int x, int y, Modifiers keys = {});
// A press-move-release drag from one position to another in steps events.
void DragLeft(vtkRenderWindowInteractor* interactor, int x0, int y0, int x1, int y1, int steps, Modifiers keys = {});
// Key press and release of a key symbol ("Left", "Up", "a", ...).
void PressKey(vtkRenderWindowInteractor* interactor, const std::string& keySym, Modifiers keys = {});

// The display position of a world point on the renderer.
void WorldToDisplay(vtkRenderer* renderer, const double world[3], int& x, int& y);

// A display position where a pick on the renderer finds the actor: the
// middle of one of its triangles that nothing else covers. False when the
// actor has no such triangle in sight. A given picker (one with cell
// locators, say) does the picks.
bool WhereShown(vtkActor* actor, vtkRenderer* renderer, int& x, int& y, vtkCellPicker* picker = nullptr);

}  // namespace molvra::test

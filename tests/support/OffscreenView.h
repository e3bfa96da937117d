#pragma once

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "core/RenderWindowManager.h"

namespace molvra::test {

// An off-screen 3-D view with its own interactor, for tests that hand the
// process-wide block manager a render window manager.
struct OffscreenView {
  OffscreenView(int width = 320, int height = 240) {
    window->SetOffScreenRendering(1);
    window->SetSize(width, height);
    interactor->SetRenderWindow(window);
    render.Init(window);
  }
  // One view for the whole process: the blocks keep what they built on the
  // first renderer they saw.
  static OffscreenView& Shared() {
    static OffscreenView* view = new OffscreenView;
    return *view;
  }
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager render;
};

}  // namespace molvra::test

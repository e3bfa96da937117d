#pragma once

#include <string>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "korvel/CVector3d.h"

class ToothObject;

namespace molvra::test {

// A 3-D view (640 x 480, its own interactor, a test-owned block manager)
// over a new, empty case in a temporary case folder. Blocks registered here
// get the view and the case. Picking and rendering need a display.
class BlockScene {
 public:
  explicit BlockScene(const std::string& prefix);
  ~BlockScene();
  BlockScene(const BlockScene&) = delete;
  BlockScene& operator=(const BlockScene&) = delete;

  template <typename Block>
  Block* Register(Block* block) {
    manager.RegisterGenerator(block);
    block->SetRenderWindowManager(&view);
    block->SetFunctionBlockManager(&manager);
    block->SetMolvraData(&data);
    return block;
  }

  // The tooth actor into the main renderer.
  void Show(ToothObject* tooth);
  // Closes the case as the workbench does (the main and mask layers emptied,
  // every block closed and exited, the model emptied), then loads the same
  // folder as the next case, new and empty: what the blocks kept from the
  // first case meets the second.
  void NextCase();
  // Parallel view of the point from the direction, scale = half height in mm.
  void LookAt(const CVector3d& point, const CVector3d& from, const CVector3d& up, double scale = 12.0);
  void Display(const CVector3d& world, int& x, int& y) const;
  void Event(int x, int y) { interactor->SetEventPosition(x, y); }
  void Click(int x, int y, MouseEvent button = MOUSE_LEFT);
  // Renders and writes the window to build/test-output/<name>.png.
  std::string Screenshot(const std::string& name);
  vtkRenderer* Renderer() const { return view.GetRenderer(); }

  std::string folder;  // the case folder, with a trailing '/'
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager view;
  MolvraData data;
  FunctionBlockManager manager;

 private:
  std::string m_root;
};

}  // namespace molvra::test

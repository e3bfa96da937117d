#pragma once

#include <memory>

class ActionManager;
class CasesPanels;
class DesignPanels;
class FunctionBlockManager;
class MolvraData;
class NetPanels;
class Observer;
class QWidget;
class RenderWindowManager;
class VTKOpenGLWidget;
class WizardPanels;
class WorkbenchWindow;

// What the panel hosts share: the window they are laid out in, the 3-D view
// their panels sit on, the core objects, and each other's links (declared in
// PanelHostLinks.h). The main window
// owns it and fills it in construction order; a host driven on its own
// leaves the other hosts null, and a host skips what it would ask of them.
struct PanelHostContext {
  QWidget* window = nullptr;             // the panels' places are taken in its size
  WorkbenchWindow* workbench = nullptr;  // the same window, as the hosts ask it
  VTKOpenGLWidget* view = nullptr;
  std::shared_ptr<RenderWindowManager> render;
  std::shared_ptr<MolvraData> data;
  FunctionBlockManager* blocks = nullptr;
  ActionManager* actions = nullptr;  // set at its place in the construction order
  Observer* observer = nullptr;      // told by the blocks some hosts subscribe it to
  WizardPanels* wizard = nullptr;
  DesignPanels* design = nullptr;
  CasesPanels* cases = nullptr;
  NetPanels* net = nullptr;

  int Width() const;
  int Height() const;
  // Flips an action through QAction::activate (trigger), which runs its handler.
  void Trigger(int id) const;
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked) const;
  // Moves a window to (x, y); parentless windows take the numbers as screen
  // coordinates.
  static void Place(QWidget* widget, int x, int y);
};

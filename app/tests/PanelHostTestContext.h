#pragma once

#include <QWidget>

#include <memory>

#include "ActionManager.h"
#include "PanelHostContext.h"
#include "VTKOpenGLWidget.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"

// For tests that drive one panel host without the main window: a plain
// window of 1000 x 700 with the 3-D view in it, a case model and a render
// window manager of their own, the process's blocks and actions, and no other host.
struct PanelHostTestContext {
  PanelHostTestContext() {
    window.resize(1000, 700);
    context.window = &window;
    context.view = new VTKOpenGLWidget(&window);
    context.render = std::make_shared<RenderWindowManager>();
    context.data = std::make_shared<MolvraData>();
    context.blocks = FunctionBlockManager::GetInstance();
    context.actions = ActionManager::GetInstance();
  }

  QWidget window;
  PanelHostContext context;
};

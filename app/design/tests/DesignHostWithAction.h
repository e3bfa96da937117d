#pragma once

#include <QAction>
#include <QObject>

#include "ActionManager.h"
#include "design/DesignPanelHost.h"
#include "tests/PanelHostTestContext.h"

// A design host driven on its own with all its panels, whose handler of one
// action runs when that action toggles, as the main window connects them.
struct DesignHostWithAction {
  explicit DesignHostWithAction(int action) : host(test.context) {
    host.CreateAxisPanels();
    host.CreateBiteAndCapPanels();
    host.CreateToolPanels();
    host.CreateFloatingPanels();
    host.AddActionHandlers(handlers);
    QObject::connect(ActionManager::GetInstance(), &ActionManager::ToggleAction, &host,
                     [this, action](QAction* toggled, bool checked) {
                       if (toggled == ActionManager::GetInstance()->GetAction(action)) handlers.at(action)(checked);
                     });
  }

  PanelHostTestContext test;
  DesignPanelHost host;
  DesignPanelHost::ActionHandlers handlers;
};

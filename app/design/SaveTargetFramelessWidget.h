#pragma once

#include "widgets/FramelessWidget.h"

class ActionManager;
class FunctionBlockManager;
class SaveTargetWidget;
class SubTitleBarWidget;

// The floating "save target" window: the saved targets of the open case. Its
// close button switches the save-target tool (action 21) off.
class SaveTargetFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit SaveTargetFramelessWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  void UpdateTargetList();

  SubTitleBarWidget* TitleBar() const { return m_titleBar; }
  SaveTargetWidget* Content() const { return m_content; }

 private:
  SubTitleBarWidget* m_titleBar;
  SaveTargetWidget* m_content;
  ActionManager* m_actions;
};

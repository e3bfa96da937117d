#pragma once

#include <QList>
#include <QWidget>

class ActionManager;
class DesignToolBigButton;
class DesignToolReturnButton;
class QGridLayout;
class QLabel;

// The expanded design palette: all fifteen tools in a grid of three columns
// under its title, then "return", which closes the grid and asks for the
// column.
class DesignToolBigWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DesignToolBigWidget(QWidget* parent = nullptr, ActionManager* actions = nullptr);

  const QList<DesignToolBigButton*>& ToolButtons() const { return m_buttons; }
  DesignToolReturnButton* ReturnButton() const { return m_return; }
  QGridLayout* Grid() const { return m_layout; }

 signals:
  void ShowDesignToolSmallWidget(bool show);

 private:
  QGridLayout* m_layout;
  QLabel* m_title;
  DesignToolReturnButton* m_return;
  QList<DesignToolBigButton*> m_buttons;
  ActionManager* m_actions;
};

#pragma once

#include <QList>
#include <QWidget>

class ActionManager;
class DesignToolMoreButton;
class DesignToolSmallButton;
class QVBoxLayout;

// The collapsed design palette: the seven most used tools in a column, then
// "more", which closes the column and asks for the grid.
class DesignToolSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DesignToolSmallWidget(QWidget* parent = nullptr, ActionManager* actions = nullptr);

  const QList<DesignToolSmallButton*>& ToolButtons() const { return m_buttons; }
  DesignToolMoreButton* MoreButton() const { return m_more; }

 signals:
  void ShowDesignToolBigWidget(bool show);

 private:
  QVBoxLayout* m_layout;
  DesignToolMoreButton* m_more;
  QList<DesignToolSmallButton*> m_buttons;
  ActionManager* m_actions;
};

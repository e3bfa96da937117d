#pragma once

#include <QList>
#include <QWidget>

class ActionManager;
class QGridLayout;
class ViewerToolButton;
class ViewerToolMoreButton;

// The collapsed viewer palette: grid, comparation, bite and collision from the
// top, and the bar that hides it and asks for the expanded one.
class ViewerToolSmallWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerToolSmallWidget(QWidget* parent = nullptr, ActionManager* actions = nullptr);

  const QList<ViewerToolButton*>& Buttons() const { return m_buttons; }
  ViewerToolMoreButton* MoreButton() const { return m_more; }
  QGridLayout* Grid() const { return m_layout; }

 signals:
  void ShowViewerToolBigWidget(bool show);

 private:
  QGridLayout* m_layout;
  QList<ViewerToolButton*> m_buttons;
  ViewerToolMoreButton* m_more;
};

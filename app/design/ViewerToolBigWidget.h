#pragma once

#include <QList>
#include <QWidget>

class ActionManager;
class QGridLayout;
class QLabel;
class ViewerToolButton;
class ViewerToolMoreButton;

// The expanded viewer palette: the four reference views and the eight
// display layers under their titles, and the bar that hides it and asks for
// the collapsed one.
class ViewerToolBigWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerToolBigWidget(QWidget* parent = nullptr, ActionManager* actions = nullptr);

  const QList<ViewerToolButton*>& Buttons() const { return m_buttons; }
  ViewerToolMoreButton* MoreButton() const { return m_more; }
  QGridLayout* Grid() const { return m_grid; }

 signals:
  void ShowViewerToolSmallWidget(bool show);

 private:
  QGridLayout* m_grid;
  QList<ViewerToolButton*> m_buttons;
  QLabel* m_referenceView;
  QLabel* m_display;
  ViewerToolMoreButton* m_more;
};

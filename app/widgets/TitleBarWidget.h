#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

// Look of a small title bar: 0 light, 1 dark; any other value leaves the
// platform look (empty style sheets).
using TitleBarStyle = int;

// Base of the title bars of frameless windows: a left-button drag on the bar
// moves the window given to the constructor.
class TitleBarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TitleBarWidget(QWidget* window);

  static QString GetBarStyle(TitleBarStyle style, const QString& objectName);
  static QString GetCloseButtonStyle(TitleBarStyle style);
  static QString GetMinimizeButtonStyle(TitleBarStyle style);
  static QString GetTitleStyle(TitleBarStyle style);

 signals:
  void ClickCloseButton();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  QWidget* window_;
  QPoint lastGlobalPos_;
  bool pressed_ = false;
};

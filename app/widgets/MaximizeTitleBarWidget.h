#pragma once

#include <QWidget>

class QPushButton;

// Twin of ResizeableTitleBarWidget whose maximise button toggles without
// announcing the restore.
class MaximizeTitleBarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MaximizeTitleBarWidget(QWidget* window);

  QPushButton* MinButton() const { return minButton_; }
  QPushButton* MaxButton() const { return maxButton_; }
  QPushButton* CloseButton() const { return closeButton_; }

 public slots:
  virtual void ShowRestoreBtn(bool show);
  virtual void SetCloseButtonStyle();
  virtual void SetMinButtonStyle();

 signals:
  void closeMainwindowEvent();

 protected:
  QPushButton* minButton_;
  QPushButton* maxButton_;
  QPushButton* closeButton_;
  QWidget* window_;
};

#pragma once

#include <QWidget>

class QPushButton;

// Title bar of a FramelessWindow: minimise, maximise/restore and close. It
// does not drag by itself; the window's native caption handling does.
// Subclasses lay the buttons out and call the style operations.
class ResizeableTitleBarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ResizeableTitleBarWidget(QWidget* window);

  QPushButton* MinButton() const { return minButton_; }
  QPushButton* MaxButton() const { return maxButton_; }
  QPushButton* CloseButton() const { return closeButton_; }

 public slots:
  // Shows the restore images (true) or the maximise images (false).
  virtual void ShowRestoreBtn(bool show);
  virtual void SetCloseButtonStyle();
  virtual void SetMinButtonStyle();

 signals:
  void closeMainwindowEvent();
  void showNormalWindow();

 protected:
  // announceRestore: emit showNormalWindow when the button restores the window.
  ResizeableTitleBarWidget(QWidget* window, bool announceRestore);

  QPushButton* minButton_;
  QPushButton* maxButton_;
  QPushButton* closeButton_;
  QWidget* window_;
};

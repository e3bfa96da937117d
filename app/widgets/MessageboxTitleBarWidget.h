#pragma once

#include "widgets/TitleBarWidget.h"

class QLabel;
class QPushButton;

// Title bar of the message box: title and close button. Close closes the
// window first, then emits ClickCloseButton(), so a receiver can still set
// the dialog's final result.
class MessageboxTitleBarWidget : public TitleBarWidget {
  Q_OBJECT

 public:
  MessageboxTitleBarWidget(const TitleBarStyle& style, QWidget* window);

  void SetTitle(const QString& title);
  void SetTitleBold(bool bold);
  void SetTitleFontSize(int pointSize);
  void SetTitleVisible(bool visible);
  void SetStyleType(TitleBarStyle style);

 private:
  QLabel* title_;
  QPushButton* closeButton_;
};

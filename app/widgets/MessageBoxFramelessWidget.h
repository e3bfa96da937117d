#pragma once

#include "widgets/FramelessDialog.h"

class MessageboxTitleBarWidget;
class MessageboxWidget;

// The program's modal message box. exec() gives 1 for the confirm button and
// 0 for cancel; closing from the title bar gives 0, or 1 once the cancel
// button was hidden (a notice is confirmed by closing it).
class MessageBoxFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit MessageBoxFramelessWidget(QWidget* parent = nullptr);
  ~MessageBoxFramelessWidget() override;

  void SetTitle(const QString& title);
  void SetTitleBold(bool bold);
  void SetTitleFontSize(int pointSize);
  void SetTitleVisible(bool visible);
  void SetContent(const QString& text);
  void SetSubmitButtonText(const QString& text);
  void SetCancelButtonText(const QString& text);
  void SetCancelButtonVisible(bool visible);
  void SetIconVisible(bool visible);

 public slots:
  virtual void slot_ok_clicked();
  virtual void slot_cancel_clicked();

 protected:
  // Callers fix the box at 420 x 220 after construction: the body takes the
  // height left under the title bar and the corners are cut again, so the
  // buttons keep their bottom margin and every corner stays round.
  void resizeEvent(QResizeEvent* event) override;

 private:
  MessageboxTitleBarWidget* titleBar_;
  MessageboxWidget* body_;
};

#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Body of the message box: warning icon, wrapped text, confirm and cancel.
class MessageboxWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MessageboxWidget(QWidget* parent = nullptr);

  void SetContent(const QString& text);
  void SetContentFontSize(int pointSize);
  void SetSubmitButtonText(const QString& text);
  void SetCancelButtonText(const QString& text);
  void SetCancelButtonVisible(bool visible);
  void SetIconVisible(bool visible);

 signals:
  void resolved();
  void rejected();

 private:
  QLabel* icon_;
  QLabel* content_;
  QPushButton* submit_;
  QPushButton* cancel_;
};

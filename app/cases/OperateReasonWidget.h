#pragma once

#include <QWidget>

class QTextEdit;
class QPushButton;

// The form of the reason dialog: the text box and the cancel and submit
// buttons. The text goes out exactly as typed.
class OperateReasonWidget : public QWidget {
  Q_OBJECT

 public:
  explicit OperateReasonWidget(QWidget* parent = nullptr);

  // The placeholder names the kind of reason: rejection or approval.
  void SetReasonType(bool rejection);

 signals:
  void triggerOnSaved(QString reason);
  void triggerOnCanceled();

 private:
  QTextEdit* m_txtReason;
  QPushButton* m_btnCancel;
  QPushButton* m_btnSubmit;
};

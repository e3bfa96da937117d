#pragma once

#include <QWidget>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The verification form: pass or not pass and a remark. Talks to no server.
class SchemeReviewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeReviewWidget(QWidget* parent = nullptr);

  // -1 until a verdict is chosen, then 0 pass, 1 not pass.
  int Verdict() const { return m_verdict; }

 signals:
  void triggerOnApproveSubmit(int isPass, QString message);
  void triggerOnCanceled();

 public slots:
  void onApproveOptionChange(bool checked);

 private:
  void OnConfirm();

  QPushButton* m_cancel;
  QPushButton* m_confirm;
  QButtonGroup* m_group;
  QRadioButton* m_pass;
  QRadioButton* m_notPass;
  QPlainTextEdit* m_remark;
  int m_verdict = -1;
};

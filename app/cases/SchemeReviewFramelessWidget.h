#pragma once

#include <QString>

#include "widgets/FramelessDialog.h"

class SchemeReviewWidget;
class SubTitleBarWidget;

// The modal verification of one submitted plan: PUTs the verdict as the
// expert's (case status 24) or the doctor's (27). exec() gives 1 once the
// verdict was accepted by the server, 0 otherwise.
class SchemeReviewFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit SchemeReviewFramelessWidget(QWidget* parent = nullptr);

  void SetReviewInfo(int recNum, int seqNum, const QString& schemeName, const QString& roleName);
  SchemeReviewWidget* GetReviewWidget() const { return m_form; }
  QString Title() const;

 public slots:
  void slot_ok_clicked(int isPass, QString message);
  void slot_cancel_clicked();

 private:
  SchemeReviewWidget* m_form;
  SubTitleBarWidget* m_titleBar;
  int m_recNum = 0;
  int m_seqNum = 0;
  bool m_sending = false;
};

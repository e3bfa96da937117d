#pragma once

#include <QString>

#include "widgets/FramelessDialog.h"

class OperateReasonWidget;
class PopupTitleBarWidget;

// The reason dialog of a plan's approval or rejection: hands the case id it
// was given and the typed reason back to the case list, which sends them.
class OperateReasonFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit OperateReasonFramelessWidget(QWidget* parent = nullptr);
  ~OperateReasonFramelessWidget() override;

  PopupTitleBarWidget* GetTitleBar() const { return m_titleBar; }
  OperateReasonWidget* GetReasonWidget() const { return m_reasonWidget; }
  void SetCaseId(const QString& caseId) { m_caseId = caseId; }

 signals:
  void triggerOnReasonSended(QString rcaseId, QString reason);

 public slots:
  void slot_ok_clicked(QString reason);
  void slot_cancel_clicked();

 private:
  PopupTitleBarWidget* m_titleBar;
  OperateReasonWidget* m_reasonWidget;
  QString m_caseId;
};

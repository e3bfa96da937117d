#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QVector>

#include "cases/SchemeExportDialogSupport.h"

class MineFrame;
class MineLabel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TreatmentPlanFB;

// The case's local plans, at most 14, under a tile that starts a new plan:
// open, rename in place, delete and export a plan, and reach the submission
// windows. Works on the plans only through the plan block; the rest of the
// program hears from it through its signals.
class SchemeManagementDialog : public scheme_export::TitleDragDialog {
  Q_OBJECT

 public:
  static const int kRows = 14;

  explicit SchemeManagementDialog(QWidget* parent = nullptr);

  void UpdateSchemeList();
  void SetCurrentSchemeName(QString name);
  void SetSchemeOpened(bool opened);

 public slots:
  void ClickSchemeExportBtn();
  void onCurrentSchemeUpdateTimeSend(QString updateTime);

 signals:
  void UpdateTreantPlayWidget(bool readOnly);
  void ResetTreatmentPlayWidget();
  void ShowTreatmentPlan(bool remoteScheme);
  void ShowSchemeExportTypeDialog(QString name, QString date);
  void existAttachmentAndIPR(bool attachExist, bool iprExist);
  void ShowSchemeSubmissionAuditWidget();
  void ShowSchemeSubmissionRecordWidget();
  void TriggerOnDeleteScheme();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void ClickPulldownButton();
  void ClickAddNewSchemeBtn();
  void ClickSchemeSubmissionAuditBtn();
  void ClickSchemeSubmissionRecordBtn();
  void ClickSchemeDeleteBtn();
  void ClickSchemeNameLabel();
  void ClickSchemeNameEditBtns();
  void ClickSchemeFrame();
  void ClickSchemeExportBtns();

 private:
  struct PlanRow {
    MineFrame* frame = nullptr;
    MineLabel* name = nullptr;
    QLabel* date = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* exportButton = nullptr;
    QStackedWidget* stack = nullptr;
    QLineEdit* lineEdit = nullptr;
    QFrame* inner = nullptr;
    bool editing = false;  // the line edit is shown and not yet committed
  };

  QWidget* BuildTitle();
  QWidget* BuildList();
  QWidget* BuildTools();
  PlanRow BuildRow(QWidget* parent, int number);
  void ConnectRow(const PlanRow& row);
  template <typename W>
  int RowOf(W* PlanRow::*member, QObject* sender) const;
  void SetRowStyle(int index, bool selected);
  void SetAllRowsNormal();
  void OpenRow(int index);
  void CommitRename(int index);
  void Warn(const char* english, const char* chinese);

  TreatmentPlanFB* m_plan = nullptr;
  QVector<PlanRow> m_rows;
  QString m_currentSchemeName;
  QString m_currentSchemeDate;
  bool m_schemeOpened = false;
  QPushButton* m_submissionAudit = nullptr;
  QPushButton* m_submissionRecord = nullptr;
};

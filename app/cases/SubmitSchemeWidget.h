#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/Subject.h"
#include "net/FileStat.h"
#include "net/ServerRecords.h"

class BorderWhiteComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class SubmitSchemeTabWidget;

// The form that submits up to three local plans of the open case: one plan
// tab per plan, the audit process for the whole submission. Submitting
// checks the choice and the case status, saves each plan for submission
// through the plan block, copies every file under a submission name and
// emits the copies for the upload; the main window hands the uploaded
// records back to CreateMyCaseScheme, which registers the plans and removes
// what was prepared. One submission at a time: from a passed check until
// CreateMyCaseScheme or UploadFailed a second submit does nothing.
class SubmitSchemeWidget : public QWidget, public Subject {
  Q_OBJECT

 public:
  explicit SubmitSchemeWidget(QWidget* parent = nullptr);
  ~SubmitSchemeWidget() override;

  // Resets the form for the open case: audit processes, tabs, local plans.
  void InitSubmitScheme();
  // The uploaded files of the pending submission: registers its plans, then
  // removes the prepared files (the .rtp copies stay on success). Ignored
  // without a pending submission.
  void CreateMyCaseScheme(const QList<FileStat>& files);
  // The upload of the pending submission failed: its prepared files go and
  // submit is possible again.
  void UploadFailed();

  // The submission copy's file name of a source file name,
  // "<parts>_commit_yyyyMMdd-<32 hex>.<suffix>"; empty when the name has no
  // part to keep.
  static QString SubmissionCopyName(const QString& fileName);
  // The stage of a gum mesh from its file name ("Upper_gum_12.ctm" 12); 0
  // for any other form.
  static int GumStepIndex(const QString& fileName);

  // For the window and its tests.
  QTabWidget* TabWidget() const { return m_tabWidget; }
  QPushButton* SubmitButton() const { return m_submitButton; }
  BorderWhiteComboBox* AuditProcessList() const { return m_auditList; }
  QLabel* SupportHint() const { return m_txtSupport; }
  QList<SubmitSchemeTabWidget*> SchemeTabs() const { return m_tabs; }
  bool IsSubmitting() const { return m_pending.has_value(); }

 public slots:
  void ClickTabBar(int index);
  void OnSubmitTpButtonClicked();
  void OnCancelButtonClicked();
  void onAuditProcessChange(int index);

 signals:
  void triggerOnSubmitTreatmentPlan(QStringList filePathList);
  void triggerOnFileCreated();
  void triggerOnSproutHatUpload();

 private:
  // What one submission prepared; the request body is built from it alone.
  struct Submission {
    QString caseId;
    int process = 0;
    QList<SubmitSchemeInfo> schemes;
    QList<SubmitFileInfo> files;
    QList<SubmitGumFileInfo> gums;
  };

  void BuildForm();
  void BuildBottomBar();
  void ConnectSignals();
  void AppendAddTab();
  void CloseSchemeTab(int index);
  void LoadAuditProcesses();
  void ShowOneProcessHint();
  bool CheckCaseStatus();
  bool HasDuplicateSchemes() const;
  // Saves and copies every tab's plan; false at the first failure, with what
  // was prepared so far left in `out` for the removal.
  bool PrepareSubmission(Submission& out);
  bool PrepareScheme(int seqNum, SubmitSchemeTabWidget* tab, Submission& out);
  // Copies the file beside itself; empty when it does not exist, has no
  // name to keep or was not copied.
  QString MakeSubmissionCopy(const QString& path) const;
  void RemovePreparedFiles(const Submission& submission, bool keepRtpCopies) const;
  void RemoveInsidePlanFolder(const QString& caseId, const QString& path) const;
  void Warn(const QString& text) const;
  void EnableSubmitLater();
  void CloseHostWindow();

  QString m_caseId;
  QStringList m_schemeNames;
  QList<SubmitSchemeTabWidget*> m_tabs;
  QList<AuditProcessInfo> m_auditProcesses;
  int m_process = 0;
  std::optional<Submission> m_pending;

  QLabel* m_txtSupport = nullptr;
  QLabel* m_txtReviewMethod = nullptr;
  QTabWidget* m_tabWidget = nullptr;
  QWidget* m_addPage = nullptr;
  BorderWhiteComboBox* m_auditList = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_submitButton = nullptr;
  QTimer* m_enableTimer = nullptr;
};

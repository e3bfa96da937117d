#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "net/ServerRecords.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QWebChannel;
class QWebEngineView;
class SchemeListChooseWidget;
class TreatmentPlanFB;
class WebCore;

// The page of the submission records window: the open case's header, its
// submissions with one button per submitted plan and its review status, and
// the server's submission-history page. A plan button opens that plan
// read-only; the history page can ask for a plan's verification.
class SchemeListWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeListWidget(QWidget* parent = nullptr);
  ~SchemeListWidget() override;

  // Asks the server for the case's submissions and history and fills the page.
  void RequestSchemeData();

  // The review status (0 to 6) of a plan whose brief is filled.
  static int ReviewStatus(const SchemeInfo& info);
  // The address of the submission-history page of `caseId`.
  static QUrl HistoryPageUrl(const QString& caseId);

  SchemeListChooseWidget* GetChooser() const { return m_chooser; }
  QWebEngineView* GetView() const { return m_view; }
  WebCore* GetWebCore() const { return m_webCore; }
  // A plan is being opened or verified.
  bool IsBusy() const { return m_busy; }

 signals:
  void UpdateTreantPlayWidget(bool readOnly);
  void ShowTreatmentPlan(bool remoteScheme = false);
  void existAttachmentAndIPR(bool attachExist, bool iprExist);
  void triggerOnSendRemoteSchemeCreateTime(QString dateTime);

 private slots:
  void onSchemeSelected(int recNum, SchemeInfo schemeInfo);
  void onSchemeReview(int recNum, int seqNum, QString schemeName, QString roleName);

 private:
  void InitLayout();
  void RequestSchemeInfo();
  void RequestSubmitHistory();
  void BuildSchemeList();
  void LoadWebPage();
  void RefreshSchemeStatus(int recNum, int seqNum);
  bool JudgeScheme(int attempts, int recNum, int seqNum);
  void CopyCaseNumber();
  SchemeBriefInfo FindSchemeBrief(int recNum, int seqNum) const;
  bool HasScheme(int recNum, int seqNum) const;
  static void Wait(int ms);

  QLabel* m_name;
  QLabel* m_age;
  QLabel* m_caseNumber;
  QPushButton* m_copy;
  QScrollArea* m_scroll;
  SchemeListChooseWidget* m_chooser;
  QWebEngineView* m_view;
  WebCore* m_webCore;
  QWebChannel* m_channel;
  QList<SchemeRecordInfo> m_records;
  QList<SchemeBriefInfo> m_history;
  TreatmentPlanFB* m_planFB = nullptr;
  bool m_english = false;
  bool m_busy = false;
};

#pragma once

#include "cases/CasePageWindow.h"

class QFrame;
class QPushButton;
class QVBoxLayout;
class QWebChannel;
class QWebEngineView;
class WebCore;

// The window of the case server's case creation page: a new case, the
// completion of a case, or its restart. The page calls on_widgetClose when
// it is done.
class RapidCaseCreationWidget : public CasePageWindow {
  Q_OBJECT

 public:
  explicit RapidCaseCreationWidget(QWidget* parent = nullptr);
  ~RapidCaseCreationWidget() override;

  // No id: a new case; otherwise the case to complete.
  void LoadCreateCasePage(QString updateCaseId);
  void LoadRestartCasePage(QString restartCaseId);

  QWebEngineView* GetView() const { return m_view; }
  WebCore* GetWebCore() const { return m_webCore; }

 signals:
  void ShowHomePage();
  void ShowPatientList();

 private slots:
  void returnHomePage();

 private:
  void Load(const QUrl& url);

  QPushButton* m_returnHome;
  QFrame* m_frame;
  QPushButton* m_close;
  QPushButton* m_min;
  WebCore* m_webCore;
  QVBoxLayout* m_pageLayout = nullptr;
  QWebEngineView* m_view = nullptr;
  QWebChannel* m_channel = nullptr;
};

#pragma once

#include <QPixmap>

#include "widgets/FramelessWindow.h"

class PatientListTitleBar;
class PatientListWidget;

// The case list as a window of its own: title bar over the list page. It
// reports where the user went (home, or a case whose files are downloaded)
// and closes itself.
class PatientListFramelessWindow : public FramelessWindow {
  Q_OBJECT

 public:
  explicit PatientListFramelessWindow(QWidget* parent = nullptr);

  PatientListWidget* GetPatientListWidget() const { return m_page; }
  PatientListTitleBar* GetTitleBar() const { return m_titleBar; }
  void RestoreActiveTab();

 signals:
  void ShowHomePage();
  void openCaseByCaseID(QString caseId);

 public slots:
  void getCaseByCaseID(QString caseId);
  void onWindowClose();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PatientListWidget* m_page;
  PatientListTitleBar* m_titleBar;
  QPixmap m_background;
};

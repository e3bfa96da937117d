#pragma once

#include <QWidget>

class QPushButton;

// The translucent strip of four plan buttons over the 3-D view: plan
// management, export, submission records and submission. It only asks; the
// two buttons that open server-backed windows rest for 2 s after a press.
class SchemeToolWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeToolWidget(QWidget* parent = nullptr);

 signals:
  void ShowSchemeManagementWidget();
  void ShowSubmitSchemeWidget();
  void ShowSchemeRemoteListWidget();
  void triggerOnSchemeExprot();

 private slots:
  void ClickSchemeManagement();
  void ClickSchemeExport();
  void ClickSchemeCommunication();
  void ClickSchemeImport();

 private:
  QPushButton* m_communication = nullptr;
  QPushButton* m_import = nullptr;
};

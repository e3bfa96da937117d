#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// Chooses what a plan is exported as: its treatment video or its STL print
// models. It exports nothing itself; the choice goes on with the plan's name
// and date, while the dialog is still open.
class SchemeExportTypeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SchemeExportTypeDialog(QWidget* parent = nullptr);

  void SetSchemeName(QString name);
  void SetSchemeDate(QString date);

 signals:
  void ShowSchemeExportSTLDialog(QString name, QString date);
  void ShowSchemeExportVideoDialog(QString name, QString date);

 private slots:
  void OnClickExportVideoBtn();
  void OnClickExportSTLBtn();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_schemeName;
  QString m_schemeDate;
  QLabel* m_nameLabel = nullptr;
  QLabel* m_dateLabel = nullptr;
};

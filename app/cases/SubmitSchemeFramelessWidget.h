#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include "WorkbenchLog.h"
#include "net/FileStat.h"
#include "cases/SubmitSchemeWidget.h"

// Plan submission window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class SubmitSchemeFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SubmitSchemeFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void InitSubmitScheme() { qCInfo(lcPlaceholder, "SubmitSchemeFramelessWidget::InitSubmitScheme does nothing yet"); }
  // Keeps the uploaded plan files' records for the plan submission.
  void CreateMyCaseScheme(const QList<FileStat>& files) {
    qCInfo(lcPlaceholder, "SubmitSchemeFramelessWidget::CreateMyCaseScheme does nothing yet");
    m_uploadedFiles = files;
  }
  QList<FileStat> GetUploadedFiles() const { return m_uploadedFiles; }

 signals:
  void triggerOnSubmitTreatmentPlan(QStringList filePathList);

 public:
  SubmitSchemeWidget* GetSubmitSchemeWidget() { return page_; }

 private:
  SubmitSchemeWidget* page_ = new SubmitSchemeWidget(this);
  QList<FileStat> m_uploadedFiles;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "net/FileStat.h"
#include "widgets/FramelessWidget.h"

class SubTitleBarWidget;
class SubmitSchemeWidget;

// The "submit plan" window: a title bar over the submission form. Created
// once by the workbench window and reused for every case; closing only
// hides it.
class SubmitSchemeFramelessWidget : public FramelessWidget {
  Q_OBJECT

 public:
  explicit SubmitSchemeFramelessWidget(QWidget* parent = nullptr);

  void InitSubmitScheme();
  SubmitSchemeWidget* GetSubmitSchemeWidget() { return m_page; }
  // The uploaded records of the pending submission, for the form.
  void CreateMyCaseScheme(const QList<FileStat>& files);
  // The upload of the pending submission failed.
  void UploadFailed();
  // The records last handed to CreateMyCaseScheme.
  QList<FileStat> GetUploadedFiles() const { return m_uploadedFiles; }
  QString Title() const;

 signals:
  void triggerOnSubmitTreatmentPlan(QStringList filePathList);

 private:
  SubmitSchemeWidget* m_page = nullptr;
  SubTitleBarWidget* m_titleBar = nullptr;
  QList<FileStat> m_uploadedFiles;
};

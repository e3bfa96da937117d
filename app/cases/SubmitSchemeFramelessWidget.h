#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include "PanelTrace.h"
#include "cases/SubmitSchemeWidget.h"

// Plan submission window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class SubmitSchemeFramelessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SubmitSchemeFramelessWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  void InitSubmitScheme() { PanelTrace("SubmitSchemeFramelessWidget::InitSubmitScheme"); }
  void CreateMyCaseScheme(QStringList files) { PanelTrace("SubmitSchemeFramelessWidget::CreateMyCaseScheme", files); }

 signals:
  void triggerOnSubmitTreatmentPlan(QStringList filePathList);
 public:
  SubmitSchemeWidget* GetSubmitSchemeWidget() { return page_; }

 private:
  SubmitSchemeWidget* page_ = new SubmitSchemeWidget(this);
};

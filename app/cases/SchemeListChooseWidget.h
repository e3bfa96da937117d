#pragma once

#include <QVector>
#include <QWidget>

#include "cases/SchemeListRecord.h"

class QVBoxLayout;
class SchemeListChooseItemWidget;

// The column of submissions of the submitted-plan list; at most one plan
// button is checked, the one of the plan on screen.
class SchemeListChooseWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeListChooseWidget(QWidget* parent = nullptr);

  // Appends one item per record.
  void SetSchemeList(const QVector<SchemeListRecord>& records);
  void SetSchemeStatus(int recNum, int seqNum, int status);
  // Unchecks the button of that plan (a click the page did not act on).
  void UncheckScheme(int recNum, int seqNum);
  QVector<SchemeListChooseItemWidget*> Items() const;

 signals:
  void triggerOnSchemeOpened(int recNum, SchemeInfo schemeInfo);
  void triggerOnSchemeClosed(int recNum, int seqNum);

 private:
  QVBoxLayout* m_layout;
};

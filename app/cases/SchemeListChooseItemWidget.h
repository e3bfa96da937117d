#pragma once

#include <QVector>
#include <QWidget>

#include "cases/SchemeListRecord.h"

class QLabel;
class QVBoxLayout;
class SchemeListChooseItemButton;

// One submission in the list: its time and one button per submitted plan.
class SchemeListChooseItemWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SchemeListChooseItemWidget(QWidget* parent = nullptr);

  void SetRecNum(int recNum) { m_recNum = recNum; }
  int GetRecNum() const { return m_recNum; }
  void SetSchemeRecord(const SchemeListRecord& record);
  void SetSchemeStatus(int seqNum, int status);
  const QVector<SchemeListChooseItemButton*>& Buttons() const { return m_buttons; }
  QLabel* DateLabel() const { return m_date; }

 signals:
  void triggerOnSchemeOpened(int recNum, SchemeInfo schemeInfo);

 public slots:
  // Unchecks every button but the one of (recNum, seqNum).
  void onButtonUnChecked(int recNum, int seqNum);

 private:
  void OnButtonClicked();

  QLabel* m_date;
  QVBoxLayout* m_layout;
  int m_recNum = 0;
  QVector<SchemeListChooseItemButton*> m_buttons;
};

#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

// The status filter: twelve boxes that stand for groups of case-status
// numbers (51 is no status: "follow-up produce"). Doctor side shows boxes 1
// and 2, design side box 3. The emitted list may hold a number more than
// once; receivers treat it as a set.
class CaseStateFilterWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CaseStateFilterWidget(QWidget* parent = nullptr);

  void SetMode(bool designSide);
  void SetCheckedStatuses(QList<int> statuses);
  QList<int> GetStatusList() const { return m_statusList; }

 signals:
  void triggerOnFilter(QList<int> caseStatus);

 private slots:
  void onFilterChange(int status);

 private:
  QList<int> NumbersOf(int box) const;
  bool Visible(int box) const;

  QLabel* m_title;
  QWidget* m_filterMain;
  QList<int> m_statusList;
  bool m_designSide = false;
  bool m_modeSet = false;
  QList<QCheckBox*> m_boxes;  // boxes 1-12 at 0-11
};

// The designer filter: design centre (52) and the doctor's own design (53).
class CaseStateFilterWidgetFordesignSlect : public QWidget {
  Q_OBJECT

 public:
  explicit CaseStateFilterWidgetFordesignSlect(QWidget* parent = nullptr);

  void SetMode(bool mode) { m_mode = mode; }
  void SetCheckedStatuses(QList<int> statuses);

 signals:
  void triggerOnFilter(QList<int> caseStatus);

 private slots:
  void onFilterChange(int status);

 private:
  QList<int> m_list;
  bool m_mode = false;
  QCheckBox* m_designCenter;
  QCheckBox* m_diy;
};

#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QItemDelegate>
#include <QPen>
#include <QStyledItemDelegate>
#include <memory>

#include "net/ServerRecords.h"

class QTableView;

// Related cases of one patient, five columns; no header data (the titles are
// labels above the table).
class CaseRefetchModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CaseRefetchModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void SetCaseList(const QList<PatientListData>& list);
  PatientListData GetCase(int row) const;
  // The related list's own status texts.
  static QString StatusText(int caseStatus);

 private:
  QList<PatientListData> m_rows;
};

class DlgCaseStageAdjustDelegate : public QItemDelegate {
  Q_OBJECT

 public:
  explicit DlgCaseStageAdjustDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // "U:5/20  L:5/18"; "no plan" without any plan.
  static QString StepsText(const PatientListData& record);

 private:
  QPen m_pen;
};

class NoElideDelegate_refetch : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit NoElideDelegate_refetch(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem copy(option);
    QStyledItemDelegate::paint(painter, copy, index);
  }
};

// The related-case list: at most 30 cases of the patient of a case; choosing
// one hands its case id back and closes the dialog.
class DlgCaseStageAdjustList : public QDialog {
  Q_OBJECT

 public:
  explicit DlgCaseStageAdjustList(QWidget* parent = nullptr);

  // False when the request failed: the rows are cleared then, so no related
  // case of an earlier patient can be chosen.
  bool LoadRelatedCases(const QString& caseAliasId);
  CaseRefetchModel* GetModel() const { return m_model.get(); }
  QTableView* GetTableView() const { return m_tableView; }

 signals:
  void stageAdjustTableViewDoubleClickTriggered(QString caseId);

 public slots:
  void onTableRowDoubleClicked(const QModelIndex& index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildForm();
  void PrepareTable();

  std::shared_ptr<CaseRefetchModel> m_model;
  bool m_busy = false;
  QRect m_dragBand;
  QPoint m_pressPosition;
  bool m_dragging = false;
  double m_scaleFactor = 1.0;
  QTableView* m_tableView = nullptr;
};

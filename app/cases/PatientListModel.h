#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

#include "net/ServerRecords.h"

// The rows of the case list page on show, eight columns per record. Columns 5
// (steps) and 7 (operation) carry the whole record for the row delegate. The
// model never sorts or asks the server: the page hands it a finished list.
class PatientListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit PatientListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Horizontal display texts only, inserted at `section` (the page sets 0-7 in
  // order); no header-changed signal.
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;

  void SetCaseList(const QList<PatientListData>& list);
  // An empty record for a row outside the list.
  PatientListData GetCase(int row) const;
  // First row with this alias; rowCount() when none has it.
  int FindRowByAlias(const QString& alias) const;
  // The list's status text in the language of the moment.
  static QString StatusText(int caseStatus);
  // Column 3: the design centre's name, "DIY" for the doctor's own design.
  static QString DesignerText(const PatientListData& record);

 private:
  QList<PatientListData> m_rows;
  QList<QVariant> m_headers;
};

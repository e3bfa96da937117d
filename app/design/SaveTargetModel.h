#pragma once

#include <QFont>
#include <QStringListModel>

// The saved targets' names, and one more row below them that creates a new
// target.
class SaveTargetModel : public QStringListModel {
  Q_OBJECT

 public:
  explicit SaveTargetModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QFont m_font;
};

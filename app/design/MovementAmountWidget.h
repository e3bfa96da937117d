#pragma once

#include <QWidget>

class MovementAmountModel;
class QTableView;
class QVBoxLayout;

// The movement table of one jaw, with the column of the remembered tooth marked.
class MovementAmountWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MovementAmountWidget(QWidget* parent = nullptr);

  void ShowMovementTable(bool isUpper, int toothId);

  MovementAmountModel* Model() const { return m_model; }
  QTableView* View() const { return m_view; }
  int RememberedTooth() const { return m_toothId; }

 private:
  QVBoxLayout* m_layout = nullptr;
  QTableView* m_view = nullptr;
  MovementAmountModel* m_model = nullptr;
  int m_toothId = -1;
};

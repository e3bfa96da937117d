#pragma once

#include <QVector>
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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Narrows the tooth columns evenly when the texts' widths do not fit the
  // view, as the fallback fonts are wider than the ones the widths were set for.
  void FitToothColumns();

  QVBoxLayout* m_layout = nullptr;
  QTableView* m_view = nullptr;
  MovementAmountModel* m_model = nullptr;
  int m_toothId = -1;
  QVector<int> m_contentWidths;
};

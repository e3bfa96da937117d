#pragma once

#include <string>

#include "design/AdjustWidgetWithButton.h"

class QLineEdit;
struct SingleToothMoveInfo;

// The step-button rows with a target field at the end of each row, and the
// tooth the rows act on (an FDI number, 0 for none). The fields take any
// text; Enter edits by the row's move type with the field's text.
class AdjustWidgetWithLineEdit : public AdjustWidgetWithButton {
  Q_OBJECT

 public:
  explicit AdjustWidgetWithLineEdit(QWidget* parent = nullptr);

  // Only the tooth number is taken from the record.
  void SetCurrentTooth(const SingleToothMoveInfo& info);
  int CurrentTooth() const { return m_currentTooth; }
  // The three fields show the texts (UTF-8); no slot runs.
  void SetValues(const std::string& first, const std::string& second, const std::string& third);
  // No tooth any more, and three empty fields.
  void ClearValues();

 protected:
  virtual void Edit(int type, const std::string& text) = 0;

  QLineEdit* m_inputs[3];
  // The fields' move types, top to bottom.
  std::array<int, 3> m_inputTypes{};
  int m_currentTooth = 0;
};

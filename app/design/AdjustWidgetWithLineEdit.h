#pragma once

#include <string>

#include "design/AdjustWidgetWithButton.h"

class QLineEdit;
struct SingleToothMoveInfo;

// The step-button rows with a target field at the end of each row, and the
// tooth the rows act on (an FDI number, 0 for none). The fields take any
// text; Enter runs the row's edit slot.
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

 protected slots:
  virtual void EditFirstInput() = 0;
  virtual void EditSecondInput() = 0;
  virtual void EditThirdInput() = 0;

 protected:
  // The text of the field whose Enter runs the current slot; false when the
  // slot was not run by a field.
  bool SenderText(std::string& text) const;

  QLineEdit* m_inputs[3];
  int m_currentTooth = 0;
};

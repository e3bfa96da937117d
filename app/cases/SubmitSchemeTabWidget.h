#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "net/ServerRecords.h"

class BorderWhiteComboBox;
class QLabel;
class QPlainTextEdit;

// One plan tab of the submission form: the local plan to submit, its
// description and the other clinical notes, read back on submit.
class SubmitSchemeTabWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SubmitSchemeTabWidget(QWidget* parent = nullptr);

  // Appends the names in order and selects entry `index` when there is one
  // (the first appended name is selected otherwise).
  void SetSchemeList(const QStringList& names, int index);
  // Fills the plan name, description and notes; other fields stay.
  void GetSchemeInfo(SubmitSchemeInfo& info) const;

 private:
  void BuildForm();
  void ApplyLanguageTexts();

  QLabel* m_txtDesignScheme = nullptr;
  QLabel* m_txtRemarks = nullptr;
  QLabel* m_txtOtherNotes = nullptr;
  QPlainTextEdit* m_inputRemarks = nullptr;
  QPlainTextEdit* m_inputOtherNotes = nullptr;
  BorderWhiteComboBox* m_schemeChoice = nullptr;
};

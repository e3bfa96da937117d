#pragma once

#include <QWidget>

class QButtonGroup;
class QRadioButton;

// The language form: Chinese or English; a click writes the choice at once.
class LanguageOptionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LanguageOptionWidget(QWidget* parent = nullptr);

  // Shows the language checked; the chosen id and the file stay as they are.
  void SetCurrentLanguage(int language);

 signals:
  void triggerOnSaved(int languageId);

 public slots:
  void LanOptionChanged();

 private:
  QButtonGroup* m_group;
  QRadioButton* m_radioButtonCN;
  QRadioButton* m_radioButtonEN;
  int m_languageId = 0;
};

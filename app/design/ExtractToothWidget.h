#pragma once

#include <QMap>
#include <QVector>
#include <QWidget>
#include <string>

#include "core/MouthObject.h"

class ExtractToothButton;

// The extraction chart: the 32 permanent teeth seen from the front (the
// patient's right on the left, upper jaw above). A click pulls a tooth out or
// puts it back through the tooth movement block.
class ExtractToothWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ExtractToothWidget(QWidget* parent = nullptr);

  // Every button to 6, then each tooth of the record to its code.
  void UpdateToothStates(TeethInfoForPullout& states);
  const QVector<ExtractToothButton*>& Buttons() const { return m_buttons; }
  ExtractToothButton* Button(int fdi) const;

 private slots:
  void ClickBtnExtract();

 private:
  void AddRow(class QGridLayout* grid, int row, int column, std::initializer_list<int> teeth);
  // The remembered tiles belong to one case: another case's implant must
  // not come back on this case's tooth.
  void ForgetOtherCase();

  QVector<ExtractToothButton*> m_buttons;
  // The tile a tooth had when this panel extracted it.
  QMap<int, int> m_rememberedStates;
  std::string m_rememberedCase;
};

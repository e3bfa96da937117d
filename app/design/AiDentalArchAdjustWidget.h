#pragma once

#include <QWidget>

#include "core/Subject.h"
#include "design/AiAlignSubWidget.h"

class MolvraComboBox;
class QLabel;

// The midline panel: the offsets of both jaws' midlines while the user drags
// the mid planes, and the mode that ties the two together.
class AiDentalArchAdjustWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit AiDentalArchAdjustWidget(QWidget* parent = nullptr);
  ~AiDentalArchAdjustWidget() override;
  int GetMidLineAdjustType();
  void Update(const SubjectContent& content, void* payload) override;

  MolvraComboBox* ModeCombo() const { return m_mode; }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);

 private slots:
  void onAdjustOptionEditTextChanged();
  void onCancelButtonClick();

 private:
  MolvraComboBox* m_mode = nullptr;
  QLabel* m_upper = nullptr;
  QLabel* m_lower = nullptr;
};

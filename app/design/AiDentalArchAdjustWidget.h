#pragma once

#include <QWidget>

#include "core/Subject.h"
#include "design/AiAlignSubWidget.h"

class AlignParameterFB;
class FunctionBlockManager;
class MolvraComboBox;
class QLabel;

// The midline panel: the offsets of both jaws' midlines while the user drags
// the mid planes, and the mode that ties the two together.
class AiDentalArchAdjustWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  // The alignment-parameter block is taken from `blocks`, the process's
  // manager when null.
  explicit AiDentalArchAdjustWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);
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
  AlignParameterFB* Block() const;

  FunctionBlockManager* m_blocks = nullptr;
  MolvraComboBox* m_mode = nullptr;
  QLabel* m_upper = nullptr;
  QLabel* m_lower = nullptr;
};

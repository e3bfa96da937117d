#pragma once

#include "design/AdjustWidgetWithLineEdit.h"

class MoveToothFB;

// The move-tooth panel's translation rows: mesio-distal, bucco-lingual and
// extrusion, each by one translation step or to a typed total.
class AdjustTranslationWidget : public AdjustWidgetWithLineEdit {
  Q_OBJECT

 public:
  explicit AdjustTranslationWidget(QWidget* parent = nullptr);

 private:
  void Step(int type) override;
  void Edit(int type, const std::string& text) override;

  MoveToothFB* m_moveToothFB;
};

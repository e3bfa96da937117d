#pragma once

#include "design/AdjustWidgetWithLineEdit.h"

class MoveToothFB;

// The move-tooth panel's translation rows: mesio-distal, bucco-lingual and
// extrusion, each by one translation step or to a typed total.
class AdjustTranslationWidget : public AdjustWidgetWithLineEdit {
  Q_OBJECT

 public:
  explicit AdjustTranslationWidget(QWidget* parent = nullptr);

 protected slots:
  void ClickFirstLeftButton() override;
  void ClickFirstRightButton() override;
  void ClickSecondLeftButton() override;
  void ClickSecondRightButton() override;
  void ClickThirdLeftButton() override;
  void ClickThirdRightButton() override;
  void EditFirstInput() override;
  void EditSecondInput() override;
  void EditThirdInput() override;

 private:
  void Step(int type);
  void Edit(int type);

  MoveToothFB* m_moveToothFB;
};

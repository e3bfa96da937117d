#pragma once

#include "design/AdjustWidgetWithLineEdit.h"

class MoveArchFB;

// The jaw-jump panel's rows: the selected jaw by one move step along the
// block's current move axes, or to a typed position value.
class AdjustJawJumpWidget : public AdjustWidgetWithLineEdit {
  Q_OBJECT

 public:
  explicit AdjustJawJumpWidget(QWidget* parent = nullptr);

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

  MoveArchFB* m_moveArchFB;
};

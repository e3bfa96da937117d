#pragma once

#include "design/AdjustWidgetWithLineEdit.h"

class MoveArchFB;

// The jaw-jump panel's rows: the selected jaw by one move step along the
// block's current move axes, or to a typed position value.
class AdjustJawJumpWidget : public AdjustWidgetWithLineEdit {
  Q_OBJECT

 public:
  explicit AdjustJawJumpWidget(QWidget* parent = nullptr);

 private:
  void Step(int type) override;
  void Edit(int type, const std::string& text) override;

  MoveArchFB* m_moveArchFB;
};

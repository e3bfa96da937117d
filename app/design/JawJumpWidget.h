#pragma once

#include <QWidget>

#include "core/Subject.h"

class AdjustJawJumpWidget;
class GrayTextButton;
class MoveArchFB;
class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The jaw-jump panel: which jaw the jaw-jump block has selected, its position
// in three value rows, and a reset button. Follows the block's message 1.
class JawJumpWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit JawJumpWidget(QWidget* parent = nullptr);
  ~JawJumpWidget() override;

  void Update(const SubjectContent& content, void* payload) override;

 private slots:
  void ClickBtnReset();

 private:
  void BuildForm();

  QVBoxLayout* m_mainLayout = nullptr;
  QFrame* m_titleFrame = nullptr;
  QHBoxLayout* m_titleLayout = nullptr;
  QLabel* m_title = nullptr;
  QFrame* m_line = nullptr;
  QFrame* m_buttonFrame = nullptr;
  QVBoxLayout* m_buttonLayout = nullptr;
  GrayTextButton* m_reset;
  AdjustJawJumpWidget* m_rows;
  MoveArchFB* m_moveArchFB;
};

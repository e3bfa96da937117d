#pragma once

#include <QWidget>

#include "core/Subject.h"

class AdjustMovementStepWidget;
class AdjustRotationWidget;
class AdjustTranslationWidget;
class MoveToothFB;
class PlainTextEdit;
class QFrame;
class QLabel;
class QVBoxLayout;

// The design stage's move-tooth panel: the tooth block's selection, a hint on
// group moves, and the rows that move the selected tooth by numbers and set
// the move steps. Follows the block's message 0 and nothing else.
class MoveToothWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit MoveToothWidget(QWidget* parent = nullptr);
  ~MoveToothWidget() override;

  void Update(const SubjectContent& content, void* payload) override;

 signals:
  void UpdateMovementTable(int toothId);

 private:
  void BuildForm();

  QVBoxLayout* m_mainLayout = nullptr;
  QFrame* m_titleFrame = nullptr;
  QVBoxLayout* m_titleLayout = nullptr;
  QLabel* m_selectTooth = nullptr;
  AdjustTranslationWidget* m_translation;
  AdjustRotationWidget* m_rotation;
  AdjustMovementStepWidget* m_steps;
  PlainTextEdit* m_hint;
  MoveToothFB* m_moveToothFB;
};

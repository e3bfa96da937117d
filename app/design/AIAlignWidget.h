#pragma once

#include <QWidget>

#include "design/AiAlignSubWidget.h"

class AIDentalArchWidget;
class DentalArchFB;
class GrindGumButton;
class QLabel;
class QVBoxLayout;
class StandardDentalArchWidget;

// The earlier arch-form layout: an AI button (personal arch with a gap
// policy) and a standard-arch button, each with its popup, over either the
// segment locks or the expand/shrink pair. No window creates it; the AI
// alignment panel took its place.
class AIAlignWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AIAlignWidget(QWidget* parent = nullptr);
  ~AIAlignWidget() override;
  // 0 upper, 1 lower, 2 both; any other value keeps the title.
  void SetTitle(int jaw);

  GrindGumButton* AIButton() const { return m_aiButton; }
  GrindGumButton* StandardButton() const { return m_standardButton; }
  AIDentalArchWidget* Lockers() const { return m_lockers; }
  StandardDentalArchWidget* ExpandShrink() const { return m_expandShrink; }
  // The widget in the lower area: the locks or the expand/shrink pair.
  QWidget* LowerWidget() const { return m_lowerWidget; }

 public slots:
  void ClickAIAlignButton(bool checked);
  void ClickStandardDentalArchButton(bool checked);
  void SelectStandardArchTpye(StandardArchType type);
  void SelectAIArchTpye(AIArchType type);
  void onAIDentalArchLockStatusChange(int lockerNum, bool lockerStatus);

 private:
  void ShowLowerWidget(QWidget* widget);

  QLabel* m_title = nullptr;
  GrindGumButton* m_aiButton = nullptr;
  GrindGumButton* m_standardButton = nullptr;
  AIDentalArchWidget* m_lockers = nullptr;
  StandardDentalArchWidget* m_expandShrink = nullptr;
  QVBoxLayout* m_lowerArea = nullptr;
  QWidget* m_lowerWidget = nullptr;
  bool m_isUpper = true;
  DentalArchFB* m_block = nullptr;
};

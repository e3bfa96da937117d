#pragma once

#include <QWidget>

#include "design/AiAlignSubWidget.h"

// The gap popup of the AI panel: keep or close the gaps of the personal arch.
class NewAiDentalArchMenu : public QWidget {
  Q_OBJECT

 public:
  explicit NewAiDentalArchMenu(QWidget* parent = nullptr);

 signals:
  void SelectAIArchTpye(AI_ARCHTYPE type);
};

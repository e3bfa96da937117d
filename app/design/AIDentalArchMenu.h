#pragma once

#include <QWidget>

#include "design/AiAlignSubWidget.h"

// Popup of the earlier arch-form layout: keep or close the gaps of the
// personal arch.
class AIDentalArchMenu : public QWidget {
  Q_OBJECT

 public:
  explicit AIDentalArchMenu(bool isUpper = true, QWidget* parent = nullptr);

 signals:
  void SelectAIArchTpye(AIArchType type);
};

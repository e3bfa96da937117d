#pragma once

#include <QWidget>

#include "design/AiAlignSubWidget.h"

// Popup of the earlier arch-form layout: the three standard arch forms.
class StandardDentalArchMenu : public QWidget {
  Q_OBJECT

 public:
  explicit StandardDentalArchMenu(bool isUpper = true, QWidget* parent = nullptr);

 signals:
  void SelectStandardArchTpye(StandardArchType type);
};

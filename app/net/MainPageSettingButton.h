#pragma once

#include "net/MainPageButton.h"

// The settings button of the home page: the home card with plain fills.
class MainPageSettingButton : public MainPageButton {
 public:
  MainPageSettingButton(const QString& title, const QString& description, const QString& iconPath);
};

#pragma once

#include <QString>
#include <QWidget>
#include "PanelTrace.h"

// Demonstration-animation window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are recorded with PanelTrace.
class AutoPlayIntro : public QWidget {
  Q_OBJECT

 public:
  explicit AutoPlayIntro(QWidget* parent = nullptr) : QWidget(parent) {}
  void onOperateVideoPlay(QString playFileName) { PanelTrace("AutoPlayIntro::onOperateVideoPlay", playFileName); }
};

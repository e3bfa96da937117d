#pragma once

#include <QString>
#include <QWidget>
#include "WorkbenchLog.h"

// Demonstration-animation window.
// Placeholder: only the members the workbench window uses; the real work
// comes with its own subsystem. Calls are logged and do nothing yet.
class AutoPlayIntro : public QWidget {
  Q_OBJECT

 public:
  explicit AutoPlayIntro(QWidget* parent = nullptr) : QWidget(parent) {}
  void onOperateVideoPlay(QString playFileName) {
    qCInfo(lcPlaceholder, "AutoPlayIntro::onOperateVideoPlay does nothing yet");
  }
};

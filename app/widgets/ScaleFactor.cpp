#include "widgets/ScaleFactor.h"

#include <QString>
#include <QtGlobal>

double GetScaleFactor() {
  const QString text = qEnvironmentVariable("QT_SCALE_FACTOR");
  if (text.isEmpty()) return 1.0;
  return text.toDouble();
}

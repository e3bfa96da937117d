/*
 * Turns the primary display's size in units and in pixels into one factor and hands it on through
 * the environment. Qt reads QT_SCALE_FACTOR when the application object is created, so
 * SetScaleFactorFromScreen() has to run before that to scale the windows.
 */
#include "widgets/ScaleFactor.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>

#include "platform/DisplayMetrics.h"

double GetScaleFactor() {
  const QString text = qEnvironmentVariable("QT_SCALE_FACTOR");
  if (text.isEmpty()) return 1.0;
  return text.toDouble();
}

double ScaleFactorFor(int width, int height, int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 1920 || width <= 0 || height <= 0) return 1.0;
  double factor = std::min(double(pixelHeight) / height, double(pixelWidth) / width);
  // With 3840 x 2160 pixels, 1920 x 1080 units give 2.0, 2560 x 1440 units give 1.5, and 3200 x
  // 1800 units give 1.2, which is below both steps and stays as it is.
  if (pixelWidth >= 3840) {
    if (factor >= 1.75) {
      factor = 2.0;
    } else if (factor >= 1.25) {
      factor = 1.5;
    }
  }
  return factor;
}

QString ScaleFactorText(double factor) { return QString::number(factor, 'f', 2); }

void SetScaleFactorFromScreen() {
  molvra::platform::DisplayMetrics metrics;
  double factor = 1.0;
  if (molvra::platform::ReadPrimaryDisplayMetrics(metrics)) {
    factor = ScaleFactorFor(metrics.width, metrics.height, metrics.pixelWidth, metrics.pixelHeight);
  }
  qputenv("QT_SCALE_FACTOR", ScaleFactorText(factor).toLatin1());
}

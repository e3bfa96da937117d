#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QStringList>

#include "widgets/MolvraButton.h"

// One cell of the finish chart: the tooth's FDI number over a background
// that tells its state (1 implant, 2 crown, 3 bridge, 4 missing, 5 pulled
// out, 6 ordinary), an icon for missing and pulled-out teeth and a tag for
// the restorations. Hovering strengthens the background. It paints only;
// a click does nothing.
class ToothStateButton : public MolvraButton {
  Q_OBJECT

 public:
  explicit ToothStateButton(int fdi, QWidget* parent = nullptr);

  int GetToothFDI() const { return m_fdi; }
  void SetToothState(int state);
  int GetToothState() const { return m_state; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_state = 6;
  QFont m_numberFont;
  QFont m_tagFont;
  QPen m_numberPen;
  QPen m_highlightPen;
  QPen m_tagPen;
  QColor m_ordinaryHover;
  QColor m_extractHover;
  QColor m_extract;
  QColor m_restoredHover;
  QColor m_missing;
  QColor m_restored;
  QPixmap m_missingIcon;
  QPixmap m_extractIcon;
  int m_fdi;
  double m_scaleFactor;
  QStringList m_tags;  // implant, crown, bridge
};

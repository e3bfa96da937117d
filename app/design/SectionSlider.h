#pragma once

#include <QSlider>

// The horizontal slider of the section panel (320 x 22 by its size hints).
class SectionSlider : public QSlider {
  Q_OBJECT

 public:
  explicit SectionSlider(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

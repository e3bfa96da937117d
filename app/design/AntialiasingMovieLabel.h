#pragma once

#include <QLabel>

// A movie label that scales each frame smoothly to its size.
class AntialiasingMovieLabel : public QLabel {
  Q_OBJECT

 public:
  explicit AntialiasingMovieLabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include <QPushButton>

// Link-style button of the operation-video row ("demostration" / "操作视频").
class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(QWidget* parent = nullptr);
};

#pragma once

#include <QCheckBox>

// An on/off switch drawn by its style sheet alone.
class StatusCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit StatusCheckBox(QWidget* parent = nullptr);
};

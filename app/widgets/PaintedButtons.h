#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>

#include "widgets/MolvraButton.h"

// Light button with a 24-pixel icon and a left-aligned text (180 x 40).
class PatientInfoButton : public MolvraButton {
  Q_OBJECT

 public:
  PatientInfoButton(const QString& text, const QString& iconPath, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QBrush normal_;
  QBrush hovered_;
  QBrush pressed_;
  QPixmap icon_;
  QFont font_;
  QPen textPen_;
};

// Checkable dark-panel button with a 32-pixel icon above its text.
class GrindGumButton : public MolvraButton {
  Q_OBJECT

 public:
  GrindGumButton(const QString& text, const QString& iconPath, QWidget* parent = nullptr);

  void SetIcon(const QString& iconPath);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QBrush normal_;
  QBrush hovered_;
  QBrush checkedOrPressed_;
  QPen textPen_;
  QFont font_;
  QPixmap icon_;
};

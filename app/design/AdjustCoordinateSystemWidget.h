#pragma once

#include <QWidget>

class AdjustRotationXYZWidget;
class AdjustTranslationXYZWidget;
class MolvraLabel;
class MolvraSpinBox;
class QVBoxLayout;

// Content of the coordinate window: the frame's translation rows over its
// rotation rows, and a bottom row of a caption and a spin box that nothing
// reads yet.
class AdjustCoordinateSystemWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustCoordinateSystemWidget(QWidget* parent = nullptr);

 private:
  AdjustTranslationXYZWidget* m_translation;
  AdjustRotationXYZWidget* m_rotation;
  QVBoxLayout* m_layout;
  MolvraLabel* m_caption;
  MolvraSpinBox* m_spinBox;
};

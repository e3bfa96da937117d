#pragma once

#include <QPixmap>
#include <QWidget>

class ImageShowLabel;
class QSlider;

// The avatar crop form: the picture scaled to 400 px wide under a round,
// square crop box, a zoom slider with two buttons and the save button.
class ModifyImageWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ModifyImageWidget(QWidget* parent = nullptr);

  // False, and the form unchanged, for a file that is not a usable picture.
  bool SetImage(const QString& path);
  QPixmap GetCroppedPixmap() const;
  ImageShowLabel* GetImageLabel() const { return m_imageUser; }

 signals:
  void triggerOnSaved();

 public slots:
  void onImageZoom(int value);

 private:
  void StepZoom(int step);

  ImageShowLabel* m_imageUser;
  QSlider* m_sliderZoom;
  QPixmap m_pixmap;
  int m_zoom = 100;
};

#pragma once

#include <QLabel>
#include <QPixmap>

class CropBox;

// A picture with a crop box over it; outside the box the picture is dimmed.
// Label coordinates are picture coordinates.
class ImageShowLabel : public QLabel {
 public:
  explicit ImageShowLabel(QWidget* parent = nullptr);

  void SetImage(const QPixmap& pixmap);
  QPixmap GetCroppedPixmap() const;
  void SetCropMode(int mode);
  void SetCropRatioMode(int mode);
  // width x height when fixed, else 100 x 100; a box reaching past the label
  // goes to the top-left corner (it is not shrunk).
  void SetCropBoxSize(int width, int height, bool fixed);

  CropBox* GetCropBox() const { return m_cropBox; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_pixmap;
  CropBox* m_cropBox;
};

/*
 * Shows a picture with a crop box whose size follows a zoom slider and two step buttons.
 * SetImage() scales the picture to the display width and fits the label and the form to it. Saving
 * only emits triggerOnSaved; the cropped picture is then fetched through GetCroppedPixmap().
 */
#include "net/ModifyImageWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "net/ImageShowLabel.h"
#include "net/PictureLoader.h"

namespace {

// The selectors go by object name, so the names set in the constructor must match them or the
// rules stop applying.
const char kStyle[] =
    "QWidget#ModifyImageWidgetClass{background-color:#F4F4F4;}"
    "QPushButton#btnZoomOut,QPushButton#btnZoomIn{border:none;background:transparent;}"
    "QSlider#sliderZoom{min-height:16px;}"
    "QSlider#sliderZoom::groove:horizontal{height:4px;background:rgb(43, 52, 60);}"
    "QSlider#sliderZoom::sub-page:horizontal{background:rgb(65, 134, 170);}"
    "QSlider#sliderZoom::add-page:horizontal{background:rgb(43, 52, 60);}"
    "QSlider#sliderZoom::handle:horizontal{width:14px;margin:-5px 0;image:url(:/images/ico_slider_handle.svg);}"
    "QPushButton#btnSaveImage{background-color:#4186AA;border:none;border-radius:8px;color:#FFFFFF;"
    "font-size:16px;}"
    "QPushButton#btnSaveImage:hover{background-color:#366F8D;}"
    "QPushButton#btnSaveImage:pressed{background-color:#2F627C;}";

}  // namespace

ModifyImageWidget::ModifyImageWidget(QWidget* parent)
    : QWidget(parent), m_imageUser(new ImageShowLabel(this)), m_sliderZoom(new QSlider(Qt::Horizontal, this)) {
  setObjectName("ModifyImageWidgetClass");
  // Without this attribute a QWidget subclass does not paint the background colour from its style
  // sheet.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(kStyle);
  resize(480, 650);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(40, 12, 40, 32);
  column->setSpacing(24);
  m_imageUser->setObjectName("imageUser");
  m_imageUser->setMinimumSize(400, 200);
  m_imageUser->setMaximumSize(480, 740);
  column->addWidget(m_imageUser);
  column->addStretch();
  auto* row = new QHBoxLayout();
  row->setSpacing(16);
  auto* zoomOut = new QPushButton(this);
  zoomOut->setObjectName("btnZoomOut");
  zoomOut->setFixedSize(16, 16);
  zoomOut->setIcon(QIcon(":/images/ico_zoom_out_bg.png"));
  auto* zoomIn = new QPushButton(this);
  zoomIn->setObjectName("btnZoomIn");
  zoomIn->setFixedSize(16, 16);
  zoomIn->setIcon(QIcon(":/images/ico_zoom_in_bg.png"));
  m_sliderZoom->setObjectName("sliderZoom");
  // The same limits as the clamp in StepZoom(); change both together. The single step equals the
  // step of the two buttons.
  m_sliderZoom->setRange(100, 400);
  m_sliderZoom->setSingleStep(10);
  auto* save = new QPushButton(tr("保存头像"), this);
  save->setObjectName("btnSaveImage");
  save->setFixedSize(96, 40);
  row->addWidget(zoomOut);
  row->addWidget(m_sliderZoom, 1);
  row->addWidget(zoomIn);
  row->addWidget(save);
  column->addLayout(row);

  m_imageUser->SetCropMode(1);
  m_imageUser->SetCropRatioMode(1);
  connect(m_sliderZoom, &QSlider::valueChanged, this, &ModifyImageWidget::onImageZoom);
  connect(zoomOut, &QPushButton::clicked, this, [this] { StepZoom(-10); });
  connect(zoomIn, &QPushButton::clicked, this, [this] { StepZoom(10); });
  connect(save, &QPushButton::clicked, this, &ModifyImageWidget::triggerOnSaved);
}

bool ModifyImageWidget::SetImage(const QString& path) {
  QImage image;
  // The display size divides by the width: only a real picture goes on.
  if (!PictureLoader::LoadFromFile(path, &image)) return false;
  // The display width is 400: an 800 x 600 picture becomes 400 x 300.
  m_pixmap = QPixmap::fromImage(image).scaled(400, static_cast<int>(qint64(image.height()) * 400 / image.width()),
                                              Qt::KeepAspectRatio, Qt::FastTransformation);
  m_imageUser->SetImage(m_pixmap);
  // Keeps the label between 400 x 200 and 480 x 740. A 1000 x 200 picture scales to 400 x 80 and
  // gets a 400 x 200 label; one of 400 x 1000 gets 400 x 740.
  m_imageUser->setFixedSize(m_pixmap.size().expandedTo(QSize(400, 200)).boundedTo(QSize(480, 740)));
  adjustSize();
  return true;
}

QPixmap ModifyImageWidget::GetCroppedPixmap() const { return m_imageUser->GetCroppedPixmap(); }

// The same value serves as width and height, which keeps the crop box square.
void ModifyImageWidget::onImageZoom(int value) { m_imageUser->SetCropBoxSize(value, value, true); }

void ModifyImageWidget::StepZoom(int step) {
  // Steps stop at the limits: from 400 a step of 10 stays at 400, from 100 a step of -10 stays at
  // 100.
  m_zoom = std::clamp(m_zoom + step, 100, 400);
  // setValue() emits valueChanged only if the slider moves, so the crop box is also set directly
  // below.
  m_sliderZoom->setValue(m_zoom);
  m_imageUser->SetCropBoxSize(m_zoom, m_zoom, true);
}

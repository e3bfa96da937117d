/*
 * Connects a slider with the teeth-profile block in both directions: slider changes go to the
 * block, and the Update methods copy screen measures to the block or the block's range and
 * position to the slider. Without the block these calls do nothing.
 */
#include "design/SectionWidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "WorkbenchMessageBox.h"
#include "arch/TeethProfileFB.h"
#include "core/FunctionBlockManager.h"
#include "design/SectionSlider.h"

namespace {
int ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}
}  // namespace

SectionWidget::SectionWidget(QWidget* parent, FunctionBlockManager* blocks) : QWidget(parent) {
  FunctionBlockManager* manager = blocks ? blocks : FunctionBlockManager::GetInstance();
  m_profile = dynamic_cast<TeethProfileFB*>(manager->GetFunctionBlock(FB_TEETH_PROFILE));
  m_slider = new SectionSlider(this);
  m_hint = new QLabel(WorkbenchText("drag to adjust section trajectory (scale represents tooth center coordinates)",
                                    "可拖拽调整切面轨迹（刻度为上下牙中心切面坐标）"),
                      this);
  m_hint->setStyleSheet("QLabel{font-size:12px;color:#4D545A;font-weight:300;}");
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(15);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_slider);
  layout->addWidget(m_hint);
  // Without tracking, Qt delivers moves only while a button is held, and plain hovering would not
  // reach mouseMoveEvent.
  setMouseTracking(true);
  connect(m_slider, &SectionSlider::valueChanged, this, &SectionWidget::SectionSliderValueChanged);
}

void SectionWidget::SectionSliderValueChanged(int value) {
  if (m_profile) m_profile->OnSliderClick(value);
}

void SectionWidget::UpdateRightWidthPercent() {
  const int width = ScreenWidth();
  // A width of 0 means there is no primary screen; returning here avoids dividing by it. On a 1920
  // px screen the share is 320 / 1920, about 0.167.
  if (!m_profile || width <= 0) return;
  const float share = 320.0f / static_cast<float>(width);
  m_profile->SetWindowRightWidthPercent(static_cast<double>(share));
}

void SectionWidget::UpdateWindowWidth() {
  if (m_profile) m_profile->SetWindowWidth(ScreenWidth());
}

// Call this before UpdateSliderValue, since the slider clamps to its range: with a maximum of 99,
// a value of 150 would become 99. Lowering the maximum below the current value also moves the
// slider, and so the cut.
void SectionWidget::UpdateSliderMaximum() {
  if (m_profile) m_slider->setMaximum(m_profile->GetSliderMaxValue());
}

void SectionWidget::UpdateSliderValue() {
  if (m_profile) m_slider->setValue(m_profile->GetSliderValue());
}

void SectionWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

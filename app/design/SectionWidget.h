#pragma once

#include <QWidget>

class FunctionBlockManager;
class QLabel;
class SectionSlider;
class TeethProfileFB;

// The section panel: a slider that moves the profile block's cut along the
// arch, and a hint below it. Mouse moves stop here, so the 3-D view behind
// it does not react to them.
class SectionWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SectionWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  // The right-hand view's share: 320 over the primary screen's width, in
  // single precision as the profile block has always received it.
  void UpdateRightWidthPercent();
  void UpdateWindowWidth();
  void UpdateSliderMaximum();
  // A value that differs from the slider's moves the cut like a drag.
  void UpdateSliderValue();

  SectionSlider* Slider() const { return m_slider; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private slots:
  void SectionSliderValueChanged(int value);

 private:
  SectionSlider* m_slider;
  QLabel* m_hint;
  TeethProfileFB* m_profile = nullptr;
};

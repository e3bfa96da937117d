#pragma once

#include <QString>
#include <QWidget>

#include "prepare/PolishingType.h"

class GrindGumButton;
class LineEdit;
class OperateVideoWidget;
class PlainTextEdit;
class QButtonGroup;
class QFrame;
class Slider;

// Side panel of the gum-smoothing tool: the brush mode (raise, lower,
// smooth), its size and strength. Building it sends nothing, so the repair
// block keeps its own brush until the user changes something; the values
// stay while the panel is hidden.
class GrindGumWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GrindGumWidget(QWidget* parent = nullptr);

 signals:
  void smoothnessControled(PolishingType type);
  void grindSizeChanged(int size);
  void grindPowerChanged(int strength);
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();
  void onRiseButtonClick();
  void onDropButtonClick();
  void onSmoothButtonClick();
  void onGrindSizeChange(int size);
  void onGrindPowerChange(int strength);

 private:
  void BuildTitleSection(QFrame* frame);
  void BuildMethodSection(QFrame* frame);
  void BuildAdjustSection(QFrame* frame);
  void Connect();

  OperateVideoWidget* m_videoLink = nullptr;
  PlainTextEdit* m_describe = nullptr;
  Slider* m_sizeSlider = nullptr;
  Slider* m_powerSlider = nullptr;
  GrindGumButton* m_btnRise = nullptr;
  GrindGumButton* m_btnDrop = nullptr;
  GrindGumButton* m_btnSmooth = nullptr;
  QButtonGroup* m_modes = nullptr;
  LineEdit* m_sizeBox = nullptr;
  LineEdit* m_powerBox = nullptr;
};

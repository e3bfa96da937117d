#pragma once

#include <QWidget>

#include "core/Subject.h"
#include "design/AiAlignSubWidget.h"

class QLabel;

// Sums up the alignment parameters before the alignment runs: overbite,
// overjet and the two midline offsets, kept current by the parameter
// block's messages, with the buttons to the three panels that change them.
class AiDentalArchSettingWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit AiDentalArchSettingWidget(QWidget* parent = nullptr);
  ~AiDentalArchSettingWidget() override;
  void UpdateParameterInfo();
  void Update(const SubjectContent& content, void* payload) override;

 signals:
  void triggerOnDentalArchSettingQuit(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnMiddleLineAdjustWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnSetPositionWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnIPRValueWidgetOpened(AI_ALIGN_SUB_WIDGET subWidget);

 private slots:
  void onQuitBtnClick();
  void onMidLineAdjustBtnClick();
  void onSetPositionBtnClick();
  void onAligningBtnClick();

 private:
  void ShowOverjetOverbite(double overjet, double overbite);
  void ShowMidLines(double upper, double lower);

  QLabel* m_upperMidLine = nullptr;
  QLabel* m_lowerMidLine = nullptr;
  QLabel* m_overbite = nullptr;
  QLabel* m_coverage = nullptr;
};

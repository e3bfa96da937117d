#pragma once

#include <QWidget>

#include "core/Subject.h"
#include "design/AiAlignSubWidget.h"

class QLineEdit;

// Shows the overbite and overjet of the central incisors while the user
// moves them by hand; alignment-parameter block messages keep both current.
class CoveringPositionWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit CoveringPositionWidget(QWidget* parent = nullptr);
  ~CoveringPositionWidget() override;
  // The overjet comes first, against the order of the name.
  void SetOverbiteOverjet(double overjet, double overbite);
  void Update(const SubjectContent& content, void* payload) override;

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);

 private slots:
  void onCancelButtonClick();

 private:
  QLineEdit* m_overbite = nullptr;
  QLineEdit* m_coverage = nullptr;
};

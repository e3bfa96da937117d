#pragma once

#include <QWidget>

#include "design/AiAlignSubWidget.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class AlignCollisionFB;

// The IPR and gap side panel of AI alignment: every IPR or every gap taken
// back at once, the label points hidden or shown, and whether a contact
// change moves the anterior or the posterior teeth. It drives the alignment
// collision block, looked up anew for every action.
class IPRSettingWidget : public QWidget {
  Q_OBJECT

 public:
  explicit IPRSettingWidget(QWidget* parent = nullptr);

  // The anterior switch decides the block's moving side; the posterior one follows.
  void ApplyMovementOption();

  QCheckBox* HideSwitch() const { return m_hideSwitch; }
  QCheckBox* AnteriorSwitch() const { return m_anteriorSwitch; }
  QCheckBox* PosteriorSwitch() const { return m_posteriorSwitch; }

 signals:
  void triggerOnCancelSetting(AI_ALIGN_SUB_WIDGET subWidget);
  void triggerOnCompleteSetting(AI_ALIGN_SUB_WIDGET subWidget);

 private slots:
  void onCancelButtonClick();
  void onNoIPRButtonClick();
  void onNoGapButtonClick();
  void onHiddenCbxChange();
  void onMovementOfMolarsCbxChange();
  // Declared with the panel's slots; nothing is connected to them.
  void onCompleteButtonClick() {}
  void onAutoAdjustButtonClick() {}

 private:
  static AlignCollisionFB* Block();
  static QFrame* Line(const QString& name);

  QCheckBox* m_hideSwitch = nullptr;
  QCheckBox* m_anteriorSwitch = nullptr;
  QCheckBox* m_posteriorSwitch = nullptr;
};

#pragma once

#include <QWidget>

#include "design/AiAlignSubWidget.h"

class AIDentalArchWidget;
class AiAlignCheckBox;
class DentalArchFB;
class LabelWithIcon;
class MolvraComboBox;
class QPushButton;

// The AI alignment side panel: arch form or gap policy, arch width, the arch
// display and editing switches and the segment locks. Everything goes
// straight to the dental-arch block; the panel keeps no design state.
class NewAiAlignWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NewAiAlignWidget(QWidget* parent = nullptr);
  void ResetArchTypeSelection();
  void ResetDentalArchLockers();
  // Runs the gap popup under the AI button until a choice or a dismissal.
  void ShowGapMenu();

  MolvraComboBox* ArchFormCombo() const { return m_archForm; }
  AiAlignCheckBox* ArchLineSwitch() const { return m_archLine; }
  AiAlignCheckBox* SectionViewSwitch() const { return m_sectionView; }
  AiAlignCheckBox* FollowUpSwitch() const { return m_followUp; }
  AiAlignCheckBox* SymmetricalSwitch() const { return m_symmetrical; }
  AiAlignCheckBox* AutoMatchSwitch() const { return m_autoMatch; }
  LabelWithIcon* ArchLineEye() const { return m_archLineEye; }
  LabelWithIcon* SectionViewEye() const { return m_sectionViewEye; }
  AIDentalArchWidget* Lockers() const { return m_lockers; }

 signals:
  void tirggerOnDentalArchSettingWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);
  void tirggerOnIPRSettingWidgetOpen(AI_ALIGN_SUB_WIDGET subWidget);

 private slots:
  void onDentalArchSettingBtnClick();
  void onIPRSettingBtnClick();
  void onAiDentalArchGapStatusSelected(AI_ARCHTYPE type);
  void onAIDentalArchLockStatusChange(int lockerNum, bool lockerStatus);
  void onDentalArchLineStatusCbxChange();
  void onSectionViewStatusCbxChange();
  void onAutoMatchStatusCbxChange();
  void onFollowUpStatusCbxChange();
  void onSymmetricalAdjustStatusCbxChange();
  void onSelectStandardArchTpye();
  void onExpandDentalArchClick();
  void onShrinkDentalArchClick();

 private:
  static DentalArchFB* Block();

  QPushButton* m_aiAlign = nullptr;
  MolvraComboBox* m_archForm = nullptr;
  AiAlignCheckBox* m_archLine = nullptr;
  AiAlignCheckBox* m_sectionView = nullptr;
  AiAlignCheckBox* m_followUp = nullptr;
  AiAlignCheckBox* m_symmetrical = nullptr;
  AiAlignCheckBox* m_autoMatch = nullptr;
  LabelWithIcon* m_archLineEye = nullptr;
  LabelWithIcon* m_sectionViewEye = nullptr;
  AIDentalArchWidget* m_lockers = nullptr;
};

#pragma once

#include <QString>
#include <QWidget>

#include "core/Subject.h"
#include "core/ToothID.h"

class AbstractFunctionBlock;
class AdjustStepBasedOnStepWidget;
class AdjustStepBasedOnValueWidget;
class BlueTextButton;
class GrayTextButton;
class MolvraComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TreatmentPlanFB;
class TreatmentStepAdjustRotationWidget;
class TreatmentStepAdjustTranslationWidget;
struct SingleToothMoveInfo;

// The step design panel: while a node of a jaw's plan is added or edited, a
// selected tooth fills the "since previous node", "current" and "target"
// rows; the user types moves, picks how the node's stage count is found
// (paces or total steps) and saves, cancels or sends the tooth to its target.
class TreatmentStepWidget : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit TreatmentStepWidget(QWidget* parent = nullptr);
  // The blocks are library statics that outlive the panel.
  ~TreatmentStepWidget() override;

  void Update(const SubjectContent& content, void* payload) override;

  QString Title() const;
  TreatmentStepAdjustTranslationWidget* TranslationRows() const { return m_translation; }
  TreatmentStepAdjustRotationWidget* RotationRows() const { return m_rotation; }
  AdjustStepBasedOnStepWidget* StepPace() const { return m_stepPace; }
  AdjustStepBasedOnValueWidget* ValuePace() const { return m_valuePace; }
  QWidget* CurrentPace() const { return m_currentPace; }
  MolvraComboBox* PaceMode() const { return m_paceMode; }
  BlueTextButton* SaveButton() const { return m_save; }
  GrayTextButton* CancelButton() const { return m_cancel; }
  QPushButton* MoveToTargetLink() const { return m_moveToTarget; }

 public slots:
  void SendSelectedNode(bool isUpper, int index, int step);
  void SendIsUpper(bool isUpper);
  void SendStep(int step);

 signals:
  void RecaculateNode(bool isUpper, int step);
  void ShowStepAdjustWidget(bool show);

 private slots:
  void ClickBtnSave();
  void ClickBtnCancel();
  void onMoveToTargetButtonClick();
  void ChangePaceMode(int index);

 private:
  void BuildForm();
  void SetTexts();
  ArchType Jaw() const { return m_isUpper ? kUpperArch : kLowerArch; }
  void RefreshTitle();
  void OnToothSelected(const SingleToothMoveInfo& info);
  void ReloadPaces();
  void AskConfirmation(const std::string& title, const std::string& text);
  // Confirms the node with the value input's paces and says so.
  void Confirm();
  static void Note(const QString& title, const QString& text);

  QVBoxLayout* m_mainLayout = nullptr;
  QVBoxLayout* m_paceLayout = nullptr;
  QLabel* m_title = nullptr;
  QLabel* m_paceCaption = nullptr;
  TreatmentStepAdjustTranslationWidget* m_translation;
  TreatmentStepAdjustRotationWidget* m_rotation;
  MolvraComboBox* m_paceMode;
  AdjustStepBasedOnStepWidget* m_stepPace;
  AdjustStepBasedOnValueWidget* m_valuePace;
  QWidget* m_currentPace;
  BlueTextButton* m_save;
  GrayTextButton* m_cancel;
  QPushButton* m_moveToTarget;
  bool m_isUpper = false;
  int m_step = -1;
  int m_nodeIndex = 0;
  int m_tooth = 0;
  TreatmentPlanFB* m_treatmentPlanFB = nullptr;
  AbstractFunctionBlock* m_moveToothFB = nullptr;
};

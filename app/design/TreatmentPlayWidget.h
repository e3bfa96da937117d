/*
 * Declares the widget that ties two jaw timelines to the plan block and the step display. Public
 * slots take requests from outside, private slots mostly answer the bars' signals, and results
 * leave as signals. The shared state is the pair mCurrentStep and mTotalStep, the arch in view,
 * and the bar and jaw a new plan is made for. The static list builders stand apart: they turn plan
 * records into display entries and can be called without an instance.
 */
#pragma once

#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "core/MouthObject.h"
#include "core/ToothID.h"
#include "design/StepDisplayData.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/AutoTreatmentPlanType.h"
#include "plan/CollisionInfo.h"
#include "attachment/IprInfo.h"
#include "plan/TeethMoveInfo.h"
#include "plan/TreatmentPlanFB.h"

class MoveToothFB;
class TreatmentPlayBarWidget;

// The playback strip under the 3-D view: one timeline per jaw on one shared
// stage counter, the plan block showing each stage, key stages added, edited
// and removed from the bars, and new plans made under a proposed name.
class TreatmentPlayWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TreatmentPlayWidget(QWidget* parent = nullptr);
  ~TreatmentPlayWidget() override;

  // Not a plain getter: it also closes the step display if that is open.
  QString GetSchemeName();
  void ClearNodeSelection();
  void ShowAllArchesAndReset();
  void StopPlayback();

  TreatmentPlayBarWidget* UpperBar() const { return mUpperBar; }
  TreatmentPlayBarWidget* LowerBar() const { return mLowerBar; }
  int GetCurrentStep() const { return mCurrentStep; }
  int GetTotalStep() const { return mTotalStep; }
  // Follows the timer alone, so stepping with MoveToNext by hand does not make it true.
  bool IsPlaying() const { return mPlayTimer->isActive(); }
  int PlayInterval() const { return mPlayTimer->interval(); }

  // The step display's lists, built from the plan block's records without
  // any state of their own.
  static void MergeAttachmentInfo(QVector<StepDisplayAttachmentInfo>& attachmentInfoList, int step, int fdi,
                                  StepDisplayAttachmentType type);
  static QVector<StepDisplayAttachmentInfo> GetStepDisplayAttachmentInfoList(AttachmentInfoForUI attachmentInfo);
  // The list parameters are copies, so the caller's lists stay unchanged and the result is the
  // returned list; MergeAttachmentInfo, in contrast, takes its list by reference and can change it
  // in place.
  static QVector<StepDisplayAttachmentInfo> GetAttachmentInfoListByType(
      QVector<StepDisplayAttachmentInfo> attachmentInfoList, StepDisplayAttachmentType type);
  static QVector<StepDisplayAttachmentInfo> GetExchangeAttachmentInfoList(
      QVector<StepDisplayAttachmentInfo> addAttachmentInfoList,
      QVector<StepDisplayAttachmentInfo> removeAttachmentInfoList);
  static QVector<StepDisplayAttachmentInfo> GetAttachmentInfoList(
      QVector<StepDisplayAttachmentInfo> srcAttachmentInfoList,
      QVector<StepDisplayAttachmentInfo> exchangeAttachmentInfoList);
  static QVector<StepDisplayIPRInfo> GetIPRInfoList(IprInfo IprInfo);
  static QVector<StepDisplayCollisionInfo> GetCollisionInfoList(CollisionInfo collisionInfo);
  static QVector<int> GetMissingToothInfoList(TeethInfoForPullout pulloutInfo);
  static QVector<int> GetUnmovableToothInfoList(TeethInfoForPullout pulloutInfo);
  static QVector<StepDisplayNodeInfo> GetToothMoveInfoList(TeethMoveInfo toothMoveInfo);

 signals:
  void ShowStepAdjustWidget(bool show);
  void SendSelectedNode(bool isUpper, int index, int step);
  void SendIsUpper(bool isUpper);
  // Sent for each stage shown, and also by AddNode, where it carries the requested stage without
  // moving the view.
  void SendStep(int step);
  void UpdateMovementTable(int toothId);
  void updateSchemeList();
  void ShowSchemeSelectionDialog(bool isUpper);
  void ShowMineProgressDialog();
  void HideMineProgressDialog();
  void clearBtnTreatmentAddNode();
  void schemeLoaded();
  // No proof that the counter moved: ResetWidget and OnSwitchStep send it without changing
  // mCurrentStep.
  void TriggerStepUpdated(ArchType type, int currentStep);
  // ResetWidget sends (0, 0); CreatePlan and UpdateScheme send the stage counts of the two plans.
  void TotalStepInit(int upperTotalStep, int lowerTotalStep);
  void triggerOnLastStep(int step);
  // The play clock stopped: the last stage was passed, or it was told to.
  void PlaybackStopped();

 public slots:
  void RecaculateNode(bool isUpper, int step);
  void UpdateArchVisible(ArchType type);
  // Only proposes a name and keeps it here; the plan block receives it when CreatePlan runs.
  void SetSchemeName();
  void UpdateScheme(bool readOnly = false);
  void ResetWidget();
  void CreateDefaultScheme();
  void AutoGenerateScheme(AutoTreatmentPlanType type);
  int MoveToNext();
  void ExportVideoAutoPlay(int playSecond, int startStep);
  void StopPlay();

 private slots:
  void onCurrentStepMove(int step);
  void OnSwitchStep(int step, ArchType operateArch);
  void CreateScheme();
  void AddNode(int step);
  void ShowDisplayStepWidget(bool show);
  void RemoveNode(int index);
  void SelectedNode(int index, int step);
  void EditNode(int index);
  void StartPlay();
  void UpdateDisplayWidget(bool isUpper);
  void OnPlayTick();
  void OnTotalStep(int totalStep, bool toFinal);
  void OnTargetStep();

 private:
  TreatmentPlanFB* Plan();
  TreatmentPlayBarWidget* SenderBar() const;
  static ArchType JawOf(const TreatmentPlayBarWidget* bar);
  // Both ends belong to the range: stage 0 is the start, so a mTotalStep of 20 allows 21
  // positions.
  bool InRange(int step) const { return step >= 0 && step <= mTotalStep; }
  void GoToStep(int step, ArchType jaw);
  void HandNodes(TreatmentPlayBarWidget* bar, ArchType jaw);
  void CreatePlan(bool automatic, AutoTreatmentPlanType type);
  void StopClock();
  // Fills the step display with the plan's events of the jaw.
  void UpdateStepDisplay(bool isUpper);

  TreatmentPlayBarWidget* mUpperBar = nullptr;
  TreatmentPlayBarWidget* mLowerBar = nullptr;
  QVBoxLayout* mLayout = nullptr;
  // Null until the registry holds the block; read it through Plan(), which repeats the lookup.
  TreatmentPlanFB* mTreatmentPlanFB = nullptr;
  MoveToothFB* mMoveToothFB = nullptr;
  QString mSchemeName;
  // The jaw CreatePlan works on, upper at first.
  bool mIsUpper = true;
  // Null until a create button or CreatePlan sets it. It has to agree with mIsUpper, since
  // CreatePlan builds the plan for that jaw but updates this bar.
  TreatmentPlayBarWidget* mCurrentBar = nullptr;
  // Decides which bars are visible and which jaw is named when the clock moves the stage.
  ArchType mOperateArch = kBothArch;
  QTimer* mPlayTimer = nullptr;
  std::vector<FileInfoToUI> mPlanList;
  // The limit for both jaws, so it can exceed the length of one jaw's plan; ask the bar or the
  // plan block for a jaw's own count.
  int mTotalStep = 1;
  // Written by GoToStep, and by StartPlay and ExportVideoAutoPlay, which set the starting point
  // before that stage is shown.
  int mCurrentStep = 0;
  // While true, the next MoveToNext shows mCurrentStep itself instead of the stage after it.
  bool mResumeCurrent = false;
};

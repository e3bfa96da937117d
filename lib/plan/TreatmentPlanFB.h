#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/ToothID.h"

class AttachmentObject;
class TreatmentPlanObject;

// One call the attachment and IPR blocks made on the plan: which operation,
// its tooth or jaw (-1 for none), its flag and its attachment.
enum class PlanCall {
  RecordAttaStep,
  AutoUpdateTransform,
  SendDeleteAtta,
  SetIsSaveTreatmentFile,
  SaveTreatmentFile,
};

struct PlanCallRecord {
  PlanCall call;
  int value = -1;
  bool flag = false;
  const AttachmentObject* attachment = nullptr;
};

// Registered under its id; its tool comes with its own work.
//
// Placeholder until plans are built: the operations below only log, keep the
// per-jaw step counts, current steps and save flags, and record each call, so
// that a test can set the plan's state and see what was asked of it.
class MOLVRALIB_API TreatmentPlanFB : public AbstractFunctionBlock {
 public:
  TreatmentPlanFB();
  ~TreatmentPlanFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // The jaw's plan, owned by the block; null for any other arch value.
  TreatmentPlanObject* GetTreatmentPlanObject(ArchType arch);

  // Writes the jaw's plan under the file name (empty: the plan's own); either
  // flag also asks for the submission files.
  virtual void SaveTreatment(ArchType arch, std::string fileName, bool submitA, bool submitB);

  // The tooth's newest attachment from the current stage on (1-16 upper,
  // 17-32 lower plan; other ids ignored); true for drops and pastes.
  virtual void RecordAttaStep(ToothID tooth, bool byHand);
  // The attachment's current transforms into its record.
  virtual void AutoUpdateTransform(AttachmentObject* attachment);
  // The attachment leaves its record at the current stage; its jaw's plan is written.
  virtual void SendDeleteAtta(AttachmentObject* attachment);
  virtual void SetIsSaveTreatmentFile(ArchType arch, bool save);
  // Writes each jaw's plan that has stages and is marked, and clears its mark.
  virtual void SaveTreatmentFile();

  // Whether the jaw's plan has stages; for 2 either jaw's.
  bool GetTreatmentIsOpen(ArchType arch) const;
  // The stage on display; -1 without stages and for 2.
  int GetCurrentStep(ArchType arch) const;
  // The step counts; the upper one also tells the observers (id 1, payload
  // int[2] {0, count}).
  int GetStepNumFromUpArch();
  int GetStepNumFromDownArch() const;
  bool GetIsSaveTreatmentFile(ArchType arch) const;

  // The plan's state as a loaded plan would give it.
  void SetStepNum(ArchType arch, int steps);
  void SetCurrentStep(ArchType arch, int step);

  const std::vector<PlanCallRecord>& GetRecordedCalls() const { return m_calls; }
  void ClearRecordedCalls() { m_calls.clear(); }

 private:
  static bool IsJaw(ArchType arch) { return arch == kUpperArch || arch == kLowerArch; }

  std::unique_ptr<TreatmentPlanObject> m_plans[2];
  int m_stepNum[2] = {0, 0};
  int m_currentStep[2] = {0, 0};
  bool m_saveFlag[2] = {false, false};
  std::vector<PlanCallRecord> m_calls;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(TreatmentPlanFB)

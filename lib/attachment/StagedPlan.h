#pragma once

#include <map>

#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class AttachmentObject;
class TreatmentPlanObject;
class vtkTransform;

// What the attachment and IPR blocks ask of the treatment plan block. The plan
// stands above them in the library and implements this; they find it as the
// FB_TREATMENT_PLAN block.
class MOLVRALIB_API StagedPlan {
 public:
  virtual ~StagedPlan() = default;

  virtual bool GetTreatmentIsOpen(ArchType arch) const = 0;
  virtual int GetCurrentStep(ArchType arch) const = 0;
  virtual int GetStepNumFromUpArch() = 0;
  virtual int GetStepNumFromDownArch() const = 0;
  // Null while the jaw has no plan.
  virtual TreatmentPlanObject* GetTreatmentPlanObject(ArchType arch) = 0;
  // False while the jaw has no plan.
  virtual bool IsToothInLastNode(ArchType arch, ToothID tooth) = 0;
  // Stage -> placement of the tooth; empty while the jaw has no plan.
  virtual std::map<int, vtkSmartPointer<vtkTransform>> GetToothStepTransforms(ArchType arch, ToothID tooth) = 0;

  virtual void SetIsSaveTreatmentFile(ArchType arch, bool save) = 0;
  virtual void SaveTreatmentFile() = 0;
  virtual void RecordAttaStep(ToothID tooth, bool byHand) = 0;
  virtual void AutoUpdateTransform(AttachmentObject* attachment) = 0;
  virtual void SendDeleteAtta(AttachmentObject* attachment) = 0;
};

#pragma once

#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class AttachmentObject;

// An attachment as a plan keeps it: on the tooth at stage s when
// installStep <= s < uninstallStep (9999: to the end), with a full copy of
// the attachment so that the stages can put it back.
struct TreatmentAttachmentInfo {
  static constexpr int kToTheEnd = 9999;

  TreatmentAttachmentInfo();

  ToothID toothId = kNoTooth;
  int installStep = 0;
  int uninstallStep = kToTheEnd;  // -1 is read as 9999
  CVector3d adherePoint;
  std::string name;
  int auxValueA = 0;  // carried through the plan file
  int auxValueB = 0;
  vtkSmartPointer<vtkTransform> placementTransform;
  vtkSmartPointer<vtkTransform> editTransform;
  vtkSmartPointer<vtkPolyData> shape;
  CVector3d auxPointA;
  CVector3d auxPointB;
  AttachmentObject* attachment = nullptr;  // the live one while shown; not owned
  int isDeleted = 0;                       // taken off because the shown stage is outside the range

  bool IsOnAtStage(int stage) const { return installStep <= stage && stage < uninstallStep; }
};

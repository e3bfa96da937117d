#pragma once

#include <string>

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class ToothObject;

// One attachment on one tooth; what the plan reads of it.
class MOLVRALIB_API AttachmentObject {
 public:
  AttachmentObject();
  virtual ~AttachmentObject();

  std::string GetName();
  vtkSmartPointer<vtkPolyData> GetPolyData();
  vtkSmartPointer<vtkActor> GetActor();
  ToothObject* GetToothObject();
  vtkSmartPointer<vtkTransform> GetPlacementTransform();
  vtkSmartPointer<vtkTransform> GetEditTransform();
  CVector3d GetAdherePoint();
};

#pragma once

#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkImageActor.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// Plate kind of a label: 0 normal, 1 selected (2 is drawn like 1).
enum ToothidOperateType : int {
  TOOTHID_NORMAL = 0,
  TOOTHID_SELECTED = 1,
  TOOTHID_HOVER = 2,
};

// One label of the relabelling overlay, for the seed at the same index.
struct ToothIdLabel {
  ToothID toothId = 0;
  // 0 ordinary; the relabelling also offers 2 implant, 3 and 4 two further
  // kinds it only stores and shows.
  int toothType = 0;
  vtkSmartPointer<vtkFollower> numberText;
  vtkSmartPointer<vtkImageActor> plate;  // also the label's click target
  vtkSmartPointer<vtkImageActor> typePicture;
  vtkSmartPointer<vtkActor> leaderLine;
  CVector3d seedPoint;
  CVector3d anchor;
  int minId = 0;  // the ids this seed may take
  int maxId = 0;
};

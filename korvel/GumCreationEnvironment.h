#pragma once

#include <vector>

#include <vtkCellLocator.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "korvel/CVector3d.h"

// What the gum generator needs of one jaw's teeth. Per-tooth arrays are
// indexed by tooth number (1-16 upper, 17-32 lower); the rest stay unused.
// Both sides are ours and it is never stored, so it is a plain record: a
// copy shares the meshes, locators and transforms with the original.
struct GumCreationEnvironment {
  static constexpr int kToothSlots = 40;

  std::vector<int> m_ToothIDs;           // the teeth that take part, ascending
  int m_ToothChanged[kToothSlots] = {};  // 1: changed since the previous run of this jaw
  vtkSmartPointer<vtkPolyData> m_ToothPolyData[kToothSlots];
  vtkSmartPointer<vtkCellLocator> m_ToothCellLocator[kToothSlots];
  vtkSmartPointer<vtkTransform> m_ToothTransform[kToothSlots];  // null: the tooth takes no part
  bool m_FlagA[kToothSlots] = {};
  bool m_FlagB[kToothSlots] = {};
  CVector3d m_Origin[kToothSlots];  // frame origin and axes in world terms
  CVector3d m_Axis1[kToothSlots];
  CVector3d m_Axis2[kToothSlots];
  CVector3d m_Axis3[kToothSlots];
  double m_FeatureDistance[kToothSlots] = {};  // -1: no feature record or no long axis
  // The tooth's closed gum-creation loop in the tooth's own terms.
  vtkSmartPointer<vtkPolyData> m_GumCreationPolyData[kToothSlots];
  unsigned char m_Reserved[kToothSlots] = {};  // carried along unchanged

  int m_ToothOfInterest = -1;  // -1: the whole jaw
  int m_NewToothCount = 0;     // taking-part teeth whose flag A is false
  bool m_IsCreateUndercut = false;
  bool m_IsCreateShellGum = false;
  bool m_IsSomeToothChanged = false;
  bool m_IsShowWarningWhenFailure = false;
  bool m_IsFlagAChanged = false;
  bool m_IsUniformGingivalLength = false;
};

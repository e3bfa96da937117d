#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkAppendPolyData.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "plan/AttachmentInfoForPrint.h"

// One printable model of a stage. Copies share the mesh objects, so a worker
// holding a copy fills the kept record in place.
struct PrintInfo {
  int step = 0;
  int kind = 0;      // 0 stage model, 1 attachment-step model, 2 final model
  std::string name;  // also the file name without ".stl"
  vtkSmartPointer<vtkAppendPolyData> append;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> teeth;  // placed in the jaw, without the jaw transform
  std::vector<AttachmentInfoForPrint> attachments;
  // Per attachment: 1 once it has been cut into its tooth. Shared by the
  // copies like the meshes, so the worker's marks reach the kept record.
  std::shared_ptr<std::vector<char>> cutDone;
  vtkSmartPointer<vtkPolyData> gum;
  vtkSmartPointer<vtkPolyData> innerGum;
  vtkSmartPointer<vtkPolyData> gingivaTag;
  vtkSmartPointer<vtkPolyData> toothTag;
  vtkSmartPointer<vtkPolyData> undercut;
  vtkSmartPointer<vtkPlane> basePlane;
  vtkSmartPointer<vtkTransform> archTransform;
  std::vector<CVector3d> baseControlPoints[2];
  std::vector<CVector3d> topControlPoints[2];
};

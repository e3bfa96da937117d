#include "core/AxisPartsPose.h"

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "korvel/CTransformAssistant.h"

void BakePartsIntoPose(const std::map<int, vtkSmartPointer<vtkActor>>& parts, const CVector3d& origin,
                       const CVector3d& xAxis, const CVector3d& yAxis) {
  vtkSmartPointer<vtkTransform> frame = CTransformAssistant::CreatePoseTransfrom(
      CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), origin, xAxis, yAxis);
  for (const auto& part : parts) {
    vtkPolyData* mesh = vtkPolyData::SafeDownCast(part.second->GetMapper()->GetInput());
    if (!mesh) continue;
    auto moved = vtkSmartPointer<vtkTransformFilter>::New();
    moved->SetInputData(mesh);
    moved->SetTransform(frame);
    moved->Update();
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(moved->GetOutput());
    if (auto* mapper = vtkPolyDataMapper::SafeDownCast(part.second->GetMapper())) mapper->SetInputData(copy);
  }
}

/*
 * Computes the transform from the unit frame to the given pose and swaps each part's mesh for a
 * moved copy.
 */
#include "core/AxisPartsPose.h"

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkTransform.h>

#include "core/TransformedMesh.h"
#include "korvel/CTransformAssistant.h"

void BakePartsIntoPose(const std::map<int, vtkSmartPointer<vtkActor>>& parts, const CVector3d& origin,
                       const CVector3d& xAxis, const CVector3d& yAxis) {
  vtkSmartPointer<vtkTransform> frame = CTransformAssistant::CreatePoseTransfrom(
      CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), origin, xAxis, yAxis);
  for (const auto& part : parts) {
    vtkPolyData* mesh = vtkPolyData::SafeDownCast(part.second->GetMapper()->GetInput());
    if (!mesh) continue;
    // Setting the data directly cuts the mapper off from its earlier pipeline, so a second call
    // starts from the moved mesh and adds its pose on top.
    if (auto* mapper = vtkPolyDataMapper::SafeDownCast(part.second->GetMapper()))
      mapper->SetInputData(TransformedCopy(mesh, frame));
  }
}

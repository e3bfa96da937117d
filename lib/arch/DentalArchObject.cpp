#include "arch/DentalArchObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <vtkNew.h>
#include <vtkParametricFunctionSource.h>
#include <vtkParametricSpline.h>
#include <vtkPlane.h>
#include <vtkPoints.h>

#include "arch/OcclusalPlaneData.h"
#include "core/ArchObject.h"

DentalArchObject::DentalArchObject(ArchObject* arch)
    : m_archObject(arch), m_archType(arch ? arch->GetArchType() : kNoArch) {}

DentalArchObject::~DentalArchObject() = default;

void DentalArchObject::SetDentalArchPoints(const std::vector<CVector3d>& points) {
  m_controlPoints = points;
  m_controlPointCount = static_cast<int>(points.size());
  m_dentalArchCurve->DeepCopy(CreateArchCurve());
  m_dentalArchCurve->Modified();
}

void DentalArchObject::UpdateDentalArch(bool shrink) {
  m_lastUpdateShrink = shrink;
  ++m_updateCount;
  if (shrink) m_referenceArchCurve->DeepCopy(m_dentalArchCurve);
}

vtkSmartPointer<vtkPolyData> DentalArchObject::CreateArchCurve() const {
  auto curve = vtkSmartPointer<vtkPolyData>::New();
  const int count = std::min<int>(m_controlPointCount, static_cast<int>(m_controlPoints.size()));
  if (count < 1) return curve;
  vtkNew<vtkPoints> points;
  for (int i = 0; i < count; ++i) points->InsertNextPoint(m_controlPoints[i].Data());
  vtkNew<vtkParametricSpline> spline;
  spline->SetPoints(points);
  vtkNew<vtkParametricFunctionSource> source;
  source->SetParametricFunction(spline);
  source->SetUResolution(499);
  source->SetVResolution(499);
  source->SetWResolution(499);
  source->Update();
  curve->DeepCopy(source->GetOutput());
  return curve;
}

CVector3d DentalArchObject::GetArchDirectionAtPoint(CVector3d point, bool reference) const {
  vtkPolyData* curve = reference ? m_referenceArchCurve : m_dentalArchCurve;
  const vtkIdType n = curve && curve->GetPoints() ? curve->GetNumberOfPoints() : 0;
  if (n == 0) return CVector3d();
  if (m_occlusalPlaneData) {
    CVector3d origin = m_occlusalPlaneData->GetOrigin(), normal = m_occlusalPlaneData->GetNormal();
    double projected[3];
    vtkPlane::ProjectPoint(point.Data(), origin.Data(), normal.Data(), projected);
    point = CVector3d(projected);
  }
  vtkIdType closest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (vtkIdType k = 0; k < n; ++k) {
    const double d = (CVector3d(curve->GetPoint(k)) - point).Length();
    if (d < best) {
      best = d;
      closest = k;
    }
  }
  // A point of NaN coordinates is close to nothing.
  if (closest < 0) return CVector3d();
  auto at = [curve](vtkIdType k) { return CVector3d(curve->GetPoint(k)); };
  CVector3d direction;
  if (closest - 2 >= 0)
    direction = closest + 2 < n ? at(closest + 2) - at(closest - 2) : at(closest) - at(closest - 2);
  else if (closest + 2 < n)
    direction = at(closest + 2) - at(closest);
  else
    return CVector3d();
  return direction.UnitVector();
}

/*
 * Keeps one tooth's landmarks, which the setters copy in, so later changes to a caller's own data
 * do not reach them. The feature mesh is one object made at construction and refilled in place.
 * The standard points are set first and then moved together by TransformStandardPoints;
 * GetStandardRootDepth measures them wherever they then lie.
 */
#include "core/ToothFeatureObject.h"

#include <vtkMatrix4x4.h>

ToothFeatureObject::ToothFeatureObject(ToothID id)
    : toothid(id), m_FeaturePolyData(vtkSmartPointer<vtkPolyData>::New()) {}

ToothFeatureObject::~ToothFeatureObject() = default;

void ToothFeatureObject::SetEdgeLineTwoEndPoints(const CVector3d ends[2]) {
  m_EdgeLineTwoEndPoints[0] = ends[0];
  m_EdgeLineTwoEndPoints[1] = ends[1];
}

CVector3d ToothFeatureObject::GetAngleReferenceDirection() const { return CVector3d(m_AngleReferenceDirection); }

void ToothFeatureObject::SetAngleReferenceDirection(const CVector3d& d) {
  for (int i = 0; i < 3; ++i) m_AngleReferenceDirection[i] = d[i];
}

CVector3d ToothFeatureObject::GetPoint(int key) { return m_Points[key]; }

void ToothFeatureObject::SetPoint(const CVector3d points[3]) {
  for (int i = 0; i < 3; ++i) m_Points[i] = points[i];
}

void ToothFeatureObject::SetKeyPoints(const std::map<int, CVector3d>& points) {
  if (&points == &m_KeyPoints) return;
  m_KeyPoints = points;
}

void ToothFeatureObject::SetFeaturePolyData(vtkSmartPointer<vtkPolyData> mesh) {
  if (!mesh || mesh->GetNumberOfPoints() < 1) return;
  m_FeaturePolyData->DeepCopy(mesh);
}

void ToothFeatureObject::TransformStandardPoints(vtkSmartPointer<vtkLinearTransform> t) {
  if (!t) return;
  vtkMatrix4x4* m = t->GetMatrix();
  for (CVector3d* p : {&m_StandardRootPoint, &m_ReferencePoint, &m_StandardFAUpPoint}) {
    // The fourth coordinate 1 lets the matrix's translation act on the point; a linear transform
    // leaves it at 1, so out[3] is not needed.
    double in[4] = {(*p)[0], (*p)[1], (*p)[2], 1.0};
    double out[4];
    m->MultiplyPoint(in, out);
    p->SetValue(out[0], out[1], out[2]);
  }
}

// With the root 20 and the reference 4 away from FAUp this gives 20 - 8 = 12.
double ToothFeatureObject::GetStandardRootDepth() const {
  return (m_StandardRootPoint - m_StandardFAUpPoint).Length() - 2.0 * (m_ReferencePoint - m_StandardFAUpPoint).Length();
}

#pragma once

#include <map>

#include <vtkLinearTransform.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// The anatomical landmarks of one tooth, the standard tooth's reference
// points mapped onto it, its AI key points and a mesh that shows the features.
// It only stores values; the feature and AI blocks compute them.
class MOLVRALIB_API ToothFeatureObject {
 public:
  explicit ToothFeatureObject(ToothID id);
  ~ToothFeatureObject();
  ToothFeatureObject(const ToothFeatureObject&) = delete;
  ToothFeatureObject& operator=(const ToothFeatureObject&) = delete;

  ToothID GetToothID() const { return toothid; }

  CVector3d GetFAPoint() const { return m_FAPoint; }
  void SetFAPoint(const CVector3d& p) { m_FAPoint = p; }
  CVector3d GetToothFACCDirection() const { return m_ToothFACCDirection; }
  void SetToothFACCDirection(const CVector3d& d) { m_ToothFACCDirection = d; }
  CVector3d GetToothEdgeDirection() const { return m_ToothEdgeDirection; }
  void SetToothEdgeDirection(const CVector3d& d) { m_ToothEdgeDirection = d; }
  // The array itself: callers read and write both ends through it.
  CVector3d* GetEdgeLineTwoEndPoints() { return m_EdgeLineTwoEndPoints; }
  void SetEdgeLineTwoEndPoints(const CVector3d ends[2]);
  CVector3d GetToothEdgeMiddlePoint() const { return m_ToothEdgeMiddlePoint; }
  void SetToothEdgeMiddlePoint(const CVector3d& p) { m_ToothEdgeMiddlePoint = p; }
  void SetThreePointsNormal(const CVector3d& n) { m_ThreePointsNormal = n; }
  void SetThreePointDefinePlanePosition(const CVector3d& p) { m_ThreePointDefinePlanePosition = p; }
  CVector3d GetAngleReferenceDirection() const;
  void SetAngleReferenceDirection(const CVector3d& d);
  bool GetIsToothLongAxisExist() const { return m_IsToothLongAxisExist; }
  void SetIsToothLongAxisExist(bool exist) { m_IsToothLongAxisExist = exist; }
  void SetPointCount(int count) { m_PointCount = count; }

  // A key not present yet is added with a zero vector.
  CVector3d GetPoint(int key);
  // Entries 0, 1 and 2.
  void SetPoint(const CVector3d points[3]);

  const std::map<int, CVector3d>& GetKeyPoints() const { return m_KeyPoints; }
  void SetKeyPoints(const std::map<int, CVector3d>& points);

  vtkSmartPointer<vtkPolyData> GetFeaturePolyData() const { return m_FeaturePolyData; }
  // Copies the mesh only when it has points; an empty one keeps the stored.
  void SetFeaturePolyData(vtkSmartPointer<vtkPolyData> mesh);

  CVector3d GetReferencePoint() const { return m_ReferencePoint; }
  CVector3d GetStandardFAUpPoint() const { return m_StandardFAUpPoint; }
  CVector3d GetStandardRootPoint() const { return m_StandardRootPoint; }
  void SetReferencePoint(const CVector3d& p) { m_ReferencePoint = p; }
  void SetStandardFAUpPoint(const CVector3d& p) { m_StandardFAUpPoint = p; }
  void SetStandardRootPoint(const CVector3d& p) { m_StandardRootPoint = p; }
  // Maps the three standard points in place by the transform's matrix.
  void TransformStandardPoints(vtkSmartPointer<vtkLinearTransform> t);
  // |root - FAUp| - 2 |reference - FAUp|.
  double GetStandardRootDepth() const;

 private:
  ToothID toothid;
  CVector3d m_StandardRootPoint;
  CVector3d m_StandardFAUpPoint;
  CVector3d m_ReferencePoint;
  int m_PointCount = 0;
  CVector3d m_FAPoint;
  CVector3d m_ToothFACCDirection;
  CVector3d m_ToothEdgeDirection;
  CVector3d m_EdgeLineTwoEndPoints[2];
  CVector3d m_ToothEdgeMiddlePoint;
  CVector3d m_ThreePointsNormal;
  CVector3d m_ThreePointDefinePlanePosition;
  CVector3d m_ArrowPosition;
  double m_AngleReferenceDirection[3] = {0.0, 0.0, 0.0};
  bool m_IsToothLongAxisExist = false;
  int m_iCerPointId = 0;
  CVector3d m_GrooveLineTwoEndPoints[2];
  std::map<int, CVector3d> m_Points;
  std::map<int, CVector3d> m_KeyPoints;
  vtkSmartPointer<vtkPolyData> m_FeaturePolyData;
};

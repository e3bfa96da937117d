#pragma once

#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

// Lifts the vertices of an area onto a dome: the cap of the sphere of
// m_Radius about m_Center, flattened along the unit m_Direction by
// m_Strength. A vertex inside the sphere and below the dome rises along the
// direction onto it; one already above stays, so that with the outward
// normal a dent fills into a bump and with the inward one a bump sinks into
// a hollow. m_Mesh is filled by the caller; its points move in place.
class CSphericProjection {
 public:
  virtual ~CSphericProjection() = default;

  virtual void SetCellIds(vtkSmartPointer<vtkIdList> ids) {
    if (m_CellIds != ids) m_CellIds = ids;
  }
  virtual void SetCenter(const CVector3d& center) {
    if (m_Center != center) m_Center = center;
  }
  virtual void SetRadius(double radius) {
    if (m_Radius != radius) m_Radius = radius;
  }
  virtual void SetDirection(const CVector3d& direction) {
    if (m_Direction != direction) m_Direction = direction;
  }
  virtual void SetStrength(double strength) {
    if (m_Strength != strength) m_Strength = strength;
  }

  // Every vertex of the listed cells is handled once; all new positions are
  // found before any point moves, so the cell order does not matter.
  void Update();

  // True and the dome point in q when p is to move there; false and q = p
  // for a point outside the sphere (at distance R included) or one that
  // would move against d by more than 0.01.
  bool ProjectPointToSphere(const CVector3d& p, CVector3d& q, const CVector3d& center, double radius,
                            const CVector3d& direction);

  double m_Strength = 0.1;
  CVector3d m_Center;
  double m_Radius = 0.0;
  CVector3d m_Direction;
  vtkSmartPointer<vtkPolyData> m_Mesh;
  vtkSmartPointer<vtkIdList> m_CellIds;
};

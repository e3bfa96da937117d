#pragma once

#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

// The polishing area of the older grinding step: the triangles reached by
// walking outwards from the mesh point nearest m_Center, at most six rings
// of processed points, a point joining only while its path length stays
// strictly below m_Radius. The area reaches one ring of triangles beyond the
// last processed points. The caller fills m_Mesh (triangles), m_Center and
// m_Radius and calls Update; the mesh is only read.
class CTravelingMeshesWithinRadius {
 public:
  virtual ~CTravelingMeshesWithinRadius() = default;

  virtual vtkSmartPointer<vtkIdList> GetTraveledCellIds() { return m_TraveledCellIds; }
  virtual CVector3d GetAverageNormal() { return m_AverageNormal; }

  void Update();
  void TravelMeshes(vtkPolyData* mesh, const CVector3d& center, double radius);

  // Unit mean of the traversed triangles' normals; zero when they cancel.
  CVector3d m_AverageNormal;
  CVector3d m_Center;
  double m_Radius = 0.0;
  vtkSmartPointer<vtkPolyData> m_Mesh;
  vtkSmartPointer<vtkIdList> m_TraveledCellIds = vtkSmartPointer<vtkIdList>::New();
};

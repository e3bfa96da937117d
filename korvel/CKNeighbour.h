#pragma once

#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

// The surface region around a mesh point within a walking distance: a
// shortest-path (Dijkstra) walk along the mesh edges from the start point,
// reaching every point whose edge-path distance is at most the radius.
// The region's cells are all cells that use a reached point; m_Normal is their
// area-weighted unit normal (zero when the areas cancel or vanish).
// The mesh's cells and point links are built when missing; the walk reads
// the mesh and changes nothing else.
class KORVEL_API CKNeighbour {
 public:
  CKNeighbour();

  void SetStartPointId(int id) { m_StartPointId = id; }
  // Spelled as the callers spell it.
  void SetRaidus(double radius) { m_Radius = radius; }
  void SetMesh(vtkSmartPointer<vtkPolyData> mesh) { m_Mesh = mesh; }

  // False (empty lists, zero normal) without a mesh or for a start id that
  // is not one of its points. A negative radius reaches nothing.
  bool Run();

  // Reached points, in the order the walk settled them (the start first).
  vtkSmartPointer<vtkIdList> GetTraveledPtIds() const { return m_TraveledPtIds; }
  // Cells around the reached points, each once, in the order first met.
  vtkSmartPointer<vtkIdList> GetTraveledCellIds() const { return m_TraveledCellIds; }

  // The region's unit normal, read directly by the brush.
  double m_Normal[3];

 private:
  int m_StartPointId = -1;
  double m_Radius = 0.0;
  vtkSmartPointer<vtkPolyData> m_Mesh;
  vtkSmartPointer<vtkIdList> m_TraveledPtIds;
  vtkSmartPointer<vtkIdList> m_TraveledCellIds;
};

#pragma once

#include <map>
#include <string>
#include <utility>

#include <vtkIdList.h>
#include <vtkMergePoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

// Refines the polishing area in place: every area triangle above the area
// threshold is split 1 -> 4 at its edge midpoints, the triangle across each
// newly split edge is split in two so the mesh stays conforming, and the
// new area triangles are refined in turn. Then one pass of edge flips along
// the edges a walk over the area recorded evens out the thin triangles.
//
// The caller fills m_Mesh (triangles only, one area value per cell in its
// cell scalars, -1 where unknown) and m_PointLocator (holding every mesh
// point under the mesh's own id). Each point the locator adds is appended to
// the mesh at once, so both keep one numbering; the mesh's cell links stay
// valid throughout. Timing lines go to standard output.
class CSubdivideCells {
 public:
  using CellPair = std::pair<vtkIdType, vtkIdType>;

  virtual ~CSubdivideCells() = default;

  virtual void SetCellIdsOfDivisionArea(vtkSmartPointer<vtkIdList> ids) {
    if (m_CellIdsOfDivisionArea != ids) m_CellIdsOfDivisionArea = ids;
  }
  virtual vtkSmartPointer<vtkIdList> GetCellIdsOfDivisionArea() { return m_CellIdsOfDivisionArea; }
  virtual void SetAreaThreshold(double threshold) {
    if (m_AreaThreshold != threshold) m_AreaThreshold = threshold;
  }

  void Update();
  void DivideCells(double threshold);

  // Edge records of the flip phase, keyed "smaller&larger" point id.
  void SetEdgeCells(vtkIdType a, vtkIdType b, const CellPair& cells);
  // (-1, -1) when the edge has no record.
  CellPair GetEdgeCells(vtkIdType a, vtkIdType b) const;
  // Flips the diagonal (a, b) between c1 and c2 when c2's far corner lies
  // strictly inside c1's circumcircle (in c1's plane). Refused (false,
  // nothing changed): a stale record whose cells no longer share a and b, a
  // new diagonal the mesh already has, and a new triangle that would face
  // against either old one (a fold or a reflex quad).
  bool FlipEdge(vtkIdType c1, vtkIdType c2, vtkIdType a, vtkIdType b);

  void AppendCellArea(vtkIdType cellId);
  void UpdateCellArea(vtkIdType cellId);

  std::map<std::string, CellPair> m_EdgeCells;
  vtkSmartPointer<vtkPolyData> m_Mesh;
  vtkSmartPointer<vtkMergePoints> m_PointLocator;
  vtkSmartPointer<vtkIdList> m_CellIdsOfDivisionArea;
  double m_AreaThreshold = 0.0;

 private:
  double CellArea(vtkIdType cellId) const;
  // The cached area, computed and stored when unknown.
  double CachedArea(vtkIdType cellId);
  vtkDataArray* AreaScalars();
  void AddLink(vtkIdType pointId, vtkIdType cellId);
  // Splits the neighbour across (e0, e1) at m; the new half joins the area
  // when the neighbour is in it.
  void SplitNeighbour(vtkIdType neighbour, vtkIdType e0, vtkIdType e1, vtkIdType m, int edge,
                      std::map<vtkIdType, bool>& inArea);
  void FlipPhase();
};

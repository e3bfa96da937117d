#pragma once

#include <map>
#include <string>
#include <vector>

#include <vtkActorCollection.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/GumCreationEnvironment.h"
#include "korvel/KorvelExport.h"

// The gum of one jaw from its teeth. Seen along the occlusal axis (the mean
// of the teeth's long axes) the gum is a band along the arch: its top is a
// height field over that band, reaching up to each tooth's gingiva line 1
// (the tooth's gum-creation loop in world terms, 0.5 apically and 0.3
// outwards, held back where a neighbour is close or overlaps) and down to its
// margin (line 2), the outline of the lines widened by 2, which follows the
// nearest necks 1.5 lower and rises to them between teeth (the papillae);
// the gaps between neighbours are bridged by the triangulation and each
// tooth's socket is closed at its line. Walls slope out from the margin to
// the base line, up to 3 outside it and 10 below the mean gingiva line, and
// a flat bottom closes the gum. The
// result is closed, manifold and free of self-intersections. A line held
// back so far that it would fold (a tooth carried over its neighbour) is cut
// by the dividing planes instead, and becomes the hull of its points if it
// still folds. A mesial axis counts only for a tooth alone.
// Each tooth shapes only the gum within a few millimetres of it, except the
// base height (a mean). One instance per run; it reads the environment's
// meshes and writes only its own outputs, so two jaws may run at once.
class KORVEL_API GingivaSimulation {
 public:
  explicit GingivaSimulation(int arch);

  // Kept for the caller; this generator leaves no actors in it.
  void SetDebugActorCollection(vtkSmartPointer<vtkActorCollection> actors) { m_debugActors = actors; }
  // Read at Run; must outlive it.
  void SetGumCreationEnvironment(GumCreationEnvironment* environment) { m_environment = environment; }
  // Where a log may go; this generator writes none.
  void SaveLog(const std::string& folder) { m_logFolder = folder; }

  // True when a gum was made; on failure every output is empty, and a
  // triangulation that refuses the lines says so on stderr.
  bool Run();

  vtkSmartPointer<vtkPlane> GetBasePlane() const { return m_basePlane; }
  // false: the closed gum. true: its top surface alone (open at the margin).
  vtkSmartPointer<vtkPolyData> GetOutputPolyData(bool second) const { return second ? m_topSurface : m_gum; }
  // Gingiva line 1 points, margin (line 2) points, base line points, and the
  // labial points between neighbours.
  void GetDeformControlPoints(std::vector<CVector3d>& line1, std::vector<CVector3d>& line2,
                              std::vector<CVector3d>& baseLine, std::vector<CVector3d>& between) const;
  // The socket caps (the top surface inside the gingiva lines); made only
  // when the environment asks for the undercut mesh, else null.
  vtkSmartPointer<vtkPolyData> GetUndercutsPd() const { return m_undercuts; }
  // One closed polyline per tooth.
  vtkSmartPointer<vtkPolyData> GetGingivaLine1PolyData() const { return m_line1; }
  // The margin, one closed polyline.
  vtkSmartPointer<vtkPolyData> GetGingivaLine2PolyData() const { return m_line2; }
  vtkSmartPointer<vtkPolyData> GetBaseLinePolyData() const { return m_baseLine; }
  // Tooth number -> the point of the gum between it and the next tooth.
  std::map<int, CVector3d> GetLabialPointsConnectNextTooth() const { return m_between; }
  // Tooth number -> a line from its most labial gingiva point down to the base.
  std::map<int, vtkSmartPointer<vtkPolyData>> GetVerticalLinePdMap() const { return m_verticalLines; }

 private:
  void Reset();
  bool Build();

  int m_arch;
  GumCreationEnvironment* m_environment = nullptr;
  vtkSmartPointer<vtkActorCollection> m_debugActors;
  std::string m_logFolder;

  vtkSmartPointer<vtkPlane> m_basePlane;
  vtkSmartPointer<vtkPolyData> m_gum;
  vtkSmartPointer<vtkPolyData> m_topSurface;
  vtkSmartPointer<vtkPolyData> m_undercuts;
  vtkSmartPointer<vtkPolyData> m_line1;
  vtkSmartPointer<vtkPolyData> m_line2;
  vtkSmartPointer<vtkPolyData> m_baseLine;
  std::vector<CVector3d> m_line1Points, m_line2Points, m_baseLinePoints, m_betweenPoints;
  std::map<int, CVector3d> m_between;
  std::map<int, vtkSmartPointer<vtkPolyData>> m_verticalLines;
};

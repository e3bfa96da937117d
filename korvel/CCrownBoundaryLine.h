#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

class CMeshGraph;

// One closed crown boundary per seed on a jaw scan. Every seed's region
// grows from the seed over the surface (nearest seed first, so neighbours
// split between them) while the surface stays convex; where it turns concave
// it only goes on downhill in curvature, so it stops at the bottom of the
// groove between crown and gum, or of the crease where two crowns touch. The
// region's outer border, smoothed and put back on the surface, is the line.
// The six reference points lie below the seeds; they give the crown side.
class KORVEL_API CCrownBoundaryLine {
 public:
  CCrownBoundaryLine();
  ~CCrownBoundaryLine();

  // What a trace of the same jaw can reuse: its surface graph, normals and
  // curvature, while the jaw is the same mesh at the same modification time.
  struct TraceCache {
    const void* jaw = nullptr;
    vtkMTimeType time = 0;
    std::shared_ptr<const CMeshGraph> graph;
    std::vector<Eigen::Vector3d> normals;
    std::vector<double> convexity;  // for crowns on the normals' side
    std::vector<int> bulgeOrder;    // the points by that convexity, highest first
    // What the set-up of a trace finds on the graph above alone: the open
    // border's points, their sum and count, and the vertex nearest to each
    // place asked for so far (seeds and references mostly stay put).
    const CMeshGraph* borderOf = nullptr;
    std::vector<char> onBorder;
    Eigen::Vector3d borderSum = Eigen::Vector3d::Zero();
    int borderCount = 0;
    std::map<std::array<double, 3>, int> nearest;
  };

  void SetArchPolyData(vtkSmartPointer<vtkPolyData> jaw) { m_jaw = jaw; }
  void SetSeedPoints(const std::vector<CVector3d>& seeds, const std::vector<CVector3d>& references);
  // Null traces from scratch.
  void SetTraceCache(std::shared_ptr<TraceCache> cache) { m_cache = std::move(cache); }
  // Only these seeds' lines are traced (every seed still takes its part of
  // the surface); the others come back empty. Empty: every line.
  void SetLinesToTrace(std::vector<int> seeds) { m_only = std::move(seeds); }
  // False without a triangle mesh or seeds; a seed whose region stays empty
  // gets an empty line.
  bool Update();
  // Ordered points of a closed curve on the surface, owned by this object;
  // an empty set for an index out of range.
  vtkPoints* GetToothBoundaryPoints(int i);

 private:
  vtkSmartPointer<vtkPolyData> m_jaw;
  std::vector<CVector3d> m_seeds, m_references;
  std::shared_ptr<TraceCache> m_cache;
  std::vector<int> m_only;
  std::vector<vtkSmartPointer<vtkPoints>> m_lines;
  vtkSmartPointer<vtkPoints> m_empty;
};

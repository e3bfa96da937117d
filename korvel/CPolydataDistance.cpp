// The signed mesh-to-mesh distance of CPolydataMethods (rule in ToothCollision.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>

#include "korvel/CMeshTree.h"
#include "korvel/CPolydataMethods.h"

namespace {

Eigen::Affine3d PlacementOf(vtkLinearTransform* transform) {
  Eigen::Affine3d placement = Eigen::Affine3d::Identity();
  if (!transform) return placement;
  vtkMatrix4x4* m = transform->GetMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) placement.matrix()(i, j) = m->GetElement(i, j);
  return placement;
}

// The nearest (or deepest) vertex of one mesh against the other's surface.
struct OneSided {
  double distance = std::numeric_limits<double>::infinity();
  Eigen::Vector3d vertex;   // in its own mesh's coordinates
  Eigen::Vector3d closest;  // on the other mesh, in its coordinates
  Eigen::Vector3d normal;   // the other mesh's outward normal there, in its coordinates
};

// Vertices of `from` placed into `to`'s coordinates by `into`. Only the
// vertices that can still beat the best one are queried: a vertex outside
// the other's box is never behind it, so its distance is at least its
// distance to the box.
OneSided Measure(const CMeshTree& from, const CMeshTree& to, const Eigen::Affine3d& into) {
  OneSided best;
  const std::vector<Eigen::Vector3d>& vertices = from.Vertices();
  const Eigen::AlignedBox3d& box = to.Box();
  const double slack = 1e-9 * std::max(1.0, box.diagonal().norm());
  auto consider = [&](std::size_t i, const Eigen::Vector3d& q, bool inBox) {
    const CMeshTree::Closest c = to.Query(q);
    double d = c.distance;
    if (inBox && (q - c.point).dot(c.normal) < 0.0) d = -d;
    if (d < best.distance) {
      best.distance = d;
      best.vertex = vertices[i];
      best.closest = c.point;
      best.normal = c.normal;
    }
  };

  std::vector<std::pair<double, std::size_t>> outside;
  outside.reserve(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Eigen::Vector3d q = into * vertices[i];
    const double boxDistance = box.exteriorDistance(q);
    if (boxDistance <= slack)
      consider(i, q, true);
    else
      outside.emplace_back(boxDistance, i);
  }
  // Nearest to the box first, until the box alone is farther than the best.
  auto farther = [](const auto& a, const auto& b) { return a.first > b.first; };
  std::make_heap(outside.begin(), outside.end(), farther);
  while (!outside.empty() && outside.front().first < best.distance) {
    const std::size_t i = outside.front().second;
    std::pop_heap(outside.begin(), outside.end(), farther);
    outside.pop_back();
    consider(i, into * vertices[i], false);
  }
  return best;
}

CVector3d ToVector(const Eigen::Vector3d& v) { return CVector3d(v); }

}  // namespace

ToothCollision CPolydataMethods::distance_mesh_2_mesh(vtkPolyData* mesh1, vtkLinearTransform* transform1,
                                                      vtkPolyData* mesh2, vtkLinearTransform* transform2) {
  ToothCollision result;
  const auto tree1 = CMeshTree::Get(mesh1);
  const auto tree2 = CMeshTree::Get(mesh2);
  if (!tree1 || !tree2 || tree1->Empty() || tree2->Empty()) return result;

  const Eigen::Affine3d place1 = PlacementOf(transform1);
  const Eigen::Affine3d place2 = PlacementOf(transform2);
  const Eigen::Affine3d oneIntoTwo = place2.inverse() * place1;
  const OneSided first = Measure(*tree1, *tree2, oneIntoTwo);
  const OneSided second = Measure(*tree2, *tree1, oneIntoTwo.inverse());

  const bool fromFirst = first.distance <= second.distance;
  const OneSided& won = fromFirst ? first : second;
  result.m_Distance = won.distance;
  result.m_PointOnFirst = ToVector(fromFirst ? won.vertex : won.closest);
  result.m_PointOnSecond = ToVector(fromFirst ? won.closest : won.vertex);
  const Eigen::Vector3d p1 = place1 * result.m_PointOnFirst.AsEigen();
  const Eigen::Vector3d p2 = place2 * result.m_PointOnSecond.AsEigen();
  if (won.distance > 0.0 && (p2 - p1).norm() > 0.0) {
    result.m_Direction = ToVector((p2 - p1).normalized());
  } else if (fromFirst) {
    // Mesh 1's vertex is behind mesh 2: mesh 2 leaves against its own normal.
    result.m_Direction = ToVector(-(place2.linear() * won.normal).normalized());
  } else {
    result.m_Direction = ToVector((place1.linear() * won.normal).normalized());
  }
  result.m_Flag = true;
  return result;
}

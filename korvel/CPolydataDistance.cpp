// The signed mesh-to-mesh distance of CPolydataMethods (rule in ToothCollision.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <Eigen/SVD>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>

#include "korvel/CMeshTree.h"
#include "korvel/ClosestPairRecord.h"
#include "korvel/CPolydataMethods.h"

namespace {

// The nearest (or deepest) vertex of one mesh against the other's surface.
struct OneSided {
  double distance = std::numeric_limits<double>::infinity();
  Eigen::Vector3d vertex;   // in its own mesh's coordinates
  Eigen::Vector3d closest;  // on the other mesh, in its coordinates
  Eigen::Vector3d normal;   // the other mesh's outward normal there, in its coordinates
  bool found = false;
};

// The smallest signed vertex distance of `from` (placed into `to`'s
// coordinates by `into`) against `to`'s surface, below `bound` (a value not
// below it is never reported: `found` stays false). Vertex groups of `from`
// are taken as spheres. The centre's distance to `to` bounds every point of
// the sphere within the radius. A group is in front when every part of `to`
// that can hold its vertices' closest points turns its whole normal cone
// towards the sphere: then no vertex is behind and the lower bound holds for
// the values; otherwise only minus the upper bound does. Groups that cannot
// beat the best value so far are skipped; the rest is measured vertex by
// vertex, so the value is the one of measuring every vertex.
class SideSearch {
 public:
  SideSearch(const CMeshTree& from, const CMeshTree& to, const Eigen::Affine3d& into, double bound)
      : m_from(from), m_to(to), m_into(into), m_box(to.Box()) {
    m_best.distance = bound;
    m_slack = 1e-9 * std::max(1.0, m_box.diagonal().norm());
    // Sphere radii grow with the largest stretch of the placement.
    m_stretch = Eigen::JacobiSVD<Eigen::Matrix3d>(into.linear()).singularValues()[0];
  }

  OneSided Run() {
    if (!m_from.VertexNodes().empty() && !m_to.FaceNodes().empty()) Visit(Place(0, kInfinity), false);
    return m_best;
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  // A group of `from`'s vertices placed as a sphere, with its centre's
  // distance to `to` (only measured up to `limit`: beyond, infinite).
  struct Group {
    int index;
    Eigen::Vector3d centre;
    double radius, centreDistance;
  };
  Group Place(int index, double limit) const {
    const CMeshTree::VertexNode& node = m_from.VertexNodes()[static_cast<std::size_t>(index)];
    Group g{index, m_into * node.box.center(), m_stretch * 0.5 * node.box.diagonal().norm(), kInfinity};
    // A group the box alone puts beyond the limit is never measured: Visit
    // drops it on the box.
    const double outside = m_box.exteriorDistance(g.centre) - g.radius;
    if (!(outside > m_slack && outside >= limit)) g.centreDistance = Nearest(g.centre, limit + g.radius).distance;
    return g;
  }

  // `front`: every vertex of the group is known to be in front.
  void Visit(const Group& group, bool front) {
    const CMeshTree::VertexNode& node = m_from.VertexNodes()[static_cast<std::size_t>(group.index)];
    const double radius = group.radius;
    const double outside = m_box.exteriorDistance(group.centre) - radius;
    // Wholly outside the box: nothing is behind, and the box is a lower bound.
    if (outside > m_slack) {
      if (outside >= m_best.distance) return;
      front = true;
    }
    // Groups not known to be in front were measured without a limit.
    const double centreDistance = group.centreDistance;
    if (front) {
      if (centreDistance - radius >= m_best.distance) return;
    } else {
      const double upper = centreDistance + radius;
      // Even behind, no vertex here is deeper than the upper bound.
      if (-upper >= m_best.distance) return;
      // A sphere reaching the surface cannot be in front of all of it.
      if (radius < centreDistance) {
        front = Faced(group.centre, radius, upper);
        if (front && centreDistance - radius >= m_best.distance) return;
      }
    }
    if (node.Leaf()) {
      Measure(node, group.centre, centreDistance, front);
      return;
    }
    // The nearer child first, so that the bound tightens early.
    const double limit = front ? m_best.distance : kInfinity;
    Group a = Place(node.children[0], limit), b = Place(node.children[1], limit);
    if (b.centreDistance - b.radius < a.centreDistance - a.radius) std::swap(a, b);
    Visit(a, front);
    Visit(b, front);
  }

  // True when every face node of `to` that can hold the closest point of a
  // point in the sphere (its lower bound not above `upper`) is a node, or
  // within one, that turns its whole cone towards the sphere. The walk stops
  // at the first leaf that does not.
  bool Faced(const Eigen::Vector3d& centre, double radius, double upper) const {
    const std::vector<CMeshTree::FaceNode>& nodes = m_to.FaceNodes();
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const CMeshTree::FaceNode& n = nodes[static_cast<std::size_t>(stack[--top])];
      if (n.box.exteriorDistance(centre) - radius > upper) continue;
      if (Faces(centre, radius, n)) continue;
      if (n.Leaf()) return false;
      stack[top++] = n.children[1];
      stack[top++] = n.children[0];
    }
    return true;
  }

  // True when every vector from a point of the node's box to a point of the
  // sphere makes a positive product with every normal of the node's cone: a
  // point of the sphere whose closest point is in the node is in front. The
  // box is taken by its own sphere.
  bool Faces(const Eigen::Vector3d& centre, double radius, const CMeshTree::FaceNode& part) const {
    if (part.cosSpread <= 0.0) return false;
    const double margin = radius + 0.5 * part.box.diagonal().norm() + m_slack;
    const Eigen::Vector3d w = centre - part.box.center();
    const double along = w.dot(part.axis);
    const double across = std::sqrt(std::max(0.0, w.squaredNorm() - along * along));
    return along * part.cosSpread - across * part.sinSpread > margin;
  }

  // Every vertex of a leaf, as the rule measures it. A vertex known to be in
  // front only counts below the best value: the centre's distance less the
  // vertex's offset skips most, and only nearer triangles are looked for.
  void Measure(const CMeshTree::VertexNode& leaf, const Eigen::Vector3d& centre, double centreDistance, bool front) {
    for (int i = leaf.first; i < leaf.first + leaf.count; ++i) {
      const Eigen::Vector3d& vertex = m_from.Vertices()[static_cast<std::size_t>(m_from.VertexOrder()[i])];
      const Eigen::Vector3d q = m_into * vertex;
      const double boxDistance = m_box.exteriorDistance(q);
      const bool inBox = boxDistance <= m_slack;
      if (!inBox && boxDistance >= m_best.distance) continue;
      const bool positive = front || !inBox;
      if (positive && centreDistance - (q - centre).norm() >= m_best.distance) continue;
      const CMeshTree::Closest c = Nearest(q, positive ? m_best.distance : kInfinity);
      if (!(c.distance < kInfinity)) continue;
      double d = c.distance;
      if (inBox && (q - c.point).dot(c.normal) < 0.0) d = -d;
      if (d < m_best.distance) {
        m_best.distance = d;
        m_best.vertex = vertex;
        m_best.closest = c.point;
        m_best.normal = c.normal;
        m_best.found = true;
      }
    }
  }

  // The closest point of `to` to q if it is nearer than `bound` (otherwise an
  // infinite distance), nearest boxes first, on squared distances; only the
  // winning triangle's point and normal are made.
  CMeshTree::Closest Nearest(const Eigen::Vector3d& q, double bound) const {
    const std::vector<CMeshTree::FaceNode>& nodes = m_to.FaceNodes();
    double limit = bound < kInfinity ? bound * bound : kInfinity;
    int winner = -1;
    struct Entry {
      int node;
      double distance;  // squared, to the node's box
    };
    Entry stack[128];
    int top = 0;
    stack[top++] = {0, nodes[0].box.squaredExteriorDistance(q)};
    while (top > 0) {
      const Entry e = stack[--top];
      if (e.distance >= limit) continue;
      const CMeshTree::FaceNode& n = nodes[static_cast<std::size_t>(e.node)];
      if (n.Leaf()) {
        for (int j = n.first; j < n.first + n.count; ++j) {
          const int f = m_to.FaceOrder()[static_cast<std::size_t>(j)];
          const double d = m_to.SquaredDistance(q, f);
          if (d < limit) limit = d, winner = f;
        }
        continue;
      }
      Entry a{n.children[0], nodes[static_cast<std::size_t>(n.children[0])].box.squaredExteriorDistance(q)};
      Entry b{n.children[1], nodes[static_cast<std::size_t>(n.children[1])].box.squaredExteriorDistance(q)};
      if (b.distance < a.distance) std::swap(a, b);
      if (b.distance < limit) stack[top++] = b;
      if (a.distance < limit) stack[top++] = a;
    }
    if (winner < 0) {
      CMeshTree::Closest none;
      none.distance = kInfinity;
      return none;
    }
    return m_to.QueryTriangle(q, winner);
  }

  const CMeshTree& m_from;
  const CMeshTree& m_to;
  const Eigen::Affine3d m_into;
  const Eigen::AlignedBox3d m_box;
  double m_slack = 0.0;
  double m_stretch = 1.0;
  OneSided m_best;
};

}  // namespace

ToothCollision CPolydataMethods::distance_mesh_2_mesh(vtkPolyData* mesh1, vtkLinearTransform* transform1,
                                                      vtkPolyData* mesh2, vtkLinearTransform* transform2) {
  const auto tree1 = CMeshTree::Get(mesh1);
  const auto tree2 = CMeshTree::Get(mesh2);
  if (!tree1 || !tree2 || tree1->Empty() || tree2->Empty()) return ToothCollision();

  const Eigen::Affine3d place1 = ClosestPairRecord::PlacementOf(transform1);
  const Eigen::Affine3d place2 = ClosestPairRecord::PlacementOf(transform2);
  const Eigen::Affine3d oneIntoTwo = place2.inverse() * place1;
  const OneSided first = SideSearch(*tree1, *tree2, oneIntoTwo, std::numeric_limits<double>::infinity()).Run();
  // Mesh 1 wins a tie, so mesh 2 only has to beat it.
  const OneSided second = SideSearch(*tree2, *tree1, oneIntoTwo.inverse(), first.distance).Run();

  const bool fromFirst = !second.found;
  const OneSided& won = fromFirst ? first : second;
  return ClosestPairRecord::Fill(place1, place2, fromFirst, won.distance, won.vertex, won.closest, won.normal);
}

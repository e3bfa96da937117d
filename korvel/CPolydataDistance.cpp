// The signed mesh-to-mesh distance of CPolydataMethods (rule in ToothCollision.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <Eigen/SVD>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>

#include "korvel/CClosestPairParts.h"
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
// are taken as spheres (those wholly outside `to`'s box are left to the
// pairwise search of MeasureOutside). The centre's distance to `to` bounds every point of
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

  // The search of the vertices under `root` (the whole mesh's at 0).
  OneSided Run(int root = 0) {
    if (m_from.VertexNodes().empty() || m_to.FaceNodes().empty()) return m_best;
    Scratch& scratch = TheScratch();
    scratch.Reset(m_from.VertexNodes().size(), m_from.Vertices().size());
    m_scratch = &scratch;
    Visit(Place(root, kInfinity, -1), false);
    // The groups wholly outside the box last, against the best value the rest gave.
    if (!scratch.outside.empty()) MeasureOutside();
    m_scratch = nullptr;
    return m_best;
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  // A group of `from`'s vertices placed as a sphere, with its centre's
  // distance to `to` (only measured up to `limit`: beyond, infinite).
  // `triangle`: the centre's closest triangle (or a near one), the start of
  // its children's walks.
  struct Group {
    int index;
    Eigen::Vector3d centre;
    double radius, centreDistance;
    int triangle;
  };
  Group Place(int index, double limit, int hint) const {
    const CMeshTree::VertexNode& node = m_from.VertexNodes()[static_cast<std::size_t>(index)];
    Group g{index, m_into * node.box.center(), m_stretch * 0.5 * node.box.diagonal().norm(), kInfinity, hint};
    // A group the box alone puts beyond the limit is never measured: Visit
    // drops it on the box.
    if (!Outside(g)) g.centreDistance = Nearest(g.centre, limit + g.radius, g.triangle).distance;
    return g;
  }

  // True when no vertex of the group can lie in `to`'s box (by its sphere or
  // its placed corner box, with room for rounding): all its values are
  // positive distances.
  bool Outside(const Group& g) const {
    if (m_box.exteriorDistance(g.centre) - g.radius > m_slack) return true;
    return std::sqrt(BoxGap(PlacedBox(g.index), m_box.min(), m_box.max())) > 2 * m_slack;
  }

  // `front`: every vertex of the group is known to be in front.
  void Visit(const Group& group, bool front) {
    const CMeshTree::VertexNode& node = m_from.VertexNodes()[static_cast<std::size_t>(group.index)];
    const double radius = group.radius;
    // Wholly outside the box: nothing is behind; measured pair by pair later.
    if (Outside(group)) {
      m_scratch->outside.push_back(group.index);
      return;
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
      Measure(node, group.centre, centreDistance, front, group.triangle);
      return;
    }
    // The nearer child first, so that the bound tightens early.
    const double limit = front ? m_best.distance : kInfinity;
    Group a = Place(node.children[0], limit, group.triangle), b = Place(node.children[1], limit, group.triangle);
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
  void Measure(const CMeshTree::VertexNode& leaf, const Eigen::Vector3d& centre, double centreDistance, bool front,
               int hint) {
    for (int i = leaf.first; i < leaf.first + leaf.count; ++i) {
      const Eigen::Vector3d& vertex = m_from.Vertices()[static_cast<std::size_t>(m_from.VertexOrder()[i])];
      const Eigen::Vector3d q = m_into * vertex;
      const double boxDistance = m_box.exteriorDistance(q);
      const bool inBox = boxDistance <= m_slack;
      if (!inBox && boxDistance >= m_best.distance) continue;
      const bool positive = front || !inBox;
      if (positive && centreDistance - (q - centre).norm() >= m_best.distance) continue;
      // Below a negative best only a vertex deeper than it counts: one
      // triangle nearer than that depth rules the vertex out (its value is
      // then above the best), which a walk bounded by the depth finds.
      if (!positive && m_best.distance < 0.0) {
        const double depth = -m_best.distance;
        if (centreDistance + (q - centre).norm() + m_slack <= depth) continue;
        if (m_to.TriangleWithin(q, depth * depth, hint) >= 0) continue;
      }
      const CMeshTree::Closest c = Nearest(q, positive ? m_best.distance : kInfinity, hint);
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
  // infinite distance); `hint` (a triangle or -1) starts the walk with a near
  // bound and receives the winning triangle.
  CMeshTree::Closest Nearest(const Eigen::Vector3d& q, double bound, int& hint) const {
    double squared = bound < kInfinity ? bound * bound : kInfinity;
    const int winner = m_to.NearestTriangle(q, squared, hint);
    if (winner < 0) {
      CMeshTree::Closest none;
      none.distance = kInfinity;
      return none;
    }
    hint = winner;
    return m_to.QueryTriangle(q, winner);
  }

  // The vertices of the groups outside the box are all in front, so their
  // smallest value is the smallest distance between a vertex and a triangle:
  // pairs of a vertex group (its placed corner box) and a face node are
  // taken depth first, dropped when their boxes are not nearer than the
  // best value, and split on the larger side; leaf pairs measure every
  // vertex against every triangle. Each value is one of measuring every
  // vertex (the square root of the same squared distance).
  void MeasureOutside() {
    Scratch& s = *m_scratch;
    const std::vector<CMeshTree::VertexNode>& vertexNodes = m_from.VertexNodes();
    const std::vector<CMeshTree::FaceNode>& faceNodes = m_to.FaceNodes();
    auto gapOf = [&](int v, int f) {
      const CMeshTree::FaceNode& n = faceNodes[static_cast<std::size_t>(f)];
      return BoxGap(PlacedBox(v), n.box.min(), n.box.max());
    };
    // Depth first, the nearer child first: the first leaves reached set a
    // value close to the final one, and a stack costs less than a heap.
    std::vector<Pair>& stack = s.stack;
    for (int v : s.outside) stack.push_back({v, 0, gapOf(v, 0)});
    std::sort(stack.begin(), stack.end(), [](const Pair& a, const Pair& b) { return a.gap > b.gap; });
    double limit = Limit();
    while (!stack.empty()) {
      const Pair e = stack.back();
      stack.pop_back();
      if (e.gap >= limit) continue;
      const CMeshTree::VertexNode& vn = vertexNodes[static_cast<std::size_t>(e.vertexNode)];
      const CMeshTree::FaceNode& fn = faceNodes[static_cast<std::size_t>(e.faceNode)];
      if (vn.Leaf() && fn.Leaf()) {
        LeafPair(vn, e.vertexNode, fn);
        limit = Limit();
        continue;
      }
      // The larger box is split (a leaf never is).
      const bool splitVertices = fn.Leaf() || (!vn.Leaf() && PlacedBox(e.vertexNode).diagonal().squaredNorm() >=
                                                                 fn.box.diagonal().squaredNorm());
      Pair c[2];
      for (int k = 0; k < 2; ++k) {
        c[k] = splitVertices ? Pair{vn.children[k], e.faceNode, 0.0} : Pair{e.vertexNode, fn.children[k], 0.0};
        c[k].gap = gapOf(c[k].vertexNode, c[k].faceNode);
      }
      if (c[1].gap < c[0].gap) std::swap(c[0], c[1]);
      if (c[1].gap < limit) stack.push_back(c[1]);
      if (c[0].gap < limit) stack.push_back(c[0]);
    }
    stack.clear();
  }

  // Every vertex of the group against every triangle of the face leaf.
  void LeafPair(const CMeshTree::VertexNode& vn, int vertexNode, const CMeshTree::FaceNode& fn) {
    const Eigen::Vector3d* placed = PlacedVertices(vn, vertexNode);
    double limit = Limit();
    for (int i = 0; i < vn.count; ++i) {
      const Eigen::Vector3d& q = placed[i];
      if (fn.box.squaredExteriorDistance(q) >= limit) continue;
      for (int j = fn.first; j < fn.first + fn.count; ++j) {
        const int f = m_to.FaceOrder()[static_cast<std::size_t>(j)];
        if (m_to.SquaredDistance(q, f) >= limit) continue;
        const CMeshTree::Closest c = m_to.QueryTriangle(q, f);
        if (c.distance < m_best.distance) {
          m_best.distance = c.distance;
          m_best.vertex = m_from.Vertices()[static_cast<std::size_t>(m_from.VertexOrder()[vn.first + i])];
          m_best.closest = c.point;
          m_best.normal = c.normal;
          m_best.found = true;
          limit = Limit();
        }
      }
    }
  }

  // The squared best value, a little wider than its rounding, as the cut for
  // squared distances (a candidate is kept only when its distance is below).
  double Limit() const {
    if (!(m_best.distance < kInfinity)) return kInfinity;
    if (m_best.distance <= 0.0) return 0.0;
    return m_best.distance * m_best.distance * (1.0 + 1e-15);
  }

  // Squared gap between two aligned boxes (0 when they meet).
  static double BoxGap(const Eigen::AlignedBox3d& a, const Eigen::Vector3d& lo, const Eigen::Vector3d& hi) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = std::max({0.0, lo[k] - a.max()[k], a.min()[k] - hi[k]});
      sum += d * d;
    }
    return sum;
  }

  // A vertex group's corners placed into `to`'s coordinates, boxed, widened
  // by the slack for rounding; made once per search.
  const Eigen::AlignedBox3d& PlacedBox(int index) const {
    Scratch& s = *m_scratch;
    const std::size_t i = static_cast<std::size_t>(index);
    if (!s.boxMade[i]) {
      const Eigen::AlignedBox3d& box = m_from.VertexNodes()[i].box;
      Eigen::AlignedBox3d placed;
      for (int c = 0; c < 8; ++c) placed.extend(m_into * box.corner(static_cast<Eigen::AlignedBox3d::CornerType>(c)));
      const Eigen::Vector3d widen = Eigen::Vector3d::Constant(m_slack);
      s.boxes[i] = Eigen::AlignedBox3d(placed.min() - widen, placed.max() + widen);
      s.boxMade[i] = 1;
    }
    return s.boxes[i];
  }

  // A leaf's vertices placed, in the leaf's order; made once per search.
  const Eigen::Vector3d* PlacedVertices(const CMeshTree::VertexNode& leaf, int index) const {
    Scratch& s = *m_scratch;
    Eigen::Vector3d* placed = s.vertices.data() + leaf.first;
    if (!s.verticesMade[static_cast<std::size_t>(index)]) {
      for (int i = 0; i < leaf.count; ++i)
        placed[i] = m_into * m_from.Vertices()[static_cast<std::size_t>(m_from.VertexOrder()[leaf.first + i])];
      s.verticesMade[static_cast<std::size_t>(index)] = 1;
    }
    return placed;
  }

  struct Pair {
    int vertexNode, faceNode;
    double gap;  // squared, between their boxes
  };
  // Per-thread room for one search at a time, kept between searches so that
  // a query allocates nothing once warm.
  struct Scratch {
    std::vector<Eigen::AlignedBox3d> boxes;
    std::vector<char> boxMade, verticesMade;
    std::vector<Eigen::Vector3d> vertices;
    std::vector<int> outside;
    std::vector<Pair> stack;
    void Reset(std::size_t nodes, std::size_t vertexCount) {
      boxes.resize(nodes);
      boxMade.assign(nodes, 0);
      verticesMade.assign(nodes, 0);
      vertices.resize(vertexCount);
      outside.clear();
      stack.clear();
    }
  };
  static Scratch& TheScratch() {
    thread_local Scratch scratch;
    return scratch;
  }

  const CMeshTree& m_from;
  const CMeshTree& m_to;
  const Eigen::Affine3d m_into;
  const Eigen::AlignedBox3d m_box;
  double m_slack = 0.0;
  double m_stretch = 1.0;
  OneSided m_best;
  Scratch* m_scratch = nullptr;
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

// ---------------------------------------------------------------------------

namespace {

// Each side's hierarchy is cut this many levels below its root (or at a
// leaf above): up to eight parts a side.
constexpr int kPartDepth = 3;

void PartRoots(const CMeshTree& tree, int node, int depth, std::vector<int>& roots) {
  const CMeshTree::VertexNode& n = tree.VertexNodes()[static_cast<std::size_t>(node)];
  if (depth == kPartDepth || n.Leaf()) return roots.push_back(node);
  PartRoots(tree, n.children[0], depth + 1, roots);
  PartRoots(tree, n.children[1], depth + 1, roots);
}

}  // namespace

struct CClosestPairParts::State {
  std::shared_ptr<const CMeshTree> trees[2];
  Eigen::Affine3d place1, place2;
  Eigen::Affine3d into[2];
  std::vector<int> roots[2];
  std::vector<OneSided> results;  // side 0's parts, then side 1's
  double bound = std::numeric_limits<double>::infinity();
  bool empty = true;
};

CClosestPairParts::CClosestPairParts(vtkPolyData* mesh1, vtkLinearTransform* transform1, vtkPolyData* mesh2,
                                     vtkLinearTransform* transform2, double guess)
    : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  // NaN is no guess.
  if (guess < std::numeric_limits<double>::infinity()) s.bound = guess;
  s.trees[0] = CMeshTree::Get(mesh1);
  s.trees[1] = CMeshTree::Get(mesh2);
  if (!s.trees[0] || !s.trees[1] || s.trees[0]->Empty() || s.trees[1]->Empty()) return;
  s.empty = false;
  s.place1 = ClosestPairRecord::PlacementOf(transform1);
  s.place2 = ClosestPairRecord::PlacementOf(transform2);
  // The plain form's compositions, so that each vertex's value is its own.
  s.into[0] = s.place2.inverse() * s.place1;
  s.into[1] = s.into[0].inverse();
  for (int k = 0; k < 2; ++k)
    if (!s.trees[k]->VertexNodes().empty()) PartRoots(*s.trees[k], 0, 0, s.roots[k]);
  s.results.resize(s.roots[0].size() + s.roots[1].size());
}

CClosestPairParts::~CClosestPairParts() = default;

std::size_t CClosestPairParts::PartCount() const { return m_state->results.size(); }

void CClosestPairParts::RunPart(std::size_t part) {
  State& s = *m_state;
  if (part >= s.results.size()) return;
  const int side = part < s.roots[0].size() ? 0 : 1;
  const int root = s.roots[side][side == 0 ? part : part - s.roots[0].size()];
  s.results[part] = SideSearch(*s.trees[side], *s.trees[1 - side], s.into[side], s.bound).Run(root);
}

bool CClosestPairParts::Missed() const {
  const State& s = *m_state;
  if (s.empty || !(s.bound < std::numeric_limits<double>::infinity())) return false;
  for (const OneSided& result : s.results)
    if (result.found) return false;
  return true;
}

void CClosestPairParts::DropGuess() {
  State& s = *m_state;
  s.bound = std::numeric_limits<double>::infinity();
  for (OneSided& result : s.results) result = OneSided();
}

ToothCollision CClosestPairParts::Finish() const {
  const State& s = *m_state;
  if (s.empty) return ToothCollision();
  // The earlier part wins a tie within a side.
  OneSided sides[2];
  for (std::size_t k = 0; k < s.results.size(); ++k) {
    OneSided& side = sides[k < s.roots[0].size() ? 0 : 1];
    if (s.results[k].found && s.results[k].distance < side.distance) side = s.results[k];
  }
  // Mesh 2 has to beat mesh 1, as in the plain form.
  const bool fromFirst = !(sides[1].found && sides[1].distance < sides[0].distance);
  const OneSided& won = fromFirst ? sides[0] : sides[1];
  return ClosestPairRecord::Fill(s.place1, s.place2, fromFirst, won.distance, won.vertex, won.closest, won.normal);
}

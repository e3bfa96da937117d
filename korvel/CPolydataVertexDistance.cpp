// The per-vertex form of the signed mesh-to-mesh distance (rule in CPolydataMethods.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <Eigen/SVD>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkDoubleArray.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "korvel/CMeshTree.h"
#include "korvel/ClosestPairRecord.h"
#include "korvel/CPenetrationParts.h"
#include "korvel/CPolydataMethods.h"

namespace {

// Points that some polygon or strip uses: the points the plain form measures.
std::vector<char> UsedPoints(vtkPolyData* mesh, vtkIdType pointCount) {
  std::vector<char> used(static_cast<std::size_t>(pointCount), 0);
  for (vtkCellArray* cells : {mesh->GetPolys(), mesh->GetStrips()}) {
    if (!cells) continue;
    // An iterator of our own: the mesh's traversal state stays untouched.
    auto it = vtk::TakeSmartPointer(cells->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      for (vtkIdType k = 0; k < n; ++k)
        if (ids[k] >= 0 && ids[k] < pointCount) used[static_cast<std::size_t>(ids[k])] = 1;
    }
  }
  return used;
}

// One side's values and its nearest (or deepest) used point.
struct Side {
  double best = std::numeric_limits<double>::infinity();
  Eigen::Vector3d vertex;   // in its own mesh's coordinates
  Eigen::Vector3d closest;  // on the other mesh, in its coordinates
  Eigen::Vector3d normal;   // the other mesh's outward normal there
};

// Exact values of every point of `mesh` against the surface of `to`, the
// points placed into `to`'s coordinates by `into`.
Side Measure(vtkPolyData* mesh, const CMeshTree& to, const Eigen::Affine3d& into, double* values) {
  Side side;
  vtkPoints* points = mesh->GetPoints();
  const vtkIdType count = points ? points->GetNumberOfPoints() : 0;
  const std::vector<char> used = UsedPoints(mesh, count);
  const Eigen::AlignedBox3d& box = to.Box();
  const double slack = 1e-9 * std::max(1.0, box.diagonal().norm());
  int hint = -1;
  for (vtkIdType i = 0; i < count; ++i) {
    double xyz[3];
    points->GetPoint(i, xyz);  // the form that writes into our buffer: safe beside other readers
    const Eigen::Vector3d p(xyz[0], xyz[1], xyz[2]);
    const Eigen::Vector3d q = into * p;
    const bool inBox = box.exteriorDistance(q) <= slack;
    // The tree's tie rule, so that penetration mode's values are these.
    hint = to.ClosestTriangle(q, hint);
    const CMeshTree::Closest c = to.QueryTriangle(q, hint);
    double d = c.distance;
    if (inBox && (q - c.point).dot(c.normal) < 0.0) d = -d;
    values[i] = d;
    if (used[static_cast<std::size_t>(i)] && d < side.best) {
      side.best = d;
      side.vertex = p;
      side.closest = c.point;
      side.normal = c.normal;
    }
  }
  return side;
}

// Penetration mode: only values that can be negative are measured. The
// vertex hierarchy of `from` is walked as spheres placed into `to`'s
// coordinates; a group wholly outside `to`'s box, or one in front of every
// part of `to`'s surface that can hold its vertices' closest points, cannot
// hold a vertex behind, so its vertices get positive lower bounds. The rest
// are measured as in exact mode, so their values are exact mode's.
// A vertex group whose walk is left for later, with the hint its parent's
// walk would have handed it.
struct Deferred {
  int node;
  int hint;
  // A group whose vertices all take bounds (Bound) rather than a walk (Visit).
  bool bound = false;
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  double centreDistance = -1.0;  // the surface is no nearer to the centre
};

// Groups of at most this many vertices are left for later when the walk is
// cut into parts: small enough that a pair's contact spreads over several.
constexpr int kGroupVertices = 96;

// How far (a fraction of the distance) a group centre's distance to the
// other surface may be left unsettled.
constexpr double kCentreTolerance = 0.05;

class PenetrationSide {
 public:
  // With `deferred`, the groups of up to kGroupVertices below the root are
  // not walked but listed there, each to be walked by RunGroup; walked
  // later, they give what the whole walk gives them (the walk of a group
  // depends on nothing but its node and hint, and every vertex is written by
  // one group).
  PenetrationSide(vtkPolyData* mesh, const CMeshTree& from, const CMeshTree& to, const Eigen::Affine3d& into,
                  double* values, std::vector<Deferred>* deferred = nullptr,
                  std::vector<std::pair<std::int64_t, double>>* behind = nullptr)
      : m_mesh(mesh),
        m_from(from),
        m_to(to),
        m_into(into),
        m_box(to.Box()),
        m_values(values),
        m_deferred(deferred),
        m_behind(behind) {
    m_slack = 1e-9 * std::max(1.0, m_box.diagonal().norm());
    m_stretch = Eigen::JacobiSVD<Eigen::Matrix3d>(into.linear()).singularValues()[0];
  }

  // The group's first point starts its walk at the group's hint (any start gives the same triangle).
  void RunGroup(const Deferred& group) {
    m_hint = group.hint;
    if (group.bound)
      Bound(m_from.VertexNodes()[static_cast<std::size_t>(group.node)], group.node, group.centre, group.centreDistance);
    else
      Visit(group.node, group.hint);
  }
  std::int64_t BestId() const { return m_bestId; }
  const Side& Result() const { return m_side; }

  Side Run() {
    if (!m_from.VertexNodes().empty()) Visit(0, -1);
    // Points outside every triangle, one by one, as exact mode does inside the box.
    vtkPoints* points = m_mesh->GetPoints();
    const std::vector<std::int64_t>& loose = m_from.LoosePoints();
    for (std::size_t k = 0; k < loose.size(); ++k) {
      double xyz[3];
      points->GetPoint(static_cast<vtkIdType>(loose[k]), xyz);
      const Eigen::Vector3d p(xyz[0], xyz[1], xyz[2]);
      Take(loose[k], p, m_into * p, m_from.LooseCellUsed()[k] != 0);
    }
    return m_side;
  }

 private:
  // The placed box of a group: its corners' box, tighter than a sphere.
  Eigen::AlignedBox3d Placed(const Eigen::AlignedBox3d& box) const {
    Eigen::AlignedBox3d placed;
    for (int c = 0; c < 8; ++c) placed.extend(m_into * box.corner(static_cast<Eigen::AlignedBox3d::CornerType>(c)));
    return placed;
  }

  // Gap between two aligned boxes (0 when they meet).
  static double Gap(const Eigen::AlignedBox3d& a, const Eigen::AlignedBox3d& b) {
    const Eigen::Vector3d gap = (a.min() - b.max()).cwiseMax(b.min() - a.max()).cwiseMax(0.0);
    return gap.norm();
  }

  // `hint`: the parent centre's closest triangle, where the centre's walk starts.
  void Visit(int index, int hint) {
    if (m_deferred && index != 0) {
      const auto [first, end] = m_from.VertexRange(index);
      if (end - first <= kGroupVertices) return m_deferred->push_back({index, hint});
    }
    const CMeshTree::VertexNode& node = m_from.VertexNodes()[static_cast<std::size_t>(index)];
    // Wholly outside the box (at the root: the placed meshes' boxes do not
    // meet): every vertex takes its distance to the box.
    const Eigen::AlignedBox3d placed = Placed(node.box);
    const double gap = Gap(placed, m_box);
    if (gap > 2 * m_slack) return Fill(index, gap - m_slack);
    if (gap > m_slack) return Bound(node, index, Eigen::Vector3d::Zero(), -1.0);
    const Eigen::Vector3d centre = m_into * node.box.center();
    // A little wider than the stretched half-diagonal, for rounding.
    const double radius = m_stretch * 0.5 * node.box.diagonal().norm() * (1 + 1e-12) + m_slack;
    // A surface point within the sphere leaves no room for a group in front:
    // the first one found sends the walk down without the centre's distance.
    const int within = m_to.TriangleWithin(centre, radius * radius, hint);
    if (within >= 0) return Descend(node, within);
    // The centre's distance to the surface, between `lower` and `upper`:
    // bounds serve as well as the distance, and a large group's centre can
    // face a wide stretch of surface at nearly one distance.
    double lower = 0.0, upper = 0.0;
    hint = m_to.NearTriangle(centre, hint, kCentreTolerance, lower, upper);
    // The group's placed box, widened for the rounding of placed points.
    const Eigen::Vector3d widen = Eigen::Vector3d::Constant(m_slack);
    const Eigen::AlignedBox3d group(placed.min() - widen, placed.max() + widen);
    if (radius < lower && m_to.FacesBox(group, centre, radius, upper + radius, m_slack))
      return lower - radius > m_slack ? Fill(index, lower - radius) : Bound(node, index, centre, lower);
    Descend(node, hint);
  }

  // A leaf's vertices one by one, or the children's groups.
  void Descend(const CMeshTree::VertexNode& node, int hint) {
    if (node.Leaf()) {
      for (int i = node.first; i < node.first + node.count; ++i)
        Exact(m_from.VertexOrder()[static_cast<std::size_t>(i)]);
      return;
    }
    Visit(node.children[0], hint);
    Visit(node.children[1], hint);
  }

  // Every vertex under the node, none of them behind, takes the group's
  // positive lower bound; no vertex is placed, and the record (the lowest
  // id among equal values, as Record keeps it) gets the group's lowest id.
  void Fill(int index, double bound) {
    const std::vector<std::int64_t>& ids = m_from.OrderedPointIds();
    if (m_values) {
      const auto [first, end] = m_from.VertexRange(index);
      for (int i = first; i < end; ++i) m_values[ids[static_cast<std::size_t>(i)]] = bound;
    }
    const int at = m_from.LowestIdEntry(index);
    const Eigen::Vector3d& p = m_from.Vertices()[static_cast<std::size_t>(m_from.VertexOrder()[at])];
    Record(ids[static_cast<std::size_t>(at)], bound, p, m_into * p, Eigen::Vector3d::Zero());
  }

  // Every vertex under the node, none of them behind: the larger of its box
  // distance and, with a centre distance (one the surface is no nearer
  // than), that distance less its offset. A vertex no bound keeps positive
  // is measured.
  void Bound(const CMeshTree::VertexNode& node, int index, const Eigen::Vector3d& centre, double centreDistance) {
    if (m_deferred) {
      const auto [first, end] = m_from.VertexRange(index);
      if (end - first <= kGroupVertices) return m_deferred->push_back({index, m_hint, true, centre, centreDistance});
    }
    if (!node.Leaf()) {
      for (int child : node.children)
        Bound(m_from.VertexNodes()[static_cast<std::size_t>(child)], child, centre, centreDistance);
      return;
    }
    for (int i = node.first; i < node.first + node.count; ++i) {
      const int v = m_from.VertexOrder()[static_cast<std::size_t>(i)];
      const Eigen::Vector3d& p = m_from.Vertices()[static_cast<std::size_t>(v)];
      const Eigen::Vector3d q = m_into * p;
      double bound = m_box.exteriorDistance(q);
      if (centreDistance >= 0.0) bound = std::max(bound, centreDistance - (q - centre).norm());
      if (!(bound > m_slack)) {
        Exact(v);
        continue;
      }
      const std::int64_t id = m_from.PointIds()[static_cast<std::size_t>(v)];
      if (m_values) m_values[id] = bound;
      Record(id, bound, p, q, Eigen::Vector3d::Zero());
    }
  }

  void Exact(int v) {
    const Eigen::Vector3d& p = m_from.Vertices()[static_cast<std::size_t>(v)];
    Take(m_from.PointIds()[static_cast<std::size_t>(v)], p, m_into * p, true);
  }

  // One point as exact mode gives it inside the box; outside, its box distance.
  void Take(std::int64_t id, const Eigen::Vector3d& p, const Eigen::Vector3d& q, bool used) {
    const double boxDistance = m_box.exteriorDistance(q);
    if (boxDistance > m_slack) {
      if (m_values) m_values[id] = boxDistance;
      if (used) Record(id, boxDistance, p, q, Eigen::Vector3d::Zero());
      return;
    }
    m_hint = m_to.ClosestTriangle(q, m_hint);
    const CMeshTree::Closest c = m_to.QueryTriangle(q, m_hint);
    double d = c.distance;
    if ((q - c.point).dot(c.normal) < 0.0) d = -d;
    if (m_values) m_values[id] = d;
    // Only a measured point can be negative: bounds are positive.
    if (m_behind && d < 0.0) m_behind->emplace_back(id, d);
    if (used) Record(id, d, p, c.point, c.normal);
  }

  // The smallest value, the lowest point id among equal ones, as exact mode's scan in id order.
  void Record(std::int64_t id, double d, const Eigen::Vector3d& p, const Eigen::Vector3d& closest,
              const Eigen::Vector3d& normal) {
    if (d < m_side.best || (d == m_side.best && id < m_bestId)) {
      m_side.best = d;
      m_side.vertex = p;
      m_side.closest = closest;
      m_side.normal = normal;
      m_bestId = id;
    }
  }

  vtkPolyData* m_mesh;
  const CMeshTree& m_from;
  const CMeshTree& m_to;
  const Eigen::Affine3d m_into;
  const Eigen::AlignedBox3d m_box;
  double* m_values;
  std::vector<Deferred>* m_deferred;
  std::vector<std::pair<std::int64_t, double>>* m_behind;
  double m_slack = 0.0;
  double m_stretch = 1.0;
  Side m_side;
  std::int64_t m_bestId = -1;
  int m_hint = -1;  // the last measured point's triangle
};

void Resize(vtkDoubleArray* values, vtkIdType count) {
  if (!values) return;
  values->SetNumberOfComponents(1);
  values->SetNumberOfTuples(count);
}

}  // namespace

void CPolydataMethods::PrepareDistanceTree(vtkPolyData* mesh) { CMeshTree::Get(mesh); }

ToothCollision CPolydataMethods::distance_mesh_2_mesh(vtkPolyData* mesh1, vtkLinearTransform* transform1,
                                                      vtkPolyData* mesh2, vtkLinearTransform* transform2,
                                                      const CVector3d& /*direction*/, vtkDoubleArray* values1,
                                                      vtkDoubleArray* values2, VertexValues mode) {
  ToothCollision result;
  Resize(values1, 0);
  Resize(values2, 0);
  const auto tree1 = CMeshTree::Get(mesh1);
  const auto tree2 = CMeshTree::Get(mesh2);
  if (!tree1 || !tree2 || tree1->Empty() || tree2->Empty()) return result;

  const bool exact = mode == VertexValues::kExact;
  const Eigen::Affine3d place1 = ClosestPairRecord::PlacementOf(transform1);
  const Eigen::Affine3d place2 = ClosestPairRecord::PlacementOf(transform2);
  // The same compositions as the plain form, so the values match it bit for bit.
  const Eigen::Affine3d oneIntoTwo = place2.inverse() * place1;
  const vtkIdType count1 = mesh1->GetNumberOfPoints(), count2 = mesh2->GetNumberOfPoints();
  std::vector<double> scratch1, scratch2;
  double* out1 = nullptr;
  double* out2 = nullptr;
  if (values1) {
    Resize(values1, count1);
    out1 = values1->GetPointer(0);
  } else {
    scratch1.resize(static_cast<std::size_t>(count1));
    out1 = scratch1.data();
  }
  if (values2) {
    Resize(values2, count2);
    out2 = values2->GetPointer(0);
  } else {
    scratch2.resize(static_cast<std::size_t>(count2));
    out2 = scratch2.data();
  }
  const Side first =
      exact ? Measure(mesh1, *tree2, oneIntoTwo, out1) : PenetrationSide(mesh1, *tree1, *tree2, oneIntoTwo, out1).Run();
  const Side second = exact ? Measure(mesh2, *tree1, oneIntoTwo.inverse(), out2)
                            : PenetrationSide(mesh2, *tree2, *tree1, oneIntoTwo.inverse(), out2).Run();

  const bool fromFirst = first.best <= second.best;
  const Side& won = fromFirst ? first : second;
  return ClosestPairRecord::Fill(place1, place2, fromFirst, won.best, won.vertex, won.closest, won.normal);
}

// ---------------------------------------------------------------------------

struct CPenetrationParts::State {
  // A part's nearest (or deepest) point and its id, as PenetrationSide keeps them.
  struct Best {
    Side side;
    std::int64_t id = -1;
    std::vector<std::pair<std::int64_t, double>> behind;  // the part's negative values
  };
  // The smaller value, the lower point id among equal ones: the order in
  // which the whole walk's Record keeps them, so merging gives its choice.
  static void Keep(Best& into, const Best& other) {
    if (other.side.best < into.side.best || (other.side.best == into.side.best && other.id < into.id)) {
      into.side = other.side;
      into.id = other.id;
    }
  }

  std::shared_ptr<const CMeshTree> trees[2];
  vtkPolyData* meshes[2] = {nullptr, nullptr};
  Eigen::Affine3d place1, place2;
  Eigen::Affine3d into[2];              // each side's points into the other mesh's coordinates
  double* out[2] = {nullptr, nullptr};  // null: the values are not kept
  bool empty = true;
  std::vector<Deferred> deferred[2];
  Best top[2];
  std::vector<Best> groups;
  std::size_t firstOfSecond = 0;  // side 1's groups start there
};

CPenetrationParts::CPenetrationParts(vtkPolyData* mesh1, vtkLinearTransform* transform1, vtkPolyData* mesh2,
                                     vtkLinearTransform* transform2, vtkDoubleArray* values1, vtkDoubleArray* values2)
    : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  s.trees[0] = CMeshTree::Get(mesh1);
  s.trees[1] = CMeshTree::Get(mesh2);
  if (!s.trees[0] || !s.trees[1] || s.trees[0]->Empty() || s.trees[1]->Empty()) {
    Resize(values1, 0);
    Resize(values2, 0);
    return;
  }
  s.empty = false;
  s.meshes[0] = mesh1;
  s.meshes[1] = mesh2;
  s.place1 = ClosestPairRecord::PlacementOf(transform1);
  s.place2 = ClosestPairRecord::PlacementOf(transform2);
  // The compositions of the single call, so that the values are its own.
  s.into[0] = s.place2.inverse() * s.place1;
  s.into[1] = s.into[0].inverse();
  vtkDoubleArray* values[2] = {values1, values2};
  for (int k = 0; k < 2; ++k)
    if (values[k]) {
      Resize(values[k], s.meshes[k]->GetNumberOfPoints());
      s.out[k] = values[k]->GetPointer(0);
    }
}

CPenetrationParts::~CPenetrationParts() = default;

void CPenetrationParts::RunSide(int side) {
  State& s = *m_state;
  if (s.empty || side < 0 || side > 1) return;
  s.deferred[side].clear();
  s.top[side].behind.clear();
  PenetrationSide walk(s.meshes[side], *s.trees[side], *s.trees[1 - side], s.into[side], s.out[side], &s.deferred[side],
                       &s.top[side].behind);
  s.top[side].side = walk.Run();
  s.top[side].id = walk.BestId();
}

std::size_t CPenetrationParts::PrepareGroups() {
  State& s = *m_state;
  s.firstOfSecond = s.deferred[0].size();
  s.groups.assign(s.deferred[0].size() + s.deferred[1].size(), State::Best());
  return s.groups.size();
}

void CPenetrationParts::RunGroup(std::size_t group) {
  State& s = *m_state;
  if (group >= s.groups.size()) return;
  const int side = group < s.firstOfSecond ? 0 : 1;
  const Deferred& d = s.deferred[side][side == 0 ? group : group - s.firstOfSecond];
  s.groups[group].behind.clear();
  PenetrationSide walk(s.meshes[side], *s.trees[side], *s.trees[1 - side], s.into[side], s.out[side], nullptr,
                       &s.groups[group].behind);
  walk.RunGroup(d);
  s.groups[group].side = walk.Result();
  s.groups[group].id = walk.BestId();
}

void CPenetrationParts::Behind(int side, std::vector<std::pair<std::int64_t, double>>& behind) const {
  behind.clear();
  const State& s = *m_state;
  if (s.empty || side < 0 || side > 1) return;
  behind = s.top[side].behind;
  const std::size_t first = side == 0 ? 0 : s.firstOfSecond;
  const std::size_t end = side == 0 ? s.firstOfSecond : s.groups.size();
  for (std::size_t k = first; k < end; ++k)
    behind.insert(behind.end(), s.groups[k].behind.begin(), s.groups[k].behind.end());
  // Every point is written by one part, so the ids are distinct.
  std::sort(behind.begin(), behind.end(),
            [](const std::pair<std::int64_t, double>& a, const std::pair<std::int64_t, double>& b) {
              return a.first < b.first;
            });
}

ToothCollision CPenetrationParts::Finish() const {
  const State& s = *m_state;
  if (s.empty) return ToothCollision();
  State::Best sides[2] = {s.top[0], s.top[1]};
  for (std::size_t k = 0; k < s.groups.size(); ++k) State::Keep(sides[k < s.firstOfSecond ? 0 : 1], s.groups[k]);
  const bool fromFirst = sides[0].side.best <= sides[1].side.best;
  const Side& won = fromFirst ? sides[0].side : sides[1].side;
  return ClosestPairRecord::Fill(s.place1, s.place2, fromFirst, won.best, won.vertex, won.closest, won.normal);
}

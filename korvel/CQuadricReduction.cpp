// Garland-Heckbert edge collapse in slabs. Slabs are independent once the
// edges along their cuts are fixed: a collapse touching a cut vertex places
// the result on that vertex (CGAL's constrained placement), an edge between
// two cut vertices is never collapsed, and no collapse links two cut vertices
// that had no edge, so the cut stays exactly as it was on both sides and the
// slabs join without a crack or a doubled edge.
#include "korvel/CQuadricReduction.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Edge_collapse_visitor_base.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Constrained_placement.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>

namespace {

using Kernel = CGAL::Simple_cartesian<double>;  // the collapse constructs and compares, it needs no exact predicates
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Tri = std::array<int, 3>;
namespace SMS = CGAL::Surface_mesh_simplification;

constexpr int kMaxSlabs = 16;
constexpr vtkIdType kMinSlabTriangles = 20000;

struct Surface {
  std::vector<Point> points;
  std::vector<Tri> tris;
  std::vector<std::array<int, 3>> neighbour;  // across edge (k, k+1), -1 on the border
};

// The triangles and their neighbours; false unless the mesh holds only
// triangles forming an oriented, edge- and vertex-manifold surface.
bool ReadSurface(vtkPolyData* mesh, Surface& surface) {
  if (!mesh->GetPoints() || !mesh->GetPolys()) return false;
  if (mesh->GetNumberOfCells() != mesh->GetPolys()->GetNumberOfCells()) return false;
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  surface.points.reserve(static_cast<std::size_t>(pointCount));
  double p[3];
  for (vtkIdType i = 0; i < pointCount; ++i) {
    mesh->GetPoint(i, p);
    surface.points.emplace_back(p[0], p[1], p[2]);
  }
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  surface.tris.reserve(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfCells()));
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if (n != 3) return false;
    for (int k = 0; k < 3; ++k)
      if (ids[k] < 0 || ids[k] >= pointCount) return false;
    if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) return false;
    surface.tris.push_back({static_cast<int>(ids[0]), static_cast<int>(ids[1]), static_cast<int>(ids[2])});
  }

  // Each edge used once (border) or twice in opposite directions.
  struct Use {
    std::uint64_t key;
    int tri;
    int corner;
  };
  // Grouped by the lower point first (a counting sort), then sorted within
  // each small group: much faster than sorting all uses at once.
  std::vector<int> start(surface.points.size() + 1, 0);
  for (const Tri& t : surface.tris)
    for (int k = 0; k < 3; ++k) ++start[std::min(t[k], t[(k + 1) % 3]) + 1];
  for (std::size_t v = 0; v < surface.points.size(); ++v) start[v + 1] += start[v];
  std::vector<Use> uses(surface.tris.size() * 3);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int f = 0; f < static_cast<int>(surface.tris.size()); ++f)
    for (int k = 0; k < 3; ++k) {
      int a = surface.tris[f][k], b = surface.tris[f][(k + 1) % 3];
      if (a > b) std::swap(a, b);
      uses[fill[a]++] = {(static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b), f, k};
    }
  for (std::size_t v = 0; v < surface.points.size(); ++v)
    std::sort(uses.begin() + start[v], uses.begin() + start[v + 1],
              [](const Use& a, const Use& b) { return a.key < b.key; });
  surface.neighbour.assign(surface.tris.size(), {-1, -1, -1});
  std::vector<int> borderOut(surface.points.size(), 0);
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i + 1;
    while (j < uses.size() && uses[j].key == uses[i].key) ++j;
    const Use& u = uses[i];
    if (j - i == 1) {
      if (++borderOut[surface.tris[u.tri][u.corner]] > 1) return false;  // two fans meet at this point
    } else if (j - i == 2) {
      const Use& v = uses[i + 1];
      if (surface.tris[u.tri][u.corner] == surface.tris[v.tri][v.corner]) return false;  // orientations disagree
      surface.neighbour[u.tri][u.corner] = v.tri;
      surface.neighbour[v.tri][v.corner] = u.tri;
    } else {
      return false;
    }
    i = j;
  }
  return true;
}

// The count of a slab's triangles while it is reduced; no collapse may take
// it below the target.
struct Budget {
  std::size_t faces = 0;
  std::size_t target = 0;
};

template <typename Profile>
std::size_t FacesRemovedBy(const Profile& profile) {
  return (profile.left_face_exists() ? 1 : 0) + (profile.right_face_exists() ? 1 : 0);
}

struct StopAtBudget {
  const Budget* budget;
  template <typename F, typename Profile, typename Count>
  bool operator()(const F&, const Profile&, Count, Count) const {
    return budget->faces <= budget->target;
  }
};

// Refuses a collapse that would remove more triangles than are left to
// remove (an inner edge takes two, a border edge one), and one that would join
// two cut points not joined before: the slab on the other side of the cut may
// join them too, and the two edges (or two triangles over three cut points)
// would meet in one place once the slabs are joined.
template <typename ConstrainedMap>
struct SlabCollapseFilter {
  const Budget* budget;
  ConstrainedMap constrained;

  bool OnCut(const Mesh& mesh, Mesh::Vertex_index v) const {
    for (Mesh::Halfedge_index h : CGAL::halfedges_around_target(mesh.halfedge(v), mesh))
      if (get(constrained, mesh.edge(h))) return true;
    return false;
  }

  // Whether merging `free` into the cut point `cut` links `cut` to a cut
  // point it had no edge to.
  bool JoinsCutPoints(const Mesh& mesh, Mesh::Vertex_index cut, Mesh::Vertex_index free) const {
    for (Mesh::Vertex_index w : CGAL::vertices_around_target(mesh.halfedge(free), mesh))
      if (w != cut && OnCut(mesh, w) && mesh.halfedge(cut, w) == Mesh::null_halfedge()) return true;
    return false;
  }

  template <typename Profile>
  boost::optional<typename Profile::Point> operator()(const Profile& profile,
                                                      const boost::optional<typename Profile::Point>& placement) const {
    if (budget->faces < budget->target + FacesRemovedBy(profile)) return boost::none;
    const Mesh& mesh = profile.surface_mesh();
    const bool cut0 = OnCut(mesh, profile.v0()), cut1 = OnCut(mesh, profile.v1());
    // (An edge between two cut points is never collapsed.)
    if (cut0 && !cut1 && JoinsCutPoints(mesh, profile.v0(), profile.v1())) return boost::none;
    if (cut1 && !cut0 && JoinsCutPoints(mesh, profile.v1(), profile.v0())) return boost::none;
    return placement;
  }
};

// Counts the triangles collapses remove, and hands a cut point's surface
// index on to the vertex its collapse keeps (CGAL keeps either end; the
// point stays where the cut point was).
template <typename OriginMap>
struct CountCollapses : SMS::Edge_collapse_visitor_base<Mesh> {
  Budget* budget;
  OriginMap origin;
  int collapsing = -1;
  CountCollapses(Budget* b, OriginMap o) : budget(b), origin(o) {}

  template <typename Profile, typename Placement>
  void OnCollapsing(const Profile& profile, const Placement&) {
    collapsing = std::max(get(origin, profile.v0()), get(origin, profile.v1()));
  }

  template <typename Profile, typename Vertex>
  void OnCollapsed(const Profile& profile, Vertex kept) {
    budget->faces -= FacesRemovedBy(profile);
    put(origin, kept, collapsing);
  }
};

// One slab after reduction: its triangles over points that are either new
// (index < fresh.size()) or kept cut points, named by their surface index.
struct SlabResult {
  bool built = false;
  std::vector<Point> fresh;
  std::vector<int> surfaceIndex;      // per local vertex: the surface point of a cut vertex, else -1
  std::vector<vtkIdType> localToOut;  // filled on joining
  std::vector<Tri> tris;              // over local vertex numbers
};

void ReduceSlab(const Surface& surface, const std::vector<int>& slabOf, const std::vector<int>& members, int slab,
                std::size_t target, bool keepBorder, SlabResult& result) {
  Mesh mesh;
  std::vector<int> localOf(surface.points.size(), -1);
  std::vector<int> surfaceOf;
  auto local = [&](int v) {
    if (localOf[v] < 0) {
      localOf[v] = static_cast<int>(surfaceOf.size());
      surfaceOf.push_back(v);
      mesh.add_vertex(surface.points[v]);
    }
    return Mesh::Vertex_index(static_cast<Mesh::size_type>(localOf[v]));
  };
  for (int f : members) {
    const Tri& t = surface.tris[f];
    const Mesh::Vertex_index a = local(t[0]), b = local(t[1]), c = local(t[2]);
    if (mesh.add_face(a, b, c) == Mesh::null_face()) return;
  }

  auto constrained = mesh.add_property_map<Mesh::Edge_index, bool>("e:cut", false).first;
  // The surface index of each cut point (-1 for the others), carried by the
  // collapses: split points of a mended scan share their place, so a place
  // alone may not tell which one a vertex is.
  auto origin = mesh.add_property_map<Mesh::Vertex_index, int>("v:origin", -1).first;
  std::vector<char> onCut(surfaceOf.size(), 0);
  for (int f : members)
    for (int k = 0; k < 3; ++k) {
      const int g = surface.neighbour[f][k];
      if (g < 0 ? !keepBorder : slabOf[g] == slab) continue;
      const int a = localOf[surface.tris[f][k]], b = localOf[surface.tris[f][(k + 1) % 3]];
      const Mesh::Halfedge_index h = mesh.halfedge(Mesh::Vertex_index(static_cast<Mesh::size_type>(a)),
                                                   Mesh::Vertex_index(static_cast<Mesh::size_type>(b)));
      if (h == Mesh::null_halfedge()) return;
      put(constrained, mesh.edge(h), true);
      onCut[a] = onCut[b] = 1;
    }
  for (std::size_t i = 0; i < surfaceOf.size(); ++i)
    if (onCut[i]) put(origin, Mesh::Vertex_index(static_cast<Mesh::size_type>(i)), surfaceOf[i]);

  Budget budget;
  budget.faces = members.size();
  budget.target = target;
  if (budget.faces > budget.target) {
    using Policies = SMS::GarlandHeckbert_plane_policies<Mesh, Kernel>;
    using Placement = SMS::Constrained_placement<Policies::Get_placement, decltype(constrained)>;
    Policies policies(mesh);
    const Placement placement(constrained, policies.get_placement());
    // The relaxed queue order halves the time; the quadric error still
    // decides every collapse and the budget logic keeps the count exact.
    SMS::edge_collapse(mesh, StopAtBudget{&budget},
                       CGAL::parameters::get_cost(policies.get_cost())
                           .get_placement(placement)
                           .edge_is_constrained_map(constrained)
                           .filter(SlabCollapseFilter<decltype(constrained)>{&budget, constrained})
                           .visitor(CountCollapses<decltype(origin)>(&budget, origin))
                           .use_relaxed_order(CGAL::Tag_true()));
  }

  // Number the surviving vertices; a cut vertex is known by its edges and
  // the surface index the collapses carried (cut points never move).
  std::vector<int> number(mesh.num_vertices(), -1);
  for (Mesh::Vertex_index v : mesh.vertices()) {
    bool cut = false;
    for (Mesh::Halfedge_index h : CGAL::halfedges_around_target(mesh.halfedge(v), mesh))
      cut = cut || get(constrained, mesh.edge(h));
    int index = -1;
    if (cut) {
      index = get(origin, v);
      if (index < 0 || !(surface.points[index] == mesh.point(v))) return;
    }
    number[static_cast<std::size_t>(v)] = static_cast<int>(result.surfaceIndex.size());
    result.surfaceIndex.push_back(index);
    result.fresh.push_back(mesh.point(v));
  }
  result.tris.reserve(mesh.number_of_faces());
  for (Mesh::Face_index f : mesh.faces()) {
    Tri t;
    int k = 0;
    for (Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
      t[k++] = number[static_cast<std::size_t>(v)];
    result.tris.push_back(t);
  }
  result.built = true;
}

vtkSmartPointer<vtkPolyData> Join(const Surface& surface, std::vector<SlabResult>& slabs) {
  std::vector<vtkIdType> outOfSurface(surface.points.size(), -1);
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  std::size_t triangles = 0;
  for (SlabResult& slab : slabs) {
    triangles += slab.tris.size();
    slab.localToOut.assign(slab.fresh.size(), -1);
    for (std::size_t i = 0; i < slab.fresh.size(); ++i) {
      const int s = slab.surfaceIndex[i];
      vtkIdType& out = s >= 0 ? outOfSurface[s] : slab.localToOut[i];
      if (out < 0) {
        const Point& p = s >= 0 ? surface.points[s] : slab.fresh[i];
        out = points->InsertNextPoint(p.x(), p.y(), p.z());
      }
      slab.localToOut[i] = out;
    }
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(triangles), static_cast<vtkIdType>(triangles * 3));
  for (const SlabResult& slab : slabs)
    for (const Tri& t : slab.tris) {
      const vtkIdType ids[3] = {slab.localToOut[t[0]], slab.localToOut[t[1]], slab.localToOut[t[2]]};
      polys->InsertNextCell(3, ids);
    }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

}  // namespace

vtkSmartPointer<vtkPolyData> CQuadricReduction::Reduce(vtkPolyData* mesh, vtkIdType targetTriangles, int slabs,
                                                       bool keepBorder) {
  if (!mesh || targetTriangles < 1) return nullptr;
  Surface surface;
  if (!ReadSurface(mesh, surface)) return nullptr;
  const vtkIdType count = static_cast<vtkIdType>(surface.tris.size());
  if (count <= targetTriangles) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(mesh);
    return copy;
  }
  if (slabs <= 0) slabs = std::min<int>(kMaxSlabs, std::max(1u, std::thread::hardware_concurrency()));
  slabs = static_cast<int>(std::max<vtkIdType>(1, std::min<vtkIdType>(slabs, count / kMinSlabTriangles)));

  // Slabs of equal triangle count along the longest side of the bounding box.
  CGAL::Bbox_3 box;
  for (const Point& p : surface.points) box += p.bbox();
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box.max(a) - box.min(a) > box.max(axis) - box.min(axis)) axis = a;
  std::vector<std::pair<double, int>> order(surface.tris.size());
  for (std::size_t f = 0; f < surface.tris.size(); ++f) {
    const Tri& t = surface.tris[f];
    order[f] = {surface.points[t[0]][axis] + surface.points[t[1]][axis] + surface.points[t[2]][axis],
                static_cast<int>(f)};
  }
  std::sort(order.begin(), order.end());
  std::vector<int> slabOf(surface.tris.size());
  std::vector<std::vector<int>> members(static_cast<std::size_t>(slabs));
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const int s = static_cast<int>(rank * static_cast<std::size_t>(slabs) / order.size());
    slabOf[order[rank].second] = s;
    members[s].push_back(order[rank].second);
  }
  // Each slab's share of the budget, the rounding left over given to the
  // first ones so that the shares add up to the budget.
  std::vector<std::size_t> targets(static_cast<std::size_t>(slabs));
  std::size_t given = 0;
  for (int s = 0; s < slabs; ++s) {
    targets[s] = static_cast<std::size_t>(static_cast<double>(members[s].size()) * targetTriangles / count);
    given += targets[s];
  }
  for (int s = 0; given < static_cast<std::size_t>(targetTriangles); s = (s + 1) % slabs, ++given) ++targets[s];

  std::vector<SlabResult> results(static_cast<std::size_t>(slabs));
  // A slab that fails (out of memory, say) is reported as not built.
  auto run = [&](int s) {
    try {
      ReduceSlab(surface, slabOf, members[s], s, targets[s], keepBorder, results[s]);
    } catch (const std::exception&) {
      results[s] = SlabResult();
    }
  };
  std::vector<std::thread> workers;
  for (int s = 1; s < slabs; ++s) workers.emplace_back(run, s);
  run(0);
  for (std::thread& worker : workers) worker.join();
  for (const SlabResult& result : results)
    if (!result.built) return slabs > 1 ? Reduce(mesh, targetTriangles, 1, keepBorder) : nullptr;

  vtkSmartPointer<vtkPolyData> reduced = Join(surface, results);
  // A slab that ran out of collapses leaves the whole above the budget; the
  // joined surface, now without cuts, finishes the job.
  if (slabs > 1 && reduced->GetNumberOfCells() > targetTriangles) {
    vtkSmartPointer<vtkPolyData> finished = Reduce(reduced, targetTriangles, 1, keepBorder);
    if (finished) return finished;
  }
  return reduced;
}

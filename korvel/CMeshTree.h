#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "korvel/KorvelExport.h"

class vtkPolyData;

// The search tree of one mesh's triangles (a CGAL AABB tree) with the
// normals that sign a distance, kept in a process-wide cache so that every
// distance query of the system shares one tree per mesh. A tree is built
// once per geometry (the mesh's address and modification time); placements
// are applied to the query points, never to the tree. Any number of threads
// may ask for and query the same trees at once: each cache entry is built
// under its own once-flag, and a built tree is read-only.
class KORVEL_API CMeshTree {
 public:
  struct Closest {
    Eigen::Vector3d point;   // on the surface, in the mesh's coordinates
    Eigen::Vector3d normal;  // outward (angle-weighted at corners and edges), unit
    double distance = 0.0;   // unsigned
  };

  // The mesh's tree, built on first use; null for a null mesh. The mesh must
  // not change while the call runs.
  static std::shared_ptr<const CMeshTree> Get(vtkPolyData* mesh);
  // Trees kept at most, counted in triangles; the least recently used beyond
  // it are dropped (a query holding one keeps it alive).
  static constexpr std::size_t kCacheTriangleBudget = 4'000'000;
  // Drops every kept tree (a query holding one keeps it alive): the meshes
  // of a closed case are gone, and their trees would stay until the budget
  // pushed them out.
  static void ClearCache();
  // The triangles of the trees kept now.
  static std::size_t CachedTriangles();

  ~CMeshTree();
  CMeshTree(const CMeshTree&) = delete;
  CMeshTree& operator=(const CMeshTree&) = delete;

  bool Empty() const { return m_triangles.empty(); }
  std::size_t TriangleCount() const { return m_triangles.size(); }
  // The points used by the triangles, in the mesh's coordinates.
  const std::vector<Eigen::Vector3d>& Vertices() const { return m_vertices; }
  // The mesh's point id of each of Vertices().
  const std::vector<std::int64_t>& PointIds() const { return m_pointIds; }
  // The mesh's points that no triangle uses; `CellUsed` tells, per entry,
  // whether some polygon or strip names it all the same.
  const std::vector<std::int64_t>& LoosePoints() const { return m_loosePoints; }
  const std::vector<char>& LooseCellUsed() const { return m_looseCellUsed; }
  const Eigen::AlignedBox3d& Box() const { return m_box; }
  // Closest surface point to p (mesh coordinates). Must not be called on an empty tree.
  Closest Query(const Eigen::Vector3d& p) const;
  // Closest point of one triangle (an index into the triangles) to p.
  Closest QueryTriangle(const Eigen::Vector3d& p, int triangle) const;
  // The squared distance from p to one triangle.
  double SquaredDistance(const Eigen::Vector3d& p, int triangle) const;

  // Hierarchies for searches between two meshes that skip what cannot count.
  // A face node bounds its triangles and holds the cone of every normal that
  // can sign a distance to them (face, edge and corner normals): axis and
  // half-angle, unusable when the half-angle reaches 90 degrees.
  struct FaceNode {
    Eigen::AlignedBox3d box;
    Eigen::Vector3d axis = Eigen::Vector3d::Zero();
    double cosSpread = -1.0;  // <= 0: no cone
    double sinSpread = 1.0;
    Eigen::Vector3d sample = Eigen::Vector3d::Zero();  // a surface point inside
    int first = 0, count = 0;                          // a leaf's range of FaceOrder()
    int children[2] = {-1, -1};
    bool Leaf() const { return children[0] < 0; }
  };
  struct VertexNode {
    Eigen::AlignedBox3d box;
    int first = 0, count = 0;  // a leaf's range of VertexOrder()
    int children[2] = {-1, -1};
    bool Leaf() const { return children[0] < 0; }
  };
  // Node 0 is the root; both are empty for an empty tree.
  const std::vector<FaceNode>& FaceNodes() const { return m_faceNodes; }
  const std::vector<int>& FaceOrder() const { return m_faceOrder; }
  const std::vector<VertexNode>& VertexNodes() const { return m_vertexNodes; }
  const std::vector<int>& VertexOrder() const { return m_vertexOrder; }
  // The mesh's point id of each VertexOrder() entry, and a node's range of
  // VertexOrder() (leaf or not).
  const std::vector<std::int64_t>& OrderedPointIds() const { return m_orderedPointIds; }
  std::pair<int, int> VertexRange(int node) const { return m_vertexRanges[static_cast<std::size_t>(node)]; }
  // The VertexOrder() entry of a node's range with the lowest point id.
  int LowestIdEntry(int node) const { return m_lowestIdEntries[static_cast<std::size_t>(node)]; }

  // The closest surface point to p if nearer than `bound` (otherwise an
  // infinite distance), through the face hierarchy. Ties between triangles
  // may fall otherwise than in Query.
  Closest Nearest(const Eigen::Vector3d& p, double bound) const;
  // The same search on squared distances without making the closest point:
  // the triangle nearer than sqrt(`squared`) (or -1), its squared distance
  // written back. `hint` (a triangle, or -1) is tried first, so that the
  // search starts with a near bound; ties keep the earlier find.
  int NearestTriangle(const Eigen::Vector3d& p, double& squared, int hint) const;
  // A triangle nearly the nearest to p: the walk goes nearest boxes first
  // and stops once no box left can hold a triangle nearer than the best
  // found by more than the fraction `tolerance` of its distance. Gives the
  // triangle (-1 for an empty tree), its distance as `upper` and a distance
  // that no triangle is nearer than as `lower`. `hint` (a triangle, or -1)
  // is tried first.
  int NearTriangle(const Eigen::Vector3d& p, int hint, double tolerance, double& lower, double& upper) const;
  // The triangle Query's closest point lies on, found through the face
  // hierarchy, when it is sure: no other triangle comes within `tieSlack` of
  // its distance (otherwise -1, and Query decides). `hint` (a triangle, or
  // -1) starts the search near where the answer is likely.
  int UniqueClosestTriangle(const Eigen::Vector3d& p, int hint, double tieSlack) const;
  // The closest triangle to p by one rule that no walk order changes: the
  // smallest squared distance, the lowest triangle index among equal ones.
  // `hint` (a triangle, or -1) only starts the search with a near bound.
  int ClosestTriangle(const Eigen::Vector3d& p, int hint) const;
  // Some triangle nearer to p than sqrt(`squared`), the first the walk
  // meets (nearest boxes first, `hint` tried before), or -1.
  int TriangleWithin(const Eigen::Vector3d& p, double squared, int hint) const;
  // True when no point of the sphere can lie behind the surface: every face
  // node that can hold the closest point of a point in it (within `upper` of
  // the sphere's points) turns its whole normal cone towards the sphere.
  // `slack` widens every margin.
  bool FacesSphere(const Eigen::Vector3d& centre, double radius, double upper, double slack) const;
  // The same for the points of `group` (a box inside the sphere): a node
  // faces them when every vector from its box to the group's box lies
  // inside its cone turned by a right angle, tested on the eight corners of
  // the boxes' difference; tighter than the sphere near the surface.
  bool FacesBox(const Eigen::AlignedBox3d& group, const Eigen::Vector3d& centre, double radius, double upper,
                double slack) const;

 private:
  CMeshTree();
  void Build(vtkPolyData* mesh);
  void BuildHierarchies();

  struct Search;
  std::unique_ptr<Search> m_search;
  std::vector<Eigen::Vector3d> m_vertices;
  std::vector<std::int64_t> m_pointIds;
  std::vector<std::int64_t> m_loosePoints;
  std::vector<char> m_looseCellUsed;
  std::vector<Eigen::Vector3i> m_triangles;      // indices into m_vertices
  std::vector<Eigen::Vector3d> m_faceNormals;    // per triangle
  std::vector<Eigen::Vector3d> m_vertexNormals;  // per vertex, angle-weighted
  std::vector<Eigen::Matrix3d> m_edgeNormals;    // per triangle, column k: edge (k, k + 1)
  Eigen::AlignedBox3d m_box;
  std::vector<FaceNode> m_faceNodes;
  std::vector<int> m_faceOrder;
  std::vector<VertexNode> m_vertexNodes;
  std::vector<int> m_vertexOrder;
  std::vector<std::int64_t> m_orderedPointIds;
  std::vector<std::pair<int, int>> m_vertexRanges;  // first, end
  std::vector<int> m_lowestIdEntries;
  // The face hierarchy's boxes and links alone, one cache line a node, for
  // the closest-triangle walks (the cones are read far less often).
  struct WalkNode {
    double lo[3], hi[3];
    int first, count;  // a leaf's range of FaceOrder(); count 0: children at first, first + 1
    int pad[2];
  };
  std::vector<WalkNode> m_walk;
  // A walk leaf's triangles against the best so far (squared), the first
  // find kept among equal ones.
  void NearestInLeaf(const WalkNode& leaf, const Eigen::Vector3d& p, double& best, int& winner) const;
  // Each FaceOrder() entry's triangle box, so that the closest-triangle walk
  // passes over a far triangle of a leaf without making its closest point (the
  // plain nearest walk keeps to its own tests).
  struct TriangleBox {
    double lo[3], hi[3];
  };
  std::vector<TriangleBox> m_orderBoxes;
};

#pragma once

// Meshes built in code for the repair tests: grids, spheres, spikes, ridges,
// jaws; and distances between surfaces.

#include "tessmend/IRepair.h"
#include "tessmend/MeshProperties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace tessmend_test {

using Mesh = TessmendMesh;
using P = OpenMesh::Vec3f;

// Two faces over the square a b c d (counter-clockwise); 'other' picks the b-d diagonal.
inline void AddCell(Mesh& mesh, Mesh::VertexHandle a, Mesh::VertexHandle b, Mesh::VertexHandle c, Mesh::VertexHandle d,
                    bool other) {
  if (other) {
    mesh.add_face(a, b, d);
    mesh.add_face(b, c, d);
  } else {
    mesh.add_face(a, b, c);
    mesh.add_face(a, c, d);
  }
}

// How the cells of a grid are cut. Alternating diagonals (for even counts) leave
// no interior edge joining two boundary vertices; diagonals that all run the
// same way, as in scans triangulated row by row, leave such a chord at two
// corners: rising from (i, j) to (i + 1, j + 1), falling from (i + 1, j) to (i, j + 1).
enum class Diagonals { Alternating, Rising, Falling };

inline bool FallingDiagonal(Diagonals diagonals, int i, int j) {
  return diagonals == Diagonals::Falling || (diagonals == Diagonals::Alternating && (i + j) % 2 == 1);
}

inline void AddGrid(Mesh& mesh, int nx, int ny, float spacing, P origin = P(0, 0, 0),
                    Diagonals diagonals = Diagonals::Alternating) {
  std::vector<Mesh::VertexHandle> v;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) v.push_back(mesh.add_vertex(origin + P(i * spacing, j * spacing, 0.0f)));
  auto at = [&](int i, int j) { return v[j * (nx + 1) + i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      AddCell(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), FallingDiagonal(diagonals, i, j));
    }
}

// Right-triangle grid of nx * ny cells (2 faces each) in the plane z = 0.
inline Mesh RightGrid(int nx, int ny, float spacing = 1.0f, Diagonals diagonals = Diagonals::Alternating) {
  Mesh mesh;
  AddGrid(mesh, nx, ny, spacing, P(0, 0, 0), diagonals);
  return mesh;
}

// Grid of equilateral triangles in the plane z = 0: rows shifted by half a side.
inline Mesh EquilateralGrid(int nx, int ny, float side = 1.0f) {
  Mesh mesh;
  const float h = side * std::sqrt(3.0f) / 2.0f;
  std::vector<Mesh::VertexHandle> v;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) v.push_back(mesh.add_vertex(P(i * side + (j % 2) * side * 0.5f, j * h, 0.0f)));
  auto at = [&](int i, int j) { return v[j * (nx + 1) + i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (j % 2 == 0) {
        mesh.add_face(at(i, j), at(i + 1, j), at(i, j + 1));
        if (i + 1 <= nx) mesh.add_face(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      } else {
        mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      }
    }
  return mesh;
}

inline Mesh Icosphere(int subdivisions, float radius = 1.0f) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<P> pts = {P(-1, t, 0),  P(1, t, 0),  P(-1, -t, 0), P(1, -t, 0), P(0, -1, t),  P(0, 1, t),
                        P(0, -1, -t), P(0, 1, -t), P(t, 0, -1),  P(t, 0, 1),  P(-t, 0, -1), P(-t, 0, 1)};
  std::vector<std::array<int, 3>> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                          {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                          {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                          {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<int, int>, int> mid;
    auto midpoint = [&](int a, int b) {
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      pts.push_back((pts[a] + pts[b]) * 0.5f);
      mid[key] = static_cast<int>(pts.size()) - 1;
      return static_cast<int>(pts.size()) - 1;
    };
    std::vector<std::array<int, 3>> next;
    for (auto& tri : tris) {
      const int ab = midpoint(tri[0], tri[1]), bc = midpoint(tri[1], tri[2]), ca = midpoint(tri[2], tri[0]);
      next.push_back({tri[0], ab, ca});
      next.push_back({tri[1], bc, ab});
      next.push_back({tri[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    tris.swap(next);
  }
  Mesh mesh;
  std::vector<Mesh::VertexHandle> v;
  for (auto& p : pts) v.push_back(mesh.add_vertex(p.normalized() * radius));
  for (auto& tri : tris) mesh.add_face(v[tri[0]], v[tri[1]], v[tri[2]]);
  return mesh;
}

// A torus about the z axis: nu cells round the axis, nv round the tube.
inline Mesh Torus(float major, float minor, int nu, int nv) {
  const float pi = 3.14159265f;
  Mesh mesh;
  std::vector<Mesh::VertexHandle> v;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const float u = 2 * pi * i / nu, w = 2 * pi * j / nv;
      const float r = major + minor * std::cos(w);
      v.push_back(mesh.add_vertex(P(r * std::cos(u), r * std::sin(u), minor * std::sin(w))));
    }
  auto at = [&](int i, int j) { return v[(i % nu) * nv + (j % nv)]; };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) AddCell(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), false);
  return mesh;
}

// The closed cube [0, size]^3 with an n x n grid of cells on each side.
inline Mesh GridCube(float size, int n) {
  Mesh mesh;
  std::map<std::array<int, 3>, Mesh::VertexHandle> ids;
  auto id = [&](int i, int j, int k) -> Mesh::VertexHandle {
    auto found = ids.find({i, j, k});
    if (found != ids.end()) return found->second;
    return ids[{i, j, k}] = mesh.add_vertex(P(size * i / n, size * j / n, size * k / n));
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {0, n}) {
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
          auto corner = [&](int da, int db) {
            int q[3];
            q[axis] = side;
            q[u] = a + da;
            q[w] = b + db;
            return id(q[0], q[1], q[2]);
          };
          // Outward on both sides of each axis.
          if (side == n)
            AddCell(mesh, corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1), false);
          else
            AddCell(mesh, corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0), false);
        }
    }
  return mesh;
}

// A strip one cell wide: n square cells of side s along x.
inline Mesh Ribbon(int n, float s) {
  Mesh mesh;
  std::vector<Mesh::VertexHandle> v;
  for (int i = 0; i <= n; ++i) {
    v.push_back(mesh.add_vertex(P(s * i, 0, 0)));
    v.push_back(mesh.add_vertex(P(s * i, s, 0)));
  }
  for (int i = 0; i < n; ++i) AddCell(mesh, v[2 * i], v[2 * i + 2], v[2 * i + 3], v[2 * i + 1], false);
  return mesh;
}

inline Mesh Moved(Mesh mesh, const P& by) {
  for (auto v : mesh.vertices()) mesh.point(v) += by;
  return mesh;
}

inline void RequestAll(Mesh& mesh) { tessmend::RequestAllProperties(mesh); }

inline STLTri Tri(P a, P b, P c, P n = P(0, 0, 0)) {
  STLTri t{};
  for (int k = 0; k < 3; ++k) {
    t.normal[k] = n[k];
    t.v0[k] = a[k];
    t.v1[k] = b[k];
    t.v2[k] = c[k];
  }
  return t;
}

inline P Corner(const STLTri& t, int i) {
  const float* c = i == 0 ? t.v0 : i == 1 ? t.v1 : t.v2;
  return P(c[0], c[1], c[2]);
}

inline P Normal(const STLTri& t) { return P(t.normal[0], t.normal[1], t.normal[2]); }

inline int LiveFaces(const Mesh& mesh) {
  int n = 0;
  for (auto f : mesh.faces()) {
    (void)f;
    ++n;
  }
  return n;
}

}  // namespace tessmend_test

namespace tessmend_test {

struct SpikeOnPlane {
  Mesh mesh;
  float baseHeight = 0.0f;
  float tipHeight = 0.0f;
};

// A planar grid of n * n cells (spacing s) with a square tube of one cell's
// width rising from the middle cell to an apex at 'height'.
inline SpikeOnPlane MakeSpikeOnPlane(int n = 24, float s = 0.05f, float height = 0.5f, float ringStep = 0.05f) {
  SpikeOnPlane out;
  Mesh& mesh = out.mesh;
  std::vector<Mesh::VertexHandle> v;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) v.push_back(mesh.add_vertex(P(i * s, j * s, 0.0f)));
  auto at = [&](int i, int j) { return v[j * (n + 1) + i]; };
  const int hole = n / 2;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (i == hole && j == hole) continue;
      AddCell(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), (i + j) % 2 == 1);
    }
  std::array<Mesh::VertexHandle, 4> ring = {at(hole, hole), at(hole + 1, hole), at(hole + 1, hole + 1),
                                            at(hole, hole + 1)};
  const int rings = static_cast<int>(std::lround(height / ringStep)) - 1;
  for (int k = 1; k <= rings; ++k) {
    std::array<Mesh::VertexHandle, 4> up;
    for (int c = 0; c < 4; ++c) up[c] = mesh.add_vertex(mesh.point(ring[c]) + P(0, 0, ringStep));
    for (int c = 0; c < 4; ++c) {
      const int d = (c + 1) % 4;
      mesh.add_face(ring[c], ring[d], up[d]);
      mesh.add_face(ring[c], up[d], up[c]);
    }
    ring = up;
  }
  const P centre = (mesh.point(ring[0]) + mesh.point(ring[2])) * 0.5f;
  auto apex = mesh.add_vertex(P(centre[0], centre[1], height));
  for (int c = 0; c < 4; ++c) mesh.add_face(ring[c], ring[(c + 1) % 4], apex);
  out.tipHeight = height;
  return out;
}

}  // namespace tessmend_test

namespace tessmend_test {

inline Mesh MakeMesh(const std::vector<P>& points, const std::vector<std::array<int, 3>>& faces) {
  Mesh mesh;
  std::vector<Mesh::VertexHandle> v;
  for (const P& p : points) v.push_back(mesh.add_vertex(p));
  for (const auto& f : faces) mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
  return mesh;
}

inline bool HasVertexAt(const Mesh& mesh, const P& p, float tolerance = 1e-7f) {
  for (auto v : mesh.vertices())
    if ((mesh.point(v) - p).norm() <= tolerance) return true;
  return false;
}

inline int MaxBoundaryEdgesAtAVertex(const Mesh& mesh) {
  int worst = 0;
  for (auto v : mesh.vertices()) {
    int n = 0;
    for (auto h : mesh.voh_range(v))
      n += (mesh.is_boundary(h) || mesh.is_boundary(mesh.opposite_halfedge_handle(h))) ? 1 : 0;
    worst = std::max(worst, n);
  }
  return worst;
}

// Pieces of the mesh as lists of vertex indices (edge-connected faces).
inline std::vector<std::vector<int>> VertexPieces(const Mesh& mesh) {
  std::vector<int> piece(mesh.n_faces(), -1);
  std::vector<std::vector<int>> out;
  for (auto f : mesh.faces()) {
    if (piece[f.idx()] != -1) continue;
    const int id = static_cast<int>(out.size());
    out.emplace_back();
    std::vector<Mesh::FaceHandle> stack = {f};
    piece[f.idx()] = id;
    std::vector<bool> seen(mesh.n_vertices(), false);
    while (!stack.empty()) {
      auto g = stack.back();
      stack.pop_back();
      for (auto v : mesh.fv_range(g))
        if (!seen[v.idx()]) {
          seen[v.idx()] = true;
          out[id].push_back(v.idx());
        }
      for (auto h : mesh.ff_range(g))
        if (piece[h.idx()] == -1) {
          piece[h.idx()] = id;
          stack.push_back(h);
        }
    }
  }
  return out;
}

// Two half-planes of n * n cells meeting at a ridge along x = 0 with the given
// dihedral angle between their normals.
inline Mesh SharpRidge(int n, float spacing, float normalAngle) {
  Mesh mesh;
  const float half = normalAngle * 0.5f;
  std::vector<Mesh::VertexHandle> v;
  for (int j = 0; j <= n; ++j)
    for (int i = -n; i <= n; ++i) {
      const float d = std::abs(i) * spacing;
      // Each side is tilted by half the angle away from the horizontal.
      const float x = (i < 0 ? -1.0f : 1.0f) * d * std::cos(half);
      const float z = -d * std::sin(half);
      v.push_back(mesh.add_vertex(P(x, j * spacing, z)));
    }
  const int w = 2 * n + 1;
  auto at = [&](int i, int j) { return v[j * w + (i + n)]; };
  for (int j = 0; j < n; ++j)
    for (int i = -n; i < n; ++i)
      AddCell(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), ((i + n) + j) % 2 == 1);
  return mesh;
}

}  // namespace tessmend_test

namespace tessmend_test {

// A clean scan of a jaw in millimetres: an open U-shaped band (a height field
// over a half ring of radii 20 to 30, with a crown-like bump every 5 mm of
// arch), cut cell by cell with every diagonal running the same way, as scanner
// software triangulates row by row. No edge is folded: it has no spike.
inline Mesh MakeJaw(Diagonals diagonals, int columns = 320, int rows = 40) {
  const float pi = 3.14159265f;
  Mesh mesh;
  std::vector<Mesh::VertexHandle> v;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const float u = static_cast<float>(c) / columns, w = static_cast<float>(r) / rows;
      const float angle = pi * (0.05f + 0.9f * u), radius = 20.0f + 10.0f * w;
      const float across = std::sin(pi * w);
      const float crown = 0.5f + 0.5f * std::cos(2.0f * pi * 14.0f * u);
      const float z = 2.5f * across * across * (0.7f + 0.3f * crown);
      v.push_back(mesh.add_vertex(P(radius * std::cos(angle), radius * std::sin(angle), z)));
    }
  auto at = [&](int c, int r) { return v[r * (columns + 1) + c]; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      AddCell(mesh, at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1), FallingDiagonal(diagonals, c, r));
  return mesh;
}

// Pulls 'count' vertices at least 'margin' away from the border 'height' up
// (one-vertex spikes, as scan noise leaves them); returns where they stood.
inline std::vector<P> AddSpikes(Mesh& mesh, int count, float height, float margin, unsigned seed = 5) {
  std::vector<P> border;
  for (auto v : mesh.vertices())
    if (mesh.is_boundary(v)) border.push_back(mesh.point(v));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(mesh.n_vertices()) - 1);
  std::vector<P> bases;
  std::vector<bool> picked(mesh.n_vertices(), false);
  while (static_cast<int>(bases.size()) < count) {
    const Mesh::VertexHandle v(pick(rng));
    if (picked[v.idx()]) continue;
    picked[v.idx()] = true;
    const P p = mesh.point(v);
    bool nearBorder = false;
    for (const P& b : border) nearBorder = nearBorder || (b - p).norm() < margin;
    if (nearBorder) continue;
    bases.push_back(p);
    mesh.point(v)[2] += height;
  }
  return bases;
}

inline P ClosestPointOnTriangle(const P& p, const P& a, const P& b, const P& c) {
  const P ab = b - a, ac = c - a, ap = p - a;
  const float d1 = ab | ap, d2 = ac | ap;
  if (d1 <= 0 && d2 <= 0) return a;
  const P bp = p - b;
  const float d3 = ab | bp, d4 = ac | bp;
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const P cp = p - c;
  const float d5 = ab | cp, d6 = ac | cp;
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Distance from a point to the nearest triangle of a mesh. Each triangle sits
// in every bucket of a uniform grid that its box meets, and a query looks at
// the 27 buckets around the point: exact below 'cell', at least 'cell' (or
// infinite) beyond.
class SurfaceDistance {
 public:
  SurfaceDistance(const Mesh& mesh, float cell) : cell_(cell) {
    for (auto f : mesh.faces()) {
      std::array<P, 3> t;
      int k = 0;
      for (auto v : mesh.fv_range(f)) t[k++] = mesh.point(v);
      P lo = t[0], hi = t[0];
      for (const P& q : t) {
        lo.minimize(q);
        hi.maximize(q);
      }
      const auto a = Bucket(lo), b = Bucket(hi);
      for (int x = a[0]; x <= b[0]; ++x)
        for (int y = a[1]; y <= b[1]; ++y)
          for (int z = a[2]; z <= b[2]; ++z) buckets_[Key({x, y, z})].push_back(triangles_.size());
      triangles_.push_back(t);
    }
  }

  float operator()(const P& p) const {
    float best = std::numeric_limits<float>::infinity();
    const auto c = Bucket(p);
    for (int x = c[0] - 1; x <= c[0] + 1; ++x)
      for (int y = c[1] - 1; y <= c[1] + 1; ++y)
        for (int z = c[2] - 1; z <= c[2] + 1; ++z) {
          const auto it = buckets_.find(Key({x, y, z}));
          if (it == buckets_.end()) continue;
          for (size_t i : it->second) {
            const auto& t = triangles_[i];
            const float d = (ClosestPointOnTriangle(p, t[0], t[1], t[2]) - p).norm();
            if (d < best) best = d;
          }
        }
    return best;
  }

 private:
  std::array<int, 3> Bucket(const P& p) const {
    return {static_cast<int>(std::floor(p[0] / cell_)), static_cast<int>(std::floor(p[1] / cell_)),
            static_cast<int>(std::floor(p[2] / cell_))};
  }
  static long long Key(const std::array<int, 3>& b) {
    auto part = [](int i) { return static_cast<long long>(i + (1 << 20)) & ((1LL << 21) - 1); };
    return (part(b[0]) << 42) | (part(b[1]) << 21) | part(b[2]);
  }

  float cell_;
  std::vector<std::array<P, 3>> triangles_;
  std::unordered_map<long long, std::vector<size_t>> buckets_;
};

// Corner numbers of each face in face order, each triple turned to start at its
// lowest number (the array entry may start a face at another corner).
inline std::vector<std::array<int, 3>> FaceCorners(const Mesh& mesh) {
  std::vector<std::array<int, 3>> out;
  for (auto f : mesh.faces()) {
    std::array<int, 3> c;
    int k = 0;
    for (auto v : mesh.fv_range(f)) c[k++] = v.idx();
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    out.push_back(c);
  }
  return out;
}

// The flat arrays of the array entry, and back.
inline void ToArrays(const Mesh& mesh, std::vector<float>& xyz, std::vector<int>& idx) {
  xyz.clear();
  idx.clear();
  for (auto v : mesh.vertices()) xyz.insert(xyz.end(), {mesh.point(v)[0], mesh.point(v)[1], mesh.point(v)[2]});
  for (auto f : mesh.faces())
    for (auto v : mesh.fv_range(f)) idx.push_back(v.idx());
}

inline Mesh FromArrays(const std::vector<float>& xyz, const std::vector<int>& idx) {
  Mesh mesh;
  std::vector<Mesh::VertexHandle> v;
  for (size_t i = 0; i + 2 < xyz.size(); i += 3) v.push_back(mesh.add_vertex(P(xyz[i], xyz[i + 1], xyz[i + 2])));
  for (size_t i = 0; i + 2 < idx.size(); i += 3) mesh.add_face(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]);
  return mesh;
}

}  // namespace tessmend_test

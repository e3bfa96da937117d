#pragma once

// Meshes built in code for the repair tests: grids, spheres, spikes, ridges.

#include "tessmend/IRepair.h"
#include "tessmend/MeshProperties.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace tessmend_test {

using Mesh = TessmendMesh;
using P = OpenMesh::Vec3f;

// Two faces over the square a b c d (counter-clockwise); 'other' picks the b-d diagonal.
inline void AddCell(Mesh& mesh, Mesh::VertexHandle a, Mesh::VertexHandle b, Mesh::VertexHandle c,
                    Mesh::VertexHandle d, bool other)
{
    if (other) {
        mesh.add_face(a, b, d);
        mesh.add_face(b, c, d);
    } else {
        mesh.add_face(a, b, c);
        mesh.add_face(a, c, d);
    }
}

// Diagonals alternate cell by cell, so that (for even counts) no interior edge
// joins two boundary vertices.
inline void AddGrid(Mesh& mesh, int nx, int ny, float spacing, P origin = P(0, 0, 0))
{
    std::vector<Mesh::VertexHandle> v;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            v.push_back(mesh.add_vertex(origin + P(i * spacing, j * spacing, 0.0f)));
    auto at = [&](int i, int j) { return v[j * (nx + 1) + i]; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            AddCell(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), (i + j) % 2 == 1);
        }
}

// Right-triangle grid of nx * ny cells (2 faces each) in the plane z = 0.
inline Mesh RightGrid(int nx, int ny, float spacing = 1.0f)
{
    Mesh mesh;
    AddGrid(mesh, nx, ny, spacing);
    return mesh;
}

// Grid of equilateral triangles in the plane z = 0: rows shifted by half a side.
inline Mesh EquilateralGrid(int nx, int ny, float side = 1.0f)
{
    Mesh mesh;
    const float h = side * std::sqrt(3.0f) / 2.0f;
    std::vector<Mesh::VertexHandle> v;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            v.push_back(mesh.add_vertex(P(i * side + (j % 2) * side * 0.5f, j * h, 0.0f)));
    auto at = [&](int i, int j) { return v[j * (nx + 1) + i]; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (j % 2 == 0) {
                mesh.add_face(at(i, j), at(i + 1, j), at(i, j + 1));
                if (i + 1 <= nx)
                    mesh.add_face(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            } else {
                mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
                mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            }
        }
    return mesh;
}

inline Mesh Icosphere(int subdivisions, float radius = 1.0f)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<P> pts = {P(-1, t, 0), P(1, t, 0), P(-1, -t, 0), P(1, -t, 0),
                          P(0, -1, t), P(0, 1, t), P(0, -1, -t), P(0, 1, -t),
                          P(t, 0, -1), P(t, 0, 1), P(-t, 0, -1), P(-t, 0, 1)};
    std::vector<std::array<int, 3>> tris = {
        {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
        {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<int, int>, int> mid;
        auto midpoint = [&](int a, int b) {
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            pts.push_back((pts[a] + pts[b]) * 0.5f);
            mid[key] = static_cast<int>(pts.size()) - 1;
            return static_cast<int>(pts.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (auto& tri : tris) {
            const int ab = midpoint(tri[0], tri[1]), bc = midpoint(tri[1], tri[2]),
                      ca = midpoint(tri[2], tri[0]);
            next.push_back({tri[0], ab, ca});
            next.push_back({tri[1], bc, ab});
            next.push_back({tri[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        tris.swap(next);
    }
    Mesh mesh;
    std::vector<Mesh::VertexHandle> v;
    for (auto& p : pts)
        v.push_back(mesh.add_vertex(p.normalized() * radius));
    for (auto& tri : tris)
        mesh.add_face(v[tri[0]], v[tri[1]], v[tri[2]]);
    return mesh;
}

inline void RequestAll(Mesh& mesh)
{
    tessmend::RequestAllProperties(mesh);
}

inline STLTri Tri(P a, P b, P c, P n = P(0, 0, 0))
{
    STLTri t{};
    for (int k = 0; k < 3; ++k) {
        t.normal[k] = n[k];
        t.v0[k] = a[k];
        t.v1[k] = b[k];
        t.v2[k] = c[k];
    }
    return t;
}

inline P Corner(const STLTri& t, int i)
{
    const float* c = i == 0 ? t.v0 : i == 1 ? t.v1 : t.v2;
    return P(c[0], c[1], c[2]);
}

inline P Normal(const STLTri& t)
{
    return P(t.normal[0], t.normal[1], t.normal[2]);
}

inline int LiveFaces(const Mesh& mesh)
{
    int n = 0;
    for (auto f : mesh.faces()) {
        (void)f;
        ++n;
    }
    return n;
}

} // namespace tessmend_test

namespace tessmend_test {

struct SpikeOnPlane
{
    Mesh mesh;
    float baseHeight = 0.0f;
    float tipHeight = 0.0f;
};

// A planar grid of n * n cells (spacing s) with a square tube of one cell's
// width rising from the middle cell to an apex at 'height'.
inline SpikeOnPlane MakeSpikeOnPlane(int n = 24, float s = 0.05f, float height = 0.5f, float ringStep = 0.05f)
{
    SpikeOnPlane out;
    Mesh& mesh = out.mesh;
    std::vector<Mesh::VertexHandle> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back(mesh.add_vertex(P(i * s, j * s, 0.0f)));
    auto at = [&](int i, int j) { return v[j * (n + 1) + i]; };
    const int hole = n / 2;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (i == hole && j == hole)
                continue;
            AddCell(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), (i + j) % 2 == 1);
        }
    std::array<Mesh::VertexHandle, 4> ring = {at(hole, hole), at(hole + 1, hole), at(hole + 1, hole + 1),
                                              at(hole, hole + 1)};
    const int rings = static_cast<int>(std::lround(height / ringStep)) - 1;
    for (int k = 1; k <= rings; ++k) {
        std::array<Mesh::VertexHandle, 4> up;
        for (int c = 0; c < 4; ++c)
            up[c] = mesh.add_vertex(mesh.point(ring[c]) + P(0, 0, ringStep));
        for (int c = 0; c < 4; ++c) {
            const int d = (c + 1) % 4;
            mesh.add_face(ring[c], ring[d], up[d]);
            mesh.add_face(ring[c], up[d], up[c]);
        }
        ring = up;
    }
    const P centre = (mesh.point(ring[0]) + mesh.point(ring[2])) * 0.5f;
    auto apex = mesh.add_vertex(P(centre[0], centre[1], height));
    for (int c = 0; c < 4; ++c)
        mesh.add_face(ring[c], ring[(c + 1) % 4], apex);
    out.tipHeight = height;
    return out;
}

} // namespace tessmend_test

namespace tessmend_test {

inline Mesh MakeMesh(const std::vector<P>& points, const std::vector<std::array<int, 3>>& faces)
{
    Mesh mesh;
    std::vector<Mesh::VertexHandle> v;
    for (const P& p : points)
        v.push_back(mesh.add_vertex(p));
    for (const auto& f : faces)
        mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
    return mesh;
}

inline bool HasVertexAt(const Mesh& mesh, const P& p, float tolerance = 1e-7f)
{
    for (auto v : mesh.vertices())
        if ((mesh.point(v) - p).norm() <= tolerance)
            return true;
    return false;
}

inline int MaxBoundaryEdgesAtAVertex(const Mesh& mesh)
{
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
inline std::vector<std::vector<int>> VertexPieces(const Mesh& mesh)
{
    std::vector<int> piece(mesh.n_faces(), -1);
    std::vector<std::vector<int>> out;
    for (auto f : mesh.faces()) {
        if (piece[f.idx()] != -1)
            continue;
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
inline Mesh SharpRidge(int n, float spacing, float normalAngle)
{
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

} // namespace tessmend_test

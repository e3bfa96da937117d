#pragma once

// Meshes built in code for the repair tests: grids, spheres, spikes, ridges.

#include "tessmend/IRepair.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace tessmend_test {

using Mesh = TessmendMesh;
using P = OpenMesh::Vec3f;

inline void AddGrid(Mesh& mesh, int nx, int ny, float spacing, P origin = P(0, 0, 0))
{
    std::vector<Mesh::VertexHandle> v;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            v.push_back(mesh.add_vertex(origin + P(i * spacing, j * spacing, 0.0f)));
    auto at = [&](int i, int j) { return v[j * (nx + 1) + i]; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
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
    mesh.request_edge_status();
    mesh.request_face_status();
    mesh.request_vertex_status();
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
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

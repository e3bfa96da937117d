#pragma once

#include <OpenMesh/Core/Geometry/VectorT.hh>

namespace tessmend {

using Vec3 = OpenMesh::Vec3f;

// True when p lies strictly inside the circle through a, b and q (the sphere
// about their circumcentre that passes through a). Collinear corners give false.
bool InCircumcircle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& q);

// True when the projection of p onto the plane of (a, b, c) with unit normal n
// lies inside the triangle (area test, no tolerance).
bool PointInTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n);

// Squared distance from p to triangle (v0, v1, v2), the nearest point written to
// nearest. A degenerate triangle prints a message, leaves nearest alone and gives -1.
float distPointTriangleSquared(const Vec3& p, const Vec3& v0, const Vec3& v1, const Vec3& v2, Vec3& nearest);

// Barycentric coordinates of p in (a, b, c); false (out untouched) for a degenerate triangle.
bool Barycentric(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, Vec3& out);

}  // namespace tessmend

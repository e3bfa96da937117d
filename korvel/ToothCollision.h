#pragma once

#include "korvel/CVector3d.h"

// Result of CPolydataMethods::distance_mesh_2_mesh (m1, T1, m2, T2), the one
// signed mesh distance of the system. The rule, which callers rely on:
//
// - Each mesh is placed by its transform (rigid; null is the identity). For
//   every vertex of one placed mesh the closest point of the other placed
//   surface is found; the vertex's distance is that length, negative when
//   the vertex lies behind the surface, i.e. against the outward normal at
//   the closest point (the angle-weighted normal where the closest point is a
//   corner or an edge). A vertex outside the other mesh's bounding box is
//   never behind it, so the open rim of a crown does not make far points count
//   as inside.
// - Each one-sided distance is the smallest over the vertices of that mesh;
//   m_Distance is the smaller of the two (mesh 1's vertices win a tie). A gap
//   gives the gap, an overlap minus the depth of the deepest vertex.
// - m_Direction points from mesh 1 towards mesh 2, in world terms: for a gap
//   unit(p2 - p1) of the two contact points placed; for an overlap (or a
//   touch) the direction in which mesh 2 leaves mesh 1: the outward normal of
//   mesh 1 at the closest point of the deepest vertex when that vertex is
//   mesh 2's, the inverted outward normal of mesh 2 when it is mesh 1's.
// - m_PointOnFirst and m_PointOnSecond are the contact points (the deepest
//   or nearest vertex and its closest point) in their own mesh's coordinates.
// - m_Flag is false when either mesh is null or has no triangle; the record
//   is then the default one (zero vectors, distance 0).
struct ToothCollision {
  CVector3d m_Direction;
  CVector3d m_PointOnFirst;
  CVector3d m_PointOnSecond;
  double m_Distance = 0.0;
  bool m_Flag = false;
};

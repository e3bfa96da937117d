#pragma once

#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

namespace molvra::test {

// A raw jaw scan for the trimming step, of known ground truth. The surface is
// a height field over a U-shaped band in the x-z plane (arch radius 25, band
// half-width 14, front of the arch at +z, x = 0 its middle), y vertical with
// the crowns towards +y for the lower jaw (arch 1) and -y for the upper jaw
// (arch 0): a plateau with 14 dome crowns, a gum slope, and a wide flat base
// rim. The gum line is the closed loop |d| = 7 (d: distance from the arch
// line) between the arch angles kTrimLineAngle and pi - kTrimLineAngle, closed
// across the band there. One connected, oriented manifold piece.
// Cell array "truth": 2 crown, 1 gum inside the gum line, 0 outside it.
// With a bump, one crown carries a dome 1 high of radius kBumpRadius (an
// attachment) and the cell array "bump" marks the cells whose centre lies on it.
struct TrimJaw {
  vtkSmartPointer<vtkPolyData> mesh;
  int arch = 1;
  double spacing = 0.0;  // the largest edge length, about
  CVector3d bumpCentre;  // on the surface
};
constexpr double kTrimLineAngle = 0.15;
constexpr double kBumpRadius = 0.9;
TrimJaw MakeTrimJaw(int arch, int triangles = 21600, bool bump = false);

// Signed distance (mm, along the surface's parameter lines) of a point from
// the gum line: positive inside the loop (the part to keep), negative outside.
double TrimLineMargin(const double point[3]);
// n points of the gum line on the jaw's surface, in loop order, starting at
// the front of the facial side.
std::vector<CVector3d> TrimLinePoints(const TrimJaw& jaw, int n);
// A surface point of the jaw at arch angle theta and distance d from the arch line.
CVector3d TrimJawPoint(const TrimJaw& jaw, double theta, double d);

// A cap of the sphere of radius 10 about the origin (polar angle 20 to 70
// degrees around +z, 20 points per ring) with a hole at the pole: the hole's
// rim is the first 20 points (ids 0..19, in ring order), the outer border the
// last 20.
vtkSmartPointer<vtkPolyData> MakeHoledSpherePatch();
constexpr double kHoledSphereRadius = 10.0;

}  // namespace molvra::test

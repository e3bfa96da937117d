#pragma once

#include <map>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;
class ToothObject;

namespace molvra::test {

// An open half ellipsoid: the rim is the ellipse of semi-axes (a, b) in the
// plane z = 0, the pole the vertex (0, 0, c); outward normals. rings >= 2
// rings of `segments` (even) points between rim and pole; the rim has points on
// both ends of the x axis, so the extent along x is exactly 2a.
vtkSmartPointer<vtkPolyData> MakeDome(double a, double b, double c, int rings, int segments);
// The same dome with points spread evenly, as a scan has them: ring r keeps
// points in proportion to its length (at least 6, even; the rim has
// `segments`), rings of different counts joined by a zipper of triangles,
// so the pole is a point of ordinary valence instead of a fan of slivers.
vtkSmartPointer<vtkPolyData> MakeEvenDome(double a, double b, double c, int rings, int segments);

// A two-jaw case whose crowns are domes facing each other along y (upper
// crowns open upwards and point to -y, lower ones to +y), every tooth on one
// circular arc of radius kArcRadius about the origin in the plane y = 0:
// the midline at +z, quadrants 1 and 4 at -x. Upper ToothID u and lower
// 33 - u stand at the same place with equal widths, so each is the other's
// nearest. Apart from the listed contacts every pole is `gap` from its
// opposite; a contact raises the lower tooth so that the two poles
// interpenetrate by the depth (the deepest vertex of either crown then lies
// exactly that deep). Tooth meshes are the crowns; frames are the identity
// transform with axis 1 along the arch (mesial in quadrants 1 and 3), axis 3
// towards the crown tip.
struct OcclusalCaseOptions {
  std::vector<ToothID> teeth;  // default: 1..32
  bool upper = true;
  bool lower = true;
  double gap = 1.0;
  std::map<ToothID, double> contactDepths;  // by upper ToothID
  std::map<ToothID, double> widthScales;    // per tooth, 1 for the others
  bool archCurve = true;                    // the arc as control points and frozen reference curve
  int rings = 8;
  int segments = 24;
  bool evenSpacing = false;  // crowns by MakeEvenDome instead of MakeDome
};

constexpr double kArcRadius = 40.0;
constexpr double kCrownHeight = 5.0;
constexpr double kToothGap = 0.4;  // between neighbours along the arc

// Mesio-distal crown width of a tooth of the case before scaling (incisors
// narrow, molars wide, the same for both jaws at one FDI position).
double OcclusalCaseWidth(ToothID id);

// Seven points on the case's arc from angle -halfAngle to +halfAngle (radians
// from +z towards +x) at the jaw's gum-line height: the case's control points
// with halfAngle 1.8.
std::vector<CVector3d> OcclusalCaseArc(ArchType arch, double halfAngle, const OcclusalCaseOptions& options);

// Sets up the work folder (a new, empty case) and builds the case.
void BuildOcclusalCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                       const OcclusalCaseOptions& options = OcclusalCaseOptions());

// An eruption cap on `id` whose crown is the given mesh (placed as the
// tooth's meshes are, identity frame); its tooth actor's visibility is set.
ToothObject* AddOcclusalCaseCap(MolvraData& data, ToothID id, vtkSmartPointer<vtkPolyData> crown, bool visible);

// The crown of the case's tooth at its place with its pole moved along the
// tooth's axis 3 by `lift` (for caps standing in for the tooth).
vtkSmartPointer<vtkPolyData> OcclusalCaseCrown(ToothID id, double lift, const OcclusalCaseOptions& options);

}  // namespace molvra::test

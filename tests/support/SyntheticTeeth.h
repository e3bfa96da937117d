#pragma once

#include <map>
#include <string>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

namespace molvra::test {

// A crown of known shape in its own frame: axis 1 (x) mesio-distal, axis 2
// (y) across the arch with the facial side at +y, axis 3 (z) the long axis
// toward the crown; the gum line is the ellipse at z = 0 and the frame origin
// its centre. The crown is a half ellipsoid with different facial and lingual
// depths; the root narrows to an apex at z = -rootLength.
struct CrownShape {
  double halfWidth = 4.0;  // along axis 1; the width is twice this
  double facialDepth = 3.5;
  double lingualDepth = 3.0;
  double height = 5.0;
  double rootLength = 12.0;
};

// Placement of a synthetic tooth: scale along the tooth's own axes, then
// rotate, then translate.
struct ToothPose {
  Eigen::Vector3d scale = Eigen::Vector3d::Ones();
  Eigen::Matrix3d rotation = Eigen::Matrix3d::Identity();
  Eigen::Vector3d translation = Eigen::Vector3d::Zero();
};

struct SyntheticTooth {
  vtkSmartPointer<vtkPolyData> crown;     // open at the gum line
  vtkSmartPointer<vtkPolyData> root;      // open at the gum line
  vtkSmartPointer<vtkPolyData> solid;     // crown and root, closed, outward normals
  vtkSmartPointer<vtkPolyData> boundary;  // gum-line points in loop order and one polyline
  CVector3d origin, axis1, axis2, axis3;  // the tooth frame (unit axes)
  CVector3d faPoint;                      // facial surface at mid crown height
  CVector3d faUpPoint;                    // facial surface higher up
  CVector3d tip;                          // top of the crown
  CVector3d rootApex;
  double width = 0.0;  // extent along axis 1
};

// Triangles: crown about 8 r^2, root about 8 r^2 (r = resolution >= 2; the
// gum line has 4 r points, two of them exactly on axis 1).
SyntheticTooth MakeSyntheticTooth(const CrownShape& shape, int resolution, const ToothPose& pose = ToothPose());

// Shape of a tooth by its number (incisors narrow, molars wide).
CrownShape CrownShapeOfTooth(int toothId);

// A U-shaped jaw of 14 teeth (no third molars) on a parabolic arch with a gum
// band along it, incisors toward +y. Lower jaw crowns point to +z, upper to -z;
// the patient's right (quadrants 1 and 4) is at +x. The jaw mesh is
// the crowns and the gum band; its size follows targetTriangles (from a few
// thousand to several hundred thousand).
struct SyntheticJaw {
  vtkSmartPointer<vtkPolyData> mesh;
  vtkSmartPointer<vtkPolyData> gum;
  std::map<int, SyntheticTooth> teeth;  // by tooth number 1..32
};
SyntheticJaw MakeSyntheticJaw(int targetTriangles, int arch /* 0 upper, 1 lower */);

// Writes folder/StandardTooth/1.stl .. 32.stl (small crowns, a few hundred
// triangles, in their own frame) and folder/StandardTooth/features.json with
// "FA", "FAUp", "Root", "Mesial", "Distal" as "x,y,z" texts per tooth. Options add faults.
struct StandardTeethOptions {
  int duplicateFaTooth = 0;  // this tooth's object carries "FA" twice (second wins in most readers)
  int malformedTooth = 0;    // this tooth's "FA" is "1,2"
  int resolution = 6;
};
void WriteStandardTeeth(const std::string& folder, const StandardTeethOptions& options = StandardTeethOptions());

// Number of triangles (three-point polygons) and of edges used by one cell only.
int CountTriangles(vtkPolyData* mesh);
int CountBoundaryEdges(vtkPolyData* mesh);

}  // namespace molvra::test

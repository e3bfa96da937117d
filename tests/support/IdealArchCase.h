#pragma once

#include <map>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

class MolvraData;

namespace molvra::test {

// A jaw whose aligned pose is known: 14 ellipsoid crowns (FDI 11-17 and
// 21-27, or 31-37 and 41-47) set by the arrangement rule of korvel's
// AlignTeeth on the personal arch curve through seven control points (an
// oval in the plane y = `height`; z forward, the patient's right at -x, the
// mid plane x = midShift). Each crown's reference point lies on the curve,
// its mesio-distal direction along the curve's distal tangent, its third axis
// along the vertical towards the occlusal side; the central pair is
// symmetric about the mid plane and every contact is closed by bisection to
// 0 mm, or to 0.2 mm at three pairs (12-13, 21-22 and 25-26, or their lower
// counterparts 42-43, 31-32, 35-36).
//
// The crowns are stored in "own" coordinates, i.e. at their untreated
// place: the ideal place itself, or (perturbed) each free tooth moved by up to
// 2 mm and turned by up to 15 degrees about its third axis and 5 degrees
// about the other two, from a fixed seed. `ideal` is then the transform
// that carries the own coordinates to the aligned place.
struct IdealArchOptions {
  int jaw = 0;          // 0 upper, 1 lower
  int resolution = 24;  // theta and phi steps of each crown: about 2 r^2 triangles
  bool perturbed = false;
  unsigned seed = 7;
  double midShift = 0.0;
  double height = 0.0;                  // y of the arch plane
  double forward = 0.0;                 // added to z of every control point
  std::vector<int> missing;             // FDI numbers left out
  std::vector<int> fixed;               // FDI numbers kept at the ideal place (not perturbed)
  std::map<int, double> widthOverride;  // FDI -> mesio-distal width
  // Lower jaw: the upper jaw's oval and crown widths, so that every crown
  // stands right under its upper partner (pole under pole).
  bool facing = false;
};

struct IdealTooth {
  int fdi = 0;
  double width = 0;
  bool fixed = false;
  vtkSmartPointer<vtkPolyData> crown;  // own coordinates
  CVector3d origin, axis1, axis2, axis3;
  std::map<int, CVector3d> keyPoints;                   // by key-point kind, own coordinates
  std::map<std::string, CVector3d> solverPoints;        // the solver's names, "arch_reference" included
  Eigen::Matrix4d ideal = Eigen::Matrix4d::Identity();  // own coordinates -> aligned place
  double ipr = 0;                                       // target of the pair this tooth is first of in ToothID order
};

struct IdealArch {
  int jaw = 0;
  std::vector<CVector3d> controlPoints;  // in ToothID order
  vtkSmartPointer<vtkPolyData> curve;    // the personal curve through them
  CVector3d midOrigin, midNormal{1, 0, 0};
  std::map<int, IdealTooth> teeth;  // by FDI
};

// Key-point kinds per position: {1, 2} for 1-3, {1-4} for 4-5, {1-5, 7} for 6-7.
IdealArch BuildIdealArch(const IdealArchOptions& options);

// Sets up the work folder (a new, empty case) and puts the arches into it:
// one tooth per crown (mesh = crown, frame, key points, long axis, edge
// direction along axis 1 (mesially in quadrants 1 and 3, distally in 2 and 4), edge middle point on the occlusal end,
// first feature point at the reference point), identity transforms, the arch's control points.
void BuildIdealArchCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                        const std::vector<const IdealArch*>& arches);

}  // namespace molvra::test

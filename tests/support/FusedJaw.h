#pragma once

#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

namespace molvra::test {

// A jaw scan whose crowns are fused into the gum, with its ground truth. One
// connected, edge-manifold open surface in the mouth frame: y vertical (upper
// crowns toward -y, lower toward +y), incisors toward +z, the arch in the x-z
// plane. A groove runs round every crown where it meets the gum; its bottom
// is the crown's true border, and between touching crowns the border is where
// the two crowns meet. Crowns are shaped by kind (incisors spatulate with a
// flat edge, canines one cusp, premolars two, molars four round a fossa) at
// standard mesio-distal widths.
struct FusedJawOptions {
  int arch = 1;  // 0 upper, 1 lower
  int triangles = 100000;
  bool thirdMolars = false;
  bool tightContacts = false;  // neighbouring crowns touch instead of a small gap
  int missingTooth = 0;        // this tooth number is left out (its place stays gum)
  int tiltedTooth = 0;         // this crown leans 15 degrees along the arch
  double jitter = 0.0;         // each point moved by up to this much on every axis
  unsigned seed = 5;
};

struct FusedJawTooth {
  int id = 0;
  double width = 0.0;             // mesio-distal
  CVector3d seed;                 // on the surface, over the crown's middle
  CVector3d centre;               // footprint centre at groove height
  std::vector<CVector3d> border;  // true border, 720 points in loop order, each put on the mesh
};

struct FusedJaw {
  vtkSmartPointer<vtkPolyData> mesh;
  std::vector<int> cellLabels;        // tooth number per cell, 0 for gum
  std::vector<FusedJawTooth> teeth;   // along the arch, from -x to +x
  std::vector<CVector3d> references;  // six points on the gum below the seeds, as the seed block places them
};

FusedJaw MakeFusedJaw(const FusedJawOptions& options = FusedJawOptions());

// The scans of a new case in `folder`: "s0.stl" (upper, 12 mm above the
// lower jaw, as a bite is scanned) and "x0.stl", fused jaws of about
// `triangles` each, one piece each as a scanner gives them.
void WriteFusedJawScans(const std::string& folder, bool upper, bool lower, int triangles);

// Distance from a point to a closed polyline.
double DistanceToLoop(const CVector3d& p, const std::vector<CVector3d>& loop);

}  // namespace molvra::test

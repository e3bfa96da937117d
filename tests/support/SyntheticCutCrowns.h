#pragma once

#include <string>

#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {

// How a crown's border is made.
enum class CrownBorder {
  kGumLine,    // the synthetic crown as made: a smooth elliptic gum line
  kStaircase,  // whole triangles of the fused jaw above a wavy height: a jagged border along mesh edges
  kWavyClip,   // the fused jaw clipped at a wavy height: a border cutting through triangles
};
const char* CrownBorderName(CrownBorder border);

// A crown taken from tooth `toothId` of a synthetic jaw (world placement),
// with its border as one closed loop of crown points in walking order. The
// cut keeps one piece that is a disc (one rim, edge- and vertex-manifold).
struct CutCrown {
  vtkSmartPointer<vtkPolyData> crown;
  vtkSmartPointer<vtkPoints> border;
  CVector3d rootDirection;  // from the crown into the root (minus the long axis)
  CVector3d axis2;          // the tooth's second axis
};
CutCrown CutCrownFromJaw(const SyntheticJaw& jaw, int toothId, CrownBorder border);

// Signed volume enclosed by the triangles (positive for outward normals).
double SignedVolume(vtkPolyData* mesh);

}  // namespace molvra::test

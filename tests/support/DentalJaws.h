#pragma once

#include <map>
#include <string>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;

namespace molvra::test {

// The jaw generator of the sample cases and of the tests that want teeth that
// look like teeth: crowns shaped by their kind, sized by published mean
// crown widths, set on an arch per jaw; the two arches occlude. Everything is
// in the mouth frame a case file keeps: x toward the patient's left (the
// right at -x), y up (the upper jaw above, the occlusal plane y = 0), z
// toward the lips.

// Published mean crown sizes (mm) of a permanent tooth by FDI number:
// mesio-distal width at the contact points and bucco-lingual depth.
struct ToothSize {
  double width = 0.0;
  double depth = 0.0;
};
ToothSize MeanToothSize(int fdi);

// A crown in its own frame: x mesial, y facial, z toward the biting end, the
// origin at the centre of the gum line (the neck, an ellipse at z = 0). The
// walls widen to the rim, the outline seen from the biting end, an ellipse
// of half axes (a, b) at height rimHeight, where neighbours touch; the
// biting surface rises from the rim by its kind:
// - incisors: a straight incisal edge along x, its ends the incisal corners
//   straight above the rim's mesial and distal ends; the crown thins toward
//   the edge;
// - canines: one pointed cusp in the middle;
// - premolars: a buccal and a lower lingual cusp, a fissure between;
// - molars: four cusps round a fossa, fissures between them, the lower first
//   molar a fifth, small distal cusp.
struct CrownForm {
  int fdi = 11;
  double a = 4.0, b = 3.0;          // rim half axes
  double neckA = 0.8, neckB = 0.8;  // the gum line's half axes against the rim's
  double bulge = 1.0;               // anterior teeth: the widest facio-lingual section against b
  double rimHeight = 5.0;
  double relief = 1.0;  // scale of the biting surface's height (1: 2 mm)
  double rootLength = 13.0;
};
// The form of a tooth by its FDI number, at its published mean size.
CrownForm CrownFormOf(int fdi);

// Height of the biting surface above the rim at (u, v), the rim ellipse's
// own coordinates (u mesial, v facial, both -1..1); 0 on the rim.
double CrownRelief(const CrownForm& form, double u, double v);

struct Crown {
  vtkSmartPointer<vtkPolyData> mesh;     // open at the gum line, outward normals
  vtkSmartPointer<vtkPolyData> solid;    // crown and root, closed
  vtkSmartPointer<vtkPolyData> gumLine;  // the neck, one closed polyline
  // The true key points by KeyPointType (1 Mesio ... 8 DistantTongue):
  // incisors the incisal corners, the other teeth the rim's mesial and
  // distal ends (where neighbours touch); premolars their buccal and lingual
  // cusp tips, molars their four main cusp tips.
  std::map<int, CVector3d> keyPoints;
  CVector3d tip;  // the biting surface's middle
};
// rings: of the biting surface from its middle to the rim; segments: points
// on each ring (a multiple of 4); wallRings: of the walls.
Crown MakeCrown(const CrownForm& form, int rings = 24, int segments = 96, int wallRings = 10);

struct DentalJawOptions {
  int arch = 0;  // 0 upper, 1 lower
  bool thirdMolars = false;
  std::vector<int> missing;  // FDI numbers left out (their place stays)
  // Mild crowding: a few front teeth turned (at most 15 degrees) and moved
  // (at most 1 mm) off the arch, as an alignment would correct them; false:
  // every crown on the arch, neighbours touching at their rims.
  bool crowded = true;
  // Every crown upright with its rim in one plane, so that neighbours touch
  // exactly at their rims' ends; false: the crowns tilt toward the lips and
  // their biting ends meet the other jaw's.
  bool levelRims = false;
  int rings = 24, segments = 96;  // of each crown (MakeCrown)
  // The scan: one surface of teeth and gum, open at the base, of about this
  // many triangles; 0 for none.
  int scanTriangles = 0;
  // A scanner's small faults on the scan: three small holes in the gum and
  // a loose fragment beside it (the repair fills the holes and drops the
  // fragment).
  bool scanDefects = true;
  // The scan's true cutting line round each crown (slow: a few seconds).
  bool borders = false;
};

struct DentalTooth {
  int fdi = 0;
  ToothID id = kNoTooth;
  CrownForm form;
  // The crown's own frame placed: origin at the gum line's centre.
  CVector3d origin, mesial, facial, occlusal;
  vtkSmartPointer<vtkPolyData> crown, solid, gumLine;  // placed
  std::map<int, CVector3d> keyPoints;                  // placed
  CVector3d tip, faPoint, faUpPoint, rootApex;
  double width = 0.0;  // mesio-distal, the rim's
  // A point of the crown's biting surface over its middle (on the scan
  // too), and (with `borders`) the scan's true cutting line, 360 points in
  // loop order.
  CVector3d seed;
  std::vector<CVector3d> border;
};

struct DentalJaw {
  int arch = 0;
  std::vector<DentalTooth> teeth;  // along the arch, from the patient's right to the left
  vtkSmartPointer<vtkPolyData> scan;
  std::vector<int> cellLabels;  // ToothID per scan cell, 0 for the gum
  const DentalTooth* Tooth(int fdi) const;
};

DentalJaw MakeDentalJaw(const DentalJawOptions& options = DentalJawOptions());

// Where the upper central incisors touch, on the midline: the front point a
// user clicks to place the jaws (in the jaw's own frame).
CVector3d UpperFrontPoint(const DentalJaw& upper);

// The two jaws together, as the sample cases have them.
struct Dentition {
  DentalJaw jaw[2];  // 0 upper, 1 lower
};
Dentition MakeDentition(int scanTriangles, bool crowded = true, bool scanDefects = true);

// Measures of a dentition from its crowns: the sums of the rim widths of
// the six front teeth and of the twelve teeth from first molar to first
// molar, and the bite at the central incisors (overjet: how far the upper
// edge stands in front of the lower crown's labial face; overbite: how far
// it reaches below the lower edge).
struct DentitionMeasures {
  double upperFront = 0, lowerFront = 0, upperTwelve = 0, lowerTwelve = 0;
  double overjet = 0, overbite = 0;
};
DentitionMeasures MeasureDentition(const Dentition& dentition);

// The scans of the demo store's scans-only case: the dentition's scans in
// the scanner's frame the orientation step starts from (incisors toward +y,
// the upper jaw's crowns toward -z, the patient's right at +x), the mouth
// frame turned by (x, y, z) -> (-x, z, y); the seeds and borders are turned
// with them.
Dentition MakeDemoScans();
CVector3d ToScannerFrame(const CVector3d& p);

// Sets up the work folder (a new, empty case) and builds a two-jaw case of
// the dentition into it: the scans as the jaws, and per tooth its mesh
// (crown and root), crown, gum line as boundary, frame (axis 1 mesial in
// quadrants 1 and 3, distal in 2 and 4; axis 2 facial; axis 3 occlusal),
// feature record and type 0, every tooth at its scanned place.
void BuildDentalCase(MolvraData& data, const std::string& folder, const std::string& caseId, const Dentition& dentition,
                     const std::vector<ToothID>& teeth = {});

}  // namespace molvra::test

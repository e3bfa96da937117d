#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;

namespace molvra::test {

// A case whose tooth angles are known: an occlusal plane file, per jaw a
// U-shaped arch of seven control points in that plane, and every tooth set on
// the arch curve with its frame equal to its angle frame (axis 1 along the
// reversed arch direction, axis 3 the jaw's occlusal normal toward the
// crowns), FACC direction = axis 3 and incisal edge along the arch. So every
// tooth starts at tip, torque and rotation 0, and a turn about a frame axis
// changes exactly one angle by the turn. Frames start with the identity
// transform; the jaws keep the identity too.
struct MovementCaseOptions {
  std::vector<ToothID> teeth;  // default: all 32
  bool upper = true;
  bool lower = true;
  int toothResolution = 4;            // crown about 8 r^2 triangles
  bool archControlPoints = true;      // false: no curve at all
  bool referenceCurve = true;         // false: the personal curve only, as for a stored arch
  std::map<ToothID, int> toothTypes;  // type code per tooth; 0 for the others
  // Key points 1-8 per tooth around its FA point (see MovementCaseKeyPoints).
  bool keyPoints = false;
  CVector3d planeNormal{0, 0, 1};
  CVector3d planeOrigin{0, 0, 0};
};

// The control points of the jaw's arch in the plane (the patient faces +y):
// from the patient's left to right for the upper jaw, right to left for the
// lower one.
std::vector<CVector3d> MovementCaseArchPoints(ArchType arch, const CVector3d& planeOrigin = CVector3d());

// The key points a tooth of the case gets with keyPoints set, from its FA
// point, its mesial direction (along the arch towards the jaw's middle) and
// its labial direction (away from the inside of the arch), at the FA point's
// height: 3 Lip = FA, 4 Tongue = FA - 2 labial, 1 Mesio and 2 Distant 1.5
// along the mesial direction either side of the crown centre FA - labial,
// 5/6 MesioLip/MesioTongue and 7/8 DistantLip/DistantTongue 1.2 along it
// from Lip and Tongue.
std::map<int, CVector3d> MovementCaseKeyPoints(const CVector3d& fa, const CVector3d& mesial, const CVector3d& labial);

// Writes a 104-byte occlusal plane file of layout "2.0" into the case folder.
void WriteOcclusalPlaneFile(const std::string& caseFolder, const CVector3d& normal, const CVector3d& origin);

// Sets up the work folder (a new, empty case), then builds the case.
void BuildMovementCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                       const MovementCaseOptions& options = MovementCaseOptions());

}  // namespace molvra::test

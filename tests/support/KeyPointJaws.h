#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;

namespace molvra::test {

// Two jaws of 14 crowns (no third molars) whose key points are known by
// construction, for measuring the key points the workbench finds: the jaw
// generator's crowns (DentalJaws.h) on its ideal arches, without crowding,
// turned into the frame of the synthetic case (incisors toward +y, the upper
// crowns pointing to -z above the lower ones, the patient's right at +x).
// Tooth frames: origin at the gum line's centre, axis 1 mesio-distal (mesial
// in quadrants 1 and 3), axis 2 facial, axis 3 towards the biting end, then
// perturbed (see the options); no movement.
//
// The true key points by KeyPointType (1 Mesio ... 8 DistantTongue), in the
// crown mesh's coordinates, as the generator gives them:
// - Mesio, Distant: incisors the incisal corners; the other teeth the ends
//   of the crown's rim, where neighbours touch;
// - Lip, Tongue (premolars): the buccal and lingual cusp tips;
// - MesioLip, MesioTongue, DistantLip, DistantTongue (molars): the cusp tips.
struct KeyPointJawsOptions {
  bool upper = true;
  bool lower = true;
  int rings = 32;     // of the biting surface, from its middle to the rim
  int segments = 96;  // points on each ring, a multiple of 4
  // The stored frames miss the crowns' own axes as a derived frame does: each
  // turned by up to this many degrees about an axis and moved by up to
  // `frameShift` mm, from a fixed seed; the crowns and the truth stay.
  double frameTurn = 4.0;
  double frameShift = 0.4;
  unsigned seed = 11;
};

struct KeyPointTruth {
  std::map<ToothID, std::map<int, CVector3d>> points;
};

// Sets up the work folder (a new, empty case) and builds the case: crown and
// tooth mesh (the crown), frame, a feature record with its long axis, type 1.
KeyPointTruth BuildKeyPointJaws(MolvraData& data, const std::string& folder, const std::string& caseId,
                                const KeyPointJawsOptions& options = KeyPointJawsOptions());

// "central incisor", "lateral incisor", "canine", "first premolar",
// "second premolar", "first molar", "second molar" by FDI position 1-7.
const char* ToothTypeName(int position);

// Distances between found and true key points, pooled per FDI position.
struct KeyPointErrors {
  std::map<int, std::vector<double>> byPosition;
  int missing = 0;  // true points with no point found
  // Mean and 95th percentile (nearest rank) of a position's distances; 0
  // for none.
  double Mean(int position) const;
  double Percentile95(int position) const;
};
KeyPointErrors CompareKeyPoints(const KeyPointTruth& truth, const std::map<ToothID, std::map<int, CVector3d>>& found);

}  // namespace molvra::test

#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class MolvraData;

namespace molvra::test {

// Two jaws of 14 crowns (no third molars) whose key points are known by
// construction, for measuring the key points the workbench finds.
//
// Each crown stands on its gum line, an ellipse at height 0 of its frame,
// and widens to its rim (the outline seen from the biting end, 0.85 of the
// gum line's size below it) 5 mm up, in the biting third of the crown; the
// biting surface rises from the rim, at most 2 mm:
// - incisors: a straight incisal edge along the mesio-distal axis, its ends
//   the incisal corners straight above the rim's mesial and distal ends;
// - canines: one cusp in the middle, its ridges falling to the rim;
// - premolars: a buccal and a lower lingual cusp;
// - molars: four cusps round a shallow fossa.
// Neighbours touch exactly at their rims' mesial and distal ends (the contact
// points). The arch is a parabola in the x-y plane with the incisors toward
// +y, the upper crowns pointing to -z above the lower ones (pointing to +z),
// the patient's right at +x (as the synthetic case has it). Tooth frames:
// origin at the gum line's centre, axis 1 mesio-distal (mesial in quadrants 1
// and 3), axis 2 facial, axis 3 towards the biting end, then perturbed (see
// the options); no movement.
//
// The true key points by KeyPointType (1 Mesio ... 8 DistantTongue), in the
// crown mesh's coordinates:
// - Mesio, Distant: incisors the incisal corners; the other teeth the contact
//   points with their neighbours (for the last tooth of a quadrant, the rim's
//   distal end, where a next tooth would touch);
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

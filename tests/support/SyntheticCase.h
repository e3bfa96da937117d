#pragma once

#include <string>
#include <vector>

#include "core/ToothID.h"

class MolvraData;

namespace molvra::test {

// A two-jaw case built into the case model from the synthetic jaws: the jaw
// meshes, and for each listed tooth its mesh, crown, boundary line, frame,
// feature record and type; every tooth is placed by a small translation of
// its frame, and the jaws by their own transforms.
struct SyntheticCaseOptions {
  std::vector<ToothID> teeth;  // default: 3..14 and 19..30
  bool upper = true;
  bool lower = true;
  int jawTriangles = 3000;
  int toothResolution = 4;
  double faccLength = 1.0;  // length of the stored FACC directions
  // A rotation (row-major 3 x 3) applied to everything the generator makes,
  // so that the case stands in another frame; empty: the generator's own
  // (incisors toward +y, the upper jaw above at +z).
  std::vector<double> frame;
};

// Sets up the work folder (a new, empty case), then builds the case.
void BuildSyntheticCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                        const SyntheticCaseOptions& options = SyntheticCaseOptions());

}  // namespace molvra::test

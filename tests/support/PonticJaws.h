#pragma once

#include <string>
#include <vector>

#include "core/ToothID.h"

class MolvraData;

namespace molvra::test {

// Two jaws of straight rows of upright teeth in the frame the pontics work
// in: y vertical, upper crowns towards -y, lower crowns towards +y, the
// facial sides towards +z. The upper row runs along +x in jaw order (1 to
// 16); each lower tooth stands under the upper one it opposes (17 under 16
// ... 32 under 1). Neighbouring crowns are `spacing` apart at their widest; a
// missing tooth leaves its slot empty. Frames start with the identity
// transform and feature points 0, 1, 2 are the tip and the facial and
// lingual gum-line points.
struct PonticJawsOptions {
  std::vector<ToothID> teeth;  // the present teeth
  double spacing = 0.5;
  // How far each lower tip reaches past its upper one (positive: the crowns
  // overlap; negative: the jaws stand apart).
  double bite = -3.0;
  int resolution = 4;
};

// Sets up the case folder (a new, empty case) and builds the jaws.
void BuildPonticJaws(MolvraData& data, const std::string& folder, const PonticJawsOptions& options);

}  // namespace molvra::test

// The bite after an automatic alignment of both jaws, through the dental-arch
// block's roads: every upper/lower pair of crowns ends within the occlusal
// dead band (interpenetrating by at most 0.2 mm).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ai/AlignTeethObject.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "arch/OcclusalInterferenceObject.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/IdealArchCase.h"

using namespace molvra::test;

namespace {

using PairDepthMap = std::map<std::pair<ToothID, ToothID>, double>;

// The deepest interpenetration of every facing pair (0 when apart), by
// (upper, lower) ToothID, measured afresh.
PairDepthMap PairDepths(MouthObject* mouth) {
  mouth->UpdateOcclusalInterference();
  PairDepthMap out;
  for (const IntersectionPoints& pair : mouth->GetOcclusalInterferenceObject()->GetIntersectionPoints()) {
    double deepest = 0;
    for (const auto* depths : {&pair.pointDepthsA, &pair.pointDepthsB})
      for (const auto& [vertex, depth] : *depths) deepest = std::min(deepest, depth);
    const std::pair<ToothID, ToothID> key{std::min(pair.toothA, pair.toothB), std::max(pair.toothA, pair.toothB)};
    out[key] = std::min(out.count(key) ? out[key] : 0.0, deepest);
  }
  return out;
}

std::string Deep(const PairDepthMap& depths, double below) {
  std::string text;
  char pair[64];
  for (const auto& [teeth, depth] : depths)
    if (depth < below) {
      std::snprintf(pair, sizeof pair, " %d/%d %.2f", ToothIDToFDI(teeth.first), ToothIDToFDI(teeth.second), depth);
      text += pair;
    }
  return text.empty() ? " none" : text;
}

// Two ideal jaws, each crown right above its partner with the poles 2.5 mm
// apart (no pair touches), teeth off their arch; the planes fitted as case
// loading fits them; the dental-arch block open over them.
struct BiteCase {
  BiteCase() {
    IdealArchOptions upper, lower;
    upper.jaw = 0;
    lower.jaw = 1;
    upper.perturbed = lower.perturbed = true;
    upper.resolution = lower.resolution = 32;
    lower.facing = true;
    lower.height = -10.5;
    arches = {BuildIdealArch(upper), BuildIdealArch(lower)};
    BuildIdealArchCase(scene.data, scene.folder, "case_bite", {&arches[0], &arches[1]});
    for (ArchType jaw : {kUpperArch, kLowerArch}) scene.data.GetDentalArchObject(jaw)->FitOcclusalPlane();
    block = scene.Register(new DentalArchFB);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = Mouth()->GetToothObject(id)) scene.Show(tooth);
    scene.manager.InitFunctionBlcok(FB_DENTAL_ARCH);
    scene.manager.OpenFunctionBlcok(FB_DENTAL_ARCH);
  }
  MouthObject* Mouth() { return scene.data.GetMouthObject(); }

  BlockScene scene{"bite-after-alignment"};
  std::vector<IdealArch> arches;
  DentalArchFB* block = nullptr;
};

TEST(BiteAfterAlignmentTest, EveryPairEndsWithinTheDeadBand) {
  const struct {
    const char* name;
    std::function<void(BiteCase&)> align;
  } roads[] = {
      {"an oval standard arch",
       [](BiteCase& t) {
         t.block->SetDentalArchType(kOvalDentalArch);
         t.block->AlignTeethUseStandardDentalArch();
       }},
      {"the personal arch",
       [](BiteCase& t) {
         t.block->SetDentalArchType(kPersonalDentalArch);
         t.block->AlignTeethUsePersonalDentalArch(true, false);
       }},
      // The lock widget's three lower groups: the upper teeth alone move.
      {"the personal arch, the lower jaw locked",
       [](BiteCase& t) {
         for (int group : {3, 4, 5}) t.block->onAIDentalArchLockStatusChange(group, true);
         t.block->SetDentalArchType(kPersonalDentalArch);
         t.block->AlignTeethUsePersonalDentalArch(true, false);
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    BiteCase c;
    EXPECT_EQ(Deep(PairDepths(c.Mouth()), 0), " none");
    road.align(c);
    const PairDepthMap after = PairDepths(c.Mouth());
    std::printf("after %s, pairs deeper than 0.2 mm:%s\n", road.name, Deep(after, -0.2).c_str());
    // The dead band's edge, to the hundredths by which closing the neighbour
    // contacts afterwards moves a tooth.
    EXPECT_EQ(Deep(after, -0.22), " none");
  }
}

}  // namespace

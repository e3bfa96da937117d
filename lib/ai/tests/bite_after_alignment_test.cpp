// The bite after an automatic alignment, through the dental-arch block's
// roads: after one of both jaws every upper/lower pair of crowns ends within
// the occlusal dead band (interpenetrating by at most 0.2 mm); after one of a
// single jaw, which leaves the bite as it falls, the interpenetrating crowns
// show the collision colours of the occlusal interference display.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "arch/AlignTeethObject.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "arch/OcclusalInterferenceFB.h"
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
  // `lowerHeight`: where the lower arch lies; `lowerPerturbed`: its teeth off it too.
  explicit BiteCase(double lowerHeight = -10.5, bool lowerPerturbed = true) {
    IdealArchOptions upper, lower;
    upper.jaw = 0;
    lower.jaw = 1;
    upper.perturbed = true;
    lower.perturbed = lowerPerturbed;
    upper.resolution = lower.resolution = 32;
    lower.facing = true;
    lower.height = lowerHeight;
    arches = {BuildIdealArch(upper), BuildIdealArch(lower)};
    BuildIdealArchCase(scene.data, scene.folder, "case_bite", {&arches[0], &arches[1]});
    for (ArchType jaw : {kUpperArch, kLowerArch}) scene.data.GetDentalArchObject(jaw)->FitOcclusalPlane();
    block = scene.Register(new DentalArchFB);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = Mouth()->GetToothObject(id)) {
        scene.Show(tooth);
        tooth->GetToothActor()->VisibilityOn();
      }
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

// The colour class of a pixel (blue, green, red) as the lit lookup-table
// entries show it: 0 red, 1 gold, 2 green, 3 the tooth's own colour.
int ColourClass(const cv::Vec3b& bgr) {
  const int b = bgr[0], g = bgr[1], r = bgr[2];
  if (g > r + 40 && g > b + 40) return 2;
  if (r > 100 && g > 80 && b < std::min(r, g) - 80) return 1;
  if (r > g + 50 && r > b + 50) return 0;
  return 3;
}

// The class a vertex's depth gets (the occlusal display's table).
int DepthClass(double w) { return w <= -0.5 ? 0 : w <= -0.4 ? 1 : w <= -0.1 ? 2 : 3; }

// A one-jaw alignment: the arch of the upper jaw, shown alone, widened, which
// aligns that jaw alone. With the occlusal interference display on, every
// crown it pushed into the lower jaw shows the depth colours.
TEST(BiteAfterAlignmentTest, AOneJawAlignmentShowsTheInterpenetrationInTheCollisionColours) {
  BiteCase c(-7.4, false);  // at their places on the arches the poles overlap by 0.6 mm
  OcclusalInterferenceFB* display = c.scene.Register(new OcclusalInterferenceFB);
  c.scene.manager.SetOperateStep(16);
  c.scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  c.scene.manager.OnArchVisible(kUpperArch);
  for (ToothID id = 17; id <= 32; ++id)
    if (ToothObject* tooth = c.Mouth()->GetToothObject(id)) tooth->GetToothActor()->VisibilityOff();
  ASSERT_TRUE(display->GetIsFBOpened());
  c.block->SetDentalArchType(kPersonalDentalArch);
  c.block->Scale(false);
  c.block->SetDentalArchVisible(false);

  // The upper crowns from the biting side.
  c.scene.LookAt(CVector3d(0, -4, 8), CVector3d(0, -1, 0), CVector3d(0, 0, 1), 30);
  const cv::Mat shot = cv::imread(c.scene.Screenshot("bite_one_jaw_collision_colours"));
  ASSERT_FALSE(shot.empty());
  OcclusalInterferenceObject* depths = c.Mouth()->GetOcclusalInterferenceObject();
  int penetrating = 0, coloured = 0, matching = 0, reds = 0, clear = 0, clearColoured = 0;
  for (ToothID id = 1; id <= 16; ++id) {
    ToothObject* tooth = c.Mouth()->GetToothObject(id);
    if (!tooth) continue;
    std::map<std::int64_t, double> points;
    depths->GetToothDepthPoints(id, points);
    vtkPolyData* crown = tooth->GetCrownPolyData();
    vtkLinearTransform* place = vtkLinearTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform());
    for (vtkIdType v = 0; v < crown->GetNumberOfPoints(); ++v) {
      double at[3];
      place->TransformPoint(crown->GetPoint(v), at);
      if (at[1] > -3.0) continue;  // the biting half, which the camera sees
      int x = 0, y = 0;
      c.scene.Display(CVector3d(at), x, y);
      if (x < 1 || y < 1 || x >= shot.cols - 1 || y >= shot.rows - 1) continue;
      const int seen = ColourClass(shot.at<cv::Vec3b>(shot.rows - 1 - y, x));
      const auto found = points.find(v);
      if (found == points.end()) {
        ++clear;
        clearColoured += seen != 3;
        continue;
      }
      if (DepthClass(found->second) == 3) continue;
      ++penetrating;
      coloured += seen != 3;
      matching += seen == DepthClass(found->second);
      reds += seen == 0;
    }
  }
  std::printf("penetrating vertices seen %d: coloured %d, in their depth's colour %d, red %d; others %d, coloured %d\n",
              penetrating, coloured, matching, reds, clear, clearColoured);
  ASSERT_GT(penetrating, 50);
  EXPECT_GT(reds, 0);
  EXPECT_GE(coloured, penetrating * 8 / 10);
  EXPECT_GE(matching, penetrating * 6 / 10);
  EXPECT_LE(clearColoured, clear / 10);
}

}  // namespace

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vtkCellLocator.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/GingivaSimulation.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/SyntheticCutCrowns.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// A jaw's environment straight from the synthetic jaw: the teeth are already
// in jaw terms, so every transform is the identity (or the given move).
GumCreationEnvironment EnvironmentOf(const molvra::test::SyntheticJaw& jaw, int movedTooth = -1,
                                     const CVector3d& move = CVector3d()) {
  GumCreationEnvironment env;
  for (const auto& [id, tooth] : jaw.teeth) {
    env.m_ToothIDs.push_back(id);
    auto t = vtkSmartPointer<vtkTransform>::New();
    const CVector3d shift = id == movedTooth ? move : CVector3d();
    t->Translate(shift.Data());
    env.m_ToothTransform[id] = t;
    env.m_ToothPolyData[id] = tooth.solid;
    env.m_GumCreationPolyData[id] = tooth.boundary;
    env.m_Origin[id] = tooth.origin + shift;
    env.m_Axis1[id] = tooth.axis1;
    env.m_Axis2[id] = tooth.axis2;
    env.m_Axis3[id] = tooth.axis3;
    env.m_FeatureDistance[id] = -1;
  }
  return env;
}

const molvra::test::SyntheticJaw& Jaw(int arch) {
  static const molvra::test::SyntheticJaw jaws[2] = {molvra::test::MakeSyntheticJaw(6000, 0),
                                                     molvra::test::MakeSyntheticJaw(6000, 1)};
  return jaws[arch];
}

vtkSmartPointer<vtkPolyData> Gum(int arch, GumCreationEnvironment env) {
  GingivaSimulation sim(arch);
  sim.SetGumCreationEnvironment(&env);
  EXPECT_TRUE(sim.Run());
  return sim.GetOutputPolyData(false);
}

// The fused jaw's true borders as the gum loops, in jaw terms. The features
// step finds a round molar's mesial axis far off the arch: each molar's axis
// is turned by the given angle about the occlusal axis.
GumCreationEnvironment EnvironmentOf(const molvra::test::FusedJaw& jaw, int arch, double molarTurnDegrees) {
  GumCreationEnvironment env;
  const CVector3d occlusal(0, arch == 0 ? -1 : 1, 0);
  CVector3d middle;
  for (const auto& tooth : jaw.teeth) middle += tooth.centre / static_cast<double>(jaw.teeth.size());
  for (std::size_t k = 0; k < jaw.teeth.size(); ++k) {
    const auto& tooth = jaw.teeth[k];
    const int id = tooth.id;
    const CVector3d from = jaw.teeth[k == 0 ? 0 : k - 1].centre;
    const CVector3d to = jaw.teeth[std::min(k + 1, jaw.teeth.size() - 1)].centre;
    CVector3d along = to - from;
    along[1] = 0;
    along.Unit();
    const int inJaw = (id - 1) % 16;
    if (inJaw < 3 || inJaw > 12) {
      const double a = molarTurnDegrees * M_PI / 180;
      along = CVector3d(along[0] * std::cos(a) - along[2] * std::sin(a), 0,
                        along[0] * std::sin(a) + along[2] * std::cos(a));
    }
    CVector3d facial = along.CrossVector(occlusal).UnitVector();
    CVector3d outwards = tooth.centre - middle;
    if (facial.DotVector(outwards) < 0) facial = facial * -1.0;
    auto loop = vtkSmartPointer<vtkPolyData>::New();
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (const CVector3d& p : tooth.border) points->InsertNextPoint(p.Data());
    loop->SetPoints(points);
    env.m_ToothIDs.push_back(id);
    env.m_ToothTransform[id] = vtkSmartPointer<vtkTransform>::New();
    env.m_GumCreationPolyData[id] = loop;
    env.m_Origin[id] = tooth.centre;
    env.m_Axis1[id] = along;
    env.m_Axis2[id] = facial;
    env.m_Axis3[id] = occlusal;
    env.m_FeatureDistance[id] = -1;
  }
  return env;
}

// The jaw generator's teeth in tight contact, their necks as the gum loops.
GumCreationEnvironment EnvironmentOf(const molvra::test::DentalJaw& jaw) {
  GumCreationEnvironment env;
  for (const molvra::test::DentalTooth& tooth : jaw.teeth) {
    const int id = tooth.id;
    env.m_ToothIDs.push_back(id);
    env.m_ToothTransform[id] = vtkSmartPointer<vtkTransform>::New();
    env.m_ToothPolyData[id] = tooth.solid;
    env.m_GumCreationPolyData[id] = tooth.gumLine;
    env.m_Origin[id] = tooth.origin;
    env.m_Axis1[id] = tooth.mesial;
    env.m_Axis2[id] = tooth.facial;
    env.m_Axis3[id] = tooth.occlusal;
    env.m_FeatureDistance[id] = -1;
  }
  return env;
}

// A gum solid: closed, oriented outward, free of self-intersections.
void ExpectClosedGum(vtkPolyData* gum) {
  EXPECT_GE(gum->GetNumberOfPoints(), 50);
  EXPECT_EQ(molvra::test::CountBoundaryEdges(gum), 0);
  EXPECT_TRUE(molvra::test::IsOrientedManifold(gum));
  EXPECT_GT(molvra::test::SignedVolume(gum), 0.0);
  EXPECT_FALSE(molvra::test::HasSelfIntersections(gum));
}

}  // namespace

// Both jaws: closed, manifold, outward, uncrossed, never into a crown by more
// than 0.1, the gingiva line within 1 mm of every border point and apical of
// it, the base plane level with the occlusal axis.
TEST(GingivaSimulationTest, BothJawsMeetTheGumBar) {
  for (int arch : {0, 1}) {
    SCOPED_TRACE(arch == 0 ? "upper" : "lower");
    GumCreationEnvironment env = EnvironmentOf(Jaw(arch));
    GingivaSimulation sim(arch);
    sim.SetGumCreationEnvironment(&env);
    ASSERT_TRUE(sim.Run());
    vtkPolyData* gum = sim.GetOutputPolyData(false);
    ExpectClosedGum(gum);

    const CVector3d occlusal(0, 0, arch == 0 ? -1 : 1);  // the synthetic jaws' crowns point so
    CVector3d normal(sim.GetBasePlane()->GetNormal());
    EXPECT_LT(std::acos(std::clamp(normal.UnitVector().DotVector(occlusal), -1.0, 1.0)) * 180 / M_PI, 10.0);

    vtkPolyData* line = sim.GetGingivaLine1PolyData();
    ASSERT_GT(line->GetNumberOfPoints(), 0);
    for (const auto& [id, tooth] : Jaw(arch).teeth) {
      SCOPED_TRACE(id);
      EXPECT_GE(CPolydataMethods::distance_mesh_2_mesh(gum, nullptr, tooth.crown, nullptr).m_Distance, -0.1);
      double worst = 0.0;
      bool apical = true;
      for (vtkIdType b = 0; b < tooth.boundary->GetNumberOfPoints(); ++b) {
        const CVector3d p(tooth.boundary->GetPoint(b));
        double best = 1e300;
        CVector3d nearest;
        for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
          const CVector3d q(line->GetPoint(i));
          if ((q - p).Length() < best) best = (q - p).Length(), nearest = q;
        }
        worst = std::max(worst, best);
        apical = apical && (nearest - p).DotVector(occlusal) < 0;
      }
      EXPECT_LE(worst, 1.0);
      EXPECT_TRUE(apical);
    }
  }
}

// Moving one tooth by 1 mm changes no gum point farther than 15 mm from its
// border by more than 0.1 (both ways round).
TEST(GingivaSimulationTest, MovingOneToothChangesOnlyTheGumNearIt) {
  for (int moved : {26, 19}) {
    SCOPED_TRACE(moved);
    const auto& tooth = Jaw(1).teeth.at(moved);
    // Facially and along the long axis: mesially it would run into its neighbour.
    const CVector3d move = (tooth.axis2 * 0.8 + tooth.axis3 * 0.6).UnitVector();
    vtkSmartPointer<vtkPolyData> before = Gum(1, EnvironmentOf(Jaw(1)));
    vtkSmartPointer<vtkPolyData> after = Gum(1, EnvironmentOf(Jaw(1), moved, move));
    auto farChange = [&](vtkPolyData* from, vtkPolyData* to) {
      auto locator = vtkSmartPointer<vtkCellLocator>::New();
      locator->SetDataSet(to);
      locator->BuildLocator();
      double worst = 0.0;
      for (vtkIdType i = 0; i < from->GetNumberOfPoints(); ++i) {
        const CVector3d p(from->GetPoint(i));
        double nearBorder = 1e300;
        for (vtkIdType b = 0; b < tooth.boundary->GetNumberOfPoints(); ++b)
          nearBorder = std::min(nearBorder, (CVector3d(tooth.boundary->GetPoint(b)) - p).Length());
        if (nearBorder <= 15.0) continue;
        double closest[3], d2;
        vtkIdType cell;
        int sub;
        locator->FindClosestPoint(p.Data(), closest, cell, sub, d2);
        worst = std::max(worst, std::sqrt(d2));
      }
      return worst;
    };
    EXPECT_LE(farChange(after, before), 0.1);
    EXPECT_LE(farChange(before, after), 0.1);
  }
}

// Runs are deterministic, and the two jaws at once give what they give alone.
TEST(GingivaSimulationTest, TwoJawsAtOnceEqualOneAfterAnother) {
  vtkSmartPointer<vtkPolyData> serial[2] = {Gum(0, EnvironmentOf(Jaw(0))), Gum(1, EnvironmentOf(Jaw(1)))};
  vtkSmartPointer<vtkPolyData> parallel[2];
  std::thread upper([&] { parallel[0] = Gum(0, EnvironmentOf(Jaw(0))); });
  std::thread lower([&] { parallel[1] = Gum(1, EnvironmentOf(Jaw(1))); });
  upper.join();
  lower.join();
  for (int arch : {0, 1}) {
    ASSERT_EQ(parallel[arch]->GetNumberOfPoints(), serial[arch]->GetNumberOfPoints());
    ASSERT_EQ(parallel[arch]->GetNumberOfPolys(), serial[arch]->GetNumberOfPolys());
    for (vtkIdType i = 0; i < serial[arch]->GetNumberOfPoints(); ++i)
      ASSERT_EQ(CVector3d(parallel[arch]->GetPoint(i)), CVector3d(serial[arch]->GetPoint(i)));
  }
}

// A tooth stacked on another (two lines that no plane can part) or no tooth
// at all: no gum, every output empty, and no undercut mesh unless asked for.
TEST(GingivaSimulationTest, StackedTeethOrNoTeethGiveNoGum) {
  GumCreationEnvironment crossing = EnvironmentOf(Jaw(1));
  crossing.m_GumCreationPolyData[25] = Jaw(1).teeth.at(26).boundary;
  GumCreationEnvironment empty;
  for (GumCreationEnvironment* env : {&crossing, &empty}) {
    GingivaSimulation sim(1);
    sim.SetGumCreationEnvironment(env);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(sim.GetOutputPolyData(false)->GetNumberOfPoints(), 0);
    EXPECT_EQ(sim.GetGingivaLine1PolyData()->GetNumberOfPoints(), 0);
    EXPECT_EQ(sim.GetUndercutsPd(), nullptr);
  }
  GumCreationEnvironment undercut = EnvironmentOf(Jaw(1));
  undercut.m_IsCreateUndercut = true;
  GingivaSimulation sim(1);
  sim.SetGumCreationEnvironment(&undercut);
  ASSERT_TRUE(sim.Run());
  ASSERT_NE(sim.GetUndercutsPd(), nullptr);
  EXPECT_GT(sim.GetUndercutsPd()->GetNumberOfPolys(), 0);
}

// The scans with crowns fused into the gum, whatever their molars' mesial
// axes say: a closed gum for both jaws of every variant.
TEST(GingivaSimulationTest, FusedJawsGetAClosedGumWhateverTheMolarAxes) {
  struct Variant {
    const char* name;
    molvra::test::FusedJawOptions options;
  };
  std::vector<Variant> variants{{"plain", {}}, {"third molars", {}}, {"tight contacts", {}}, {"tooth missing", {}}};
  variants[1].options.thirdMolars = true;
  variants[2].options.tightContacts = true;
  variants[3].options.missingTooth = 4;
  for (Variant& variant : variants)
    for (int arch : {0, 1}) {
      variant.options.arch = arch;
      variant.options.triangles = 30000;
      if (variant.options.missingTooth) variant.options.missingTooth = arch == 0 ? 4 : 20;
      const molvra::test::FusedJaw jaw = molvra::test::MakeFusedJaw(variant.options);
      const CVector3d occlusal(0, arch == 0 ? -1 : 1, 0);
      for (double turn : {0.0, 40.0, -40.0}) {
        SCOPED_TRACE(std::string(variant.name) + (arch == 0 ? " upper, turn " : " lower, turn ") +
                     std::to_string(turn));
        GumCreationEnvironment env = EnvironmentOf(jaw, arch, turn);
        GingivaSimulation sim(arch);
        sim.SetGumCreationEnvironment(&env);
        ASSERT_TRUE(sim.Run());
        vtkPolyData* gum = sim.GetOutputPolyData(false);
        ExpectClosedGum(gum);
        // The margin follows the crowns: none of it farther than the band
        // (and its corners) from every border; no gum point above the crowns.
        double farthest = 0.0, highest = -1e300, crownTop = -1e300;
        vtkPolyData* margin = sim.GetGingivaLine2PolyData();
        ASSERT_GT(margin->GetNumberOfPoints(), 8);
        for (vtkIdType i = 0; i < margin->GetNumberOfPoints(); ++i) {
          const CVector3d p(margin->GetPoint(i));
          double nearest = 1e300;
          for (const auto& tooth : jaw.teeth)
            for (std::size_t b = 0; b < tooth.border.size(); b += 4) {
              CVector3d d = p - tooth.border[b];
              d[1] = 0;
              nearest = std::min(nearest, d.Length());
            }
          farthest = std::max(farthest, nearest);
        }
        for (vtkIdType i = 0; i < gum->GetNumberOfPoints(); ++i)
          highest = std::max(highest, CVector3d(gum->GetPoint(i)).DotVector(occlusal));
        for (const auto& tooth : jaw.teeth)
          for (const CVector3d& b : tooth.border) crownTop = std::max(crownTop, b.DotVector(occlusal));
        EXPECT_LT(farthest, 3.5);
        EXPECT_LT(highest, crownTop);
      }
    }
}

// One lower tooth carried far along x, over its neighbour: at these shifts
// the held-back gingiva lines used to cross or touch, the triangulation
// refused them and no gum was made for the stage.
TEST(GingivaSimulationTest, AToothCarriedOverItsNeighbourStillGetsAGum) {
  const molvra::test::SyntheticJaw fine = molvra::test::MakeSyntheticJaw(20000, 1);
  std::vector<double> shifts{6.8, 7.0, 7.4, 8.0, 8.5, 10.0};
  for (int k = 0; k <= 60; ++k) shifts.push_back(0.2 * k);  // the stages of a 12 mm move
  for (int triangles : {6000, 20000})
    for (double shift : shifts) {
      SCOPED_TRACE(::testing::Message() << triangles << " triangles, tooth 24 moved " << shift << " mm");
      const molvra::test::SyntheticJaw& jaw = triangles == 6000 ? Jaw(1) : fine;
      GumCreationEnvironment env = EnvironmentOf(jaw, 24, CVector3d(shift, 0, 0));
      GingivaSimulation sim(1);
      sim.SetGumCreationEnvironment(&env);
      if (!sim.Run()) {
        ADD_FAILURE() << "no gum";
        continue;
      }
      vtkPolyData* gum = sim.GetOutputPolyData(false);
      EXPECT_EQ(molvra::test::CountBoundaryEdges(gum), 0);
      EXPECT_TRUE(molvra::test::IsOrientedManifold(gum));
      EXPECT_FALSE(molvra::test::HasSelfIntersections(gum));
    }
}

// A gum, not a box: on the jaw generator's teeth in tight contact its walls
// slope out from the margin to a base line wider than the margin all round,
// and the gum stays a closed solid.
TEST(GingivaSimulationTest, TheWallsSlopeOutToAWiderBase) {
  const molvra::test::Dentition dentition = molvra::test::MakeDentition(0);
  for (int arch : {0, 1}) {
    SCOPED_TRACE(arch == 0 ? "upper" : "lower");
    GumCreationEnvironment env = EnvironmentOf(dentition.jaw[arch]);
    GingivaSimulation sim(arch);
    sim.SetGumCreationEnvironment(&env);
    ASSERT_TRUE(sim.Run());
    ExpectClosedGum(sim.GetOutputPolyData(false));
    const CVector3d up = CVector3d(sim.GetBasePlane()->GetNormal()).UnitVector();
    const CVector3d e1 = (std::abs(up[0]) < 0.9 ? CVector3d(1, 0, 0) : CVector3d(0, 1, 0)).CrossVector(up).UnitVector();
    const CVector3d e2 = up.CrossVector(e1);
    // A closed line's area and length seen along the axis.
    const auto measure = [&](vtkPolyData* loop) {
      double area = 0.0, length = 0.0;
      const vtkIdType n = loop->GetNumberOfPoints();
      for (vtkIdType i = 0; i < n; ++i) {
        const CVector3d a(loop->GetPoint(i)), b(loop->GetPoint((i + 1) % n));
        area += a.DotVector(e1) * b.DotVector(e2) - b.DotVector(e1) * a.DotVector(e2);
        length += std::hypot((b - a).DotVector(e1), (b - a).DotVector(e2));
      }
      return std::make_pair(std::abs(area) / 2, length);
    };
    const auto [marginArea, marginLength] = measure(sim.GetGingivaLine2PolyData());
    const auto [baseArea, baseLength] = measure(sim.GetBaseLinePolyData());
    ASSERT_GT(marginLength, 0.0);
    // On average the base line lies more than 2 mm outside the margin.
    EXPECT_GT((baseArea - marginArea) / marginLength, 2.0);
    EXPECT_GT(baseLength, marginLength);
  }
}

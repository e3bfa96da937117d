#include <cmath>
#include <thread>

#include <gtest/gtest.h>
#include <vtkCellLocator.h>
#include <vtkTransform.h>

#include "korvel/CPolydataMethods.h"
#include "korvel/GingivaSimulation.h"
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
    EXPECT_GE(gum->GetNumberOfPoints(), 50);
    EXPECT_EQ(molvra::test::CountBoundaryEdges(gum), 0);
    EXPECT_TRUE(molvra::test::IsOrientedManifold(gum));
    EXPECT_GT(molvra::test::SignedVolume(gum), 0.0);
    EXPECT_FALSE(molvra::test::HasSelfIntersections(gum));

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

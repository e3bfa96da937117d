/*
 * Checks the corrections made to aligned teeth: incisal placement, sliding or turning runs of
 * teeth to a contact, closing gaps, carrying arches with their jaws, and setting bite heights. A
 * typical test builds jaws with Build, locks, pulls out or shifts some teeth, saves the poses with
 * Matrices, calls `align`, and compares Moved or Changed with a table row. Poses are saved after
 * the preparation, or the preparation would count as movement. The contact runs work from the
 * collision map, so CalcNeighbourCollisions fills it first. ToothIDs up to 16 are upper teeth;
 * many tables use FDI numbers instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include "arch/AlignTeethObject.h"
#include "ai/tests/AlignCaseFixture.h"
#include "anatomy/GingivaObject.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ToothFeatureObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"

namespace {

CVector3d ToCVector(const Eigen::Vector3d& v) { return CVector3d(v); }

// Measures the two meshes at their present poses without going through the collision map of
// `align`, so it can confirm what a move stored there. Overlapping teeth give a negative distance.
double Measured(ToothObject* a, ToothObject* b) {
  return CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), a->GetCoordinateSystem()->GetTransform(),
                                                b->GetToothPolyData(), b->GetCoordinateSystem()->GetTransform())
      .m_Distance;
}

void Translate(ToothObject* tooth, const CVector3d& by) {
  // Post-multiplying applies the shift after the existing pose, so it runs along the world axes
  // and not along the tooth's own. The transform stays in this mode afterwards.
  tooth->GetCoordinateSystem()->GetTransform()->PostMultiply();
  tooth->GetCoordinateSystem()->GetTransform()->Translate(by[0], by[1], by[2]);
  tooth->GetCoordinateSystem()->UpdateTransform();
}

DentalArchObject* Dental(MouthObject* mouth, int jaw) { return mouth->GetArchObject(jaw)->GetDentalArchObject(); }

// ----- incisal placement

TEST_F(AlignCaseTest, OverjetOverbiteRows) {
  struct Row {
    const char* name;
    std::function<void(AlignCaseTest&)> prepare;
    double addOverbite;
    bool expected;
    double upperMove, lowerMove;  // y moves of the free teeth
  };
  // More overbite lowers the upper teeth and raises the lower ones, half each. With 31 locked the
  // upper teeth take the whole 1.0 while the free lower teeth still rise by 0.5. Without an upper
  // reference tooth the call fails and nothing moves.
  const std::vector<Row> rows = {
      {"both free, 1.0 more", [](AlignCaseTest&) {}, 1.0, true, -0.5, 0.5},
      {"lower reference locked", [](AlignCaseTest& t) { t.Tooth(31)->SetLockState(true); }, 1.0, true, -1.0, 0.5},
      {"already there", [](AlignCaseTest&) {}, 0.0, true, 0.0, 0.0},
      {"11 pulled out: 21 is the reference",
       [](AlignCaseTest& t) {
         // The 0.3 shift makes a wrong reference visible: measured from 11, the present overbite
         // would be 0.3 smaller, the change 1.3, and the teeth would move 0.65 instead of 0.5.
         Translate(t.Tooth(11), CVector3d(0, 0.3, 0));
         t.Tooth(11)->SetIsPullOut(true);
       },
       1.0, true, -0.5, 0.5},
      {"both upper centrals missing",
       [](AlignCaseTest& t) {
         t.Tooth(11)->SetIsPullOut(true);
         t.Tooth(21)->SetIsPullOut(true);
       },
       1.0, false, 0.0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0), Jaw(1)});
    row.prepare(*this);
    // Current values from the reference teeth the operation picks (21 when 11 is out).
    ToothObject* upper = Tooth(11)->GetIsPullOut() ? Tooth(21) : Tooth(11);
    // The reference point is the middle between key points 1 and 2, taken from the tooth's own
    // coordinates into the world at its present pose.
    auto point = [](ToothObject* tooth) {
      const auto& keys = tooth->GetToothFeatureObject()->GetKeyPoints();
      CVector3d out;
      tooth->GetCoordinateSystem()->TransformPoint((keys.at(1) + keys.at(2)) * 0.5, out);
      return out;
    };
    const CVector3d u = point(upper), l = point(Tooth(31));
    const auto before = Matrices();
    align->ResetMoveRecord();
    // The overjet passed in is the present one, so no tooth may move in z. The overbite is the
    // present one plus the row's amount.
    EXPECT_EQ(align->SetOverjetOverbite(u[2] - l[2], l[1] - u[1] + row.addOverbite), row.expected);
    for (const auto& entry : before) {
      ToothObject* tooth = mouth->GetToothObject(entry.first);
      const bool moves = !tooth->GetIsPullOut() && !tooth->GetLockState();
      // Locked and pulled-out teeth must stay where they are, whatever their jaw does.
      const double expected = !moves ? 0.0 : (entry.first <= 16 ? row.upperMove : row.lowerMove);
      const Eigen::Vector3d moved = Moved(entry.first, before);
      EXPECT_NEAR(moved.y(), expected, 1e-9) << entry.first;
      EXPECT_NEAR(moved.z(), 0.0, 1e-9) << entry.first;
    }
  }
}

// ----- runs moved to a contact

TEST_F(AlignCaseTest, MoveTeethToContactRows) {
  struct Row {
    const char* name;
    int fdi;         // first tooth of the contact
    double opening;  // target minus the present distance
    std::vector<int> lockedFdi;
    std::vector<int> expectedMovedFdi;
  };
  // Opening the midline contact moves the runs on both sides, opening 9-10 just the distal one. A
  // locked tooth ends its run: with 13 locked, 11 and 12 move and the teeth behind 13 stay.
  const std::vector<Row> rows = {
      {"8-9: both runs", 11, 0.4, {}, {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27}},
      {"9-10: only run B", 21, 0.4, {}, {22, 23, 24, 25, 26, 27}},
      {"at its target: nothing moves", 21, 0.0, {}, {22, 23, 24, 25, 26, 27}},
      {"a locked canine stops run A", 11, 0.4, {13}, {11, 12, 21, 22, 23, 24, 25, 26, 27}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0)});
    for (int fdi : row.lockedFdi) Tooth(fdi)->SetLockState(true);
    const ToothID id = FDIToToothID(row.fdi);
    // Fills the map that `start` is read from. The target is relative to it, so an opening of 0.4
    // means 0.4 mm more than the jaw was built with.
    align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
    const double start = align->GetCollisionMap()[id].m_Distance;
    const double target = start + row.opening;
    const auto before = Matrices();
    std::vector<int> moved;
    ASSERT_TRUE(align->MoveTeethToContact(id, target, moved));
    std::vector<int> movedFdi;
    for (int m : moved) movedFdi.push_back(ToothIDToFDI(m));
    // The reported order follows the runs, so both lists are compared sorted by FDI number.
    std::sort(movedFdi.begin(), movedFdi.end());
    EXPECT_EQ(movedFdi, row.expectedMovedFdi);
    EXPECT_NEAR(Measured(mouth->GetToothObject(id), mouth->GetNextTooth(id, true)), target, 0.01);
    const std::vector<ToothID> changed = Changed(before);
    // A contact already at its target still reports its run in `moved`, though no pose has
    // changed. The two lists must match only when there was something to open.
    if (row.opening == 0) EXPECT_TRUE(changed.empty());
    for (ToothID c : changed) EXPECT_TRUE(std::count(moved.begin(), moved.end(), c)) << c;
    if (row.opening != 0)
      for (int m : moved) EXPECT_TRUE(std::count(changed.begin(), changed.end(), m)) << m;
  }
}

TEST_F(AlignCaseTest, StoredContactPointsFollowTheTeeth) {
  Build({Jaw(0)});
  align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
  const ToothID id = FDIToToothID(13);
  // Copied, because the move below rewrites the entry in the map.
  const ToothCollision before = align->GetCollisionMap()[id];
  const auto matrices = Matrices();
  align->MoveTeethAlongArch({id}, 0.7);
  const ToothCollision after = align->GetCollisionMap()[id];
  const CVector3d shift = ToCVector(Moved(id, matrices));
  EXPECT_NEAR(shift.Length(), 0.7, 1e-9);
  // Both stored points must shift by exactly what the tooth moved, so the record follows the move
  // without a new measurement.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(after.m_PointOnFirst[k] - before.m_PointOnFirst[k], shift[k], 1e-9);
    EXPECT_NEAR(after.m_PointOnSecond[k] - before.m_PointOnSecond[k], shift[k], 1e-9);
  }
  // Positive s runs distally: the tooth leaves its mesial neighbour.
  EXPECT_GT(Measured(Tooth(12), Tooth(13)), before.m_Distance + 0.3);
}

TEST_F(AlignCaseTest, RotateTeethToContactRuns) {
  Build({Jaw(0)});
  align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
  std::vector<int> moved;
  const double target = align->GetCollisionMap()[4].m_Distance + 0.2;
  ASSERT_TRUE(align->RotateTeethToContact(4, target, moved, false));
  // The list starts at the contact and runs onwards from it; tooth 4, on the near side, is not in
  // it and keeps its identity pose.
  EXPECT_EQ(moved, (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(Matrices().at(4) == Eigen::Matrix4d::Identity());
  EXPECT_NEAR(Measured(mouth->GetToothObject(4), mouth->GetToothObject(5)), target, 0.01);
  // The stored contact is the one at the final poses.
  const ToothCollision stored = align->GetCollisionMap()[4];
  // Measuring again overwrites the map entry, which is why the stored one was copied first. The
  // two must agree, or later steps would work from a contact the teeth have already left.
  align->CalcToothCollision(mouth->GetToothObject(4), mouth->GetToothObject(5));
  const ToothCollision fresh = align->GetCollisionMap()[4];
  EXPECT_LT((stored.m_PointOnSecond - fresh.m_PointOnSecond).Length(), 1e-9);
  EXPECT_NEAR(stored.m_Distance, fresh.m_Distance, 1e-12);
}

// A fixed front tooth ahead of a run makes the heading check run even on a
// long run: 16-15 opened by 4 mm turns 15 by about 9 degrees.
TEST_F(AlignCaseTest, LockedCentralMakesTheHeadingCheckRun) {
  struct Row {
    const char* name;
    std::vector<int> lockedFdi;
    std::vector<int> runFdi;  // run B when the turn goes through
    bool expected;
  };
  // The opening is the same in both rows. Unlocked, the run has eight teeth and the turn goes
  // through; with 11 locked it is cut to 15, 14, 13 and 12, gets checked and is refused.
  const std::vector<Row> rows = {
      {"free front: a run of eight is not checked", {}, {15, 14, 13, 12, 11, 21, 22, 23}, true},
      {"locked 11: the run of four is checked", {11}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0)});
    for (int fdi : row.lockedFdi) Tooth(fdi)->SetLockState(true);
    align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
    const ToothID id = FDIToToothID(16);
    const auto before = Matrices();
    std::vector<int> moved;
    EXPECT_EQ(align->RotateTeethToContact(id, align->GetCollisionMap()[id].m_Distance + 4.0, moved, true),
              row.expected);
    std::vector<int> movedFdi;
    for (int m : moved) movedFdi.push_back(ToothIDToFDI(m));
    EXPECT_EQ(movedFdi, row.runFdi);
    // A refused turn must leave no tooth half moved.
    if (!row.expected) EXPECT_TRUE(Changed(before).empty());
  }
}

// A turn that swings the contact tooth off the arch's heading stops and
// puts both contact teeth back.
TEST_F(AlignCaseTest, FailedHeadingCheckRestoresBothContactTeeth) {
  Build({Jaw(0)});
  align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
  const auto before = Matrices();
  // A copy of the map as first measured. It still describes the teeth after the refused call,
  // because that call put them back, so the next target can be taken from it.
  const auto stored = align->GetCollisionMap();
  std::vector<int> moved;
  // Run A is 12 and 13 (short, so checked); a 3 mm opening turns 12 by about 10 degrees.
  const ToothID id = FDIToToothID(12);
  EXPECT_FALSE(align->RotateTeethToContact(id, stored.at(id).m_Distance + 3.0, moved, true));
  EXPECT_TRUE(Changed(before).empty());
  EXPECT_TRUE(moved.empty());
  // Without the check the same call turns the runs.
  EXPECT_TRUE(align->RotateTeethToContact(id, stored.at(id).m_Distance + 0.3, moved, false));
  EXPECT_FALSE(Changed(before).empty());
  // A small checked turn stays within the heading and goes through.
  align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
  EXPECT_TRUE(align->RotateTeethToContact(id, align->GetCollisionMap()[id].m_Distance + 0.05, moved, true));
}

// Inputs that cannot give a turn change nothing.
TEST_F(AlignCaseTest, RunsWithoutPivotsOrPartnerChangeNothing) {
  struct Row {
    const char* name;
    std::function<bool(AlignCaseTest&, std::vector<int>&)> call;
  };
  // The rows cover an empty collision map, contact points that all coincide and so leave a turn no
  // radius, and ToothID 15, the last upper tooth here, which has no next tooth to form a contact.
  const std::vector<Row> rows = {
      {"no stored contacts",
       [](AlignCaseTest& t, std::vector<int>& m) { return t.align->RotateTeethToContact(7, 0.3, m, true); }},
      {"zero radius",
       [](AlignCaseTest& t, std::vector<int>& m) {
         t.align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
         for (auto& entry : t.align->GetCollisionMap()) {
           entry.second.m_PointOnFirst = CVector3d(1, 2, 3);
           entry.second.m_PointOnSecond = CVector3d(1, 2, 3);
         }
         return t.align->RotateTeethToContact(7, 0.3, m, true);
       }},
      {"rotation without a partner",
       [](AlignCaseTest& t, std::vector<int>& m) {
         t.align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
         return t.align->RotateTeethToContact(15, 0.3, m, true);
       }},
      {"move without a partner",
       [](AlignCaseTest& t, std::vector<int>& m) {
         t.align->CalcNeighbourCollisions(GetToothIDsOfArch(0));
         return t.align->MoveTeethToContact(15, 0.3, m);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0)});
    const auto before = Matrices();
    std::vector<int> moved;
    EXPECT_FALSE(row.call(*this, moved));
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(Changed(before).empty());
    // Catches a pose spoilt by a NaN or an infinity, as an angle worked out from a zero radius
    // could give.
    EXPECT_TRUE(AllFiniteMatrices());
  }
}

// ----- contacts and gaps

TEST_F(AlignCaseTest, CloseGapsRows) {
  struct Row {
    const char* name;
    int mesialFdi, distalFdi;  // the pair whose target is changed
    double excess;             // measured distance minus target
    std::vector<int> missing;
    std::map<int, double> expectedMove;  // FDI -> move along the pair's direction
  };
  // An excess of 0.02 is tolerated, 0.06 is closed. The distal tooth moves back towards its mesial
  // neighbour, hence the minus sign. At the midline 21 takes the whole 0.2, but with 11 missing 12
  // and 21 take 0.1 each.
  const std::vector<Row> rows = {
      {"within tolerance", 12, 13, 0.02, {}, {{12, 0.0}, {13, 0.0}}},
      {"distal tooth closes", 12, 13, 0.06, {}, {{12, 0.0}, {13, -0.06}}},
      {"midline: only 21 moves", 11, 21, 0.2, {}, {{11, 0.0}, {21, -0.2}}},
      {"midline without 11: 12 and 21 half each", 12, 21, 0.2, {11}, {{12, 0.1}, {21, -0.1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto options = Jaw(0);
    options.missing = row.missing;
    Build({options});
    std::map<int, double> targets;
    // Every pair starts with the contact value it was built with, so that the one target changed
    // below is what opens a gap.
    for (const auto& entry : arches[0].teeth) targets[FDIToToothID(entry.first)] = entry.second.ipr;
    ToothObject* mesial = Tooth(row.mesialFdi);
    ToothObject* distal = Tooth(row.distalFdi);
    const ToothCollision record = CPolydataMethods::distance_mesh_2_mesh(
        mesial->GetToothPolyData(), mesial->GetCoordinateSystem()->GetTransform(), distal->GetToothPolyData(),
        distal->GetCoordinateSystem()->GetTransform());
    // Direction from the pair's first tooth in walking order towards the second.
    const ToothID smaller = std::min(mesial->GetToothID(), distal->GetToothID());
    // Lowering the target instead of moving a tooth makes the pair too wide by exactly `excess`:
    // measured 0.10 with an excess of 0.06 gives a target of 0.04.
    targets[smaller] = record.m_Distance - row.excess;
    align->SetContactValues(targets);
    const auto before = Matrices();
    align->CloseGaps(0);
    for (const auto& expected : row.expectedMove) {
      SCOPED_TRACE(expected.first);
      const Eigen::Vector3d moved = Moved(Tooth(expected.first)->GetToothID(), before);
      // The expected move lies along the direction measured before the gap was closed, from the
      // mesial tooth to the distal one.
      const Eigen::Vector3d want = record.m_Direction.AsEigen() * expected.second;
      EXPECT_LT((moved - want).norm(), 1e-6);
    }
  }
}

TEST_F(AlignCaseTest, FixedTeethOffsetRows) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, int>> overlaps;  // free FDI pushed into its fixed distal neighbour
    std::vector<double> depths;
    std::vector<int> counted;  // indices of the overlaps that count
  };
  // In the second row the 0.03 touch at 12 and 13 ends the search in that quadrant, so the 0.3
  // overlap further back at 14 and 15 does not count.
  const std::vector<Row> rows = {
      {"deepest of both quadrants", {{12, 13}, {22, 23}}, {0.3, 0.1}, {0, 1}},
      {"a light touch ends the quadrant", {{12, 13}, {14, 15}}, {0.03, 0.3}, {0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0)});
    std::vector<double> measured;
    for (std::size_t k = 0; k < row.overlaps.size(); ++k) {
      ToothObject* free = Tooth(row.overlaps[k].first);
      ToothObject* fixed = Tooth(row.overlaps[k].second);
      fixed->SetLockState(true);
      const ToothCollision record = CPolydataMethods::distance_mesh_2_mesh(
          free->GetToothPolyData(), free->GetCoordinateSystem()->GetTransform(), fixed->GetToothPolyData(),
          fixed->GetCoordinateSystem()->GetTransform());
      // Closes the present distance and then goes `depth` further: 0.1 apart with a depth of 0.3
      // is a shift of 0.4. The overlap reached is measured again, because curved crowns need not
      // give exactly that depth.
      Translate(free, record.m_Direction * (record.m_Distance + row.depths[k]));
      measured.push_back(Measured(free, fixed));
    }
    // Overlaps lighter than 0.045 count as nothing, so the 0.03 row expects no offset, while 0.3
    // and 0.1 give the deeper of the two.
    double deepest = 0;
    for (int k : row.counted)
      if (measured[k] <= -0.045) deepest = std::min(deepest, measured[k]);
    auto t = vtkSmartPointer<vtkTransform>::New();
    // Filled with a shift beforehand, so the checks show that the old content is replaced and not
    // added to.
    t->Translate(3, 3, 3);
    align->CalcFixedTeethOffset(0, t);
    const CVector3d shift(t->GetPosition());
    EXPECT_NEAR(shift[0], 0, 1e-12);
    EXPECT_NEAR(shift[1], 0, 1e-12);
    EXPECT_NEAR(shift[2], -deepest, 1e-9);
    if (row.counted.size() == 2) EXPECT_NEAR(shift[2], 0.3, 0.03);
  }
}

// ----- arches and jaw transforms

TEST_F(AlignCaseTest, TransformDentalArchTakesTheFrontRun) {
  struct Row {
    const char* name;
    std::vector<int> lockedFdi;
    std::vector<int> movedFdi;
  };
  // The second molars 17 and 27 stay even in a full quadrant. A locked tooth ends the run of its
  // own quadrant and leaves the other side as it was.
  const std::vector<Row> rows = {
      {"full quadrant: 11-16", {}, {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26}},
      {"14 locked: 11-13", {14}, {11, 12, 13, 21, 22, 23, 24, 25, 26}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0)});
    for (int fdi : row.lockedFdi) Tooth(fdi)->SetLockState(true);
    // A sphere serves as the gum, since the check needs just some mesh with a point to follow.
    vtkNew<vtkSphereSource> gumSource;
    gumSource->Update();
    GingivaObject* gum = mouth->GetArchObject(0)->GetGingivaObject();
    gum->SetGingivaPolyData(gumSource->GetOutput());
    // GetPoint returns a pointer into storage that a later call may overwrite, so the coordinates
    // are copied.
    const CVector3d gumPoint(gum->GetGingivaPolyData(false)->GetPoint(0));
    std::vector<CVector3d> arch;
    Dental(mouth, 0)->GetDentalArchPoints(arch);
    const auto before = Matrices();
    auto t = vtkSmartPointer<vtkTransform>::New();
    t->Translate(0, 0, 1.5);
    align->ResetMoveRecord();
    align->TransformDentalArch(0, t, kPersonalDentalArch);
    std::vector<int> changed;
    for (ToothID id : Changed(before)) changed.push_back(ToothIDToFDI(id));
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, row.movedFdi);
    for (int fdi : row.movedFdi) EXPECT_NEAR(Moved(FDIToToothID(fdi), before).z(), 1.5, 1e-12);
    EXPECT_NEAR(gum->GetGingivaPolyData(false)->GetPoint(0)[2] - gumPoint[2], 1.5, 1e-12);
    std::vector<CVector3d> moved;
    Dental(mouth, 0)->GetDentalArchPoints(moved);
    ASSERT_EQ(moved.size(), arch.size());
    for (std::size_t k = 0; k < arch.size(); ++k) EXPECT_NEAR(moved[k][2] - arch[k][2], 1.5, 1e-9);
    // The transform comes back as identity, so handing it over a second time cannot shift the jaw
    // twice.
    EXPECT_TRUE(t->GetMatrix()->IsIdentity());
  }
}

TEST_F(AlignCaseTest, MatchArchToOppositeJawOnNinePoints) {
  Build({Jaw(0), Jaw(1)});
  // Nine upper points along the upper curve.
  vtkPolyData* curve = Dental(mouth, 0)->GetArchCurve(false);
  std::vector<CVector3d> nine;
  // Spreads nine samples over the curve, from its first to its last point. The division is a
  // whole-number one: 101 points give the indices 0, 12, 25 and so on up to 100.
  for (int k = 0; k < 9; ++k) nine.emplace_back(curve->GetPoint(k * (curve->GetNumberOfPoints() - 1) / 8));
  Dental(mouth, 0)->SetDentalArchPoints(nine);
  align->MatchArchToOppositeJaw(1);
  std::vector<CVector3d> lower;
  Dental(mouth, 1)->GetDentalArchPoints(lower);
  ASSERT_EQ(lower.size(), 9u);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const CVector3d step = lower[k] - nine[k];
    // The two points at either end drop off to a vertical step of 1.0, while the five in the
    // middle get 2.0. The horizontal step is 3.0 for all nine.
    EXPECT_NEAR(step[1], (k < 2 || k > 6) ? 1.0 : 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(step[0], step[2]), 3.0, 1e-9);
  }
}

TEST_F(AlignCaseTest, PersonalArchFitRows) {
  // A nine-point arch on the curve, the teeth lifted off it: every point
  // moves by n times the clamped height.
  for (double lift : {4.0, -4.0}) {
    SCOPED_TRACE(lift);
    Build({Jaw(0)});
    vtkPolyData* curve = Dental(mouth, 0)->GetArchCurve(false);
    std::vector<CVector3d> nine;
    for (int k = 0; k < 9; ++k)
      nine.push_back(CVector3d(curve->GetPoint(k * (curve->GetNumberOfPoints() - 1) / 8)) - CVector3d(0, lift, 0));
    Dental(mouth, 0)->SetDentalArchPoints(nine);
    // The normal comes from points 1, 4 and 7 and is not scaled to length one, so a step of n
    // times a height is shorter than that height whenever the two arms are not at right angles.
    const CVector3d n = (nine[1] - nine[4]).UnitVector().CrossVector((nine[7] - nine[4]).UnitVector());
    align->FitPersonalArchToTeeth(0);
    std::vector<CVector3d> fitted;
    Dental(mouth, 0)->GetDentalArchPoints(fitted);
    ASSERT_EQ(fitted.size(), 9u);
    // The height of 4 is clamped to 2.5 and its sign follows the normal. With a lift of 4 and n
    // pointing down, e is -2.5 and n times e still points up, towards the teeth.
    const double e = lift * (n[1] > 0 ? 1 : -1) > 0 ? 2.5 : -2.5;
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      const CVector3d step = fitted[k] - nine[k];
      // Point 4's height is then the mean of points 3 and 5, which moved alike.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(step[c], (n * e)[c], 0.02);
    }
  }
  // Arches of fewer than eight points, and an empty opposite arch, stay.
  Build({Jaw(0)});
  std::vector<CVector3d> seven, after;
  Dental(mouth, 0)->GetDentalArchPoints(seven);
  // The default arch has too few points for the fit, and the lower jaw has no arch to match, so
  // neither call may touch a point.
  align->FitPersonalArchToTeeth(0);
  align->MatchArchToOppositeJaw(0);
  Dental(mouth, 0)->GetDentalArchPoints(after);
  EXPECT_EQ(after.size(), seven.size());
  for (std::size_t k = 0; k < seven.size(); ++k) EXPECT_EQ(after[k], seven[k]);
}

TEST_F(AlignCaseTest, PersonalArchSymmetryRows) {
  struct Row {
    double h, i;
    int movedIndex;  // 0: P[0], 8: its partner
    double move;     // along n
  };
  // With heights 1.0 and 0.4 point 0 comes down by 0.6 to its partner's height; with 1.0 and -0.2
  // point 8 goes up by 1.2 instead.
  const Row rows[] = {{1.0, 0.4, 0, -0.6}, {1.0, -0.2, 8, 1.2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.h - row.i);
    Build({Jaw(0)});
    vtkPolyData* curve = Dental(mouth, 0)->GetArchCurve(false);
    std::vector<CVector3d> nine;
    for (int k = 0; k < 9; ++k) nine.emplace_back(curve->GetPoint(k * (curve->GetNumberOfPoints() - 1) / 8));
    // Points 0 and 8 are not used for the normal, so lifting them below does not tilt the plane
    // their heights are measured from.
    CVector3d n = (nine[1] - nine[4]).UnitVector().CrossVector((nine[7] - nine[4]).UnitVector());
    const CVector3d unit = CVector3d(n).UnitVector();
    nine[0] = nine[0] + unit * row.h;
    nine[8] = nine[8] + unit * row.i;
    Dental(mouth, 0)->SetDentalArchPoints(nine);
    align->FitPersonalArchToTeeth(0);
    std::vector<CVector3d> fitted;
    Dental(mouth, 0)->GetDentalArchPoints(fitted);
    const int other = row.movedIndex == 0 ? 8 : 0;
    // The heights are measured with the library's own plane function and the same n, so the
    // expected move follows its sign and scale and not the row's rounded numbers.
    const double h = CCommonMethod::DistanceOfPointToPlane(nine[0], nine[4], n);
    const double i = CCommonMethod::DistanceOfPointToPlane(nine[8], nine[4], n);
    const double d = std::abs(h - i);
    // The end points' own curve points lie in the plane: only the symmetry step moves them.
    EXPECT_LT((fitted[other] - nine[other]).Length(), 0.05);
    EXPECT_LT((fitted[row.movedIndex] - (nine[row.movedIndex] + n * (row.move > 0 ? d : -d))).Length(), 0.05);
  }
}

// A jaw without teeth gives the jaw value 0 and no incisal part; an arch
// without control points stays empty.
TEST_F(AlignCaseTest, EmptyJawsAndArchesGiveNothing) {
  Build({Jaw(0, true)});
  ASSERT_TRUE(align->AlignArchTeeth(0, false));
  auto t0 = vtkSmartPointer<vtkTransform>::New(), t1 = vtkSmartPointer<vtkTransform>::New();
  // The shift put in beforehand shows that the empty jaw's transform is actively set to identity.
  t1->Translate(1, 2, 3);
  align->CalcArchEndTransforms(t0, t1);
  EXPECT_TRUE(t1->GetMatrix()->IsIdentity());
  const CVector3d upperShift(t0->GetPosition());
  EXPECT_EQ(upperShift[0], 0.0);
  EXPECT_EQ(upperShift[1], 0.0);
  // The test pins no value for z; it must merely be a real number although the lower jaw offers
  // nothing to compare with.
  EXPECT_TRUE(std::isfinite(upperShift[2]));

  // The lower jaw of this case has neither teeth nor control points.
  std::vector<CVector3d> points;
  Dental(mouth, 1)->GetDentalArchPoints(points);
  ASSERT_TRUE(points.empty());
  const auto before = Matrices();
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->Translate(0, 0, 1.5);
  align->TransformDentalArch(1, t, kPersonalDentalArch);
  Dental(mouth, 1)->GetDentalArchPoints(points);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(Changed(before).empty());
  // The transform is used up even when the jaw has no teeth and no arch points to move.
  EXPECT_TRUE(t->GetMatrix()->IsIdentity());
}

TEST_F(AlignCaseTest, JawRelationshipReachesTheIncisalTargets) {
  struct Row {
    const char* name;
    std::vector<int> lockedFdi;
    bool upperMoves, lowerMoves;
  };
  // One fixed tooth holds its whole jaw, so the other jaw has to make up the full difference. With
  // both jaws held nothing moves, and the incisal targets are not checked.
  const std::vector<Row> rows = {
      {"both free", {}, true, true},
      {"a locked lower molar", {36}, true, false},
      {"both jaws hold a fixed tooth", {36, 16}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto upper = Jaw(0), lower = Jaw(1);
    // These offsets start the case at an overbite of about 0.6 and an overjet of about 3.4, so
    // both are some 1.4 away from the 2.0 that the transforms must reach.
    lower.height = 0.6;
    lower.forward = -1.4;
    Build({upper, lower});
    for (int fdi : row.lockedFdi) Tooth(fdi)->SetLockState(true);
    double overbite = 0, overjet = 0;
    ASSERT_TRUE(mouth->CalcIncisorEdgePoints(overbite, overjet, false));
    EXPECT_NEAR(overbite, 0.6, 0.3);
    EXPECT_NEAR(overjet, 3.4, 0.5);
    const auto before = Matrices();
    auto t0 = vtkSmartPointer<vtkTransform>::New(), t1 = vtkSmartPointer<vtkTransform>::New();
    // Both transforms are worked out before either is applied, so the second jaw's share does not
    // depend on the first having moved.
    align->CalcArchEndTransforms(t0, t1);
    align->TransformDentalArch(0, t0, kPersonalDentalArch);
    align->TransformDentalArch(1, t1, kPersonalDentalArch);
    bool upperChanged = false, lowerChanged = false;
    // The conditional picks which flag to set: ToothIDs up to 16 are upper teeth, the rest lower.
    for (ToothID id : Changed(before)) (id <= 16 ? upperChanged : lowerChanged) = true;
    EXPECT_EQ(upperChanged, row.upperMoves);
    EXPECT_EQ(lowerChanged, row.lowerMoves);
    ASSERT_TRUE(mouth->CalcIncisorEdgePoints(overbite, overjet, false));
    if (row.upperMoves || row.lowerMoves) {
      EXPECT_NEAR(overbite, 2.0, 0.05);
      EXPECT_NEAR(overjet, 2.0, 0.05);
    }
  }
}

}  // namespace

namespace {

// Records which run operation a gap closing picks, then runs it.
class RecordingAlign : public AlignTeethObject {
 public:
  using AlignTeethObject::AlignTeethObject;
  // Calls the base class after recording, so CloseGaps goes on with the poses and contacts a real
  // run leaves behind.
  bool MoveTeethToContact(int id, double target, std::vector<int>& moved) override {
    calls.push_back("move " + std::to_string(id));
    return AlignTeethObject::MoveTeethToContact(id, target, moved);
  }
  bool RotateTeethToContact(int id, double target, std::vector<int>& moved, bool angleCheck) override {
    calls.push_back("rotate " + std::to_string(id) + (angleCheck ? " checked" : ""));
    return AlignTeethObject::RotateTeethToContact(id, target, moved, angleCheck);
  }
  std::vector<std::string> calls;
};

TEST_F(AlignCaseTest, GapBesideAFixedToothPicksTheRunOperation) {
  struct Row {
    const char* name;
    int lockedFdi;
    std::vector<std::string> expected;  // the contacts mesial, then distal to the locked tooth
  };
  // Contacts are named by their smaller ToothID. With 13 (ToothID 6) locked, contact 6 towards 12
  // is turned with the heading check and contact 5 behind it slides. With 12 (ToothID 7) locked,
  // contacts 7 and 6 both slide.
  const std::vector<Row> rows = {
      {"a locked canine ahead: turn", 13, {"rotate 6 checked", "move 5"}},
      {"a locked lateral ahead: slide", 12, {"move 7", "move 6"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0)});
    Tooth(row.lockedFdi)->SetLockState(true);
    std::map<int, double> targets;
    for (const auto& entry : arches[0].teeth) targets[FDIToToothID(entry.first)] = entry.second.ipr;
    // A second object over the same case data. It gets its own contact values and is called
    // instead of `align`.
    RecordingAlign recording(&data);
    recording.SetContactValues(targets);
    recording.CloseGaps(0);
    EXPECT_EQ(recording.calls, row.expected);
  }
}

}  // namespace

namespace {

// Bite heights from the occlusal contact depths the case measures itself:
// the jaws overlap by about half a millimetre where their crowns meet.
TEST_F(AlignCaseTest, BiteHeightsFollowTheMeasuredDepths) {
  struct Row {
    const char* name;
    int jaw;
    bool withIncisors;
  };
  const Row rows[] = {{"upper alone", 0, false}, {"lower alone", 1, false}, {"both, with incisors", 2, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto upper = Jaw(0), lower = Jaw(1);
    lower.height = -7.5;
    Build({upper, lower});
    mouth->UpdateOcclusalInterference();
    std::map<ToothID, double> depths;
    // Read before the adjustment, because the expected moves are worked out from the depths the
    // teeth had then.
    mouth->GetTeethDepthInfo(depths);
    int contacts = 0;
    for (const auto& entry : depths) contacts += entry.second < -0.2 ? 1 : 0;
    // Needs more than two contacts deeper than 0.2, or the loop below would mostly compare teeth
    // that stay.
    ASSERT_GT(contacts, 2);
    // The deepest contact of the upper front teeth 13 to 23, at most 0. Depths from 9.999 up mean
    // no contact and are left out.
    double e = 0;
    for (ToothID id = 6; id <= 11; ++id)
      if (depths.count(id) && depths[id] < 9.999) e = std::min(e, depths[id]);
    const bool full = row.jaw != 2, frontOk = e >= -0.2;
    const auto before = Matrices();
    align->AdjustTeethContacts(row.jaw, row.withIncisors);
    for (const auto& entry : before) {
      const ToothID id = entry.first;
      SCOPED_TRACE(id);
      const bool upperTooth = id <= 16;
      const bool incisor = upperTooth ? (id >= 7 && id <= 10) : (id >= 23 && id <= 26);
      const double d = depths.count(id) ? depths[id] : 0.0;
      // 10 stands for "no move", as only values below 5 are applied further down.
      double h = 10;
      const bool inScope = row.jaw == 2 || row.jaw == (upperTooth ? 0 : 1);
      if (inScope && (!incisor || row.withIncisors) && (upperTooth || d < 9.999)) {
        // Leaves 0.1 of the depth in place: -0.5 gives -0.4 for one jaw alone and -0.15 when both
        // share it. Depths within 0.2 of zero are not corrected. An upper tooth without contact
        // has a depth of 10 and ends at 10.1 or 5.1, which is no move either.
        if (!incisor || frontOk)
          h = (d < -0.2 || d > 0.2) ? (full ? d : d / 2) + 0.1 : 10;
        else
          h = (full ? e : e / 2) + 0.1;
      }
      // A negative h lifts an upper tooth and lowers a lower one, so the two jaws move apart.
      const double expected = h < 5 ? (upperTooth ? -h : h) : 0.0;
      const Eigen::Vector3d moved = Moved(id, before);
      EXPECT_NEAR(moved.y(), expected, 1e-9);
      EXPECT_NEAR(moved.x(), 0, 1e-12);
      EXPECT_NEAR(moved.z(), 0, 1e-12);
    }
  }
}

}  // namespace

namespace {

// The bite-height rows with exact depths. Every lower crown stands under its
// upper partner, 0.5 mm apart; a row raises lower crowns into their upper
// partners until the occlusal contacts report the row's depth (the deepest
// point is a crown's pole, so one correction of the overlap makes the depth
// exact). Teeth that face each other without touching report the no-contact
// depth 10; the object never reports a positive depth.
TEST_F(AlignCaseTest, BiteHeightDepthTable) {
  struct Row {
    const char* name;
    int jaw;
    bool withIncisors;
    std::map<int, double> depths;    // upper FDI -> depth its column is given
    int measuredOn;                  // 0: the upper tooth reports the depth exactly, 1: its lower partner
    std::map<int, double> expected;  // FDI -> vertical move; every other tooth stays
  };
  // A single jaw answers -0.5 with 0.4, two jaws with 0.15 each. The front depth of -0.6 lifts all
  // four upper incisors by 0.5, although just 11 touches. In the lower jaw 41 alone follows,
  // because incisors without contact stay out.
  const std::vector<Row> rows = {
      {"one jaw takes the whole depth", 0, false, {{16, -0.5}}, 0, {{16, 0.4}}},
      {"the lower jaw alone", 1, false, {{16, -0.5}}, 1, {{46, -0.4}}},
      {"both jaws take half each", 2, false, {{16, -0.5}}, 0, {{16, 0.15}, {46, -0.15}}},
      {"inside the dead band", 2, true, {{16, -0.15}}, 0, {}},
      {"no contact anywhere", 2, true, {}, 0, {}},
      {"upper incisors follow the front depth", 0, true, {{11, -0.6}}, 0, {{12, 0.5}, {11, 0.5}, {21, 0.5}, {22, 0.5}}},
      {"incisors left out", 0, false, {{11, -0.6}}, 0, {}},
      {"lower incisors in contact follow it", 1, true, {{11, -0.6}}, 0, {{41, -0.5}}},
  };
  // Maps an upper FDI number to the lower tooth beneath it: 16 gives 46, and 21 gives 31.
  auto partner = [](int upperFdi) { return (upperFdi / 10 == 1 ? 40 : 30) + upperFdi % 10; };
  // Returns 0 for a tooth without an entry, which the check that the first depth is below zero
  // then reports.
  auto depthOf = [this](int fdi) {
    std::map<ToothID, double> depths;
    mouth->GetTeethDepthInfo(depths);
    auto found = depths.find(FDIToToothID(fdi));
    return found == depths.end() ? 0.0 : found->second;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto upper = Jaw(0), lower = Jaw(1);
    upper.resolution = lower.resolution = 48;
    lower.facing = true;
    lower.height = -8.5;
    Build({upper, lower});
    const CVector3d up(0, 1, 0);
    // Raises the lower crown through the 0.5 mm gap and on by the wanted overlap: a depth of -0.5
    // needs a lift of 1.0.
    for (const auto& [fdi, depth] : row.depths) Translate(Tooth(partner(fdi)), up * (0.5 - depth));
    mouth->UpdateOcclusalInterference();
    for (const auto& [fdi, depth] : row.depths) {
      const int on = row.measuredOn == 0 ? fdi : partner(fdi);
      const double first = depthOf(on);
      ASSERT_LT(first, 0);
      // Scales the lift by the error of the first reading: if -0.5 was wanted and -0.48 was read,
      // the crown goes up by another 0.0208. The interference is then computed again, since the
      // old depths belong to the earlier pose.
      Translate(Tooth(partner(fdi)), up * (-depth * (depth / first - 1)));
    }
    mouth->UpdateOcclusalInterference();
    std::set<int> touching;
    for (const auto& [fdi, depth] : row.depths) {
      EXPECT_NEAR(depthOf(row.measuredOn == 0 ? fdi : partner(fdi)), depth, 1e-9);
      touching.insert({fdi, partner(fdi)});
    }
    std::map<ToothID, double> depths;
    mouth->GetTeethDepthInfo(depths);
    // Confirms that teeth outside the row's columns do not touch, so a move found below cannot
    // come from a contact the row does not list.
    for (const auto& [id, depth] : depths)
      if (!touching.count(ToothIDToFDI(id))) EXPECT_GE(depth, 9.999) << ToothIDToFDI(id);

    const auto before = Matrices();
    align->AdjustTeethContacts(row.jaw, row.withIncisors);
    for (const auto& entry : before) {
      const int fdi = ToothIDToFDI(entry.first);
      SCOPED_TRACE(fdi);
      auto want = row.expected.find(fdi);
      const Eigen::Vector3d moved = Moved(entry.first, before);
      // A tooth missing from the row's table must not move, so the check covers unwanted moves as
      // well as the listed ones.
      EXPECT_NEAR(moved.y(), want == row.expected.end() ? 0.0 : want->second, 1e-9);
      EXPECT_NEAR(moved.x(), 0, 1e-12);
      EXPECT_NEAR(moved.z(), 0, 1e-12);
    }
  }
}

}  // namespace

/*
 * Runs the tooth alignment solver on synthetic dental cases and compares tooth matrices, contact
 * distances and the solver's records before and after. Most tests share a fixture: Build loads one
 * or two jaws, and the test then works through align, mouth, data and arches. A snapshot from
 * Matrices taken before a run lets Changed tell which teeth the run moved. Teeth are edited after
 * Build, because the edits live on the built objects. The later tests measure the placed teeth
 * against the arch curve itself, by distance and by angle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <vtkPlane.h>
#include <vtkTransform.h>

#include "arch/AlignTeethObject.h"
#include "ai/tests/AlignCaseFixture.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/ToothFeatureObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/SyntheticMovementCase.h"

namespace {

// Works on a snapshot instead of the live case. An empty map counts as finite, so a caller that
// needs teeth to be present has to check that separately.
bool AllFinite(const std::map<ToothID, Eigen::Matrix4d>& matrices) {
  for (const auto& entry : matrices)
    if (!entry.second.allFinite()) return false;
  return true;
}

// Seven additions, out of order and with 3 and 9 given twice, must leave five ids in ascending
// order. Other tests rely on this when they compare the record directly with Changed.
TEST_F(AlignCaseTest, MoveRecordStaysAscendingAndUnique) {
  Build({Jaw(0)});
  align->ResetMoveRecord();
  for (ToothID id : {9, 3, 9, 12, 1, 3, 16}) align->AddToMoveRecord(id);
  EXPECT_EQ(align->GetMoveRecord(), (std::vector<ToothID>{1, 3, 9, 12, 16}));
}

// The edge cases of one jaw's run through the solver.
TEST_F(AlignCaseTest, AlignArchTeethRows) {
  // One edit to a fresh jaw and the value AlignArchTeeth must then return.
  struct Row {
    const char* name;
    std::function<void(AlignCaseTest&)> prepare;
    bool expected;
  };
  const std::vector<Row> rows = {
      {"both centrals pulled out",
       [](AlignCaseTest& t) {
         t.Tooth(11)->SetIsPullOut(true);
         t.Tooth(21)->SetIsPullOut(true);
       },
       false},
      {"neither key points nor long axis",
       [](AlignCaseTest& t) {
         // The map is replaced, not extended: kind 1 alone remains. With the axis flag cleared on
         // the next line, the tooth has neither a usable set of points nor an axis to derive them
         // from.
         t.Tooth(27)->GetToothFeatureObject()->SetKeyPoints({{1, CVector3d()}});
         t.Tooth(27)->GetToothFeatureObject()->SetIsToothLongAxisExist(false);
       },
       false},
      {"premolar with three key points falls back to the axis",
       [](AlignCaseTest& t) {
         // A copy, so the erase takes effect on the tooth only through SetKeyPoints below.
         auto keys = t.Tooth(14)->GetToothFeatureObject()->GetKeyPoints();
         keys.erase(4);
         t.Tooth(14)->GetToothFeatureObject()->SetKeyPoints(keys);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built again for each row, so that a pulled-out tooth or a reduced key point map does not
    // carry over into the next one.
    Build({Jaw(0, true)});
    row.prepare(*this);
    const auto before = Matrices();
    align->ResetMoveRecord();
    EXPECT_EQ(align->AlignArchTeeth(0, false), row.expected);
    // A refused jaw must be left whole: no tooth moved and none recorded, even where a single
    // tooth such as 27 caused the refusal.
    if (!row.expected) {
      EXPECT_TRUE(Changed(before).empty());
      EXPECT_TRUE(align->GetMoveRecord().empty());
    } else {
      EXPECT_FALSE(Changed(before).empty());
    }
  }
}

// Differs from the first row above in that 21 does not exist at all, instead of being present and
// pulled out. One pulled-out central beside a missing one must not stop the run.
TEST_F(AlignCaseTest, CentralPulledOutWithTheOtherMissingStillRuns) {
  auto options = Jaw(0, true);
  options.missing = {21};
  Build({options});
  Tooth(11)->SetIsPullOut(true);
  EXPECT_TRUE(align->AlignArchTeeth(0, false));
  EXPECT_FALSE(align->GetMoveRecord().empty());
}

// A tooth the solver cannot place (its key points are not numbers) keeps
// its transform and is not announced; the rest of the jaw is aligned.
TEST_F(AlignCaseTest, NonFinitePoseIsNotApplied) {
  Build({Jaw(0, true)});
  ToothFeatureObject* feature = Tooth(14)->GetToothFeatureObject();
  auto keys = feature->GetKeyPoints();
  // One component that is not a number is enough to spoil the pose computed from these points; y
  // and z stay ordinary zeros.
  for (auto& key : keys) key.second = CVector3d(std::nan(""), 0, 0);
  feature->SetKeyPoints(keys);
  const auto before = Matrices();
  align->ResetMoveRecord();
  // The return value is left unchecked; the test is about what the run leaves behind, not about
  // whether it reports success.
  align->AlignArchTeeth(0, false);
  EXPECT_TRUE(AllFiniteMatrices());
  const ToothID id = FDIToToothID(14);
  // Exact comparison, without tolerance: the old matrix has to stay as it was, and a NaN anywhere
  // in it would also fail, since NaN never equals itself.
  EXPECT_TRUE(Matrix(id) == before.at(id));
  const std::vector<ToothID> record = align->GetMoveRecord();
  EXPECT_EQ(std::count(record.begin(), record.end(), id), 0);
  // Ties the record to the real movement in both directions: no moved tooth is left out and no
  // unmoved one is listed.
  EXPECT_EQ(record, Changed(before));
}

// Spaces kept open with reservedGap: they become the contact values.
TEST_F(AlignCaseTest, ReservedGapSums) {
  // A jaw with a gap and the space expected for it. A pulledOut of 0 means that no tooth is pulled
  // out.
  struct Row {
    const char* name;
    std::vector<int> missing;
    int pulledOut;
    int first;  // FDI whose contact value holds the space
    // A function and not a number, because the widths can be read only from the teeth of the case
    // once it is built.
    std::function<double(AlignCaseTest&)> expected;
  };
  // The space is stored on the tooth before the gap. With 24 and 25 missing, the widths of 14 and
  // 15 are added and held by 23. With 22 missing and its mirror 12 missing too, there is no width
  // to borrow and 21 holds 8.0.
  const std::vector<Row> rows = {
      {"mirror width", {21}, 0, 11, [](AlignCaseTest& t) { return t.Tooth(11)->GetToothWidth(); }},
      {"no mirror: 8.0", {22, 12}, 0, 21, [](AlignCaseTest&) { return 8.0; }},
      {"two in a row",
       {24, 25},
       0,
       23,
       [](AlignCaseTest& t) { return t.Tooth(14)->GetToothWidth() + t.Tooth(15)->GetToothWidth(); }},
      {"pulled-out tooth's own width", {}, 24, 23, [](AlignCaseTest& t) { return t.Tooth(24)->GetToothWidth(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto options = Jaw(0, true);
    options.missing = row.missing;
    // The width is a build option and so is set before Build, while the pulled-out flag belongs to
    // the built tooth and follows it. Only the pulled-out tooth gets 6.1, which keeps its width
    // independent of its mirror's.
    if (row.pulledOut) options.widthOverride[row.pulledOut] = 6.1;
    Build({options});
    if (row.pulledOut) Tooth(row.pulledOut)->SetIsPullOut(true);
    ASSERT_TRUE(align->AlignArchTeeth(0, true));
    std::map<int, double> values;
    align->GetContactValues(values);
    const ToothID key = FDIToToothID(row.first);
    // Checked first because values[key] below would insert a 0 for an absent key and hide that the
    // entry was never written.
    ASSERT_TRUE(values.count(key));
    EXPECT_NEAR(values[key], row.expected(*this), 1e-9);
  }
}

// The lower jaw fails for the reason shown in AlignArchTeethRows, both centrals pulled out. The
// joint call must then return false and still keep the upper jaw's result.
TEST_F(AlignCaseTest, BothJawsOnThreadsKeepTheJawThatWorked) {
  Build({Jaw(0, true), Jaw(1, true)});
  Tooth(31)->SetIsPullOut(true);
  Tooth(41)->SetIsPullOut(true);
  const auto before = Matrices();
  align->ResetMoveRecord();
  EXPECT_FALSE(align->AlignTeethInThreads(2, false));
  const std::vector<ToothID> changed = Changed(before);
  // Without this the loop below would pass on an empty list, as if the upper jaw had been kept.
  ASSERT_FALSE(changed.empty());
  // Ids 1 to 16 are the upper jaw, so a larger one would mean that the failed lower jaw was partly
  // applied.
  for (ToothID id : changed) EXPECT_LE(id, 16);
  EXPECT_EQ(align->GetMoveRecord(), Present(0));
}

// Align, refit the arch to the aligned teeth, align again: both the arch and the teeth have to
// come out where they were, or repeated use would creep.
TEST_F(AlignCaseTest, AlignFitAlignDoesNotDrift) {
  Build({Jaw(0, true)});
  ASSERT_TRUE(align->AlignArchTeeth(0, false));
  const auto first = Matrices();
  DentalArchObject* dental = mouth->GetArchObject(0)->GetDentalArchObject();
  std::vector<CVector3d> before, after;
  dental->GetDentalArchPoints(before);
  align->FitArchToTeeth(0);
  dental->GetDentalArchPoints(after);
  // The aligned teeth sit on the arch, so the refit arch runs where it ran
  // (the control points beside the molars moved by 0.14 mm while the curve
  // through the teeth bent at its ends).
  ASSERT_EQ(after.size(), before.size());
  // The equal sizes asserted above make after[i] valid. The limit is tight enough that a control
  // point moving by 0.14 mm would fail.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_LT((after[i] - before[i]).Length(), 0.05) << "point " << i;
  ASSERT_TRUE(align->AlignArchTeeth(0, false));
  for (const auto& entry : first) {
    SCOPED_TRACE(entry.first);
    const auto& tooth = arches[0].teeth.at(ToothIDToFDI(entry.first));
    // Compares where three points of the tooth land instead of comparing matrix entries, so that
    // turning and shifting are both measured as one distance.
    for (const CVector3d& p : {tooth.origin, tooth.solverPoints.at("mesio"), tooth.solverPoints.at("distant")}) {
      // Applies the 4x4 matrix by hand: the upper left 3x3 block turns the point and the fourth
      // column shifts it.
      const Eigen::Vector3d a = entry.second.block<3, 3>(0, 0) * p.AsEigen() + entry.second.block<3, 1>(0, 3);
      const Eigen::Matrix4d now = Matrix(entry.first);
      const Eigen::Vector3d b = now.block<3, 3>(0, 0) * p.AsEigen() + now.block<3, 1>(0, 3);
      EXPECT_LT((a - b).norm(), 0.1);
    }
  }
}

// The mid plane runs through the middle of the arch, its normal the unit
// direction from the arch's first point to its last.
TEST_F(AlignCaseTest, TheMidPlaneNormalIsAUnitVectorAlongTheArch) {
  Build({Jaw(0, true)});
  // The arch is fitted before the plane is updated, because the plane is derived from the arch.
  align->FitPersonalArchToTeeth(0);
  align->UpdateMidPlane(0);
  std::vector<CVector3d> p;
  data.GetMouthObject()->GetArchObject(0)->GetDentalArchObject()->GetDentalArchPoints(p);
  // Two points are the least that give a direction; with one, front and back would coincide.
  ASSERT_GE(p.size(), 2u);
  const CVector3d normal(align->GetMidPlane(0)->GetNormal());
  EXPECT_NEAR(normal.Length(), 1.0, 1e-9);
  const CVector3d along = (p.back() - p.front()).UnitVector();
  // The sense of the normal counts as well as its line: a unit normal pointing the other way would
  // give a length of 2 here.
  EXPECT_NEAR((normal - along).Length(), 0.0, 1e-9);
}

// Fills the contact values, a mid plane, the move record and the collision map, then loads a
// second case into the same data object. The same align pointer must afterwards show none of the
// first case's values.
TEST_F(AlignCaseTest, RecordsBelongToTheCase) {
  Build({Jaw(0, true)});
  align->SetContactValues({{8, 0.2}});
  align->SetMidPlane(0, CVector3d(1.5, 0, 0), CVector3d(0, 0, 1));
  align->AddToMoveRecord(3);
  align->CalcNeighbourCollisions({7, 8});
  // Proves there is something to lose, so that the empty map expected after the second load means
  // it was cleared.
  ASSERT_FALSE(align->GetCollisionMap().empty());
  // Another case, loaded without closing this one.
  arches = {molvra::test::BuildIdealArch(Jaw(0))};
  molvra::test::BuildIdealArchCase(data, root, "case_b", {&arches[0]});
  std::map<int, double> values;
  align->GetContactValues(values);
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(align->GetMoveRecord().empty());
  EXPECT_TRUE(align->GetCollisionMap().empty());
  // Jaw 0 had its plane changed above and must return to the default, origin at zero and normal
  // along x; jaw 1 was left alone and must show the same.
  for (int jaw : {0, 1}) {
    EXPECT_EQ(CVector3d(align->GetMidPlane(jaw)->GetOrigin()), CVector3d(0, 0, 0));
    EXPECT_EQ(CVector3d(align->GetMidPlane(jaw)->GetNormal()), CVector3d(1, 0, 0));
  }
}

// Each pair's last value only lets the next measurement skip work: after
// moves that bring teeth together, apart beyond that value's room and by a
// hair, every record is the one measured without any earlier value, and its
// value the plain pair distance's.
TEST_F(AlignCaseTest, NeighbourContactsAfterMovesEqualAMeasurementWithoutEarlierValues) {
  Build({Jaw(0)});
  const std::vector<ToothID>& arch = GetToothIDsOfArch(0);
  const std::vector<int> ids(arch.begin(), arch.end());
  // Leaves a value for each measured pair, which the second measurement then starts from.
  align->CalcNeighbourCollisions(ids);
  ASSERT_GE(align->GetCollisionMap().size(), 10u);
  // Shifts range from 0.0005 to 1.5, so that some contacts change clearly and the one at 15 hardly
  // at all.
  const struct {
    int fdi;
    double dx, dy, dz;
  } moves[] = {{11, 0.6, 0, 0}, {13, -0.4, 0.3, 0}, {15, 0, 0.0005, 0}, {17, 0, 0, 0.8}, {23, 1.5, -0.2, 0.1}};
  for (const auto& move : moves) {
    vtkTransform* t = Tooth(move.fdi)->GetCoordinateSystem()->GetTransform();
    // Puts the shift after the tooth's present placement, so dx, dy and dz run along the world
    // axes. In VTK's default mode they would be turned with the tooth.
    t->PostMultiply();
    t->Translate(move.dx, move.dy, move.dz);
    t->Update();
  }
  align->CalcNeighbourCollisions(ids);
  // A copy is needed: the next line clears the solver's own map, and these results would go with
  // it.
  const std::map<int, ToothCollision> guided = align->GetCollisionMap();
  align->GetCollisionMap().clear();
  align->CalcNeighbourCollisions(ids);
  const std::map<int, ToothCollision>& fresh = align->GetCollisionMap();
  ASSERT_EQ(guided.size(), fresh.size());
  for (const auto& [id, record] : fresh) {
    SCOPED_TRACE(id);
    const ToothCollision& other = guided.at(id);
    // Equality is exact on purpose. An earlier value may save work, but it must not alter a single
    // digit of the result.
    EXPECT_EQ(other.m_Distance, record.m_Distance);
    EXPECT_EQ(other.m_PointOnFirst, record.m_PointOnFirst);
    EXPECT_EQ(other.m_PointOnSecond, record.m_PointOnSecond);
    EXPECT_EQ(other.m_Direction, record.m_Direction);
    ToothObject* tooth = mouth->GetToothObject(id);
    // A record is keyed by the first tooth of its pair, so the partner is the next tooth along the
    // arch.
    ToothObject* next = mouth->GetNextTooth(id, true);
    const ToothCollision plain =
        CPolydataMethods::distance_mesh_2_mesh(tooth->GetToothPolyData(), tooth->GetCoordinateSystem()->GetTransform(),
                                               next->GetToothPolyData(), next->GetCoordinateSystem()->GetTransform());
    EXPECT_EQ(record.m_Distance, plain.m_Distance);
  }
}

// Calling orders 1, 2 and 4 on the perturbed two-jaw case with one locked tooth per jaw.
TEST_F(AlignCaseTest, CallingOrdersEndToEnd) {
  // Each order builds its own case, so the sequences of solver calls do not build on one another's
  // results.
  for (int order : {1, 2, 4}) {
    SCOPED_TRACE(order);
    auto upper = Jaw(0, true), lower = Jaw(1, true);
    upper.fixed = {16};
    lower.fixed = {36};
    Build({upper, lower});
    // Target distance per pair, taken from the ipr of the pair's first tooth. The measured
    // contacts below use the same key, so the two can be looked up against each other.
    std::map<int, double> targets;
    for (const auto& arch : arches)
      for (const auto& entry : arch.teeth) targets[FDIToToothID(entry.first)] = entry.second.ipr;
    const auto before = Matrices();
    // The contacts beside the locked teeth, keyed by the pair's first tooth.
    auto besideFixed = [&] {
      std::map<ToothID, double> out;
      for (int fdi : {16, 36}) {
        ToothObject* locked = Tooth(fdi);
        for (ToothObject* other :
             {mouth->GetPreviousTooth(locked->GetToothID(), true), mouth->GetNextTooth(locked->GetToothID(), true)}) {
          // A locked tooth at the end of the arch has a neighbour on one side only.
          if (!other) continue;
          // Puts the lower id first whichever side the neighbour is on. The contact before the
          // locked tooth is thus stored under the neighbour's id, and the one after it under the
          // locked tooth's own.
          ToothObject* a = other->GetToothID() < locked->GetToothID() ? other : locked;
          ToothObject* b = a == other ? locked : other;
          out[a->GetToothID()] =
              CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), a->GetCoordinateSystem()->GetTransform(),
                                                     b->GetToothPolyData(), b->GetCoordinateSystem()->GetTransform())
                  .m_Distance;
        }
      }
      return out;
    };
    const std::map<ToothID, double> fixedBefore = besideFixed();
    auto t0 = vtkSmartPointer<vtkTransform>::New(), t1 = vtkSmartPointer<vtkTransform>::New();
    vtkSmartPointer<vtkTransform> t[2] = {t0, t1};
    if (order == 1) {
      align->ClearContactValues();
      align->SetContactValues(targets);  // the collision block's table, kept by the next run
      align->FitPersonalArchToTeeth(0);
      align->FitPersonalArchToTeeth(1);
      align->UpdateMidPlane(0);
      align->UpdateMidPlane(1);
      align->ResetMoveRecord();
      if (align->AlignTeethInThreads(2, false)) {
        // A jaw with a locked tooth takes its arch shift from CalcFixedTeethOffset, one without
        // from CalcArchEndTransforms. With 16 and 36 locked, both take the first. The offset is
        // applied within this loop, before the same two transforms are handed to the next
        // calculation.
        for (int jaw : {0, 1})
          if (align->HasFixedTooth(jaw)) {
            align->CalcFixedTeethOffset(jaw, t[jaw]);
            align->TransformDentalArch(jaw, t[jaw], kPersonalDentalArch);
          }
        align->CalcArchEndTransforms(t[0], t[1]);
        for (int jaw : {0, 1})
          if (!align->HasFixedTooth(jaw)) align->TransformDentalArch(jaw, t[jaw], kPersonalDentalArch);
        align->AdjustTeethContacts(2, true);
        align->CloseGaps(2);
      }
    } else if (order == 2) {
      align->ResetMoveRecord();
      align->AlignTeethInThreads(2, false);
      // Unlike order 1, this one applies the end transforms to both arches without asking whether
      // a tooth is locked.
      align->CalcArchEndTransforms(t[0], t[1]);
      align->TransformDentalArch(0, t[0], kPersonalDentalArch);
      align->TransformDentalArch(1, t[1], kPersonalDentalArch);
      align->AdjustTeethContacts(2, true);
      align->CloseGaps(2);
    } else {
      align->SetContactValues(targets);
      // The planes are given outright here, where order 1 derives them from the fitted arches.
      align->SetMidPlane(0, CVector3d(), CVector3d(1, 0, 0));
      align->SetMidPlane(1, CVector3d(), CVector3d(1, 0, 0));
      align->ResetMoveRecord();
      align->AlignTeethInThreads(2, false);
      for (int jaw : {0, 1})
        if (align->HasFixedTooth(jaw)) {
          auto fresh = vtkSmartPointer<vtkTransform>::New();
          align->CalcFixedTeethOffset(jaw, fresh);
          align->TransformDentalArch(jaw, fresh, kPersonalDentalArch);
        }
      align->AdjustTeethContacts(2, false);
      align->CloseGaps(2);
    }
    const auto after = Matrices();
    EXPECT_TRUE(AllFinite(after));
    // Checked after the whole sequence, so teeth moved while contacts were adjusted or gaps closed
    // have to be in the record too.
    EXPECT_EQ(align->GetMoveRecord(), Changed(before));
    // The locked teeth must keep their matrices exactly, through every step of the order.
    EXPECT_TRUE(Matrix(FDIToToothID(16)) == before.at(FDIToToothID(16)));
    EXPECT_TRUE(Matrix(FDIToToothID(36)) == before.at(FDIToToothID(36)));
    // Order 2 hands no targets to the solver, so its contacts cannot be held against them.
    if (order == 2) continue;
    for (const auto& entry : besideFixed()) {
      SCOPED_TRACE("beside a locked tooth: " + std::to_string(entry.first));
      // Beside a locked tooth the contact must come nearer to its target, not reach it. With a
      // target of 0.1 and a distance of 0.5 before, anything between -0.3 and 0.5 would pass.
      EXPECT_LT(std::abs(entry.second - targets[entry.first]),
                std::abs(fixedBefore.at(entry.first) - targets[entry.first]));
    }
    // Every contact between two free teeth at its target.
    for (int jaw : {0, 1}) {
      for (ToothID id : GetToothIDsOfArch(jaw)) {
        ToothObject* tooth = mouth->GetToothObject(id);
        ToothObject* next = mouth->GetNextTooth(id, true);
        // The null tests come first because a missing tooth, or the last of the arch, has no
        // object to ask for its lock state. Pairs with a locked tooth were judged above by the
        // looser rule.
        if (!tooth || !next || tooth->GetLockState() || next->GetLockState()) continue;
        SCOPED_TRACE(id);
        const double d = CPolydataMethods::distance_mesh_2_mesh(
                             tooth->GetToothPolyData(), tooth->GetCoordinateSystem()->GetTransform(),
                             next->GetToothPolyData(), next->GetCoordinateSystem()->GetTransform())
                             .m_Distance;
        EXPECT_NEAR(d, targets[id], 0.1);
      }
    }
  }
}

}  // namespace

namespace {

// The rule's invariants on the test-data library's plain U-shaped jaw, whose
// key points do not come in the solver's sets: the axis-derived points.
TEST(AlignUShapedJawTest, ArrangementRuleHoldsOnThePlainJaw) {
  const std::string root = molvra::test::MakeTempDir("align-u");
  MolvraData data;
  molvra::test::MovementCaseOptions options;
  options.lower = false;
  options.keyPoints = true;
  molvra::test::BuildMovementCase(data, root, "case_u", options);
  MouthObject* mouth = data.GetMouthObject();
  DentalArchObject* dental = mouth->GetArchObject(0)->GetDentalArchObject();
  dental->SetDentalArchType(kPersonalDentalArch);
  AlignTeethObject* align = data.GetAlignTeethObject();
  ASSERT_TRUE(align->AlignArchTeeth(0, false));
  vtkPolyData* curve = dental->GetCurrentArchCurve();
  // Returns the distance from p to the curve and writes the direction of the nearest segment to
  // tangent. Without any segment it returns 1e9 and leaves tangent as it was.
  auto closest = [curve](const CVector3d& p, CVector3d& tangent) {
    double best = 1e9;
    for (vtkIdType k = 0; k + 1 < curve->GetNumberOfPoints(); ++k) {
      const CVector3d a(curve->GetPoint(k)), b(curve->GetPoint(k + 1));
      const CVector3d ab = b - a;
      // Clamping keeps the foot of the perpendicular on the segment. For a = (0,0,0), b = (2,0,0)
      // and p = (3,1,0) the raw value is 6/4 = 1.5; it becomes 1, and the distance is taken to b,
      // about 1.41.
      const double f = std::clamp((p - a).DotVector(ab) / ab.DotVector(ab), 0.0, 1.0);
      const double d = (a + ab * f - p).Length();
      if (d < best) {
        best = d;
        tangent = CVector3d(ab).UnitVector();
      }
    }
    return best;
  };
  auto angle = [](CVector3d a, CVector3d b) {
    // The absolute value treats opposite directions as parallel, so the angle lies between 0 and
    // 90 degrees. The min on the next line guards acos against a cosine rounded just above 1,
    // which would give NaN.
    const double c = std::abs(a.UnitVector().DotVector(b.UnitVector()));
    return std::acos(std::min(1.0, c)) * 180 / M_PI;
  };
  for (ToothID id : GetToothIDsOfArch(0)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    SCOPED_TRACE(id);
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    CVector3d reference, tangent;
    frame->TransformPoint(feature->GetKeyPoints().at(7), reference);
    // Has to run before the edge check below, which uses the tangent filled in here.
    EXPECT_LT(closest(reference, tangent), 0.1);
    double e[3], in[3] = {feature->GetToothEdgeDirection()[0], feature->GetToothEdgeDirection()[1],
                          feature->GetToothEdgeDirection()[2]};
    // The edge is a direction, so it is transformed as a vector: it turns with the tooth but does
    // not take up its position.
    frame->GetTransform()->TransformVector(in, e);
    EXPECT_LT(angle(CVector3d(e), tangent), 1.5);
    EXPECT_LT(angle(frame->GetWorldAxis3(), CVector3d(0, 0, 1)), 1.5);
    if (ToothObject* next = mouth->GetNextTooth(id, true)) {
      const double d =
          CPolydataMethods::distance_mesh_2_mesh(tooth->GetCrownPolyData(), frame->GetTransform(),
                                                 next->GetCrownPolyData(), next->GetCoordinateSystem()->GetTransform())
              .m_Distance;
      // No contact values were set in this test, so neighbouring crowns are expected to touch.
      EXPECT_NEAR(d, 0.0, 0.05);
    }
  }
  // The case is closed before its folder is deleted. The error code overload keeps a failed
  // deletion from throwing and failing the test.
  data.CloseData();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace

namespace {

DentalArchObject* Dental(MouthObject* mouth, int jaw) { return mouth->GetArchObject(jaw)->GetDentalArchObject(); }

// The same projection as in the U-shaped jaw test, without the tangent. A curve of fewer than two
// points gives 1e9, which fails the caller's tolerance.
double DistanceToPolyline(vtkPolyData* curve, const CVector3d& p) {
  double best = 1e9;
  for (vtkIdType k = 0; k + 1 < curve->GetNumberOfPoints(); ++k) {
    const CVector3d a(curve->GetPoint(k)), b(curve->GetPoint(k + 1));
    const CVector3d ab = b - a;
    const double f = std::clamp((p - a).DotVector(ab) / ab.DotVector(ab), 0.0, 1.0);
    best = std::min(best, (a + ab * f - p).Length());
  }
  return best;
}

// The point a tooth is set on the arch by: kind 7, else 3, else the middle of
// 1 and 2, else the middle of the axis-derived mesio-distal pair.
TEST_F(AlignCaseTest, ArchReferenceKinds) {
  struct Row {
    const char* name;
    std::vector<int> kinds;
    // Gives the expected reference point in the tooth's own coordinates; the test carries it to
    // its place after the alignment.
    std::function<CVector3d(const std::map<int, CVector3d>&, ToothObject*)> point;
  };
  const std::vector<Row> rows = {
      {"kinds 1 and 3: the lip point", {1, 3}, [](const auto& k, ToothObject*) { return k.at(3); }},
      {"kinds 1 and 2: their middle", {1, 2}, [](const auto& k, ToothObject*) { return (k.at(1) + k.at(2)) * 0.5; }},
      {"kind 1 only: the axis pair's middle",
       {1},
       [](const auto&, ToothObject* tooth) { return tooth->GetToothFeatureObject()->GetPoint(0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build({Jaw(0, true)});
    ToothFeatureObject* feature = Tooth(14)->GetToothFeatureObject();
    // A lip point off the crown's middle, so that each choice lands elsewhere.
    std::map<int, CVector3d> keys = feature->GetKeyPoints();
    keys[3] = keys[3] + Tooth(14)->GetCoordinateSystem()->GetAxis2() * 1.0;
    std::map<int, CVector3d> kept;
    // Copies only the row's kinds, so that a kind of higher rank, 7 above all, cannot decide the
    // placement instead.
    for (int kind : row.kinds) kept[kind] = keys.at(kind);
    feature->SetKeyPoints(kept);
    ASSERT_TRUE(align->AlignArchTeeth(0, false));
    CVector3d placed;
    // Transformed after the run, so this is where the solver has put the point and not where it
    // began.
    Tooth(14)->GetCoordinateSystem()->TransformPoint(row.point(kept, Tooth(14)), placed);
    EXPECT_LT(DistanceToPolyline(Dental(mouth, 0)->GetCurrentArchCurve(), placed), 0.1);
  }
}

}  // namespace

namespace {

// Per tooth, the angle (degrees, seen from above) between its rim's
// mesio-distal line and the jaw's arch curve where the rim's middle lies:
// how far it stands turned against the arch, as the teeth now stand.
std::map<int, double> TurnsAgainstTheArch(MouthObject* mouth, int jaw) {
  const DentalArchObject* arch = mouth->GetArchObject(jaw)->GetDentalArchObject();
  std::map<int, double> turns;
  for (ToothID id : GetToothIDsOfArch(jaw)) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth) continue;
    const auto& keys = tooth->GetToothFeatureObject()->GetKeyPoints();
    double mesial[3], distal[3];
    // Kinds 1 and 2 must both be present on every tooth of the jaw, since at() throws for an
    // absent key.
    tooth->GetCoordinateSystem()->GetTransform()->TransformPoint(keys.at(1).Data(), mesial);
    tooth->GetCoordinateSystem()->GetTransform()->TransformPoint(keys.at(2).Data(), distal);
    const CVector3d a(mesial), b(distal);
    CVector3d rim = b - a, along = arch->GetArchDirectionAtPoint((a + b) * 0.5, false);
    // Height is dropped from both directions before they are made unit length, so a tilt does not
    // count as a turn. A rim of (3,4,0) against an arch along x gives 0 degrees, not about 53.
    rim[1] = along[1] = 0;  // the occlusal plane is y = 0
    turns[ToothIDToFDI(id)] =
        std::acos(std::min(1.0, std::fabs(rim.UnitVector().DotVector(along.UnitVector())))) * 180.0 / M_PI;
  }
  return turns;
}

}  // namespace

// The sample dentition's mild crowding turns a few teeth against the arch
// (up to 14 degrees): the alignment stands every tooth along it.
TEST_F(AlignCaseTest, TheSampleDentitionsTurnedTeethAreStoodAlongTheArch) {
  // Replaces the fixture's folder and case instead of calling Build, so align and mouth are
  // fetched again from data below.
  root = molvra::test::MakeTempDir("align_dental");
  const molvra::test::Dentition dentition = molvra::test::MakeDentition(0);
  molvra::test::BuildDentalCase(data, root, "case_dental", dentition);
  align = data.GetAlignTeethObject();
  mouth = data.GetMouthObject();
  for (int jaw : {0, 1}) {
    SCOPED_TRACE(jaw);
    DentalArchObject* arch = mouth->GetArchObject(jaw)->GetDentalArchObject();
    for (const molvra::test::DentalTooth& t : dentition.jaw[jaw].teeth) {
      ToothObject* tooth = mouth->GetToothObject(t.id);
      // The key points, the arch's teeth and its type are all set before GenerateDentalArch, which
      // needs them to lay the curve through the teeth.
      tooth->GetToothFeatureObject()->SetKeyPoints(t.keyPoints);
      arch->SetTooth(t.id, tooth);
    }
    arch->SetDentalArchType(kPersonalDentalArch);
    ASSERT_TRUE(arch->GenerateDentalArch(true));
    // Measured once the arch exists, because the turn is taken against its direction.
    const std::map<int, double> before = TurnsAgainstTheArch(mouth, jaw);
    ASSERT_TRUE(align->AlignArchTeeth(jaw, false));
    const std::map<int, double> after = TurnsAgainstTheArch(mouth, jaw);
    ASSERT_EQ(before.size(), 14u);
    double most = 0;
    for (const auto& [fdi, turn] : before) most = std::max(most, turn);
    // Makes sure the starting teeth are really turned; otherwise the limit of 1 degree below could
    // be met by an alignment that did nothing.
    EXPECT_GT(most, 8.0) << "no tooth stood turned";
    for (const auto& [fdi, turn] : after) EXPECT_LT(turn, 1.0) << "tooth " << fdi << ", turned " << before.at(fdi);
  }
}

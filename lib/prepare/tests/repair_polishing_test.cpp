/*
 * Drives the polishing brush on a generated lower jaw and judges it by comparing the mesh before
 * and after. The fixture turns the jaw's cells outwards, opens the block in operate type 1 and
 * aims the camera at one crown point. Strokes then go in as right-button press, move and release
 * events, or a test calls a polishing step directly to measure it alone. Results are read from
 * point positions, the summed undo and redo counts, the jaw's locators and picker, the printed log
 * and rendered pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <vtkCellLocator.h>
#include <vtkImageData.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkReverseSense.h>

#include "RepairTestFixture.h"
#include "korvel/CKNeighbour.h"
#include "tests/support/SyntheticRepairScans.h"
#include "tests/support/SyntheticScans.h"

namespace {

using molvra::test::MakeTrimJaw;
using molvra::test::RepairTest;
using molvra::test::TrimJaw;
using molvra::test::TrimJawPoint;

// Copies the coordinates by value, indexed by point id, so the snapshot stays as it was when the
// mesh is later edited in place.
std::vector<CVector3d> Points(vtkPolyData* mesh) {
  std::vector<CVector3d> points(mesh->GetNumberOfPoints());
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) points[i] = CVector3d(mesh->GetPoint(i));
  return points;
}

double LargestMove(vtkPolyData* mesh, const std::vector<CVector3d>& before) {
  // A changed point count gives 1e300. That fails every check for zero movement, but it satisfies
  // a check that something moved by more than 0.01.
  if (static_cast<std::size_t>(mesh->GetNumberOfPoints()) != before.size()) return 1e300;
  double largest = 0.0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
    largest = std::max(largest, (CVector3d(mesh->GetPoint(i)) - before[i]).Length());
  return largest;
}

// The lower jaw, looked at from above its crowns, with the brush chosen.
class PolishingTest : public RepairTest {
 protected:
  void SetUp() override {
    jaw = MakeTrimJaw(1);
    // The generated jaw's cells wind towards -y, into the tissue; the brush
    // raises along the winding, so face them outwards (+y, the crowns' side).
    vtkNew<vtkReverseSense> outwards;
    outwards->SetInputData(jaw.mesh);
    outwards->ReverseCellsOn();
    outwards->ReverseNormalsOff();
    outwards->Update();
    // Writes the reversed cells back into the same mesh object, which is then the one given to
    // SetJaw and reused as the untouched jaw by the test of the older step.
    jaw.mesh->DeepCopy(outwards->GetOutput());
    SetJaw(kLowerArch, jaw.mesh);
    Open();
    block->SetOperateType(1);
    // 1.5 rad is close to the middle of the arch (pi/2). The third argument is the offset from the
    // arch's radius of 25, so the point lies about 27 from the origin in plan.
    centre = TrimJawPoint(jaw, 1.5, 2.0);
    LookAt(centre, CVector3d(0, 1, 0), CVector3d(0, 0, 1), 20);
  }

  // Shifts along the arch only. At a radius of about 27, a dTheta of 0.004 is roughly 0.11 units
  // and 0.01 is roughly 0.27.
  CVector3d OnJaw(double dTheta) const { return TrimJawPoint(jaw, 1.5 + dTheta, 2.0); }
  // Inside the arch's U, where no jaw is.
  CVector3d OffJaw() const { return CVector3d(centre[0], centre[1], 8.0); }

  void RightPress(const CVector3d& at) {
    // MousePress takes only the button, so the event position must be set before it; the same
    // holds for each drag.
    EventAt(at);
    manager.MousePress(MOUSE_RIGHT);
  }
  void RightDrag(const CVector3d& at) {
    EventAt(at);
    manager.MousePressMove(MOUSE_RIGHT);
  }
  void RightRelease() { manager.MouseRelease(MOUSE_RIGHT); }
  // Undo and redo only move an entry between the two counts, so their sum changes when a stroke is
  // recorded and not when it is undone or redone.
  std::size_t Entries() const { return block->GetUndoCount() + block->GetRedoCount(); }

  TrimJaw jaw;
  CVector3d centre;
};

TEST_F(PolishingTest, SliderValuesReachTheBrushSettings) {
  EXPECT_DOUBLE_EQ(block->GetPolishingRadius(), 1.2);
  EXPECT_DOUBLE_EQ(block->GetPolishingStrength(), 0.5);
  EXPECT_EQ(block->GetPolishingType(), PolishingSmooth);
  struct Row {
    double slider, radius, strength;
  };
  // The rows fit radius = 0.2 + slider / 50 and strength = (slider + 10) / 150. Slider 65 gives
  // 0.2 + 1.3 = 1.5 and 75 / 150 = 0.5. Strength never reaches zero: slider 0 still gives 1/15.
  for (const Row& row : {Row{0, 0.2, 1.0 / 15.0}, Row{50, 1.2, 0.4}, Row{65, 1.5, 0.5}, Row{100, 2.2, 11.0 / 15.0}}) {
    SCOPED_TRACE(row.slider);
    block->SetPolishingSize(row.slider);
    block->SetPolishingStrength(row.slider);
    EXPECT_NEAR(block->GetPolishingRadius(), row.radius, 1e-15);
    EXPECT_NEAR(block->GetPolishingStrength(), row.strength, 1e-15);
  }
  for (PolishingType type : {PolishingRise, PolishingDrop, PolishingSmooth}) {
    block->SetPolishingType(type);
    EXPECT_EQ(block->GetPolishingType(), type);
  }
}

TEST_F(PolishingTest, AStrokeIsOneHistoryEntryAndUndoRestoresTheJaw) {
  struct Row {
    const char* name;
    int steps;      // right-button moves over the jaw
    bool leaveJaw;  // then one move off the jaw before the release
    std::size_t entries;
  };
  const Row rows[] = {
      {"a right click without moving", 0, false, 0},
      {"a drag of several steps", 6, false, 1},
      {"a drag that leaves the jaw after some steps", 3, true, 1},
      {"a drag only off the jaw", 0, true, 0},
  };
  block->SetPolishingType(PolishingRise);
  // The weakest strength, 1/15 or about 0.067 a step, is still well above the 0.01 that counts as
  // a visible change below.
  block->SetPolishingStrength(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Taken anew for each row, because a row with an entry ends with a redo and leaves its raised
    // jaw to the next one.
    const std::vector<CVector3d> before = Points(Mesh(kLowerArch));
    const std::size_t entries = Entries();
    RightPress(OnJaw(0));
    // The first move repeats the press position. The later ones advance by about 0.11 units, far
    // less than the default brush radius of 1.2, so the steps overlap.
    for (int k = 0; k < row.steps; ++k) RightDrag(OnJaw(0.004 * k));
    if (row.leaveJaw) {
      // A second snapshot, taken after the steps on the jaw, separates what the move off the jaw
      // does from what those steps did.
      const std::vector<CVector3d> onJaw = Points(Mesh(kLowerArch));
      int x, y;
      Display(OffJaw(), x, y);
      // Confirms the precondition of the next check: the picker must find nothing at this pixel,
      // or the drag would be an ordinary polishing step.
      ASSERT_EQ(data.GetMouthObject()->GetArchPicker()->Pick(x, y, 0, Renderer()), 0) << "not off the jaw";
      RightDrag(OffJaw());
      EXPECT_EQ(LargestMove(Mesh(kLowerArch), onJaw), 0.0) << "a step off the jaw changed it";
    }
    RightRelease();
    EXPECT_EQ(Entries() - entries, row.entries);
    if (row.entries == 0) {
      EXPECT_EQ(LargestMove(Mesh(kLowerArch), before), 0.0);
      // Without an entry of its own, the row must not go on to UnDo, which would take back the
      // stroke of an earlier row.
      continue;
    }
    EXPECT_GT(LargestMove(Mesh(kLowerArch), before), 0.01);
    block->UnDo();
    // Compared with exactly zero: undo has to bring back the same coordinates and the same number
    // of points, not merely close ones.
    EXPECT_EQ(LargestMove(Mesh(kLowerArch), before), 0.0);
    block->ReDo();
    EXPECT_GT(LargestMove(Mesh(kLowerArch), before), 0.01);
  }
}

// Each step moves its handles by exactly the displacement: the smoothing by
// a fixed step against the region normal, whatever the strength.
TEST_F(PolishingTest, HandlesMoveByTheTypesDisplacement) {
  struct Row {
    const char* name;
    PolishingType type;
    double strengthSlider;
    // Signed: positive raises and negative lowers. It follows the slider formula for rise and drop
    // (65 gives 0.5, 0 gives 1/15), while both smoothing rows expect the same -0.025.
    double along;  // displacement along the region normal
  };
  const Row rows[] = {
      {"smooth at the weakest strength", PolishingSmooth, 0, -0.025},
      {"smooth at the strongest strength", PolishingSmooth, 100, -0.025},
      {"rise", PolishingRise, 65, 0.5},
      {"drop", PolishingDrop, 0, -1.0 / 15.0},
  };
  // Slider 100 gives the radius 2.2 that the expected regions below are built with; the two must
  // be changed together.
  block->SetPolishingSize(100);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    block->SetPolishingType(row.type);
    block->SetPolishingStrength(row.strengthSlider);
    vtkPolyData* mesh = Mesh(kLowerArch);
    // Looked up for each row, since earlier rows have moved the surface while centre stays where
    // it was.
    const vtkIdType a = Jaw(kLowerArch)->GetPointLocator()->FindClosestPoint(centre.Data());
    auto model = vtkSmartPointer<vtkPolyData>::New();
    // The expected region and handles are worked out on a copy with the same point ids, so nothing
    // here touches the mesh that PolishingNew will edit.
    model->DeepCopy(mesh);
    CKNeighbour region;
    region.SetStartPointId(static_cast<int>(a));
    region.SetRaidus(2.2);
    region.SetMesh(model);
    ASSERT_TRUE(region.Run());
    const CVector3d normal(region.m_Normal);
    // The expected movement is normal * along, which is a distance of along only when the normal
    // has unit length.
    ASSERT_NEAR(normal.Length(), 1.0, 1e-9);
    // The handles: a and its ring for the smoothing, the inner third of the
    // brush otherwise.
    auto handles = vtkSmartPointer<vtkIdList>::New();
    if (row.type == PolishingSmooth) {
      handles->InsertNextId(a);
      testing::internal::CaptureStdout();
      block->GetPtNeibourIds(a, model, 1, handles);
      EXPECT_NE(testing::internal::GetCapturedStdout().find("GetPtNeibourIds size:"), std::string::npos);
      // Keeps the comparison below from passing on the centre point alone or on an almost empty
      // list.
      EXPECT_GT(handles->GetNumberOfIds(), 4);
    } else {
      CKNeighbour core;
      core.SetStartPointId(static_cast<int>(a));
      core.SetRaidus(2.2 / 3.0);
      core.SetMesh(model);
      ASSERT_TRUE(core.Run());
      handles = core.GetTraveledPtIds();
      EXPECT_GT(handles->GetNumberOfIds(), 4);
    }
    const std::vector<CVector3d> before = Points(mesh);
    testing::internal::CaptureStdout();
    // One direct call without press or release, so the movement is that of a single step. The mesh
    // pointer fetched earlier is read again afterwards, so the check relies on the step writing
    // into that same object.
    block->PolishingNew(centre, kLowerArch);
    testing::internal::GetCapturedStdout();
    for (vtkIdType k = 0; k < handles->GetNumberOfIds(); ++k) {
      const vtkIdType id = handles->GetId(k);
      const CVector3d moved = CVector3d(mesh->GetPoint(id)) - before[id];
      EXPECT_NEAR((moved - normal * row.along).Length(), 0.0, 1e-9) << "handle " << id;
    }
    // Nothing beyond the brush region moves.
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
      if ((before[i] - centre).Length() > 2.2 + 1.0) ASSERT_EQ(CVector3d(mesh->GetPoint(i)), before[i]) << i;
  }
}

// The jaw's own locators describe the raised surface once the stroke ends:
// the picker and the nearest-point searches the other tools use.
TEST_F(PolishingTest, AfterAStrokePicksAndLocatorsSeeTheNewSurface) {
  block->SetPolishingType(PolishingRise);
  block->SetPolishingSize(100);
  block->SetPolishingStrength(65);
  auto old = vtkSmartPointer<vtkPolyData>::New();
  // A deep copy is needed, because a step can change the jaw's mesh in place and the old surface
  // would be lost for the comparison.
  old->DeepCopy(Mesh(kLowerArch));
  RightPress(centre);
  RightDrag(centre);
  RightRelease();
  vtkPolyData* mesh = Mesh(kLowerArch);
  ArchObject* arch = Jaw(kLowerArch);

  EventAt(centre);
  int x, y;
  interactor->GetEventPosition(x, y);
  vtkCellPicker* picker = data.GetMouthObject()->GetArchPicker();
  ASSERT_EQ(picker->Pick(x, y, 0, Renderer()), 1);
  const CVector3d top(picker->GetPickPosition());
  // The rise moved the surface under the pick by about the strength.
  vtkNew<vtkCellLocator> oldSurface;
  oldSurface->SetDataSet(old);
  oldSurface->BuildLocator();
  double onOld[3], fromOld2;
  vtkIdType oldCell;
  int oldSub;
  oldSurface->FindClosestPoint(top.Data(), onOld, oldCell, oldSub, fromOld2);
  // FindClosestPoint returns a squared distance, hence the root. A pick on stale geometry would
  // lie about 0 from the old surface; the rise is 0.5, so 0.3 separates the two cases.
  EXPECT_GT(std::sqrt(fromOld2), 0.3) << "the pick hit the old surface";

  // VTK's modification times come from one increasing counter, so a locator built before the last
  // change of the points would show a smaller time here.
  EXPECT_GE(arch->GetPointLocator()->GetBuildTime(), mesh->GetPoints()->GetMTime());
  EXPECT_GE(arch->GetCellLocator()->GetBuildTime(), mesh->GetPoints()->GetMTime());
  // The nearest mesh point of the raised top, by the locator and by search.
  vtkIdType nearest = -1;
  double best = 1e300;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    const double d = (CVector3d(mesh->GetPoint(i)) - top).Length();
    if (d < best) best = d, nearest = i;
  }
  EXPECT_EQ(arch->GetPointLocator()->FindClosestPoint(top.Data()), nearest);
  double closest[3], distance2;
  vtkIdType cell;
  int subId;
  arch->GetCellLocator()->FindClosestPoint(top.Data(), closest, cell, subId, distance2);
  // The picked point lies on a cell of the raised mesh, so a cell locator that covers this surface
  // finds it at practically no distance.
  EXPECT_LT(std::sqrt(distance2), 1e-6);
}

TEST_F(PolishingTest, OlderStepKeepsTheJawAManifoldAndIsOneEntry) {
  for (PolishingType type : {PolishingRise, PolishingDrop, PolishingSmooth}) {
    SCOPED_TRACE(static_cast<int>(type));
    Jaw(kLowerArch)->SetArchPolyData(jaw.mesh);  // each type on the untouched jaw
    block->SetPolishingType(type);
    block->SetPolishingSize(100);
    const std::size_t entries = Entries();
    const vtkIdType cells = Mesh(kLowerArch)->GetNumberOfCells();
    // Press and release go through the manager while the two steps are called directly, so both
    // steps fall inside one stroke and share one history entry.
    RightPress(centre);
    testing::internal::CaptureStdout();
    block->PolishingOld(OnJaw(0), kLowerArch);
    block->PolishingOld(OnJaw(0.01), kLowerArch);
    const std::string out = testing::internal::GetCapturedStdout();
    RightRelease();
    EXPECT_EQ(Entries() - entries, 1u);
    for (const char* line : {"MeshTraveler time: ", "SubdivideCells time: ", "LocalSmooth time: "})
      EXPECT_NE(out.find(line), std::string::npos) << line << " missing from\n" << out;
    // Compares two truth values: the projection line must appear for rise and drop and must be
    // absent for smoothing.
    EXPECT_EQ(out.find("SphericProjection time: ") != std::string::npos, type != PolishingSmooth);
    EXPECT_GT(Mesh(kLowerArch)->GetNumberOfCells(), cells) << "nothing was subdivided";
    EXPECT_TRUE(molvra::test::IsOrientedManifold(Mesh(kLowerArch)));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(Mesh(kLowerArch)));
    // The step's mesh and the jaw's locators are one.
    EXPECT_GE(Jaw(kLowerArch)->GetCellLocator()->GetBuildTime(), Mesh(kLowerArch)->GetPoints()->GetMTime());
    EXPECT_EQ(block->GetPointMerger(kLowerArch)->GetPoints()->GetNumberOfPoints() > 0, true);
  }
}

// A raised area under the yellow brush, seen from above the crowns.
TEST_F(PolishingTest, ScreenshotShowsARaisedAreaWithTheBrush) {
  // From the side the surface faces (its cells' winding), tilted to show the dome's profile.
  const vtkIdType a = Jaw(kLowerArch)->GetPointLocator()->FindClosestPoint(centre.Data());
  CKNeighbour region;
  region.SetStartPointId(static_cast<int>(a));
  region.SetRaidus(2.2);
  region.SetMesh(Mesh(kLowerArch));
  ASSERT_TRUE(region.Run());
  const CVector3d normal(region.m_Normal);
  LookAt(centre, normal + CVector3d(0, 0, 1.5), CVector3d(0, 1, 0), 4);
  // Taken before the stroke and before the brush is shown, so the pixel difference later includes
  // both.
  const auto before = Screenshot("polishing_before");
  block->SetPolishingType(PolishingRise);
  block->SetPolishingSize(100);
  block->SetPolishingStrength(100);
  RightPress(centre);
  for (int k = 0; k < 3; ++k) RightDrag(centre);
  RightRelease();
  EventAt(centre);
  // A move without a button after the release puts the brush at the pointer for the second
  // picture.
  manager.MouseMove();
  const auto after = Screenshot("polishing_brush_raised");

  int dims[3];
  after->GetDimensions(dims);
  int yellow = 0, changed = 0;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const auto* p = static_cast<unsigned char*>(after->GetScalarPointer(x, y, 0));
      const auto* q = static_cast<unsigned char*>(before->GetScalarPointer(x, y, 0));
      if (p[0] > 200 && p[1] > 200 && p[2] < 80) ++yellow;
      // Sums the differences of the three channels and ignores up to 30, so slight shading
      // differences do not count. Both pictures must have the same size, as only the second one's
      // dimensions are read.
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++changed;
    }
  EXPECT_GT(yellow, 50) << "no brush in the picture";
  // The raised dome (2.2 wide, 11/15 high a step) changes a good part of the view.
  EXPECT_GT(changed, 2000);
}

}  // namespace

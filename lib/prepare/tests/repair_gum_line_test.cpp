// Tool 0 of the trimming step by synthesised clicks on a jaw of known gum
// line, the cut against that ground truth, and the line's record files.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <vtkCellData.h>
#include <vtkIdList.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "lib/prepare/tests/RepairTestFixture.h"
#include "prepare/GumCuttingLineRecord.h"
#include "tests/support/SyntheticRepairScans.h"
#include "tests/support/SyntheticScans.h"

namespace fs = std::filesystem;

namespace molvra::test {
namespace {

// The upper jaw sits this far above the lower one.
constexpr double kUpperLift = 20.0;

// Ground truth is kept in unlifted coordinates, the block works on lifted ones. Points going to
// the block add this offset, and results compared with the truth subtract it.
CVector3d Lift(ArchType arch) { return CVector3d(0, arch == kUpperArch ? kUpperLift : 0, 0); }

// Returns a moved copy and leaves the input alone, so the unlifted mesh can go on serving as
// ground truth.
vtkSmartPointer<vtkPolyData> Lifted(vtkPolyData* mesh, double dy) {
  vtkNew<vtkTransform> t;
  t->Translate(0, dy, 0);
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(t);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetOutput());
  return out;
}

// The mean of the cell's corners. The cell must have at least one point, since the sum is divided
// by their number.
CVector3d CellCentre(vtkPolyData* mesh, vtkIdType c) {
  vtkNew<vtkIdList> ids;
  mesh->GetCellPoints(c, ids);
  CVector3d centre(0, 0, 0);
  for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) centre += CVector3d(mesh->GetPoint(ids->GetId(k)));
  centre /= static_cast<double>(ids->GetNumberOfIds());
  return centre;
}

// Fixture with two synthetic jaws whose ideal gum line is known. The jaws array keeps them
// unlifted, with their truth data per cell, while the block gets lifted copies to draw on and cut.
class GumLineTest : public RepairTest {
 protected:
  void SetUp() override {
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      jaws[arch] = MakeTrimJaw(arch);
      SetJaw(arch, Lifted(jaws[arch].mesh, Lift(arch)[1]));
    }
    Open();
    // Tool 0 draws the gum line. Opening the step again needs this call again, as the screenshot
    // test does.
    block->SetOperateType(0);
  }

  // Shows one jaw and looks at it from the side of its crowns.
  void Face(ArchType arch) {
    manager.OnArchVisible(arch);
    // Lower crowns point towards +y and upper ones towards -y, so the two jaws are looked at from
    // opposite sides.
    const CVector3d from = arch == kLowerArch ? CVector3d(0, 1, 0) : CVector3d(0, -1, 0);
    LookAt(CVector3d(0, 0, 22) + Lift(arch), from, CVector3d(0, 0, 1), 30);
  }

  // Takes n points of the known line and lifts them to where the block's jaw lies.
  std::vector<CVector3d> LinePoints(ArchType arch, int n) {
    std::vector<CVector3d> points = TrimLinePoints(jaws[arch], n);
    for (CVector3d& p : points) p += Lift(arch);
    return points;
  }

  // Clicks the points, then the first again to close the loop.
  void DrawClosedLine(ArchType arch, int n) {
    // The view is set first because the clicks are aimed at screen positions of the points.
    Face(arch);
    const std::vector<CVector3d> points = LinePoints(arch, n);
    for (const CVector3d& p : points) ClickAt(p);
    // This click closes the loop and adds no control point, so 60 points stay 60. Closing takes at
    // least three points.
    ClickAt(points.front());
  }

  // The cut result against the ground truth: every crown cell and every cell
  // well inside the line is kept, nothing beyond one ring outside it, as one
  // oriented manifold piece without self-intersections.
  void ExpectTrimmedToTheLine(ArchType arch) {
    SCOPED_TRACE(arch == kUpperArch ? "upper" : "lower");
    vtkPolyData* result = Mesh(arch);
    vtkPolyData* original = jaws[arch].mesh;
    // The mesh spacing is the unit of tolerance: the cut may follow the line to within about one
    // ring of triangles.
    const double ring = jaws[arch].spacing;
    // Finds the result point nearest to a corner of the original. Kept cells must not be moved or
    // remeshed, so the two have to coincide within 1e-6.
    vtkNew<vtkPointLocator> locator;
    locator->SetDataSet(result);
    locator->BuildLocator();
    vtkDataArray* truth = original->GetCellData()->GetArray("truth");
    int missing = 0, crowns = 0;
    for (vtkIdType c = 0; c < original->GetNumberOfCells(); ++c) {
      const CVector3d centre = CellCentre(original, c);
      const bool crown = truth->GetTuple1(c) == 2;
      crowns += crown;
      // The margin is positive inside the line and negative outside. Cells that are not crown and
      // lie less than two rings inside are skipped, because the cut may reshape them; crown cells,
      // marked 2 in the truth array, are checked wherever they lie.
      if (!crown && TrimLineMargin(centre.Data()) <= 2 * ring) continue;
      vtkNew<vtkIdList> ids;
      original->GetCellPoints(c, ids);
      for (vtkIdType k = 0; k < 3; ++k) {
        const CVector3d p = CVector3d(original->GetPoint(ids->GetId(k))) + Lift(arch);
        const CVector3d q(result->GetPoint(locator->FindClosestPoint(p.Data())));
        // Counts corners, so one lost triangle can add up to three.
        if ((p - q).Length() > 1e-6) ++missing;
      }
    }
    // Makes sure the truth data holds crown cells at all; with none, the check for lost cells
    // would cover far less.
    EXPECT_GT(crowns, 1000);
    EXPECT_EQ(missing, 0) << "kept cells lost";
    int below = 0;
    double worst = 1e9;
    for (vtkIdType c = 0; c < result->GetNumberOfCells(); ++c) {
      // The lift is taken off again because the margin is defined for the unlifted jaw.
      const CVector3d centre = CellCentre(result, c) - Lift(arch);
      const double margin = TrimLineMargin(centre.Data());
      // Kept for the failure message, to show how far outside the worst cell lies.
      worst = std::min(worst, margin);
      if (margin < -ring) ++below;
    }
    EXPECT_EQ(below, 0) << "cells beyond one ring outside the line; worst margin " << worst << " ring " << ring;
    // The kept part must be a single piece: loose islands left by a cut would raise the number of
    // regions.
    EXPECT_EQ(CountRegions(result), 1);
    EXPECT_TRUE(IsOrientedManifold(result));
    EXPECT_FALSE(HasSelfIntersections(result));
  }

  TrimJaw jaws[2];
};

// The rows form one sequence on a single line: each starts from the points the row before left, so
// they cannot be reordered or run alone.
TEST_F(GumLineTest, ClickTable) {
  Face(kLowerArch);
  const std::vector<CVector3d> points = LinePoints(kLowerArch, 12);
  struct Step {
    const char* what;
    int control;  // aim at this control point's position, or -1: at points[k]
    int k;
    int dx, dy;          // pixels from the aim
    int releaseShift;    // pixels between press and release
    std::size_t points;  // control points afterwards
    bool closed;
  };
  // One pixel is 0.1 mm here (scale 30 over 600 pixels); screen x runs
  // along the arch at the first point, where the surface is level, screen y
  // up the gum slope.
  const Step steps[] = {
      {"a press and release 0.3 apart adds nothing", -1, 0, 0, 0, 3, 0, false},
      {"the first point", -1, 0, 0, 0, 0, 1, false},
      {"with one point, a click 0.3 from the first adds one", 0, 0, 3, 0, 0, 2, false},
      {"a click within 0.5 of a later point is ignored", 1, 0, 1, 0, 0, 2, false},
      {"with two points, 0.3 from the first still adds", 0, 0, -3, 0, 0, 3, false},
      {"far away adds", -1, 4, 0, 0, 0, 4, false},
      {"within 0.5 of a later point, again ignored", 3, 0, 1, 0, 0, 4, false},
      {"with three or more, next to the first closes", 0, 0, 0, 1, 0, 4, true},
      {"a closed line takes no more points", -1, 6, 0, 0, 0, 4, true},
  };
  // Near the first point (dx 3 is 0.3) a click adds a point while the line has fewer than three
  // and closes it afterwards. Near a later point it is ignored. A release 3 pixels from the press
  // is a drag and adds nothing.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    int x, y;
    // Rows with a control index aim at the position the block has stored, so their pixel offsets
    // are measured from the real control point and not from the ideal one.
    Display(s.control >= 0 ? block->GetControlPoints(kLowerArch)[s.control].position : points[s.k], x, y);
    Event(x + s.dx, y + s.dy);
    manager.MousePress(MOUSE_LEFT);
    Event(x + s.dx + s.releaseShift, y + s.dy);
    manager.MouseRelease(MOUSE_LEFT);
    EXPECT_EQ(block->GetControlPoints(kLowerArch).size(), s.points);
    EXPECT_EQ(block->GetLineClosed(kLowerArch), s.closed);
  }
  // Four points and four spheres: neither the closing click nor the ignored ones left a sphere
  // behind.
  EXPECT_EQ(block->GetControlSpheres(kLowerArch)->GetNumberOfItems(), 4);
  EXPECT_TRUE(block->GetLineChanged(kLowerArch)) << "closed with the preview off: marked changed";
  EXPECT_EQ(block->GetCutResultActor(kLowerArch), nullptr);
  EXPECT_EQ(block->GetControlPoints(kUpperArch).size(), 0u);
}

TEST_F(GumLineTest, PreviewCutAndUndoOnBothJaws) {
  for (ArchType arch : {kLowerArch, kUpperArch}) {
    SCOPED_TRACE(arch == kUpperArch ? "upper" : "lower");
    // The size of the uncut jaw, to which both the preview and the undo are compared.
    const vtkIdType cells = Mesh(arch)->GetNumberOfCells();
    DrawClosedLine(arch, 60);
    ASSERT_TRUE(block->GetLineClosed(arch));
    ASSERT_EQ(block->GetControlPoints(arch).size(), 60u);
    EXPECT_TRUE(block->GetLineChanged(arch));
    EXPECT_EQ(block->GetCutResultActor(arch), nullptr) << "no preview yet";

    block->SetDisplayCuttingResultFlag(true);
    ASSERT_NE(block->GetCutResultActor(arch), nullptr);
    EXPECT_TRUE(block->GetCutResultActor(arch)->GetVisibility());
    EXPECT_FALSE(Jaw(arch)->GetArchActor()->GetVisibility()) << "the kept part instead of the jaw";
    // Building the preview brings the result up to date with the line, so the line no longer
    // counts as changed.
    EXPECT_FALSE(block->GetLineChanged(arch));
    EXPECT_EQ(Mesh(arch)->GetNumberOfCells(), cells) << "a preview leaves the jaw";
    EXPECT_LT(block->GetCutResult(arch)->GetNumberOfCells(), cells);
    block->SetDisplayCuttingResultFlag(false);
    EXPECT_FALSE(block->GetCutResultActor(arch)->GetVisibility());
    EXPECT_TRUE(Jaw(arch)->GetArchActor()->GetVisibility());
    // The preview is on during the cut, since its actor is expected to be visible still after the
    // undo.
    block->SetDisplayCuttingResultFlag(true);

    const std::size_t entries = block->GetUndoCount();
    block->OnCutButtonDown();
    EXPECT_EQ(block->GetUndoCount(), entries + 1) << "one entry per cut";
    ExpectTrimmedToTheLine(arch);
    // Cutting also saves the line, one pair of files for each arch: the mesh as .ply, the points
    // as .dat.
    EXPECT_TRUE(fs::exists(folder + "record/GumCuttingLine_" + std::to_string(arch) + ".ply"));
    EXPECT_TRUE(fs::exists(folder + "record/GumCuttingLine_" + std::to_string(arch) + ".dat"));
    const vtkIdType kept = Mesh(arch)->GetNumberOfCells();
    block->OnCutButtonDown();
    EXPECT_EQ(block->GetUndoCount(), entries + 1) << "a second cut changes nothing and records nothing";
    EXPECT_EQ(Mesh(arch)->GetNumberOfCells(), kept);

    // An undo restores the uncut jaw; the line and the preview stay drawn.
    block->UnDo();
    EXPECT_EQ(Mesh(arch)->GetNumberOfCells(), cells);
    EXPECT_TRUE(block->GetLineClosed(arch));
    EXPECT_EQ(block->GetControlPoints(arch).size(), 60u);
    ASSERT_NE(block->GetLineActor(arch), nullptr);
    EXPECT_TRUE(block->GetLineActor(arch)->GetVisibility());
    EXPECT_TRUE(block->GetCutResultActor(arch)->GetVisibility());
    // Cut again adopts the result again: the jaw changes, so one entry.
    block->OnCutButtonDown();
    EXPECT_EQ(Mesh(arch)->GetNumberOfCells(), kept);
    // The undo took the entry of the first cut away and the new cut adds one, so the count is back
    // at entries + 1.
    EXPECT_EQ(block->GetUndoCount(), entries + 1);
    // The flag is shared by both jaws. Left on, it would spoil the check that the next jaw has no
    // preview before it is asked for.
    block->SetDisplayCuttingResultFlag(false);
  }
}

TEST_F(GumLineTest, AnOpenLineIsNeverCut) {
  Face(kLowerArch);
  const vtkIdType cells = Mesh(kLowerArch)->GetNumberOfCells();
  const std::vector<CVector3d> points = LinePoints(kLowerArch, 12);
  // Half of the twelve points and no click back on the first one, so the line stays open.
  for (int i = 0; i < 6; ++i) ClickAt(points[i]);
  ASSERT_FALSE(block->GetLineClosed(kLowerArch));
  block->SetDisplayCuttingResultFlag(true);
  EXPECT_EQ(block->GetCutResultActor(kLowerArch), nullptr);
  const std::size_t entries = block->GetUndoCount();
  block->OnCutButtonDown();
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  EXPECT_EQ(block->GetUndoCount(), entries);
  // An empty line neither.
  block->StartDrawCuttingLine();
  // Starting a new line drops the six points drawn before.
  EXPECT_EQ(block->GetControlPoints(kLowerArch).size(), 0u);
  block->OnCutButtonDown();
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  // Neither attempt may write a record, so even the folder is absent.
  EXPECT_FALSE(fs::exists(folder + "record"));
}

TEST_F(GumLineTest, LeavingTheToolDiscardsTheLinesAndComingBackStartsOpen) {
  DrawClosedLine(kLowerArch, 24);
  block->SetDisplayCuttingResultFlag(true);
  ASSERT_NE(block->GetCutResultActor(kLowerArch), nullptr);
  // Changing to another tool is what discards the line, its actor and the preview, here even for a
  // closed line.
  block->SetOperateType(2);
  EXPECT_EQ(block->GetControlPoints(kLowerArch).size(), 0u);
  EXPECT_EQ(block->GetCutResultActor(kLowerArch), nullptr);
  EXPECT_EQ(block->GetLineActor(kLowerArch), nullptr);
  EXPECT_FALSE(Renderer()->HasViewProp(nullptr));
  block->SetOperateType(0);
  EXPECT_FALSE(block->GetLineClosed(kLowerArch));
  EXPECT_FALSE(block->GetLineClosed(kUpperArch));
}

TEST_F(GumLineTest, LoopPointsAreDensifiedToAboutThreeMillimetres) {
  // Three clicks on the flat base rim in front: 5.9, 4 and 3.2 apart.
  Face(kLowerArch);
  // c lies 4 from b at 30 degrees, which puts it about 3.2 from a. The expected counts fit each
  // side being split into length / 3 pieces, rounded: 5.9 gives 2 pieces and so one sample, 4 and
  // 3.2 give 1 piece and so none.
  const CVector3d a(-3, -3, 36.3), b(2.9, -3, 36.3), c(2.9 - 4 * std::cos(M_PI / 6), -3, 36.3 + 4 * 0.5);
  for (const CVector3d& p : {a, b, c}) ClickAt(p);
  const auto& points = block->GetControlPoints(kLowerArch);
  ASSERT_EQ(points.size(), 3u);
  vtkSmartPointer<vtkPoints> loop = block->GetPointsForGumLine(kLowerArch);
  // a, one sample between a and b, b, c.
  ASSERT_EQ(loop->GetNumberOfPoints(), 4);
  EXPECT_EQ(CVector3d(loop->GetPoint(0)), points[0].position);
  EXPECT_EQ(CVector3d(loop->GetPoint(2)), points[1].position);
  EXPECT_EQ(CVector3d(loop->GetPoint(3)), points[2].position);
  const CVector3d sample(loop->GetPoint(1));
  // The distances from a point to both ends add up to the length of the side just when the point
  // lies on it; the further off, the larger the sum. 0.3 leaves room for a line that is not quite
  // straight.
  EXPECT_NEAR((sample - points[0].position).Length() + (sample - points[1].position).Length(),
              (points[1].position - points[0].position).Length(), 0.3)
      << "the sample lies on the line between them";
  vtkPolyData* line = block->GetLinePolyData(kLowerArch);
  bool onLine = false;
  // Compared exactly: the sample has to be a vertex of the drawn line, not just close to it.
  for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) onLine = onLine || CVector3d(line->GetPoint(i)) == sample;
  EXPECT_TRUE(onLine);
}

// ---------------------------------------------------------------- record

void PutI32(std::string& out, std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
// Appends the raw bytes in the machine's own order and without padding, so the fields of the
// expected record follow one another directly.
void PutF64(std::string& out, double v) { out.append(reinterpret_cast<const char*>(&v), 8); }

TEST_F(GumLineTest, RecordBytesAndRoundTrip) {
  // An open line: the 12-byte head only.
  Face(kLowerArch);
  const std::vector<CVector3d> points = LinePoints(kLowerArch, 16);
  for (int i = 0; i < 4; ++i) ClickAt(points[i]);
  block->SaveGumCuttingLine(kLowerArch);
  // The number in the name is the arch, and kLowerArch is 1.
  const std::string dat = folder + "record/GumCuttingLine_1.dat";
  std::string head;
  // The head holds the format number 1, the count of control points and the count of polyline
  // points. For an open line both counts are 0, although four points have been clicked.
  PutI32(head, 1);
  PutI32(head, 0);
  PutI32(head, 0);
  EXPECT_EQ(FileBytes(dat), head);

  // A closed one: every field at its offset.
  for (int i = 4; i < 16; ++i) ClickAt(points[i]);
  ClickAt(points[0]);
  ASSERT_TRUE(block->GetLineClosed(kLowerArch));
  block->SaveGumCuttingLine(kLowerArch);
  const auto& control = block->GetControlPoints(kLowerArch);
  vtkPolyData* line = block->GetLinePolyData(kLowerArch);
  const int n = static_cast<int>(control.size()), m = static_cast<int>(line->GetNumberOfPoints());
  std::string golden;
  PutI32(golden, 1);
  PutI32(golden, n);
  PutI32(golden, m);
  for (const GumCuttingLinePoint& p : control) {
    // The flag takes four bytes even though it holds just 0 or 1, followed by three doubles for
    // the position.
    PutI32(golden, p.isOnTheBoundary);
    for (int k = 0; k < 3; ++k) PutF64(golden, p.position[k]);
  }
  for (vtkIdType i = 0; i < m; ++i)
    for (int k = 0; k < 3; ++k) PutF64(golden, line->GetPoint(i)[k]);
  const std::string bytes = FileBytes(dat);
  // 12 bytes of head, 4 + 3 * 8 = 28 for a control point and 3 * 8 = 24 for a polyline point; 16
  // control points take 448 bytes.
  EXPECT_EQ(bytes.size(), 12u + 28u * n + 24u * m);
  EXPECT_EQ(bytes, golden);

  // Read back after clearing: the same points, flags and line.
  const std::vector<GumCuttingLinePoint> saved = control;
  // Copies are needed because control and line refer to the block's live state, which the next
  // call clears.
  std::vector<CVector3d> savedLine;
  for (vtkIdType i = 0; i < m; ++i) savedLine.emplace_back(line->GetPoint(i));
  block->ClearGumLine(kLowerArch);
  ASSERT_TRUE(block->ReadGumCuttingLine(kLowerArch));
  ASSERT_EQ(block->GetControlPoints(kLowerArch).size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    // Control points may come back slightly moved, by less than 0.05, whereas the polyline points
    // below must match exactly.
    EXPECT_LT((block->GetControlPoints(kLowerArch)[i].position - saved[i].position).Length(), 0.05);
    EXPECT_EQ(block->GetControlPoints(kLowerArch)[i].isOnTheBoundary, saved[i].isOnTheBoundary);
  }
  ASSERT_EQ(block->GetLinePolyData(kLowerArch)->GetNumberOfPoints(), m);
  for (vtkIdType i = 0; i < m; ++i) EXPECT_EQ(CVector3d(block->GetLinePolyData(kLowerArch)->GetPoint(i)), savedLine[i]);
  // As many line cells as points means a closed loop; an open chain of segments would have one
  // fewer.
  EXPECT_EQ(block->GetLinePolyData(kLowerArch)->GetNumberOfLines(), m);
  EXPECT_TRUE(block->GetLineClosed(kLowerArch));
  // Reading restores the line and marks it changed, as after drawing it, but does not touch the
  // jaw: the mesh keeps its cell count.
  EXPECT_TRUE(block->GetLineChanged(kLowerArch));
  EXPECT_EQ(block->GetControlSpheres(kLowerArch)->GetNumberOfItems(), n);
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), jaws[kLowerArch].mesh->GetNumberOfCells());
}

TEST_F(GumLineTest, RefusedRecordsLeaveJawAndLineAsTheyWere) {
  Face(kLowerArch);
  const std::vector<CVector3d> points = LinePoints(kLowerArch, 8);
  for (const CVector3d& p : points) ClickAt(p);
  ClickAt(points[0]);
  block->SaveGumCuttingLine(kLowerArch);
  const std::string base = folder + "record/GumCuttingLine_1";
  const std::string dat = FileBytes(base + ".dat"), ply = FileBytes(base + ".ply");
  // More than the head alone, so a closed line was saved and the offsets patched below exist.
  ASSERT_GT(dat.size(), 12u);
  // A changed line that a refused read must leave alone.
  block->StartDrawCuttingLine();
  for (int i = 0; i < 3; ++i) ClickAt(points[i]);
  // The line in the block has three open points and the one on disk eight closed ones, so even a
  // partly applied record would show.
  const auto expectUnchanged = [&](const char* what) {
    EXPECT_EQ(block->GetControlPoints(kLowerArch).size(), 3u) << what;
    EXPECT_FALSE(block->GetLineClosed(kLowerArch)) << what;
    EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), jaws[kLowerArch].mesh->GetNumberOfCells()) << what;
  };
  std::string oversized = dat;
  // One above the limit, written over the control point count at offset 4, while the file keeps
  // its length.
  const std::int32_t tooMany = GumCuttingLineRecord::kMaxControlPoints + 1;
  std::memcpy(&oversized[4], &tooMany, 4);
  std::string wrongFormat = dat;
  wrongFormat[0] = 2;
  std::string noLine;
  PutI32(noLine, 1);
  PutI32(noLine, 0);
  PutI32(noLine, 0);
  std::string badFlag = dat;
  // Offset 12 is the first byte after the head, which is the low byte of the first control point's
  // flag.
  badFlag[12] = 7;
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(22);
  std::string noise(4000, '\0');
  for (char& ch : noise) ch = static_cast<char>(random());
  std::string plyLying = ply;
  const std::size_t at = plyLying.find("element face ");
  ASSERT_NE(at, std::string::npos);
  // Puts a 9 in front of the face count, so 1200 would become 91200 and the header announces far
  // more faces than the file holds.
  plyLying.replace(at, std::strlen("element face "), "element face 9");
  struct Case {
    const char* what;
    std::string dat, ply;
  };
  // Each case damages one of the two files and keeps the other valid, so the refusal must come
  // from the damaged one.
  const Case cases[] = {
      {"a truncated line", dat.substr(0, dat.size() - 5), ply},
      {"a truncated head", dat.substr(0, 10), ply},
      {"more control points than allowed", oversized, ply},
      {"another format", wrongFormat, ply},
      {"no polyline points", noLine, ply},
      {"a flag that is neither 0 nor 1", badFlag, ply},
      {"random bytes", noise, ply},
      {"a mesh with more faces than bytes", dat, plyLying},
      {"a truncated mesh", dat, ply.substr(0, ply.size() / 2)},
      {"random bytes for the mesh", dat, noise},
      {"no mesh", dat, ""},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(base + ".dat", std::ios::binary) << c.dat;
    if (c.ply.empty())
      fs::remove(base + ".ply");
    else
      std::ofstream(base + ".ply", std::ios::binary) << c.ply;
    EXPECT_FALSE(block->ReadGumCuttingLine(kLowerArch)) << c.what;
    expectUnchanged(c.what);
  }
  fs::remove(base + ".dat");
  EXPECT_FALSE(block->ReadGumCuttingLine(kLowerArch)) << "no line file";
  expectUnchanged("no line file");
}

TEST_F(GumLineTest, ScreenshotsOfAClosedLineWithItsPreview) {
  for (int language : {0, 1}) {
    // The language is written before the step is closed and opened again, so that the new opening
    // finds it. Reopening also means choosing the tool and drawing the line anew.
    WriteLanguage(language);
    Close();
    Open();
    block->SetOperateType(0);
    DrawClosedLine(kLowerArch, 24);
    block->SetDisplayCuttingResultFlag(true);
    LookAt(CVector3d(0, 0, 15), CVector3d(0, 1.2, 1), CVector3d(0, 1, 0), 40);
    vtkSmartPointer<vtkImageData> image = Screenshot("trim_gum_line_preview_" + std::to_string(language));
    // The line's orange over the kept part, green control spheres, and the
    // cut-away rim no longer drawn at the front.
    int orange = 0, green = 0;
    int dims[3];
    image->GetDimensions(dims);
    for (int y = 0; y < dims[1]; ++y)
      for (int x = 0; x < dims[0]; ++x) {
        const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
        // Each comparison adds 0 or 1, so the sums count pixels. The ranges are wide enough to
        // take in shaded parts of the line and the spheres.
        orange += p[0] > 200 && p[1] > 90 && p[1] < 160 && p[2] < 60;
        green += p[1] > 150 && p[0] < 80 && p[2] < 80;
      }
    EXPECT_GT(orange, 300);
    EXPECT_GT(green, 100);
    int x, y;
    // Looks up the pixel where the cut-away rim used to be. It must equal a pixel near the corner
    // exactly, which needs a background of one colour.
    Display(TrimJawPoint(jaws[kLowerArch], M_PI / 2, 12), x, y);
    const auto* rim = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    const auto* background = static_cast<unsigned char*>(image->GetScalarPointer(2, 2, 0));
    EXPECT_EQ(rim[0], background[0]);
    EXPECT_EQ(rim[1], background[1]);
    EXPECT_EQ(rim[2], background[2]);
    block->SetDisplayCuttingResultFlag(false);
  }
}

}  // namespace
}  // namespace molvra::test

namespace molvra::test {
namespace {

// Builds a mesh of three points and one triangle whose last corner is the given index, so 0 to 2
// are within range and anything else points outside.
std::string BinaryPlyTriangle(int index) {
  std::string out =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  out.append(reinterpret_cast<const char*>(corners), sizeof(corners));
  // The count byte comes before the three indices, as the header's list of uchar and int says.
  out.push_back(3);
  const std::int32_t ids[3] = {0, 1, index};
  out.append(reinterpret_cast<const char*>(ids), sizeof(ids));
  return out;
}

// Inputs on which VTK 9.1's own PLY reader freed memory twice or read
// beyond its points (found by the fuzz target).
TEST(GumCuttingLineRecordTest, MeshRecordsThatBrokeVtksReaderAreRefused) {
  // 2 is the last valid index, 3 the first one beyond the points and -1 the first one below, so
  // both ends of the range are covered.
  EXPECT_NE(GumCuttingLineRecord::ParsePly(BinaryPlyTriangle(2)), nullptr);
  EXPECT_EQ(GumCuttingLineRecord::ParsePly(BinaryPlyTriangle(3)), nullptr) << "a face index beyond the points";
  EXPECT_EQ(GumCuttingLineRecord::ParsePly(BinaryPlyTriangle(-1)), nullptr);
  // The byte 0x8a stands where the line break after the second vertex belongs, so that vertex runs
  // into the third. The literal is split behind it because the hex escape would otherwise take in
  // the following 0 as another digit.
  const std::string damagedText =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\x8a"
      "0 1 0\n3 0 1 2\n";
  EXPECT_EQ(GumCuttingLineRecord::ParsePly(damagedText), nullptr);
  // The writer's own bytes read back.
  vtkSmartPointer<vtkPolyData> tri = GumCuttingLineRecord::ParsePly(BinaryPlyTriangle(2));
  const std::string written = GumCuttingLineRecord::PlyBytes(tri);
  vtkSmartPointer<vtkPolyData> again = GumCuttingLineRecord::ParsePly(written);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetNumberOfPoints(), 3);
  EXPECT_EQ(again->GetNumberOfPolys(), 1);
  // The second corner is compared by value, so a record that keeps the counts but mixes up the
  // coordinates would fail.
  EXPECT_EQ(CVector3d(again->GetPoint(1)), CVector3d(1, 0, 0));
}

}  // namespace
}  // namespace molvra::test

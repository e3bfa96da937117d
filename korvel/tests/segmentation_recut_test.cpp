// Runs that keep the jaw's data for the next run cut exactly as fresh runs.
#include <gtest/gtest.h>

#include <memory>

#include "korvel/CCrownBoundaryLine.h"
#include "korvel/CSegmentArchPolyData.h"
#include "tests/support/FusedJaw.h"

namespace {

using molvra::test::FusedJaw;
using Lines = std::vector<std::vector<CVector3d>>;

Lines CuttingLines(const FusedJaw& jaw) {
  std::vector<CVector3d> seeds;
  for (const auto& t : jaw.teeth) seeds.push_back(t.seed);
  CCrownBoundaryLine boundary;
  boundary.SetArchPolyData(jaw.mesh);
  boundary.SetSeedPoints(seeds, jaw.references);
  boundary.Update();
  Lines lines;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    vtkPoints* line = boundary.GetToothBoundaryPoints(static_cast<int>(i));
    lines.emplace_back();
    for (int k = 0; k < 30; ++k) lines.back().emplace_back(line->GetPoint(k * line->GetNumberOfPoints() / 30));
  }
  return lines;
}

struct CutResult {
  std::vector<int> labels, failed;
  int kind = -1;
  std::vector<vtkIdType> crownCells;
};

CutResult Cut(vtkSmartPointer<vtkPolyData> mesh, const FusedJaw& jaw, const Lines& lines,
              std::shared_ptr<CSegmentArchPolyData::RunCache> cache) {
  CSegmentArchPolyData segmenter;
  segmenter.SetInputData(mesh);
  segmenter.SetRunCache(cache);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    segmenter.AddCuttingLine(static_cast<int>(i), lines[i], jaw.teeth[i].seed);
    segmenter.SetToothId(static_cast<int>(i), jaw.teeth[i].id);
  }
  CutResult run;
  if (segmenter.DividedTwoParts() && segmenter.DividedTeethAndGingiva() && segmenter.FillAdjacencyHole())
    segmenter.SmoothTeehtBoundary();
  segmenter.GetErrorTeeth(run.failed, run.kind);
  run.labels = segmenter.GetCellLabels();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (auto crown = segmenter.GetToothCrown(static_cast<int>(i))) run.crownCells.push_back(crown->GetNumberOfCells());
  return run;
}

void ExpectSame(const CutResult& a, const CutResult& b) {
  EXPECT_EQ(a.labels, b.labels);
  EXPECT_EQ(a.failed, b.failed);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.crownCells, b.crownCells);
}

// The five control points of a line round the one nearest `toward`, pulled
// by `by`, as a drag of range 2 leaves them.
Lines Dragged(Lines lines, std::size_t line, const CVector3d& toward, const CVector3d& by) {
  std::vector<CVector3d>& points = lines[line];
  std::size_t nearest = 0;
  for (std::size_t k = 1; k < points.size(); ++k)
    if ((points[k] - toward).Length() < (points[nearest] - toward).Length()) nearest = k;
  for (std::size_t o = 0; o < 5; ++o) {
    CVector3d& p = points[(nearest + points.size() - 2 + o) % points.size()];
    p = p + by;
  }
  return lines;
}

TEST(SegmentationRecutTest, RunsAfterDraggedLinesEqualFreshRuns) {
  const FusedJaw jaw = molvra::test::MakeFusedJaw();
  const Lines lines = CuttingLines(jaw);
  auto cache = std::make_shared<CSegmentArchPolyData::RunCache>();
  const CutResult first = Cut(jaw.mesh, jaw, lines, cache);
  ASSERT_TRUE(first.failed.empty());
  ExpectSame(first, Cut(jaw.mesh, jaw, lines, nullptr));

  // Outward onto the gum: the crown grows. Across the neighbour's crown: both
  // claim the same cells. Then back to the first lines.
  const CVector3d out = jaw.teeth[5].border[180];
  const CVector3d outward = (out - jaw.teeth[5].centre).UnitVector() * 1.5;
  const CVector3d across = (jaw.teeth[6].seed - jaw.teeth[5].seed) * 0.8;
  const Lines grownLines = Dragged(lines, 5, out, outward), crossedLines = Dragged(lines, 5, jaw.teeth[6].seed, across);
  for (const Lines& next : {grownLines, crossedLines, lines}) {
    const CutResult cached = Cut(jaw.mesh, jaw, next, cache);
    ExpectSame(cached, Cut(jaw.mesh, jaw, next, nullptr));
  }
  const CutResult grown = Cut(jaw.mesh, jaw, grownLines, cache);
  EXPECT_NE(grown.labels, first.labels);
  const CutResult crossed = Cut(jaw.mesh, jaw, crossedLines, cache);
  EXPECT_EQ(crossed.kind, CSegmentArchPolyData::kOverlap);
}

// The kept data belongs to one mesh at one modification time: another mesh,
// or the same one changed, starts again from scratch.
TEST(SegmentationRecutTest, AnotherOrChangedJawStartsAfresh) {
  const FusedJaw jaw = molvra::test::MakeFusedJaw();
  molvra::test::FusedJawOptions finer;
  finer.triangles = 120000;
  const FusedJaw other = molvra::test::MakeFusedJaw(finer);
  const Lines lines = CuttingLines(jaw), otherLines = CuttingLines(other);

  auto cache = std::make_shared<CSegmentArchPolyData::RunCache>();
  Cut(jaw.mesh, jaw, lines, cache);
  ExpectSame(Cut(other.mesh, other, otherLines, cache), Cut(other.mesh, other, otherLines, nullptr));

  auto changed = vtkSmartPointer<vtkPolyData>::New();
  changed->DeepCopy(jaw.mesh);
  Cut(changed, jaw, lines, cache);
  changed->DeepCopy(other.mesh);
  const CutResult afterChange = Cut(changed, other, otherLines, cache);
  ExpectSame(afterChange, Cut(other.mesh, other, otherLines, nullptr));
  EXPECT_TRUE(afterChange.failed.empty());
}

// A lone seed on some crowns of the fused upper jaw gives a hole in the gum
// that the patches cannot close: the run fails and names that crown, and
// the gingiva is there all the same; the same crown among all seeds closes.
TEST(SegmentationRecutTest, AHoleLeftOpenFailsTheRunAndNamesItsCrown) {
  molvra::test::FusedJawOptions options;
  options.arch = 0;
  options.triangles = 40000;
  const FusedJaw jaw = molvra::test::MakeFusedJaw(options);
  for (std::size_t tooth : {1u, 3u, 4u}) {
    SCOPED_TRACE("tooth " + std::to_string(tooth));
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(jaw.mesh);
    boundary.SetSeedPoints({jaw.teeth[tooth].seed}, {});
    ASSERT_TRUE(boundary.Update());
    vtkPoints* line = boundary.GetToothBoundaryPoints(0);
    std::vector<CVector3d> controls;
    for (int k = 0; k < 30; ++k) controls.emplace_back(line->GetPoint(k * line->GetNumberOfPoints() / 30));
    CSegmentArchPolyData segmenter;
    segmenter.SetInputData(jaw.mesh);
    segmenter.AddCuttingLine(0, controls, jaw.teeth[tooth].seed);
    segmenter.SetToothId(0, jaw.teeth[tooth].id);
    ASSERT_TRUE(segmenter.DividedTwoParts());
    ASSERT_TRUE(segmenter.DividedTeethAndGingiva());
    EXPECT_FALSE(segmenter.FillAdjacencyHole());
    std::vector<int> failed;
    int kind = 0;
    segmenter.GetErrorTeeth(failed, kind);
    EXPECT_EQ(failed, std::vector<int>{0});
    EXPECT_EQ(kind, CSegmentArchPolyData::kOpenHole);
    ASSERT_TRUE(segmenter.GetGingiva());
    EXPECT_GT(segmenter.GetGingiva()->GetNumberOfCells(), jaw.mesh->GetNumberOfCells() / 2);
  }
  const CutResult together = Cut(jaw.mesh, jaw, CuttingLines(jaw), nullptr);
  EXPECT_TRUE(together.failed.empty());
  EXPECT_EQ(together.kind, 0);
}

}  // namespace

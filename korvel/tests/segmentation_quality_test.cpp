// End to end on generated jaws with known answers: seeds -> crown boundary
// lines -> cuts into crowns and gingiva.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <set>

#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkGenericCell.h>
#include <vtkIdList.h>
#include <vtkMath.h>

#include "korvel/CCrownBoundaryLine.h"
#include "korvel/CSegmentArchPolyData.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/FusedJaw.h"

namespace {

using molvra::test::FusedJaw;
using molvra::test::FusedJawOptions;

// The seeds of a generated jaw's teeth, in their order.
template <typename Jaw>
std::vector<CVector3d> SeedsOf(const Jaw& jaw) {
  std::vector<CVector3d> seeds;
  for (const auto& t : jaw.teeth) seeds.push_back(t.seed);
  return seeds;
}

// Whether p lies inside the loop seen along y (the occlusal view).
bool Encloses(vtkPoints* loop, const CVector3d& p) {
  bool inside = false;
  const vtkIdType n = loop->GetNumberOfPoints();
  for (vtkIdType i = 0, j = n - 1; i < n; j = i++) {
    double a[3], b[3];
    loop->GetPoint(i, a);
    loop->GetPoint(j, b);
    if ((a[2] > p[2]) != (b[2] > p[2]) && p[0] < (b[0] - a[0]) * (p[2] - a[2]) / (b[2] - a[2]) + a[0]) inside = !inside;
  }
  return inside;
}

// Border edges (or, with false, edges of three or more triangles) of a mesh.
vtkIdType Edges(vtkPolyData* mesh, bool border) {
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(mesh);
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->SetBoundaryEdges(border);
  edges->SetNonManifoldEdges(!border);
  edges->Update();
  return edges->GetOutput()->GetNumberOfLines();
}

struct Variant {
  const char* name;
  FusedJawOptions options;
};

FusedJawOptions Options(int arch, bool tight, int missing, int tilted, double jitter) {
  FusedJawOptions o;
  o.arch = arch;
  o.tightContacts = tight;
  o.missingTooth = missing;
  o.tiltedTooth = tilted;
  o.jitter = jitter;
  return o;
}

class SegmentationQuality : public ::testing::TestWithParam<Variant> {};

TEST_P(SegmentationQuality, LinesAndCrownsMatchTheGroundTruth) {
  const FusedJaw jaw = molvra::test::MakeFusedJaw(GetParam().options);
  const std::vector<CVector3d> seeds = SeedsOf(jaw);

  CCrownBoundaryLine boundary;
  boundary.SetArchPolyData(jaw.mesh);
  boundary.SetSeedPoints(seeds, jaw.references);
  ASSERT_TRUE(boundary.Update());

  auto surface = vtkSmartPointer<vtkCellLocator>::New();
  surface->SetDataSet(jaw.mesh);
  surface->BuildLocator();
  auto cell = vtkSmartPointer<vtkGenericCell>::New();

  CSegmentArchPolyData segmenter;
  segmenter.SetInputData(jaw.mesh);
  for (std::size_t i = 0; i < jaw.teeth.size(); ++i) {
    vtkPoints* line = boundary.GetToothBoundaryPoints(static_cast<int>(i));
    ASSERT_GT(line->GetNumberOfPoints(), 30) << "tooth " << jaw.teeth[i].id;
    double worst = 0, sum = 0, offSurface = 0;
    for (vtkIdType k = 0; k < line->GetNumberOfPoints(); ++k) {
      const double d = molvra::test::DistanceToLoop(CVector3d(line->GetPoint(k)), jaw.teeth[i].border);
      worst = std::max(worst, d);
      sum += d;
      double closest[3], d2 = 0;
      vtkIdType found = -1;
      int sub = 0;
      surface->FindClosestPoint(line->GetPoint(k), closest, cell, found, sub, d2);
      offSurface = std::max(offSurface, std::sqrt(d2));
    }
    EXPECT_LE(worst, 0.3) << "tooth " << jaw.teeth[i].id;
    EXPECT_LE(sum / line->GetNumberOfPoints(), 0.15) << "tooth " << jaw.teeth[i].id;
    EXPECT_LT(offSurface, 1e-6) << "tooth " << jaw.teeth[i].id;
    for (std::size_t j = 0; j < jaw.teeth.size(); ++j)
      EXPECT_EQ(Encloses(line, jaw.teeth[j].seed), i == j) << "line " << jaw.teeth[i].id << " seed " << jaw.teeth[j].id;
    // Thirty control points along the line, as the cutting lines carry them.
    std::vector<CVector3d> controls;
    const vtkIdType n = line->GetNumberOfPoints();
    for (int k = 0; k < 30; ++k) controls.emplace_back(line->GetPoint(k * n / 30));
    segmenter.AddCuttingLine(static_cast<int>(i), controls, jaw.teeth[i].seed);
    segmenter.SetToothId(static_cast<int>(i), jaw.teeth[i].id);
  }
  ASSERT_TRUE(segmenter.DividedTwoParts());
  ASSERT_TRUE(segmenter.DividedTeethAndGingiva());
  ASSERT_TRUE(segmenter.FillAdjacencyHole());
  ASSERT_TRUE(segmenter.SmoothTeehtBoundary());
  std::vector<int> failed;
  int kind = -1;
  segmenter.GetErrorTeeth(failed, kind);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(kind, 0);

  const std::vector<int>& labels = segmenter.GetCellLabels();
  ASSERT_EQ(labels.size(), jaw.cellLabels.size());
  std::size_t agree = 0;
  for (std::size_t c = 0; c < labels.size(); ++c) {
    const int id = labels[c] ? jaw.teeth[static_cast<std::size_t>(labels[c] - 1)].id : 0;
    agree += id == jaw.cellLabels[c];
  }
  EXPECT_GE(static_cast<double>(agree) / labels.size(), 0.98);
  // Crowns and gingiva split the jaw's cells between them, and each crown's
  // border is one closed chain. The gingiva holds the unclaimed cells, then
  // the patches that close the crowns' holes: its only open border is the
  // scan's own, and no edge is shared by more than two of its triangles.
  const vtkIdType gum = std::count(labels.begin(), labels.end(), 0);
  vtkIdType total = gum;
  vtkSmartPointer<vtkPolyData> gingiva = segmenter.GetGingiva();
  EXPECT_GT(gingiva->GetNumberOfCells(), gum);
  EXPECT_EQ(Edges(gingiva, true), Edges(jaw.mesh, true));
  EXPECT_EQ(Edges(gingiva, false), 0);
  for (std::size_t i = 0; i < jaw.teeth.size(); ++i) {
    auto crown = segmenter.GetToothCrown(static_cast<int>(i));
    ASSERT_TRUE(crown);
    total += crown->GetNumberOfCells();
    auto border = segmenter.GetCuttingLine(static_cast<int>(i));
    ASSERT_EQ(border->GetNumberOfLines(), 1);
    const vtkIdType m = border->GetNumberOfPoints();
    for (vtkIdType k = 0; k < m; ++k) {
      double a[3], b[3];
      border->GetPoint(k, a);
      border->GetPoint((k + 1) % m, b);
      EXPECT_LT(std::sqrt(vtkMath::Distance2BetweenPoints(a, b)), 1.0);
    }
  }
  EXPECT_EQ(total, jaw.mesh->GetNumberOfCells());
}

// Tiny triangles a metre apart: the surface lookup sizes its buckets by the
// cells, not by the edges alone (which asked for a trillion buckets).
TEST(CrownBoundaryLineTest, TinyCellsFarApartStayWithinMemory) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (double at : {0.0, 1000.0}) {
    const vtkIdType first = points->GetNumberOfPoints();
    points->InsertNextPoint(at, 0, at);
    points->InsertNextPoint(at + 1e-4, 0, at);
    points->InsertNextPoint(at, 0, at + 1e-4);
    const vtkIdType cell[3] = {first, first + 1, first + 2};
    polys->InsertNextCell(3, cell);
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  CCrownBoundaryLine boundary;
  boundary.SetArchPolyData(mesh);
  boundary.SetSeedPoints({CVector3d(500, 1000, 500)}, {});
  EXPECT_TRUE(boundary.Update());
  EXPECT_EQ(boundary.GetToothBoundaryPoints(0)->GetNumberOfPoints(), 0);
}

// A tall crown with a flat top on a skirt of gum, seeded near one side of
// its top. Its rim and walls bulge more than the top, so the crown's flood
// runs round the rim before it crosses the top: along the flood's own path
// the far wall lies further from the seed than a crown is wide, along the
// surface it does not. The far wall stays the crown's, down to the crease.
TEST(CrownBoundaryLineTest, FarWallOfATallCrownSeededOffCentreStaysItsOwn) {
  constexpr double kRadius = 4.0, kTop = 9.0, kCrease = 1.0, kSkirt = 5.0;
  constexpr int kSegments = 128;
  // The profile from the top's middle down to the open border: (radius, height).
  std::vector<std::array<double, 2>> profile;
  for (int i = 1; i <= 24; ++i) profile.push_back({kRadius * i / 24, kTop});
  for (int i = 1; i <= 40; ++i) profile.push_back({kRadius, kTop - (kTop - kCrease) * i / 40});
  for (int i = 1; i <= 30; ++i) profile.push_back({kRadius + kSkirt * i / 30, kCrease * (1.0 - i / 30.0)});
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  points->InsertNextPoint(0, 0, kTop);
  for (const auto& [r, z] : profile)
    for (int j = 0; j < kSegments; ++j) {
      const double a = 2 * vtkMath::Pi() * j / kSegments;
      points->InsertNextPoint(r * std::cos(a), r * std::sin(a), z);
    }
  auto at = [](std::size_t ring, int j) { return static_cast<vtkIdType>(1 + ring * kSegments + (j % kSegments)); };
  for (int j = 0; j < kSegments; ++j) {
    const vtkIdType fan[3] = {0, at(0, j), at(0, j + 1)};
    polys->InsertNextCell(3, fan);
  }
  for (std::size_t ring = 0; ring + 1 < profile.size(); ++ring)
    for (int j = 0; j < kSegments; ++j) {
      const vtkIdType a[3] = {at(ring, j), at(ring + 1, j), at(ring + 1, j + 1)};
      const vtkIdType b[3] = {at(ring, j), at(ring + 1, j + 1), at(ring, j + 1)};
      polys->InsertNextCell(3, a);
      polys->InsertNextCell(3, b);
    }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);

  CCrownBoundaryLine boundary;
  boundary.SetArchPolyData(mesh);
  boundary.SetSeedPoints({CVector3d(kRadius - 1.0, 0, kTop)}, {});
  ASSERT_TRUE(boundary.Update());
  vtkPoints* line = boundary.GetToothBoundaryPoints(0);
  ASSERT_GT(line->GetNumberOfPoints(), 30);
  double highest = 0;
  for (vtkIdType k = 0; k < line->GetNumberOfPoints(); ++k) {
    const double* p = line->GetPoint(k);
    EXPECT_NEAR(std::hypot(p[0], p[1]), kRadius, 0.3) << "point " << k;
    highest = std::max(highest, p[2]);
  }
  EXPECT_LT(highest, kCrease + 0.3);
}

// The jaw generator's jaw with its scan of 200,000 triangles, no defects.
molvra::test::DentalJaw ScannedJaw(int arch) {
  molvra::test::DentalJawOptions o;
  o.arch = arch;
  o.scanTriangles = 200000;
  o.scanDefects = false;
  return molvra::test::MakeDentalJaw(o);
}

// A molar's seed lies in its fossa, a concavity the gum would flood round
// before the seed's level came: the line still runs round the cusps.
TEST(CrownBoundaryLineTest, SeedInAMolarsFossaKeepsItsCusps) {
  for (int arch : {0, 1}) {
    const molvra::test::DentalJaw jaw = ScannedJaw(arch);
    const std::vector<CVector3d> seeds = SeedsOf(jaw);
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(jaw.scan);
    boundary.SetSeedPoints(seeds, {});
    ASSERT_TRUE(boundary.Update());
    for (std::size_t i = 0; i < jaw.teeth.size(); ++i) {
      const molvra::test::DentalTooth& tooth = jaw.teeth[i];
      if (tooth.fdi % 10 < 6) continue;
      vtkPoints* line = boundary.GetToothBoundaryPoints(static_cast<int>(i));
      // Key points 1 and 2 are the rim's ends, where the neighbours touch;
      // the others a molar's cusp tips.
      for (const auto& [type, point] : tooth.keyPoints)
        if (type > 2) EXPECT_TRUE(Encloses(line, point)) << "tooth " << tooth.fdi << " cusp " << type;
    }
  }
}

// Two crowns that touch at one point only, with a strip of gingiva one
// triangle wide on either side of it: each hole gets its own patch, and the
// gingiva stays a manifold closed but for the mesh's own border.
TEST(SegmentationGingivaTest, CrownsTouchingAtAPointLeaveAManifoldGingiva) {
  constexpr int kSize = 14, kCorner = 6;
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  auto at = [](int i, int j) { return static_cast<vtkIdType>(j * (kSize + 1) + i); };
  for (int j = 0; j <= kSize; ++j)
    for (int i = 0; i <= kSize; ++i) points->InsertNextPoint(i, 0.05 * std::sin(0.7 * i + 0.3 * j), j);
  // The diagonals run through the corner, so only one triangle of each of
  // the other two squares there is gingiva.
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      const vtkIdType a[3] = {at(i, j), at(i + 1, j + 1), at(i + 1, j)};
      const vtkIdType b[3] = {at(i, j), at(i, j + 1), at(i + 1, j + 1)};
      polys->InsertNextCell(3, a);
      polys->InsertNextCell(3, b);
    }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  // The grid points round the squares from (i0, j0) to (i1, j1).
  auto square = [&](int i0, int j0, int i1, int j1) {
    std::vector<CVector3d> line;
    for (int i = i0; i < i1; ++i) line.emplace_back(points->GetPoint(at(i, j0)));
    for (int j = j0; j < j1; ++j) line.emplace_back(points->GetPoint(at(i1, j)));
    for (int i = i1; i > i0; --i) line.emplace_back(points->GetPoint(at(i, j1)));
    for (int j = j1; j > j0; --j) line.emplace_back(points->GetPoint(at(i0, j)));
    return line;
  };
  for (const auto& [across, along] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 3}}) {
    SCOPED_TRACE(std::to_string(across) + " by " + std::to_string(along));
    CSegmentArchPolyData segmenter;
    segmenter.SetInputData(mesh);
    segmenter.AddCuttingLine(0, square(kCorner - across, kCorner - along, kCorner, kCorner),
                             CVector3d(kCorner - 0.5 * across - 0.3, 0, kCorner - 0.5 * along - 0.2));
    segmenter.AddCuttingLine(1, square(kCorner, kCorner, kCorner + along, kCorner + across),
                             CVector3d(kCorner + 0.5 * along + 0.3, 0, kCorner + 0.5 * across + 0.2));
    ASSERT_TRUE(segmenter.DividedTwoParts());
    ASSERT_TRUE(segmenter.DividedTeethAndGingiva());
    const std::vector<int>& labels = segmenter.GetCellLabels();
    ASSERT_EQ(std::count(labels.begin(), labels.end(), 1), 2 * across * along);
    ASSERT_EQ(std::count(labels.begin(), labels.end(), 2), 2 * across * along);
    ASSERT_TRUE(segmenter.FillAdjacencyHole());
    vtkSmartPointer<vtkPolyData> gingiva = segmenter.GetGingiva();
    EXPECT_EQ(Edges(gingiva, false), 0);
    EXPECT_EQ(Edges(gingiva, true), Edges(mesh, true));
  }
}

// The generator's jaws cut from the generator's own seeds: per crown (by FDI
// number) the share of its true cells that its cut crown holds, and of
// cells it holds that are not its own; one cut per jaw for the whole table.
struct GeneratedCut {
  bool cut = false;
  std::map<int, double> found, foreign;
  // The gingiva closed under the crowns: whether it was, its open and its
  // non-manifold edges, and the scan's own open edges.
  bool closed = false;
  vtkIdType open = -1, nonManifold = -1, scanOpen = -1;
};

const GeneratedCut& CutGeneratedJaw(int arch) {
  static std::map<int, GeneratedCut> cuts;
  const auto known = cuts.find(arch);
  if (known != cuts.end()) return known->second;
  GeneratedCut& out = cuts[arch];
  const molvra::test::DentalJaw jaw = ScannedJaw(arch);
  const std::vector<CVector3d> seeds = SeedsOf(jaw);
  CCrownBoundaryLine boundary;
  boundary.SetArchPolyData(jaw.scan);
  boundary.SetSeedPoints(seeds, {});
  if (!boundary.Update()) return out;
  CSegmentArchPolyData segmenter;
  segmenter.SetInputData(jaw.scan);
  for (std::size_t i = 0; i < jaw.teeth.size(); ++i) {
    vtkPoints* line = boundary.GetToothBoundaryPoints(static_cast<int>(i));
    std::vector<CVector3d> controls;
    const vtkIdType n = line->GetNumberOfPoints();
    for (int k = 0; k < 30 && n > 0; ++k) controls.emplace_back(line->GetPoint(k * n / 30));
    segmenter.AddCuttingLine(static_cast<int>(i), controls, jaw.teeth[i].seed);
    segmenter.SetToothId(static_cast<int>(i), jaw.teeth[i].id);
  }
  const bool stages = segmenter.DividedTwoParts() && segmenter.DividedTeethAndGingiva();
  std::vector<int> failed;
  int kind = 0;
  segmenter.GetErrorTeeth(failed, kind);
  out.cut = stages && failed.empty();
  if (out.cut && segmenter.FillAdjacencyHole()) {
    out.closed = true;
    out.open = Edges(segmenter.GetGingiva(), true);
    out.nonManifold = Edges(segmenter.GetGingiva(), false);
    out.scanOpen = Edges(jaw.scan, true);
  }
  std::map<int, int> fdiOf;
  for (const auto& t : jaw.teeth) fdiOf[t.id] = t.fdi;
  const std::vector<int>& labels = segmenter.GetCellLabels();
  std::map<int, int> truth, held, wrong;
  for (std::size_t c = 0; c < jaw.cellLabels.size() && c < labels.size(); ++c) {
    const int cut = labels[c] ? jaw.teeth[static_cast<std::size_t>(labels[c] - 1)].fdi : 0;
    const int real = jaw.cellLabels[c] ? fdiOf[jaw.cellLabels[c]] : 0;
    if (real) ++truth[real];
    if (cut && cut == real) ++held[cut];
    if (cut && cut != real) ++wrong[cut];
  }
  for (const auto& [fdi, cells] : truth) {
    out.found[fdi] = static_cast<double>(held[fdi]) / cells;
    out.foreign[fdi] = static_cast<double>(wrong[fdi]) / cells;
  }
  return out;
}

struct ToothKind {
  const char* name;
  int arch;
  std::vector<int> positions;  // the last digit of the FDI number
};
void PrintTo(const ToothKind& kind, std::ostream* os) { *os << kind.name; }

class GeneratedJawCut : public ::testing::TestWithParam<ToothKind> {};

// Every crown of the kind, on both sides of the jaw, keeps nearly all of its
// own cells and takes few of its neighbours' or the gum's.
TEST_P(GeneratedJawCut, EveryCrownHoldsItsCells) {
  const GeneratedCut& cut = CutGeneratedJaw(GetParam().arch);
  ASSERT_TRUE(cut.cut);
  int checked = 0;
  for (const auto& [fdi, share] : cut.found) {
    const auto& positions = GetParam().positions;
    if (std::find(positions.begin(), positions.end(), fdi % 10) == positions.end()) continue;
    ++checked;
    EXPECT_GE(share, 0.9) << "tooth " << fdi;
    EXPECT_LE(cut.foreign.at(fdi), 0.15) << "tooth " << fdi;
  }
  EXPECT_EQ(checked, 2 * static_cast<int>(GetParam().positions.size()));
}

// The generator's crowns stand in tight contact: each shares a border with
// its neighbours, so no gingiva lies between them. Closing the gingiva under
// them ends, and leaves one manifold surface open only at the scan's base.
TEST(GeneratedJawGingiva, CrownsInTightContactLeaveAClosedManifoldGingiva) {
  for (int arch : {0, 1}) {
    SCOPED_TRACE(arch);
    const GeneratedCut& cut = CutGeneratedJaw(arch);
    ASSERT_TRUE(cut.cut);
    ASSERT_TRUE(cut.closed);
    EXPECT_EQ(cut.nonManifold, 0);
    EXPECT_EQ(cut.open, cut.scanOpen);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GeneratedJawCut,
                         ::testing::Values(ToothKind{"UpperIncisors", 0, {1, 2}}, ToothKind{"UpperCanines", 0, {3}},
                                           ToothKind{"UpperPremolars", 0, {4, 5}}, ToothKind{"UpperMolars", 0, {6, 7}},
                                           ToothKind{"LowerIncisors", 1, {1, 2}}, ToothKind{"LowerCanines", 1, {3}},
                                           ToothKind{"LowerPremolars", 1, {4, 5}}, ToothKind{"LowerMolars", 1, {6, 7}}),
                         [](const ::testing::TestParamInfo<ToothKind>& info) { return std::string(info.param.name); });

std::vector<double> Coordinates(vtkPoints* points) {
  std::vector<double> out;
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i)
    for (int k = 0; k < 3; ++k) out.push_back(points->GetPoint(i)[k]);
  return out;
}

// A trace of some lines, with what an earlier trace of the jaw kept or
// without, gives those lines exactly as the trace of all of them; the others
// come back empty. A trace after a seed moved equals a fresh one.
TEST(CrownBoundaryLineTest, SomeLinesAndAKeptTraceGiveTheFullTracesLines) {
  const FusedJaw jaw = molvra::test::MakeFusedJaw(Options(1, false, 0, 0, 0));
  const std::vector<CVector3d> seeds = SeedsOf(jaw);
  auto trace = [&](const std::vector<CVector3d>& at, const std::vector<int>& only,
                   std::shared_ptr<CCrownBoundaryLine::TraceCache> cache) {
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(jaw.mesh);
    boundary.SetSeedPoints(at, jaw.references);
    boundary.SetLinesToTrace(only);
    boundary.SetTraceCache(cache);
    EXPECT_TRUE(boundary.Update());
    std::vector<std::vector<double>> lines;
    for (std::size_t i = 0; i < at.size(); ++i)
      lines.push_back(Coordinates(boundary.GetToothBoundaryPoints(static_cast<int>(i))));
    return lines;
  };
  const auto full = trace(seeds, {}, nullptr);
  auto cache = std::make_shared<CCrownBoundaryLine::TraceCache>();
  EXPECT_EQ(trace(seeds, {}, cache), full);
  const std::vector<int> some = {4, 5, 6};
  const auto partial = trace(seeds, some, cache);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(i);
    if (std::find(some.begin(), some.end(), static_cast<int>(i)) != some.end())
      EXPECT_EQ(partial[i], full[i]);
    else
      EXPECT_TRUE(partial[i].empty());
  }
  std::vector<CVector3d> moved = seeds;
  moved[5] = moved[5] + CVector3d(0.3, 0, 0);
  EXPECT_EQ(trace(moved, {}, cache), trace(moved, {}, nullptr));
}

// A kept trace carried to another jaw (the same surface with its points in
// the reverse order, so that no point id found on the first fits) and back
// gives each jaw's lines as a trace from scratch does.
TEST(CrownBoundaryLineTest, AKeptTraceCarriedToAnotherJawGivesThatJawsLines) {
  const FusedJaw jaw = molvra::test::MakeFusedJaw(Options(1, false, 0, 0, 0));
  const vtkIdType count = jaw.mesh->GetNumberOfPoints();
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (vtkIdType p = count - 1; p >= 0; --p) points->InsertNextPoint(jaw.mesh->GetPoint(p));
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  vtkNew<vtkIdList> corners;
  for (vtkIdType c = 0; c < jaw.mesh->GetNumberOfCells(); ++c) {
    jaw.mesh->GetCellPoints(c, corners);
    polys->InsertNextCell(corners->GetNumberOfIds());
    for (vtkIdType k = 0; k < corners->GetNumberOfIds(); ++k) polys->InsertCellPoint(count - 1 - corners->GetId(k));
  }
  auto reversed = vtkSmartPointer<vtkPolyData>::New();
  reversed->SetPoints(points);
  reversed->SetPolys(polys);
  const std::vector<CVector3d> seeds = SeedsOf(jaw);
  auto trace = [&](vtkSmartPointer<vtkPolyData> mesh, std::shared_ptr<CCrownBoundaryLine::TraceCache> cache) {
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(mesh);
    boundary.SetSeedPoints(seeds, jaw.references);
    boundary.SetTraceCache(cache);
    EXPECT_TRUE(boundary.Update());
    std::vector<std::vector<double>> lines;
    for (std::size_t i = 0; i < seeds.size(); ++i)
      lines.push_back(Coordinates(boundary.GetToothBoundaryPoints(static_cast<int>(i))));
    return lines;
  };
  const auto first = trace(jaw.mesh, nullptr), second = trace(reversed, nullptr);
  auto cache = std::make_shared<CCrownBoundaryLine::TraceCache>();
  EXPECT_EQ(trace(jaw.mesh, cache), first);
  EXPECT_EQ(trace(reversed, cache), second);
  EXPECT_EQ(trace(jaw.mesh, cache), first);
}

INSTANTIATE_TEST_SUITE_P(FusedJaws, SegmentationQuality,
                         ::testing::Values(Variant{"LowerPlain", Options(1, false, 0, 0, 0)},
                                           Variant{"UpperPlain", Options(0, false, 0, 0, 0)},
                                           Variant{"LowerTight", Options(1, true, 0, 0, 0)},
                                           Variant{"UpperTight", Options(0, true, 0, 0, 0)},
                                           Variant{"LowerMissing", Options(1, false, 29, 0, 0)},
                                           Variant{"UpperMissing", Options(0, false, 12, 0, 0)},
                                           Variant{"LowerTilted", Options(1, false, 0, 21, 0)},
                                           Variant{"UpperTilted", Options(0, false, 0, 6, 0)},
                                           Variant{"LowerJitter", Options(1, false, 0, 0, 0.02)},
                                           Variant{"UpperJitter", Options(0, false, 0, 0, 0.02)}),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace

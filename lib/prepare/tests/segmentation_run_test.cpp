// The segmentation block on fused jaws with known crowns: cutting lines,
// patches, drags, the run into crowns and its failures.
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>

#include <algorithm>

#include <vtkBox.h>
#include <vtkCamera.h>
#include <vtkCell.h>
#include <vtkCellArray.h>
#include <vtkExtractPolyDataGeometry.h>
#include <vtkCellLocator.h>
#include <vtkImageData.h>
#include <vtkExtractCells.h>
#include <vtkGeometryFilter.h>
#include <vtkIdList.h>
#include <vtkProperty.h>
#include <vtkWindowToImageFilter.h>
#include <vtkPNGWriter.h>

#include <vtkWeakPointer.h>

#include "core/LocatedMesh.h"
#include "core/MessageBoxInfo.h"
#include "core/ToothObject.h"
#include "korvel/CSegmentArchPolyData.h"
#include "seedtest_fixture.h"
#include "korvel/CCrownBoundaryLine.h"
#include "tests/support/CaseDigest.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/LocalCodePage.h"

namespace {

using namespace seedtest;

const molvra::test::FusedJaw& Fused(ArchType arch) {
  static const molvra::test::FusedJaw upper = [] {
    molvra::test::FusedJawOptions o;
    o.arch = 0;
    o.triangles = 40000;
    return molvra::test::MakeFusedJaw(o);
  }();
  static const molvra::test::FusedJaw lower = [] {
    molvra::test::FusedJawOptions o;
    o.arch = 1;
    o.triangles = 40000;
    return molvra::test::MakeFusedJaw(o);
  }();
  return arch == kUpperArch ? upper : lower;
}

// The jaw without the cells whose centre `drop` takes: a scan that ends
// elsewhere, or with a hole.
vtkSmartPointer<vtkPolyData> JawWithout(vtkPolyData* mesh, const std::function<bool(const CVector3d&)>& drop) {
  vtkNew<vtkIdList> keep;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    double b[6];
    mesh->GetCell(c)->GetBounds(b);
    if (!drop(CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2))) keep->InsertNextId(c);
  }
  vtkNew<vtkExtractCells> extract;
  extract->SetInputData(mesh);
  extract->SetCellList(keep);
  vtkNew<vtkGeometryFilter> surface;
  surface->SetInputConnection(extract->GetOutputPort());
  surface->Update();
  auto cut = vtkSmartPointer<vtkPolyData>::New();
  cut->DeepCopy(surface->GetOutput());
  return cut;
}

// The whole numbers written in a text, in order.
std::vector<int> NumbersIn(const std::string& text) {
  std::vector<int> numbers;
  for (std::size_t k = 0; k < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    numbers.push_back(std::stoi(text.substr(k, end - k)));
    k = end;
  }
  return numbers;
}

struct Percents : Observer {
  std::vector<int> values;
  std::vector<MessageBoxInfo> boxes;
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_PROGRESS) values.push_back(static_cast<ProgressInfo*>(payload)->percent);
    if (content == SC_MESSAGE_BOX) boxes.push_back(*static_cast<MessageBoxInfo*>(payload));
  }
};

class SegmentationRunTest : public SeedBlockTest {
 protected:
  // The seed placed again on the jaw's point nearest to 0.4 mm along x, and
  // the segmentation run again.
  void MoveSeedAlongX(ArchType arch, int index) {
    vtkPolyData* mesh = Jaw(arch)->GetArchPolyData();
    const CVector3d from = Seeds(arch)->GetSeed(index).seedPoint;
    const CVector3d to(
        mesh->GetPoint(Jaw(arch)->GetPointLocator()->FindClosestPoint((from + CVector3d(0.4, 0, 0)).Data())));
    ASSERT_GT((to - from).Length(), 0.1);
    block->EditSeed();
    block->DeleteSeed(arch, index);
    ASSERT_TRUE(block->InsertToothSeedPoint(arch, to[0], to[1], to[2]));
    block->OnFinishPickSeedPoint(arch);
    manager.SetOperateStep(11);
    ASSERT_TRUE(block->OnGoForward());
  }

  void SetUp() override {
    SeedBlockTest::SetUp();
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      auto mesh = vtkSmartPointer<vtkPolyData>::New();
      mesh->DeepCopy(Fused(arch).mesh);
      Jaw(arch)->SetArchPolyData(mesh);
    }
    block->AddObserver(&percents);
  }
  void TearDown() override {
    block->RemoveObserver(&percents);
    SeedBlockTest::TearDown();
  }

  // Seeds on every crown, picking finished, and the step into the cutting lines.
  void IntoCuttingLines(ArchType arch) {
    OpenPicking(arch);
    for (const auto& tooth : Fused(arch).teeth)
      ASSERT_TRUE(block->AddToothSeedPoint(arch, tooth.id, tooth.seed[0], tooth.seed[1], tooth.seed[2]));
    block->OnFinishPickSeedPoint(arch);
    ASSERT_TRUE(Seeds(arch)->GetPickFinished());
    manager.SetOperateStep(arch == kUpperArch ? 5 : 11);
    ASSERT_TRUE(block->OnGoForward());
  }
  bool IntoResult(ArchType arch) {
    manager.SetOperateStep(arch == kUpperArch ? 6 : 12);
    percents.values.clear();
    return block->OnGoForward();
  }
  std::vector<CuttingLineInfo>& Lines(ArchType arch) { return block->GetCuttingLines(arch); }
  // Every line of the jaw's seeds and references traced with nothing kept.
  bool TraceFromScratch(ArchType arch, CCrownBoundaryLine& boundary) {
    std::vector<CVector3d> seeds, references;
    for (int i = 0; i < Seeds(arch)->GetSeedCount(); ++i) seeds.push_back(Seeds(arch)->GetSeed(i).seedPoint);
    for (int i = 0; i < Seeds(arch)->GetReferencePointCount(); ++i)
      references.push_back(Seeds(arch)->GetReferencePoint(i).seedPoint);
    boundary.SetArchPolyData(Jaw(arch)->GetArchPolyData());
    boundary.SetSeedPoints(seeds, references);
    return boundary.Update();
  }
  // The generated tooth of seed i (the seeds go in tooth-id order).
  const molvra::test::FusedJawTooth& TruthOf(ArchType arch, int i) {
    for (const auto& t : Fused(arch).teeth)
      if (t.id == Seeds(arch)->GetSeed(i).toothId) return t;
    return Fused(arch).teeth.front();
  }
  // Renders the jaw from its crowns' side, writes the picture and counts
  // the pixels that pass `wanted`.
  int Screenshot(ArchType arch, const std::string& name, bool (*wanted)(const unsigned char*)) {
    vtkCamera* camera = Renderer()->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 15);
    camera->SetPosition(0, arch == kUpperArch ? -100 : 100, 15);
    camera->SetViewUp(0, 0, 1);
    Renderer()->ResetCamera();
    window->Render();
    vtkNew<vtkWindowToImageFilter> image;
    image->SetInput(window);
    image->Update();
    vtkNew<vtkPNGWriter> png;
    png->SetFileName((molvra::test::OutputDir() + "/" + name).c_str());
    png->SetInputConnection(image->GetOutputPort());
    png->Write();
    vtkImageData* pixels = image->GetOutput();
    const int components = pixels->GetNumberOfScalarComponents();
    const auto* p = static_cast<const unsigned char*>(pixels->GetScalarPointer());
    int count = 0;
    for (vtkIdType k = 0; k < pixels->GetNumberOfPoints(); ++k) count += wanted(p + k * components);
    return count;
  }
  static bool Coloured(const unsigned char* p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80;
  }
  static bool Magenta(const unsigned char* p) { return p[0] > 150 && p[2] > 150 && p[1] < 90; }

  Percents percents;
};

TEST_F(SegmentationRunTest, CuttingLinesAndTheRunMakeOneToothPerSeedOnBothJaws) {
  for (ArchType arch : {kLowerArch, kUpperArch}) {
    SCOPED_TRACE(arch == kUpperArch ? "upper" : "lower");
    IntoCuttingLines(arch);
    const auto& fused = Fused(arch);
    const int n = static_cast<int>(fused.teeth.size());
    ASSERT_EQ(static_cast<int>(Lines(arch).size()), n);
    vtkNew<vtkCellLocator> onJaw;
    onJaw->SetDataSet(Jaw(arch)->GetArchPolyData());
    onJaw->BuildLocator();
    for (int i = 0; i < n; ++i) {
      const CuttingLineInfo& line = Lines(arch)[static_cast<std::size_t>(i)];
      ASSERT_EQ(line.controlSpheres.size(), 30u) << "line " << i;
      double want[3];
      CuttingLineColour(i % 3, want);
      for (const auto& sphere : line.controlSpheres) {
        double closest[3], d2 = 1;
        vtkIdType cell = -1;
        int sub = 0;
        onJaw->FindClosestPoint(sphere->GetPosition(), closest, cell, sub, d2);
        EXPECT_LT(std::sqrt(d2), 1e-6);
        EXPECT_EQ(CVector3d(sphere->GetProperty()->GetColor()), CVector3d(want));
        // Every sphere lies near its own crown's true border.
        EXPECT_LT(molvra::test::DistanceToLoop(CVector3d(sphere->GetPosition()), TruthOf(arch, i).border), 1.5);
      }
      // The patch holds the same cells as a serial box extraction.
      const CVector3d c = Seeds(arch)->GetSeed(i).seedPoint;
      double box[6] = {c[0] - 10, c[0] + 10, c[1] - 15, c[1] + 15, c[2] - 10, c[2] + 10};
      vtkNew<vtkBox> region;
      region->SetBounds(box);
      vtkNew<vtkExtractPolyDataGeometry> serial;
      serial->SetInputData(Jaw(arch)->GetArchPolyData());
      serial->SetImplicitFunction(region);
      serial->ExtractInsideOn();
      serial->ExtractBoundaryCellsOn();
      serial->Update();
      EXPECT_EQ(line.localPatch->GetNumberOfCells(), serial->GetOutput()->GetNumberOfCells());
      EXPECT_EQ(line.localPatch->GetNumberOfPoints(), serial->GetOutput()->GetNumberOfPoints());
      EXPECT_GT(serial->GetOutput()->GetNumberOfCells(), 0);
    }
    if (arch == kLowerArch) {
      // The coloured spheres and lines on the grey jaw.
      EXPECT_GT(Screenshot(arch, "segmentation_cutting_lines.png", Coloured), 2000);
    }

    ASSERT_TRUE(IntoResult(arch));
    EXPECT_EQ(percents.values, (std::vector<int>{1, 5, 30, 70, 90, 90, 100}));
    const CVector3d z = arch == kUpperArch ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
    for (int i = 0; i < n; ++i) {
      ToothObject* tooth = data.GetMouthObject()->GetToothObject(Seeds(arch)->GetSeed(i).toothId);
      ASSERT_NE(tooth, nullptr) << Seeds(arch)->GetSeed(i).toothId;
      CVector3d x, y, zz;
      Seeds(arch)->GetToothCoordinate(i, x, y, zz);
      EXPECT_LT((zz - z).Length(), 1e-9);
      EXPECT_TRUE(Seeds(arch)->GetSeed(i).crown->GetNumberOfCells() > 0);
    }
    // The last seed looks from the previous crown centre to its own.
    double a[3], b[3];
    Seeds(arch)->GetSeed(n - 2).crown->GetCenter(a);
    Seeds(arch)->GetSeed(n - 1).crown->GetCenter(b);
    CVector3d want = CVector3d(b) - CVector3d(a);
    want = (want - z * want.Dot(z)).UnitVector();
    CVector3d x, y, zz;
    Seeds(arch)->GetToothCoordinate(n - 1, x, y, zz);
    EXPECT_LT((x - want).Length(), 1e-9);
    EXPECT_FALSE(Jaw(arch)->GetArchActor()->GetVisibility());
    if (arch == kLowerArch) {
      // Crowns with their boundary lines; no magenta of failed teeth.
      EXPECT_GT(Screenshot(arch, "segmentation_result.png", Coloured), 500);
      EXPECT_EQ(Screenshot(arch, "segmentation_result.png", Magenta), 0);
    }

    // Nothing changed: the types are copied, no run and no new crowns.
    ToothObject* first = data.GetMouthObject()->GetToothObject(Seeds(arch)->GetSeed(0).toothId);
    ASSERT_TRUE(IntoResult(arch));
    EXPECT_EQ(percents.values, (std::vector<int>{1, 100}));
    EXPECT_EQ(data.GetMouthObject()->GetToothObject(Seeds(arch)->GetSeed(0).toothId), first);
    data.SetVisbleArch(kBothArch);
  }
}

// In single precision, as the seeds keep their lines.
std::vector<float> Coordinates(vtkPoints* points) {
  std::vector<float> out;
  for (vtkIdType i = 0; points && i < points->GetNumberOfPoints(); ++i)
    for (int k = 0; k < 3; ++k) out.push_back(static_cast<float>(points->GetPoint(i)[k]));
  return out;
}

// A seed placed again elsewhere retraces its line and its neighbours' (as a
// trace of every line would make them); the other lines keep their records
// as they were, and the run makes every tooth again. The seeds come in tooth
// order, as the detection gives them, so the reference points stay.
TEST_F(SegmentationRunTest, AMovedSeedRetracesItsLineAndItsNeighboursOnly) {
  const ArchType arch = kLowerArch;
  OpenPicking(arch);
  std::vector<molvra::test::FusedJawTooth> teeth = Fused(arch).teeth;
  std::sort(teeth.begin(), teeth.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  for (const auto& tooth : teeth)
    ASSERT_TRUE(block->AddToothSeedPoint(arch, tooth.id, tooth.seed[0], tooth.seed[1], tooth.seed[2]));
  block->OnFinishPickSeedPoint(arch);
  manager.SetOperateStep(11);
  ASSERT_TRUE(block->OnGoForward());
  const int n = Seeds(arch)->GetSeedCount();
  ASSERT_GE(n, 8);
  std::vector<vtkActor*> actors;
  std::vector<std::vector<float>> before;
  for (int i = 0; i < n; ++i) {
    actors.push_back(Lines(arch)[i].lineActor);
    before.push_back(Coordinates(Seeds(arch)->GetSeed(i).boundaryPoints));
  }
  constexpr int kMoved = 5;
  const ToothID id = Seeds(arch)->GetSeed(kMoved).toothId;
  ASSERT_NO_FATAL_FAILURE(MoveSeedAlongX(arch, kMoved));
  ASSERT_EQ(Seeds(arch)->GetSeedCount(), n);
  ASSERT_EQ(Seeds(arch)->GetSeed(kMoved).toothId, id);

  CCrownBoundaryLine everyLine;
  ASSERT_TRUE(TraceFromScratch(arch, everyLine));
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const std::vector<float> now = Coordinates(Seeds(arch)->GetSeed(i).boundaryPoints);
    if (std::abs(i - kMoved) <= 1) {
      EXPECT_EQ(now, Coordinates(everyLine.GetToothBoundaryPoints(i)));
      EXPECT_GE(Lines(arch)[i].controlSpheres.size(), 3u);
    } else {
      EXPECT_EQ(now, before[i]);
      EXPECT_EQ(Lines(arch)[i].lineActor.Get(), actors[i]);
    }
  }
  EXPECT_NE(Coordinates(Seeds(arch)->GetSeed(kMoved).boundaryPoints), before[kMoved]);

  ASSERT_TRUE(IntoResult(arch));
  for (int i = 0; i < n; ++i)
    EXPECT_NE(data.GetMouthObject()->GetToothObject(Seeds(arch)->GetSeed(i).toothId), nullptr);
}

// Points (in order) and cells of two meshes, value for value.
bool SamePatch(vtkPolyData* a, vtkPolyData* b) {
  if (a->GetNumberOfPoints() != b->GetNumberOfPoints() || a->GetNumberOfCells() != b->GetNumberOfCells()) return false;
  for (vtkIdType p = 0; p < a->GetNumberOfPoints(); ++p)
    if (CVector3d(a->GetPoint(p)) != CVector3d(b->GetPoint(p))) return false;
  vtkNew<vtkIdList> x, y;
  for (vtkIdType c = 0; c < a->GetNumberOfCells(); ++c) {
    a->GetCellPoints(c, x);
    b->GetCellPoints(c, y);
    if (x->GetNumberOfIds() != y->GetNumberOfIds()) return false;
    for (vtkIdType k = 0; k < x->GetNumberOfIds(); ++k)
      if (x->GetId(k) != y->GetId(k)) return false;
  }
  return true;
}

// The block keeps what it finds on a jaw for the next patches and traces:
// after a seed moved, and in the next case on another jaw, every patch is
// the one a pass over the whole jaw cuts, and the retraced lines are the
// ones a trace from scratch makes.
TEST_F(SegmentationRunTest, PatchesAndLinesFromWhatTheBlockKeepsEqualThoseMadeFromScratch) {
  const ArchType arch = kLowerArch;
  constexpr int kMoved = 5;
  std::vector<molvra::test::FusedJawTooth> teeth = Fused(arch).teeth;
  std::sort(teeth.begin(), teeth.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    vtkPolyData* jaw = Jaw(arch)->GetArchPolyData();
    const int n = Seeds(arch)->GetSeedCount();
    ASSERT_EQ(static_cast<int>(Lines(arch).size()), n);
    CCrownBoundaryLine everyLine;
    ASSERT_TRUE(TraceFromScratch(arch, everyLine));
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      auto scanned = vtkSmartPointer<vtkPolyData>::New();
      SplitTeethFB::ClipSingleToothPd(jaw, nullptr, Seeds(arch)->GetSeed(i).seedPoint, scanned);
      ASSERT_GT(scanned->GetNumberOfCells(), 0);
      EXPECT_TRUE(SamePatch(Lines(arch)[i].localPatch, scanned));
      if (std::abs(i - kMoved) <= 1)
        EXPECT_EQ(Coordinates(Seeds(arch)->GetSeed(i).boundaryPoints),
                  Coordinates(everyLine.GetToothBoundaryPoints(i)));
    }
  };
  auto intoLines = [&](const CVector3d& shift) {
    OpenPicking(arch);
    for (const auto& t : teeth) {
      const CVector3d at = t.seed + shift;
      ASSERT_TRUE(block->AddToothSeedPoint(arch, t.id, at[0], at[1], at[2]));
    }
    block->OnFinishPickSeedPoint(arch);
    manager.SetOperateStep(11);
    ASSERT_TRUE(block->OnGoForward());
  };
  auto moveSeed = [&] { MoveSeedAlongX(arch, kMoved); };

  intoLines(CVector3d(0, 0, 0));
  check("first lines");
  moveSeed();
  check("a seed moved");
  ASSERT_TRUE(IntoResult(arch));
  // The next case: the same jaw 3 mm aside, its points in the reverse order,
  // so that nothing found on the last jaw fits this one.
  manager.CloseCaseData();
  data.LoadData();
  const CVector3d shift(3, 0, 0);
  vtkPolyData* source = Fused(arch).mesh;
  auto points = vtkSmartPointer<vtkPoints>::New();
  const vtkIdType count = source->GetNumberOfPoints();
  points->SetDataTypeToDouble();
  for (vtkIdType p = count - 1; p >= 0; --p) points->InsertNextPoint((CVector3d(source->GetPoint(p)) + shift).Data());
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  vtkNew<vtkIdList> corners;
  for (vtkIdType c = 0; c < source->GetNumberOfCells(); ++c) {
    source->GetCellPoints(c, corners);
    polys->InsertNextCell(corners->GetNumberOfIds());
    for (vtkIdType k = 0; k < corners->GetNumberOfIds(); ++k) polys->InsertCellPoint(count - 1 - corners->GetId(k));
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  Jaw(arch)->SetArchPolyData(mesh);
  Jaw(arch)->SetArchExist(true);
  Renderer()->AddActor(Jaw(arch)->GetArchActor());
  intoLines(shift);
  check("next case");
  moveSeed();
  check("next case, a seed moved");
  ASSERT_TRUE(IntoResult(arch));
}

// After a seed moved or a line was dragged, the run makes every tooth anew,
// as a run on a fresh case would (flags set since and a mesh changed since
// are gone), but a tooth whose crown came out as before keeps its meshes and
// reduced copy; a tooth whose crown changed gets new ones. The same holds in
// the next case.
TEST_F(SegmentationRunTest, ARunAgainKeepsTheMeshesOfUnchangedCrownsAndMakesTheTeethAFreshRunMakes) {
  const ArchType arch = kLowerArch;
  std::vector<molvra::test::FusedJawTooth> teeth = Fused(arch).teeth;
  std::sort(teeth.begin(), teeth.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  constexpr int kMoved = 5;
  constexpr int kDragged = 9;
  constexpr int kTouched = 12;  // its mesh is changed after the run, as a root would change it
  const unsigned sections = molvra::test::kDigestTeeth | molvra::test::kDigestSeeds | molvra::test::kDigestFeatures |
                            molvra::test::kDigestRenderers;
  // Seeds at the given places in tooth order, into the result step.
  auto segment = [&](const std::vector<CVector3d>& at) {
    OpenPicking(arch);
    for (std::size_t i = 0; i < teeth.size(); ++i)
      ASSERT_TRUE(block->AddToothSeedPoint(arch, teeth[i].id, at[i][0], at[i][1], at[i][2]));
    block->OnFinishPickSeedPoint(arch);
    manager.SetOperateStep(11);
    ASSERT_TRUE(block->OnGoForward());
    ASSERT_TRUE(IntoResult(arch));
  };
  auto tooth = [&](int i) { return data.GetMouthObject()->GetToothObject(Seeds(arch)->GetSeed(i).toothId); };
  auto moveSeed = [&](const CVector3d& p) {
    block->EditSeed();
    block->DeleteSeed(arch, kMoved);
    ASSERT_TRUE(block->InsertToothSeedPoint(arch, p[0], p[1], p[2]));
    block->OnFinishPickSeedPoint(arch);
    manager.SetOperateStep(11);
    ASSERT_TRUE(block->OnGoForward());
  };
  // Sphere 10 of line kDragged 0.6 outwards.
  auto dragLine = [&] {
    manager.SetOperateStep(11);
    ASSERT_TRUE(block->OnGoBack());
    CuttingLineInfo& line = Lines(arch)[kDragged];
    const CVector3d from(line.controlSpheres[10]->GetPosition());
    CVector3d out = from - Seeds(arch)->GetSeed(kDragged).seedPoint;
    out[1] = 0;
    const CVector3d target = from + out.UnitVector() * 0.6;
    vtkPolyData* jaw = Jaw(arch)->GetArchPolyData();
    block->SetDragInfectRange(2);
    block->SelectBoundarySphere(line.controlSpheres[10]);
    block->UpdataBoundarySpherePos(CVector3d(jaw->GetPoint(jaw->FindPoint(target[0], target[1], target[2]))));
    block->SelectBoundarySphere(nullptr);
  };
  // Marks every tooth and changes one tooth's mesh, makes the edit and runs
  // again; `changed` is the seed whose crown must come out otherwise (-1: none).
  auto rerunAndCheck = [&](const std::function<void()>& edit, int changed) {
    const int n = Seeds(arch)->GetSeedCount();
    // Held, so that no new mesh can take a freed one's address.
    std::vector<vtkSmartPointer<vtkPolyData>> meshes, reduced, crowns;
    for (int i = 0; i < n; ++i) {
      if (i == kTouched) {
        auto rooted = vtkSmartPointer<vtkPolyData>::New();
        rooted->DeepCopy(tooth(i)->GetCrownPolyData());
        rooted->GetPoints()->SetPoint(0, 0, 0, -30);
        tooth(i)->SetToothPolyData(rooted);
      }
      tooth(i)->SetLockState(true);
      tooth(i)->SetIsPullOut(true);
      meshes.push_back(tooth(i)->GetToothPolyData());
      reduced.push_back(tooth(i)->GetReducedToothPolyData());
      crowns.push_back(vtkSmartPointer<vtkPolyData>::New());
      crowns.back()->DeepCopy(tooth(i)->GetCrownPolyData());
    }
    edit();
    ASSERT_TRUE(IntoResult(arch));
    ASSERT_EQ(Seeds(arch)->GetSeedCount(), n);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      ToothObject* now = tooth(i);
      ASSERT_NE(now, nullptr);
      EXPECT_FALSE(now->GetLockState());
      EXPECT_FALSE(now->GetIsPullOut());
      EXPECT_TRUE(now->GetToothActor()->GetVisibility());
      EXPECT_TRUE(Renderer()->HasViewProp(now->GetToothActor()));
      // What setting the tooth up from its crown makes.
      ToothObject fresh(now->GetToothID(), nullptr);
      fresh.SetCrownPolyData(Seeds(arch)->GetSeed(i).crown);
      fresh.SetToothPolyData(Seeds(arch)->GetSeed(i).crown);
      EXPECT_TRUE(SameMeshContent(now->GetCrownPolyData(), fresh.GetCrownPolyData()));
      EXPECT_TRUE(SameMeshContent(now->GetToothPolyData(), fresh.GetToothPolyData()));
      EXPECT_TRUE(SameMeshContent(now->GetReducedToothPolyData(), fresh.GetReducedToothPolyData()));
      const bool same = i != kTouched && SameMeshContent(crowns[i], now->GetCrownPolyData());
      if (i == changed) EXPECT_FALSE(same);
      kept += same;
      EXPECT_EQ(now->GetToothPolyData() == meshes[i], same);
      EXPECT_EQ(now->GetReducedToothPolyData() == reduced[i], same);
    }
    EXPECT_GE(kept, n - 4);
  };
  auto freshCase = [&] {
    manager.CloseCaseData();
    data.LoadData();
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      auto mesh = vtkSmartPointer<vtkPolyData>::New();
      mesh->DeepCopy(Fused(jaw).mesh);
      Jaw(jaw)->SetArchPolyData(mesh);
      Jaw(jaw)->SetArchExist(true);
      Renderer()->AddActor(Jaw(jaw)->GetArchActor());
    }
  };

  std::vector<CVector3d> start;
  for (const auto& t : teeth) start.push_back(t.seed);
  std::vector<CVector3d> moved = start;
  vtkPolyData* mesh = Jaw(arch)->GetArchPolyData();
  moved[kMoved] = CVector3d(
      mesh->GetPoint(Jaw(arch)->GetPointLocator()->FindClosestPoint((start[kMoved] + CVector3d(0.4, 0, 0)).Data())));
  ASSERT_GT((moved[kMoved] - start[kMoved]).Length(), 0.1);

  segment(start);
  rerunAndCheck([&] { moveSeed(moved[kMoved]); }, -1);
  const molvra::test::CaseDigest fast = molvra::test::CaseDigest::Take(manager);
  freshCase();
  segment(moved);
  EXPECT_EQ(fast.FirstDifference(molvra::test::CaseDigest::Take(manager), sections, "run again", "fresh run"), "");
  // The next case: a dragged line, then the seed back.
  rerunAndCheck(dragLine, kDragged);
  rerunAndCheck([&] { moveSeed(start[kMoved]); }, -1);
}

// A run keeps its jaw's graph for the next run of the same jaw; the closed
// case leaves neither the jaw nor anything of the run behind.
TEST_F(SegmentationRunTest, AClosedCaseLeavesNoJawOfItsRunsInTheBlock) {
  IntoCuttingLines(kLowerArch);
  ASSERT_TRUE(IntoResult(kLowerArch));
  const vtkWeakPointer<vtkPolyData> jaw = Jaw(kLowerArch)->GetArchPolyData().GetPointer();
  manager.CloseCaseData();
  EXPECT_EQ(jaw, nullptr);
}

TEST_F(SegmentationRunTest, FailedRunsColourTheirSpheresKeepTheTeethAndRunAgain) {
  const ArchType arch = kLowerArch;
  IntoCuttingLines(arch);
  ASSERT_TRUE(IntoResult(arch));
  const int before = static_cast<int>(Jaw(arch)->GetToothObjects().size());
  ASSERT_EQ(before, static_cast<int>(Fused(arch).teeth.size()));
  manager.SetOperateStep(11);
  ASSERT_TRUE(block->OnGoBack());

  // Seed 1 and its line put over crown 0: two crowns claim the same cells.
  auto& lines = Lines(arch);
  const CVector3d seed1 = Seeds(arch)->GetSeed(1).seedPoint;
  std::vector<CVector3d> line1;
  for (const auto& sphere : lines[1].controlSpheres) line1.emplace_back(sphere->GetPosition());
  Seeds(arch)->GetSeed(1).seedPoint = Seeds(arch)->GetSeed(0).seedPoint;
  for (std::size_t k = 0; k < 30; ++k)
    lines[1].controlSpheres[k]->SetPosition(lines[0].controlSpheres[k]->GetPosition());
  manager.SetUpdatedOperateStep(arch, 11);
  EXPECT_FALSE(IntoResult(arch));
  EXPECT_EQ(percents.values.back(), 100);
  for (int line : {0, 1})
    for (const auto& sphere : lines[static_cast<std::size_t>(line)].controlSpheres)
      EXPECT_EQ(CVector3d(sphere->GetProperty()->GetColor()), CVector3d(1, 0, 1));
  EXPECT_EQ(static_cast<int>(Jaw(arch)->GetToothObjects().size()), before);
  EXPECT_GT(Screenshot(arch, "segmentation_failed.png", Magenta), 100);

  // Seed 1 back, its line round the whole jaw: a run-away crown. The failed
  // run above left the jaw to be run again.
  Seeds(arch)->GetSeed(1).seedPoint = seed1;
  manager.SetOperateStep(11);
  block->SelectBoundarySphere(lines[0].controlSpheres[0]);
  block->SelectBoundarySphere(nullptr);
  double bounds[6];
  Jaw(arch)->GetArchPolyData()->GetBounds(bounds);
  for (std::size_t k = 0; k < 30; ++k) {
    const double angle = 2 * 3.14159265358979 * static_cast<double>(k) / 30;
    lines[1].controlSpheres[k]->SetPosition(0.5 * (bounds[0] + bounds[1]) + 80 * std::cos(angle), bounds[2],
                                            0.5 * (bounds[4] + bounds[5]) + 80 * std::sin(angle));
  }
  EXPECT_FALSE(IntoResult(arch));
  EXPECT_EQ(percents.values.front(), 1);
  EXPECT_EQ(percents.values[1], 5);
  EXPECT_EQ(percents.values.back(), 100);
  for (const auto& sphere : lines[1].controlSpheres)
    EXPECT_EQ(CVector3d(sphere->GetProperty()->GetColor()), CVector3d(1, 0.8, 1));
  EXPECT_EQ(static_cast<int>(Jaw(arch)->GetToothObjects().size()), before);

  // Line 1 mended: the next forward runs and succeeds.
  for (std::size_t k = 0; k < 30; ++k) lines[1].controlSpheres[k]->SetPosition(line1[k].Data());
  EXPECT_TRUE(IntoResult(arch));
  EXPECT_EQ(percents.values, (std::vector<int>{1, 5, 30, 70, 90, 90, 100}));
}

// A segmenter that names one tooth with a kind the block does not know.
class UnknownKindSegmenter : public CSegmentArchPolyData {
 public:
  void GetErrorTeeth(std::vector<int>& teeth, int& kind) const override {
    teeth = {2};
    kind = 7;
  }
};

TEST_F(SegmentationRunTest, AnotherFailureKindLeavesTheSpheresAsTheyAre) {
  const ArchType arch = kLowerArch;
  IntoCuttingLines(arch);
  block->SetSegmenterFactory([] { return std::make_unique<UnknownKindSegmenter>(); });
  double want[3];
  CuttingLineColour(2, want);
  EXPECT_FALSE(IntoResult(arch));
  EXPECT_EQ(percents.values.back(), 100);
  for (const auto& sphere : Lines(arch)[2].controlSpheres)
    EXPECT_EQ(CVector3d(sphere->GetProperty()->GetColor()), CVector3d(want));
  EXPECT_TRUE(Jaw(arch)->GetToothObjects().empty());
  EXPECT_TRUE(percents.boxes.empty());
  block->SetSegmenterFactory(nullptr);
}

TEST_F(SegmentationRunTest, SeedsWithIdsOutsideTheJawOrTwiceAreRefused) {
  struct Case {
    const char* name;
    std::vector<int> ids;
  };
  const Case cases[] = {{"twice", {5, 5}}, {"lower id on the upper jaw", {4, 17}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ArchType arch = kUpperArch;
    IntoCuttingLines(arch);
    const int n = Seeds(arch)->GetSeedCount();
    for (std::size_t k = 0; k < c.ids.size(); ++k) Seeds(arch)->GetSeed(n - 1 - static_cast<int>(k)).toothId = c.ids[k];
    manager.SetUpdatedOperateStep(arch, 5);
    EXPECT_FALSE(IntoResult(arch));
    EXPECT_EQ(percents.values.back(), 100);
    EXPECT_TRUE(Jaw(arch)->GetToothObjects().empty());
    block->ClearAllSeeds(arch);
  }
}

std::vector<CVector3d> Positions(const CuttingLineInfo& line) {
  std::vector<CVector3d> out;
  for (const auto& sphere : line.controlSpheres) out.emplace_back(sphere->GetPosition());
  return out;
}

TEST_F(SegmentationRunTest, DraggingASphereRefitsItsNeighboursWithinTheRange) {
  const ArchType arch = kLowerArch;
  IntoCuttingLines(arch);
  vtkPolyData* jaw = Jaw(arch)->GetArchPolyData();
  struct Case {
    const char* name;
    int range, line, sphere, spheres;  // spheres: the line cut down to this many first
  };
  const Case cases[] = {
      {"range 0", 0, 3, 10, 30}, {"range 2", 2, 4, 10, 30}, {"wraps round", 2, 5, 0, 30}, {"short line", 2, 6, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CuttingLineInfo& line = Lines(arch)[static_cast<std::size_t>(c.line)];
    line.controlSpheres.resize(static_cast<std::size_t>(c.spheres));
    const int n = c.spheres;
    const std::vector<CVector3d> before = Positions(line);
    // A jaw point about 0.6 outside the sphere, away from the seed.
    const CVector3d from = before[static_cast<std::size_t>(c.sphere)];
    const CVector3d seed = Seeds(arch)->GetSeed(c.line).seedPoint;
    CVector3d out = from - seed;
    out[1] = 0;
    const CVector3d target = from + out.UnitVector() * 0.6;
    const CVector3d picked(jaw->GetPoint(jaw->FindPoint(target[0], target[1], target[2])));
    manager.SetUpdatedOperateStep(arch, 0);
    block->SetDragInfectRange(c.range);
    block->SelectBoundarySphere(line.controlSpheres[static_cast<std::size_t>(c.sphere)]);
    block->UpdataBoundarySpherePos(picked);
    block->SelectBoundarySphere(nullptr);
    const std::vector<CVector3d> after = Positions(line);
    EXPECT_EQ(after[static_cast<std::size_t>(c.sphere)], picked);
    EXPECT_EQ(manager.GetUpdatedOperateStep(arch), 11);
    int moved = 0;
    for (int k = 0; k < n; ++k) {
      const int offset = std::min((k - c.sphere + n) % n, (c.sphere - k + n) % n);
      const double shift = (after[static_cast<std::size_t>(k)] - before[static_cast<std::size_t>(k)]).Length();
      if (k == c.sphere) continue;
      if (n < 17 || offset > 8) {
        EXPECT_EQ(shift, 0.0) << "sphere " << k;
      } else if (c.range == 0) {
        EXPECT_LT(shift, 0.4) << "sphere " << k;  // only put on the nearest patch point
      } else {
        moved += shift > 0;
      }
    }
    if (c.range == 2 && n >= 17) EXPECT_GE(moved, 8);
    if (std::string(c.name) == "wraps round") {
      EXPECT_GT((after[28] - before[28]).Length() + (after[29] - before[29]).Length(), 0.0);
    }
  }
}

TEST_F(SegmentationRunTest, PressMoveAndReleaseSelectDragAndDeselect) {
  const ArchType arch = kLowerArch;
  IntoCuttingLines(arch);
  CuttingLineInfo& line1 = Lines(arch)[1];
  CuttingLineInfo& line2 = Lines(arch)[2];
  const CVector3d at(line2.controlSpheres[5]->GetPosition());
  vtkCamera* camera = Renderer()->GetActiveCamera();
  camera->SetFocalPoint(at.Data());
  camera->SetPosition(at[0], at[1] + 40, at[2]);
  camera->SetViewUp(0, 0, 1);
  Renderer()->ResetCameraClippingRange();
  window->Render();

  // Line 1 selected and coloured as after a failed run, then line 2 pressed.
  for (auto& s : line1.controlSpheres) s->GetProperty()->SetColor(1, 0, 1);
  block->SelectBoundarySphere(line1.controlSpheres[0]);
  int x = 0, y = 0;
  ASSERT_TRUE(Display(at, x, y));
  interactor->SetEventPosition(x, y);
  // The press selects, and still goes on to the camera and the later blocks.
  EXPECT_FALSE(block->MousePress(MOUSE_LEFT));
  EXPECT_EQ(block->GetSelectedLine(), 2);
  double want[3];
  CuttingLineColour(1, want);
  for (auto& s : line1.controlSpheres) EXPECT_EQ(CVector3d(s->GetProperty()->GetColor()), CVector3d(want));

  manager.SetUpdatedOperateStep(arch, 0);
  const std::vector<CVector3d> before = Positions(line2);
  for (int dx = 4; dx <= 20; dx += 4) {
    interactor->SetEventPosition(x + dx, y);
    manager.MousePressMove(MOUSE_LEFT);
  }
  EXPECT_NE(Positions(line2)[5], before[5]);
  EXPECT_EQ(manager.GetUpdatedOperateStep(arch), 11);
  manager.MouseRelease(MOUSE_LEFT);
  EXPECT_EQ(block->GetSelectedLine(), -1);

  // After the release a drag moves nothing.
  const std::vector<CVector3d> released = Positions(line2);
  interactor->SetEventPosition(x - 20, y);
  manager.MousePressMove(MOUSE_LEFT);
  EXPECT_EQ(Positions(line2), released);

  // The drag made the next forward run the segmentation again.
  ASSERT_TRUE(IntoResult(arch));
  EXPECT_EQ(percents.values, (std::vector<int>{1, 5, 30, 70, 90, 90, 100}));
}

// The upper jaw segmented, then the lower jaw's seeds picked, forward to its
// cutting lines and back: the upper teeth never cover the lower jaw, and the
// way back writes the lower seeds.
TEST_F(SegmentationRunTest, PickingAJawHidesTheOtherJawsTeethAndGoingBackWritesItsSeeds) {
  IntoCuttingLines(kUpperArch);
  ASSERT_TRUE(IntoResult(kUpperArch));
  auto upperTeethShown = [this] {
    int shown = 0;
    for (const CuttingLineInfo& line : Lines(kUpperArch)) shown += line.toothActor && line.toothActor->GetVisibility();
    return shown;
  };
  const int teeth = static_cast<int>(Fused(kUpperArch).teeth.size());
  ASSERT_EQ(upperTeethShown(), teeth);
  manager.CloseFunctionBlock(FB_SPLIT_TEETH);
  EXPECT_EQ(upperTeethShown(), 0) << "closing hides the jaw's teeth";

  // The feature and root steps show the upper teeth again.
  for (CuttingLineInfo& line : Lines(kUpperArch)) line.toothActor->VisibilityOn();
  IntoCuttingLines(kLowerArch);
  EXPECT_EQ(upperTeethShown(), 0) << "forward into the lower jaw's picking";

  for (CuttingLineInfo& line : Lines(kUpperArch)) line.toothActor->VisibilityOn();
  const std::string seedFile = folder + "UserDataInfo/DownArch.rttsd";
  std::filesystem::remove(seedFile);
  manager.SetOperateStep(9);
  block->OnPickSeedPoint(false);
  EXPECT_EQ(upperTeethShown(), 0) << "back into the lower jaw's picking";
  EXPECT_TRUE(std::filesystem::exists(seedFile));
  EXPECT_TRUE(manager.IsOpenFunctionBlcok(FB_SET_TEETH_ID_AND_TYPE));
  EXPECT_TRUE(Jaw(kLowerArch)->GetArchActor()->GetVisibility());
  for (int i = 0; i < Seeds(kLowerArch)->GetSeedCount(); ++i)
    EXPECT_TRUE(Renderer()->HasViewProp(Seeds(kLowerArch)->GetSeed(i).sphereActor)) << i;
  for (const CuttingLineInfo& line : Lines(kLowerArch))
    for (const auto& sphere : line.controlSpheres) EXPECT_FALSE(sphere->GetVisibility());
}

TEST_F(SegmentationRunTest, ALoneSeedTakesTheSideAxisForItsFrame) {
  const ArchType arch = kUpperArch;
  OpenPicking(arch);
  // A crown whose gum closes with it alone (see the next test).
  const auto& tooth = Fused(arch).teeth[5];
  ASSERT_TRUE(block->AddToothSeedPoint(arch, tooth.id, tooth.seed[0], tooth.seed[1], tooth.seed[2]));
  block->OnFinishPickSeedPoint(arch);
  // One seed gives no reference points; the lines are built all the same.
  Seeds(arch)->SetPickFinished(true);
  manager.SetOperateStep(5);
  ASSERT_TRUE(block->OnGoForward());
  ASSERT_TRUE(IntoResult(arch));
  CVector3d x, y, z;
  Seeds(arch)->GetToothCoordinate(0, x, y, z);
  EXPECT_LT((x - CVector3d(1, 0, 0)).Length(), 1e-9);
  EXPECT_LT((z - CVector3d(0, -1, 0)).Length(), 1e-9);
}

// A lone seed on crown 3 of the upper jaw leaves a hole in the gum that the
// patches cannot close: the run fails, the user is told which tooth, in the
// case's language, after the progress has ended; the old teeth stay, and the
// next run with every seed succeeds.
TEST_F(SegmentationRunTest, AGumLeftOpenFailsTheRunAndNamesTheTooth) {
  const ArchType arch = kUpperArch;
  const auto& tooth = Fused(arch).teeth[3];
  const std::string fdi = std::to_string(ToothIDToFDI(tooth.id));
  struct Case {
    int language;
    std::string title, text;
  } cases[] = {
      {1, "note",
       "The gum could not be closed round these teeth: " + fdi + ". Adjust their cutting lines and cut again."},
      {0, "提示", "以下牙齿周围的牙龈未能闭合：" + fdi + "。请调整这些牙齿的切割线后重新切割。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    data.SetLanguageType(c.language);
    OpenPicking(arch);
    ASSERT_TRUE(block->AddToothSeedPoint(arch, tooth.id, tooth.seed[0], tooth.seed[1], tooth.seed[2]));
    block->OnFinishPickSeedPoint(arch);
    Seeds(arch)->SetPickFinished(true);
    manager.SetOperateStep(5);
    ASSERT_TRUE(block->OnGoForward());
    percents.boxes.clear();
    EXPECT_FALSE(IntoResult(arch));
    EXPECT_EQ(percents.values.back(), 100);
    ASSERT_EQ(percents.boxes.size(), 1u);
    EXPECT_EQ(percents.boxes[0].title, c.title);
    EXPECT_EQ(percents.boxes[0].text, c.text);
    EXPECT_TRUE(Jaw(arch)->GetToothObjects().empty());
    block->ClearAllSeeds(arch);
  }
  percents.boxes.clear();
  IntoCuttingLines(arch);
  EXPECT_TRUE(IntoResult(arch));
  EXPECT_TRUE(percents.boxes.empty());
  EXPECT_EQ(Jaw(arch)->GetToothObjects().size(), Fused(arch).teeth.size());
}

// Scans often end across the last molar, or miss a patch of a crown: the
// crown then reaches the scan's open edge or a hole's border. Here the last
// lower molar is cut at its middle, where its seed lies, and a hole takes a
// front crown's biting surface round its seed. The run cannot make the crown
// and names it, in the case's language, once the progress has ended.
TEST_F(SegmentationRunTest, ACrownReachingTheScansEdgeOrAHoleIsNamedWhenItCannotBeCut) {
  const ArchType arch = kLowerArch;
  const auto& last = Fused(arch).teeth.back();
  const auto& front = Fused(arch).teeth[6];
  struct Case {
    const char* what;
    std::function<bool(const CVector3d&)> drop;
    int language;
    std::string title;
    int fdi;  // the one tooth the box names
  };
  const Case cases[] = {
      {"the scan ends across the last molar", [&](const CVector3d& c) { return c[0] > 0 && c[2] < last.centre[2]; },
       1, "note", ToothIDToFDI(last.id)},
      {"a hole round a front crown's seed", [&](const CVector3d& c) { return (c - front.seed).Length() < 2.0; }, 0,
       "提示", ToothIDToFDI(front.id)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data.SetLanguageType(c.language);
    Jaw(arch)->SetArchPolyData(JawWithout(Fused(arch).mesh, c.drop));
    IntoCuttingLines(arch);
    percents.boxes.clear();
    EXPECT_FALSE(IntoResult(arch));
    EXPECT_EQ(percents.values.back(), 100);
    ASSERT_EQ(percents.boxes.size(), 1u);
    EXPECT_EQ(percents.boxes[0].title, c.title);
    EXPECT_EQ(NumbersIn(percents.boxes[0].text), std::vector<int>{c.fdi}) << percents.boxes[0].text;
    EXPECT_TRUE(Jaw(arch)->GetToothObjects().empty());
    block->ClearAllSeeds(arch);
  }
}

// The case folder is synchronised: the segmenter's paths go into its record
// folder only when a developer turns them on.
TEST_F(SegmentationRunTest, SegmenterDebugOutputOnlyWhenTurnedOn) {
  auto written = [this] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.path().filename().string().rfind("SegmentPath", 0) == 0) names.insert(entry.path().string());
    return names;
  };
  IntoCuttingLines(kLowerArch);
  ASSERT_TRUE(IntoResult(kLowerArch));
  EXPECT_TRUE(written().empty());

  block->SetSegmenterDebugOutput(true);
  IntoCuttingLines(kUpperArch);
  ASSERT_TRUE(IntoResult(kUpperArch));
  std::set<std::string> want;
  for (std::size_t i = 0; i < Fused(kUpperArch).teeth.size(); ++i)
    want.insert((std::filesystem::path(folder) / "record" / ("SegmentPath" + std::to_string(i) + ".asc")).string());
  EXPECT_EQ(written(), want);
  for (const std::string& path : want) EXPECT_GT(std::filesystem::file_size(path), 0u) << path;
}

// The work folder named in Chinese and given in the local code page (GBK):
// the segmenter's files go into its record folder.
TEST_F(SegmentationRunTest, SegmenterDebugFilesGoIntoAWorkFolderNamedInChinese) {
  molvra::test::GbkLocalCodePage gbk;
  ASSERT_TRUE(gbk.Active());
  const std::string chinese = root + "/\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95/case_0424/";  // 工作目录
  std::filesystem::create_directories(std::filesystem::u8path(chinese + "UserDataInfo"));
  data.SetWorkPath(gbk.Local(chinese));
  block->SetSegmenterDebugOutput(true);
  IntoCuttingLines(kLowerArch);
  ASSERT_TRUE(IntoResult(kLowerArch));
  for (std::size_t i = 0; i < Fused(kLowerArch).teeth.size(); ++i)
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::u8path(chinese + "record/SegmentPath" + std::to_string(i) + ".asc")))
        << i;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::u8path(chinese + "UserDataInfo/DownArch.rttsd")));
}

TEST_F(SegmentationRunTest, UpdateProgressOfHundredNotifiesHundredAndKeepsOne) {
  block->UpdateProgress(100);
  EXPECT_EQ(percents.values, (std::vector<int>{100}));
  EXPECT_EQ(block->GetProgressValue(), 1.0);
}

}  // namespace

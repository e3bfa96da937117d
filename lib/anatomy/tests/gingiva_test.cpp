#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>
#include <string>

#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <vtkWeakPointer.h>

#include "anatomy/GingivaFB.h"
#include "anatomy/GingivaObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "movement/MoveToothFB.h"
#include "tests/support/LocalCodePage.h"
#include "tests/support/CtmFile.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticCutCrowns.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"
#include "tests/support/WindowPicture.h"

namespace fs = std::filesystem;

namespace {

class GingivaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetSize(480, 360);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    block = new GingivaFB;
    manager.RegisterGenerator(block);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    block->SetRenderWindowManager(&renderWindowManager);
    block->SetFunctionBlockManager(&manager);
    block->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("gingiva");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(folder() + "UserDataInfo", fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  void Build(bool upper = true, bool lower = true, std::vector<double> frame = {}) {
    molvra::test::SyntheticCaseOptions options;
    options.upper = upper;
    options.lower = lower;
    options.frame = frame;
    molvra::test::BuildSyntheticCase(data, folder(), "case_gum", options);
    data.SetVisbleArch(upper && lower ? kBothArch : (upper ? kUpperArch : kLowerArch));
  }
  std::string folder() const { return root + "/case_gum/"; }
  ToothObject* Tooth(ToothID id) { return data.GetMouthObject()->GetToothObject(id); }
  vtkPolyData* GumOf(ArchType arch) { return data.GetGingivaObject(arch)->GetGingivaPolyData(false); }
  // The crown placed as the tooth's actor places it within the jaw.
  vtkSmartPointer<vtkPolyData> PlacedCrown(ToothID id) {
    vtkNew<vtkTransformFilter> placed;
    placed->SetInputData(Tooth(id)->GetCrownPolyData());
    placed->SetTransform(Tooth(id)->GetCoordinateSystem()->GetTransform());
    placed->Update();
    return vtkSmartPointer<vtkPolyData>(placed->GetPolyDataOutput());
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  GingivaFB* block = nullptr;
  std::string root;
};

vtkSmartPointer<vtkPolyData> Copy(vtkPolyData* mesh) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  return copy;
}

bool SameMesh(vtkPolyData* a, vtkPolyData* b) {
  if (a->GetNumberOfPoints() != b->GetNumberOfPoints() || a->GetNumberOfPolys() != b->GetNumberOfPolys()) return false;
  for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i)
    if (CVector3d(a->GetPoint(i)) != CVector3d(b->GetPoint(i))) return false;
  return true;
}

}  // namespace

// The gum bar on both jaws of the synthetic case as the block builds them,
// and both jaws on their two threads give what each gives alone.
TEST_F(GingivaTest, BothJawsOfTheCaseMeetTheGumBarAndThreadsGiveTheSerialResult) {
  Build();
  block->Update(kBothArch, false);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    vtkPolyData* gum = GumOf(arch);
    EXPECT_GE(gum->GetNumberOfPoints(), 50);
    EXPECT_EQ(molvra::test::CountBoundaryEdges(gum), 0);
    EXPECT_TRUE(molvra::test::IsOrientedManifold(gum));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(gum));
    for (ToothID id : GetToothIDsOfArch(arch))
      if (Tooth(id))
        EXPECT_GE(CPolydataMethods::distance_mesh_2_mesh(gum, nullptr, PlacedCrown(id), nullptr).m_Distance, -0.1)
            << id;
    const CVector3d occlusal(0, 0, arch == kUpperArch ? -1 : 1);
    // The gingiva line runs within 1 mm of every border point, apically,
    // except where the border lies inside a neighbour's (the case's teeth
    // are placed so that some neighbours overlap): no gum can reach there.
    vtkPolyData* line = data.GetGingivaObject(arch)->GetGingivaLine1PolyData();
    ASSERT_GT(line->GetNumberOfPoints(), 0);
    std::map<ToothID, std::vector<CVector3d>> borders;
    for (ToothID id : GetToothIDsOfArch(arch)) {
      if (!Tooth(id)) continue;
      vtkPolyData* border = Tooth(id)->GetGumCreationPolyData();
      for (vtkIdType b = 0; b < border->GetNumberOfPoints(); ++b) {
        double placed[3];
        Tooth(id)->GetCoordinateSystem()->GetTransform()->TransformPoint(border->GetPoint(b), placed);
        borders[id].push_back(CVector3d(placed));
      }
    }
    auto inside = [](const CVector3d& p, const std::vector<CVector3d>& loop) {  // seen along z
      bool in = false;
      for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        if ((loop[i][1] > p[1]) != (loop[j][1] > p[1]) &&
            p[0] < (loop[j][0] - loop[i][0]) * (p[1] - loop[i][1]) / (loop[j][1] - loop[i][1]) + loop[i][0])
          in = !in;
      return in;
    };
    int checked = 0;
    for (const auto& [id, border] : borders)
      for (std::size_t b = 0; b < border.size(); ++b) {
        const CVector3d& p = border[b];
        bool covered = false;
        for (const auto& [other, loop] : borders) covered = covered || (other != id && inside(p, loop));
        if (covered) continue;
        ++checked;
        double best = 1e300;
        CVector3d nearest;
        for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i)
          if ((CVector3d(line->GetPoint(i)) - p).Length() < best)
            best = (CVector3d(line->GetPoint(i)) - p).Length(), nearest = CVector3d(line->GetPoint(i));
        ASSERT_LE(best, 1.0) << id << " point " << b;
        ASSERT_LT((nearest - p).DotVector(occlusal), 0.0) << id << " point " << b;
      }
    EXPECT_GT(checked, 500);
    const CVector3d normal = CVector3d(data.GetGingivaObject(arch)->GetBasePlane()->GetNormal()).UnitVector();
    EXPECT_LT(std::acos(std::clamp(normal.DotVector(occlusal), -1.0, 1.0)) * 180 / M_PI, 10.0);
  }
  const auto both = std::array{Copy(GumOf(kUpperArch)), Copy(GumOf(kLowerArch))};
  block->Update(kUpperArch, false);
  block->Update(kLowerArch, false);
  EXPECT_TRUE(SameMesh(both[0], GumOf(kUpperArch)));
  EXPECT_TRUE(SameMesh(both[1], GumOf(kLowerArch)));
}

// Moving one tooth of the case by 1 mm changes no gum point farther than
// 15 mm from its border by more than 0.1.
// The gum does not depend on the frame the case stands in: the case turned
// as a case file keeps it (incisors toward +z, the upper jaw at +y) gets
// the same gum, turned.
TEST_F(GingivaTest, ACaseInAnotherFrameGetsTheSameGumTurned) {
  Build();
  block->Update(kBothArch, false);
  std::vector<vtkSmartPointer<vtkPolyData>> own = {Copy(GumOf(kUpperArch)), Copy(GumOf(kLowerArch))};
  Build(true, true, {-1, 0, 0, 0, 0, 1, 0, 1, 0});
  block->Update(kBothArch, false);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    vtkPolyData* turned = GumOf(arch);
    ASSERT_EQ(turned->GetNumberOfPoints(), own[arch]->GetNumberOfPoints());
    // Every point of the turned gum has the turned point of the other near it.
    double worst = 0;
    for (vtkIdType i = 0; i < turned->GetNumberOfPoints(); ++i) {
      double nearest = 1e9;
      for (vtkIdType j = 0; j < own[arch]->GetNumberOfPoints(); ++j) {
        const double* p = own[arch]->GetPoint(j);
        nearest = std::min(nearest, (CVector3d(turned->GetPoint(i)) - CVector3d(-p[0], p[2], p[1])).Length());
      }
      worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, 1e-6);
  }
}

TEST_F(GingivaTest, MovingOneToothOfTheCaseChangesOnlyTheGumNearIt) {
  Build();
  block->Update(kLowerArch, false);
  vtkSmartPointer<vtkPolyData> before = Copy(GumOf(kLowerArch));
  const ToothID moved = 27;
  const CVector3d shift = (Tooth(moved)->GetCoordinateSystem()->GetWorldAxis2() * 0.8 +
                           Tooth(moved)->GetCoordinateSystem()->GetWorldAxis3() * 0.6)
                              .UnitVector();
  vtkNew<vtkTransform> step;
  step->PostMultiply();
  step->SetMatrix(Tooth(moved)->GetCoordinateSystem()->GetTransform()->GetMatrix());
  step->Translate(shift.Data());
  Tooth(moved)->GetCoordinateSystem()->SetMatrix(step->GetMatrix());
  Tooth(moved)->GetCoordinateSystem()->UpdateTransform();
  block->Update(kLowerArch, false);
  vtkPolyData* after = GumOf(kLowerArch);
  ASSERT_FALSE(SameMesh(before, after));
  vtkPolyData* border = Tooth(moved)->GetGumCreationPolyData();
  auto farChange = [&](vtkPolyData* from, vtkPolyData* to, vtkLinearTransform* placing) {
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(to);
    locator->BuildLocator();
    double worst = 0.0;
    for (vtkIdType i = 0; i < from->GetNumberOfPoints(); ++i) {
      const CVector3d p(from->GetPoint(i));
      double nearBorder = 1e300;
      for (vtkIdType b = 0; b < border->GetNumberOfPoints(); ++b) {
        double placed[3];
        placing->TransformPoint(border->GetPoint(b), placed);
        nearBorder = std::min(nearBorder, (CVector3d(placed) - p).Length());
      }
      if (nearBorder <= 15.0) continue;
      double closest[3], d2;
      vtkIdType cell;
      int sub;
      locator->FindClosestPoint(p.Data(), closest, cell, sub, d2);
      worst = std::max(worst, std::sqrt(d2));
    }
    return worst;
  };
  EXPECT_LE(farChange(after, before, Tooth(moved)->GetCoordinateSystem()->GetTransform()), 0.1);
}

// A lower-only case makes the lower gum and leaves the upper one empty; a
// pulled-out tooth (no pontic) takes no part.
TEST_F(GingivaTest, LowerOnlyCaseAndPulledOutToothWithoutPontic) {
  Build(false, true);
  Tooth(25)->SetIsPullOut(true);
  block->Update(kBothArch, false);
  EXPECT_GT(GumOf(kLowerArch)->GetNumberOfPoints(), 50);
  EXPECT_EQ(GumOf(kUpperArch)->GetNumberOfPoints(), 0);
  const auto& ids = data.GetGingivaObject(kLowerArch)->GetGumCreationEnvironment().m_ToothIDs;
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 25), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 24), 1);
}

// The gum runs hold the jaw's teeth: once the case is closed the block keeps
// none of them, so that the next case does not carry the last one's meshes.
TEST_F(GingivaTest, AClosedCaseLeavesNoneOfItsTeethInTheBlock) {
  Build();
  ASSERT_TRUE(manager.GetFunctionBlock(FB_GINGIVA));
  block->Update(kBothArch, false);
  std::map<ToothID, vtkWeakPointer<vtkPolyData>> meshes;
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (Tooth(id)) meshes[id] = Tooth(id)->GetToothPolyData().GetPointer();
  ASSERT_FALSE(meshes.empty());
  manager.CloseCaseData();
  for (const auto& [id, mesh] : meshes) EXPECT_EQ(mesh, nullptr) << "tooth " << ToothIDToFDI(id);
}

// An undo puts back every tooth of its snapshot: a lower tooth moved and then
// undone while only the upper jaw shows, or while an upper tooth is selected,
// gives the lower gum back as it was before the move.
TEST_F(GingivaTest, AnUndoGivesBackTheGumOfEveryToothItPutsBack) {
  struct Case {
    const char* what;
    ArchType shown;
    int selectedFdi;  // 0: none
  };
  auto* mover = new MoveToothFB;
  manager.RegisterGenerator(mover);
  mover->SetRenderWindowManager(&renderWindowManager);
  mover->SetFunctionBlockManager(&manager);
  mover->SetMolvraData(&data);
  // The second case runs in the next case of the session.
  for (const Case& c :
       {Case{"only the upper jaw shown", kUpperArch, 0}, Case{"an upper tooth selected", kBothArch, 14}}) {
    SCOPED_TRACE(c.what);
    Build();
    manager.SetOperateStep(16);
    mover->InitFunctionBlock();
    mover->OpenFunctionBlock();
    manager.OpenFunctionBlcok(FB_GINGIVA);
    const auto before = Copy(GumOf(kLowerArch));
    const int moved = 36;
    vtkActor* movedActor = Tooth(FDIToToothID(moved))->GetToothActor();
    ASSERT_EQ(mover->SelectSingleTooth(movedActor), FDIToToothID(moved));
    mover->TranslateToothWithInputDistance(moved, TOOTH_MOVE_BUCCAL, "1.39");
    ASSERT_FALSE(SameMesh(before, GumOf(kLowerArch)));
    mover->SelectSingleTooth(movedActor);  // the same tooth again lets it go
    data.SetVisbleArch(c.shown);
    manager.OnArchVisible(c.shown);
    if (c.selectedFdi)
      ASSERT_EQ(mover->SelectSingleTooth(Tooth(FDIToToothID(c.selectedFdi))->GetToothActor()),
                FDIToToothID(c.selectedFdi));
    mover->UnDo();
    EXPECT_TRUE(SameMesh(before, GumOf(kLowerArch)));
    renderWindowManager.CloseCaseData();
    manager.CloseCaseData();
  }
}

// A drag regenerates nothing until the release, then once; moving teeth of
// both jaws regenerates both.
TEST_F(GingivaTest, DragRegeneratesAtTheReleaseAndBothJawsWhenBothMove) {
  Build();
  manager.OpenFunctionBlcok(FB_GINGIVA);
  ASSERT_TRUE(block->GetIsFBOpened());
  const auto before = std::array{Copy(GumOf(kUpperArch)), Copy(GumOf(kLowerArch))};
  data.GetMouthObject()->SetSelectedTooth(Tooth(26));
  data.GetMouthObject()->SetSelectedTeeth({26});
  Tooth(26)->GetCoordinateSystem()->GetTransform()->Translate(0, 0, 0.5);
  manager.MousePressMove(MOUSE_LEFT);  // a drag in progress
  block->OnTeethMove({26});
  EXPECT_TRUE(SameMesh(before[1], GumOf(kLowerArch)));
  manager.MouseRelease(MOUSE_LEFT);
  EXPECT_FALSE(SameMesh(before[1], GumOf(kLowerArch)));
  EXPECT_TRUE(SameMesh(before[0], GumOf(kUpperArch)));

  const auto moved = std::array{Copy(GumOf(kUpperArch)), Copy(GumOf(kLowerArch))};
  Tooth(8)->GetCoordinateSystem()->GetTransform()->Translate(0, 0, -0.5);
  Tooth(24)->GetCoordinateSystem()->GetTransform()->Translate(0, 0, 0.5);
  block->OnTeethMove({8, 24});
  EXPECT_FALSE(SameMesh(moved[0], GumOf(kUpperArch)));
  EXPECT_FALSE(SameMesh(moved[1], GumOf(kLowerArch)));
}

// The environment table: the same twice marks nothing, 0.001 marks only that
// tooth, 0.00005 nothing; undercut off gives no undercut mesh even after a
// run that made one; the block's two options give way to the object's.
TEST_F(GingivaTest, EnvironmentAdoptionMarksOnlyRealChanges) {
  Build();
  GingivaObject* gum = data.GetGingivaObject(kLowerArch);
  block->Update(kLowerArch, false);
  GumCreationEnvironment env = gum->GetGumCreationEnvironment();
  struct Row {
    const char* what;
    double shift;
    int expectChanged;  // the tooth marked, or -1 for none
  } rows[] = {{"same", 0.0, -1}, {"0.001", 0.001, 26}, {"0.00005", 0.00005, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    gum->SetGumCreationEnvironment(env);  // the baseline
    GumCreationEnvironment next = env;
    next.m_Origin[26] += CVector3d(row.shift, 0, 0);
    next.m_IsCreateUndercut = true;  // the block's option
    next.m_IsCreateShellGum = true;
    gum->SetGumCreationEnvironment(next);
    const GumCreationEnvironment& adopted = gum->GetGumCreationEnvironment();
    EXPECT_EQ(adopted.m_IsSomeToothChanged, row.expectChanged >= 0);
    for (ToothID id : GetToothIDsOfArch(kLowerArch))
      EXPECT_EQ(adopted.m_ToothChanged[id], id == row.expectChanged) << id;
    EXPECT_FALSE(adopted.m_IsCreateUndercut);
    EXPECT_FALSE(adopted.m_IsCreateShellGum);
  }
  gum->SetIsCreateUndercut(true);
  gum->SetGumCreationEnvironment(env);
  ASSERT_TRUE(gum->Update());
  ASSERT_NE(gum->GetUndercutsPolyData(), nullptr);
  EXPECT_GT(gum->GetUndercutsPolyData()->GetNumberOfPolys(), 0);
  gum->SetIsCreateUndercut(false);
  gum->SetGumCreationEnvironment(env);
  EXPECT_EQ(gum->GetUndercutsPolyData(), nullptr);
  ASSERT_TRUE(gum->Update());
  EXPECT_EQ(gum->GetUndercutsPolyData(), nullptr);
}

// The CTM files: read back with the same vertex count; a gum of 49 points is
// not written; an unwritable folder gives false and the other jaw is written.
TEST_F(GingivaTest, SaveGumToCtmWritesEachJawAndReportsFailure) {
  Build();
  block->Update(kBothArch, false);
  const std::string upper = folder() + "UserDataInfo/Initial_upper_gum.ctm";
  const std::string lower = folder() + "UserDataInfo/Initial_lower_gum.ctm";
  ASSERT_TRUE(block->SaveGumToCTMFie("Initial_upper_gum.ctm", "Initial_lower_gum.ctm"));
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    int vertices = 0, triangles = 0;
    ASSERT_TRUE(molvra::test::ReadCtmCounts(arch == kUpperArch ? upper : lower, vertices, triangles));
    EXPECT_EQ(vertices, GumOf(arch)->GetNumberOfPoints());
  }
  fs::remove(upper);
  fs::remove(lower);

  auto small = vtkSmartPointer<vtkPolyData>::New();  // 49 points
  small->DeepCopy(molvra::test::MakeGridSheet(6));
  ASSERT_EQ(small->GetNumberOfPoints(), 49);
  data.GetGingivaObject(kUpperArch)->SetGingivaPolyData(small);
  EXPECT_TRUE(block->SaveGumToCTMFie("Initial_upper_gum.ctm", "Initial_lower_gum.ctm"));
  EXPECT_FALSE(fs::exists(upper));
  EXPECT_TRUE(fs::exists(lower));

  // An unwritable name for the upper jaw (a folder in its way): false, the lower written.
  block->Update(kUpperArch, false);
  fs::remove(lower);
  fs::create_directories(upper);
  EXPECT_FALSE(block->SaveGumToCTMFie("Initial_upper_gum.ctm", "Initial_lower_gum.ctm"));
  EXPECT_TRUE(fs::is_regular_file(lower));
  EXPECT_FALSE(block->SaveGumToCTMFie("../Initial_upper_gum.ctm", "Initial_lower_gum.ctm"));
  EXPECT_FALSE(fs::exists(root + "/Initial_upper_gum.ctm"));

  // No case folder: refused, nothing written under the file system's root.
  data.SetWorkPath("");
  EXPECT_FALSE(block->SaveGumToCTMFie("Initial_upper_gum.ctm", "Initial_lower_gum.ctm"));
  EXPECT_FALSE(fs::exists("/UserDataInfo/Initial_lower_gum.ctm"));
}

// Ctrl+G writes the five debug files only with the developer setting;
// without it the key is not handled and no folder appears.
TEST_F(GingivaTest, CtrlGWritesDebugFilesOnlyWithTheDeveloperSetting) {
  Build();
  block->Update(kBothArch, false);
  interactor->SetKeyEventInformation(1, 0, 'g', 0, "g");
  EXPECT_FALSE(block->KeyPress());
  EXPECT_FALSE(fs::exists(folder() + "GumDebugTool"));
  block->SetDebugOutputEnabled(true);
  EXPECT_TRUE(block->KeyPress());
  for (const char* name :
       {"_GingivaLine1.asc", "_GingivaLine2.asc", "_GingivaBaseLine.asc", "_GingivaVerticalLines.asc", "_Gingiva.ply"})
    for (int arch : {0, 1})
      EXPECT_GT(fs::file_size(folder() + "GumDebugTool/" + std::to_string(arch) + name), 0u) << arch << name;
  interactor->SetKeyEventInformation(0, 0, 'g', 0, "g");  // no control key
  EXPECT_FALSE(block->KeyPress());
}

// The work folder named in Chinese and given in the local code page (GBK):
// the generation's log and the Ctrl+G files go into its debug folder.
TEST_F(GingivaTest, DebugFilesOfAWorkFolderNamedInChinese) {
  const std::string chinese = root + "/\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95/case_gum/";  // 工作目录
  molvra::test::SyntheticCaseOptions options;
  molvra::test::BuildSyntheticCase(data, chinese, "case_gum", options);
  data.SetVisbleArch(kBothArch);
  molvra::test::GbkLocalCodePage gbk;
  ASSERT_TRUE(gbk.Active());
  data.SetWorkPath(gbk.Local(chinese));
  block->SetDebugOutputEnabled(true);
  block->Update(kBothArch, false);
  interactor->SetKeyEventInformation(1, 0, 'g', 0, "g");
  EXPECT_TRUE(block->KeyPress());
  for (const char* name : {"_GingivaLine1.asc", "_Gingiva.ply"})
    for (int arch : {0, 1})
      EXPECT_TRUE(fs::is_regular_file(fs::u8path(chinese + "GumDebugTool/" + std::to_string(arch) + name)))
          << arch << name;
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(root)) top.push_back(entry.path().filename().u8string());
  EXPECT_EQ(top, (std::vector<std::string>{"\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95"}));
}

// Both gums with their teeth in the front view: pink gum and light teeth.
TEST_F(GingivaTest, ScreenshotOfBothGumsWithTheirTeeth) {
  Build();
  manager.OpenFunctionBlcok(FB_GINGIVA);
  vtkRenderer* renderer = renderWindowManager.GetRenderer();
  for (ToothID id = 1; id <= 32; ++id)
    if (Tooth(id)) {
      renderer->AddActor(Tooth(id)->GetToothActor());
      Tooth(id)->GetToothActor()->SetVisibility(true);
    }
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    ASSERT_TRUE(data.GetGingivaObject(arch)->GetGingivaActor()->GetVisibility());
    ASSERT_GT(GumOf(arch)->GetNumberOfPoints(), 50);
  }
  // The synthetic jaws share one place: lift the upper one (its teeth and
  // gum follow the jaw transform), then look at the front teeth, crowns up
  // and down, from the lips' side.
  data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchTransform()->Translate(0, 0, 16);
  data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchTransform()->Update();
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(0, 30, 8);
  camera->SetPosition(0, 200, 8);
  camera->SetViewUp(0, 0, 1);
  renderer->ResetCamera();
  camera->Zoom(1.4);
  window->Render();
  const vtkSmartPointer<vtkImageData> picture = molvra::test::SaveWindowPicture(window, "gingiva_both_jaws.png");
  // The picture shows gum (pink: red well above green and blue) and teeth
  // (light grey), both in a fair share of the view.
  vtkImageData* image = picture;
  int dims[3];
  image->GetDimensions(dims);
  int pink = 0, light = 0;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      if (p[0] > p[1] + 40 && p[0] > p[2] + 30) ++pink;
      if (p[0] > 150 && p[1] > 150 && p[2] > 150 && std::abs(p[0] - p[1]) < 30) ++light;
    }
  EXPECT_GT(pink, dims[0] * dims[1] / 50);
  EXPECT_GT(light, dims[0] * dims[1] / 100);
}

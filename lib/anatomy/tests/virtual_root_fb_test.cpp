#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkMath.h>
#include <vtkPoints.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "anatomy/GingivaFB.h"
#include "anatomy/VirtualRootFB.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MessageBoxInfo.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/Subject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "prepare/SeedObject.h"
#include "korvel/CVirtualRoot.h"
#include "movement/MoveToothFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"
#include "tests/support/WindowPicture.h"

namespace fs = std::filesystem;

namespace {

class VirtualRootFBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetSize(480, 360);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    for (AbstractFunctionBlock* b :
         std::initializer_list<AbstractFunctionBlock*>{block, new GingivaFB, new MoveToothFB}) {
      manager.RegisterGenerator(b);
      b->SetRenderWindowManager(&renderWindowManager);
      b->SetFunctionBlockManager(&manager);
      b->SetMolvraData(&data);
    }
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    root = molvra::test::MakeTempDir("virtual-root");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Build(std::vector<ToothID> teeth = {}) {
    molvra::test::SyntheticCaseOptions options;
    options.teeth = teeth;
    molvra::test::BuildSyntheticCase(data, root + "/case_root/", "case_root", options);
  }
  ToothObject* Tooth(ToothID id) { return data.GetMouthObject()->GetToothObject(id); }
  // One seed per listed tooth, as the segmentation leaves them: the tooth's
  // crown and frame axes; a listed tooth without an object gets a bare seed.
  void Seed(ArchType arch, const std::vector<ToothID>& ids) {
    SeedObject* seeds = data.GetSeedObject(arch);
    seeds->Clear();
    for (ToothID id : ids) {
      SeedInfo seed;
      seed.toothId = id;
      if (ToothObject* tooth = Tooth(id)) {
        seed.crown = tooth->GetCrownPolyData();
        seed.axis1 = tooth->GetCoordinateSystem()->GetAxis1();
        seed.axis2 = tooth->GetCoordinateSystem()->GetAxis2();
        seed.axis3 = tooth->GetCoordinateSystem()->GetAxis3();
      }
      seeds->AddSeed(seed);
    }
  }
  void OpenAt(OperateStep step) {
    manager.SetOperateStep(step);
    manager.OpenFunctionBlcok(FB_VIRTUAL_ROOT);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  VirtualRootFB* block = new VirtualRootFB;
  std::string root;
};

bool SameMesh(vtkPolyData* a, vtkPolyData* b) {
  if (!a || !b || a->GetNumberOfPoints() != b->GetNumberOfPoints() || a->GetNumberOfPolys() != b->GetNumberOfPolys())
    return false;
  for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i)
    if (CVector3d(a->GetPoint(i)) != CVector3d(b->GetPoint(i))) return false;
  return true;
}

vtkSmartPointer<vtkPolyData> DirectRun(const RootInfo& info, double s1, int toothId, bool smooth) {
  CVirtualRoot root;
  root.SetInputData(info.m_CrownPolyData);
  root.SetBoundaryLine(info.m_BoundaryPoints);
  root.SetDirection(info.m_Direction, info.m_Axes[1]);
  root.SetRootLength(2.0);
  root.SetRootScale(s1, 0.7);
  if (toothId >= 0) root.SetToothID(toothId);
  root.SetIsSmooth(smooth);
  root.Update();
  return root.GetOutputData();
}

// One crown in its own frame with given feature points, for the direction rules.
void ShapeTooth(ToothObject* tooth, const CVector3d& p0, const CVector3d& p1, const CVector3d& p2) {
  const auto plain = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 4);
  tooth->SetCrownPolyData(plain.crown);
  tooth->GetCoordinateSystem()->SetFrame(CVector3d(), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1));
  ToothFeatureObject* f = tooth->GetToothFeatureObject();
  const CVector3d points[3] = {p0, p1, p2};
  f->SetPoint(points);
  f->SetToothFACCDirection(CVector3d(0, 0, 1));
  f->SetToothEdgeDirection(CVector3d(1, 0, 0));
}

struct Recorder : Observer {
  void Update(const SubjectContent& content, void* payload) override {
    last = content;
    value = payload && *static_cast<bool*>(payload);
  }
  SubjectContent last{};
  bool value = false;
};

}  // namespace

// Canines take the anterior rule and the premolars next to them the
// posterior one; an anterior tooth whose point 0 is within 0.01 of point 1
// skips the plane intersections; the 45-degree correction is strict.
TEST_F(VirtualRootFBTest, RootDirectionTable) {
  const std::vector<ToothID> ids{3, 5, 6, 8, 11, 12, 21, 22, 27, 28};
  Build(ids);
  const CVector3d p0(0, 0, 5), p1(1, 3, 0), p2(1, -3, 0);
  for (ToothID id : ids) ShapeTooth(Tooth(id), p0, p1, p2);
  auto direction = [&](ToothID id) {
    RootInfo info;
    info.m_ToothID = id;
    info.m_CrownPolyData = Tooth(id)->GetCrownPolyData();
    info.m_Axes[2] = CVector3d(0, 0, 1);
    block->CreateVirtualRoot(info);
    return info.m_Direction;
  };
  const CVector3d anterior = direction(8), posterior = direction(3);
  ASSERT_GT((anterior - posterior).Length(), 0.05);
  for (ToothID id : {6, 11, 22, 27}) EXPECT_EQ(direction(id), anterior) << id;
  for (ToothID id : {5, 12, 21, 28}) EXPECT_EQ(direction(id), posterior) << id;

  // Point 0 within 0.01 of point 1: the direction is M - P0 as it is.
  ShapeTooth(Tooth(8), p0, p0 + CVector3d(0, 0.005, 0), CVector3d(0, -3, 0));
  const CVector3d m = (p0 + CVector3d(0, 0.005, 0) + CVector3d(0, -3, 0)) * 0.5;
  const CVector3d expected = (m - p0).UnitVector();
  EXPECT_NEAR((direction(8) - expected).Length(), 0.0, 1e-12);

  // The posterior rule's D = M - (crown box centre (0, 0.25, 2.5) + axis 3):
  // an angle to minus FACC that the angle service reports as exactly 45
  // keeps D, a larger one becomes minus FACC.
  const double s = 1.0 - std::ldexp(1.0, -52);
  for (double y : {s, 1.3}) {
    const CVector3d mid(0, 0.25 + y, 2.5);
    ShapeTooth(Tooth(3), p0, mid, mid);
    const CVector3d d = direction(3);
    if (y == s)
      EXPECT_NEAR((d - CVector3d(0, y, -1).UnitVector()).Length(), 0.0, 1e-12);
    else
      EXPECT_EQ(d, CVector3d(0, 0, -1));
  }
}

// The preview root of FDI 13 is a plain run with (0.6, 0.7); the confirmed
// root of FDI 16 one with (0.7, 0.7), its tooth number and smoothing; the
// threaded confirmation equals a serial run, and the frames follow the root.
TEST_F(VirtualRootFBTest, PreviewAndConfirmedRootsAndFrames) {
  std::vector<ToothID> teeth;
  for (ToothID id = 3; id <= 14; ++id)
    if (id != 9) teeth.push_back(id);  // 9 is missing: its seed gets no record
  Build(teeth);
  std::vector<ToothID> seeded = teeth;
  seeded.insert(seeded.begin() + 5, 9);
  Seed(kUpperArch, seeded);
  OpenAt(8);
  const auto& infos = block->GetRootInfos(kUpperArch);
  EXPECT_EQ(infos.count(9), 0u);
  ASSERT_EQ(infos.size(), teeth.size());
  const RootInfo& canine = infos.at(6);  // FDI 13
  EXPECT_TRUE(SameMesh(canine.m_RootPolyData, DirectRun(canine, 0.6, -1, false)));
  EXPECT_EQ(Tooth(6)->GetToothPolyData()->GetNumberOfPoints(), canine.m_RootPolyData->GetNumberOfPoints());

  std::map<ToothID, vtkSmartPointer<vtkPolyData>> serial;
  for (const auto& [id, info] : infos) serial[id] = VirtualRootFB::GenerateRoot(info, true);
  block->OnConfirm(kUpperArch);
  const RootInfo& molar = infos.at(3);  // FDI 16
  EXPECT_TRUE(SameMesh(molar.m_RootPolyData, DirectRun(molar, 0.7, 3, true)));
  for (const auto& [id, info] : infos) {
    EXPECT_TRUE(SameMesh(info.m_RootPolyData, serial[id])) << id;
    CVector3d origin, x, y, z;
    Tooth(id)->GetCoordinateSystem()->GetFrame(origin, x, y, z);
    EXPECT_NEAR((z - (-info.m_Direction)).Length(), 0.0, 1e-12) << id;
    EXPECT_EQ(origin, info.m_BasePoint);
  }
  // The seeds carry the new frames too.
  SeedObject* seeds = data.GetSeedObject(kUpperArch);
  for (int i = 0; i < seeds->GetSeedCount(); ++i) {
    const SeedInfo& seed = seeds->GetSeed(i);
    if (!infos.count(seed.toothId)) continue;
    EXPECT_NEAR((seed.axis3 - (-infos.at(seed.toothId).m_Direction)).Length(), 0.0, 1e-12) << seed.toothId;
  }
}

// In design the records of every tooth are built but no root is made: a
// confirmation changes nothing and the frames stay.
TEST_F(VirtualRootFBTest, DesignRecordsNeverDraggedAreNotConfirmed) {
  Build();
  const CVector3d axis = Tooth(4)->GetCoordinateSystem()->GetAxis3();
  vtkPolyData* mesh = Tooth(4)->GetToothPolyData();
  OpenAt(16);
  EXPECT_EQ(block->GetRootInfos(kUpperArch).size() + block->GetRootInfos(kLowerArch).size(), 24u);
  block->OnConfirm(kUpperArch);
  block->OnConfirm(kLowerArch);
  EXPECT_EQ(Tooth(4)->GetToothPolyData().GetPointer(), mesh);
  EXPECT_EQ(Tooth(4)->GetCoordinateSystem()->GetAxis3(), axis);
}

// The end of segmentation: saved, closed and loaded again, the teeth are the
// same; observers hear 17 with true; the states of the teeth are reported.
TEST_F(VirtualRootFBTest, EndOfSegmentationSavesNotifiesAndReports) {
  Build();
  ASSERT_TRUE(block->SaveCaseData());
  struct Kept {
    int points, type;
    CVector3d axis;
  };
  std::map<ToothID, Kept> before;
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (ToothObject* t = Tooth(id))
      before[id] = {static_cast<int>(t->GetToothPolyData()->GetNumberOfPoints()), t->GetToothType(),
                    t->GetCoordinateSystem()->GetAxis3()};
  data.CloseData();
  ASSERT_TRUE(data.LoadData());
  for (ToothID id : GetToothIDsOfArch(kBothArch)) {
    ASSERT_EQ(Tooth(id) != nullptr, before.count(id) == 1) << id;
    if (!Tooth(id)) continue;
    EXPECT_EQ(Tooth(id)->GetToothPolyData()->GetNumberOfPoints(), before[id].points) << id;
    EXPECT_EQ(Tooth(id)->GetToothType(), before[id].type) << id;
    EXPECT_NEAR((Tooth(id)->GetCoordinateSystem()->GetAxis3() - before[id].axis).Length(), 0.0, 1e-6) << id;
  }

  Recorder recorder;
  block->AddObserver(&recorder);
  block->FinshSplit();
  EXPECT_EQ(recorder.last, SC_SEGMENTATION_FINISHED);
  EXPECT_TRUE(recorder.value);
  block->RemoveObserver(&recorder);

  Tooth(5)->SetIsPullOut(true);
  TeethInfoForPullout states;
  block->GetToothStatus(kUpperArch, states);
  EXPECT_EQ(states[ToothIDToFDI(5)], 5);   // pulled out
  EXPECT_EQ(states[ToothIDToFDI(1)], 4);   // missing
  EXPECT_EQ(states[ToothIDToFDI(7)], 1);   // implant (type 2)
  EXPECT_EQ(states[ToothIDToFDI(11)], 2);  // crown (type 3)
  EXPECT_EQ(states[ToothIDToFDI(4)], 6);
}

// Closing in design when a case file cannot be written (a folder stands in
// its place, or the case folder is gone): the teeth keep their meshes, the
// log names the file and why, and observers get a note box naming the files.
TEST_F(VirtualRootFBTest, AClosingWhoseSaveFailsKeepsTheTeethAndSaysWhichFile) {
  struct Boxes : Observer {
    void Update(const SubjectContent& content, void* payload) override {
      if (content == SC_MESSAGE_BOX) shown.push_back(*static_cast<MessageBoxInfo*>(payload));
    }
    std::vector<MessageBoxInfo> shown;
  } boxes;
  block->AddObserver(&boxes);
  const std::string folder = root + "/case_root/";
  struct Row {
    const char* what;
    std::vector<std::string> blocked;  // folders put where these files go
    bool folderGone;
    std::vector<std::string> named;
    const char* reason;
  };
  const Row rows[] = {
      {"case file blocked", {"case_root.rtd"}, false, {"case_root.rtd"}, "directory"},
      {"reduced copy blocked", {"case_root.srtd"}, false, {"case_root.srtd"}, "directory"},
      {"case folder gone", {}, true, {"case_root.rtd", "case_root.srtd"}, "No such file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boxes.shown.clear();
    Build();
    data.SetLanguageType(1);
    for (const std::string& name : row.blocked) {
      fs::remove_all(folder + name);
      fs::create_directories(folder + name);
    }
    // An edit of the open case that only memory holds.
    vtkNew<vtkPolyData> edited;
    edited->DeepCopy(Tooth(4)->GetToothPolyData());
    Tooth(4)->SetToothPolyData(edited);
    OpenAt(16);
    if (row.folderGone) fs::remove_all(folder);
    testing::internal::CaptureStdout();
    manager.CloseFunctionBlock(FB_VIRTUAL_ROOT);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "note");
    for (const std::string& name : row.named) {
      EXPECT_NE(boxes.shown[0].text.find(name), std::string::npos) << boxes.shown[0].text;
      const std::size_t line = log.find("not saved in " + folder + name);
      ASSERT_NE(line, std::string::npos) << log;
      EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(row.reason), std::string::npos) << log;
    }
    EXPECT_TRUE(SameMesh(Tooth(4)->GetToothPolyData(), edited));
    fs::remove_all(folder);
    data.CloseData();
  }
  // A close whose files are written shows nothing.
  boxes.shown.clear();
  Build();
  OpenAt(16);
  manager.CloseFunctionBlock(FB_VIRTUAL_ROOT);
  EXPECT_TRUE(boxes.shown.empty());
  block->RemoveObserver(&boxes);
}

// Ctrl+R twice in design returns to blocks 7 and 11 as they were; below
// design it is not handled.
TEST_F(VirtualRootFBTest, CtrlRTwiceRestoresTheMoveAndGumBlocks) {
  Build();
  manager.SetOperateStep(16);
  struct Row {
    bool move, gum;
  } rows[] = {{true, true}, {true, false}, {false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.move << row.gum);
    if (row.move) manager.OpenFunctionBlcok(FB_MOVE_TOOTH);
    if (row.gum) manager.OpenFunctionBlcok(FB_GINGIVA);
    interactor->SetKeyEventInformation(1, 0, 'r', 0, "r");
    ASSERT_TRUE(block->KeyPress());
    EXPECT_TRUE(manager.IsOpenFunctionBlcok(FB_VIRTUAL_ROOT));
    EXPECT_FALSE(manager.IsOpenFunctionBlcok(FB_MOVE_TOOTH));
    EXPECT_FALSE(manager.IsOpenFunctionBlcok(FB_GINGIVA));
    interactor->SetKeyEventInformation(1, 0, 'R', 0, "R");
    ASSERT_TRUE(block->KeyPress());
    EXPECT_FALSE(manager.IsOpenFunctionBlcok(FB_VIRTUAL_ROOT));
    EXPECT_EQ(manager.IsOpenFunctionBlcok(FB_MOVE_TOOTH), row.move);
    EXPECT_EQ(manager.IsOpenFunctionBlcok(FB_GINGIVA), row.gum);
    manager.CloseFunctionBlock(FB_MOVE_TOOTH);
    manager.CloseFunctionBlock(FB_GINGIVA);
  }
  interactor->SetKeyEventInformation(0, 0, 'r', 0, "r");
  EXPECT_FALSE(block->KeyPress());
  manager.SetOperateStep(8);  // the wizard's root step drives the block itself
  interactor->SetKeyEventInformation(1, 0, 'r', 0, "r");
  EXPECT_FALSE(block->KeyPress());
  EXPECT_FALSE(manager.IsOpenFunctionBlcok(FB_VIRTUAL_ROOT));
}

namespace {

// Where a world point shows in the window.
std::array<int, 2> OnScreen(vtkRenderer* renderer, const double world[3]) {
  renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
  renderer->WorldToDisplay();
  const double* d = renderer->GetDisplayPoint();
  return {static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1]))};
}

std::array<int, 2> CentreOnScreen(vtkRenderer* renderer, vtkActor* actor) {
  double b[6];
  actor->GetBounds(b);
  const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  return OnScreen(renderer, c);
}

}  // namespace

// In design, under the virtual display: a click on a tooth shows its axis; a
// drag of the axis end makes its preview root at once; a release within 4 px
// on empty space hides the axis, 5 px or more keeps the selection; closing
// confirms only the dragged tooth and writes the case files. The picture
// shows the upper jaw's roots with the one axis (green) and its end (red).
TEST_F(VirtualRootFBTest, MouseSelectsDragsAndHidesTheAxisThenCloseConfirmsTheDraggedTooth) {
  Build();
  vtkRenderer* renderer = renderWindowManager.GetRenderer();
  for (ToothID id : GetToothIDsOfArch(kUpperArch))
    if (Tooth(id)) {
      renderer->AddActor(Tooth(id)->GetToothActor());
      Tooth(id)->GetToothActor()->SetVisibility(true);
    }
  vtkCamera* camera = renderer->GetActiveCamera();
  // From the lips, a little from below: the axes start on the facial side.
  camera->SetFocalPoint(0, 30, 0);
  camera->SetPosition(0, 200, -60);
  camera->SetViewUp(0, 0, 1);
  renderer->ResetCamera();
  manager.SetOperateStep(16);
  manager.OpenFunctionBlcok(FB_VIRTUAL_ROOT);
  window->Render();
  auto press = [&](std::array<int, 2> at) {
    interactor->SetEventInformation(at[0], at[1], 0, 0);
    manager.MousePress(MOUSE_LEFT);
  };
  auto release = [&](std::array<int, 2> at) {
    interactor->SetEventInformation(at[0], at[1], 0, 0);
    manager.MouseRelease(MOUSE_LEFT);
  };
  const auto tooth = CentreOnScreen(renderer, Tooth(8)->GetToothActor());
  press(tooth);
  release(tooth);
  ASSERT_EQ(block->GetSelectedTooth(), 8);
  ASSERT_TRUE(block->GetAxisHandle()->GetVisibility());

  // The axis runs inside the tooth: see through it, and reach the handle.
  Tooth(8)->GetToothActor()->GetProperty()->SetOpacity(0.35);
  Tooth(8)->GetToothActor()->PickableOff();
  window->Render();
  const auto handle = CentreOnScreen(renderer, block->GetAxisHandle());
  press(handle);
  const std::array<int, 2> dragged{handle[0] + 25, handle[1] + 10};
  interactor->SetEventInformation(dragged[0], dragged[1], 0, 0);
  EXPECT_TRUE(manager.MousePressMove(MOUSE_LEFT));
  const RootInfo& info = block->GetRootInfos(kUpperArch).at(8);
  EXPECT_TRUE(info.m_IsRootCreated);
  EXPECT_EQ(Tooth(8)->GetToothPolyData()->GetNumberOfPoints(), info.m_RootPolyData->GetNumberOfPoints());
  EXPECT_GT(info.m_RootPolyData->GetNumberOfPoints(), Tooth(8)->GetCrownPolyData()->GetNumberOfPoints());
  release(dragged);
  EXPECT_EQ(block->GetSelectedTooth(), 8);

  window->Render();
  const vtkSmartPointer<vtkImageData> picture = molvra::test::SaveWindowPicture(window, "virtual_root_upper_axis.png");
  int dims[3];
  picture->GetDimensions(dims);
  int red = 0, green = 0;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const auto* p = static_cast<unsigned char*>(picture->GetScalarPointer(x, y, 0));
      if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++red;
      if (p[1] > 120 && p[0] < 80 && p[2] < 80) ++green;
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(green, 10);

  struct Row {
    int pixels;
    ToothID selectedAfter;
  } rows[] = {{5, 8}, {4, -1}};
  const std::array<int, 2> empty{4, 4};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pixels);
    press(empty);
    release({empty[0] + row.pixels, empty[1]});
    EXPECT_EQ(block->GetSelectedTooth(), row.selectedAfter);
  }

  std::map<ToothID, vtkSmartPointer<vtkPolyData>> before;
  for (ToothID id : GetToothIDsOfArch(kBothArch))
    if (Tooth(id)) {
      before[id] = vtkSmartPointer<vtkPolyData>::New();
      before[id]->DeepCopy(Tooth(id)->GetToothPolyData());
    }
  manager.CloseFunctionBlock(FB_VIRTUAL_ROOT);
  for (const auto& [id, mesh] : before) EXPECT_EQ(SameMesh(Tooth(id)->GetToothPolyData(), mesh), id != 8) << id;
  int caseFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    caseFiles += entry.path().extension() == ".rtd" || entry.path().extension() == ".srtd";
  EXPECT_EQ(caseFiles, 2);
}

namespace {

vtkSmartPointer<vtkPoints> Ring(int n, double radius, double z) {
  auto ring = vtkSmartPointer<vtkPoints>::New();
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    ring->InsertNextPoint(radius * std::cos(a), radius * std::sin(a), z);
  }
  return ring;
}

// The lid of the ring at z: a fan of triangles about its centre.
vtkSmartPointer<vtkPolyData> Lid(vtkPoints* ring, double z) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->DeepCopy(ring);
  const vtkIdType centre = points->InsertNextPoint(0, 0, z);
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType n = ring->GetNumberOfPoints();
  for (vtkIdType k = 0; k < n; ++k) {
    const vtkIdType tri[3] = {k, (k + 1) % n, centre};
    polys->InsertNextCell(3, tri);
  }
  auto lid = vtkSmartPointer<vtkPolyData>::New();
  lid->SetPoints(points);
  lid->SetPolys(polys);
  return lid;
}

double Nearest(vtkPolyData* mesh, const double p[3]) {
  double best = 1e9;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
    best = std::min(best, std::sqrt(vtkMath::Distance2BetweenPoints(mesh->GetPoint(i), p)));
  return best;
}

}  // namespace

// A lid at z = 8 and a ruled wall from the ring at z = 0 up to it: one
// closed cup, the wall 20 by 1 quads of two triangles between each pair of
// pairs, smoothed on request.
TEST(RootSurfaceSampleTest, TheWallJoinsTheRowsAndTheMesh) {
  const int n = 12;
  vtkSmartPointer<vtkPoints> bottom = Ring(n, 5, 0), top = Ring(n, 5, 8);
  vtkSmartPointer<vtkPolyData> lid = Lid(top, 8);
  struct Row {
    const char* what;
    bool smooth;
  };
  vtkNew<vtkPolyData> plain;
  for (const Row& row : {Row{"plain", false}, Row{"smoothed", true}}) {
    SCOPED_TRACE(row.what);
    vtkNew<vtkPolyData> out;
    VirtualRootFB::GenerateRootSurfaceSample(lid, bottom, top, row.smooth, out);
    EXPECT_EQ(out->GetNumberOfPolys(), n + n * 20 * 2);
    for (vtkIdType c = 0; c < out->GetNumberOfCells(); ++c) ASSERT_EQ(out->GetCellType(c), VTK_TRIANGLE) << c;
    // The wall's border points and the lid's ring are merged: one point each.
    EXPECT_EQ(out->GetNumberOfPoints(), 1 + n * 21);
    double bounds[6];
    out->GetBounds(bounds);
    EXPECT_NEAR(bounds[4], 0, 0.3);
    EXPECT_NEAR(bounds[5], 8, 0.3);
    // The open rim stays in place, smoothed or not.
    for (vtkIdType k = 0; k < n; ++k) EXPECT_LT(Nearest(out, bottom->GetPoint(k)), row.smooth ? 0.05 : 1e-9) << k;
    if (!row.smooth) {
      for (vtkIdType k = 0; k < n; ++k) EXPECT_LT(Nearest(out, top->GetPoint(k)), 1e-9) << k;
      plain->DeepCopy(out);
    } else {
      double moved = 0;
      for (vtkIdType i = 0; i < out->GetNumberOfPoints(); ++i)
        moved = std::max(moved, Nearest(plain, out->GetPoint(i)));
      EXPECT_GT(moved, 0.1) << "smoothing moved nothing";
    }
  }
}

TEST(RootSurfaceSampleTest, RowsThatCannotPairUpLeaveTheOutput) {
  vtkSmartPointer<vtkPoints> ring = Ring(8, 5, 0);
  vtkSmartPointer<vtkPolyData> lid = Lid(Ring(8, 5, 8), 8);
  vtkNew<vtkPolyData> out;
  out->DeepCopy(lid);
  VirtualRootFB::GenerateRootSurfaceSample(lid, vtkSmartPointer<vtkPoints>::New(), ring, false, out);
  EXPECT_EQ(out->GetNumberOfPolys(), 8);
  VirtualRootFB::GenerateRootSurfaceSample(lid, ring, Ring(5, 5, 8), false, out);
  EXPECT_EQ(out->GetNumberOfPolys(), 8);
  VirtualRootFB::GenerateRootSurfaceSample(lid, ring, nullptr, false, out);
  EXPECT_EQ(out->GetNumberOfPolys(), 8);
}

// The key-point block in the 3-D view: Ctrl+E, the spheres on their teeth,
// drags over the tooth surface with real interactor events, and the
// lifecycle of the picker and the picture window.
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCellPicker.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkPolyData.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "KeyPointCase.h"
#include "ai/KeyPointFiles.h"
#include "core/CoordinateSystem.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/LocalCodePage.h"
#include "tests/support/TestOutput.h"

using namespace molvra::test;

namespace {

CVector3d Centre(vtkActor* actor) {
  double b[6];
  actor->GetBounds(b);
  return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
}

CVector3d WorldPosition(vtkActor* actor) {
  double world[3];
  actor->GetUserTransform()->TransformPoint(actor->GetPosition(), world);
  return CVector3d(world);
}

class KeyPointBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c.scene.data.SetVisbleArch(kBothArch);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = c.Mouth()->GetToothObject(id)) {
        c.scene.Show(tooth);
        tooth->GetToothActor()->VisibilityOn();
      }
    c.scene.manager.OpenFunctionBlcok(FB_AI_PROCESS);
  }
  ToothObject* Tooth(ToothID id) { return c.Mouth()->GetToothObject(id); }
  CVector3d ToothCentre(ToothID id) { return Centre(Tooth(id)->GetToothActor()); }
  // A labial view of the tooth: from outside its jaw, level.
  void LookAtFront(ToothID id, double scale) {
    const ArchType jaw = GetArchTypeOfTooth(id);
    CVector3d mean(0, 0, 0);
    int n = 0;
    for (ToothID other : GetToothIDsOfArch(jaw))
      if (Tooth(other)) mean = mean + ToothCentre(other), ++n;
    mean = mean / n;
    CVector3d from = ToothCentre(id) - mean;
    from[2] = 0;
    c.scene.LookAt(ToothCentre(id), from, CVector3d(0, 0, 1), scale);
  }
  // Where the tooth picker hits at a display position, in world coordinates.
  bool Hit(int x, int y, ToothID& id, CVector3d& world) {
    vtkCellPicker* picker = c.Mouth()->GetToothPicker();
    if (!picker->Pick(x, y, 0, c.scene.Renderer()) || !picker->GetActor()) return false;
    id = c.Mouth()->GetToothIdByActor(picker->GetActor());
    world = CVector3d(picker->GetPickPosition());
    return true;
  }
  // Key points of the tooth at the surface points seen at the given display
  // offsets from its centre, in the tooth's own frame.
  std::string ListOnSurface(ToothID id) {
    LookAtFront(id, 8);
    int x, y;
    c.scene.Display(ToothCentre(id), x, y);
    ToothID hit;
    CVector3d world;
    EXPECT_TRUE(Hit(x, y, hit, world));
    EXPECT_EQ(hit, id);
    vtkNew<vtkTransform> toLocal;
    toLocal->SetMatrix(Tooth(id)->GetToothActor()->GetUserMatrix());
    toLocal->Inverse();
    double local[3];
    toLocal->TransformPoint(world.Data(), local);
    return "{\"toothId\":" + std::to_string(ToothIDToFDI(id)) + ",\"points\":[[" + std::to_string(local[0]) + "," +
           std::to_string(local[1]) + "," + std::to_string(local[2]) + ",\"Mesio\"]]}";
  }
  void Apply(const std::string& list) {
    rapidjson::Document d;
    d.Parse(list.c_str());
    c.block->SetKeyPoints(d);
  }
  int Shown() {
    int shown = 0;
    for (const auto& [id, markers] : c.block->GetKeyPointActors())
      for (const auto& [type, actor] : markers) shown += actor->GetVisibility();
    return shown;
  }
  bool ShownOnly(ToothID first, ToothID last) {
    for (const auto& [id, markers] : c.block->GetKeyPointActors())
      for (const auto& [type, actor] : markers)
        if (actor->GetVisibility() != (id >= first && id <= last)) return false;
    return true;
  }

  KeyPointCase c;
};

TEST_F(KeyPointBlockTest, CtrlETogglesOnlyForControlAndTheLetterE) {
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), "{}");
  const struct {
    const char* key;
    bool ctrl;
    bool publish;
    bool acts;
  } rows[] = {
      {"E", true, false, true},  {"e", true, false, true},       {"E", false, false, false}, {"e", false, false, false},
      {"r", true, false, false}, {"Escape", true, false, false}, {"Ee", true, false, false}, {"e", true, true, false},
  };
  for (const auto& row : rows) {
    c.scene.data.SetIsPublish(row.publish);
    const bool before = c.block->GetIsKeyPointsVisible();
    PressKey(c.scene.interactor, row.key, Modifiers{row.ctrl});
    EXPECT_EQ(c.block->GetIsKeyPointsVisible(), row.acts ? !before : before) << row.key << row.ctrl << row.publish;
  }
  c.scene.data.SetIsPublish(false);
}

TEST_F(KeyPointBlockTest, CtrlEShowsTheStoredPointsAndStoresThemBackUnchanged) {
  const std::string stored = R"({"keyPoints":[{"toothId":11,"points":[[0.5,1.25,-2.0,"Mesio"],[1.0,0.0,3.0,"Lip"]]},)"
                             R"({"toothId":31,"points":[[-1.5,2.0,0.125,"DistantTongue"]]}]})";
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), stored);
  PressKey(c.scene.interactor, "e", Modifiers{true});
  ASSERT_EQ(c.block->GetKeyPointActors().size(), 2u);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(c.Mouth()->GetToothFeatureObject(24)->GetKeyPoints().at(DistantTongue), CVector3d(-1.5, 2, 0.125));
  PressKey(c.scene.interactor, "E", Modifiers{true});
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(c.StoredKeyPoints(), stored);

  // A damaged file shows nothing and stays as it is.
  c.block->OnFBExit();
  const std::string cut = stored.substr(0, stored.size() / 2);
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), cut);
  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_TRUE(c.block->GetKeyPoints().empty());
  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_EQ(c.StoredKeyPoints(), cut);

  // Holding none (the file names only a tooth the case lacks), hiding writes
  // nothing: the stored points stay.
  const std::string foreign = R"({"keyPoints":[{"toothId":18,"points":[[1.0,2.0,3.0,"Mesio"]]}]})";
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), foreign);
  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_TRUE(c.block->GetIsKeyPointsVisible());
  EXPECT_TRUE(c.block->GetKeyPoints().empty());
  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_FALSE(c.block->GetIsKeyPointsVisible());
  EXPECT_EQ(c.StoredKeyPoints(), foreign);
}

// A work folder named in Chinese, handed over in the local code page (GBK) as
// the program does on a Chinese system: Ctrl+E reads the stored points from
// that folder and stores them back there, and no folder named in GBK bytes
// appears beside it.
TEST_F(KeyPointBlockTest, CtrlEReadsAndStoresInAWorkFolderNamedInChinese) {
  GbkLocalCodePage gbk;
  ASSERT_TRUE(gbk.Active());
  const std::string parent = c.Path("named/");
  const std::string chinese = parent + "\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95/";  // 工作目录
  const std::string stored = R"({"keyPoints":[{"toothId":11,"points":[[0.5,1.25,-2.0,"Mesio"]]}]})";
  WriteFile(chinese + "UserDataInfo/KeyPoints.dat", stored);
  c.scene.data.SetWorkPath(gbk.Local(chinese));
  ASSERT_NE(c.scene.data.GetWorkPath(false), chinese);

  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_EQ(Shown(), 1);
  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(ReadBytes(chinese + "UserDataInfo/KeyPoints.dat"), stored);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(parent)))
    names.push_back(entry.path().filename().u8string());
  EXPECT_EQ(names, std::vector<std::string>{"\xE5\xB7\xA5\xE4\xBD\x9C\xE7\x9B\xAE\xE5\xBD\x95"});
}

TEST_F(KeyPointBlockTest, ASphereIsDraggedOnlyOverItsOwnTooth) {
  Apply("[" + ListOnSurface(8) + "]");
  LookAtFront(8, 8);
  c.block->SetVisibleKeyPoints(true);
  vtkActor* sphere = c.block->GetKeyPointActors().at(8).at(Mesio);
  const CVector3d start = CVector3d(sphere->GetPosition());
  const std::map<int, CVector3d> features = c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints();

  // A press on nothing selects nothing.
  EXPECT_FALSE(c.block->MousePress(MOUSE_LEFT));
  int x, y;
  c.scene.Display(WorldPosition(sphere), x, y);
  PressLeft(c.scene.interactor, x, y);

  // Over the neighbour: the sphere stays.
  int nx, ny;
  c.scene.Display(ToothCentre(9), nx, ny);
  ToothID hit;
  CVector3d world;
  ASSERT_TRUE(Hit(nx, ny, hit, world));
  ASSERT_EQ(hit, 9);
  MoveMouse(c.scene.interactor, nx, ny);
  EXPECT_EQ(CVector3d(sphere->GetPosition()), start);

  // Back on its tooth it follows the cursor, exactly under it (the view may
  // have turned while the press went to the camera).
  c.scene.Display(WorldPosition(sphere), x, y);
  x += 3;
  y += 2;
  ASSERT_TRUE(Hit(x, y, hit, world));
  ASSERT_EQ(hit, 8);
  MoveMouse(c.scene.interactor, x, y);
  EXPECT_LT((WorldPosition(sphere) - world).Length(), 1e-6);
  EXPECT_GT((CVector3d(sphere->GetPosition()) - start).Length(), 0.05);
  EXPECT_EQ(c.block->GetKeyPoints().at(8).at(Mesio), CVector3d(sphere->GetPosition()));
  EXPECT_EQ(c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints(), features);

  EXPECT_FALSE(c.block->MouseRelease(MOUSE_LEFT));
  EXPECT_EQ(c.Mouth()->GetToothFeatureObject(8)->GetKeyPoints().at(Mesio), CVector3d(sphere->GetPosition()));
  ReleaseLeft(c.scene.interactor, x, y);

  // Hidden, it cannot be picked.
  c.block->SetVisibleKeyPoints(false);
  c.scene.Display(WorldPosition(sphere), x, y);
  c.scene.Event(x, y);
  EXPECT_FALSE(c.block->MousePress(MOUSE_LEFT));

  // A later move of the tooth carries the sphere.
  const CVector3d before = WorldPosition(sphere);
  Tooth(8)->GetCoordinateSystem()->GetTransform()->Translate(0, 0, 1.5);
  EXPECT_LT((WorldPosition(sphere) - before - CVector3d(0, 0, 1.5)).Length(), 1e-9);
}

TEST_F(KeyPointBlockTest, VisibilityFollowsTheJawsShown) {
  Apply(R"([{"toothId":11,"points":[[0,0,0,"Mesio"]]},{"toothId":21,"points":[[0,0,0,"Lip"]]},)"
        R"({"toothId":31,"points":[[0,0,0,"Mesio"],[1,0,0,"Distant"]]}])");
  int renders = 0;
  vtkNew<vtkCallbackCommand> counter;
  counter->SetClientData(&renders);
  counter->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
  c.scene.window->AddObserver(vtkCommand::RenderEvent, counter);

  c.scene.data.SetVisbleArch(kUpperArch);
  c.block->SetVisibleKeyPoints(true);
  EXPECT_TRUE(ShownOnly(1, 16));
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(renders, 0);

  c.block->OnArchVisible(kLowerArch);  // key points switched off: nothing
  EXPECT_TRUE(ShownOnly(1, 16));
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), "{}");
  PressKey(c.scene.interactor, "e", Modifiers{true});
  c.block->OnArchVisible(kLowerArch);
  EXPECT_TRUE(ShownOnly(17, 32));
  EXPECT_EQ(Shown(), 2);
  c.block->OnArchVisible(kBothArch);
  EXPECT_EQ(Shown(), 4);
  c.block->OnArchVisible(kNoArch);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(KeyPointBlockTest, RequestingKeyPointsDropsTheMarkersButKeepsThePoints) {
  Apply(R"([{"toothId":11,"points":[[0,0,0,"Mesio"],[1,0,0,"Lip"]]}])");
  const int props = c.Props();
  c.block->RequestKeyPoints();
  EXPECT_EQ(c.Props(), props - 2);
  EXPECT_TRUE(c.block->GetKeyPointActors().empty());
  EXPECT_EQ(c.block->GetKeyPointPicker()->GetPickList()->GetNumberOfItems(), 0);
  EXPECT_EQ(c.block->GetKeyPoints().at(8).size(), 2u);
  EXPECT_EQ(c.messages.caseIds, std::vector<std::string>{"case_2600"});
}

TEST_F(KeyPointBlockTest, ThePictureWindowSurvivesExitButNotClose) {
  vtkRenderWindow* window = c.block->GetPictureRenderWindow();
  ASSERT_NE(window, nullptr);
  int size[2] = {window->GetSize()[0], window->GetSize()[1]};
  EXPECT_EQ(size[0], 224);
  EXPECT_EQ(size[1], 224);
  EXPECT_TRUE(window->GetOffScreenRendering());
  EXPECT_TRUE(std::filesystem::is_directory(c.Path("UserDataInfo")));
  c.block->OnFBExit();
  EXPECT_EQ(c.block->GetKeyPointPicker(), nullptr);
  c.block->OnFBOpen();
  EXPECT_EQ(c.block->GetPictureRenderWindow(), window);
  EXPECT_NE(c.block->GetKeyPointPicker(), nullptr);
  vtkNew<vtkRenderWindow> holder;  // keeps the address from being reused
  vtkSmartPointer<vtkRenderWindow> old = window;
  c.block->OnFBClose();
  EXPECT_EQ(c.block->GetPictureRenderWindow(), nullptr);
  c.block->OnFBOpen();
  EXPECT_NE(c.block->GetPictureRenderWindow(), old.Get());
}

// The worker's effects wait for the GUI thread: its event loop, or the next
// join, which runs them before the close clears the block.
TEST_F(KeyPointBlockTest, WorkOfTheWorkerRunsOnTheGuiThreadBeforeAClose) {
  int argc = 1;
  char name[] = "key_points";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  const std::string list = R"([{"toothId":11,"points":[[1.0,2.0,3.0,"Lip"]]}])";
  std::vector<std::thread::id> ranOn;
  const auto work = [&] {
    ranOn.push_back(std::this_thread::get_id());
    Apply(list);
    c.block->SaveKeyPointsToJsonFile(c.Path("UserDataInfo/KeyPoints.dat"));
  };
  c.block->HandOverFromWorker(work);
  EXPECT_TRUE(ranOn.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(c.block->GetKeyPointActors().size(), 1u);

  c.block->RequestKeyPoints();
  c.block->OnFBExit();
  std::filesystem::remove(c.Path("UserDataInfo/KeyPoints.dat"));
  c.block->HandOverFromWorker(work);
  c.scene.manager.CloseFunctionBlock(FB_AI_PROCESS);
  ASSERT_EQ(ranOn.size(), 2u);
  EXPECT_EQ(ranOn[1], std::this_thread::get_id());
  EXPECT_EQ(c.StoredKeyPoints(), R"({"keyPoints":[{"toothId":11,"points":[[1.0,2.0,3.0,"Lip"]]}]})");
  EXPECT_TRUE(c.block->GetKeyPoints().empty());
  EXPECT_TRUE(c.block->GetKeyPointActors().empty());
  QCoreApplication::processEvents();  // the queued call finds nothing left
  EXPECT_EQ(ranOn.size(), 2u);
}

// A block destroyed with work still handed over (the process ending while a
// run finishes) drops that work: the scene and the tables it would use may
// be gone already.
TEST_F(KeyPointBlockTest, WorkHandedOverIsDroppedWhenTheBlockIsDestroyed) {
  int argc = 1;
  char name[] = "key_points";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  bool ran = false;
  auto* block = new KeyPointBlock;
  block->HandOverFromWorker([&] { ran = true; });
  delete block;
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST_F(KeyPointBlockTest, MirroringTwiceGivesThePointsBack) {
  vtkNew<vtkPolyData> mesh;
  mesh->DeepCopy(Tooth(8)->GetToothPolyData());
  vtkNew<vtkPolyData> original;
  original->DeepCopy(mesh);
  c.block->MirrorPolyDataXOY(mesh.Get());
  double p[3], q[3];
  mesh->GetPoint(5, p);
  original->GetPoint(5, q);
  EXPECT_EQ(p[2], -q[2]);
  c.block->MirrorPolyDataXOY(mesh.Get());
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    mesh->GetPoint(i, p);
    original->GetPoint(i, q);
    ASSERT_EQ(CVector3d(p), CVector3d(q)) << i;
  }
}

TEST_F(KeyPointBlockTest, PictureOfTheShownSpheresOnBothJaws) {
  // Eight points per tooth at the crown's extremes along the frame's axes.
  std::string list = "[";
  for (ToothID id = 1; id <= 32; ++id) {
    if (!Tooth(id)) continue;
    const CoordinateSystem* frame = Tooth(id)->GetCoordinateSystem();
    const CVector3d o = frame->GetPoint(1), a = frame->GetAxis1(), b = frame->GetAxis2();
    const CVector3d directions[8] = {a, -a, b, -b, a + b, a - b, b - a, -a - b};
    vtkPolyData* mesh = Tooth(id)->GetToothPolyData();
    if (list.size() > 1) list += ",";
    list += "{\"toothId\":" + std::to_string(ToothIDToFDI(id)) + ",\"points\":[";
    for (int k = 1; k <= 8; ++k) {
      CVector3d best;
      double most = -1e9;
      for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
        const CVector3d p(mesh->GetPoint(i));
        const double along = (p - o).Dot(directions[k - 1]);
        if (along > most) most = along, best = p;
      }
      list += std::string(k > 1 ? "," : "") + "[" + std::to_string(best[0]) + "," + std::to_string(best[1]) + "," +
              std::to_string(best[2]) + ",\"" + keypoints::KeyPointName(k) + "\"]";
    }
    list += "]}";
  }
  Apply(list + "]");
  WriteFile(c.Path("UserDataInfo/KeyPoints.dat"), "{}");
  PressKey(c.scene.interactor, "e", Modifiers{true});
  EXPECT_EQ(Shown(), 8 * 24);
  LookAtFront(8, 30);
  c.scene.Renderer()->GetActiveCamera()->Elevation(35);
  c.scene.Renderer()->ResetCameraClippingRange();
  const std::string png = c.scene.Screenshot("key_points_both_jaws");

  // The picture shows spheres in their colours on both jaws: at the centres
  // of spheres in view, strongly coloured pixels (teeth and background are grey).
  vtkNew<vtkPNGReader> reader;
  reader->SetFileName(png.c_str());
  reader->Update();
  vtkImageData* image = reader->GetOutput();
  int coloured[2] = {0, 0};
  for (const auto& [id, markers] : c.block->GetKeyPointActors())
    for (const auto& [type, actor] : markers) {
      int x, y;
      c.scene.Display(WorldPosition(actor), x, y);
      if (x < 0 || x >= 640 || y < 0 || y >= 480) continue;
      const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      const int high = std::max({rgb[0], rgb[1], rgb[2]}), low = std::min({rgb[0], rgb[1], rgb[2]});
      if (high - low > 60) ++coloured[GetArchTypeOfTooth(id)];
    }
  EXPECT_GT(coloured[kUpperArch], 10);
  EXPECT_GT(coloured[kLowerArch], 10);
}

}  // namespace

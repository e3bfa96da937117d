// The eruption-cap block driven through the real interactor of an offscreen
// window: double clicks choose teeth and caps, the handle's parts scale,
// move and turn the selected cap, a release bakes and saves.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCell.h>
#include <vtkCellPicker.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkWindowToImageFilter.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "movement/AddSproutHatFB.h"
#include "anatomy/SproutHatObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "movement/MoveToothFB.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

// An open block of another type that records what the blocks report.
class Watcher : public AbstractFunctionBlock {
 public:
  Watcher() { m_type = FB_GRID; }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  void OnTeethMove(const std::vector<ToothID>& teeth) override { moves.push_back(teeth); }
  std::vector<std::vector<ToothID>> moves;
};

std::vector<ToothID> AllTeeth() {
  std::vector<ToothID> all;
  for (ToothID id = 1; id <= 32; ++id) all.push_back(id);
  return all;
}

double Angle(const CVector3d& a, const CVector3d& b) {
  return std::acos(std::max(-1.0, std::min(1.0, a.Dot(b) / (a.Length() * b.Length())))) * 180.0 / M_PI;
}

class SproutHatBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetOffScreenRendering(1);
    window->SetSize(640, 480);
    interactor->SetRenderWindow(window);
    view.Init(window);
    manager.RegisterGenerator(move = new MoveToothFB);
    manager.RegisterGenerator(block = new AddSproutHatFB);
    manager.RegisterGenerator(watcher = new Watcher);
    manager.SetRenderWindowManager(&view);
    manager.SetMolvraData(&data);
    manager.SetOperateStep(16);
    view.GetInteractorStyle()->SetFunctionBlockManager(&manager);
    root = MakeTempDir("sprout-hat-block");
    MovementCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id)
      if (id != 9) options.teeth.push_back(id);  // a gap at FDI 21
    BuildMovementCase(data, root, "case_caps", options);
    mouth = data.GetMouthObject();
    move->InitFunctionBlock();
    move->OpenFunctionBlock();
    watcher->OpenFunctionBlock();
    manager.OpenFunctionBlcok(FB_ADD_SPROUT_HAT);
    ASSERT_FALSE(move->GetIsFBOpened());
    ASSERT_NE(block->GetToothAxisObject(), nullptr);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  vtkRenderer* Scene() { return view.GetRenderer(); }
  vtkRenderer* Mask() { return view.GetMaskRenderer(); }
  ToothObject* Tooth(int fdi) { return mouth->GetToothObject(FDIToToothID(fdi)); }
  CoordinateSystem* Frame(int fdi) { return Tooth(fdi)->GetCoordinateSystem(); }
  CVector3d Origin(int fdi) { return Frame(fdi)->GetWorldPoint(ROTATE_CENTER_ORIGIN); }
  ToothObject* Cap(int fdi) { return data.GetSproutHatObject()->GetSproutHatTooth(FDIToToothID(fdi)); }

  // A parallel view along dir with up as screen up, `pixel` mm per pixel.
  void LookAlong(const CVector3d& focus, const CVector3d& dir, const CVector3d& up, double pixel) {
    vtkCamera* camera = Scene()->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(focus[0], focus[1], focus[2]);
    const CVector3d eye = focus - dir * 100.0;
    camera->SetPosition(eye[0], eye[1], eye[2]);
    camera->SetViewUp(up[0], up[1], up[2]);
    camera->SetParallelScale(pixel * 240.0);
    camera->SetClippingRange(1, 400);
    Mask()->SetActiveCamera(camera);
    block->GetToothAxisObject()->UpdateAxisVisibility();
    window->Render();
  }
  void Display(const CVector3d& world, int& x, int& y) {
    const double p[3] = {world[0], world[1], world[2]};
    WorldToDisplay(Scene(), p, x, y);
  }
  void DoubleClick(const CVector3d& world) {
    int x, y;
    Display(world, x, y);
    DoubleClickLeft(interactor, x, y);
  }
  bool Selected(int fdi) {
    double rgb[3];
    Tooth(fdi)->GetToothActor()->GetProperty()->GetColor(rgb);
    return std::abs(rgb[0] - 163.0 / 255) < 1e-9 && rgb[1] == 1.0 && rgb[2] == 1.0;
  }
  bool HandleShown() {
    for (const auto& [id, part] : block->GetToothAxisObject()->GetParts())
      if (id < AXIS_DISC_FIRST && part->GetVisibility()) return true;
    return false;
  }
  // A display point inside the part where a pick finds it.
  bool PartPoint(int part, int& x, int& y) {
    vtkActor* actor = block->GetToothAxisObject()->GetParts().at(part);
    if (!actor->GetVisibility()) return false;
    vtkPolyData* mesh = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
    vtkCellPicker* picker = block->GetToothAxisObject()->GetAxisPicker();
    vtkNew<vtkMatrix4x4> m;
    actor->GetMatrix(m);
    for (vtkIdType k = 0; k < mesh->GetNumberOfCells(); ++k) {
      double c[4] = {0, 0, 0, 1}, p[3], out[4];
      vtkCell* cell = mesh->GetCell(k);
      for (int i = 0; i < cell->GetNumberOfPoints(); ++i) {
        mesh->GetPoint(cell->GetPointId(i), p);
        for (int j = 0; j < 3; ++j) c[j] += p[j] / cell->GetNumberOfPoints();
      }
      m->MultiplyPoint(c, out);
      Display(CVector3d(out[0], out[1], out[2]), x, y);
      if (x < 5 || y < 5 || x > 635 || y > 475) continue;
      if (picker->Pick(x, y, 0, Mask()) && picker->GetActor() == actor) return true;
    }
    return false;
  }
  // A one-tooth cap of the position over the tooth, selected with its handle.
  ToothObject* CapOver(int fdi) {
    DoubleClick(Origin(fdi));
    block->AddSproutHat(fdi);
    return Cap(fdi);
  }
  std::string StateFile() { return mouth->GetPatientPath(true) + "UserDataInfo/EnvironmentStateBeforeClose.dat"; }
  // The points of the cap's tooth mesh where the view shows them.
  std::vector<CVector3d> WorldPoints(ToothObject* cap) {
    vtkNew<vtkMatrix4x4> m;
    cap->GetToothActor()->GetMatrix(m);
    std::vector<CVector3d> points;
    vtkPolyData* mesh = cap->GetToothPolyData();
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
      double p[4] = {0, 0, 0, 1}, out[4];
      mesh->GetPoint(i, p);
      m->MultiplyPoint(p, out);
      points.emplace_back(out[0], out[1], out[2]);
    }
    return points;
  }
  double Factor(ToothObject* cap, int axis) { return cap->GetScaleTransform()->GetMatrix()->GetElement(axis, axis); }

  // The caps read the shipped standard teeth; tests that write their own set
  // into the same folder wait until this test is done with it.
  StandardToothFolder m_standardTeeth{StandardToothFolder::Use::kShipped};
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager view;
  MolvraData data;
  FunctionBlockManager manager;
  MoveToothFB* move = nullptr;
  AddSproutHatFB* block = nullptr;
  Watcher* watcher = nullptr;
  MouthObject* mouth = nullptr;
  std::string root;
};

// FDI 11, 21 and 22 are ToothIDs 8, 9 and 10; 21 is missing.
TEST_F(SproutHatBlockTest, DoubleClicksChooseOneToothOrTwoWithAToothBetween) {
  const CVector3d middle = (Origin(11) + Origin(22)) * 0.5;
  LookAlong(middle, Frame(11)->GetWorldAxis2() * -1.0, Frame(11)->GetWorldAxis3(), 0.05);
  double before[3];
  Tooth(11)->GetToothActor()->GetProperty()->GetColor(before);

  DoubleClick(Origin(11));
  EXPECT_TRUE(Selected(11));
  DoubleClick(Origin(12));  // ToothIDs 8 and 7: neighbours, refused
  EXPECT_FALSE(Selected(12));
  DoubleClick(Origin(22));  // 8 and 10: accepted
  EXPECT_TRUE(Selected(22));
  DoubleClick(Origin(13));  // a third tooth: refused
  EXPECT_FALSE(Selected(13));
  DoubleClick(Origin(11));  // a selected tooth: deselected, its colour back
  EXPECT_FALSE(Selected(11));
  double after[3];
  Tooth(11)->GetToothActor()->GetProperty()->GetColor(after);
  EXPECT_EQ(std::vector<double>(after, after + 3), std::vector<double>(before, before + 3));
  DoubleClick(Origin(11));

  watcher->moves.clear();
  block->AddSproutHat(21);
  ToothObject* cap = Cap(21);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(data.GetSproutHatObject()->GetSproutHatBaseTooth(9), 9);
  EXPECT_EQ(watcher->moves, (std::vector<std::vector<ToothID>>{{10, 8}}));  // in selection order
  EXPECT_FALSE(Selected(11));
  EXPECT_FALSE(Selected(22));
  EXPECT_TRUE(HandleShown());
  std::vector<int> fdis;
  block->GetSproutHatVector(fdis);
  EXPECT_EQ(fdis, std::vector<int>{21});

  // Nothing is selected now: another position builds nothing.
  block->AddSproutHat(13);
  EXPECT_EQ(Cap(13), nullptr);
}

TEST_F(SproutHatBlockTest, DoubleClickingTheSelectedCapDeselectsItAndDeletingHidesTheHandle) {
  LookAlong(Origin(36), Frame(36)->GetWorldAxis2() * -1.0, Frame(36)->GetWorldAxis3(), 0.05);
  ToothObject* cap = CapOver(36);
  ASSERT_NE(cap, nullptr);
  std::vector<int> fdis;
  block->GetSproutHatVector(fdis);
  EXPECT_EQ(fdis, std::vector<int>{36});
  EXPECT_TRUE(HandleShown());

  DoubleClick(Origin(36));  // the cap lies over its tooth: the cap is picked
  EXPECT_FALSE(HandleShown());
  DoubleClick(Origin(36));
  EXPECT_TRUE(HandleShown());

  watcher->moves.clear();
  block->DeleteSproutHat(36);
  EXPECT_EQ(Cap(36), nullptr);
  EXPECT_FALSE(HandleShown());
  block->DeleteSproutHat(35);  // no cap there
  EXPECT_EQ(watcher->moves, (std::vector<std::vector<ToothID>>{AllTeeth(), AllTeeth()}));
}

// Scale drags on the arm of the cap's first axis, seen across it at 0.02 mm
// per pixel: the step is a quarter of the move along the axis, at least
// 0.01; moves of 1 mm or more, or none along the axis, change nothing.
TEST_F(SproutHatBlockTest, ScaleDragsStepTheFactorAndKeepItWithinHalfAndThree) {
  LookAlong(Origin(16), Frame(16)->GetWorldAxis2() * -1.0, Frame(16)->GetWorldAxis3(), 0.02);
  ToothObject* cap = CapOver(16);
  ASSERT_NE(cap, nullptr);
  LookAlong(Origin(16), Frame(16)->GetWorldAxis2() * -1.0, Frame(16)->GetWorldAxis3(), 0.02);
  int x, y;
  int part = AXIS_MOVE_1A;
  if (!PartPoint(part, x, y)) ASSERT_TRUE(PartPoint(part = AXIS_MOVE_1B, x, y));
  // The screen direction of the cap's first axis.
  int ox, oy, ax, ay;
  Display(Origin(16), ox, oy);
  Display(Origin(16) + cap->GetCoordinateSystem()->GetWorldAxis1() * 4.0, ax, ay);
  const int sx = ax > ox ? 1 : -1;
  ASSERT_GT(std::abs(ax - ox), 150);
  ASSERT_LT(std::abs(ay - oy), 2);

  PressLeft(interactor, x, y);
  struct Step {
    int pixels;        // along the axis
    int across;        // across it
    double factor;     // afterwards
    double setBefore;  // factor to start from, 0 for the current one
  };
  const Step steps[] = {
      {10, 0, 1.05, 0},      // 0.2 mm -> 0.05
      {1, 0, 1.06, 0},       // 0.02 mm -> the least step 0.01
      {60, 0, 1.06, 0},      // 1.2 mm: nothing
      {0, 7, 1.06, 0},       // nothing along the axis
      {20, 0, 3.05, 2.95},   // 0.1 past 3 ...
      {20, 0, 3.0, 0},       // ... then back to 3
      {-10, 0, 0.47, 0.52},  // 0.05 below 0.5 ...
      {-10, 0, 0.5, 0},      // ... then back to 0.5
  };
  for (const Step& step : steps) {
    if (step.setBefore > 0) {
      cap->GetScaleTransform()->Identity();
      cap->GetScaleTransform()->Scale(step.setBefore, 1.0, 1.0);
    }
    x += sx * step.pixels;
    y += step.across;
    MoveMouse(interactor, x, y);
    EXPECT_NEAR(Factor(cap, 0), step.factor, 1e-9) << step.pixels << " " << step.across;
    EXPECT_DOUBLE_EQ(Factor(cap, 1), 1.0);
  }
  // The release bakes the scale into the meshes: the cap looks the same.
  const std::vector<CVector3d> shown = WorldPoints(cap);
  ReleaseLeft(interactor, x, y);
  EXPECT_DOUBLE_EQ(Factor(cap, 0), 1.0);
  const std::vector<CVector3d> baked = WorldPoints(cap);
  ASSERT_EQ(baked.size(), shown.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < shown.size(); ++k) worst = std::max(worst, (baked[k] - shown[k]).Length());
  EXPECT_LT(worst, 1e-6);
}

// A turning drag turns the cap by one degree per event, however far the
// pointer goes, in the sense the pointer turns about the axis.
TEST_F(SproutHatBlockTest, TurningDragsTurnOneDegreePerEvent) {
  LookAlong(Origin(16), Frame(16)->GetWorldAxis2() * -1.0, Frame(16)->GetWorldAxis3(), 0.02);
  ToothObject* cap = CapOver(16);
  ASSERT_NE(cap, nullptr);
  const CVector3d axis = cap->GetCoordinateSystem()->GetWorldAxis1();
  LookAlong(Origin(16), axis * -1.0, Frame(16)->GetWorldAxis3(), 0.02);
  int x, y;
  ASSERT_TRUE(PartPoint(AXIS_ROTATE_1, x, y));
  const CVector3d before = cap->GetCoordinateSystem()->GetWorldAxis2();
  int cx, cy;
  Display(Origin(16), cx, cy);
  PressLeft(interactor, x, y);
  // Around the centre in small and large steps.
  const double start = std::atan2(y - cy, x - cx);
  const double radius = std::hypot(x - cx, y - cy);
  const double turns[] = {0.02, 0.3, 0.05, 0.6, 0.1};
  double at = start;
  for (double t : turns) {
    at += t;
    MoveMouse(interactor, cx + static_cast<int>(std::lround(radius * std::cos(at))),
              cy + static_cast<int>(std::lround(radius * std::sin(at))));
  }
  const CVector3d after = cap->GetCoordinateSystem()->GetWorldAxis2();
  EXPECT_NEAR(Angle(before, after), 5.0, 1e-6);
  // About the grabbed axis, which stays where it was.
  EXPECT_NEAR(Angle(axis, cap->GetCoordinateSystem()->GetWorldAxis1()), 0.0, 1e-6);
  ReleaseLeft(interactor, x, y);
}

// A release of a drag bakes the caps and saves; a release without a grabbed
// part does neither; an unwritable environment file keeps the moved cap.
TEST_F(SproutHatBlockTest, ReleasesBakeAndSaveAndAFailedSaveKeepsTheMove) {
  const CVector3d axis3 = Frame(16)->GetWorldAxis3();
  LookAlong(Origin(16), Frame(16)->GetWorldAxis2() * -1.0, axis3, 0.02);
  ToothObject* cap = CapOver(16);
  ASSERT_NE(cap, nullptr);
  LookAlong(Origin(16), axis3 * -1.0, Frame(16)->GetWorldAxis2(), 0.02);
  fs::remove(StateFile());

  // Nothing grabbed: the view's own drag.
  watcher->moves.clear();
  PressLeft(interactor, 5, 5);
  MoveMouse(interactor, 15, 9);
  ReleaseLeft(interactor, 15, 9);
  EXPECT_FALSE(fs::exists(StateFile()));
  EXPECT_TRUE(watcher->moves.empty());
  LookAlong(Origin(16), axis3 * -1.0, Frame(16)->GetWorldAxis2(), 0.02);  // the drag turned the view

  struct Row {
    const char* what;
    bool writable;
  };
  for (const Row& row : {Row{"a written file", true}, Row{"an unwritable file", false}}) {
    if (!row.writable) {
      // A file where the folder goes: the state file cannot even be opened.
      const fs::path folder = fs::path(StateFile()).parent_path();
      fs::rename(folder, folder.string() + ".aside");
      std::ofstream(folder.string()) << "not a folder";
    }
    int x, y;
    ASSERT_TRUE(PartPoint(AXIS_PLANE_3, x, y)) << row.what;
    double box[6];
    cap->GetToothActor()->GetBounds(box);
    watcher->moves.clear();
    PressLeft(interactor, x, y);
    MoveMouse(interactor, x + 25, y);
    MoveMouse(interactor, x + 50, y + 10);
    double moved[6];
    cap->GetToothActor()->GetBounds(moved);
    // 50 and 10 pixels of 0.02 mm in the plane across the third axis.
    EXPECT_NEAR(std::hypot(std::hypot(moved[0] - box[0], moved[2] - box[2]), moved[4] - box[4]), std::hypot(1.0, 0.2),
                1e-6)
        << row.what;
    ReleaseLeft(interactor, x + 50, y + 10);
    EXPECT_EQ(fs::is_regular_file(StateFile()), row.writable) << row.what;
    if (!row.writable) EXPECT_TRUE(fs::is_regular_file(fs::path(StateFile()).parent_path())) << row.what;
    EXPECT_EQ(watcher->moves, (std::vector<std::vector<ToothID>>{{FDIToToothID(16)}})) << row.what;
    // The cap stays where it was put, now over its tooth's own transform.
    double kept[6];
    cap->GetToothActor()->GetBounds(kept);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(kept[k], moved[k], 1e-6) << row.what << " " << k;
    EXPECT_TRUE(CCommonMethod::isMatrixEqual(cap->GetCoordinateSystem()->GetMatrix(), Frame(16)->GetMatrix()))
        << row.what;
  }
}

// Each opening makes a new handle; the old one's parts leave the view.
TEST_F(SproutHatBlockTest, ReopeningReplacesTheHandle) {
  const int parts = Mask()->GetActors()->GetNumberOfItems();
  manager.CloseFunctionBlock(FB_ADD_SPROUT_HAT);
  EXPECT_TRUE(move->GetIsFBOpened());
  manager.OpenFunctionBlcok(FB_ADD_SPROUT_HAT);
  EXPECT_FALSE(move->GetIsFBOpened());
  EXPECT_EQ(Mask()->GetActors()->GetNumberOfItems(), parts);
}

// A cap over the gap of FDI 21 with its handle, seen from the front (upper
// crowns downwards): the
// cap's colour where the gap was, the handle drawn over the view.
TEST_F(SproutHatBlockTest, ScreenshotOfACapOverAGapWithItsHandle) {
  const CVector3d middle = (Origin(11) + Origin(22)) * 0.5;
  LookAlong(middle, Frame(11)->GetWorldAxis2() * -1.0, Frame(11)->GetWorldAxis3() * -1.0, 0.04);
  DoubleClick(Origin(11));
  DoubleClick(Origin(22));
  block->AddSproutHat(21);
  ToothObject* cap = Cap(21);
  ASSERT_NE(cap, nullptr);
  cap->GetToothActor()->GetProperty()->SetColor(1.0, 0.55, 0.1);
  LookAlong(middle, Frame(11)->GetWorldAxis2() * -1.0, Frame(11)->GetWorldAxis3() * -1.0, 0.04);
  ASSERT_TRUE(HandleShown());
  const auto grab = [&] {
    window->Render();
    vtkNew<vtkWindowToImageFilter> filter;
    filter->SetInput(window);
    filter->ReadFrontBufferOff();
    filter->Update();
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->DeepCopy(filter->GetOutput());
    return image;
  };
  vtkSmartPointer<vtkImageData> with = grab();
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputData(with);
  writer->SetFileName((OutputDir() + "/sprout_hat_over_gap_with_handle.png").c_str());
  writer->Write();
  block->GetToothAxisObject()->HideAxis();
  vtkSmartPointer<vtkImageData> without = grab();

  // Below the handle's centre, inside the cap's crown.
  int x, y;
  Display(cap->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN) + Frame(11)->GetWorldAxis3() * 2.0, x, y);
  int orange = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const auto* p = static_cast<unsigned char*>(without->GetScalarPointer(x + dx, y + dy, 0));
      if (p[0] > p[2] + 60) ++orange;
    }
  EXPECT_GT(orange, 40) << "the gap does not show the cap";
  int changed = 0;
  for (int py = 0; py < 480; ++py)
    for (int px = 0; px < 640; ++px) {
      const auto* a = static_cast<unsigned char*>(with->GetScalarPointer(px, py, 0));
      const auto* b = static_cast<unsigned char*>(without->GetScalarPointer(px, py, 0));
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) ++changed;
    }
  EXPECT_GT(changed, 2000) << "the handle does not show";
}

}  // namespace

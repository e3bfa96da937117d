// The tooth block driven through the real interactor of an offscreen window:
// double clicks, handle drags with their read-outs, and arrow keys.
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkWindowToImageFilter.h>
#include <vtkCell.h>
#include <vtkMatrix4x4.h>
#include <vtkCommand.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkVectorText.h>

#include "core/CMvtkInteractorStyle.h"
#include "core/ToothAxisObject.h"
#include "movement/MoveToothRedoUndoObject.h"
#include "movement/tests/MovementFixture.h"
#include "tests/support/InteractorEvents.h"

namespace movement_test {
namespace {

using molvra::test::Modifiers;

class InputTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    renderWindowManager.GetInteractorStyle()->SetFunctionBlockManager(&manager);
    // Keys reach the blocks as the main window forwards them.
    keys->SetClientData(&manager);
    keys->SetCallback([](vtkObject*, unsigned long, void* manager, void*) {
      static_cast<FunctionBlockManager*>(manager)->KeyPress();
    });
    interactor->AddObserver(vtkCommand::KeyPressEvent, keys);
    Load();
  }

  vtkRenderer* Scene() { return renderWindowManager.GetRenderer(); }
  vtkRenderer* Mask() { return renderWindowManager.GetMaskRenderer(); }

  // A parallel view looking along dir with up as screen up, pixel size world
  // units per pixel, centred on focus; the mask layer shares the camera.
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
    // The handle shows the parts that suit the new view.
    block->UpdateAxisTransform();
    if (block->GetKeyToothId() != kNoTooth) block->GetToothAxisObject()->UpdateAxisVisibility();
    window->Render();
  }
  void Display(const CVector3d& world, int& x, int& y) {
    const double p[3] = {world[0], world[1], world[2]};
    molvra::test::WorldToDisplay(Scene(), p, x, y);
  }
  // A point inside one of the part's triangles, where the part is shown and
  // nothing of the handle covers it.
  CVector3d PartPoint(int part) {
    vtkActor* actor = block->GetToothAxisObject()->GetParts().at(part);
    vtkPolyData* mesh = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
    vtkCellPicker* picker = block->GetToothAxisObject()->GetAxisPicker();
    for (vtkIdType k = 0; k < mesh->GetNumberOfCells(); ++k) {
      const CVector3d p = CellPoint(actor, mesh, k);
      int x, y;
      Display(p, x, y);
      if (picker->Pick(x, y, 0, Mask()) && picker->GetActor() == actor) return p;
    }
    return CellPoint(actor, mesh, 0);
  }
  CVector3d CellPoint(vtkActor* actor, vtkPolyData* mesh, vtkIdType id) {
    double c[3] = {0, 0, 0}, p[3];
    vtkCell* cell = mesh->GetCell(id);
    for (int k = 0; k < cell->GetNumberOfPoints(); ++k) {
      mesh->GetPoint(cell->GetPointId(k), p);
      for (int i = 0; i < 3; ++i) c[i] += p[i] / cell->GetNumberOfPoints();
    }
    vtkNew<vtkMatrix4x4> m;
    actor->GetMatrix(m);
    double in[4] = {c[0], c[1], c[2], 1}, out[4];
    m->MultiplyPoint(in, out);
    return CVector3d(out[0], out[1], out[2]);
  }
  bool Shown(int part) { return block->GetToothAxisObject()->GetParts().at(part)->GetVisibility(); }
  // How far the read-out's drawing reaches right of its letters (the degree
  // sign is drawn apart from them), in the read-out's own units.
  double ReadOutBeyondLetters() {
    vtkDataSet* drawn = block->GetMoveValueActor()->GetMapper()->GetInput();
    block->GetMoveValueActor()->GetMapper()->Update();
    vtkNew<vtkVectorText> letters;
    letters->SetText(block->GetMoveValueText().c_str());
    letters->Update();
    return drawn->GetBounds()[1] - letters->GetOutput()->GetBounds()[1];
  }
  // Tooth 11 selected and seen side-on at `pixel` units a pixel, the left
  // button pressed at (x, y) on the arrow of its first axis that is shown.
  void PressFirstArrow(double pixel, int& x, int& y) {
    Select(11);
    LookAlong(Origin(11), Frame(11)->GetWorldAxis2(), Frame(11)->GetWorldAxis3(), pixel);
    Display(PartPoint(Shown(AXIS_MOVE_1A) ? AXIS_MOVE_1A : AXIS_MOVE_1B), x, y);
    molvra::test::PressLeft(interactor, x, y);
  }
  static int Snapshots() { return MoveToothRedoUndoObject::GetNextSequenceNumber(); }
  bool StateWritten() { return std::filesystem::exists(StateFile()); }
  void ForgetState() { std::filesystem::remove(StateFile()); }

  vtkNew<vtkCallbackCommand> keys;
};

double Angle(const CVector3d& a, const CVector3d& b) {
  return std::acos(std::max(-1.0, std::min(1.0, a.Dot(b) / (a.Length() * b.Length())))) * 180.0 / M_PI;
}

TEST_F(InputTest, DoubleClickSelectsAndCtrlAddsToTheGroup) {
  LookAlong(Origin(11), Frame(11)->GetWorldAxis2() * -1.0, Frame(11)->GetWorldAxis3(), 0.1);
  int x, y;
  Display(Origin(11), x, y);
  molvra::test::DoubleClickLeft(interactor, x, y);
  EXPECT_EQ(block->GetSelectedToothId(), FDIToToothID(11));
  molvra::test::DoubleClickLeft(interactor, x, y, Modifiers{true, false});
  Display(Origin(21), x, y);
  molvra::test::DoubleClickLeft(interactor, x, y, Modifiers{true, false});
  EXPECT_TRUE(block->GetIsGroupMove());
  EXPECT_EQ(block->GetGroupMoveIds(), (std::vector<ToothID>{FDIToToothID(11), FDIToToothID(21)}));

  // A click on empty space ends the group.
  molvra::test::PressLeft(interactor, 2, 2);
  molvra::test::ReleaseLeft(interactor, 2, 2);
  EXPECT_FALSE(block->GetIsGroupMove());
  EXPECT_TRUE(block->GetGroupMoveIds().empty());
}

TEST_F(InputTest, AClickOnEmptySpaceKeepsASingleSelection) {
  Select(11);
  LookAlong(Origin(11), Frame(11)->GetWorldAxis2() * -1.0, Frame(11)->GetWorldAxis3(), 0.1);
  molvra::test::PressLeft(interactor, 2, 2);
  molvra::test::ReleaseLeft(interactor, 2, 2);
  EXPECT_EQ(block->GetSelectedToothId(), FDIToToothID(11));
}

// Arrow part 0 seen side-on at 0.001 units a pixel: 1234 pixels are 1.234 units.
TEST_F(InputTest, ArrowDragShowsARulerAndTheDistance) {
  Select(11);
  const CVector3d a1 = Frame(11)->GetWorldAxis1(), a2 = Frame(11)->GetWorldAxis2(), a3 = Frame(11)->GetWorldAxis3();
  struct Row {
    int pixels;
    const char* text;
  };
  for (const Row& row : {Row{1234, "1.23mm"}, Row{-500, "-0.50mm"}}) {
    SCOPED_TRACE(row.text);
    LookAlong(Origin(11), a2, a3, 0.001);
    const int part = Shown(AXIS_MOVE_1A) ? AXIS_MOVE_1A : AXIS_MOVE_1B;
    ASSERT_TRUE(Shown(part));
    const CVector3d start = PartPoint(part);
    LookAlong(start, a2, a3, 0.001);
    const CVector3d before = Origin(11);
    int x, y;
    Display(start, x, y);
    const int snapshots = Snapshots();
    ForgetState();
    molvra::test::PressLeft(interactor, x, y);
    vtkActor* ruler = block->GetRulerActor();
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(ruler->GetVisibility());
    vtkDataSet* geometry = ruler->GetMapper()->GetInput();
    double low = 1e9, high = -1e9;
    for (vtkIdType k = 0; k < geometry->GetNumberOfPoints(); ++k) {
      const double* p = geometry->GetPoint(k);
      const double along = CVector3d(p[0], p[1], p[2]).Dot(a1);
      low = std::min(low, along);
      high = std::max(high, along);
    }
    EXPECT_NEAR(high - low, 16.0, 1e-4);  // points in single precision
    // Main line, cross line and 140 ticks, each a tube of 100 sides.
    EXPECT_EQ(ruler->GetMapper()->GetInput()->GetNumberOfPoints(), 142 * 200);

    for (int k = 1; k <= 10; ++k) molvra::test::MoveMouse(interactor, x + row.pixels * k / 10, y);
    const double moved = (Origin(11) - before).Dot(a1);
    EXPECT_NEAR(moved, row.pixels / 1000.0, 1e-3);
    EXPECT_NEAR((Origin(11) - before).Dot(a2), 0.0, 1e-9);
    EXPECT_EQ(block->GetMoveValueText(), row.text);
    EXPECT_NEAR(ReadOutBeyondLetters(), 0.0, 1e-6);  // no ring after "mm"
    double m[6];
    block->GetMoveMarkerActor()->GetBounds(m);
    const CVector3d marker((m[0] + m[1]) / 2, (m[2] + m[3]) / 2, (m[4] + m[5]) / 2);
    EXPECT_NEAR((marker - block->GetRulerOrigin()).Dot(a1), row.pixels / 1000.0, 1e-3);

    molvra::test::ReleaseLeft(interactor, x + row.pixels, y);
    EXPECT_FALSE(ruler->GetVisibility());
    EXPECT_FALSE(block->GetMoveMarkerActor()->GetVisibility());
    EXPECT_FALSE(block->GetMoveValueActor()->GetVisibility());
    EXPECT_EQ(Snapshots() - snapshots, 1);
    EXPECT_TRUE(StateWritten());
  }
}

// Closing takes the drag aids off the mask layer; the next opening builds a
// new ruler and read-out there, and the marker goes back. In the next case
// of the session the same drag draws all three again.
TEST_F(InputTest, TheDragAidsAreDrawnAfterAReopeningAndInTheNextCase) {
  vtkRenderer* mask = Mask();
  auto drag = [&] {
    int x, y;
    PressFirstArrow(0.01, x, y);
    for (int k = 1; k <= 5; ++k) molvra::test::MoveMouse(interactor, x + 10 * k, y);
    for (vtkProp* aid :
         {static_cast<vtkProp*>(block->GetRulerActor()), static_cast<vtkProp*>(block->GetMoveMarkerActor()),
          static_cast<vtkProp*>(block->GetMoveValueActor())}) {
      ASSERT_NE(aid, nullptr);
      EXPECT_TRUE(aid->GetVisibility());
      EXPECT_TRUE(mask->HasViewProp(aid));
    }
    molvra::test::ReleaseLeft(interactor, x + 50, y);
  };
  drag();
  vtkSmartPointer<vtkActor> ruler = block->GetRulerActor();
  vtkSmartPointer<vtkActor> marker = block->GetMoveMarkerActor();
  vtkSmartPointer<vtkFollower> readOut = block->GetMoveValueActor();
  manager.CloseFunctionBlock(FB_MOVE_TOOTH);
  for (vtkProp* aid : {static_cast<vtkProp*>(ruler), static_cast<vtkProp*>(marker), static_cast<vtkProp*>(readOut)})
    EXPECT_FALSE(mask->HasViewProp(aid));
  manager.OpenFunctionBlcok(FB_MOVE_TOOTH);
  EXPECT_EQ(block->GetRulerActor(), nullptr);
  EXPECT_EQ(block->GetMoveValueActor(), nullptr);
  {
    SCOPED_TRACE("reopened");
    drag();
  }
  EXPECT_NE(block->GetRulerActor(), ruler.Get());
  EXPECT_NE(block->GetMoveValueActor(), readOut.Get());
  NextCase();
  {
    SCOPED_TRACE("next case");
    drag();
  }
}

TEST_F(InputTest, PlaneDragStaysInThePlane) {
  Select(11);
  const CVector3d a2 = Frame(11)->GetWorldAxis2();
  LookAlong(Origin(11), a2 * -1.0, Frame(11)->GetWorldAxis3(), 0.01);
  ASSERT_TRUE(Shown(AXIS_PLANE_2));
  const CVector3d start = PartPoint(AXIS_PLANE_2);
  const CVector3d before = Origin(11);
  int x, y;
  Display(start, x, y);
  molvra::test::DragLeft(interactor, x, y, x + 40, y + 30, 5);
  EXPECT_GT((Origin(11) - before).Length(), 0.3);
  EXPECT_NEAR((Origin(11) - before).Dot(a2), 0.0, 1e-9);
  EXPECT_TRUE(block->GetMoveValueText().empty());
}

TEST_F(InputTest, RingDragTurnsOneDegreePerEvent) {
  Select(11);
  const CVector3d a1 = Frame(11)->GetWorldAxis1(), a2 = Frame(11)->GetWorldAxis2();
  LookAlong(Origin(11), a2, Frame(11)->GetWorldAxis3(), 0.05);
  ASSERT_TRUE(Shown(AXIS_ROTATE_2));
  const CVector3d start = PartPoint(AXIS_ROTATE_2);
  int x, y, cx, cy;
  Display(start, x, y);
  Display(Origin(11), cx, cy);
  molvra::test::PressLeft(interactor, x, y);
  ASSERT_NE(block->GetRulerActor(), nullptr);
  double b[6];
  block->GetRulerActor()->GetMapper()->GetInput()->GetBounds(b);
  EXPECT_NEAR(b[1], 14.0, 1e-3);  // radius 12 with a long tick at 90 degrees
  EXPECT_NEAR(b[5], 14.0, 1e-3);  // and at 0
  EXPECT_NEAR(b[2], -0.025, 1e-3);
  EXPECT_EQ(block->GetMoveValueText(), "0.00\u00B0");
  EXPECT_GT(ReadOutBeyondLetters(), 0.2);  // the ring of the degree sign
  double m[6];
  block->GetMoveMarkerActor()->GetMapper()->GetInput()->GetBounds(m);
  EXPECT_NEAR(m[1], 12.5 * std::sin(45 * 3.1416 / 180), 0.03);
  EXPECT_NEAR(m[5], 12.5 * std::cos(45 * 3.1416 / 180), 0.03);

  // Steps of different lengths around the centre: one degree each.
  const double radius[5] = {20, 80, 30, 150, 60};
  const double start_angle = std::atan2(y - cy, x - cx);
  for (int k = 0; k < 5; ++k) {
    const double t = start_angle + (k + 1) * 0.2;
    molvra::test::MoveMouse(interactor, cx + int(radius[k] * std::cos(t)), cy + int(radius[k] * std::sin(t)));
  }
  EXPECT_NEAR(Angle(Frame(11)->GetWorldAxis1(), a1), 5.0, 1e-6);
  EXPECT_NEAR(Angle(Frame(11)->GetWorldAxis2(), a2), 0.0, 1e-6);
  EXPECT_EQ(block->GetMoveValueText(), "5.00\u00B0");
  molvra::test::ReleaseLeft(interactor, cx, cy);
}

TEST_F(InputTest, ACentreSelectorMovesTheTurningPointAndDrawsNoAid) {
  Select(11);
  // From the crown's side down the long axis: the edge point's disc is in front.
  LookAlong(Origin(11), Frame(11)->GetWorldAxis3() * -1.0, Frame(11)->GetWorldAxis2(), 0.03);
  const int selector = 17;  // the edge-point disc facing the view
  ASSERT_TRUE(Shown(selector));
  int x, y;
  Display(PartPoint(selector), x, y);
  molvra::test::PressLeft(interactor, x, y);
  molvra::test::ReleaseLeft(interactor, x, y);
  EXPECT_EQ(block->GetRotateCenterType(), ROTATE_CENTER_EDGE);
  EXPECT_TRUE(block->GetRulerActor() == nullptr || !block->GetRulerActor()->GetVisibility());

  const CVector3d edge = Frame(11)->GetWorldPoint(ROTATE_CENTER_EDGE);
  const CVector3d origin = Origin(11);
  molvra::test::PressKey(interactor, "Up");  // a turn about the screen's right
  Frame(11)->UpdateTransform();
  EXPECT_NEAR((Frame(11)->GetWorldPoint(ROTATE_CENTER_EDGE) - edge).Length(), 0.0, 1e-9);
  EXPECT_GT((Origin(11) - origin).Length(), 1e-3);
}

TEST_F(InputTest, PressOnTheKeyToothIsClaimedAndTurningTheViewRecordsNothing) {
  Select(11);
  LookAlong(Origin(11), Frame(11)->GetWorldAxis2() * -1.0, Frame(11)->GetWorldAxis3(), 0.05);
  const std::vector<double> pose = Matrix(11);
  // On the crown beside the origin, between the handle's arms.
  int x, y;
  Display(Origin(11) + Frame(11)->GetWorldAxis1() * 1.5, x, y);
  const int snapshots = Snapshots();
  ForgetState();
  molvra::test::PressLeft(interactor, x, y);
  molvra::test::MoveMouse(interactor, x + 20, y + 5);
  molvra::test::ReleaseLeft(interactor, x + 20, y + 5);
  EXPECT_EQ(Matrix(11), pose);
  EXPECT_EQ(Snapshots(), snapshots);
  EXPECT_FALSE(StateWritten());
}

// The camera is rolled 30 degrees off the tooth's axes: keys act on the
// tooth's nearest axes, not on the screen's.
TEST_F(InputTest, ArrowKeysMoveAlongAndAboutTheToothsNearestAxes) {
  Select(11);
  const CVector3d a1 = Frame(11)->GetWorldAxis1(), a2 = Frame(11)->GetWorldAxis2(), a3 = Frame(11)->GetWorldAxis3();
  LookAlong(Origin(11), a2, a3, 0.05);
  Scene()->GetActiveCamera()->Roll(30);
  struct Row {
    const char* key;
    bool ctrl;
    CVector3d expected;  // translation, or rotation axis (one degree)
  };
  const Row rows[] = {
      {"Right", true, a1 * 0.1}, {"Left", true, a1 * -0.1},  {"Up", true, a3 * 0.1},   {"Down", true, a3 * -0.1},
      {"Right", false, a2},      {"Left", false, a2 * -1.0}, {"Up", false, a1 * -1.0}, {"Down", false, a1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + (row.ctrl ? "+Ctrl" : ""));
    const CVector3d before = Origin(11);
    const CVector3d axes[2] = {Frame(11)->GetWorldAxis1(), Frame(11)->GetWorldAxis3()};
    const int snapshots = Snapshots();
    molvra::test::PressKey(interactor, row.key, Modifiers{row.ctrl, false});
    EXPECT_EQ(Snapshots() - snapshots, 1);
    if (row.ctrl) {
      EXPECT_NEAR((Origin(11) - before - row.expected).Length(), 0.0, 1e-9);
    } else {
      vtkNew<vtkTransform> turn;
      turn->RotateWXYZ(1.0, row.expected[0], row.expected[1], row.expected[2]);
      for (int k = 0; k < 2; ++k) {
        double v[3] = {axes[k][0], axes[k][1], axes[k][2]};
        turn->TransformVector(v, v);
        const CVector3d now = k == 0 ? Frame(11)->GetWorldAxis1() : Frame(11)->GetWorldAxis3();
        EXPECT_NEAR((now - CVector3d(v[0], v[1], v[2])).Length(), 0.0, 1e-9);
      }
      EXPECT_NEAR((Origin(11) - before).Length(), 0.0, 1e-9);
    }
  }
}

// Keys that move a tooth and back leave a round-off in its matrix, which is
// no move for the plan's "Teeth haven't been moved yet!"; the smallest step a
// user can give is one.
TEST_F(InputTest, TheMovedFlagTakesARoundOffForUnmovedAndTheSmallestStepForMoved) {
  struct Key {
    const char* sym;
    bool ctrl;
  };
  struct Row {
    const char* what;
    const char* turnStep;   // degrees
    const char* shiftStep;  // mm
    std::vector<Key> keys;
    double residue;  // then added to the translation and to one rotation element
    bool moved;
  };
  const Row rows[] = {
      {"unmoved", "1", "0.1", {}, 0.0, false},
      {"a round-off of 1e-9", "1", "0.1", {}, 1e-9, false},
      {"turned down and up", "1", "0.1", {{"Down", false}, {"Up", false}}, 0.0, false},
      {"shifted left and right", "1", "0.1", {{"Left", true}, {"Right", true}}, 0.0, false},
      {"turned down and up, then a round-off", "1", "0.1", {{"Down", false}, {"Up", false}}, 1e-9, false},
      {"one key turn", "1", "0.1", {{"Up", false}}, 0.0, true},
      {"one key shift", "1", "0.1", {{"Up", true}}, 0.0, true},
      {"the smallest typed turn", "0.01", "0.1", {{"Up", false}}, 0.0, true},
      {"the smallest typed shift", "1", "0.01", {{"Up", true}}, 0.0, true},
  };
  Select(11);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Frame(11)->SetMatrix(nullptr);
    ASSERT_FALSE(block->GetToothMovedFlag(kUpperArch));
    block->SetToothSpiningStep(row.turnStep);
    block->SetToothTranslateStep(row.shiftStep);
    for (const Key& key : row.keys) molvra::test::PressKey(interactor, key.sym, Modifiers{key.ctrl, false});
    if (row.residue != 0.0) {
      vtkNew<vtkMatrix4x4> m;
      m->DeepCopy(Frame(11)->GetMatrix());
      for (int i = 0; i < 3; ++i) m->SetElement(i, 3, m->GetElement(i, 3) + row.residue);
      m->SetElement(0, 1, m->GetElement(0, 1) - row.residue);
      Frame(11)->SetMatrix(m);
    }
    EXPECT_EQ(block->GetToothMovedFlag(kUpperArch), row.moved);
    EXPECT_FALSE(block->GetToothMovedFlag(kLowerArch));
  }
  block->SetToothSpiningStep("1");
  block->SetToothTranslateStep("0.1");
}

TEST_F(InputTest, KeysThatDoNotMoveTheTooth) {
  Select(11);
  const std::vector<double> pose = Matrix(11);
  interactor->SetKeySym("a");
  EXPECT_FALSE(block->KeyPress());
  interactor->SetKeySym("Left");
  adjust->OpenFunctionBlock();
  EXPECT_FALSE(block->KeyPress());
  adjust->CloseFunctionBlock();

  Tooth(11)->SetLockState(true);
  const int snapshots = Snapshots();
  EXPECT_TRUE(block->KeyPress());
  EXPECT_EQ(Snapshots() - snapshots, 1);
  EXPECT_EQ(Matrix(11), pose);

  block->CloseFunctionBlock();
  EXPECT_FALSE(block->KeyPress());
}

TEST_F(InputTest, ClosestAxisRows) {
  Select(11);
  const CVector3d a1 = Frame(11)->GetWorldAxis1(), a3 = Frame(11)->GetWorldAxis3();
  const double nan = std::nan("");
  struct Row {
    CVector3d dir;
    int axis;
  };
  const Row rows[] = {{a1, 1},      {a1 * -2.0, -1},  {a3 + a1 * 0.5, 3},
                      {a1 + a3, 1}, {CVector3d(), 0}, {CVector3d(nan, 0, 0), 0}};
  for (const Row& row : rows) EXPECT_EQ(block->GetAxisClosestToDir(row.dir), row.axis);
}

}  // namespace
}  // namespace movement_test

namespace movement_test {
namespace {

// Mid-drag pictures: the grey ruler or protractor with the red marker and read-out.
class DragPictureTest : public InputTest {
 protected:
  // Red pixels, and pixels that change when the ruler (or protractor) is hidden.
  std::pair<int, int> Grab(const std::string& name) {
    const std::vector<unsigned char> shown = Pixels(name);
    block->GetRulerActor()->VisibilityOff();
    const std::vector<unsigned char> hidden = Pixels("");
    block->GetRulerActor()->VisibilityOn();
    int red = 0, ruler = 0;
    for (std::size_t k = 0; k < shown.size(); k += 3) {
      red += shown[k] > 150 && shown[k + 1] < 70 && shown[k + 2] < 70;
      ruler += std::abs(shown[k] - hidden[k]) + std::abs(shown[k + 1] - hidden[k + 1]) > 20;
    }
    return {red, ruler};
  }
  std::vector<unsigned char> Pixels(const std::string& name) {
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    vtkNew<vtkPNGWriter> png;
    png->SetFileName((molvra::test::OutputDir() + "/" + name).c_str());
    png->SetInputConnection(grab->GetOutputPort());
    if (!name.empty()) png->Write();
    vtkImageData* image = grab->GetOutput();
    auto* c = static_cast<unsigned char*>(image->GetScalarPointer());
    return std::vector<unsigned char>(c, c + image->GetNumberOfPoints() * 3);
  }
};

TEST_F(DragPictureTest, RulerAndProtractorMidDrag) {
  int x, y;
  PressFirstArrow(0.03, x, y);
  for (int k = 1; k <= 4; ++k) molvra::test::MoveMouse(interactor, x + 10 * k, y);
  const auto ruler = Grab("movement_ruler_drag.png");
  molvra::test::ReleaseLeft(interactor, x + 40, y);
  EXPECT_GT(ruler.first, 150);   // marker and read-out
  EXPECT_GT(ruler.second, 400);  // the ruler's line and ticks

  LookAlong(Origin(11), Frame(11)->GetWorldAxis2(), Frame(11)->GetWorldAxis3(), 0.08);
  Display(PartPoint(AXIS_ROTATE_2), x, y);
  molvra::test::PressLeft(interactor, x, y);
  int cx, cy;
  Display(Origin(11), cx, cy);
  const double start = std::atan2(y - cy, x - cx);
  for (int k = 1; k <= 10; ++k)
    molvra::test::MoveMouse(interactor, cx + int(100 * std::cos(start + 0.1 * k)),
                            cy + int(100 * std::sin(start + 0.1 * k)));
  const auto protractor = Grab("movement_protractor_drag.png");
  molvra::test::ReleaseLeft(interactor, cx, cy);
  EXPECT_GT(protractor.first, 100);
  EXPECT_GT(protractor.second, 400);
}

}  // namespace
}  // namespace movement_test

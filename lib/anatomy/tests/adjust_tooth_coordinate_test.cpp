/*
 * Drives the frame-adjustment block through a complete scene and checks that it turns and shifts a
 * tooth's frame while the tooth itself stays put. The fixture registers the movement block and the
 * adjustment block with one manager and adds two placed teeth. A test opens the movement block
 * first, because the adjustment block takes its selected tooth from there. Mouse input is made by
 * projecting world points to pixels, setting the event position and then calling the manager.
 * Results are read back from the tooth's frame, so expected axes and origins must be taken before
 * the action that changes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "movement/AdjustToothCoordinateFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothAxisObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "movement/MoveToothFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/LayerProps.h"
#include "tests/support/SyntheticFeatures.h"

namespace fs = std::filesystem;
using molvra::test::BlockScene;

namespace {

// Records notifications in order; entry i of both vectors belongs to the same call. The payload
// pointers are kept for comparison with null and must not be read later, as nothing here keeps
// their targets alive.
struct MoveNotifications : Observer {
  void Update(const SubjectContent& content, void* payload) override {
    contents.push_back(content);
    payloads.push_back(payload);
  }
  std::vector<SubjectContent> contents;
  std::vector<void*> payloads;
};

// Gives the expected result of a turn about an axis through the origin, by the right-hand rule:
// (1, 0, 0) turned 90 degrees about z gives (0, 1, 0). RotateWXYZ normalises the axis, so its
// length does not matter.
CVector3d Turned(const CVector3d& v, double degrees, const CVector3d& axis) {
  vtkNew<vtkTransform> r;
  r->RotateWXYZ(degrees, axis.Data());
  double out[3];
  r->TransformVector(v.Data(), out);
  return CVector3d(out);
}

class AdjustToothCoordinateTest : public ::testing::Test {
 protected:
  AdjustToothCoordinateTest() : scene("adjust") {
    move = scene.Register(new MoveToothFB);
    block = scene.Register(new AdjustToothCoordinateFB);
    scene.manager.SetOperateStep(16);
    AddTeeth();
  }

  // Teeth 11 and 41 of the case, moved in design.
  void AddTeeth() {
    // VTK transforms premultiply by default, so the translation acts on a point first and the 8
    // degree turn second: the tooth's origin lands near (1.27, -1.84, 0.5). Because the placement
    // is not the identity, tooth coordinates and world coordinates differ, and a mix-up of the two
    // shows.
    for (int fdi : {11, 41}) {
      const ToothID id = FDIToToothID(fdi);
      ToothObject* tooth = molvra::test::AddFeatureTooth(scene.data, id, molvra::test::MakeFeatureCrown(id));
      scene.Show(tooth);
      vtkNew<vtkTransform> placed;
      placed->RotateWXYZ(8, 0, 0, 1);
      placed->Translate(1, -2, 0.5);
      tooth->GetCoordinateSystem()->SetMatrix(placed->GetMatrix());
      tooth->GetCoordinateSystem()->UpdateTransform();
    }
    // Set again on each call, since a new case gets new tooth objects and the old pointer must not
    // be used after NextCase().
    upper = Tooth(FDIToToothID(11));
  }

  ToothObject* Tooth(ToothID id) { return scene.data.GetMouthObject()->GetToothObject(id); }
  // Opens with the movement block's selected tooth.
  void OpenWith(ToothObject* tooth) {
    // A null tooth is accepted only while the movement block has nothing selected; the comparison
    // then fails to differ and the tooth's actor is not asked for.
    scene.manager.OpenFunctionBlcok(FB_MOVE_TOOTH);
    if (move->GetSelectedTooth() != tooth) move->SelectSingleTooth(tooth->GetToothActor());
    scene.manager.OpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
  }
  CoordinateSystem* Frame() { return upper->GetCoordinateSystem(); }
  vtkLinearTransform* Placement() {
    // Null when the actor has no linear user transform, so World() and WorldDirection() need a
    // tooth that has been placed.
    return vtkLinearTransform::SafeDownCast(upper->GetToothActor()->GetUserTransform());
  }
  CVector3d World(const CVector3d& p) {
    double out[3];
    Placement()->TransformPoint(p.Data(), out);
    return CVector3d(out);
  }
  // For directions: TransformVector leaves out the translation that World() applies to points.
  CVector3d WorldDirection(const CVector3d& d) {
    double out[3];
    Placement()->TransformVector(d.Data(), out);
    return CVector3d(out);
  }
  // Looks down the frame's first axis at its origin.
  void LookAlongAxis1() {
    scene.LookAt(World(Frame()->GetPoint(ROTATE_CENTER_ORIGIN)), WorldDirection(Frame()->GetAxis1()),
                 WorldDirection(Frame()->GetAxis3()), 10.0);
    // The shown parts depend on the camera, so they are refreshed after the view is set and before
    // a part is pressed.
    block->GetAxisObject()->UpdateAxisVisibility();
  }
  // Presses the left button over a point of a handle part (in the part's frame).
  void PressOnPart(int part, const CVector3d& local) {
    // The local point goes through the part's own user transform to world, then to a pixel. The
    // event position must be set before the press, which picks at that place. An unknown part
    // number makes at() throw.
    vtkActor* actor = block->GetAxisObject()->GetParts().at(part);
    double world[3];
    vtkLinearTransform::SafeDownCast(actor->GetUserTransform())->TransformPoint(local.Data(), world);
    int x, y;
    scene.Display(CVector3d(world), x, y);
    scene.Event(x, y);
    scene.manager.MousePress(MOUSE_LEFT);
  }
  // One drag event from the angle to the next about the origin, on screen.
  void DragAbout(double fromDegrees, double toDegrees) {
    // Centre and axes are read anew for each drag because the one before has turned the frame.
    // Angle 0 lies on axis 2 and 90 on axis 3; at 30 degrees the point is 4.33 along axis 2 and
    // 2.5 along axis 3.
    const CVector3d c = World(Frame()->GetPoint(ROTATE_CENTER_ORIGIN));
    const CVector3d a2 = WorldDirection(Frame()->GetAxis2()), a3 = WorldDirection(Frame()->GetAxis3());
    auto at = [&](double d) { return c + (a2 * std::cos(d * M_PI / 180) + a3 * std::sin(d * M_PI / 180)) * 5.0; };
    int x, y;
    scene.Display(at(fromDegrees), x, y);
    scene.Event(x, y);
    scene.Display(at(toDegrees), x, y);
    // Two positions are set before the single move call, so the block sees the first as the
    // previous position and the second as the current one.
    scene.Event(x, y);
    scene.manager.MousePressMove(MOUSE_LEFT);
  }

  BlockScene scene;
  MoveToothFB* move = nullptr;
  AdjustToothCoordinateFB* block = nullptr;
  ToothObject* upper = nullptr;
};

TEST_F(AdjustToothCoordinateTest, ButtonsTurnByTenDegreesOrMoveByATenthWithoutMovingTheTooth) {
  // The type is what the block is told; axis and sign state separately which direction that must
  // mean. The rows run on one tooth without a reset, each starting from the frame the last one
  // left.
  struct Row {
    bool rotate;
    ToothCoordinateMoveType type;
    int axis;     // 0..2
    double sign;  // of the axis
  };
  const Row rows[] = {{true, TOOTH_COORDINATE_AXIS2_NEGATIVE, 1, -1},
                      {false, TOOTH_COORDINATE_AXIS3, 2, 1},
                      {true, TOOTH_COORDINATE_AXIS1, 0, 1},
                      {false, TOOTH_COORDINATE_AXIS1_NEGATIVE, 0, -1}};
  OpenWith(upper);
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    CVector3d origin, a[3];
    Frame()->GetFrame(origin, a[0], a[1], a[2]);
    vtkNew<vtkMatrix4x4> actor;
    // Copied because GetMatrix() hands out the actor's own matrix; a kept pointer would be
    // compared with itself at the end.
    actor->DeepCopy(upper->GetToothActor()->GetMatrix());
    // Modifying the mesh raises its modification time, so an equal time shows that the points were
    // not rewritten to follow the frame.
    const vtkMTimeType mesh = upper->GetToothPolyData()->GetMTime();
    // Ten degrees about the negated axis is minus ten about the axis itself. For a move, the last
    // row expects the origin at minus 0.1 along axis 1.
    const CVector3d axis = a[row.axis] * row.sign;
    if (row.rotate) {
      block->Rotate(row.type);
      EXPECT_EQ(Frame()->GetPoint(ROTATE_CENTER_ORIGIN), origin);
      for (int k = 0; k < 3; ++k) {
        const CVector3d now = k == 0 ? Frame()->GetAxis1() : (k == 1 ? Frame()->GetAxis2() : Frame()->GetAxis3());
        EXPECT_LT((now - Turned(a[k], 10.0, axis)).Length(), 1e-9) << k;
      }
    } else {
      block->Translate(row.type);
      EXPECT_LT((Frame()->GetPoint(ROTATE_CENTER_ORIGIN) - (origin + axis * 0.1)).Length(), 1e-12);
      EXPECT_EQ(Frame()->GetAxis1(), a[0]);
      // The frame as it is now is the tooth's angle reference: taking the
      // reference again finds the same angles.
      const CVector3d stored = upper->GetToothFeatureObject()->GetAngleReferenceDirection();
      double angles[3], deltas[3];
      move->CalculateToothAngles(upper->GetToothID(), true, angles, deltas, nullptr);
      EXPECT_LT((upper->GetToothFeatureObject()->GetAngleReferenceDirection() - stored).Length(), 1e-9);
    }
    EXPECT_TRUE(CCommonMethod::isMatrixEqual(actor, upper->GetToothActor()->GetMatrix()));
    EXPECT_EQ(upper->GetToothPolyData()->GetMTime(), mesh);
  }
}

TEST_F(AdjustToothCoordinateTest, ARingDragTurnsOneDegreePerEventClockwiseNegative) {
  OpenWith(upper);
  LookAlongAxis1();
  // A point at 45 degrees on a circle of radius 5 about (0, 1, 1) in the part's frame, roughly (0,
  // 4.54, 4.54).
  PressOnPart(AXIS_ROTATE_1, CVector3d(0, 1 + 5 * std::cos(M_PI / 4), 1 + 5 * std::sin(M_PI / 4)));
  ASSERT_EQ(block->GetPickedPart(), AXIS_ROTATE_1);
  struct Row {
    double from, to;
    double degrees;
  };
  // Axis 1 points at the viewer: counter-clockwise on the screen is positive.
  for (const Row& row : {Row{40, 30, -1}, Row{30, 20, -1}, Row{20, 35, 1}}) {
    SCOPED_TRACE(row.from);
    const CVector3d a1 = Frame()->GetAxis1(), a2 = Frame()->GetAxis2();
    DragAbout(row.from, row.to);
    EXPECT_LT((Frame()->GetAxis2() - Turned(a2, row.degrees, a1)).Length(), 1e-9);
  }
  scene.manager.MouseRelease(MOUSE_LEFT);
  EXPECT_EQ(block->GetPickedPart(), -1);
}

TEST_F(AdjustToothCoordinateTest, APlaneDragWithoutMotionChangesNothing) {
  OpenWith(upper);
  LookAlongAxis1();
  PressOnPart(AXIS_PLANE_1, CVector3d(0, 8.0 / 3, 8.0 / 3));
  ASSERT_EQ(block->GetPickedPart(), AXIS_PLANE_1);
  const CVector3d origin = Frame()->GetPoint(ROTATE_CENTER_ORIGIN);
  // The press was at another pixel than the origin. Setting the origin's pixel twice makes
  // previous and current position equal, so a drag measured from the press point would fail here
  // by shifting the frame.
  int x, y;
  scene.Display(World(origin), x, y);
  scene.Event(x, y);
  scene.Event(x, y);
  scene.manager.MousePressMove(MOUSE_LEFT);
  EXPECT_EQ(Frame()->GetPoint(ROTATE_CENTER_ORIGIN), origin);
  // A real move goes within the plane of axes 2 and 3.
  scene.Event(x + 12, y + 5);
  scene.manager.MousePressMove(MOUSE_LEFT);
  const CVector3d moved = Frame()->GetPoint(ROTATE_CENTER_ORIGIN) - origin;
  EXPECT_GT(moved.Length(), 0.1);
  // Axis 1 is the plane's normal, so a move within the plane has no part along it.
  EXPECT_LT(std::abs(moved.DotVector(Frame()->GetAxis1())), 1e-9);
}

// The handle is kept from case to case: in the second case of a session the
// selected tooth's frame handle is on the mask layer again.
TEST_F(AdjustToothCoordinateTest, TheHandleIsDrawnInTheNextCaseToo) {
  vtkRenderer* mask = scene.view.GetMaskRenderer();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first case" : "second case");
    if (round == 1) {
      // The fixture's constructor fills the first case only, so the teeth are added again, which
      // also renews the pointer to tooth 11.
      scene.NextCase();
      AddTeeth();
    }
    OpenWith(upper);
    ASSERT_EQ(block->GetSelectedToothID(), upper->GetToothID());
    LookAlongAxis1();
    const molvra::test::ShownParts parts = molvra::test::CountShownParts(block->GetAxisObject()->GetParts(), mask);
    // Without this check the next one would pass for a handle that shows nothing.
    EXPECT_GT(parts.shown, 0);
    EXPECT_EQ(parts.offTheLayer, 0);
    // Closed in this order because closing the adjustment block opens the movement block again,
    // which then has to be closed itself.
    scene.manager.CloseFunctionBlock(FB_ADJUST_TOOTH_COORDINATE);
    scene.manager.CloseFunctionBlock(FB_MOVE_TOOTH);
  }
}

TEST_F(AdjustToothCoordinateTest, DoubleClicksSelectAndDeselectAndEmptySpaceChangesNothing) {
  OpenWith(nullptr);
  ASSERT_EQ(block->GetSelectedToothID(), kNoTooth);
  scene.LookAt(World(Frame()->GetPoint(ROTATE_CENTER_ORIGIN)), CVector3d(0, 0, 1), CVector3d(0, -1, 0), 10.0);
  int x, y;
  scene.Display(World(upper->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN)), x, y);
  auto doubleClick = [&](int px, int py) {
    scene.Event(px, py);
    scene.manager.MouseDoublePress(MOUSE_LEFT);
  };
  // The pixel (5, 5) near the window's corner stands for empty space. It is tried with and without
  // a selection, since a miss must neither select nor deselect.
  doubleClick(5, 5);
  EXPECT_EQ(block->GetSelectedToothID(), kNoTooth);
  doubleClick(x, y);
  EXPECT_EQ(block->GetSelectedToothID(), upper->GetToothID());
  EXPECT_EQ(scene.data.GetMouthObject()->GetSelectedTooth(), upper);
  doubleClick(5, 5);
  EXPECT_EQ(block->GetSelectedToothID(), upper->GetToothID());
  doubleClick(x, y);
  EXPECT_EQ(block->GetSelectedToothID(), kNoTooth);
  EXPECT_EQ(scene.data.GetMouthObject()->GetSelectedTooth(), nullptr);
}

TEST_F(AdjustToothCoordinateTest, HidingTheSelectedToothsJawDropsTheSelectionShowingBothKeepsIt) {
  OpenWith(upper);
  scene.manager.OnArchVisible(kBothArch);
  EXPECT_EQ(block->GetSelectedToothID(), upper->GetToothID());
  scene.manager.OnArchVisible(kUpperArch);
  EXPECT_EQ(block->GetSelectedToothID(), upper->GetToothID());
  // Tooth 11 is in the upper jaw, so this is the call that hides it. It comes last because it ends
  // the selection the earlier checks need.
  scene.manager.OnArchVisible(kLowerArch);
  EXPECT_EQ(block->GetSelectedToothID(), kNoTooth);
}

TEST_F(AdjustToothCoordinateTest, OpeningTakesOverTheMovementBlockAndClosingHandsItBack) {
  MoveNotifications seen;
  scene.manager.OpenFunctionBlcok(FB_MOVE_TOOTH);
  // A group is ended when the frame adjustment opens.
  move->SelectGroupTeeth(upper->GetToothActor());
  ASSERT_TRUE(move->GetIsGroupMove());
  scene.manager.OpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
  EXPECT_TRUE(move->GetGroupMoveIds().empty());
  EXPECT_FALSE(move->GetIsGroupMove());
  scene.manager.CloseFunctionBlock(FB_ADJUST_TOOTH_COORDINATE);

  move->SelectSingleTooth(upper->GetToothActor());
  // Added after the tooth is selected, so that the selection's own notifications are not among
  // those checked below.
  move->AddObserver(&seen);
  scene.manager.OpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
  // Published while this block is open: notification 0 without a record
  // (the movement block's own closing clears its read-out the same way).
  ASSERT_FALSE(seen.contents.empty());
  for (size_t i = 0; i < seen.contents.size(); ++i) {
    EXPECT_EQ(seen.contents[i], SC_TOOTH_MOVE_INFO);
    EXPECT_EQ(seen.payloads[i], nullptr);
  }
  EXPECT_TRUE(move->GetIsOpenToothAdjustFBFlag());
  EXPECT_FALSE(move->GetIsFBOpened());
  EXPECT_EQ(block->GetSelectedToothID(), upper->GetToothID());
  ToothAxisObject* handle = block->GetAxisObject();
  ASSERT_NE(handle, nullptr);

  const std::string file = scene.folder + "UserDataInfo/EnvironmentStateBeforeClose.dat";
  std::error_code ec;
  // Removed first so that finding the file later proves the closing wrote it. The error code form
  // does not throw when there is no file.
  fs::remove(file, ec);
  scene.manager.CloseFunctionBlock(FB_ADJUST_TOOTH_COORDINATE);
  EXPECT_TRUE(move->GetIsFBOpened());
  EXPECT_FALSE(move->GetIsOpenToothAdjustFBFlag());
  EXPECT_EQ(block->GetSelectedToothID(), kNoTooth);
  EXPECT_TRUE(fs::exists(file));

  // One handle for the block's life: a second opening adds no parts.
  const int actors = scene.view.GetMaskRenderer()->GetActors()->GetNumberOfItems();
  scene.manager.OpenFunctionBlcok(FB_ADJUST_TOOTH_COORDINATE);
  EXPECT_EQ(block->GetAxisObject(), handle);
  EXPECT_EQ(scene.view.GetMaskRenderer()->GetActors()->GetNumberOfItems(), actors);
  // The observer lives on this function's stack while the block outlives it, so it has to be taken
  // off before returning.
  move->RemoveObserver(&seen);
}

TEST_F(AdjustToothCoordinateTest, ScreenshotOfTheFrameHandleOnATooth) {
  OpenWith(upper);
  Tooth(FDIToToothID(41))->GetToothActor()->VisibilityOff();
  // The view direction mixes the three axes, so none of them points straight at the camera.
  scene.LookAt(World(Frame()->GetPoint(ROTATE_CENTER_ORIGIN)),
               WorldDirection(Frame()->GetAxis2() * 2 + Frame()->GetAxis1() + Frame()->GetAxis3() * 0.7),
               WorldDirection(Frame()->GetAxis3()), 10.0);
  block->GetAxisObject()->UpdateAxisVisibility();
  const std::string path = scene.Screenshot("tooth_frame_handle");
  EXPECT_TRUE(fs::exists(path));
  // The selected tooth is drawn in the frame tool's cyan.
  double colour[3];
  upper->GetToothActor()->GetProperty()->GetColor(colour);
  EXPECT_NEAR(colour[0], 0.6392156862745098, 1e-12);
}

}  // namespace

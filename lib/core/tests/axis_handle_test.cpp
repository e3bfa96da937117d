/*
 * Checks the axis handles of a tooth, a jaw and the mouth: the shapes of their numbered parts,
 * where they are placed, which ones show for a view direction, and which part a picked actor is.
 * Part ids mean the same throughout: 0 to 5 are strips, two per arm, 6 to 8 triangles, 9 to 11
 * arcs, and the tooth handle adds discs 12 to 20, three for each of its points. The visibility
 * tests place the handle, aim the camera, call UpdateAxisVisibility and compare the visible ids.
 * Tests of shape, placement and picking can pass a null renderer.
 */
#include <cmath>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkCommand.h>
#include <vtkMatrix4x4.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkWindowToImageFilter.h>

#include "core/ArchAxisObject.h"
#include "core/CMToLocalXFM.h"
#include "core/CoordinateSystem.h"
#include "core/MouthAxisObject.h"
#include "core/ToothAxisObject.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"
#include "tests/support/VectorExpect.h"

namespace {

using molvra::test::ExpectNear;

// An unknown id throws from at(), while a part whose mapper is of another kind gives null.
vtkPolyData* PartMesh(const AxisObjectBase& handle, int id) {
  auto* mapper = vtkPolyDataMapper::SafeDownCast(handle.GetParts().at(id)->GetMapper());
  return mapper ? mapper->GetInput() : nullptr;
}

std::set<int> VisibleParts(const AxisObjectBase& handle) {
  std::set<int> visible;
  for (const auto& part : handle.GetParts())
    if (part.second->GetVisibility()) visible.insert(part.first);
  return visible;
}

// The focal point is the origin and the camera stands 50 times the direction behind it, so (0, -1,
// 0) puts it at (0, 50, 0). The direction need not have unit length.
void LookAlong(vtkRenderer* renderer, const CVector3d& direction) {
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition((-direction * 50.0).Data());
  // Any view-up not parallel to the direction.
  if (std::abs(direction.UnitVector()[1]) > 0.9)
    camera->SetViewUp(0, 0, 1);
  else
    camera->SetViewUp(0, 1, 0);
}

// Takes a point from the part's own coordinates to the world. The fourth coordinate stays 1 for
// the rotations and shifts used here, so it is dropped.
CVector3d Apply(vtkActor* actor, const CVector3d& p) {
  double in[4] = {p[0], p[1], p[2], 1}, out[4];
  actor->GetMatrix()->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

// Fills the caller's frame with the world axes and returns it, so its address can be passed on in
// the same call. The edge point lies 4 up and the root point 10 down along axis 3.
CoordinateSystem& UnitFrame(CoordinateSystem& cs) {
  cs.SetFrame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  cs.SetEdgePoint({0, 0, 4});
  cs.SetRootPoint({0, 0, -10});
  return cs;
}

// Renders of the renderer while f runs.
template <typename F>
int RendersDuring(vtkRenderer* renderer, F f) {
  int count = 0;
  auto counter = vtkSmartPointer<vtkCallbackCommand>::New();
  counter->SetClientData(&count);
  counter->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  // A renderer sends EndEvent once at the end of each of its renders, so the count covers this
  // renderer alone.
  const unsigned long tag = renderer->AddObserver(vtkCommand::EndEvent, counter);
  f();
  // The observer has to go before the function returns, since the callback writes through the
  // address of the local count.
  renderer->RemoveObserver(tag);
  return count;
}

// CreateAxis builds the handle's parts anew onto its renderer and picker;
// HideAxis hides every part and renders.
template <typename Handle>
void ExpectCreateAndHide(Handle& handle, vtkRenderer* renderer, std::size_t parts, int createRenders) {
  // Has to be a copy, because CreateAxis replaces the parts and the old actors are compared with
  // the new ones below.
  const auto before = handle.GetParts();
  EXPECT_EQ(RendersDuring(renderer, [&] { handle.CreateAxis(); }), createRenders);
  ASSERT_EQ(handle.GetParts().size(), parts);
  for (const auto& part : handle.GetParts()) {
    // A different actor under the same id shows that the part was rebuilt and not reused.
    EXPECT_NE(part.second, before.at(part.first)) << part.first;
    EXPECT_TRUE(renderer->GetActors()->IsItemPresent(part.second)) << part.first;
    EXPECT_TRUE(handle.GetAxisPicker()->GetPickList()->IsItemPresent(part.second)) << part.first;
  }
  EXPECT_TRUE(handle.GetAxisPicker()->GetPickFromList());
  // Parts may be hidden at this point; showing them all first makes sure that HideAxis has
  // something to hide.
  for (auto& part : handle.GetParts()) part.second->VisibilityOn();
  // One render for the whole handle, not one per part.
  EXPECT_EQ(RendersDuring(renderer, [&] { handle.HideAxis(); }), 1);
  EXPECT_TRUE(VisibleParts(handle).empty());
}

}  // namespace

TEST(AxisHandleTest, PartGeometryWithUnitSizeOne) {
  ToothAxisObject handle(nullptr);
  ASSERT_EQ(handle.GetParts().size(), 21u);
  double b[6];
  // Part 0 is a strip of the first arm: it runs from 2 to 7 along x and is 1 wide along z.
  PartMesh(handle, 0)->GetBounds(b);
  EXPECT_DOUBLE_EQ(b[0], 2.0);
  EXPECT_DOUBLE_EQ(b[1], 7.0);
  EXPECT_DOUBLE_EQ(b[5] - b[4], 1.0);
  // Part 5 belongs to the third arm, so the same 2 to 7 now lies along z.
  PartMesh(handle, 5)->GetBounds(b);
  EXPECT_DOUBLE_EQ(b[4], 2.0);
  EXPECT_DOUBLE_EQ(b[5], 7.0);
  // Triangle legs of length 2.
  PartMesh(handle, 8)->GetBounds(b);
  EXPECT_DOUBLE_EQ(b[1] - b[0], 2.0);
  EXPECT_DOUBLE_EQ(b[3] - b[2], 2.0);

  // Discs: radius 0.5 about (0.5, 0.5) of their plane, 73 points.
  for (int id : {12, 16, 20}) {
    vtkPolyData* disc = PartMesh(handle, id);
    // Stops the test here on a wrong count, so the loop below cannot read past the last point.
    ASSERT_EQ(disc->GetNumberOfPoints(), 73);
    for (vtkIdType i = 0; i < 73; ++i) {
      const CVector3d p(disc->GetPoint(i));
      // Ids 12, 16 and 20 give 0, 1 and 2, so the three chosen discs cover one plane each.
      const int plane = (id - 12) % 3;  // 0 yz, 1 xz, 2 xy
      const CVector3d centre = plane == 0   ? CVector3d(0, 0.5, 0.5)
                               : plane == 1 ? CVector3d(0.5, 0, 0.5)
                                            : CVector3d(0.5, 0.5, 0);
      EXPECT_NEAR((p - centre).Length(), 0.5, 1e-6) << id;
      EXPECT_EQ(p[plane], 0.0);
    }
  }

  // Arcs: 26 points between radius 4.5 and 5.5 about (1, 1), 15 to 75 degrees.
  for (int id : {9, 10, 11}) {
    vtkPolyData* arc = PartMesh(handle, id);
    ASSERT_EQ(arc->GetNumberOfPoints(), 26);
    const int zero = id - 9;  // the coordinate that is 0: x, y, z
    for (vtkIdType i = 0; i < 26; ++i) {
      const CVector3d p(arc->GetPoint(i));
      EXPECT_EQ(p[zero], 0.0);
      // Taking off (1, 1, 1) and then clearing the coordinate across the plane leaves the offset
      // from (1, 1) within the plane.
      CVector3d inPlane = p - CVector3d(1, 1, 1);
      inPlane[zero] = 0;
      const double r = inPlane.Length();
      // The first 13 points form the outer edge and the last 13 the inner one.
      EXPECT_NEAR(r, i < 13 ? 5.5 : 4.5, 1e-5) << id << " point " << i;
    }
  }
}

TEST(AxisHandleTest, ColoursAndOpacity) {
  ArchAxisObject handle(nullptr);
  // The jaw handle has the strips, triangles and arcs but no discs, hence 12 parts and not 21.
  ASSERT_EQ(handle.GetParts().size(), 12u);
  for (const auto& part : handle.GetParts()) EXPECT_DOUBLE_EQ(part.second->GetProperty()->GetOpacity(), 0.5);
  EXPECT_EQ(handle.GetUnitSize(), 3.0);
  double b[6];
  PartMesh(handle, 1)->GetBounds(b);
  // The arm ends at 7 for unit size 1, so at unit size 3 it ends at 7 * 3 = 21.
  EXPECT_DOUBLE_EQ(b[1], 21.0);
}

TEST(AxisHandleTest, PickedPartOfForeignActorIsMinusOne) {
  ToothAxisObject tooth(nullptr);
  ArchAxisObject arch(nullptr);
  auto scene = vtkSmartPointer<vtkActor>::New();
  EXPECT_EQ(tooth.GetPickedPart(scene), -1);
  // Id 3 exists in both handles, so the match has to be made on the actor and not on the number.
  EXPECT_EQ(tooth.GetPickedPart(arch.GetParts().at(3)), -1);
  EXPECT_EQ(tooth.GetPickedPart(nullptr), -1);
  EXPECT_EQ(tooth.GetPickedPart(tooth.GetParts().at(17)), 17);
  EXPECT_EQ(tooth.GetAxisPicker()->GetPickList()->GetNumberOfItems(), 21);
  EXPECT_TRUE(tooth.GetAxisPicker()->GetPickFromList());
}

TEST(AxisHandleTest, ToothHandleVisibilityFollowsTheView) {
  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  ToothAxisObject handle(renderer);
  EXPECT_TRUE(VisibleParts(handle).empty());
  CoordinateSystem cs;
  // Point 1 is the chosen one, which is why disc 12 alone remains when the part switch is off.
  handle.UpdateAxisTransform(&UnitFrame(cs), 1, nullptr);

  // One view with the two switches and the part ids expected to show. The switch adds the discs of
  // the other two points, here 15 and 18 beside 12, and the adjust mode adds strip 0 of the arm
  // that points along the view. Looking from either end of an axis gives the same parts.
  struct Case {
    const char* what;
    CVector3d view;
    bool partSwitch, adjustMode;
    std::set<int> visible;
  };
  // Along axis 1: no strip of arm 1, strips 2 and 4 (line angle ties go to
  // the second strip), the yz triangle and arc, the yz discs.
  const Case cases[] = {
      {"along axis 1", {-1, 0, 0}, true, false, {2, 4, 6, 9, 12, 15, 18}},
      {"along axis 1, part switch off", {1, 0, 0}, false, false, {2, 4, 6, 9, 12}},
      {"along axis 1, adjust mode", {-1, 0, 0}, true, true, {0, 2, 4, 6, 9, 12, 15, 18}},
      {"along axis 2", {0, -1, 0}, true, false, {0, 5, 7, 10, 13, 16, 19}},
      {"along axis 3", {0, 0, -1}, true, false, {1, 3, 8, 11, 14, 17, 20}},
      {"20 degrees off axis 1", CVector3d(-1, 0.3, 0.1), true, false, {2, 4, 6, 9, 12, 15, 18}},
  };
  for (const Case& c : cases) {
    // Clears what the case before left visible, since an update does not reset every part for
    // every view.
    for (const auto& part : handle.GetParts()) part.second->VisibilityOff();
    handle.SetPartSwitchEnable(c.partSwitch);
    handle.SetAdjustCoordinateMode(c.adjustMode);
    LookAlong(renderer, c.view);
    handle.UpdateAxisVisibility();
    EXPECT_EQ(VisibleParts(handle), c.visible) << c.what;
  }
}

TEST(AxisHandleTest, ObliqueViewOnlyRechoosesOneStripPerArm) {
  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  ToothAxisObject handle(renderer);
  CoordinateSystem cs;
  handle.UpdateAxisTransform(&UnitFrame(cs), 1, nullptr);
  LookAlong(renderer, {0, -1, 0});
  handle.UpdateAxisVisibility();
  const std::set<int> before = VisibleParts(handle);
  // About 55 degrees from every axis: nothing lies along the view.
  LookAlong(renderer, {1, 1.1, 0.9});
  handle.UpdateAxisVisibility();
  std::set<int> after = VisibleParts(handle);
  std::set<int> plateBefore, plateAfter;
  // Ids from 6 up are triangles, arcs and discs; these must stay as the earlier view left them.
  for (int id : before)
    if (id >= 6) plateBefore.insert(id);
  for (int id : after)
    if (id >= 6) plateAfter.insert(id);
  EXPECT_EQ(plateAfter, plateBefore);
  // Arm 0 owns strips 0 and 1, arm 1 strips 2 and 3, arm 2 strips 4 and 5; exactly one of each
  // pair may show.
  for (int arm = 0; arm < 3; ++arm) EXPECT_EQ(after.count(2 * arm) + after.count(2 * arm + 1), 1u) << "arm " << arm;
}

TEST(AxisHandleTest, ToothHandlePlacement) {
  CoordinateSystem cs;
  // Axis 1 points along world y and axis 2 along minus x, so a mix-up of local and world axes
  // changes the results below.
  cs.SetFrame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  cs.SetEdgePoint({1, 2, 8});
  cs.SetRootPoint({1, 2, -9});
  ToothAxisObject handle(nullptr);

  // Without placement: the arms stand on the chosen point in the tooth frame.
  handle.UpdateAxisTransform(&cs, 2, nullptr);
  EXPECT_EQ(handle.GetPointKind(), 2);
  // Point 2 is the edge point (1, 2, 8). Two units along axis 1 are (0, 2, 0) in the world, which
  // gives (1, 4, 8).
  ExpectNear(Apply(handle.GetParts().at(0), {2, 0, 0}), CVector3d(1, 2, 8) + CVector3d(0, 2, 0), 1e-12);
  ExpectNear(Apply(handle.GetParts().at(15), {0, 0, 0}), {1, 2, 8}, 1e-12);
  // Discs stay on their own points whichever point is chosen: 12 on the frame's origin, 15 on the
  // edge point, 20 on the root point.
  ExpectNear(Apply(handle.GetParts().at(12), {0, 0, 0}), {1, 2, 3}, 1e-12);
  ExpectNear(Apply(handle.GetParts().at(20), {0, 0, 0}), {1, 2, -9}, 1e-12);

  // With the tooth actor's placement: everything is carried along after.
  auto placement = vtkSmartPointer<vtkTransform>::New();
  placement->Translate(0, 0, 100);
  handle.UpdateAxisTransform(&cs, 1, placement);
  // Point 1 is the origin (1, 2, 3); adding (0, 2, 0) along axis 1 and the placement's 100 in z
  // gives (1, 4, 103).
  ExpectNear(Apply(handle.GetParts().at(0), {2, 0, 0}), {1, 4, 103}, 1e-12);
  auto pose = vtkSmartPointer<vtkTransform>::New();
  handle.GetPartTransform(pose);
  double p[3] = {0, 0, 0};
  pose->TransformPoint(p, p);
  ExpectNear(CVector3d(p), {1, 2, 103}, 1e-12);

  auto more = vtkSmartPointer<vtkTransform>::New();
  more->Translate(5, 0, 0);
  handle.ConcatenateTransform(more);
  // The extra shift acts in world coordinates, from (1, 2, 103) to (6, 2, 103). Taken in the tooth
  // frame it would have gone along y to (1, 7, 103).
  ExpectNear(Apply(handle.GetParts().at(12), {0, 0, 0}), {6, 2, 103}, 1e-12);

  std::map<int, vtkSmartPointer<vtkActor>> discs;
  handle.GetPointDiscs(3, discs);
  EXPECT_EQ(discs.size(), 3u);
  // Three discs per point starting at 12 put those of point 3 at 18 to 20.
  EXPECT_EQ(discs.begin()->first, 18);
  // The map still holds the discs of point 3 here, so a point that does not exist must empty it
  // and not leave it alone.
  handle.GetPointDiscs(4, discs);
  EXPECT_TRUE(discs.empty());
}

TEST(AxisHandleTest, MouthHandleIsVisibleAndPlacedOnTheMouthFrame) {
  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  auto mouth = vtkSmartPointer<CMToLocalXFM>::New();
  // Turning by -90 degrees about x takes world z to local y, which is why local y is expected as
  // (0, 0, 1) at the end.
  mouth->RotateWXYZ(-90, 1, 0, 0);
  mouth->Translate(0, 0, -4);
  MouthAxisObject handle(renderer, mouth);
  // The mouth handle shows as soon as it is built, while the tooth and jaw handles start hidden.
  EXPECT_EQ(VisibleParts(handle).size(), 12u);
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 12);
  // Local origin in world: the inverse of the transform at 0.
  CVector3d origin;
  mouth->GetLocalOrigin(origin);
  ExpectNear(Apply(handle.GetParts().at(0), {0, 0, 0}), origin, 1e-9);
  // Local x stays x; local y is world z, as the mouth frame has it.
  ExpectNear(Apply(handle.GetParts().at(2), {0, 1, 0}) - origin, {0, 0, 1}, 1e-6);
}

TEST(AxisHandleTest, ArchHandleStartsHiddenAndFollowsTheJaw) {
  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  ArchAxisObject handle(renderer);
  EXPECT_TRUE(VisibleParts(handle).empty());
  auto jaw = vtkSmartPointer<vtkTransform>::New();
  jaw->Translate(0, 10, 0);
  // Axis 2 is world z, so (0, 6, 0) turns into (0, 0, 6), and the jaw's shift by 10 in y makes it
  // (0, 10, 6). Shifting before turning would give another point.
  handle.UpdateAxisTransform({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, jaw);
  // Rotated onto the axes at the origin, then moved with the jaw.
  ExpectNear(Apply(handle.GetParts().at(2), {0, 6, 0}), {0, 10, 6}, 1e-12);
  LookAlong(renderer, {0, -1, 0});
  handle.UpdateAxisVisibility();
  // World y is the handle's axis 3 after the turn, so the parts are those of a view along axis 3;
  // going by world axes would have shown triangle 7 and arc 10.
  EXPECT_EQ(VisibleParts(handle), (std::set<int>{1, 3, 8, 11}));
}

TEST(AxisHandleTest, CreateAndHideOfEveryHandle) {
  auto window = vtkSmartPointer<vtkRenderWindow>::New();
  // HideAxis renders for real, so the renderer needs a window, kept small and off the screen.
  window->SetOffScreenRendering(1);
  window->SetSize(64, 64);
  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  window->AddRenderer(renderer);
  {
    SCOPED_TRACE("tooth");
    ToothAxisObject tooth(renderer);
    // The last two arguments are the number of parts and the renders expected from CreateAxis:
    // none for the tooth and mouth handles, one for the jaw handle.
    ExpectCreateAndHide(tooth, renderer, 21, 0);
  }
  {
    SCOPED_TRACE("mouth");
    MouthAxisObject mouth(renderer, vtkSmartPointer<CMToLocalXFM>::New());
    ExpectCreateAndHide(mouth, renderer, 12, 0);
  }
  {
    SCOPED_TRACE("jaw");
    ArchAxisObject arch(renderer);
    ExpectCreateAndHide(arch, renderer, 12, 1);
  }
}

TEST(AxisHandleScreenshot, ToothHandleOverASyntheticCrown) {
  const auto crown = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 24);
  auto jaw = vtkSmartPointer<vtkTransform>::New();
  ToothObject tooth(8, jaw);
  tooth.SetToothPolyData(crown.crown);
  tooth.GetCoordinateSystem()->SetFrame(crown.origin + CVector3d(0, 0, 2), crown.axis1, crown.axis2, crown.axis3);
  tooth.GetCoordinateSystem()->SetEdgePoint(crown.tip);
  tooth.GetCoordinateSystem()->SetRootPoint(crown.origin - crown.axis3 * 3.0);
  tooth.GetToothActor()->VisibilityOn();
  // The jaw moves after the tooth was built on its transform, so the actor and the handle both
  // have to pick up the shift.
  jaw->Translate(0, 0, 1);

  auto window = vtkSmartPointer<vtkRenderWindow>::New();
  window->SetSize(800, 600);
  window->SetNumberOfLayers(2);
  auto scene = vtkSmartPointer<vtkRenderer>::New();
  scene->SetBackground(0.18, 0.2, 0.24);
  auto mask = vtkSmartPointer<vtkRenderer>::New();
  // Layer 1 is drawn over layer 0, so the crown does not hide the handle.
  mask->SetLayer(1);
  // Both renderers share one camera, so the handle lines up with the tooth and chooses its parts
  // for the view that is drawn.
  mask->SetActiveCamera(scene->GetActiveCamera());
  window->AddRenderer(scene);
  window->AddRenderer(mask);
  scene->AddActor(tooth.GetToothActor());

  ToothAxisObject handle(mask);
  handle.UpdateAxisTransform(tooth.GetCoordinateSystem(), 1,
                             vtkTransform::SafeDownCast(tooth.GetToothActor()->GetUserTransform()));
  vtkCamera* camera = scene->GetActiveCamera();
  camera->SetFocalPoint(0, 0, 3);
  camera->SetPosition(16, 22, 15);
  camera->SetViewUp(0, 0, 1);
  // The box is given by hand because the scene renderer knows only the tooth; a range fitted to it
  // could cut off handle parts that reach beyond.
  scene->ResetCameraClippingRange(-12, 12, -12, 12, -8, 16);
  // Has to follow the camera setup, since the parts shown depend on the view direction.
  handle.UpdateAxisVisibility();
  window->Render();

  EXPECT_FALSE(VisibleParts(handle).empty());
  auto grab = vtkSmartPointer<vtkWindowToImageFilter>::New();
  grab->SetInput(window);
  // Reads the back buffer, so the grab does not depend on what the screen shows.
  grab->ReadFrontBufferOff();
  grab->Update();
  const std::string path = (std::filesystem::path(molvra::test::OutputDir()) / "tooth_handle.png").string();
  auto png = vtkSmartPointer<vtkPNGWriter>::New();
  png->SetFileName(path.c_str());
  png->SetInputConnection(grab->GetOutputPort());
  png->Write();
  // Only the presence of the picture is tested; its content is not compared with anything.
  EXPECT_TRUE(std::filesystem::exists(path));
}

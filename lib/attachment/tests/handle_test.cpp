// The handle on the selected attachment: which parts the view shows, turning
// and moving it by the handle, and stretching it by the bars.
#include <vtkFollower.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkProperty.h>

#include "attachment/tests/EditingFixture.h"

namespace attachment_test {
namespace {

using molvra::test::Modifiers;

// Works the handle of the selected attachment with the mouse and reads the outcome from two
// transforms: the placement for position and turn, the edit transform for the stretch. The view
// decides which numbered parts are shown, so the tests that grab a part first aim the camera and
// call UpdateAxisVisibility, then ask PartPixel for a pixel to press. Parts 0 to 5 are bars, two
// per axis, and 6 to 14 are the flat parts, in groups of three. A press records the part, the
// moves act on it, and the release ends the drag.
class AttachmentHandleTest : public EditingTest {
 protected:
  // Looking down on the attachment's top (along -Z) with its Y axis up.
  void LookAtTop(AttachmentObject* a, int upAxis = 1) {
    // The camera has to be set before UpdateAxisVisibility, which chooses the parts for the
    // current view; the render then draws that choice.
    LookAlong(Origin(a), -WorldAxis(a, 2), WorldAxis(a, upAxis));
    block->GetAttachmentAxisObject()->UpdateAxisVisibility();
    scene.window->Render();
  }
  double Scale(AttachmentObject* a, int axis) const {
    // The diagonal element is the stretch factor as long as the edit transform holds pure scaling,
    // as it does in these tests.
    return a->GetEditTransform()->GetMatrix()->GetElement(axis, axis);
  }
  // The travel along the world axis between two display positions.
  double Travel(AttachmentObject* a, int axis, int x0, int y0, int x1, int y1) {
    const CVector3d depth(a->GetActor()->GetCenter());
    // Both pixels are taken at the depth of the actor's centre, and their difference is projected
    // on the axis. A difference of 3 along X and 4 along Y travels 3 along X; the sign is dropped.
    return std::fabs((AtDepth(x1, y1, depth) - AtDepth(x0, y0, depth)).DotVector(WorldAxis(a, axis)));
  }
};

TEST_F(AttachmentHandleTest, TheViewShowsThePartsOfTheAxisAlongItOrOneBarPerAxis) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  LookAtTop(a);
  EXPECT_FALSE(Shown(4));
  EXPECT_FALSE(Shown(5));
  for (int part : {8, 11, 14}) EXPECT_TRUE(Shown(part)) << part;
  for (int part : {6, 7, 9, 10, 12, 13}) EXPECT_FALSE(Shown(part)) << part;
  // Remembers parts 6 to 14 for the comparison after the camera has turned, with part 6 at index
  // 0.
  std::vector<bool> planar;
  for (int part = 6; part <= 14; ++part) planar.push_back(Shown(part));

  // No axis within 45 degrees of the line of sight (55 to each).
  const CVector3d oblique = (WorldAxis(a, 0) + WorldAxis(a, 1) + WorldAxis(a, 2)).UnitVector();
  LookAlong(Origin(a), -oblique, WorldAxis(a, 2));
  block->GetAttachmentAxisObject()->UpdateAxisVisibility();
  // The bars pair up as 0-1, 2-3 and 4-5. The two flags of a pair must differ, so exactly one bar
  // per axis is shown.
  for (int bar = 0; bar < 6; bar += 2) EXPECT_NE(Shown(bar), Shown(bar + 1)) << bar;
  for (int part = 6; part <= 14; ++part) EXPECT_EQ(Shown(part), planar[part - 6]) << part;
}

TEST_F(AttachmentHandleTest, ASweepAroundTheArcTurnsItAndTheSweepBackReturnsIt) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  LookAtTop(a);
  const auto start = Elements(a->GetPlacementTransform()->GetMatrix());
  const CVector3d x0 = WorldAxis(a, 0);
  int px, py, cx, cy;
  ASSERT_TRUE(PartPixel(11, px, py));
  scene.Display(Origin(a), cx, cy);
  const double r = std::hypot(px - cx, py - cy);
  // Radius and angle of the picked pixel around the projected origin. They make path[0] the picked
  // pixel itself and keep the later points on the same circle.
  const double a0 = std::atan2(py - cy, px - cx);
  std::vector<std::pair<int, int>> path;
  for (int k = 0; k <= 10; ++k) {
    // Display y grows upward, so a falling angle runs clockwise. With a0 at 90 degrees and r =
    // 100, k = 2 gives 80 degrees and the pixel (cx + 17, cy + 98).
    const double t = a0 - k * 5.0 * M_PI / 180.0;  // clockwise on screen
    path.push_back({int(std::lround(cx + r * std::cos(t))), int(std::lround(cy + r * std::sin(t)))});
  }
  molvra::test::PressLeft(scene.interactor, path[0].first, path[0].second);
  ASSERT_EQ(block->GetPickedAxisPart(), 11);
  for (std::size_t k = 1; k < path.size(); ++k)
    molvra::test::MoveMouse(scene.interactor, path[k].first, path[k].second);
  const CVector3d x1 = WorldAxis(a, 0);
  const CVector3d d(scene.Renderer()->GetActiveCamera()->GetDirectionOfProjection());
  // Ten steps of 5 degrees make 50. The tolerance leaves room for path points rounded to whole
  // pixels.
  EXPECT_NEAR(Degrees(x0, x1), 50.0, 1.5);
  // Clockwise as the viewer sees it: a turn about the line of sight.
  EXPECT_GT(x0.CrossVector(x1).DotVector(d), 0.0);
  EXPECT_LT(Degrees(WorldAxis(a, 2), -d), 1e-6);
  // Written at every step.
  const auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-9));
  // The test lowers k before the body runs, so the body sees 9 down to 0: it skips point 10, where
  // the mouse already is, and ends at the start without the unsigned index wrapping.
  for (std::size_t k = path.size() - 1; k-- > 0;)
    molvra::test::MoveMouse(scene.interactor, path[k].first, path[k].second);
  molvra::test::ReleaseLeft(scene.interactor, path[0].first, path[0].second);
  EXPECT_TRUE(Near(Elements(a->GetPlacementTransform()->GetMatrix()), start, 1e-6));
}

TEST_F(AttachmentHandleTest, ThePlaneTriangleMovesItOnTheSurfaceAndTheDiscsMoveNothingButSave) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  LookAtTop(a);
  const CVector3d before = a->GetAdherePoint();
  int px, py;
  ASSERT_TRUE(PartPixel(8, px, py));
  molvra::test::PressLeft(scene.interactor, px, py);
  // Five moves of (3, 1) pixels end at (px + 15, py + 5), where the button is released.
  for (int k = 1; k <= 5; ++k) molvra::test::MoveMouse(scene.interactor, px + 3 * k, py + k);
  molvra::test::ReleaseLeft(scene.interactor, px + 15, py + 5);
  const CVector3d after = a->GetAdherePoint();
  EXPECT_GT((after - before).Length(), 0.1);
  EXPECT_LT((after - NearestOnTooth(8, after)).Length(), 1e-6);
  auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-9));

  ASSERT_TRUE(PartPixel(14, px, py));
  // The disc drag leaves the placement as it was, so the old file would pass the check below. With
  // the file removed, what is read back must have been written by this drag.
  std::filesystem::remove(PlanFile(kUpperArch));
  const auto held = Elements(a->GetPlacementTransform()->GetMatrix());
  molvra::test::PressLeft(scene.interactor, px, py);
  ASSERT_EQ(block->GetPickedAxisPart(), 14);
  const int rendersBefore = renderCount;
  molvra::test::MoveMouse(scene.interactor, px + 6, py + 6);
  // The move must still cause a render although nothing on the attachment changes.
  EXPECT_GT(renderCount, rendersBefore);
  molvra::test::ReleaseLeft(scene.interactor, px + 6, py + 6);
  EXPECT_EQ(Elements(a->GetPlacementTransform()->GetMatrix()), held);
  written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], held, 1e-9));
}

TEST_F(AttachmentHandleTest, ABarDragStretchesByAQuarterOfTheTravelAtLeastAHundredth) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  LookAtTop(a);
  // Looking along Z the X-Y bar of X faces the viewer.
  ASSERT_TRUE(Shown(1));
  ASSERT_FALSE(Shown(0));
  int px, py;
  ASSERT_TRUE(PartPixel(1, px, py));
  molvra::test::PressLeft(scene.interactor, px, py);
  ASSERT_EQ(block->GetPickedAxisPart(), 1);
  struct Step {
    int dx, dy;
    bool ignored;
  };
  // Screen right is the attachment's +X here, screen up its +Y.
  int x = px, y = py;
  bool first = true;
  // The steps cover a move across the axis, which gains the minimum; two moves along it; and a
  // jump of 60 pixels, which must be ignored.
  for (const Step& s : {Step{0, 4, false}, Step{4, 0, false}, Step{1, 0, false}, Step{60, 0, true}}) {
    const double before = Scale(a, 0);
    const double travel = Travel(a, 0, x, y, x + s.dx, y + s.dy);
    molvra::test::MoveMouse(scene.interactor, x + s.dx, y + s.dy);
    // The mouse position advances even for the ignored step, because the next travel would be
    // measured from there.
    x += s.dx;
    y += s.dy;
    // A travel of 0.2 adds 0.05; a travel of 0.02 would add 0.005 and is raised to 0.01.
    const double expected = s.ignored ? before : before + std::max(0.01, 0.25 * travel);
    EXPECT_NEAR(Scale(a, 0), expected, 1e-9) << s.dx << "," << s.dy;
    EXPECT_DOUBLE_EQ(Scale(a, 1), 1.0);
    if (first) {
      // No travel along the axis: no label.
      EXPECT_EQ(block->GetStretchLabel(0), nullptr);
      first = false;
    }
  }
  EXPECT_LT(std::fabs(a->GetStretchValue(0)), 0.011);
  vtkFollower* label = block->GetStretchLabel(0);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->GetVisibility());
  EXPECT_EQ(label->GetProperty()->GetColor()[0], 1.0);
  double b[6];
  a->GetPolyData()->GetBounds(b);
  // The label shows the stretched length: bounds from -1 to 1 with a factor of 1.05 read 2.10.
  // Since the text is cut after two digits it may fall short by almost 0.01, hence the tolerance.
  EXPECT_NEAR(std::stod(block->GetStretchLabelText(0)), (b[1] - b[0]) * Scale(a, 0), 0.0101);
  // The stretch reaches the plan file.
  const auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  molvra::test::ReleaseLeft(scene.interactor, x, y);
  // The release hides the label but the follower stays in existence, so the pointer taken earlier
  // can still be asked.
  EXPECT_FALSE(label->GetVisibility());
}

TEST_F(AttachmentHandleTest, FactorsOutsideTheLimitsPassForOneStepThenAreSetToTheLimit) {
  struct Row {
    const char* kind;
    double start;
    int dx;  // one pixel outward (+) or inward (-)
    double limit;
  };
  // A step changes the factor by at least 0.01, so one pixel is enough to cross: 5.995 becomes
  // 6.005 or more, and 0.505 becomes 0.495 or less. The second pixel must then give exactly 6.0 or
  // 0.5.
  for (const Row& row : {Row{"g1", 5.995, 1, 6.0}, Row{"a2", 0.505, -1, 0.5}, Row{"g1", 0.505, -1, 0.5}}) {
    AttachmentObject* a = PlaceAndSelect(8, row.kind);
    ASSERT_NE(a, nullptr) << row.kind;
    // Scale multiplies onto the matrix already there, so it is reset first to make the factor
    // exactly row.start.
    a->GetEditTransform()->Identity();
    a->GetEditTransform()->Scale(row.start, 1, 1);
    a->GetEditTransform()->Update();
    LookAtTop(a);
    int px, py;
    ASSERT_TRUE(PartPixel(1, px, py)) << row.kind;
    molvra::test::PressLeft(scene.interactor, px, py);
    molvra::test::MoveMouse(scene.interactor, px + row.dx, py);
    const double crossed = Scale(a, 0);
    EXPECT_TRUE(row.dx > 0 ? crossed > row.limit : crossed < row.limit) << row.kind << " " << crossed;
    molvra::test::MoveMouse(scene.interactor, px + 2 * row.dx, py);
    EXPECT_DOUBLE_EQ(Scale(a, 0), row.limit) << row.kind;
    molvra::test::ReleaseLeft(scene.interactor, px + 2 * row.dx, py);
    block->DeleteAttachment(a);
  }
}

TEST_F(AttachmentHandleTest, AltOnTheHeightBarMovesTwoKindsAndStretchesTheOthers) {
  struct Row {
    const char* kind;
    bool moves;
  };
  for (const Row& row : {Row{"g3", true}, Row{"g4", true}, Row{"a2", false}}) {
    AttachmentObject* a = PlaceAndSelect(8, row.kind);
    ASSERT_NE(a, nullptr) << row.kind;
    // From the side (along -Y) with Z up: a Z bar faces the viewer.
    LookAlong(Origin(a), -WorldAxis(a, 1), WorldAxis(a, 2));
    block->GetAttachmentAxisObject()->UpdateAxisVisibility();
    // One bar of the pair 4-5 faces the viewer, and which one depends on the view, so the test
    // takes the one shown.
    const int bar = Shown(4) ? 4 : 5;
    int px, py;
    ASSERT_TRUE(PartPixel(bar, px, py)) << row.kind;
    const CVector3d origin = Origin(a);
    const auto edit = Elements(a->GetEditTransform()->GetMatrix());
    Modifiers alt;
    alt.alt = true;
    molvra::test::PressLeft(scene.interactor, px, py, alt);
    molvra::test::MoveMouse(scene.interactor, px, py + 3, alt);
    molvra::test::ReleaseLeft(scene.interactor, px, py + 3, alt);
    const CVector3d moved = Origin(a) - origin;
    if (row.moves) {
      // The single move event shifts the attachment by a fixed 0.05. Length and part along Z are
      // both 0.05, so there is no sideways motion, and the untouched edit matrix shows that
      // nothing was stretched.
      EXPECT_NEAR(moved.Length(), 0.05, 1e-9) << row.kind;
      EXPECT_NEAR(moved.DotVector(WorldAxis(a, 2)), 0.05, 1e-9) << row.kind;
      EXPECT_EQ(Elements(a->GetEditTransform()->GetMatrix()), edit) << row.kind;
    } else {
      EXPECT_LT(moved.Length(), 1e-9) << row.kind;
      EXPECT_GT(Scale(a, 2), 1.0) << row.kind;
    }
    block->DeleteAttachment(a);
  }
}

TEST_F(AttachmentHandleTest, TheLabelCutsTheValueAfterTwoDigits) {
  // 1.239 is the telling row: rounding would give 1.24, cutting gives 1.23. The row with 10.0
  // shows that trailing zeros are kept.
  for (const auto& row :
       std::vector<std::pair<double, std::string>>{{2.005, "2.00"}, {1.239, "1.23"}, {10.0, "10.00"}}) {
    block->UpdateStretchValue(0, row.first, CVector3d(0, 0, 0));
    EXPECT_EQ(block->GetStretchLabelText(0), row.second) << row.first;
  }
}

TEST_F(AttachmentHandleTest, TheHandleAndTheStretchLabelShowOnTheSelectedAttachment) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  // Obliquely from the facial side, so that bars, triangles and arcs show.
  const CVector3d view = (WorldAxis(a, 0) * 0.45 + WorldAxis(a, 1) * 0.35 - WorldAxis(a, 2)).UnitVector();
  LookAlong(Origin(a), view, WorldAxis(a, 1), 0.015);
  block->GetAttachmentAxisObject()->UpdateAxisVisibility();
  const int bar = Shown(0) ? 0 : 1;
  int px, py;
  ASSERT_TRUE(PartPixel(bar, px, py));
  molvra::test::PressLeft(scene.interactor, px, py);
  for (int k = 1; k <= 6; ++k) molvra::test::MoveMouse(scene.interactor, px + k, py);
  vtkFollower* label = block->GetStretchLabel(0);
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->GetVisibility());
  // The picture has to be taken while the button is down, because the release hides the stretch
  // label.
  const std::string path = scene.Screenshot("attachment_handle_stretch");
  molvra::test::ReleaseLeft(scene.interactor, px + 6, py);

  vtkNew<vtkPNGReader> png;
  png->SetFileName(path.c_str());
  png->Update();
  vtkImageData* image = png->GetOutput();
  int dims[3];
  image->GetDimensions(dims);
  // Pure red letters of the label (the attachment itself is a light red)
  // where the label stands, and the bar's own dark red where it was picked.
  int lx, ly;
  scene.Display(CVector3d(label->GetPosition()), lx, ly);
  int red = 0;
  // A box around the label's projected position, clamped to the picture so that no pixel outside
  // the image is read. VTK counts image rows from the bottom like display coordinates, so no flip
  // is needed.
  for (int y = std::max(0, ly - 10); y < std::min(dims[1], ly + 60); ++y)
    for (int x = std::max(0, lx - 10); x < std::min(dims[0], lx + 200); ++x) {
      auto* c = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      // The condition counts as 0 or 1, so red ends up as the number of matching pixels.
      red += c[0] > 180 && c[1] < 40 && c[2] < 40;
    }
  EXPECT_GT(red, 200);
  auto* barColour = static_cast<unsigned char*>(image->GetScalarPointer(px + 6, py, 0));
  // Red must exceed green by more than 20, which grey or white pixels cannot meet.
  EXPECT_GT(barColour[0], barColour[1] + 20);
}

}  // namespace
}  // namespace attachment_test

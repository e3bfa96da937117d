// The jaw-jump block on the synthetic case, driven through the interactor.
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include "core/ArchAxisObject.h"
#include "core/ArchObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "movement/MoveArchFB.h"
#include "movement/tests/MovementFixture.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/LayerProps.h"

namespace movement_test {
namespace {

// Keeps a copy of each payload, so later changes in the block do not alter what was logged. The
// cast expects a non-null payload with this message.
class ArchInfoLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_ARCH_MOVE_INFO) infos.push_back(*static_cast<ArchMoveInfo*>(payload));
  }
  std::vector<ArchMoveInfo> infos;
};

// Adds the jaw block to the movement fixture and opens it on a loaded case. The camera gets a
// fixed view so that the tests can turn world points into pixels and click on them.
class ArchMoveTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    manager.RegisterGenerator(jaw = new MoveArchFB);
    // The base SetUp made these two calls before the jaw block was registered, so they are
    // repeated with it in place.
    manager.SetMolvraData(&data);
    manager.SetRenderWindowManager(&renderWindowManager);
    renderWindowManager.GetInteractorStyle()->SetFunctionBlockManager(&manager);
    Load();
    jaw->AddObserver(&infos);
    manager.OpenFunctionBlcok(FB_MOVE_ARCH);
    vtkCamera* camera = renderWindowManager.GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, -150, 40);
    camera->SetViewUp(0, 0, 1);
    renderWindowManager.GetRenderer()->ResetCamera();
    // Both layers share one camera, so the handle on the mask layer lines up with the jaws on the
    // main layer.
    renderWindowManager.GetMaskRenderer()->SetActiveCamera(camera);
    window->Render();
  }
  void TearDown() override {
    // The log is a member of this fixture and goes away before the base part, so it is detached
    // first.
    jaw->RemoveObserver(&infos);
    MovementTest::TearDown();
  }
  // Clicks on the pixel where the tooth's origin is projected. This selects the tooth only if
  // nothing lies in front of it in the fixture's view.
  void DoubleClickTooth(ToothID id) {
    const CVector3d o = Origin(ToothIDToFDI(id));
    const double p[3] = {o[0], o[1], o[2]};
    int x, y;
    molvra::test::WorldToDisplay(renderWindowManager.GetRenderer(), p, x, y);
    molvra::test::DoubleClickLeft(interactor, x, y);
  }
  vtkTransform* Jaw(ArchType arch) { return mouth->GetArchObject(arch)->GetArchTransform(); }
  CVector3d Position(ArchType arch) {
    double p[3];
    Jaw(arch)->GetPosition(p);
    return CVector3d(p[0], p[1], p[2]);
  }
  // Row by row: elements 0, 5 and 10 are the diagonal, and 3, 7 and 11 the translation.
  std::vector<double> Elements(ArchType arch) {
    std::vector<double> m;
    for (int k = 0; k < 16; ++k) m.push_back(Jaw(arch)->GetMatrix()->GetElement(k / 4, k % 4));
    return m;
  }
  std::vector<double> ColourOf(ToothID id) {
    double c[3];
    mouth->GetToothObject(id)->GetToothActor()->GetProperty()->GetColor(c);
    return {c[0], c[1], c[2]};
  }

  MoveArchFB* jaw = nullptr;
  ArchInfoLog infos;
};

TEST_F(ArchMoveTest, DoubleClickSelectsTheJawOfTheTooth) {
  EXPECT_FALSE(block->GetIsFBOpened());  // the tooth block is closed meanwhile
  // Taken before the selection, to check at the end that choosing the other jaw gives the old
  // colour back exactly.
  const std::vector<double> normal = ColourOf(9);
  DoubleClickTooth(9);
  EXPECT_EQ(jaw->GetSelectedArch(), kUpperArch);
  // Both ends and the middle of the upper jaw stand for the whole jaw.
  for (ToothID id : {1, 9, 16}) {
    const std::vector<double> c = ColourOf(id);
    EXPECT_NEAR(c[0], 163.0 / 255.0, 1e-6);
    EXPECT_NEAR(c[1], 1.0, 1e-6);
  }
  ASSERT_FALSE(infos.infos.empty());
  EXPECT_EQ(infos.infos.back().arch, kUpperArch);
  EXPECT_EQ(infos.infos.back().first, "0.00");

  DoubleClickTooth(24);
  EXPECT_EQ(jaw->GetSelectedArch(), kLowerArch);
  EXPECT_EQ(ColourOf(9), normal);
}

TEST_F(ArchMoveTest, StepsAndTypedPositions) {
  DoubleClickTooth(9);
  const std::vector<double> start = Elements(kUpperArch);
  // The jaw argument is kBothArch, yet the upper jaw, selected by the double click, is the one
  // that moves. One step is 0.1.
  jaw->TranslateArchWithInputDistance(kBothArch, ARCH_MOVE_X_POSITIVE);
  EXPECT_EQ(infos.infos.back().first, "0.10");
  jaw->TranslateArchWithInputDistance(kBothArch, ARCH_MOVE_X_NEGATIVE);
  EXPECT_EQ(infos.infos.back().first, "0.00");
  EXPECT_EQ(Elements(kUpperArch), start);

  struct Row {
    const char* text;
    double x;  // where the jaw ends, from x = 0.2
  };
  // A leading number is used and the rest of the text ignored, as in "1.5abc". Text without a
  // usable number, "nan" included, must leave the jaw at the 0.2 reached by two steps.
  for (const Row& row : {Row{"1.5", 1.5}, Row{"1.5abc", 1.5}, Row{"abc", 0.2}, Row{"nan", 0.2}, Row{"", 0.2}}) {
    SCOPED_TRACE(row.text);
    // Every row starts from the same place, whatever the row before it did.
    jaw->Reset();
    jaw->TranslateArchWithInputDistance(kBothArch, ARCH_MOVE_X_POSITIVE);
    jaw->TranslateArchWithInputDistance(kBothArch, ARCH_MOVE_X_POSITIVE);
    EXPECT_NO_THROW(jaw->TranslateArchWithInputDistance(kBothArch, ARCH_MOVE_X_POSITIVE, row.text));
    EXPECT_NEAR(Position(kUpperArch)[0], row.x, 1e-6);
  }
}

// The case's mouth frame is turned against the world (its second axis runs
// along world y), so a move along the frame's axes would not land the jaw on
// the typed second or third value.
TEST_F(ArchMoveTest, TypedSecondAndThirdValuesAreWhereTheJawLands) {
  struct Row {
    ToothID tooth;
    ArchMoveType type;
    const char* text;
    int field;  // 1 second, 2 third
  };
  // The negative types are paired with a negative and a positive text: the sign of the result
  // comes from the number and the type only picks the axis.
  for (const Row& row : {Row{9, ARCH_MOVE_Y_POSITIVE, "0.75", 1}, Row{9, ARCH_MOVE_Z_POSITIVE, "-0.40", 2},
                         Row{24, ARCH_MOVE_Y_NEGATIVE, "-1.25", 1}, Row{24, ARCH_MOVE_Z_NEGATIVE, "0.60", 2}}) {
    SCOPED_TRACE(std::string(row.text) + " on tooth " + std::to_string(row.tooth));
    DoubleClickTooth(row.tooth);
    jaw->Reset();
    jaw->TranslateArchWithInputDistance(kBothArch, row.type, row.text);
    ASSERT_FALSE(infos.infos.empty());
    const ArchMoveInfo& shown = infos.infos.back();
    EXPECT_EQ(row.field == 1 ? shown.second : shown.third, row.text);
    // The other two values stay where they were.
    EXPECT_EQ(shown.first, "0.00");
    EXPECT_EQ(row.field == 1 ? shown.third : shown.second, "0.00");
  }
}

TEST_F(ArchMoveTest, TurnsAboutTheJawsOwnPosition) {
  DoubleClickTooth(9);
  jaw->TranslateArch(CVector3d(1, 0, 0), 5.0f);
  // A turn about the world origin would carry the jaw from (5, 0, 0) to about (4.92, 0.87, 0), so
  // an unchanged position shows that the centre is the jaw's own.
  jaw->RotateArch(CVector3d(0, 0, 1), 10.0f);
  const CVector3d p = Position(kUpperArch);
  EXPECT_NEAR((p - CVector3d(5, 0, 0)).Length(), 0.0, 1e-9);

  // Left then Right turn one degree each way and leave the jaw where it was.
  const std::vector<double> before = Elements(kUpperArch);
  // The control key is released explicitly, so that the plain arrow keys are tested.
  interactor->SetControlKey(0);
  interactor->SetKeySym("Left");
  EXPECT_TRUE(jaw->KeyPress());
  EXPECT_NE(Elements(kUpperArch), before);
  interactor->SetKeySym("Right");
  EXPECT_TRUE(jaw->KeyPress());
  const std::vector<double> after = Elements(kUpperArch);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(after[k], before[k], 1e-9) << k;
}

// The pointer moves by different lengths and by about 8.6 degrees around the centre each time. The
// jaw must still turn one degree per event, so the result depends on the number of moves alone.
TEST_F(ArchMoveTest, RingDragTurnsOneDegreePerEvent) {
  DoubleClickTooth(9);
  ArchAxisObject* handle = jaw->GetArchAxisObject();
  int ring = -1;
  // Parts 9 to 11 are the candidates, and the last visible one is used.
  for (int part : {9, 10, 11})
    if (handle->GetParts().at(part)->GetVisibility()) ring = part;
  ASSERT_GE(ring, 0);
  vtkActor* actor = handle->GetParts().at(ring);
  // A pixel on the ring: scan the window for a pick that gives the part.
  int x = -1, y = -1;
  vtkCellPicker* picker = handle->GetAxisPicker();
  // Every second pixel is tried. Setting x ends both loops, so the first hit is kept.
  for (int py = 0; py < 480 && x < 0; py += 2)
    for (int px = 0; px < 640 && x < 0; px += 2)
      if (picker->Pick(px, py, 0, renderWindowManager.GetMaskRenderer()) && picker->GetActor() == actor) {
        x = px;
        y = py;
      }
  ASSERT_GE(x, 0);
  // Steps of any length around the jaw's position, always in one sense.
  int cx, cy;
  // The jaw has not been moved in this test, so its position is still the world origin.
  const double origin[3] = {0, 0, 0};
  molvra::test::WorldToDisplay(renderWindowManager.GetMaskRenderer(), origin, cx, cy);
  molvra::test::PressLeft(interactor, x, y);
  const int moves = 4;
  const double radius[moves] = {30, 120, 60, 200};
  const double start = std::atan2(y - cy, x - cx);
  for (int k = 0; k < moves; ++k) {
    const double t = start + (k + 1) * 0.15;
    molvra::test::MoveMouse(interactor, cx + int(radius[k] * std::cos(t)), cy + int(radius[k] * std::sin(t)));
  }
  // The release is at the centre, away from the last move, and must add no turn of its own.
  molvra::test::ReleaseLeft(interactor, cx, cy);
  // The turn of the jaw's frame is four degrees.
  const std::vector<double> after = Elements(kUpperArch);
  // The trace of a rotation matrix is 1 + 2 cos(angle). Four degrees give about 2.9951, from which
  // the next line recovers the angle.
  const double trace = after[0] + after[5] + after[10];
  EXPECT_NEAR(std::acos((trace - 1.0) / 2.0) * 180.0 / M_PI, double(moves), 1e-3);
}

TEST_F(ArchMoveTest, HidingTheSelectedJawClearsTheSelection) {
  DoubleClickTooth(24);
  // Emptied so that the single message expected below can only come from hiding the jaw.
  infos.infos.clear();
  // Showing the upper jaw alone hides the selected lower one. The panels must then get one message
  // with kNoArch and three empty texts.
  manager.OnArchVisible(kUpperArch);
  EXPECT_EQ(jaw->GetSelectedArch(), kNoArch);
  ASSERT_EQ(infos.infos.size(), 1u);
  EXPECT_EQ(infos.infos[0].arch, kNoArch);
  EXPECT_EQ(infos.infos[0].first + infos.infos[0].second + infos.infos[0].third, "");
}

TEST_F(ArchMoveTest, OpeningAndClosingSwapsWithTheToothBlockAndReusesTheHandle) {
  // SetUp left the jaw block open, so the test starts by closing it; the tooth block must open
  // again and the state file must exist.
  manager.CloseFunctionBlock(FB_MOVE_ARCH);
  EXPECT_TRUE(block->GetIsFBOpened());
  EXPECT_TRUE(std::filesystem::exists(StateFile()));
  vtkRenderer* mask = renderWindowManager.GetMaskRenderer();
  // Counted after a first open and close, when the handle has already been made. Five more rounds
  // must not add actors to the mask layer.
  const int actors = mask->GetActors()->GetNumberOfItems();
  for (int k = 0; k < 5; ++k) {
    manager.OpenFunctionBlcok(FB_MOVE_ARCH);
    EXPECT_FALSE(block->GetIsFBOpened());
    manager.CloseFunctionBlock(FB_MOVE_ARCH);
  }
  EXPECT_EQ(mask->GetActors()->GetNumberOfItems(), actors);
}

// The handle is kept from case to case: in the second case of a session a
// selected jaw shows it on the mask layer again.
TEST_F(ArchMoveTest, TheHandleIsDrawnInTheNextCaseToo) {
  vtkRenderer* mask = renderWindowManager.GetMaskRenderer();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first case" : "second case");
    if (round == 1) {
      NextCase();
      // NextCase closes every block and opens the tooth block again, so the jaw block has to be
      // opened by hand in the second round.
      manager.OpenFunctionBlcok(FB_MOVE_ARCH);
    }
    DoubleClickTooth(9);
    ASSERT_EQ(jaw->GetSelectedArch(), kUpperArch);
    const molvra::test::ShownParts parts = molvra::test::CountShownParts(jaw->GetArchAxisObject()->GetParts(), mask);
    EXPECT_GT(parts.shown, 0);
    // A part that is visible but missing from the mask layer would not be drawn, so being shown is
    // not enough.
    EXPECT_EQ(parts.offTheLayer, 0);
  }
}

TEST(ArchValueFormat, TwoDecimalsAwayFromZero) {
  // The rows cover the edges of the rounding: -0.004 must lose its minus sign, 0.005 goes up to
  // 0.01, and 2.996 carries into the whole number.
  const std::pair<double, const char*> rows[] = {{1.234, "1.23"},   {-0.004, "0.00"}, {0.005, "0.01"},
                                                 {-1.234, "-1.23"}, {0.0, "0.00"},    {2.996, "3.00"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(MoveArchFB::FormatArchValue(value), text) << value;
}

}  // namespace
}  // namespace movement_test

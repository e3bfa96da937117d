// Pull-out and put-back, implants, the lock button and the single-tooth view.
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include "core/ImageButtonObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/ToothAxisObject.h"
#include "core/ToothFeatureObject.h"
#include "movement/MoveToothRedoUndoObject.h"
#include "movement/tests/MovementFixture.h"
#include "tests/support/InteractorEvents.h"

namespace movement_test {
namespace {

// Sees the case events in the order they arrive.
class EventRecorder : public AbstractFunctionBlock {
 public:
  EventRecorder() { m_type = FB_MEASURE_DISTANCE; }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  // Events are kept as short texts with tooth ids, not FDI numbers: pulling out tooth 11 gives
  // "pull 8".
  void OnPullOutTooth(const ToothID& id) override { events.push_back("pull " + std::to_string(id)); }
  void OnUnPullOutTooth(const ToothID& id) override { events.push_back("back " + std::to_string(id)); }
  void OnTeethMove(const std::vector<ToothID>& teeth) override {
    std::string line = "move";
    // The ids stay in the order received, so a comparison covers the order of the teeth as well.
    for (ToothID id : teeth) line += " " + std::to_string(id);
    events.push_back(line);
  }
  std::vector<std::string> events;
};

class MessageBoxes : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    // The payload's type depends on the content, so other contents must be turned away before the
    // cast.
    if (content != SC_SHOW_MESSAGE_BOX) return;
    // The payload is read as the first of two strings in a row: the kind of box, such as
    // "critical", and its text. Both are copied into the list.
    const auto* texts = static_cast<const std::string*>(payload);
    boxes.push_back({texts[0], texts[1]});
  }
  std::vector<std::pair<std::string, std::string>> boxes;
};

class StatusTest : public MovementTest {
 protected:
  // The order matters: the base fixture comes first, the manager and the interactor style are
  // connected next, and tooth 26 gets its implant type before the case is loaded. The recorder
  // opens only after loading, so its list starts with the test's own events.
  void SetUp() override {
    MovementTest::SetUp();
    manager.RegisterGenerator(recorder = new EventRecorder);
    manager.SetMolvraData(&data);
    manager.SetRenderWindowManager(&renderWindowManager);
    renderWindowManager.GetInteractorStyle()->SetFunctionBlockManager(&manager);
    molvra::test::MovementCaseOptions options;
    options.toothTypes[FDIToToothID(26)] = TOOTH_TYPE_IMPLANT;
    Load(options);
    recorder->OpenFunctionBlock();
    block->AddObserver(&boxes);
  }
  void TearDown() override {
    // The block was given the address of a member of this fixture, so the observer is taken off
    // before the base fixture is torn down.
    block->RemoveObserver(&boxes);
    MovementTest::TearDown();
  }
  bool Visible(int fdi) { return Actor(fdi)->GetVisibility(); }
  void ExpectColour(int fdi, double r, double g, double b) {
    double c[3];
    Actor(fdi)->GetProperty()->GetColor(c);
    EXPECT_NEAR(c[0], r, 1e-6);
    EXPECT_NEAR(c[1], g, 1e-6);
    EXPECT_NEAR(c[2], b, 1e-6);
  }

  EventRecorder* recorder = nullptr;
  MessageBoxes boxes;
};

TEST_F(StatusTest, PullOutHidesTheToothAndDropsItFromTheJawList) {
  block->PullOutTooth(11);
  EXPECT_TRUE(Tooth(11)->GetIsPullOut());
  EXPECT_FALSE(Visible(11));
  // The pull-out is announced before the move, so a listener already knows the tooth is gone when
  // the move arrives.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"pull 8", "move 8"}));
  std::vector<SingleToothMoveInfo> infos;
  block->GetTeethMoveInfo(kUpperArch, infos);
  ASSERT_FALSE(infos.empty());
  for (const SingleToothMoveInfo& info : infos) EXPECT_NE(info.toothNumber, 11);

  // Numbers of no tooth change nothing.
  recorder->events.clear();
  // None of these names a tooth here: 0 has no quadrant, 19 has position 9 and 55 lies outside
  // quadrants 1 to 4. They must be dropped without an event.
  for (int fdi : {0, 19, 55}) {
    block->PullOutTooth(fdi);
    block->ResetPullTooth(fdi);
  }
  EXPECT_TRUE(recorder->events.empty());
}

TEST_F(StatusTest, PutBackInTheHiddenJawStaysHiddenUntilItIsShown) {
  block->PullOutTooth(36);
  // Going through the manager makes the upper jaw the visible one, so tooth 36 is put back into a
  // hidden jaw.
  manager.OnArchVisible(kUpperArch);
  recorder->events.clear();
  block->ResetPullTooth(36);
  EXPECT_FALSE(Tooth(36)->GetIsPullOut());
  // Putting back clears the pull-out mark only; the tooth becomes valid and visible when its jaw
  // is shown.
  EXPECT_FALSE(Tooth(36)->GetIsValid());
  EXPECT_FALSE(Visible(36));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"back 19", "move 19"}));
  manager.OnArchVisible(kLowerArch);
  EXPECT_TRUE(Visible(36));
}

TEST_F(StatusTest, ImplantsAreGreyAndRefusedInEveryLanguage) {
  ExpectColour(26, 200.0 / 255.0, 200.0 / 255.0, 200.0 / 255.0);

  // A selection made beforehand shows that a refused pick leaves the current tooth alone.
  Select(11);
  struct Row {
    LanguageType language;
    const char* text;
  };
  // Language 1 gives the English text and 0 the Chinese one. For any other value, here 2, the text
  // is empty but the box is still announced. The texts are compared exactly, including the
  // trailing blank.
  const Row rows[] = {{1, "The implant is a non moving tooth. "}, {0, "种植体为非移动牙齿."}, {2, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    data.SetLanguageType(row.language);
    boxes.boxes.clear();
    EXPECT_EQ(block->SelectSingleTooth(Actor(26)), kNoTooth);
    block->SelectGroupTeeth(Actor(26));
    // One box comes from the single pick and one from the group pick.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes) EXPECT_EQ(box, std::make_pair(std::string("critical"), std::string(row.text)));
    EXPECT_EQ(block->GetSelectedToothId(), FDIToToothID(11));
    EXPECT_TRUE(block->GetGroupMoveIds().empty());
  }
}

TEST_F(StatusTest, SingleToothViewShowsOnlyTheKeyTooth) {
  manager.OnArchVisible(kUpperArch);
  // Without a selected tooth the request is refused and no tooth is hidden.
  EXPECT_FALSE(block->ShowSingleTooth(true));
  EXPECT_TRUE(Visible(12));

  Select(11);
  EXPECT_TRUE(block->ShowSingleTooth(true));
  // Id 8 is tooth 11, the only one of the upper jaw left visible.
  for (ToothID id = 1; id <= 16; ++id) EXPECT_EQ(mouth->GetToothObject(id)->GetToothActor()->GetVisibility(), id == 8);
  EXPECT_FALSE(Visible(31));  // the hidden jaw stays hidden

  vtkCamera* camera = renderWindowManager.GetRenderer()->GetActiveCamera();
  // The camera is sent far off on purpose: if leaving the view did not reset it, x would still be
  // 500 and fail the limit of 400 below.
  camera->SetPosition(500, 500, 500);
  EXPECT_TRUE(block->ShowSingleTooth(false));
  for (ToothID id = 1; id <= 16; ++id) EXPECT_TRUE(mouth->GetToothObject(id)->GetToothActor()->GetVisibility());
  EXPECT_FALSE(Visible(31));
  EXPECT_LT(std::fabs(camera->GetPosition()[0]), 400);  // reset onto what is shown
}

// The button needs pictures to be clicked: two small ones made here.
class LockButtonTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    for (const char* name : {"unlock.png", "lock.png"}) {
      vtkNew<vtkImageData> image;
      image->SetDimensions(64, 64, 1);
      image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
      auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
      // Three bytes per pixel, 64 * 64 * 3 = 12288 in all, are set to one even grey, since
      // allocating does not fill them.
      for (int k = 0; k < 64 * 64 * 3; ++k) p[k] = 128;
      vtkNew<vtkPNGWriter> png;
      png->SetFileName((root + "/" + name).c_str());
      png->SetInputData(image);
      png->Write();
    }
    block->GetLockButton()->SetFirstImage(root + "/unlock.png");
    block->GetLockButton()->SetSecondImage(root + "/lock.png");
    block->GetLockButton()->SetScale(0.05, 0.05, 0.05);
  }
  void ClickButton() {
    // The lock button has two picture actors, and the click must aim at the one shown now: index 1
    // once the second picture is up, otherwise 0.
    vtkImageActor* actor = block->GetLockButton()->GetImageActor(block->GetLockButton()->IsSecondImageShown() ? 1 : 0);
    window->Render();
    const double* c = actor->GetCenter();
    int x, y;
    // The projection uses the mask renderer, the one the button is drawn in. The render before it
    // brings the actor and the camera up to date.
    molvra::test::WorldToDisplay(renderWindowManager.GetMaskRenderer(), c, x, y);
    molvra::test::PressLeft(interactor, x, y);
    molvra::test::ReleaseLeft(interactor, x, y);
  }
  bool HandleShown() {
    for (const auto& part : block->GetToothAxisObject()->GetParts())
      if (part.second->GetVisibility()) return true;
    return false;
  }
};

TEST_F(LockButtonTest, AClickLocksAndUnlocksTheSelectedTooth) {
  renderWindowManager.GetRenderer()->ResetCamera();
  // The mask renderer takes over the camera that was just fitted to the teeth, so the button is
  // drawn and clicked in the same view.
  renderWindowManager.GetMaskRenderer()->SetActiveCamera(renderWindowManager.GetRenderer()->GetActiveCamera());
  block->SetIsShowToothLockButton(true);
  Select(11);
  ASSERT_TRUE(block->GetLockButton()->GetImageActor(0)->GetVisibility());
  ClickButton();
  EXPECT_TRUE(Tooth(11)->GetLockState());
  ExpectColour(11, 200.0 / 255.0, 200.0 / 255.0, 200.0 / 255.0);
  EXPECT_FALSE(HandleShown());
  const std::vector<double> pose = Matrix(11);
  interactor->SetKeySym("Right");
  // The key counts as handled although the locked tooth does not move; the pose saved before it
  // must come out identical.
  EXPECT_TRUE(block->KeyPress());
  EXPECT_EQ(Matrix(11), pose);

  ClickButton();
  EXPECT_FALSE(Tooth(11)->GetLockState());
  ExpectColour(11, 163.0 / 255.0, 1.0, 1.0);
  EXPECT_TRUE(HandleShown());

  block->SetIsShowToothLockButton(false);
  // Switching the button off also drops the selected tooth.
  EXPECT_EQ(block->GetSelectedToothId(), kNoTooth);
  EXPECT_FALSE(block->GetLockButton()->GetImageActor(0)->GetVisibility());
}

TEST_F(LockButtonTest, PlacementBesideTheFacePoint) {
  double w = 0, h = 0;
  block->GetLockButton()->GetImageSize(0, w, h);
  ASSERT_GT(w, 0.0);
  // 11 has its second axis within 100 degrees of +x, 21 beyond it.
  for (int fdi : {11, 21, 16, 26 /* implant: placed all the same */}) {
    SCOPED_TRACE(fdi);
    const CVector3d a2 = Frame(fdi)->GetWorldAxis2(), a3 = Frame(fdi)->GetWorldAxis3();
    const CVector3d b = Tooth(fdi)->GetToothFeatureObject()->GetFAPoint();
    // The angle between the second axis and +x decides the side. An axis along +x gives 0 degrees
    // and an offset of 10; one along -x gives 180 degrees and the picture's width plus 5, so a
    // width of 3 would give 8.
    const bool far = std::acos(a2[0] / a2.Length()) * 180.0 / M_PI > 100.0;
    const CVector3d expected = b + a2 * (far ? w + 5.0 : 10.0) - a3 * 10.0;
    block->SetIsShowToothLockButton(true);
    // The handler is called directly, not through a pick, because picking the implant 26 would be
    // refused.
    block->OnToothSelect(FDIToToothID(fdi));
    const CVector3d anchor = expected;
    EXPECT_TRUE(block->GetLockButton()->GetImageActor(0)->GetVisibility());
    // The same picture anchored at the expected point lies exactly on the button.
    ImageButtonObject probe;
    probe.SetFirstImage(root + "/unlock.png");
    probe.SetScale(0.05, 0.05, 0.05);
    probe.SetPosition(anchor[0], anchor[1], anchor[2]);
    probe.AddToRenderer(renderWindowManager.GetMaskRenderer());
    probe.FaceCamera();
    vtkMatrix4x4* q = block->GetLockButton()->GetImageTransform(0)->GetMatrix();
    vtkMatrix4x4* r = probe.GetImageTransform(0)->GetMatrix();
    // One counter runs over the 4 by 4 matrix: k = 7 is row 1, column 3.
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(q->GetElement(k / 4, k % 4), r->GetElement(k / 4, k % 4), 1e-9) << k;
    // The probe lives for one round only, so it leaves the renderer before it is destroyed.
    probe.RemoveFromRenderer(renderWindowManager.GetMaskRenderer());
  }
}

}  // namespace
}  // namespace movement_test

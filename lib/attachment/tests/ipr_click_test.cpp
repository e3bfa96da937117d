// Editing IPR values by clicks on the labels, labels following the camera,
// and what the labels look like, under a display on the synthetic case.
#include <cmath>
#include <functional>

#include <vtkImageData.h>
#include <vtkPNGReader.h>

#include "attachment/tests/IprFixture.h"
#include "tests/support/InteractorEvents.h"

namespace ipr_test {
namespace {

// Clicks the triangles and the state button of IPR labels and checks the result in three places:
// the value in memory, the plan file and the label's text and colour. Tests put values at a jaw, a
// step and a key, the key being the first tooth of a pair, so 5 is the pair 5-6. ShowStep then
// displays a step and places the labels, and the click helpers read the actors' positions, so it
// has to run before them. ForgetSave goes just before the action, so that Saved and NothingSaved
// speak of that action alone.
class IprClickTest : public IprBlockTest {
 protected:
  // The step on display, its labels shown and placed in the rendered view.
  void ShowStep(int step) {
    plan->RecoveryStage(kUpperArch, step, false);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(plan->GetCurrentStep(kUpperArch), step);
    if (!block->GetIsFBOpened()) Open();
    block->PlaySingleStep(kUpperArch, step, false);
    // The render comes before UpdateAllObjects, so that the labels are placed from the view as
    // drawn.
    scene.window->Render();
    block->UpdateAllObjects();
  }

  void Click(int x, int y) {
    molvra::test::PressLeft(scene.interactor, x, y);
    molvra::test::ReleaseLeft(scene.interactor, x, y);
  }

  // Inside the triangle, a third of the way from its base.
  void ClickTriangle(ToothID key, bool up) {
    IprObject* label = Label(key);
    vtkActor2D* actor = up ? label->GetUpTriangleActor() : label->GetLowerTriangleActor();
    const int* size = up ? label->GetUpTriangleSize() : label->GetLowerTriangleSize();
    const double* p = actor->GetPosition();
    // The position is the lower left corner. The up triangle has its base at the bottom and the
    // lower one at the top, so for a height of 12 the click lands 4 or 8 pixels above the corner,
    // both 4 from the base, where the triangle is wide.
    const double y = up ? p[1] + size[1] / 3.0 : p[1] + size[1] * 2.0 / 3.0;
    Click(static_cast<int>(std::lround(p[0] + size[0] / 2.0)), static_cast<int>(std::lround(y)));
  }

  void ClickButton(ToothID key) {
    const double* p = Label(key)->GetStateButtonActor()->GetPosition();
    const int* size = Label(key)->GetStateButtonSize();
    Click(static_cast<int>(std::lround(p[0] + size[0] / 2.0)), static_cast<int>(std::lround(p[1] + size[1] / 2.0)));
  }

  // The centre of the label's background against its label point's projection.
  double BackgroundOffCentre(ToothID key) {
    IprObject* label = Label(key);
    const CVector3d d = IprObject::WorldToDisplay(label->GetLabelPoint(), scene.Renderer());
    const double* p = label->GetBackgroundActor()->GetPosition();
    const int* size = label->GetBackgroundSize();
    // Distance in pixels between the two points: 3 across and 4 up count as 5.
    return std::hypot(p[0] + size[0] / 2.0 - d[0], p[1] + size[1] / 2.0 - d[1]);
  }
};

TEST_F(IprClickTest, TrianglesStepTheShownValueWithinTheBounds) {
  struct Row {
    double value;
    int atStep;  // 3: the step's own value; 1: a total of earlier steps
    bool up;
    double stored;  // at step 3 after the click
  };
  // The value a click starts from has passed through a float, so 0.3 becomes about 0.30000001. The
  // expected sums start from that value, otherwise the 1e-12 comparison would fail.
  const auto held = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  // Upward, 1.0 may still go to 1.1, but 1.1 is refused. Downward, 0.3 goes to 0.2, but 0.25,
  // which would become 0.15, is refused. A refused row repeats its value as the stored one.
  for (const Row& row :
       {Row{0.3, 3, true, held(0.3) + 0.1}, Row{0.5, 1, true, held(0.5) + 0.1}, Row{1.0, 3, true, held(1.0) + 0.1},
        Row{1.1, 3, true, 1.1}, Row{0.3, 3, false, held(0.3) - 0.1}, Row{0.25, 3, false, 0.25}}) {
    // Values left from the previous row would add to the total on the label, so each row starts
    // from an empty map.
    block->Clearm_IPRMapWithStep(kUpperArch);
    Put(kUpperArch, row.atStep, 5, row.value);
    ShowStep(3);
    ASSERT_TRUE(Label(5)->GetVisible());
    ForgetSave(kUpperArch);
    ClickTriangle(5, row.up);
    const bool refused = row.stored == row.value;
    if (refused) {
      EXPECT_EQ(Stored(kUpperArch, 3, 5), row.value) << row.value;
      EXPECT_TRUE(NothingSaved(kUpperArch)) << row.value;
      continue;
    }
    EXPECT_NEAR(Stored(kUpperArch, 3, 5), row.stored, 1e-12) << row.value;
    // Clicking on a total writes a new value at the current step and leaves the earlier one alone:
    // 0.5 at step 1 stays, and step 3 gets 0.6.
    if (row.atStep == 1) EXPECT_EQ(Stored(kUpperArch, 1, 5), row.value);
    EXPECT_EQ(Colour(Label(5)), CVector3d(1, 0, 0)) << row.value;
    EXPECT_TRUE(Label(5)->GetRedState());
    EXPECT_TRUE(Saved(kUpperArch)) << row.value;
    EXPECT_NEAR(SavedValue(kUpperArch, 3, 5), row.stored, 1e-12) << row.value;
    if (row.atStep == 1) EXPECT_EQ(SavedValue(kUpperArch, 1, 5), row.value);
  }
  // The last row was refused and still holds 0.25, which the label shows with one decimal.
  EXPECT_EQ(Text(Label(5)), "0.2");
}

TEST_F(IprClickTest, GreenOnASuggestionStoresItAtTheCurrentStep) {
  BoxPairAtTheEnd(0.3);
  ShowStep(3);
  // Blue marks a suggestion that is not stored yet; the click on the button turns it into a value
  // of step 3, and the label goes red.
  ASSERT_EQ(Colour(Label(5)), CVector3d(0, 0, 1));
  ForgetSave(kUpperArch);
  ClickButton(5);
  EXPECT_EQ(Stored(kUpperArch, 3, 5), static_cast<double>(0.3f));
  EXPECT_TRUE(Label(5)->GetRedState());
  EXPECT_TRUE(Saved(kUpperArch));
  EXPECT_EQ(SavedValue(kUpperArch, 3, 5), static_cast<double>(0.3f));
}

// Pair 9-10 does not overlap at the end of the plan (5-6 does on this case),
// so its two values fill it.
TEST_F(IprClickTest, GreenOnAFullPairNamesTheStepOfItsLatestValue) {
  PlanWithStages(kUpperArch, 10);
  // A fatal failure inside the helper returns from the helper alone, so the test has to stop
  // itself here.
  if (HasFatalFailure()) return;
  Put(kUpperArch, 1, 9, 0.2);
  // Step 7 lies after the step on display, yet its value counts towards the pair's limit, and the
  // message must name it as the latest one.
  Put(kUpperArch, 7, 9, 0.2);
  struct Row {
    LanguageType language;
    std::string text;
  };
  for (const Row& row :
       {Row{1, "current IPR value is bigger than max, please delete the 7 step value, then set it again"},
        Row{0,
            "\xE6\xAD\xA4\xE5\xA4\x84\xE5\x8E\xBB\xE9\x87\x89\xE5\xB7\xB2\xE8\xB6\x85\xE6\x9C\x80\xE5\xA4\xA7\xE5"
            "\x80\xBC\xEF\xBC\x8C\xE8\xAF\xB7\xE5\x9B\x9E\xE5\x88\xB0\xE7\xAC\xAC"
            "7\xE6\xAD\xA5\xE5\x88\xA0\xE9\x99\xA4\xE5\x90\x8E, \xE5\x86\x8D\xE9\x87\x8D\xE6\x96\xB0\xE8\xAE\xBE"
            "\xE7\xBD\xAE"},
        Row{2, ""}}) {
    scene.data.SetLanguageType(row.language);
    log.messages.clear();
    ShowStep(3);
    ASSERT_EQ(block->GetCollisionSums(kUpperArch).count(9), 0u);
    // The button deletes on a red label and stores otherwise, so the label must not be red for
    // this click to try adding a value.
    ASSERT_FALSE(Label(9)->GetRedState());
    ClickButton(9);
    ASSERT_EQ(log.messages.size(), 1u) << row.language;
    EXPECT_EQ(log.messages[0].first, "critical");
    EXPECT_EQ(log.messages[0].second, row.text) << row.language;
    // -1 means that step 3 holds no value, so the refused click stored nothing.
    EXPECT_EQ(Stored(kUpperArch, 3, 9), -1);
  }
}

TEST_F(IprClickTest, RedDeletesTheStepValueAndTheLabelFallsBackToTheTotal) {
  Put(kUpperArch, 1, 5, 0.2);
  Put(kUpperArch, 5, 5, 0.3);
  ShowStep(5);
  ASSERT_TRUE(Label(5)->GetRedState());
  ForgetSave(kUpperArch);
  ClickButton(5);
  // Key 5 is gone from this map although step 1 still holds 0.2 for it, so the map does not carry
  // the values of earlier steps.
  EXPECT_EQ(block->Getm_WholeIPRMap(kUpperArch)->count(5), 0u);
  EXPECT_TRUE(Saved(kUpperArch));
  EXPECT_EQ(SavedValue(kUpperArch, 5, 5), -1);
  EXPECT_EQ(SavedValue(kUpperArch, 1, 5), 0.2);
  EXPECT_TRUE(Label(5)->GetVisible());
  // With 0.3 deleted at step 5, the 0.2 from step 1 is the remaining total. It belongs to an
  // earlier step, so the label turns from red to grey.
  EXPECT_EQ(Text(Label(5)), "0.2");
  EXPECT_EQ(Colour(Label(5)), CVector3d(0.4, 0.4, 0.4));
}

TEST_F(IprClickTest, ClicksNeedOneVisibleJawAndAnOpenPlan) {
  Put(kUpperArch, 3, 5, 0.3);
  ShowStep(3);
  for (ArchType jaw : {kBothArch, kNoArch}) {
    scene.data.SetVisbleArch(jaw);
    EXPECT_FALSE(block->MouseRelease(MOUSE_LEFT)) << jaw;
  }
  scene.data.SetVisbleArch(kUpperArch);
  // The triangle's pixel is read while its label is still there; the reset and OnArchVisible below
  // take the label away, and the release is then tried at the same spot.
  const double* p = Label(5)->GetUpTriangleActor()->GetPosition();
  const int x = static_cast<int>(std::lround(p[0] + 8)), y = static_cast<int>(std::lround(p[1] + 3));
  plan->GetTreatmentPlanObject(kUpperArch)->ResetPlan();
  ASSERT_FALSE(plan->GetTreatmentIsOpen(kUpperArch));
  block->OnArchVisible(kUpperArch);  // no plan: the labels go
  scene.Event(x, y);
  EXPECT_FALSE(block->MouseRelease(MOUSE_LEFT));
  EXPECT_EQ(Stored(kUpperArch, 3, 5), 0.3);
}

TEST_F(IprClickTest, AKeyWithoutANextToothIsRefused) {
  ShowStep(3);
  ForgetSave(kUpperArch);
  block->ChangeTheReductionValue(14, 0.3, true);  // 14 is the jaw's last tooth
  EXPECT_TRUE(block->Getm_WholeIPRMap(kUpperArch)->empty());
  EXPECT_TRUE(NothingSaved(kUpperArch));
}

TEST_F(IprClickTest, ClosedLabelsFollowTheCameraWhileTheButtonIsDown) {
  Put(kUpperArch, 3, 5, 0.3);
  Put(kUpperArch, 3, 9, 0.4);
  // ShowStep would open the display, so the stage is set directly here and the labels appear
  // through the button flag alone.
  plan->RecoveryStage(kUpperArch, 3, false);
  block->SetIprVisibleButtonFlag(true);
  ASSERT_TRUE(Label(5)->GetVisible());
  vtkCamera* camera = scene.Renderer()->GetActiveCamera();
  camera->Azimuth(25);
  camera->Elevation(15);
  scene.window->Render();
  // The camera calls and the render do not place labels by themselves in this test; the manager is
  // told of the change, as it is by the wheel call further down.
  scene.manager.OnViewChange();
  EXPECT_LE(BackgroundOffCentre(5), 1.0);
  EXPECT_LE(BackgroundOffCentre(9), 1.0);
  camera->Zoom(1.4);
  scene.window->Render();
  scene.manager.MouseWheelRolling(true);
  EXPECT_LE(BackgroundOffCentre(5), 1.0);
  EXPECT_LE(BackgroundOffCentre(9), 1.0);

  block->SetIprVisibleButtonFlag(false);
  EXPECT_FALSE(Label(5)->GetVisible());
  // The numbers are copied because GetPosition returns a pointer into the actor; a kept pointer
  // would compare the new position with itself.
  const double before[2] = {Label(5)->GetBackgroundActor()->GetPosition()[0],
                            Label(5)->GetBackgroundActor()->GetPosition()[1]};
  camera->Zoom(0.7);
  scene.window->Render();
  // The same wheel call that moved the labels before must leave them in place now that they are
  // hidden.
  scene.manager.MouseWheelRolling(true);
  EXPECT_EQ(Label(5)->GetBackgroundActor()->GetPosition()[0], before[0]);
  EXPECT_EQ(Label(5)->GetBackgroundActor()->GetPosition()[1], before[1]);
}

// Pixels of the picture inside the label's text that pass the test.
int TextPixels(vtkImageData* image, IprObject* label, vtkRenderer* renderer,
               const std::function<bool(const unsigned char*)>& test) {
  double box[4];
  label->GetTextActor()->GetBoundingBox(renderer, box);
  const double* p = label->GetTextActor()->GetPosition();
  int dims[3];
  image->GetDimensions(dims);
  int n = 0;
  for (int y = static_cast<int>(p[1]); y <= static_cast<int>(p[1] + box[3] - box[2]); ++y)
    for (int x = static_cast<int>(p[0]); x <= static_cast<int>(p[0] + box[1] - box[0]); ++x)
      if (x >= 0 && y >= 0 && x < dims[0] && y < dims[1] &&
          test(static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0))))
        ++n;
  return n;
}

TEST_F(IprClickTest, ScreenshotShowsGreyRedAndBlueLabels) {
  // One label of each kind: 5 is a suggestion, 8 has its own value at step 3, and 11 carries a
  // value from step 1.
  BoxPairAtTheEnd(0.3);
  Put(kUpperArch, 3, 8, 0.4);
  Put(kUpperArch, 1, 11, 0.5);
  ShowStep(3);
  const std::string path = scene.Screenshot("ipr_labels");
  vtkNew<vtkPNGReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  vtkImageData* image = reader->GetOutput();
  auto red = [](const unsigned char* c) { return c[0] > 160 && c[1] < 90 && c[2] < 90; };
  auto blue = [](const unsigned char* c) { return c[2] > 160 && c[0] < 90 && c[1] < 90; };
  auto grey = [](const unsigned char* c) {
    // The label's grey of 0.4 is 102 out of 255, in the middle of the accepted range; the channels
    // may differ by less than 12.
    return std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12 && c[0] > 70 && c[0] < 140;
  };
  EXPECT_GT(TextPixels(image, Label(8), scene.Renderer(), red), 20);
  EXPECT_GT(TextPixels(image, Label(5), scene.Renderer(), blue), 20);
  EXPECT_GT(TextPixels(image, Label(11), scene.Renderer(), grey), 20);
  // Checks the opposite as well: a label showing an earlier total must not have a single red pixel
  // in its text.
  EXPECT_EQ(TextPixels(image, Label(11), scene.Renderer(), red), 0);
}

}  // namespace
}  // namespace ipr_test

// The FACC panel on the process's tooth-features block: the selection it
// follows, the edge turns it asks for, the reset, and its jaw texts.
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <map>

#include "anatomy/ToothFeaturesFB.h"
#include "core/ToothFeatureObject.h"
#include "SmallSharedWidgets.h"
#include "design/AdjustFACCWidget.h"
#include "design/tests/SidePanelsFixture.h"
#include "korvel/CCommonMethod.h"
#include "tests/support/SyntheticFeatures.h"
#include "widgets/StyledControls.h"

namespace side_panels_test {
namespace {

using molvra::test::MovementCaseOptions;
using molvra::test::SyntheticTooth;

// Two upper incisors with features from a prediction, the block open as the
// design stage's FACC tool opens it; a tooth is selected by a click on it.
class FaccTest : public SidePanelsLanguageTest {
 protected:
  // The base case starts without teeth, so the two synthetic crowns added in SetUp are the only
  // ones a click can meet.
  MovementCaseOptions CaseOptions() const override {
    MovementCaseOptions options;
    options.teeth = {};
    return options;
  }
  void SetUp() override {
    SidePanelsLanguageTest::SetUp();
    block = dynamic_cast<ToothFeaturesFB*>(manager->GetFunctionBlock(FB_TOOTH_FEATURES));
    ASSERT_TRUE(block);
    // The movement block is closed before the features block opens, so the mouse events sent
    // through the manager go to the tool under test.
    manager->CloseFunctionBlock(FB_MOVE_TOOTH);
    for (int fdi : {11, 21}) {
      const ToothID id = FDIToToothID(fdi);
      // The crown is kept because its FA point and axes are the known geometry that the camera and
      // the clicks are aimed by.
      crowns[fdi] = molvra::test::MakeFeatureCrown(id);
      ToothObject* tooth = molvra::test::AddFeatureTooth(data, id, crowns[fdi]);
      // The actor is put into the renderer by hand so that the tooth is drawn where Click() aims.
      render.GetRenderer()->AddActor(tooth->GetToothActor());
    }
    // Initialised once both teeth exist and before the axes are computed. The block is opened
    // last, when each tooth already has its long axis.
    manager->InitFunctionBlcok(FB_TOOTH_FEATURES);
    for (int fdi : {11, 21}) {
      const SyntheticTooth& c = crowns[fdi];
      // The predicted point is set slightly off the true FA point. The vector (0.2, 0.2, 0.1) has
      // length 0.3, so scaling its unit vector by 0.3 gives a shift of 0.3 in all.
      CVector3d point = c.faPoint + (c.axis2 * 0.2 + c.axis1 * 0.2 + c.axis3 * 0.1).UnitVector() * 0.3;
      CVector3d direction = c.axis3;
      block->CalculationToothLongAxisFromAI(FDIToToothID(fdi), point.Data(), direction.Data());
      ASSERT_TRUE(block->IsToothLongAxisExist(FDIToToothID(fdi))) << fdi;
    }
    manager->OpenFunctionBlcok(FB_TOOTH_FEATURES);
  }
  void TearDown() override {
    manager->CloseFunctionBlock(FB_TOOTH_FEATURES);
    SidePanelsLanguageTest::TearDown();
  }
  // Looks at the tooth's facial side and clicks its FA point.
  void Click(int fdi) {
    const SyntheticTooth& c = crowns[fdi];
    // Both renderers get the same camera, so the mask view and the visible view agree about what
    // lies under a pixel.
    for (vtkRenderer* renderer : {render.GetRenderer(), render.GetMaskRenderer()}) {
      vtkCamera* camera = renderer->GetActiveCamera();
      camera->ParallelProjectionOn();
      camera->SetFocalPoint(c.faPoint.Data());
      // The camera stands 200 units out along axis2 and looks back at the FA point. With parallel
      // projection that distance does not change the size of the tooth; the scale of 8 does,
      // showing 16 units from top to bottom.
      camera->SetPosition((c.faPoint + c.axis2 * 200.0).Data());
      camera->SetViewUp(c.axis3.Data());
      camera->SetParallelScale(8.0);
      // Without this the near and far planes would still belong to the old camera position and
      // could cut the tooth away.
      renderer->ResetCameraClippingRange();
    }
    // Rendered before the point is converted, so that the display position belongs to the new
    // camera.
    window->Render();
    int x, y;
    const double p[3] = {c.faPoint[0], c.faPoint[1], c.faPoint[2]};
    molvra::test::WorldToDisplay(render.GetRenderer(), p, x, y);
    ClickAt(x, y);
  }
  // Press and release share one position, so this is a click and not a drag. It is also used on
  // its own to click beside the teeth.
  void ClickAt(int x, int y) {
    interactor->SetEventPosition(x, y);
    manager->MousePress(MOUSE_LEFT);
    manager->MouseRelease(MOUSE_LEFT);
  }
  // Returns a copy of the direction as it is now, so a value saved before an entry can be compared
  // with a later one. The tooth must have a feature object, as the pointer is not checked.
  CVector3d Edge(int fdi) { return mouth->GetToothFeatureObject(FDIToToothID(fdi))->GetToothEdgeDirection(); }
  CVector3d Facc(int fdi) { return mouth->GetToothFeatureObject(FDIToToothID(fdi))->GetToothFACCDirection(); }
  // The turn from `from` to the tooth's edge now, about its FACC direction.
  double TurnedBy(int fdi, const CVector3d& from) {
    const CVector3d now = Edge(fdi);
    const double angle = CCommonMethod::AngleOfTwoVector(from, now);
    // The angle alone does not tell the side, so the sign comes from the cross product measured
    // along the FACC direction. With FACC (0, 0, 1), a turn from (1, 0, 0) towards (0, 1, 0) gives
    // a cross product along +z and a positive angle; the opposite turn gives a negative one.
    return from.CrossVector(now).DotVector(Facc(fdi)) < 0 ? -angle : angle;
  }
  // Types into the entry itself, so the text takes the same way as a user's input, unlike a direct
  // call of SpinBoxTextChanged.
  void Enter(AdjustFACCWidget& panel, const QString& text) { NumbersTest::Enter(panel.AngleEntry(), text); }

  ToothFeaturesFB* block = nullptr;
  // Keyed by FDI number and filled in SetUp for 11 and 21. Click() on another number would find no
  // crown made for it.
  std::map<int, SyntheticTooth> crowns;
};

TEST_P(FaccTest, TheSelectionFillsTheTextsAndStartsTheEntryAtZero) {
  AdjustFACCWidget panel;
  EXPECT_EQ(panel.AdjustText(), Text("adjust #·FACC", "调整#·FACC"));
  EXPECT_EQ(panel.ResetText(), Text("reset #·FACC", "重置#·FACC"));
  Click(21);
  ASSERT_EQ(block->GetCurrentTooth(), FDIToToothID(21));
  EXPECT_EQ(panel.AdjustText(), Text("adjust #21˙FACC", "调整#21˙FACC"));
  EXPECT_EQ(panel.ResetText(), Text("reset#21·FACC", "重置#21·FACC"));
  EXPECT_EQ(panel.ResetButtonText(), panel.ResetText());
  EXPECT_EQ(panel.AngleEntry()->Text(), "0");
  // Click(21) has centred the view on the tooth, so a pixel in the corner misses it.
  ClickAt(3, 3);  // empty space: the selection is cleared (-1)
  ASSERT_EQ(block->GetCurrentTooth(), kNoTooth);
  EXPECT_EQ(panel.AdjustText(), Text("adjust#˙FACC", "调整#˙FACC"));
  EXPECT_EQ(panel.ResetText(), Text("reset#·FACC", "重置#·FACC"));
  Click(21);
  int zero = 0;
  // Sent straight to the observers to show that a payload of 0 drops the number just as -1 does.
  // The block itself still has 21 selected.
  block->NotifyObserver(SC_FEATURE_TOOTH_SELECTED, &zero);
  EXPECT_EQ(panel.AdjustText(), Text("adjust#˙FACC", "调整#˙FACC"));
  EXPECT_EQ(panel.ResetButtonText(), Text("reset#·FACC", "重置#·FACC"));
  // A null payload and other ids change nothing.
  Click(11);
  block->NotifyObserver(SC_FEATURE_TOOTH_SELECTED, nullptr);
  // The payload is 0, so if the panel did not check the message id, the number 11 would vanish
  // from its texts.
  block->NotifyObserver(SC_TOOTH_MOVE_INFO, &zero);
  EXPECT_EQ(panel.AdjustText(), Text("adjust #11˙FACC", "调整#11˙FACC"));
}

TEST_P(FaccTest, TheEntryTurnsTheEdgeByWhatItChangedBy) {
  AdjustFACCWidget panel;
  Click(21);
  const CVector3d start = Edge(21);
  Enter(panel, "5");
  EXPECT_NEAR(TurnedBy(21, start), 5.0, 0.05);
  const CVector3d atFive = Edge(21);
  // The entry holds a total, while the block is asked for a difference: going from 5 to 2 asks for
  // 2 - 5 = -3, which leaves the edge 2 degrees from where it began.
  Enter(panel, "2");
  EXPECT_NEAR(TurnedBy(21, atFive), -3.0, 0.05);
  EXPECT_NEAR(TurnedBy(21, start), 2.0, 0.05);
}

TEST_P(FaccTest, ArrowStepsTurnOneDegreeEachAndATypedValueTurnsOnce) {
  AdjustFACCWidget panel;
  Click(21);
  const CVector3d start = Edge(21);
  for (int step = 1; step <= 3; ++step) {
    NumbersTest::Up(panel.AngleEntry());
    // Measured from the fixed start, so the expected value is the sum of the steps. A step that
    // turned by the whole entry would give 1 + 2 = 3 after the second.
    EXPECT_NEAR(TurnedBy(21, start), step, 0.05) << step;
  }
  Click(11);
  const CVector3d other = Edge(11);
  // The entry stood at 3 for tooth 21. If the new selection had not reset the applied amount,
  // typing 3 here would turn tooth 11 by 3 - 3 = 0.
  Enter(panel, "3");
  EXPECT_NEAR(TurnedBy(11, other), 3.0, 0.05);
}

TEST_P(FaccTest, AnotherToothStartsFromZeroAndTheFirstKeepsItsTurn) {
  AdjustFACCWidget panel;
  Click(21);
  const CVector3d start21 = Edge(21);
  Enter(panel, "4");
  Click(11);
  EXPECT_EQ(panel.AngleEntry()->Text(), "0");
  const CVector3d start11 = Edge(11);
  Enter(panel, "2");
  EXPECT_NEAR(TurnedBy(11, start11), 2.0, 0.05);  // not 2 - 4
  // Setting the entry back to 0 for tooth 11 must not count as an edit. If it did, it would ask
  // for a turn of 0 - 4 = -4.
  EXPECT_NEAR(TurnedBy(21, start21), 4.0, 0.05);
}

// A text that is no finite number counts as 0: it turns back what was
// applied, never by an infinite angle.
TEST_P(FaccTest, ATextThatIsNoFiniteNumberCountsAsZero) {
  AdjustFACCWidget panel;
  Click(21);
  // Covers plain letters, words that parse as non-finite numbers, a value too large for a double,
  // and an empty text.
  for (const char* text : {"abc", "inf", "nan", "1e999", ""}) {
    const CVector3d start = Edge(21);
    // The slot is called directly so that these texts reach it whatever the entry would accept.
    // The 3 is applied first to leave something to undo, and the bad text then turns by 0 - 3 =
    // -3. Each pass therefore ends at an applied amount of 0, ready for the next.
    panel.SpinBoxTextChanged("3");
    panel.SpinBoxTextChanged(text);
    const CVector3d e = Edge(21);
    EXPECT_TRUE(std::isfinite(e[0]) && std::isfinite(e[1]) && std::isfinite(e[2])) << text;
    EXPECT_NEAR(TurnedBy(21, start), 0.0, 0.05) << text;
  }
}

TEST_P(FaccTest, ResetClearsTheSelectedToothsFeatures) {
  AdjustFACCWidget panel;
  panel.ResetButton()->click();  // nothing selected: nothing happens
  EXPECT_TRUE(block->IsToothLongAxisExist(FDIToToothID(21)));
  Click(21);
  panel.ResetButton()->click();
  // Asked of the block and not of the panel, so the features themselves must be gone. Tooth 11
  // keeps its own, as the reset reaches only the selected tooth.
  EXPECT_FALSE(block->IsToothLongAxisExist(FDIToToothID(21)));
  EXPECT_TRUE(block->IsToothLongAxisExist(FDIToToothID(11)));
}

TEST_P(FaccTest, TheJawTextsTheLinkAndThePress) {
  AdjustFACCWidget panel;
  QSignalSpy plays(&panel, &AdjustFACCWidget::triggerOnOperateVideoPlay);
  EXPECT_TRUE(panel.IsUpper());
  panel.VideoLink()->findChild<QPushButton*>()->click();
  // The jaw flag decides both the title and the name the link sends, so the link is clicked once
  // for each jaw.
  panel.SetIsUpper(false);
  EXPECT_EQ(panel.Title(), Text("mandibular.FACC", "下颌·FACC"));
  panel.VideoLink()->findChild<QPushButton*>()->click();
  panel.SetIsUpper(true);
  EXPECT_EQ(panel.Title(), Text("maxillary.FACC", "上颌·FACC"));
  // An ASSERT, because the two entries are indexed right below.
  ASSERT_EQ(plays.count(), 2);
  EXPECT_EQ(plays[0][0].toString(), "auto_play_maxillary_FACC");
  EXPECT_EQ(plays[1][0].toString(), "auto_play_mandible_FACC");
  // Only both jaws change texts.
  Click(21);
  const QStringList before{panel.Title(), panel.AdjustText(), panel.ResetText(), panel.ResetButtonText()};
  // A single jaw passed here must leave the texts of the selected tooth alone; the jaw wording is
  // set through SetIsUpper.
  for (ArchType type : {kUpperArch, kLowerArch}) {
    panel.SetArchType(type);
    EXPECT_EQ((QStringList{panel.Title(), panel.AdjustText(), panel.ResetText(), panel.ResetButtonText()}), before);
  }
  // With both jaws the texts lose the number sign and the tooth number, even though 21 is still
  // selected. The jaw flag stays as it was.
  panel.SetArchType(kBothArch);
  EXPECT_EQ(panel.Title(), "FACC");
  EXPECT_EQ(panel.AdjustText(), Text("adjust FACC", "调整FACC"));
  EXPECT_EQ(panel.ResetButtonText(), Text("reset FACC", "重置FACC"));
  EXPECT_TRUE(panel.IsUpper());

  // A press on the panel stays there.
  struct Parent : QWidget {
    int presses = 0;
    // Qt hands a mouse press that a child ignores on to its parent, so the counter rises only for
    // presses the child let through.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  } parent;
  auto* child = new AdjustFACCWidget(&parent);
  SendMouse(child, QEvent::MouseButtonPress, QPoint(150, 5), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(parent.presses, 0);
  // Declared after `parent`, so it is destroyed first and takes itself off the parent's list of
  // children. The press on it proves that the zero above is the panel's doing and not a counter
  // that never counts.
  QLabel stranger(&parent);  // a widget that does not consume: its press reaches the parent
  SendMouse(&stranger, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(parent.presses, 1);
}

TEST_P(FaccTest, APanelGoneLeavesTheBlocksObservers) {
  { AdjustFACCWidget gone; }
  // Built after another panel has come and gone. Had that one stayed registered with the block,
  // the next message would go to a destroyed object.
  AdjustFACCWidget panel;
  Click(21);  // message 12 to every observer left
  EXPECT_EQ(panel.AngleEntry()->Text(), "0");
  int n = 11;
  // The block still has 21 selected, so the text with 11 shows that the panel takes the number
  // from the message.
  block->NotifyObserver(SC_FEATURE_TOOTH_SELECTED, &n);
  EXPECT_EQ(panel.AdjustText(), Text("adjust #11˙FACC", "调整#11˙FACC"));
}

TEST_P(FaccTest, ScreenshotWithASelection) {
  QWidget view;
  Backdrop(view);
  auto* panel = new AdjustFACCWidget(&view);
  panel->SetIsUpper(true);
  panel->move(20, 20);
  view.resize(panel->width() + 40, panel->height() + 40);
  view.show();
  // The click comes after the panel exists, so the panel hears of the selection, and before
  // processEvents, so the new texts are painted in the picture.
  Click(21);
  QApplication::processEvents();
  const QImage shot = Saved(SaveScreenshot(view, Name("facc_panel")));
  const QRect body = InShot(panel, &view);
  EXPECT_EQ(QColor(shot.pixel(body.center().x(), body.bottom() - 3)), QColor("#2A3843"));
  EXPECT_EQ(QColor(shot.pixel(body.left() + 1, body.top() + 1)), QColor(120, 120, 120));  // the rounded corner
  for (const char* name : {"titleLabel", "adjustFACCLabel", "resetFACCLabel", "gumLine"}) {
    // The labels are looked up by object name, so renaming one in the panel makes the ASSERT below
    // fail.
    QLabel* label = panel->findChild<QLabel*>(name);
    ASSERT_TRUE(label) << name;
    EXPECT_TRUE(HasWhite(shot, InShot(label, &view))) << name;
  }
  EXPECT_TRUE(HasWhite(shot, InShot(panel->ResetButton(), &view)));
  // The picture of a crown with its FACC line.
  QLabel* picture = panel->findChild<QLabel*>("label_3");
  // Counts exact matches of the line's blue inside the picture. More than 20 are asked for, so a
  // few stray pixels are not enough.
  EXPECT_GT(Count(shot, InShot(picture, &view), [](const QColor& c) { return c == QColor("#4186AA"); }), 20);
  EXPECT_EQ(panel->AdjustText(), Text("adjust #21˙FACC", "调整#21˙FACC"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FaccTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace side_panels_test

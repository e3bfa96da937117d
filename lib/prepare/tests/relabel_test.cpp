/*
 * Drives the tooth relabelling block through the block manager and checks the ids it proposes, how
 * they shift and what gets stored. The fixture puts seeds on tooth tips, may store ids for them,
 * and opens the block; the tests then either call its button handler with a number or send mouse
 * presses at projected overlay positions. Results are read from the live labels while the block is
 * open and from the seeds after it is closed, because closing writes the labels back. Further
 * tests count pixels in a rendered picture and repeat the delete click in a second render window.
 */
#include <cmath>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkProperty.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include "core/ImageButtonObject.h"
#include "seedtest_fixture.h"

using namespace seedtest;

namespace {

class RelabelTest : public SeedBlockTest {
 protected:
  // Seeds on the tips of the jaw's teeth (the synthetic jaws have no third
  // molars), in arch order, the ids by picking order.
  void PickTeeth(ArchType arch, int count) {
    // The first id is 2 for the upper jaw and 18 for the lower one, so first + 13 is 15 or 31 and
    // the third molar ids 1, 16, 17 and 32 are not asked for.
    const int first = 16 * arch + 2;
    for (int k = 0; k < count; ++k) {
      // There are 14 tips, so seeds past the fourteenth reuse the last one and are moved along x
      // to stay distinct: k = 14 by 1, k = 15 by 2.
      const CVector3d p = Tip(arch, first + std::min(k, 13));
      ASSERT_TRUE(block->AddToothSeedPoint(arch, -1, p[0] + (k > 13 ? k - 13 : 0), p[1], p[2]));
    }
  }
  // Expects the ids in arch order, one per seed. Clearing the provisional flag is what makes the
  // block keep these ids on opening instead of proposing its own.
  void StoreIds(ArchType arch, const std::vector<int>& ids) {
    for (std::size_t k = 0; k < ids.size(); ++k) Seeds(arch)->SetToothId(static_cast<int>(k), ids[k]);
    Seeds(arch)->SetIdsProvisional(false);
  }
  // The step has to fit the arch: 3 for the upper, 9 for the lower. Opening moves it on by one,
  // which the first test checks as 4 and 10. The render comes last so that the labels are drawn
  // before clicks are aimed at them.
  void OpenRelabel(ArchType arch) {
    data.SetVisbleArch(arch);
    manager.SetOperateStep(arch == kUpperArch ? 3 : 9);
    manager.OpenFunctionBlcok(FB_SET_TEETH_ID_AND_TYPE);
    window->Render();
  }
  // Comparing the result with a fixed vector relies on GetLabels() being walked in index order.
  std::vector<int> LabelIds() {
    std::vector<int> ids;
    for (const auto& [i, label] : relabel->GetLabels()) ids.push_back(label.toothId);
    return ids;
  }
  // at() throws on an index that has no label instead of adding an empty one. A value needed after
  // a deletion has to be copied before it, because the labels behind the deleted one change their
  // index.
  const ToothIdLabel& Label(int i) { return relabel->GetLabels().at(i); }
  CVector3d Centre(vtkProp3D* actor) {
    // VTK orders bounds as xmin, xmax, ymin, ymax, zmin, zmax, hence the averaged pairs.
    const double* b = actor->GetBounds();
    return CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
  }
  double Width(vtkProp3D* actor) { return actor->GetBounds()[1] - actor->GetBounds()[0]; }
  // The display position of an overlay point.
  void OverlayDisplay(const CVector3d& p, int& x, int& y) {
    // Labels and buttons are drawn by the overlay renderer, so its projection is the one that
    // gives their pixels. WorldToDisplay converts the point set just before it and leaves the
    // result for GetDisplayPoint, so the three calls must keep this order.
    vtkRenderer* overlay = renderWindowManager.GetTransRenderer();
    overlay->SetWorldPoint(p[0], p[1], p[2], 1);
    overlay->WorldToDisplay();
    double d[3];
    overlay->GetDisplayPoint(d);
    // Event positions are whole pixels; rounding keeps the click within half a pixel of the point,
    // where truncating could be off by almost one.
    x = static_cast<int>(std::lround(d[0]));
    y = static_cast<int>(std::lround(d[1]));
  }
  void Press(MouseEvent button, vtkProp3D* target) {
    int x, y;
    OverlayDisplay(Centre(target), x, y);
    // The manager is handed only the button, so the interactor must hold the position before the
    // press. Press and release share one pixel, which makes this a click and not a drag.
    interactor->SetEventPosition(x, y);
    manager.MousePress(button);
    manager.MouseRelease(button);
  }
  // A null prop counts as not shown, so callers need no check of their own. This reads the
  // visibility flag and does not tell whether the prop is within the view.
  bool Shown(vtkProp* prop) { return prop && prop->GetVisibility(); }
};

TEST_F(RelabelTest, OpeningProposesIdsCentredInTheJaw) {
  struct Row {
    const char* name;
    ArchType arch;
    int count;
    std::vector<int> stored;  // empty: the ids stay provisional
    int first, last;
  };
  // With n seeds 16 - n ids stay unused, and half of them, rounded down, lie before the first
  // seed: 14 seeds leave 2, so the ids run from 2 to 15; 13 leave 3, so 2 to 14; 16 lower seeds
  // leave none, so 17 to 32. Stored ids are taken as they are, gap included.
  const Row rows[] = {
      {"14 provisional upper", kUpperArch, 14, {}, 2, 15},
      {"13 provisional upper", kUpperArch, 13, {}, 2, 14},
      {"14 stored upper", kUpperArch, 14, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}, 1, 16},
      {"16 provisional lower", kLowerArch, 16, {}, 17, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Three rows share the upper jaw, so the seeds of the row before must go or the label count
    // would add up.
    block->ClearAllSeeds(row.arch);
    PickTeeth(row.arch, row.count);
    if (!row.stored.empty()) StoreIds(row.arch, row.stored);
    OpenRelabel(row.arch);
    ASSERT_EQ(relabel->GetLabelCount(), row.count);
    EXPECT_EQ(Label(0).toothId, row.first);
    EXPECT_EQ(Label(row.count - 1).toothId, row.last);
    for (int i = 1; i < row.count; ++i) EXPECT_GT(Label(i).toothId, Label(i - 1).toothId);
    EXPECT_EQ(manager.GetOperateStep(), row.arch == kUpperArch ? 4 : 10);
    // Sixteen seeds use up the sixteen ids of a jaw. No label can move, so its lowest and highest
    // id coincide and selecting it offers no candidate on either side.
    if (row.count == 16) {
      for (int i = 0; i < 16; ++i) EXPECT_EQ(Label(i).minId, Label(i).maxId);
      relabel->OnLabelButtonDown(5);
      for (int k = 0; k < 2; ++k) EXPECT_FALSE(Shown(relabel->GetCandidatePlate(k)));
    }
    manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  }
}

TEST_F(RelabelTest, SteppingAnIdPushesOnlyTakenNeighbours) {
  struct Row {
    const char* name;
    int index, step;
    std::vector<int> after;
  };
  // All rows start from 3, 4, 7, 8, 9. A step moves a neighbour just when its id is taken, and
  // that one may push the next: raising 7 to 8 turns 8 into 9 and 9 into 10, while raising 3 to 4
  // moves 4 to 5 and stops, because 5 is free.
  const Row rows[] = {
      {"up into a free id", 1, +1, {3, 5, 7, 8, 9}},    {"up into a taken id", 0, +1, {4, 5, 7, 8, 9}},
      {"up through a run", 2, +1, {3, 4, 8, 9, 10}},    {"down into a free id", 2, -1, {3, 4, 6, 8, 9}},
      {"down into a taken id", 1, -1, {2, 3, 7, 8, 9}},
  };
  PickTeeth(kUpperArch, 5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Closing the block wrote the shifted ids back to the seeds, so each row has to restore the
    // starting ids.
    StoreIds(kUpperArch, {3, 4, 7, 8, 9});
    OpenRelabel(kUpperArch);
    relabel->OnLabelButtonDown(row.index);
    // Buttons 20 and 21 step the selected label down and up. The small numbers select a label by
    // its index, so that call has to come first.
    relabel->OnLabelButtonDown(row.step > 0 ? 21 : 20);
    EXPECT_EQ(LabelIds(), row.after);
    EXPECT_EQ(relabel->GetSelected(), row.index);
    manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  }
}

TEST_F(RelabelTest, ClicksSelectStepTypeAndDelete) {
  PickTeeth(kUpperArch, 5);
  StoreIds(kUpperArch, {3, 5, 7, 8, 9});
  OpenRelabel(kUpperArch);
  Press(MOUSE_LEFT, Label(1).plate);
  ASSERT_EQ(relabel->GetSelected(), 1);
  ASSERT_TRUE(relabel->GetInfoShown());
  EXPECT_FALSE(Shown(Label(1).typePicture));
  // GetColor() gives a pointer to three doubles; wrapping it in CVector3d compares the components
  // and not the addresses.
  EXPECT_EQ(CVector3d(Label(1).numberText->GetProperty()->GetColor()), CVector3d(0.255, 0.525, 0.67));
  // Candidate 1 is the upward one. It turns 5 into 6, which is free, so 7 stays.
  Press(MOUSE_LEFT, relabel->GetCandidatePlate(1));
  EXPECT_EQ(LabelIds(), (std::vector<int>{3, 6, 7, 8, 9}));

  struct TypeRow {
    std::vector<int> buttons;
    int type;
  };
  // Button 0 is followed by a second press that settles the type, 0 then 0 giving type 0 and 0
  // then 1 giving type 3, whereas button 2 gives type 4 at once. The last row leaves label 1 at
  // type 4, which is checked again after closing.
  for (const TypeRow& row : {TypeRow{{0, 0}, 0}, TypeRow{{0, 1}, 3}, TypeRow{{2}, 4}}) {
    relabel->OnLabelButtonDown(1);
    for (int k : row.buttons) Press(MOUSE_LEFT, relabel->GetTypeButton(k));
    EXPECT_EQ(Label(1).toothType, row.type);
  }
  // A click beside everything deselects.
  interactor->SetEventPosition(2, 2);
  // The press alone has to deselect; no release is sent before the checks.
  manager.MousePress(MOUSE_LEFT);
  EXPECT_EQ(relabel->GetSelected(), -1);
  EXPECT_FALSE(relabel->GetInfoShown());

  // Right click on the third label, then its delete button.
  const int minIdOfFourth = Label(3).minId;
  Press(MOUSE_RIGHT, Label(2).plate);
  EXPECT_EQ(relabel->GetSelected(), 2);
  ASSERT_TRUE(Shown(relabel->GetDeleteButton()->GetImageActor(0)));
  // The delete button has only just been shown, so the scene is drawn once more before its
  // position is projected for the click.
  window->Render();
  Press(MOUSE_LEFT, relabel->GetDeleteButton()->GetImageActor(0));
  ASSERT_EQ(relabel->GetLabelCount(), 4);
  EXPECT_EQ(Seeds(kUpperArch)->GetSeedCount(), 4);
  // Deleting the seed with id 7 leaves a gap; the ids of the others do not close up.
  EXPECT_EQ(LabelIds(), (std::vector<int>{3, 6, 8, 9}));
  // The former fourth label now has index 2 but keeps its lowest id, although one seed fewer
  // stands before it.
  EXPECT_EQ(Label(2).minId, minIdOfFourth);
  EXPECT_EQ(relabel->GetLabels().count(4), 0u);
  EXPECT_EQ(relabel->GetSelected(), -1);
  EXPECT_FALSE(Shown(relabel->GetDeleteButton()->GetImageActor(0)));

  manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  std::vector<int> stored;
  for (int i = 0; i < 4; ++i) stored.push_back(Seeds(kUpperArch)->GetSeed(i).toothId);
  EXPECT_EQ(stored, (std::vector<int>{3, 6, 8, 9}));
  // The type follows its label through the deletion of another seed and through the write-back.
  EXPECT_EQ(Seeds(kUpperArch)->GetSeed(1).toothType, 4);
}

TEST_F(RelabelTest, ClosingWritesBackAndMarksOnlyRealChanges) {
  PickTeeth(kUpperArch, 5);
  StoreIds(kUpperArch, {3, 4, 7, 8, 9});
  // The flag is cleared by hand so that it shows whether closing sets it. Opening and closing
  // without an edit must leave it clear and report no updated step.
  Seeds(kUpperArch)->SetLinesOutdated(false);
  OpenRelabel(kUpperArch);
  manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  EXPECT_FALSE(Seeds(kUpperArch)->GetLinesOutdated());
  EXPECT_EQ(manager.GetUpdatedOperateStep(kUpperArch), 0);
  // The labels outlive the closing and are just hidden, which is why the overlay's actors are
  // counted next.
  for (const auto& [i, label] : relabel->GetLabels()) EXPECT_FALSE(Shown(label.plate));

  const int overlayActors = renderWindowManager.GetTransRenderer()->GetViewProps()->GetNumberOfItems();
  OpenRelabel(kUpperArch);
  // Selects the last label and raises it from 9 to 10, so this closing has a real change to write.
  relabel->OnLabelButtonDown(4);
  relabel->OnLabelButtonDown(21);
  manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  // A second opening replaced the labels of the first; only the selection's
  // two candidates (plate and number each) and three type buttons came.
  EXPECT_EQ(renderWindowManager.GetTransRenderer()->GetViewProps()->GetNumberOfItems(), overlayActors + 7);
  EXPECT_TRUE(Seeds(kUpperArch)->GetLinesOutdated());
  // 4 is the step the block runs in for the upper arch.
  EXPECT_EQ(manager.GetUpdatedOperateStep(kUpperArch), 4);
  EXPECT_EQ(Seeds(kUpperArch)->GetSeed(4).toothId, 10);
  EXPECT_FALSE(Seeds(kUpperArch)->GetIdsProvisional());
}

TEST_F(RelabelTest, WheelIsHandledAndOnlyLeftOrMiddleDragsRelayout) {
  PickTeeth(kUpperArch, 5);
  OpenRelabel(kUpperArch);
  const CVector3d before = Centre(Label(0).plate);
  EXPECT_TRUE(relabel->MouseWheelRolling(true));
  // The camera is turned first so that a new layout would move the labels. The right drag must
  // leave the plate exactly in place, and the left drag must then move it.
  Renderer()->GetActiveCamera()->Azimuth(20);
  relabel->MousePressMove(MOUSE_RIGHT);
  EXPECT_EQ(Centre(Label(0).plate), before);
  relabel->MousePressMove(MOUSE_LEFT);
  EXPECT_GT((Centre(Label(0).plate) - before).Length(), 0.1);
}

TEST_F(RelabelTest, AnchorsButtonsAndImageNames) {
  // Anchor direction by tooth id: 90 degrees about +y from -x for id 8.
  struct AngleRow {
    int id;
    CVector3d offset;
  };
  // The offset is 13 * (-cos a, 0, sin a). Id 8 at 90 degrees gives (0, 0, 13), id 16 at 180
  // degrees gives (13, 0, 0) and id 32 at 0 degrees gives (-13, 0, 0).
  for (const AngleRow& row : {AngleRow{8, {0, 0, 13}}, AngleRow{16, {13, 0, 0}}, AngleRow{32, {-13, 0, 0}}}) {
    SCOPED_TRACE(row.id);
    const double a = SetTeethIDAndTypeFB::LabelAngle(row.id) * M_PI / 180;
    const CVector3d offset(-13 * std::cos(a), 0, 13 * std::sin(a));
    EXPECT_LT((offset - row.offset).Length(), 1e-9);
  }
  PickTeeth(kUpperArch, 14);
  StoreIds(kUpperArch, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16});
  OpenRelabel(kUpperArch);
  // Index 7 holds id 8 and index 13 holds id 16, so the anchors of the live labels must show the
  // offsets of the table above.
  EXPECT_LT((Label(7).anchor - Label(7).seedPoint - CVector3d(0, 0, 13)).Length(), 1e-5);
  EXPECT_LT((Label(13).anchor - Label(13).seedPoint - CVector3d(13, 0, 0)).Length(), 1e-5);

  // Type buttons: left of the label for FDI 11 and 41, right for 21 and 31.
  // With 16 seeds no candidate is shown, so they sit 1.1 widths away.
  struct ButtonRow {
    ArchType arch;
    int index;  // 16 provisional seeds: id index + 1, or 17 + index below
    bool left;
  };
  const ButtonRow rows[] = {
      {kUpperArch, 7, true},   // FDI 11
      {kUpperArch, 8, false},  // FDI 21
      {kLowerArch, 8, true},   // FDI 41
      {kLowerArch, 7, false},  // FDI 31
  };
  for (const ButtonRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.arch) + "/" + std::to_string(row.index));
    // The block is still open from the anchor check or from the row before; it is closed before
    // its seeds are cleared.
    if (relabel->GetIsFBOpened()) manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
    block->ClearAllSeeds(row.arch);
    PickTeeth(row.arch, 16);
    OpenRelabel(row.arch);
    relabel->OnLabelButtonDown(row.index);
    const CVector3d plate = Centre(Label(row.index).plate);
    const double w = Width(relabel->GetTypeButton(0));
    // Lower x bound plus half the width is the button's centre. Distances are then measured in
    // button widths, so the checks do not depend on the label size.
    const double x0 = relabel->GetTypeButton(0)->GetBounds()[0] + w / 2;
    EXPECT_EQ(x0 < plate[0], row.left);
    EXPECT_NEAR(std::abs(x0 - plate[0]) / w, 1.1, 0.05);
  }
  // The last lower label (id 32) points along -x.
  EXPECT_LT((Label(15).anchor - Label(15).seedPoint - CVector3d(-13, 0, 0)).Length(), 1e-5);
  manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);

  // The 2.1 gap: a label in the middle of 5 seeds has both candidates.
  block->ClearAllSeeds(kUpperArch);
  PickTeeth(kUpperArch, 5);
  // Stored ids two apart leave one free id on either side of a label, so it can step both ways.
  // Each candidate takes the place next to the label, which moves the type buttons out from 1.1 to
  // 2.1 widths.
  StoreIds(kUpperArch, {5, 7, 9, 11, 13});
  OpenRelabel(kUpperArch);
  for (int index : {1, 3}) {
    relabel->OnLabelButtonDown(index);
    const double w = Width(relabel->GetTypeButton(0));
    const double x0 = relabel->GetTypeButton(0)->GetBounds()[0] + w / 2;
    EXPECT_NEAR(std::abs(x0 - Centre(Label(index).plate)[0]) / w, 2.1, 0.05) << index;
  }

  struct NameRow {
    LanguageType language;
    int condition;
    const char* name;
  };
  for (const NameRow& row :
       {NameRow{0, 1, "/images/toothid/Component_1.png"}, NameRow{1, 1, "/images/toothid/EngComponent_1.png"},
        NameRow{0, -1, "/images/toothid/backgroud_4.png"}, NameRow{1, -1, "/images/toothid/backgroud_4.png"}}) {
    data.SetLanguageType(row.language);
    const std::string path = relabel->GetConditionPath(row.condition);
    // Only the end of the path is compared, since the folder in front depends on where the
    // resources lie.
    EXPECT_EQ(path.substr(path.size() - std::string(row.name).size()), row.name);
    EXPECT_TRUE(fs::exists(fs::u8path(path))) << path;
  }
  data.SetLanguageType(1);
  // Index 2 leads to picture 4, just as type button 2 gave type 4 in the click test.
  EXPECT_EQ(relabel->GetToothTypePath(2).substr(relabel->GetToothTypePath(2).rfind('/') + 1), "EngComponent_4.png");
  EXPECT_EQ(
      relabel->GetBackgroudPath(TOOTHID_NORMAL, 3).substr(relabel->GetBackgroudPath(TOOTHID_NORMAL, 3).rfind('/') + 1),
      "backgroud_2.png");
}

}  // namespace

namespace {

// Pixels of the picture close to a colour (0-255 components).
int CountColour(vtkImageData* image, int r, int g, int b, int tolerance = 12) {
  int count = 0;
  int* dims = image->GetDimensions();
  const int components = image->GetNumberOfScalarComponents();
  // Expects one slice of tightly packed unsigned char pixels. Stepping by the component count lets
  // the same loop read RGB and RGBA, with alpha ignored.
  auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
  for (int i = 0; i < dims[0] * dims[1]; ++i, p += components)
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) ++count;
  return count;
}

// Renders, returns the pixels and also writes them as a PNG to the tests' output folder, so there
// is a picture to look at when a colour count fails.
vtkSmartPointer<vtkImageData> Grab(vtkRenderWindow* window, const std::string& name) {
  window->Render();
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  // Reads the back buffer, whose pixels do not depend on other windows lying over this one.
  grab->ReadFrontBufferOff();
  grab->Update();
  auto image = vtkSmartPointer<vtkImageData>::New();
  // The filter ends with this function, so the caller gets an image of its own.
  image->DeepCopy(grab->GetOutput());
  vtkNew<vtkPNGWriter> writer;
  writer->SetFileName((molvra::test::OutputDir() + "/" + name).c_str());
  writer->SetInputData(image);
  writer->Write();
  return image;
}

TEST_F(RelabelTest, ScreenshotsShowTheSelectedLabelItsChoicesAndTheDeleteButton) {
  OpenPicking(kUpperArch);
  PickTeeth(kUpperArch, 14);
  for (LanguageType language : {0, 1}) {
    SCOPED_TRACE(language);
    data.SetLanguageType(language);
    OpenRelabel(kUpperArch);
    relabel->OnLabelButtonDown(5);
    ASSERT_TRUE(relabel->GetInfoShown());
    const std::string suffix = language == 0 ? "" : "_eng";
    vtkSmartPointer<vtkImageData> selected = Grab(window, "relabel_selected" + suffix + ".png");
    // The selected plate's pale face, the candidates' white plates and the
    // implant button's green ring are on screen; no delete button yet.
    EXPECT_GT(CountColour(selected, 237, 245, 250), 200);
    EXPECT_GT(CountColour(selected, 41, 143, 97, 20), 30);
    // The delete button's red must be absent here, or finding it after the right click would prove
    // nothing.
    EXPECT_EQ(CountColour(selected, 217, 51, 51, 20), 0);

    interactor->SetEventPosition(0, 0);
    Press(MOUSE_RIGHT, Label(5).plate);
    vtkSmartPointer<vtkImageData> withDelete = Grab(window, "relabel_delete" + suffix + ".png");
    EXPECT_GT(CountColour(withDelete, 217, 51, 51, 20), 100);
    manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  }
}

}  // namespace

// The next workbench of a session renders in windows of its own: the delete
// button shows and is picked in the overlay of the view it is opened in,
// not in the first one's (gone with its window).
TEST_F(RelabelTest, TheDeleteButtonWorksInTheNextWorkbenchsView) {
  PickTeeth(kUpperArch, 5);
  StoreIds(kUpperArch, {3, 5, 7, 8, 9});
  OpenRelabel(kUpperArch);
  manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);

  vtkNew<vtkRenderWindow> nextWindow;
  nextWindow->SetSize(800, 600);
  vtkNew<vtkRenderWindowInteractor> nextInteractor;
  nextInteractor->SetRenderWindow(nextWindow);
  RenderWindowManager next;
  next.Init(nextWindow);
  // The new view starts without jaws. VTK lets an actor belong to several renderers, so the same
  // actors serve both views.
  for (ArchType arch : {kUpperArch, kLowerArch}) next.GetRenderer()->AddActor(Jaw(arch)->GetArchActor());
  manager.SetRenderWindowManager(&next);
  data.SetVisbleArch(kUpperArch);
  manager.SetOperateStep(3);
  manager.OpenFunctionBlcok(FB_SET_TEETH_ID_AND_TYPE);
  nextWindow->Render();
  vtkImageActor* button = relabel->GetDeleteButton()->GetImageActor(0);
  // The block must move its one button to the new overlay: present there and gone from the first.
  EXPECT_TRUE(next.GetTransRenderer()->HasViewProp(button));
  EXPECT_FALSE(renderWindowManager.GetTransRenderer()->HasViewProp(button));

  // The fixture's Press projects through the first overlay and its interactor, so this view needs
  // its own version.
  auto press = [&](MouseEvent which, vtkProp3D* target) {
    const double* b = target->GetBounds();
    vtkRenderer* overlay = next.GetTransRenderer();
    overlay->SetWorldPoint((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2, 1);
    overlay->WorldToDisplay();
    const double* d = overlay->GetDisplayPoint();
    nextInteractor->SetEventPosition(static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1])));
    manager.MousePress(which);
    manager.MouseRelease(which);
  };
  press(MOUSE_RIGHT, Label(2).plate);
  ASSERT_TRUE(Shown(button));
  nextWindow->Render();
  press(MOUSE_LEFT, button);
  EXPECT_EQ(relabel->GetLabelCount(), 4);
  EXPECT_EQ(LabelIds(), (std::vector<int>{3, 5, 8, 9}));
  manager.CloseFunctionBlock(FB_SET_TEETH_ID_AND_TYPE);
  // The manager outlives next, which is local to this test, so it must point back to the fixture's
  // views before next is destroyed.
  manager.SetRenderWindowManager(&renderWindowManager);
}

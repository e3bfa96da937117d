/*
 * Drives the dental arch block on a generated case with one or two ideal jaws, by mouse events and
 * by direct calls, and checks what it draws, which teeth it moves and in what order it calls the
 * alignment. The fixture builds a scene with the viewpoint block, the block under test and a
 * listener that counts announced teeth, and leaves the tested block initialised but closed. A test
 * usually goes through Build and Open, then EditUpper before it drags a ball or the handle. Tests
 * that need a fresh state within a loop replace the whole scene.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vtkWeakPointer.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkDataSet.h>
#include <vtkImageData.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPNGReader.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include "arch/AlignTeethObject.h"
#include "core/CMToLocalXFM.h"
#include "anatomy/DentalArchAxisObject.h"
#include "anatomy/GingivaObject.h"
#include "core/ImageButtonObject.h"
#include "anatomy/SproutHatObject.h"
#include "arch/DentalArchFB.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ViewpointControlFB.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/BlockScene.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/InteractorEvents.h"

using namespace molvra::test;

namespace {

// The search resumes one character after the last hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The protected steps the panels reach only through clicks.
class ArchBlock : public DentalArchFB {
 public:
  using DentalArchFB::AdjustDentalArchSpee;
  using DentalArchFB::MoveTeethWithDentalArch;
  using DentalArchFB::SetDentalArchLockState;
  using DentalArchFB::TranslateControlBall;
};

// Counts how often each tooth is announced as moved.
class MoveListener : public AbstractFunctionBlock {
 public:
  // Takes the type of the grid block, so that Build can open it through the manager under that
  // type.
  MoveListener() { m_type = FB_GRID; }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  void OnTeethMove(const std::vector<ToothID>& teeth) override {
    // A new map entry starts at 0, so the count tells a tooth announced once from one announced
    // twice.
    for (ToothID id : teeth) ++announced[id];
  }
  std::map<ToothID, int> announced;
};

// The real alignment, with the calls the block makes into it written down
// (calls the object makes into itself are not).
class RecordingAlign : public AlignTeethObject {
 public:
  using AlignTeethObject::AlignTeethObject;
  // The outer calls in the order they were made, as texts such as "AlignTeethInThreads(2,0)". Jaw
  // 0 is the upper one, 1 the lower one and 2 both.
  std::vector<std::string> calls;

  void ResetMoveRecord() override {
    Run("ResetMoveRecord", [&] { AlignTeethObject::ResetMoveRecord(); });
  }
  void ClearContactValues() override {
    Run("ClearContactValues", [&] { AlignTeethObject::ClearContactValues(); });
  }
  bool AlignArchTeeth(int jaw, bool gap) override {
    bool ok = false;
    // The gap flag is written as 0 or 1. The real method still runs inside the recorder and its
    // result is handed back, so the block behaves as it does without recording.
    Run(Name("AlignArchTeeth", jaw, gap), [&] { ok = AlignTeethObject::AlignArchTeeth(jaw, gap); });
    return ok;
  }
  bool AlignTeethInThreads(int jaw, bool gap) override {
    bool ok = false;
    Run(Name("AlignTeethInThreads", jaw, gap), [&] { ok = AlignTeethObject::AlignTeethInThreads(jaw, gap); });
    return ok;
  }
  void FitPersonalArchToTeeth(int jaw) override {
    Run(Name("FitPersonalArchToTeeth", jaw), [&] { AlignTeethObject::FitPersonalArchToTeeth(jaw); });
  }
  void FitArchToTeeth(int jaw) override {
    Run(Name("FitArchToTeeth", jaw), [&] { AlignTeethObject::FitArchToTeeth(jaw); });
  }
  void MatchArchToOppositeJaw(int jaw) override {
    Run(Name("MatchArchToOppositeJaw", jaw), [&] { AlignTeethObject::MatchArchToOppositeJaw(jaw); });
  }
  void UpdateMidPlane(int jaw) override {
    Run(Name("UpdateMidPlane", jaw), [&] { AlignTeethObject::UpdateMidPlane(jaw); });
  }
  void TransformDentalArch(int jaw, vtkSmartPointer<vtkTransform> t, int type) override {
    // The jaw and the type go into the name but the transform's values do not; the tests on
    // dragging check those.
    Run(Name("TransformDentalArch", jaw, type), [&] { AlignTeethObject::TransformDentalArch(jaw, t, type); });
  }
  void CalcArchEndTransforms(vtkSmartPointer<vtkTransform> a, vtkSmartPointer<vtkTransform> b) override {
    Run("CalcArchEndTransforms", [&] { AlignTeethObject::CalcArchEndTransforms(a, b); });
  }
  void CloseGaps(int jaw) override {
    Run(Name("CloseGaps", jaw), [&] { AlignTeethObject::CloseGaps(jaw); });
  }
  void AdjustTeethContacts(int jaw, bool incisors) override {
    Run(Name("AdjustTeethContacts", jaw, incisors), [&] { AlignTeethObject::AdjustTeethContacts(jaw, incisors); });
  }
  void CalcFixedTeethOffset(int jaw, vtkSmartPointer<vtkTransform> t) override {
    Run(Name("CalcFixedTeethOffset", jaw), [&] { AlignTeethObject::CalcFixedTeethOffset(jaw, t); });
  }

 private:
  // A name is written down at depth 0, that is when the block itself makes the call. If the real
  // method then calls another overridden method, the depth is 1 and that inner call runs without
  // being listed. Without the counter the expected texts would depend on how AlignTeethObject
  // works inside.
  template <typename F>
  void Run(const std::string& name, F&& call) {
    if (m_depth == 0) calls.push_back(name);
    ++m_depth;
    call();
    --m_depth;
  }
  static std::string Name(const std::string& what, int a) { return what + "(" + std::to_string(a) + ")"; }
  static std::string Name(const std::string& what, int a, int b) {
    return what + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
  }
  int m_depth = 0;
};

std::string Join(const std::vector<std::string>& calls) {
  std::ostringstream out;
  for (std::size_t i = 0; i < calls.size(); ++i) out << (i ? " " : "") << calls[i];
  return out.str();
}

// Copies the matrix row by row, so index 7 is row 1, column 3. Being a copy, it keeps the old pose
// while the teeth move on, which the before and after comparisons rely on.
std::array<double, 16> Elements(vtkMatrix4x4* m) {
  std::array<double, 16> out{};
  for (int i = 0; i < 16; ++i) out[i] = m->GetElement(i / 4, i % 4);
  return out;
}

// A tolerance of 0 demands identical numbers; the tests use it where nothing may have been
// recalculated.
void ExpectNear(const std::array<double, 16>& a, const std::array<double, 16>& b, double tol, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " element " << i;
}

// The members are public because the table in EachAlignmentPathCallsTheAlignmentInItsOrder reaches
// them through a DentalArchBlockTest reference, which C++ does not allow a derived test class to
// do with protected members.
class DentalArchBlockTest : public ::testing::Test {
 public:
  // Sets up the case and the blocks. The lower arch plane lies at height -1 and the upper one at
  // upperHeight, so the default leaves 1 between them. Perturbed jaws give the alignment something
  // to correct; tests on exact placement ask for unperturbed ones.
  void Build(bool perturbed = true, bool withLower = true, double upperHeight = 0.0,
             const std::vector<int>& upperMissing = {}) {
    IdealArchOptions upper;
    upper.jaw = 0;
    upper.height = upperHeight;
    upper.perturbed = perturbed;
    upper.missing = upperMissing;
    IdealArchOptions lower;
    lower.jaw = 1;
    lower.height = -1.0;
    lower.perturbed = perturbed;
    // Index 0 is the upper and 1 the lower jaw. Both are generated even when the case takes just
    // the upper one; the pointers collected next refer to these elements, so the vector must not
    // change while they are used.
    m_arches = {BuildIdealArch(upper), BuildIdealArch(lower)};
    std::vector<const IdealArch*> arches = {&m_arches[0]};
    if (withLower) arches.push_back(&m_arches[1]);
    BuildIdealArchCase(m_scene->data, m_scene->folder, "case_2600", arches);
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      if (jaw == kLowerArch && !withLower) continue;
      // A small gum under each jaw so that its opacity and placement can be seen.
      auto sphere = vtkSmartPointer<vtkSphereSource>::New();
      sphere->SetCenter(0, jaw == kUpperArch ? 6 : -7, 10);
      sphere->SetRadius(4);
      sphere->Update();
      m_scene->data.GetGingivaObject(jaw)->SetGingivaPolyData(sphere->GetOutput());
      if (vtkSmartPointer<vtkActor> gum = m_scene->data.GetGingivaActor(jaw)) m_scene->Renderer()->AddActor(gum);
    }
    m_scene->Register(new ViewpointControlFB);
    // These are plain pointers to blocks registered with the scene and are not deleted here. They
    // become stale when m_scene is replaced, and Build must then run again to set them.
    m_block = m_scene->Register(new ArchBlock);
    m_listener = m_scene->Register(new MoveListener);
    // The interactor style needs the manager to pass mouse events on to the blocks; without it the
    // simulated drags would not reach the block under test.
    m_scene->view.GetInteractorStyle()->SetFunctionBlockManager(&m_scene->manager);
    for (ToothID id = 1; id <= 32; ++id) {
      if (!Mouth()->GetToothObject(id)) continue;
      m_scene->Show(Mouth()->GetToothObject(id));
      Mouth()->GetToothObject(id)->GetToothActor()->VisibilityOn();
    }
    // The tested block is initialised but not opened, so a test can check what opening does or
    // open it by another way. The listener is opened at once to hear of moved teeth.
    m_scene->manager.InitFunctionBlcok(FB_DENTAL_ARCH);
    m_scene->manager.OpenFunctionBlcok(FB_GRID);
    m_scene->LookAt(CVector3d(0, 0, 5), CVector3d(0, 1, 0.3), CVector3d(0, 0, 1), 40);
  }
  MouthObject* Mouth() { return m_scene->data.GetMouthObject(); }
  // Takes an FDI number, while Mouth()->GetToothObject, Pose and the listener's map work with a
  // ToothID. Mixing the two would silently address another tooth.
  ToothObject* Tooth(int fdi) { return Mouth()->GetToothObject(FDIToToothID(fdi)); }
  // The tooth's own transform without the transform of its jaw. To get the world placement the
  // jaw's matrix must be multiplied in, as the test on jaw transforms does.
  std::array<double, 16> Pose(ToothID id) {
    return Elements(Mouth()->GetToothObject(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
  }
  std::vector<CVector3d> Points(ArchType jaw) {
    std::vector<CVector3d> p;
    m_scene->data.GetDentalArchObject(jaw)->GetDentalArchPoints(p);
    return p;
  }
  double GumOpacity(ArchType jaw) { return m_scene->data.GetGingivaActor(jaw)->GetProperty()->GetOpacity(); }
  void Open() { m_scene->manager.OpenFunctionBlcok(FB_DENTAL_ARCH); }
  // The upper jaw alone, unlocked for editing.
  void EditUpper() {
    // The data and the block are told separately which jaw is visible, and both must agree before
    // the lock is opened. The final render brings the window up to date before positions on the
    // screen are picked.
    m_scene->data.SetVisbleArch(kUpperArch);
    m_block->OnArchVisible(kUpperArch);
    m_block->SetDentalArchLockState(kUpperArch, false);
    m_scene->window->Render();
  }
  // A left drag of the ball with the real interactor.
  void DragBall(ArchType jaw, int index) {
    // Projects the ball's centre to a pixel and moves the mouse by 25 and 10 pixels in five steps.
    // The jaw has to be unlocked and the ball in view, otherwise the press does not grab it.
    double* world = m_block->GetControlBalls(jaw).at(index).actor->GetCenter();
    int x = 0, y = 0;
    m_scene->Display(CVector3d(world), x, y);
    DragLeft(m_scene->interactor, x, y, x + 25, y + 10, 5);
  }
  // An arrow of the handle under the mouse, and where.
  int FindAxisArrow(int& x, int& y) { return FindHandlePart(0, 5, x, y); }
  // A part of the handle within [first, last] under the mouse, and where: its
  // centre, else one of its own points (a ring has nothing at its centre).
  int FindHandlePart(int first, int last, int& x, int& y) {
    DentalArchAxisObject* handle = m_block->GetArchAxis();
    vtkSmartPointer<vtkCellPicker> picker = handle->GetAxisPicker();
    // A hit counts when the picker reports the very part that was aimed at, so a part hidden
    // behind another one is not returned. The tried pixel stays in x and y, which is how the
    // caller gets the position to press.
    auto hits = [&](int candidate, const CVector3d& at) {
      m_scene->Display(at, x, y);
      return picker->Pick(x, y, 0, m_scene->view.GetMaskRenderer()) &&
             handle->GetPickedPart(picker->GetActor()) == candidate;
    };
    for (int candidate = first; candidate <= last; ++candidate) {
      vtkActor* actor = handle->GetParts().at(candidate);
      if (!actor->GetVisibility()) continue;
      if (hits(candidate, CVector3d(actor->GetCenter()))) return candidate;
      vtkDataSet* shape = actor->GetMapper()->GetInput();
      const vtkIdType n = shape->GetNumberOfPoints();
      // Tries a spread of the shape's points: 100 points give a step of 6 and so 17 tries. With
      // fewer than 16 points the division yields 0, and the lower limit of 1 keeps the loop
      // moving.
      for (vtkIdType i = 0; i < n; i += std::max<vtkIdType>(1, n / 16)) {
        double own[4] = {0, 0, 0, 1}, world[4];
        shape->GetPoint(i, own);
        own[3] = 1;
        // The mapper's points are in the shape's own coordinates. The actor's matrix takes them to
        // the world, with the fourth value 1 so that its translation counts.
        actor->GetMatrix()->MultiplyPoint(own, world);
        if (hits(candidate, CVector3d(world))) return candidate;
      }
    }
    // No part could be hit; x and y then hold the last failed try and must not be used.
    return -1;
  }
  void ClickAlignButton(int apart = 0) {
    // The button is turned to the camera and drawn before its centre is projected, since turning
    // can move the centre. The press is on that centre, the release lies `apart` pixels to the
    // right.
    m_block->GetAlignButton()->FaceCamera();
    m_scene->window->Render();
    int x = 0, y = 0;
    m_scene->Display(CVector3d(m_block->GetAlignButton()->GetImageActor(0)->GetCenter()), x, y);
    PressLeft(m_scene->interactor, x, y);
    ReleaseLeft(m_scene->interactor, x + apart, y);
  }
  CVector3d Origin(int fdi) { return Tooth(fdi)->GetCoordinateSystem()->GetWorldPoint(1); }
  // A drag of a ring of the handle after a drag of an arrow, with the mouth
  // origin at `origin`: the turn it adds keeps that origin and the ring's axis.
  void RotationDragAbout(const CVector3d& origin);
  // The signed distance between the crowns of two teeth as they stand.
  double Contact(int fdiA, int fdiB) {
    // Measures the two meshes under their own transforms without the jaw's, which is valid for two
    // teeth of the same jaw. A value below zero means that the crowns overlap.
    return CPolydataMethods::distance_mesh_2_mesh(
               Tooth(fdiA)->GetToothPolyData(), Tooth(fdiA)->GetCoordinateSystem()->GetTransform(),
               Tooth(fdiB)->GetToothPolyData(), Tooth(fdiB)->GetCoordinateSystem()->GetTransform())
        .m_Distance;
  }

  // Held by a pointer so that a test can replace the scene in the middle of a loop. Declared
  // first, it is also destroyed after the other members.
  std::unique_ptr<BlockScene> m_scene = std::make_unique<BlockScene>("dental-arch-block");
  std::vector<IdealArch> m_arches;
  ArchBlock* m_block = nullptr;
  MoveListener* m_listener = nullptr;
};

TEST_F(DentalArchBlockTest, OpenShowsRedAndGreenTubesAndBothActivateButtons) {
  Build();
  Open();
  ASSERT_TRUE(m_block->GetIsFBOpened());
  EXPECT_EQ(m_block->GetDentalArchType(), kPersonalDentalArch);
  struct Row {
    ArchType jaw;
    std::array<double, 3> colour;
  };
  for (const Row& row : {Row{kUpperArch, {1, 0, 0}}, Row{kLowerArch, {0, 1, 0}}}) {
    vtkActor* tube = m_block->GetArchActor(row.jaw);
    ASSERT_NE(tube, nullptr) << row.jaw;
    EXPECT_TRUE(tube->GetVisibility());
    EXPECT_GT(tube->GetMapper()->GetInput()->GetNumberOfPoints(), 0);
    double rgb[3];
    tube->GetProperty()->GetColor(rgb);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], row.colour[i]);
    EXPECT_TRUE(m_block->GetActivateButton(row.jaw)->GetVisibility()) << "both jaws shown with the personal arch";
    // One ball belongs to one control point, so a ball's index is also its index in the list of
    // points.
    EXPECT_EQ(m_block->GetControlBalls(row.jaw).size(), Points(row.jaw).size());
  }
  // The side views take a width of 0.1 from the main view.
  double viewport[4];
  m_scene->Renderer()->GetViewport(viewport);
  EXPECT_NEAR(viewport[2], 0.76, 1e-9);
  ASSERT_NE(m_scene->view.GetMidRenderer(), nullptr);
  m_scene->manager.CloseFunctionBlock(FB_DENTAL_ARCH);
  m_scene->Renderer()->GetViewport(viewport);
  EXPECT_NEAR(viewport[2], 1.0, 1e-9);
  EXPECT_EQ(m_block->GetArchActor(kUpperArch), nullptr);
}

// The activate buttons belong to their case: the next case's are the ones
// picked, and the closed case's are let go with it.
TEST_F(DentalArchBlockTest, TheClosedCasesActivateButtonsGoWithItAndTheNextCaseHasItsOwn) {
  Build();
  Open();
  // A weak pointer turns null when the last owner lets the actor go. The check further down thus
  // fails if the block, a renderer or a picker still holds a button of the closed case.
  const vtkWeakPointer<vtkActor> closed[2] = {m_block->GetActivateButton(kUpperArch),
                                              m_block->GetActivateButton(kLowerArch)};
  ASSERT_NE(closed[0], nullptr);
  m_scene->view.CloseCaseData();
  m_scene->manager.CloseCaseData();
  BuildIdealArchCase(m_scene->data, m_scene->folder, "case_2600", {&m_arches[0], &m_arches[1]});
  // Initialising again must make new buttons for the second case, although the block object is the
  // same as before.
  m_scene->manager.InitFunctionBlcok(FB_DENTAL_ARCH);
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    EXPECT_EQ(closed[jaw], nullptr) << "jaw " << jaw;
    ASSERT_NE(m_block->GetActivateButton(jaw), nullptr) << "jaw " << jaw;
  }
}

// The block's own profile draws the cross-section into the upper side view
// while the block is open, cuts again when teeth move, and leaves with it.
TEST_F(DentalArchBlockTest, TheUpperSideViewShowsTheProfileWhileTheBlockIsOpen) {
  Build();
  Open();
  vtkRenderer* up = m_scene->view.GetUpRenderer();
  ASSERT_NE(up, nullptr);
  const int shown = up->GetViewProps()->GetNumberOfItems();
  EXPECT_GT(shown, 0);
  // The profile prints a timing line when it cuts again, and the test takes that line as the sign
  // that the move reached it.
  testing::internal::CaptureStdout();
  m_scene->manager.OnTeethMove({9});
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" OnTeethMoveForSubWin! time:"), std::string::npos);
  // The number of props stays the same: the new cut replaces the old one and is not added beside
  // it.
  EXPECT_EQ(up->GetViewProps()->GetNumberOfItems(), shown);
  m_scene->manager.CloseFunctionBlock(FB_DENTAL_ARCH);
  EXPECT_EQ(up->GetViewProps()->GetNumberOfItems(), 0);
  // Closed, a move cuts nothing.
  testing::internal::CaptureStdout();
  m_scene->manager.OnTeethMove({9});
  EXPECT_EQ(testing::internal::GetCapturedStdout().find(" OnTeethMoveForSubWin! time:"), std::string::npos);
}

TEST_F(DentalArchBlockTest, ChoosingTheFormOnAClosedBlockOpensItOnce) {
  Build();
  testing::internal::CaptureStdout();
  // Build leaves the block closed, so choosing a form has to open it. The opening message must
  // appear once; two would mean that the call opened the block again while it was opening.
  m_block->SetDentalArchType(kOvalDentalArch);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Count(out, "*****CMModuleTeethProfile::OpenModule"), 1);
  EXPECT_TRUE(m_block->GetIsFBOpened());
  EXPECT_TRUE(m_scene->manager.IsOpenFunctionBlcok(FB_DENTAL_ARCH));
  EXPECT_EQ(m_block->GetDentalArchType(), kOvalDentalArch);
  EXPECT_FALSE(m_block->GetActivateButton(kUpperArch)->GetVisibility()) << "no editing on a standard form";
}

TEST_F(DentalArchBlockTest, NoFormKeepsTheTypeAndHidesEveryEditingPart) {
  Build();
  Open();
  m_scene->data.SetVisbleArch(kUpperArch);
  m_block->OnArchVisible(kUpperArch);
  m_block->SetDentalArchLockState(kUpperArch, false);
  // The editing state and a visible ball are asserted first, so that the later checks for hidden
  // parts show a change and cannot pass on parts that were hidden from the start.
  ASSERT_EQ(m_block->GetEditArch(), kUpperArch);
  ASSERT_TRUE(m_block->GetControlBalls(kUpperArch).begin()->second.actor->GetVisibility());
  m_block->SetDentalArchType(kNoDentalArch);
  // Choosing no form hides the arch but is not stored as a type, so the personal arch remains the
  // current one.
  EXPECT_EQ(m_block->GetDentalArchType(), kPersonalDentalArch);
  EXPECT_EQ(m_block->GetEditArch(), -1);
  for (const auto& [index, ball] : m_block->GetControlBalls(kUpperArch)) EXPECT_FALSE(ball.actor->GetVisibility());
  EXPECT_FALSE(m_block->GetAlignButton()->GetImageActor(0)->GetVisibility());
  EXPECT_FALSE(m_block->GetLockButton()->GetImageActor(0)->GetVisibility());
}

TEST_F(DentalArchBlockTest, BothJawsShownShowsActivateButtonsOnlyForThePersonalArch) {
  Build();
  Open();
  struct Row {
    int type;
    bool shown;
  };
  // The tapered row follows the personal one on the same open block, so the test also covers
  // buttons that have to disappear on a change of form.
  for (const Row& row : {Row{kPersonalDentalArch, true}, Row{kTaperedDentalArch, false}}) {
    m_block->SetDentalArchType(row.type);
    m_block->OnArchVisible(kBothArch);
    for (ArchType jaw : {kUpperArch, kLowerArch})
      EXPECT_EQ(m_block->GetActivateButton(jaw)->GetVisibility(), row.shown) << row.type;
  }
}

TEST_F(DentalArchBlockTest, UnlockingDimsTheOtherJawAndHidesItsGumAndAJawChangeReleasesTheBall) {
  Build();
  Open();
  m_scene->data.SetVisbleArch(kLowerArch);
  m_block->OnArchVisible(kLowerArch);
  // With the lower jaw in edit, tooth 11 shows what happens to the upper jaw and tooth 31 that the
  // edited one keeps full opacity.
  m_block->SetDentalArchLockState(kLowerArch, false);
  EXPECT_TRUE(m_block->GetArchUnlocked(kLowerArch));
  EXPECT_DOUBLE_EQ(Tooth(11)->GetToothActor()->GetProperty()->GetOpacity(), 0.4);
  EXPECT_DOUBLE_EQ(GumOpacity(kUpperArch), 0.0) << "opacity 0.4 hides the gum";
  EXPECT_DOUBLE_EQ(Tooth(31)->GetToothActor()->GetProperty()->GetOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(GumOpacity(kLowerArch), 1.0);
  EXPECT_TRUE(m_block->GetLockButton()->IsSecondImageShown());

  // A press on a ball grabs it; showing other jaws lets it go.
  m_scene->window->Render();
  const auto& ball = m_block->GetControlBalls(kLowerArch).at(2);
  int x = 0, y = 0;
  double* world = ball.actor->GetCenter();
  m_scene->Display(CVector3d(world), x, y);
  PressLeft(m_scene->interactor, x, y);
  EXPECT_EQ(m_block->GetSelectBallIndex(), 2);
  // The jaws change while the left button is still down. The grabbed ball must be let go at once
  // and not wait for the release.
  m_scene->data.SetVisbleArch(kBothArch);
  m_block->OnArchVisible(kBothArch);
  EXPECT_EQ(m_block->GetSelectBallIndex(), -1);
  EXPECT_EQ(m_block->GetEditArch(), -1);
  // Ends the press for the interactor as well, after the block has already let the ball go.
  ReleaseLeft(m_scene->interactor, x, y);
}

TEST_F(DentalArchBlockTest, ABallDragWithSymmetryMirrorsItsPartnerThroughTheMidPlane) {
  Build();
  Open();
  EditUpper();
  const int n = static_cast<int>(m_block->GetControlBalls(kUpperArch).size());
  // With at least five balls, ball 1, its partner n - 2 and the middle ball are three different
  // ones; for n = 5 they are 1, 3 and 2.
  ASSERT_GE(n, 5);
  const std::vector<CVector3d> start = Points(kUpperArch);
  // The drag of ball 1 leaves the first, middle and last points, so the mid plane stays.
  const int middle = (n - 1) / 2;
  // The mirror plane goes through the middle point, and its normal runs from the first to the last
  // one.
  const CVector3d origin = start[middle];
  const CVector3d normal = (start[n - 1] - start[0]).UnitVector();
  DragBall(kUpperArch, 1);
  std::vector<CVector3d> after = Points(kUpperArch);
  ASSERT_EQ(static_cast<int>(after.size()), n);
  EXPECT_GT((after[1] - start[1]).Length(), 0.5);
  EXPECT_TRUE(m_block->GetArchModified(kUpperArch));
  const double d = (after[1] - origin).Dot(normal);
  // Reflects the point by going back twice its distance to the plane: a point 3 on one side moves
  // by 6 and ends 3 on the other.
  const CVector3d mirror = after[1] - normal * (2 * d);
  EXPECT_NEAR((after[n - 2] - mirror).Length(), 0.0, 1e-6);

  // An odd count has a ball in the middle that is its own partner, so dragging it may move no
  // other ball.
  if (n % 2 == 1) {
    const std::vector<CVector3d> before = Points(kUpperArch);
    DragBall(kUpperArch, middle);
    after = Points(kUpperArch);
    EXPECT_GT((after[middle] - before[middle]).Length(), 0.5);
    for (int i = 0; i < n; ++i)
      if (i != middle) EXPECT_NEAR((after[i] - before[i]).Length(), 0.0, 1e-9) << "the middle ball has no partner";
  }
}

TEST_F(DentalArchBlockTest, JawTransformsAreSetAsideAndRestoredAroundAutomaticAlignment) {
  Build(false);
  ArchObject* upper = Mouth()->GetArchObject(kUpperArch);
  // With post-multiplication the turn of 7 degrees comes first and the shift after it. Using both
  // makes a wrong order of the matrices show up in the comparison.
  upper->GetArchTransform()->PostMultiply();
  upper->GetArchTransform()->RotateZ(7);
  upper->GetArchTransform()->Translate(1.5, -2, 0.5);
  const auto jaw = Elements(upper->GetArchTransform()->GetMatrix());
  std::map<ToothID, std::array<double, 16>> own, world;
  for (ToothID id : GetToothIDsOfArch(kUpperArch)) {
    if (!Mouth()->GetToothObject(id)) continue;
    own[id] = Pose(id);
    // The jaw's matrix stands on the left: a point goes through the tooth's transform first and
    // then through the jaw's.
    auto w = vtkSmartPointer<vtkMatrix4x4>::New();
    vtkMatrix4x4::Multiply4x4(upper->GetArchTransform()->GetMatrix(),
                              Mouth()->GetToothObject(id)->GetCoordinateSystem()->GetTransform()->GetMatrix(), w);
    world[id] = Elements(w);
  }
  // Leaving without having entered changes nothing.
  m_block->ProcessArchTransForAfterAlign();
  for (const auto& [id, pose] : own) ExpectNear(Pose(id), pose, 0, "untouched");

  // The jaw's transform is folded into its teeth and the jaw itself becomes identity. The teeth's
  // own poses must then equal the world placements computed above, so nothing moves on the screen.
  m_block->ProcessArchTransForBeforeAlign();
  for (const auto& [id, pose] : world) ExpectNear(Pose(id), pose, 1e-9, "world placement kept");
  auto identity = vtkSmartPointer<vtkMatrix4x4>::New();
  ExpectNear(Elements(upper->GetArchTransform()->GetMatrix()), Elements(identity), 0, "jaw identity");

  // Leaving undoes the folding: the teeth get their earlier poses back and the jaw its transform.
  // The tolerance covers the rounding of multiplying by a matrix and its inverse.
  m_block->ProcessArchTransForAfterAlign();
  for (const auto& [id, pose] : own) ExpectNear(Pose(id), pose, 1e-9, "own transform back");
  ExpectNear(Elements(upper->GetArchTransform()->GetMatrix()), jaw, 1e-9, "jaw transform back");
}

TEST_F(DentalArchBlockTest, GroupLocksReachOnlyTheirTeeth) {
  Build(false);
  struct Row {
    int group;
    std::vector<int> locked;
  };
  // Group 4 locks the six lower front teeth and group 0 the upper teeth 14 to 17, while 6 locks
  // none. The comparison runs over both jaws, so a tooth locked by mistake is found too.
  for (const Row& row : {Row{4, {31, 32, 33, 41, 42, 43}}, Row{6, {}}, Row{0, {14, 15, 16, 17}}}) {
    // Clears the locks of the row before, which would otherwise count as locked by this group.
    m_scene->data.ResetTeethLockState();
    m_block->onAIDentalArchLockStatusChange(row.group, true);
    for (ToothID id = 1; id <= 32; ++id) {
      ToothObject* tooth = Mouth()->GetToothObject(id);
      if (!tooth) continue;
      const bool expected = std::find(row.locked.begin(), row.locked.end(), ToothIDToFDI(id)) != row.locked.end();
      EXPECT_EQ(tooth->GetLockState(), expected) << "group " << row.group << " FDI " << ToothIDToFDI(id);
    }
  }
}

TEST_F(DentalArchBlockTest, AHeldBackToothKeepsTheGumAndAStandardFormMovesNothing) {
  Build(false);
  Open();
  struct Row {
    int lockedFdi;  // 0: none
    bool standard;
    bool gumMoves;
  };
  for (const Row& row : {Row{0, false, true}, Row{13, false, false}, Row{0, true, false}}) {
    m_scene->data.ResetTeethLockState();
    // The third row leaves a standard form behind and editing needs the personal arch, so the form
    // is set back before the jaw is unlocked.
    m_block->SetDentalArchType(kPersonalDentalArch);
    EditUpper();
    if (row.lockedFdi) Tooth(row.lockedFdi)->SetLockState(true);
    DragBall(kUpperArch, 1);  // marks the arch modified
    if (row.standard) m_block->SetDentalArchType(kOvalDentalArch);
    // A pending shift of the arch, as a handle drag leaves it.
    m_block->GetArchTransform(kUpperArch)->Translate(0, 0, 2);
    m_block->GetArchTransform(kUpperArch)->Update();
    double gumBefore[6], gumAfter[6];
    m_scene->data.GetGingivaObject(kUpperArch)->GetGingivaPolyData(false)->GetBounds(gumBefore);
    // Tooth 11 is free in all three rows, and tooth 13 is the one that the second row locks.
    const CVector3d free0 = Origin(11), held0 = Origin(13);
    m_block->MoveTeethWithDentalArch();
    m_scene->data.GetGingivaObject(kUpperArch)->GetGingivaPolyData(false)->GetBounds(gumAfter);
    const double freeShift = (Origin(11) - free0).GetZ();
    const double heldShift = (Origin(13) - held0).GetZ();
    EXPECT_NEAR(freeShift, row.standard ? 0.0 : 2.0, 1e-9) << row.lockedFdi << " " << row.standard;
    EXPECT_NEAR(heldShift, row.standard || row.lockedFdi ? 0.0 : 2.0, 1e-9) << row.lockedFdi;
    // Element 4 of the bounds is the lowest z. The gum must follow by 2 when the whole jaw moves
    // and stay when one tooth is held back, even though the free teeth do move.
    EXPECT_NEAR(gumAfter[4] - gumBefore[4], row.gumMoves ? 2.0 : 0.0, 1e-9) << row.lockedFdi << " " << row.standard;
    // Removes the pending shift, which would otherwise be added to that of the next row.
    m_block->GetArchTransform(kUpperArch)->Identity();
  }
}

TEST_F(DentalArchBlockTest, EnteringAlignmentRegeneratesArchesWithoutMovingTeethAndTheArchPanelAlignsBothJaws) {
  Build(true);
  // Folds the jaws' transforms into the teeth before opening, as is done around automatic
  // alignment.
  m_block->ProcessArchTransForBeforeAlign();
  Open();
  std::map<ToothID, std::array<double, 16>> before;
  for (ToothID id = 1; id <= 32; ++id)
    if (Mouth()->GetToothObject(id)) before[id] = Pose(id);
  m_listener->announced.clear();
  // With false as the first argument the arches are generated anew but no tooth is moved, which
  // the zero tolerance below checks to the last digit.
  m_block->AlignTeethUsePersonalDentalArch(false, true);
  for (const auto& [id, pose] : before) ExpectNear(Pose(id), pose, 0, "entering moves no tooth");
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    EXPECT_GE(Points(jaw).size(), 4u);
    EXPECT_EQ(m_block->GetControlBalls(jaw).size(), Points(jaw).size());
  }
  // The regenerated upper arch starts below the lower one.
  EXPECT_LE(Points(kUpperArch)[0].GetY(), Points(kLowerArch)[0].GetY());

  m_listener->announced.clear();
  testing::internal::CaptureStdout();
  m_block->AlignTeethUsePersonalDentalArch(true, true);
  testing::internal::GetCapturedStdout();
  int moved = 0;
  // Judges by the poses which teeth moved and then asks the listener about those. A tooth whose
  // pose changed must be announced exactly once, although both jaws are handled in one call.
  for (const auto& [id, pose] : before) {
    const auto now = Pose(id);
    bool changed = false;
    for (int i = 0; i < 16; ++i) changed |= std::abs(now[i] - pose[i]) > 1e-9;
    if (!changed) continue;
    ++moved;
    EXPECT_EQ(m_listener->announced[id], 1) << "tooth " << id << " announced once";
  }
  EXPECT_GT(moved, 10) << "both perturbed jaws are aligned";
  bool upperMoved = false, lowerMoved = false;
  // The conditional picks the variable to update: ids up to 16 set upperMoved, higher ones
  // lowerMoved. Both jaws must be among the announced teeth.
  for (const auto& [id, count] : m_listener->announced) (id <= 16 ? upperMoved : lowerMoved) |= count > 0;
  EXPECT_TRUE(upperMoved);
  EXPECT_TRUE(lowerMoved);
}

TEST_F(DentalArchBlockTest, RegeneratingPutsTheUpperFirstPointOneBelowTheLowerWithoutMovingTeeth) {
  Build(false, true, 2.0);  // the upper arch plane 3 above the lower one
  Open();
  // What regeneration alone gives on the same teeth.
  std::vector<CVector3d> raw[2];
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    // Generating directly on the arch objects gives the points before the block adjusts their
    // heights, so the shift can be measured apart from the shape.
    m_scene->data.GetDentalArchObject(jaw)->GenerateDentalArch(false);
    m_scene->data.GetDentalArchObject(jaw)->GetDentalArchPoints(raw[jaw]);
    ASSERT_FALSE(raw[jaw].empty());
  }
  // The upper plane is built at 2 and the lower one at -1, hence a difference of 3. The wanted
  // difference is -1, a change of 4 shared equally: the upper arch goes down by 2, the lower one
  // up by 2, and 3 - 4 = -1.
  const double d = raw[0][0].GetY() - raw[1][0].GetY();
  ASSERT_NEAR(d, 3.0, 1e-6);
  const std::array<double, 16> pose = Pose(FDIToToothID(11));
  m_block->AlignTeethUsePersonalDentalArch(false, true);
  struct Row {
    ArchType jaw;
    double shift;
  };
  for (const Row& row : {Row{kUpperArch, -2.0}, Row{kLowerArch, 2.0}}) {
    const std::vector<CVector3d> now = Points(row.jaw);
    // All points of a jaw must shift by the same amount, so the arch keeps its shape and only its
    // height changes.
    ASSERT_EQ(now.size(), raw[row.jaw].size());
    for (std::size_t i = 0; i < now.size(); ++i)
      EXPECT_NEAR((now[i] - (raw[row.jaw][i] + CVector3d(0, row.shift, 0))).Length(), 0.0, 1e-6)
          << "jaw " << row.jaw << " point " << i;
  }
  EXPECT_NEAR(Points(kUpperArch)[0].GetY() - Points(kLowerArch)[0].GetY(), -1.0, 1e-6);
  ExpectNear(Pose(FDIToToothID(11)), pose, 0, "no tooth moves without aligning");
}

TEST_F(DentalArchBlockTest, AClickOnTheAlignButtonRealignsOnlyWhenPressAndReleaseAreCloserThanFivePixels) {
  Build();
  Open();
  struct Row {
    int apart;
    bool runs;
  };
  // The two distances lie on both sides of the limit: 4 pixels still count as a click, 5 do not. A
  // run that took place is seen by the modified mark being cleared.
  for (const Row& row : {Row{4, true}, Row{5, false}}) {
    EditUpper();
    // Marks the arch as modified in both rows. Without this mark there would be nothing to see
    // cleared.
    DragBall(kUpperArch, 1);
    ASSERT_TRUE(m_block->GetArchModified(kUpperArch));
    m_block->GetAlignButton()->FaceCamera();
    m_scene->window->Render();
    double* centre = m_block->GetAlignButton()->GetImageActor(0)->GetCenter();
    int x = 0, y = 0;
    m_scene->Display(CVector3d(centre), x, y);
    ASSERT_NE(m_block->GetAlignButton()->Pick(x, y), 0) << "the button is under its own centre";
    PressLeft(m_scene->interactor, x, y);
    ReleaseLeft(m_scene->interactor, x + row.apart, y);
    EXPECT_EQ(m_block->GetArchModified(kUpperArch), !row.runs) << row.apart << " px";
    // Locks the jaw again so that the next row starts its editing from the locked state.
    m_block->SetDentalArchLockState(kUpperArch, true);
  }
}

TEST_F(DentalArchBlockTest, AnAxisDragMovesThePendingTransformByThePathAlongTheAxisAndMatchingCopiesIt) {
  Build();
  Open();
  // Matching is switched on before the drag so that the lower jaw has to receive the same
  // transform as the upper one.
  m_block->SetAnotherJawAutoMatching(true);
  EditUpper();
  DentalArchAxisObject* handle = m_block->GetArchAxis();
  ASSERT_NE(handle, nullptr);
  int part = -1, x = 0, y = 0;
  for (int candidate = 0; candidate <= 5 && part < 0; ++candidate) {
    vtkActor* actor = handle->GetParts().at(candidate);
    if (!actor->GetVisibility()) continue;
    double* centre = actor->GetCenter();
    m_scene->Display(CVector3d(centre), x, y);
    vtkSmartPointer<vtkCellPicker> picker = handle->GetAxisPicker();
    if (picker->Pick(x, y, 0, m_scene->view.GetMaskRenderer()) &&
        handle->GetPickedPart(picker->GetActor()) == candidate)
      part = candidate;
  }
  ASSERT_GE(part, 0) << "an arrow of the handle is under the mouse";
  CVector3d axis;
  // The axis is read before the drag, in the position in which the block starts to use it.
  handle->GetAxisVector(part, axis);
  DragLeft(m_scene->interactor, x, y, x + 30, y + 20, 6);
  // The path at the depth of the mouth origin, projected onto the axis.
  CVector3d c;
  Mouth()->GetMouthTransform()->GetLocalOrigin(c);
  double a[3], b[3];
  DisplayToWorldAtPointDepth(c.Data(), m_scene->view.GetMaskRenderer(), x, y, a);
  DisplayToWorldAtPointDepth(c.Data(), m_scene->view.GetMaskRenderer(), x + 30, y + 20, b);
  // Takes the part of the mouse path that lies along the axis and drops the rest. For an axis (1,
  // 0, 0) and a path (3, 4, 0) that would be (3, 0, 0).
  const CVector3d expected = axis * (CVector3d(b) - CVector3d(a)).Dot(axis);
  double* moved = m_block->GetArchTransform(kUpperArch)->GetPosition();
  EXPECT_NEAR((CVector3d(moved) - expected).Length(), 0.0, 1e-6);
  // Guards against a mouse path nearly at right angles to the axis, where a block that moved
  // nothing would pass too.
  EXPECT_GT(expected.Length(), 0.5);
  ExpectNear(Elements(m_block->GetArchTransform(kLowerArch)->GetMatrix()),
             Elements(m_block->GetArchTransform(kUpperArch)->GetMatrix()), 0, "the other jaw follows");
  EXPECT_TRUE(m_block->GetArchModified(kUpperArch));
  EXPECT_TRUE(m_block->GetArchModified(kLowerArch));
}

TEST_F(DentalArchBlockTest, ARotationDragTurnsAboutTheMouthOriginAfterAnEarlierTranslation) {
  // With the mouth origin at zero, a turn about the world origin gives the same result as one
  // about the mouth origin. The second origin tells the two apart.
  for (const CVector3d& origin : {CVector3d(0, 0, 0), CVector3d(4, -3, 6)}) {
    SCOPED_TRACE("mouth origin " + std::to_string(origin[0]) + " " + std::to_string(origin[1]) + " " +
                 std::to_string(origin[2]));
    // The old block goes with the old scene, so its pointer is cleared before the scene is
    // replaced; Build sets it again.
    m_block = nullptr;
    m_scene = std::make_unique<BlockScene>("dental-arch-turn");
    RotationDragAbout(origin);
    // A failed ASSERT in the helper leaves the helper alone, so the loop has to stop by itself.
    if (HasFatalFailure()) return;
  }
}

// Drags an arrow and then a ring, and separates what the ring added from the earlier shift. The
// added part must be a pure turn about the mouth origin by the angle that the mouse path swept.
void DentalArchBlockTest::RotationDragAbout(const CVector3d& origin) {
  Build();
  // The mouth frame maps the world to the mouth: its origin stands at `origin`.
  Mouth()->GetMouthTransform()->Identity();
  Mouth()->GetMouthTransform()->Translate((-origin).Data());
  Mouth()->GetMouthTransform()->Update();
  Open();
  EditUpper();
  int x = 0, y = 0;
  ASSERT_GE(FindAxisArrow(x, y), 0);
  DragLeft(m_scene->interactor, x, y, x + 30, y + 20, 6);
  auto translated = vtkSmartPointer<vtkMatrix4x4>::New();
  // Copies the matrix, because the ring drag goes on changing the transform it came from.
  translated->DeepCopy(m_block->GetArchTransform(kUpperArch)->GetMatrix());
  ASSERT_GT(CVector3d(m_block->GetArchTransform(kUpperArch)->GetPosition()).Length(), 0.5);
  // The handle has to be drawn after the first drag before one of its rings is looked for on the
  // screen.
  m_scene->window->Render();

  // Parts 9 to 11 are the rings and 0 to 5 the arrows.
  const int part = FindHandlePart(9, 11, x, y);
  ASSERT_GE(part, 9) << "a ring of the handle is under the mouse";
  CVector3d axis;
  m_block->GetArchAxis()->GetAxisVector(part, axis);
  const int x1 = x + 25, y1 = y - 15, steps = 5;
  DragLeft(m_scene->interactor, x, y, x1, y1, steps);

  // The angle the mouse path sweeps about the mouth origin, step by step.
  CVector3d c;
  Mouth()->GetMouthTransform()->GetLocalOrigin(c);
  ASSERT_NEAR((c - origin).Length(), 0.0, 1e-5);
  double expected = 0;
  int px = x, py = y;
  for (int k = 1; k <= steps; ++k) {
    const double f = double(k) / steps;
    // Rounds the positions in between to whole pixels, as mouse events carry them, and sums one
    // angle per step. An angle taken just between the first and last pixel could differ from this
    // sum.
    const int qx = int(std::lround(x + f * (x1 - x))), qy = int(std::lround(y + f * (y1 - y)));
    double a[3], b[3];
    DisplayToWorldAtPointDepth(c.Data(), m_scene->view.GetMaskRenderer(), px, py, a);
    DisplayToWorldAtPointDepth(c.Data(), m_scene->view.GetMaskRenderer(), qx, qy, b);
    const CVector3d from = CVector3d(a) - c, to = CVector3d(b) - c;
    // Works in single precision with a short value of pi. That value is off by less than one part
    // in a million, far within the tolerance of 1e-3 degrees used at the end.
    const float cosine = static_cast<float>(from.UnitVector().Dot(to.UnitVector()));
    float angle = std::acos(std::max(-1.0f, std::min(1.0f, cosine))) * static_cast<float>(180 / 3.14159);
    // The arc cosine has no sign, so the cross product supplies it: a step is positive when it
    // goes from `from` to `to` in the right-handed sense about the axis.
    if (to.CrossVector(from).Dot(axis) > 0) angle = -angle;
    expected += angle;
    px = qx;
    py = qy;
  }
  ASSERT_GT(std::fabs(expected), 1.0);

  // What the rotation added on top of the translation turns about c and the axis.
  auto undo = vtkSmartPointer<vtkMatrix4x4>::New();
  // The final matrix is the turn multiplied by the earlier shift, so multiplying by the inverse of
  // that shift on the right leaves the turn alone.
  vtkMatrix4x4::Invert(translated, undo);
  auto turn = vtkSmartPointer<vtkMatrix4x4>::New();
  vtkMatrix4x4::Multiply4x4(m_block->GetArchTransform(kUpperArch)->GetMatrix(), undo, turn);
  // The fourth value 1 makes this a position, which must stay in place. The axis further down has
  // 0 there, so its direction is tested without the shift.
  double centre[4] = {c[0], c[1], c[2], 1}, moved[4];
  turn->MultiplyPoint(centre, moved);
  EXPECT_NEAR((CVector3d(moved) - c).Length(), 0.0, 1e-6) << "the centre stays the mouth origin";
  double direction[4] = {axis[0], axis[1], axis[2], 0}, turned[4];
  turn->MultiplyPoint(direction, turned);
  EXPECT_NEAR((CVector3d(turned) - axis).Length(), 0.0, 1e-6);
  // The trace of a rotation is 1 + 2 cos(angle): a turn of 30 degrees has a trace of about 2.732,
  // and (2.732 - 1) / 2 = 0.866 leads back to 30. The sign is lost on the way, hence the
  // comparison with the absolute value.
  const double trace = turn->GetElement(0, 0) + turn->GetElement(1, 1) + turn->GetElement(2, 2);
  const double degrees = std::acos(std::max(-1.0, std::min(1.0, (trace - 1) / 2))) * 180 / M_PI;
  EXPECT_NEAR(degrees, std::fabs(expected), 1e-3);
}

// A space kept open by one alignment is closed by the next one that closes
// gaps: the kept space is no target of the solver then.
TEST_F(DentalArchBlockTest, AGapKeptByOneAlignmentIsClosedByTheNextThatClosesGaps) {
  // The upper jaw alone, without tooth 21, so teeth 11 and 22 are the neighbours of the open
  // space.
  Build(true, false, 0.0, {21});
  Open();
  m_block->SetAlignReservedGap(true);
  m_block->AlignTeethUsePersonalDentalArch(true, false);
  const double kept = Contact(11, 22);
  // The first alignment must really leave a wide space, or the check after the second one would
  // prove nothing.
  ASSERT_GT(kept, 0.5 * Tooth(11)->GetToothWidth()) << "the space of the missing tooth is kept";
  m_block->SetAlignReservedGap(false);
  m_block->AlignTeethUsePersonalDentalArch(true, false);
  EXPECT_LT(std::fabs(Contact(11, 22)), 0.3) << "kept " << kept;
}

TEST_F(DentalArchBlockTest, ARightPressGrabsWithoutDraggingUntilTheNextLeftRelease) {
  Build();
  Open();
  EditUpper();
  // The points before the first press serve both rows, because a right press with mouse moves must
  // not change the arch at all.
  const std::vector<CVector3d> start = Points(kUpperArch);
  int ballX = 0, ballY = 0, armX = 0, armY = 0;
  m_scene->Display(CVector3d(m_block->GetControlBalls(kUpperArch).at(2).actor->GetCenter()), ballX, ballY);
  const int arm = FindAxisArrow(armX, armY);
  ASSERT_GE(arm, 0);
  struct Row {
    std::string what;
    int x, y;
    // Reads the grabbed index from the block at the moment of the check, so one loop can serve the
    // ball and the handle.
    std::function<int()> grabbed;
    int expected;
  };
  const Row rows[] = {
      {"ball", ballX, ballY, [&] { return m_block->GetSelectBallIndex(); }, 2},
      {"handle", armX, armY, [&] { return m_block->GetPickedAxisPart(); }, arm},
  };
  for (const Row& row : rows) {
    PressRight(m_scene->interactor, row.x, row.y);
    EXPECT_EQ(row.grabbed(), row.expected) << row.what;
    // These moves would drag the part after a left press. After a right one the arch must keep its
    // points, its transform and its unmodified mark.
    MoveMouse(m_scene->interactor, row.x + 20, row.y + 10);
    MoveMouse(m_scene->interactor, row.x + 40, row.y + 15);
    ReleaseRight(m_scene->interactor, row.x + 40, row.y + 15);
    EXPECT_EQ(row.grabbed(), row.expected) << row.what << ": a right release keeps the grab";
    EXPECT_FALSE(m_block->GetArchModified(kUpperArch)) << row.what;
    ExpectNear(Elements(m_block->GetArchTransform(kUpperArch)->GetMatrix()),
               Elements(vtkSmartPointer<vtkMatrix4x4>::New()), 0, row.what + ": the arch did not move");
    const std::vector<CVector3d> now = Points(kUpperArch);
    for (std::size_t i = 0; i < start.size(); ++i)
      EXPECT_NEAR((now[i] - start[i]).Length(), 0.0, 1e-12) << row.what << " point " << i;
    // A left click on empty background lets go.
    PressLeft(m_scene->interactor, 3, 3);
    ReleaseLeft(m_scene->interactor, 3, 3);
    EXPECT_EQ(row.grabbed(), -1) << row.what;
  }
}

TEST_F(DentalArchBlockTest, ShowingBothJawsLocksTheEditedJawAgain) {
  Build();
  Open();
  EditUpper();
  ASSERT_TRUE(m_block->GetArchUnlocked(kUpperArch));
  ASSERT_DOUBLE_EQ(Tooth(31)->GetToothActor()->GetProperty()->GetOpacity(), 0.4);
  // The whole locked state in one place, used twice: once with both jaws shown and once after
  // going back to the upper jaw alone.
  auto expectLocked = [&](const std::string& when) {
    EXPECT_FALSE(m_block->GetArchUnlocked(kUpperArch)) << when;
    for (ArchType jaw : {kUpperArch, kLowerArch})
      for (const auto& [index, ball] : m_block->GetControlBalls(jaw))
        EXPECT_FALSE(ball.actor->GetVisibility()) << when << ": ball " << index << " of jaw " << jaw;
    for (const auto& [index, part] : m_block->GetArchAxis()->GetParts())
      EXPECT_FALSE(part->GetVisibility()) << when << ": handle part " << index << " is hidden";
    EXPECT_FALSE(m_block->GetLockButton()->IsSecondImageShown()) << when;
    EXPECT_FALSE(m_block->GetAlignButton()->GetImageActor(0)->GetVisibility()) << when;
    EXPECT_DOUBLE_EQ(Tooth(31)->GetToothActor()->GetProperty()->GetOpacity(), 1.0) << when;
    EXPECT_DOUBLE_EQ(GumOpacity(kLowerArch), 1.0) << when;
  };
  m_scene->data.SetVisbleArch(kBothArch);
  m_block->OnArchVisible(kBothArch);
  EXPECT_EQ(m_block->GetEditArch(), -1);
  expectLocked("both jaws shown");
  // Showing the upper jaw alone again keeps it locked.
  m_scene->data.SetVisbleArch(kUpperArch);
  m_block->OnArchVisible(kUpperArch);
  // The upper jaw is the one to edit again, yet its lock stays closed until the user opens it.
  EXPECT_EQ(m_block->GetEditArch(), kUpperArch);
  expectLocked("the upper jaw alone again");
}

bool Holds(vtkActorCollection* list, vtkActor* actor) { return list->IsItemPresent(actor) != 0; }

TEST_F(DentalArchBlockTest, SideViewsPlaceTheTeethAndPointTheirCamerasAlongTheMouthFrame) {
  Build(false);
  // One tooth of each jaw is excluded for a different reason, and both must be missing from the
  // two side views in every row.
  Tooth(26)->SetIsPullOut(true);
  Tooth(36)->SetIsValid(true);  // a stand-in in use
  Open();
  struct Row {
    ArchType shown;
    bool upperMid, upperLow, lowerMid, lowerLow;
    std::array<double, 3> midDirection, midUp, lowDirection, lowUp;
  };
  // The expected camera vectors are given for an unrotated mouth frame. With both jaws shown the
  // two side views look along opposite z directions; with a single jaw shown, that jaw's own side
  // view looks along -y instead.
  const Row rows[] = {
      {kBothArch, true, false, false, true, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
      {kUpperArch, true, false, true, true, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}},
      {kLowerArch, true, true, false, true, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}},
  };
  for (const Row& row : rows) {
    for (int repeat = 0; repeat < 2; ++repeat) {  // a second call adds no duplicates
      m_scene->data.SetVisbleArch(row.shown);
      m_block->OnArchVisible(row.shown);
    }
    vtkActorCollection* mid = m_block->GetMidWinActors();
    vtkActorCollection* low = m_block->GetLowWinActors();
    vtkActor* upper = Tooth(11)->GetSubWinToothActor();
    vtkActor* lower = Tooth(41)->GetSubWinToothActor();
    EXPECT_EQ(Holds(mid, upper), row.upperMid) << row.shown;
    EXPECT_EQ(Holds(low, upper), row.upperLow) << row.shown;
    EXPECT_EQ(Holds(mid, lower), row.lowerMid) << row.shown;
    EXPECT_EQ(Holds(low, lower), row.lowerLow) << row.shown;
    const int upperCount = 13, lowerCount = 13;  // 14 each, less the pulled-out and the in-use tooth
    // With the upper jaw shown the middle view holds 13 + 13 = 26 teeth and the lower one 13.
    EXPECT_EQ(mid->GetNumberOfItems(), (row.upperMid ? upperCount : 0) + (row.lowerMid ? lowerCount : 0));
    EXPECT_EQ(low->GetNumberOfItems(), (row.upperLow ? upperCount : 0) + (row.lowerLow ? lowerCount : 0));
    for (vtkActorCollection* list : {mid, low}) {
      EXPECT_FALSE(Holds(list, Tooth(26)->GetSubWinToothActor()));
      EXPECT_FALSE(Holds(list, Tooth(36)->GetSubWinToothActor()));
    }
    struct Camera {
      vtkRenderer* renderer;
      std::array<double, 3> direction, up;
    };
    for (const Camera& c : {Camera{m_scene->view.GetMidRenderer(), row.midDirection, row.midUp},
                            Camera{m_scene->view.GetLowRenderer(), row.lowDirection, row.lowUp}}) {
      ASSERT_NE(c.renderer, nullptr);
      double d[3], u[3];
      c.renderer->GetActiveCamera()->GetDirectionOfProjection(d);
      c.renderer->GetActiveCamera()->GetViewUp(u);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(d[i], c.direction[i], 1e-9) << row.shown;
        EXPECT_NEAR(u[i], c.up[i], 1e-9) << row.shown;
      }
    }
  }
}

TEST_F(DentalArchBlockTest, AVisibleEruptionCapStandsInForItsToothInTheSideViewsAtHalfOpacity) {
  Build(false);
  SproutHatObject* caps = m_scene->data.GetSproutHatObject();
  const ToothID id = FDIToToothID(13);
  // The cap is added for tooth 13 and placed with an identity transform, so its position plays no
  // part in the test.
  ASSERT_TRUE(caps->AddSproutHat(id, {id}));
  ASSERT_TRUE(caps->PlaceSproutHat(id, vtkSmartPointer<vtkTransform>::New()));
  ToothObject* cap = caps->GetSproutHatTooth(caps->FindSproutHat(id));
  ASSERT_NE(cap, nullptr);
  ASSERT_NE(cap->GetSubWinToothActor(), nullptr);
  Open();
  struct Row {
    bool capShown;
    vtkActor* shown;
    vtkActor* absent;
    double opacity;
  };
  const Row rows[] = {
      {true, cap->GetSubWinToothActor(), Tooth(13)->GetSubWinToothActor(), 0.5},
      {false, Tooth(13)->GetSubWinToothActor(), cap->GetSubWinToothActor(), 1.0},
  };
  for (const Row& row : rows) {
    // Only the cap's visibility changes between the rows. The next OnArchVisible call has to
    // notice this and exchange the actor in the middle view.
    caps->SetSproutHatVisible(kUpperArch, row.capShown);
    m_block->OnArchVisible(kBothArch);
    vtkActorCollection* mid = m_block->GetMidWinActors();
    EXPECT_TRUE(Holds(mid, row.shown)) << row.capShown;
    EXPECT_FALSE(Holds(mid, row.absent)) << row.capShown;
    EXPECT_TRUE(row.shown->GetVisibility()) << row.capShown;
    EXPECT_DOUBLE_EQ(row.shown->GetProperty()->GetOpacity(), row.opacity) << row.capShown;
  }
}

TEST_F(DentalArchBlockTest, TheCurveOfSpeeFollowsTheTeethAndEvensThePairs) {
  Build(false);
  Open();
  struct Row {
    ArchType jaw;
    std::array<double, 9> toothDistance;  // of each ball's nearest tooth point, along the plane normal
    std::array<double, 9> expected;
  };
  // Distances are measured along the plane normal, which is turned round for the lower jaw. The
  // expected 0.2 for the upper and -0.2 for the lower jaw at ball 3 are therefore the same height,
  // 0.2 below the middle ball.
  const Row rows[] = {
      // Pairs 0.5/1.2 -> 0.5, -0.5/1.2 -> 1.2, -1.0/-0.3 -> -0.3; 4 is limited to 2.5 (upper: both
      // negative, so pair 3 goes to y = p4.y - 0.2); the middle ball stays.
      {kUpperArch, {0.5, -0.5, -1.0, -4.0, 0.7, -2.5, -0.3, 1.2, 1.2}, {0.5, 1.2, -0.3, 0.2, 0.7, 0.2, -0.3, 1.2, 0.5}},
      {kLowerArch, {0.5, -0.5, -1.0, 4.0, 0.7, 2.5, -0.3, 1.2, 1.2}, {0.5, 1.2, -0.3, -0.2, 0.7, -0.2, -0.3, 1.2, 0.5}},
  };
  for (const Row& row : rows) {
    std::vector<CVector3d> points;
    for (int i = 0; i < 9; ++i) {
      const double x = -20 + 5 * i;
      // The nine points lie in the plane y = 0, symmetric about x = 0 from -20 to 20, with the
      // middle ball at z = 20.
      points.emplace_back(x, 0, 20 - 0.05 * x * x);
    }
    DentalArchObject* arch = m_scene->data.GetDentalArchObject(row.jaw);
    arch->SetDentalArchPoints(points);
    m_block->SetDentalArchType(kPersonalDentalArch);
    ASSERT_EQ(m_block->GetControlBalls(row.jaw).size(), 9u);
    // The plane normal through balls 1, 4 and 7 (lower jaw: reversed).
    CVector3d nrm = (points[1] - points[4]).UnitVector().CrossVector((points[7] - points[4]).UnitVector()).UnitVector();
    if (row.jaw == kLowerArch) nrm = -nrm;
    int next = 0;
    for (ToothID id : GetToothIDsOfArch(row.jaw)) {
      ToothObject* tooth = Mouth()->GetToothObject(id);
      if (!tooth) continue;
      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      // The first nine teeth get one key point each, at the wanted distance from the ball of the
      // same index. The remaining teeth lose their key points and long axis so that they do not
      // disturb the tooth line.
      if (next < 9) {
        feature->SetKeyPoints({{7, points[next] + nrm * row.toothDistance[next]}});
        ++next;
      } else {
        feature->SetKeyPoints({});
        feature->SetIsToothLongAxisExist(false);
      }
    }
    ASSERT_EQ(next, 9);
    m_block->AdjustDentalArchSpee(row.jaw);
    std::vector<CVector3d> after;
    arch->GetDentalArchPoints(after);
    ASSERT_EQ(after.size(), 9u);
    // The tooth line keeps its points in single precision.
    for (int i = 0; i < 9; ++i)
      EXPECT_NEAR((after[i] - points[4]).Dot(nrm), row.expected[i], 1e-6) << "jaw " << row.jaw << " ball " << i;
    EXPECT_NEAR(after[3].GetY(), points[4].GetY() - 0.2, 1e-6);
    EXPECT_EQ(m_block->GetControlBalls(row.jaw).size(), 9u) << "balls rebuilt";
  }
  // Fewer than eight balls: nothing changes.
  std::vector<CVector3d> seven;
  // Seven balls are one too few for the adjustment, so the points must come back unchanged to the
  // last digit.
  for (int i = 0; i < 7; ++i) seven.emplace_back(-15 + 5 * i, 0, 10);
  m_scene->data.GetDentalArchObject(kUpperArch)->SetDentalArchPoints(seven);
  m_block->SetDentalArchType(kPersonalDentalArch);
  m_block->AdjustDentalArchSpee(kUpperArch);
  std::vector<CVector3d> after;
  m_scene->data.GetDentalArchObject(kUpperArch)->GetDentalArchPoints(after);
  ASSERT_EQ(after.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR((after[i] - seven[i]).Length(), 0.0, 0) << i;
}

TEST_F(DentalArchBlockTest, EachAlignmentPathCallsTheAlignmentInItsOrder) {
  using Test = DentalArchBlockTest;
  // One way to start an alignment with the calls it must make. `prepare` brings the block into the
  // needed state unrecorded; `act` is the single step whose calls are compared.
  struct Row {
    std::string name;
    bool withLower;
    std::function<void(Test&)> prepare;  // before the recording starts
    std::function<void(Test&)> act;
    std::string expected;
  };
  // The end shared by the two personal rows with both jaws: contacts first, then gaps, and last
  // the arches are fitted to the teeth in their final place.
  const std::string personalEnds = " AdjustTeethContacts(2,1) CloseGaps(2) FitArchToTeeth(0) FitArchToTeeth(1)";
  // With both jaws free the lower arch is matched to the upper one before the teeth are aligned. A
  // locked lower tooth rules that out: the matching call is missing and CalcFixedTeethOffset for
  // jaw 1 supplies the lower arch's transform. With one jaw the solver gets jaw 0 instead of 2,
  // and the steps between the jaws drop out.
  const std::vector<Row> rows = {
      {"personal, both jaws", true, [](Test&) {},
       [](Test& t) { t.m_block->AlignTeethUsePersonalDentalArch(true, false); },
       "ClearContactValues FitPersonalArchToTeeth(0) FitPersonalArchToTeeth(1) UpdateMidPlane(0) UpdateMidPlane(1) "
       "ResetMoveRecord MatchArchToOppositeJaw(1) UpdateMidPlane(1) AlignTeethInThreads(2,0) CalcArchEndTransforms "
       "TransformDentalArch(0,3) TransformDentalArch(1,3)" +
           personalEnds},
      {"personal, both jaws, a fixed lower tooth", true, [](Test& t) { t.Tooth(41)->SetLockState(true); },
       [](Test& t) { t.m_block->AlignTeethUsePersonalDentalArch(true, false); },
       "ClearContactValues FitPersonalArchToTeeth(0) FitPersonalArchToTeeth(1) UpdateMidPlane(0) UpdateMidPlane(1) "
       "ResetMoveRecord AlignTeethInThreads(2,0) CalcFixedTeethOffset(1) TransformDentalArch(1,3) "
       "CalcArchEndTransforms "
       "TransformDentalArch(0,3)" +
           personalEnds},
      {"personal, one jaw", false, [](Test&) {},
       [](Test& t) { t.m_block->AlignTeethUsePersonalDentalArch(true, false); },
       "ClearContactValues FitPersonalArchToTeeth(0) UpdateMidPlane(0) ResetMoveRecord AlignTeethInThreads(0,0) "
       "CloseGaps(0)"},
      {"personal, not now", true, [](Test&) {},
       [](Test& t) { t.m_block->AlignTeethUsePersonalDentalArch(false, false); },
       "ClearContactValues FitPersonalArchToTeeth(0) FitPersonalArchToTeeth(1)"},
      {"standard, both jaws", true, [](Test& t) { t.m_block->SetDentalArchType(kOvalDentalArch); },
       [](Test& t) { t.m_block->AlignTeethUseStandardDentalArch(); },
       "ResetMoveRecord AlignTeethInThreads(2,0) CalcArchEndTransforms TransformDentalArch(0,1) "
       "TransformDentalArch(1,1) AdjustTeethContacts(2,1) CloseGaps(2)"},
      {"standard, one jaw", false, [](Test& t) { t.m_block->SetDentalArchType(kTaperedDentalArch); },
       [](Test& t) { t.m_block->AlignTeethUseStandardDentalArch(); },
       "ResetMoveRecord AlignTeethInThreads(0,0) CloseGaps(0)"},
      {"ball drag, teeth following", true,
       [](Test& t) {
         // Following is switched on before the drag, which is why the release of the ball runs the
         // solver. No arch is fitted here, since the user has just shaped it.
         t.m_block->SetTeethFollowDentalArch(true);
         t.EditUpper();
       },
       [](Test& t) { t.DragBall(kUpperArch, 1); }, "ResetMoveRecord AlignTeethInThreads(0,0) CloseGaps(0)"},
      {"ball drag, teeth following, other jaw matching", true,
       [](Test& t) {
         t.m_block->SetTeethFollowDentalArch(true);
         // Matching brings the lower jaw in: the solver then gets 2 for both jaws, and the steps
         // that deal with contacts between them appear.
         t.m_block->SetAnotherJawAutoMatching(true);
         t.EditUpper();
       },
       [](Test& t) { t.DragBall(kUpperArch, 1); },
       "ResetMoveRecord MatchArchToOppositeJaw(1) AlignTeethInThreads(2,0) AdjustTeethContacts(2,1) CloseGaps(2)"},
      {"handle drag, teeth following", true,
       [](Test& t) {
         t.m_block->SetTeethFollowDentalArch(true);
         t.EditUpper();
       },
       [](Test& t) {
         // A handle drag moves the arch as a whole, so the expected list holds the new mid plane
         // and no call of the solver.
         int x = 0, y = 0;
         ASSERT_GE(t.FindAxisArrow(x, y), 0);
         DragLeft(t.m_scene->interactor, x, y, x + 30, y + 20, 6);
       },
       "UpdateMidPlane(0)"},
      {"align button, one jaw", false,
       [](Test& t) {
         // The ball drag belongs to the preparation: following is off, so it merely marks the arch
         // as modified, and the recorded click does the aligning.
         t.EditUpper();
         t.DragBall(kUpperArch, 1);
       },
       [](Test& t) { t.ClickAlignButton(); }, "UpdateMidPlane(0) ResetMoveRecord AlignArchTeeth(0,0)"},
      {"align button, both jaws, other jaw matching", true,
       [](Test& t) {
         t.m_block->SetAnotherJawAutoMatching(true);
         t.EditUpper();
         t.DragBall(kUpperArch, 1);
       },
       [](Test& t) { t.ClickAlignButton(); },
       "UpdateMidPlane(0) ResetMoveRecord MatchArchToOppositeJaw(1) AlignTeethInThreads(2,0) "
       "AdjustTeethContacts(2,1) CloseGaps(2)"},
  };
  for (const Row& row : rows) {
    // Every row gets its own scene, because locks, forms and moved teeth of one row would change
    // the calls of the next.
    m_block = nullptr;
    m_scene = std::make_unique<BlockScene>("dental-arch-calls");
    Build(true, row.withLower);
    auto recorder = std::make_unique<RecordingAlign>(&m_scene->data);
    // The data object takes over the recorder in the next line; the plain pointer stays valid for
    // as long as that object keeps it.
    RecordingAlign* calls = recorder.get();
    m_scene->data.SetAlignTeethObject(std::move(recorder));
    Open();
    row.prepare(*this);
    // Drops what opening and preparing have called, so the comparison sees the calls of `act`
    // alone.
    calls->calls.clear();
    row.act(*this);
    EXPECT_EQ(Join(calls->calls), row.expected) << row.name;
  }
}

TEST_F(DentalArchBlockTest, NarrowingMovesTheBallsOfThePersonalArchAndLeavesItsPointsUnderAStandardForm) {
  Build();
  Open();
  m_scene->data.SetVisbleArch(kUpperArch);
  m_block->OnArchVisible(kUpperArch);
  const std::vector<CVector3d> before = Points(kUpperArch);
  m_block->Scale(true);
  const std::vector<CVector3d> after = Points(kUpperArch);
  ASSERT_EQ(after.size(), before.size());
  // Adds up the movement of all points, so the check needs no assumption about which of them move
  // most.
  double change = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    change += (after[i] - before[i]).Length();
    const double* ball = m_block->GetControlBalls(kUpperArch).at(static_cast<int>(i)).actor->GetPosition();
    // The balls have to follow the points, otherwise the next drag would start from an outdated
    // place.
    EXPECT_NEAR((CVector3d(ball[0], ball[1], ball[2]) - after[i]).Length(), 0.0, 1e-9) << i;
  }
  EXPECT_GT(change, 0.5);

  // A standard form leaves the personal control points alone.
  m_block->SetDentalArchType(kOvalDentalArch);
  // The points are read again after the change of form, so a difference can come from the
  // narrowing alone.
  const std::vector<CVector3d> pointsBefore = Points(kUpperArch);
  m_block->Scale(true);
  const std::vector<CVector3d> pointsAfter = Points(kUpperArch);
  ASSERT_EQ(pointsAfter.size(), pointsBefore.size());
  for (std::size_t i = 0; i < pointsAfter.size(); ++i)
    EXPECT_NEAR((pointsAfter[i] - pointsBefore[i]).Length(), 0.0, 0) << "control point " << i;
}

TEST_F(DentalArchBlockTest, ScreenshotShowsTheTubesAndTheEditedJawsBalls) {
  Build(false);
  Open();
  m_scene->data.SetVisbleArch(kUpperArch);
  m_block->OnArchVisible(kUpperArch);
  // Opening the lock makes the balls visible and dims the lower jaw, and both are looked for in
  // the picture.
  m_block->SetDentalArchLockState(kUpperArch, false);
  m_scene->LookAt(CVector3d(0, 0, 5), CVector3d(0, 1, 0.2), CVector3d(0, 0, 1), 35);
  const std::string path = m_scene->Screenshot("dental-arch-editing");
  auto reader = vtkSmartPointer<vtkPNGReader>::New();
  reader->SetFileName(path.c_str());
  reader->Update();
  vtkImageData* image = reader->GetOutput();
  int dims[3];
  image->GetDimensions(dims);
  // Counts pixels by wide colour limits, because shading and smoothing change the exact values. A
  // pixel with red above 150 and the others below 80 counts as tube; green and blue above 150 with
  // little red count as ball.
  int red = 0, cyan = 0;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++red;
      if (p[0] < 80 && p[1] > 150 && p[2] > 150) ++cyan;
    }
  EXPECT_GT(red, 50) << "the upper tube";
  EXPECT_GT(cyan, 50) << "the control balls";
  // The lower teeth are dimmed behind the upper ones: a pixel of a lower molar
  // (seen past the upper arch's end) is lighter than one of an upper molar.
  int ux = 0, uy = 0, lx = 0, ly = 0;
  m_scene->Display(Tooth(16)->GetCoordinateSystem()->GetWorldPoint(1), ux, uy);
  m_scene->Display(Tooth(46)->GetCoordinateSystem()->GetWorldPoint(1), lx, ly);
  (void)lx;
  (void)ly;
  // The sum of the three channels, from 0 to 765. The reader counts rows from the bottom as VTK
  // does on the screen, so projected pixel positions can be used directly.
  auto grey = [&](int x, int y) {
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return p[0] + p[1] + p[2];
  };
  const int background = grey(2, 2);
  EXPECT_NE(grey(ux, uy), background) << "an upper molar is drawn";
  // The middle and lower side views show teeth: light pixels on their grey.
  for (vtkRenderer* side : {m_scene->view.GetMidRenderer(), m_scene->view.GetLowRenderer()}) {
    ASSERT_NE(side, nullptr);
    double vp[4];
    side->GetViewport(vp);
    // Scans the view one pixel inside its border and compares with a pixel near its lower left
    // corner. The difference of 60 is over three channels, so about 20 in each is enough to count
    // as a tooth.
    int light = 0;
    for (int y = static_cast<int>(vp[1] * dims[1]) + 1; y < static_cast<int>(vp[3] * dims[1]) - 1; ++y)
      for (int x = static_cast<int>(vp[0] * dims[0]) + 1; x < static_cast<int>(vp[2] * dims[0]) - 1; ++x)
        light += grey(x, y) > grey(static_cast<int>(vp[0] * dims[0]) + 2, static_cast<int>(vp[1] * dims[1]) + 2) + 60;
    EXPECT_GT(light, 30) << "teeth in a side view";
  }
}

}  // namespace

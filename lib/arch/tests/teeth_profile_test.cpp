/*
 * Tests the block that cuts the teeth with a plane across the dental arch and shows the cut
 * pieces, the overbite and overjet values and two side views next to the main view. The fixture
 * builds a case into one scene, registers the block there and then drives it through the scene's
 * manager by opening, selecting, moving, resizing and closing. Results are read back from the
 * block's actors and from the renderers that hold them. Building has to come before opening, and
 * so do the settings that shape what opening lays out. The tables for language parsing and font
 * size call static functions and need no scene.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMapper.h>
#include <vtkPNGReader.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include "core/CMToLocalXFM.h"
#include "arch/DentalArchObject.h"
#include "arch/TeethProfileFB.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/TestOutput.h"

using namespace molvra::test;

namespace {

// An index past the end gives a null item, which the cast passes on as null, so the caller gets
// null rather than a failure. The collection itself must exist.
vtkPolyData* PieceOf(vtkActorCollection* actors, int index) {
  auto* actor = vtkActor::SafeDownCast(actors->GetItemAsObject(index));
  return actor ? vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput()) : nullptr;
}

// A null renderer counts as not holding the prop. IsItemPresent gives a position counted from 1,
// or 0 when absent, which turns into the bool.
bool Contains(vtkRenderer* renderer, vtkProp* prop) {
  return renderer && renderer->GetViewProps()->IsItemPresent(prop);
}

// Each test gets a fresh scene with nothing in it until it calls Build. Tests that need a second
// set of teeth make their own BlockScene instead.
class TeethProfileTest : public ::testing::Test {
 protected:
  // Must run before Open and before any use of m_block, which is null until the block is
  // registered here. The options decide which teeth, jaws and curves the case has; the loop over 1
  // to 32 asks for all tooth objects regardless.
  void Build(const OcclusalCaseOptions& options = OcclusalCaseOptions()) {
    BuildOcclusalCase(m_scene.data, m_scene.folder, "case_2600", options);
    m_scene.Register(new ViewpointControlFB);
    m_block = m_scene.Register(new TeethProfileFB);
    for (ToothID id = 1; id <= 32; ++id) m_scene.Show(Mouth()->GetToothObject(id));
    m_scene.LookAt(CVector3d(0, 0, 25), CVector3d(0.2, -1, 0.4), CVector3d(0, 0, 1), 40);
  }
  void Open() { m_scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE); }
  void Close() { m_scene.manager.CloseFunctionBlock(FB_TEETH_PROFILE); }
  MouthObject* Mouth() { return m_scene.data.GetMouthObject(); }
  ToothObject* Tooth(ToothID id) { return Mouth()->GetToothObject(id); }
  DentalArchObject* UpperArch() { return Mouth()->GetArchObject(kUpperArch)->GetDentalArchObject(); }
  CVector3d Origin(ToothID id) { return Tooth(id)->GetCoordinateSystem()->GetWorldPoint(1); }
  // Changes the tooth's transform and tells the block nothing. A test must follow it with a
  // manager or block call before it can expect the pieces or values to change.
  void Move(ToothID id, double dy) { Tooth(id)->GetCoordinateSystem()->GetTransform()->Translate(0, dy, 0); }
  // Index 3 of the bounds is the largest y. A missing piece gives 0, so a comparison against an
  // earlier top plus a shift fails instead of crashing.
  double PieceTop(int index) {
    vtkPolyData* piece = PieceOf(m_block->GetSectionActors(), index);
    return piece ? piece->GetBounds()[3] : 0.0;
  }

  BlockScene m_scene{"teeth-profile"};
  TeethProfileFB* m_block = nullptr;
};

TEST_F(TeethProfileTest, OpeningCutsTheStartToothsNeighboursAcrossTheArchInTheFourViewLayout) {
  Build();
  EXPECT_EQ(m_block->GetSliderMaxValue(), 0);
  Open();
  double viewport[4];
  m_scene.Renderer()->GetViewport(viewport);
  EXPECT_DOUBLE_EQ(viewport[2], 0.86);  // four views, no right margin
  ASSERT_EQ(m_block->GetSliderMaxValue(), 500);
  EXPECT_EQ(m_block->GetCutTooth(kUpperArch), 9);
  EXPECT_EQ(m_block->GetCutTooth(kLowerArch), 24);

  // The plane stands at the arch point nearest tooth 9, across the reference curve there.
  const CVector3d q = UpperArch()->GetClosestArchPoint(Origin(9));
  // The direction is taken at the tooth's origin, and its sign matters: it decides which side of
  // the plane is kept and which way the camera looks, both checked below.
  const CVector3d d = UpperArch()->GetArchDirectionAtPoint(Origin(9), true).UnitVector();
  const CVector3d n(0, 1, 0);
  const CVector3d s = d.CrossVector(n).UnitVector();
  // The square measures 40 by 40. It is centred on q along n, from -20 to +20, but lies off centre
  // along s, from -26 to +14.
  const CVector3d o = q - n * 20 - s * 26;
  auto* square = vtkPolyData::SafeDownCast(m_block->GetPlaneActor()->GetMapper()->GetInput());
  ASSERT_NE(square, nullptr);
  // Three corners fix the square's place, size and orientation. Each is looked up as the nearest
  // point of the mesh, so the order in which the mesh stores its points does not matter.
  for (const CVector3d& corner : {o, o + n * 40, o + s * 40}) {
    double best = 1e9;
    for (vtkIdType i = 0; i < square->GetNumberOfPoints(); ++i)
      best = std::min(best, (CVector3d(square->GetPoint(i)) - corner).Length());
    EXPECT_LT(best, 1e-6);
  }
  EXPECT_TRUE(Contains(m_scene.Renderer(), m_block->GetPlaneActor()));

  // Two pieces in the upper side view, kept on the side the direction points to.
  vtkActorCollection* pieces = m_block->GetSectionActors();
  ASSERT_EQ(pieces->GetNumberOfItems(), 2);
  // Expected inside colours by piece, upper jaw first. Scaled to 255 the first is (0, 199, 140)
  // and the second (255, 235, 204), the values the screenshot test counts.
  const double backs[2][3] = {{0, 0.78, 0.55}, {1, 0.92, 0.8}};
  for (int k = 0; k < 2; ++k) {
    auto* actor = vtkActor::SafeDownCast(pieces->GetItemAsObject(k));
    EXPECT_TRUE(Contains(m_scene.view.GetUpRenderer(), actor));
    vtkPolyData* piece = PieceOf(pieces, k);
    ASSERT_GT(piece->GetNumberOfPoints(), 10);
    // The product with d is the signed distance from the plane, so no point may lie behind it. The
    // small negative allowance is for points on the cut itself, which rounding can put just below
    // zero.
    for (vtkIdType i = 0; i < piece->GetNumberOfPoints(); ++i)
      ASSERT_GE((CVector3d(piece->GetPoint(i)) - q).Dot(d), -1e-6);
    double colour[3];
    actor->GetBackfaceProperty()->GetAmbientColor(colour);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(colour[c], backs[k][c]);
    // Full ambient gives the inside its flat colour whatever the light, which is what lets the
    // screenshot test look for exact colours.
    EXPECT_EQ(actor->GetBackfaceProperty()->GetAmbient(), 1.0);
  }

  // The upper side camera looks along the plane's normal with the occlusal normal up.
  vtkCamera* camera = m_scene.view.GetUpRenderer()->GetActiveCamera();
  // Both vectors have unit length, so a product of 1 means the same direction and the same sense;
  // a camera looking the opposite way would give -1.
  EXPECT_NEAR(CVector3d(camera->GetDirectionOfProjection()).Dot(d), 1.0, 1e-9);
  EXPECT_NEAR(CVector3d(camera->GetViewUp()).Dot(n), 1.0, 1e-9);

  // The last slider position is the point count: nothing moves.
  const int before = m_block->GetSliderValue();
  // With 500 curve points the indices end at 499, so position 500 has no point to move the plane
  // to and must be ignored.
  m_block->OnSliderClick(500);
  EXPECT_EQ(m_block->GetPlaneActors()->GetNumberOfItems(), 2);
  EXPECT_EQ(m_block->GetCutTooth(kUpperArch), 9);
  // Guards the step above: had the slider already stood at 500, the click would have proved
  // nothing.
  EXPECT_NE(before, 500);
}

TEST_F(TeethProfileTest, TheStartToothIsTheFirstPresentOneFromTheMiddleOfTheUpperJaw) {
  struct Row {
    std::vector<ToothID> missing;
    ToothID start;
  };
  for (const Row& row : {Row{{}, 9}, Row{{9}, 10}, Row{{9, 10}, 11}}) {
    // The teeth are chosen when the case is built, so each row builds a scene of its own and
    // leaves the fixture's scene unused.
    BlockScene scene("teeth-profile-start");
    OcclusalCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id)
      if (std::find(row.missing.begin(), row.missing.end(), id) == row.missing.end()) options.teeth.push_back(id);
    BuildOcclusalCase(scene.data, scene.folder, "case_2600", options);
    scene.Register(new ViewpointControlFB);
    auto* block = scene.Register(new TeethProfileFB);
    scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE);
    EXPECT_EQ(block->GetCutTooth(kUpperArch), row.start) << row.start;
    // The lower tooth under the start tooth is 33 - start.
    EXPECT_EQ(block->GetCutTooth(kLowerArch), 33 - row.start) << row.start;
  }
}

TEST_F(TeethProfileTest, TheNearestToothToThePlaneWinsTiesKeepTheEarlierAndFarPlanesCutNothing) {
  Build();
  Open();
  // Teeth 8 and 9 stand mirrored about the midline: a plane between them is as far from both.
  const CVector3d mid = (Origin(8) + Origin(9)) * 0.5;
  // The distance is measured along the plane's normal, here x, so 8 and 9 tie and the lower number
  // is kept. In the lower jaw 24 and 25 tie in the same way.
  EXPECT_EQ(m_block->FindClosestToothId(kUpperArch, mid, CVector3d(1, 0, 0)), 8);
  EXPECT_EQ(m_block->FindClosestToothId(kLowerArch, mid, CVector3d(1, 0, 0)), 24);
  // More than 20 from every foot: no tooth, no piece for either jaw.
  const CVector3d far(0, 0, 200);
  // The normal is the same as above and only the point differs. The limit of 20 therefore concerns
  // how far the tooth's foot on the plane lies from the given point, not the distance to the plane
  // alone.
  EXPECT_EQ(m_block->FindClosestToothId(kUpperArch, far, CVector3d(1, 0, 0)), -1);
  // The pieces from opening have to go first, so that the count of zero below speaks for this cut
  // alone.
  m_block->RemoveActor(false);
  std::vector<ToothID> none;
  m_block->CutModel(far, CVector3d(1, 0, 0), none);
  EXPECT_EQ(m_block->GetSectionActors()->GetNumberOfItems(), 0);
}

TEST_F(TeethProfileTest, OnlyNamedTeethArePlacedAgainAndAReopenPlacesThemAll) {
  Build();
  Open();
  const double top = PieceTop(0);
  Move(9, 3.0);
  // Clicking the current position cuts again without naming a tooth, so the piece still comes from
  // the placement kept before the move.
  m_block->OnSliderClick(m_block->GetSliderValue());
  EXPECT_NEAR(PieceTop(0), top, 1e-9);  // not named: the cached placement
  m_scene.manager.OnTeethMove({9});
  EXPECT_NEAR(PieceTop(0), top + 3.0, 1e-6);

  // This move is never announced. The reopened block must still find it, so the top ends at 3 + 2
  // = 5 above the first one.
  Move(9, 2.0);
  Close();
  double viewport[4];
  m_scene.Renderer()->GetViewport(viewport);
  EXPECT_EQ(std::vector<double>(viewport, viewport + 4), std::vector<double>({0, 0, 1, 1}));
  EXPECT_FALSE(Contains(m_scene.view.GetUpRenderer(), m_block->GetPlaneActor()));
  EXPECT_FALSE(Contains(m_scene.Renderer(), m_block->GetArchLineActor()));
  Open();
  EXPECT_NEAR(PieceTop(0), top + 5.0, 1e-6);
}

TEST_F(TeethProfileTest, SelectingALowerToothMovesThePlaneToTheUpperArchPointNearestIt) {
  Build();
  Open();
  double viewport[4];
  // Before the panel gives the screen width the share stays.
  m_scene.manager.OnToothSelect(12);
  m_scene.Renderer()->GetViewport(viewport);
  EXPECT_DOUBLE_EQ(viewport[2], 0.86);
  EXPECT_EQ(m_block->GetCutTooth(kUpperArch), 12);
  m_block->SetWindowWidth(1600);
  m_scene.manager.OnToothSelect(20);  // under upper tooth 13
  // The selected tooth is a lower one, yet the nearest point is sought on the upper arch, since
  // the plane travels along that curve. Tooth 13 follows from 33 - 20.
  const CVector3d q = UpperArch()->GetClosestArchPoint(Origin(20));
  vtkPolyData* curve = UpperArch()->GetArchCurve(false);
  double qa[3] = {q[0], q[1], q[2]};
  // The slider value is the index of the curve point nearest to q, so slider and plane can be
  // compared through the curve.
  EXPECT_EQ(m_block->GetSliderValue(), curve->FindPoint(qa));
  EXPECT_EQ(m_block->GetCutTooth(kUpperArch), 13);
  EXPECT_EQ(m_block->GetCutTooth(kLowerArch), 20);
  m_scene.Renderer()->GetViewport(viewport);
  // The share drops by 320 / 1600 = 0.2, to about 0.66. The division is done in single precision
  // because 0.2 as a float is about 3e-9 too large, more than the tolerance of 1e-9 would let pass
  // against a double.
  EXPECT_NEAR(viewport[2], 0.86 - static_cast<double>(320.0f / 1600.0f), 1e-9);
}

TEST_F(TeethProfileTest, WithoutAnArchOrAStartToothTheLayoutOpensWithoutAProfile) {
  {
    OcclusalCaseOptions options;
    options.archCurve = false;
    Build(options);
    // Capturing has to start before Open, as the message is printed while the block opens.
    testing::internal::CaptureStdout();
    Open();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Please generate dental arch line first!"), std::string::npos);
    double viewport[4];
    m_scene.Renderer()->GetViewport(viewport);
    EXPECT_DOUBLE_EQ(viewport[2], 0.86);
    EXPECT_EQ(m_block->GetPlaneActors(), nullptr);
    EXPECT_EQ(m_block->GetSliderMaxValue(), 0);
    // Without a curve the slider has no point to go to, and a click must not create a plane.
    m_block->OnSliderClick(3);
    EXPECT_EQ(m_block->GetPlaneActors(), nullptr);
  }
  // No upper tooth from 9 on: no plane, and the slider and selection wait.
  BlockScene scene("teeth-profile-nostart");
  OcclusalCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id)
    if (id < 9 || id > 16) options.teeth.push_back(id);
  BuildOcclusalCase(scene.data, scene.folder, "case_2600", options);
  scene.Register(new ViewpointControlFB);
  auto* block = scene.Register(new TeethProfileFB);
  scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE);
  EXPECT_TRUE(block->GetIsFBOpened());
  EXPECT_EQ(block->GetPlaneActors(), nullptr);
  block->OnSliderClick(10);
  // Tooth 5 is present, but selecting it must not start a profile that opening could not start.
  scene.manager.OnToothSelect(5);
  EXPECT_EQ(block->GetPlaneActors(), nullptr);
  // The collection was never made here. That differs from a cut that hits nothing, which leaves an
  // existing collection with no items.
  EXPECT_EQ(block->GetSectionActors(), nullptr);
}

TEST_F(TeethProfileTest, TheArchBlocksInstanceCutsFromItsJawsStartToothWithoutBeingOpened) {
  OcclusalCaseOptions options;
  options.upper = false;
  Build(options);
  m_scene.view.SetWindowFourViewPort(true, 0.0);  // the arch block lays out its views first
  // This instance lives on the stack and goes away before the fixture's scene, so it is closed at
  // the end of the test to take its pieces out of the shared view.
  TeethProfileFB side;                            // never registered, never opened
  side.OnFBOpenForMinWin(&m_scene.manager, &m_scene.view, &m_scene.data);
  EXPECT_FALSE(side.GetIsFBOpened());
  // -1 stands for a jaw without a cut tooth; the upper jaw is left out of this case, so only one
  // piece is expected.
  EXPECT_EQ(side.GetCutTooth(kUpperArch), -1);
  EXPECT_EQ(side.GetCutTooth(kLowerArch), 25);  // the lower search starts at 25
  ASSERT_EQ(side.GetSectionActors()->GetNumberOfItems(), 1);
  // The smart pointer keeps the old actor alive after the block drops it. Otherwise a new actor
  // could get the same address and the check that the old one left the view would mean nothing.
  vtkSmartPointer<vtkActor> piece = vtkActor::SafeDownCast(side.GetSectionActors()->GetItemAsObject(0));
  EXPECT_TRUE(Contains(m_scene.view.GetUpRenderer(), piece));
  EXPECT_EQ(side.GetPlaneActors(), nullptr);
  const double bottom = PieceOf(side.GetSectionActors(), 0)->GetBounds()[2];

  Move(25, -1.5);
  testing::internal::CaptureStdout();
  side.OnTeethMoveForSubWin({25});
  const std::string out = testing::internal::GetCapturedStdout();
  // Only the fixed part of the line is compared, since the measured time differs from run to run.
  EXPECT_NE(out.find(" OnTeethMoveForSubWin! time:"), std::string::npos);
  EXPECT_FALSE(Contains(m_scene.view.GetUpRenderer(), piece));
  ASSERT_EQ(side.GetSectionActors()->GetNumberOfItems(), 1);
  EXPECT_NEAR(PieceOf(side.GetSectionActors(), 0)->GetBounds()[2], bottom - 1.5, 1e-6);
  side.OnFBCloseForMinWin();
  EXPECT_EQ(side.GetSectionActors()->GetNumberOfItems(), 0);
  EXPECT_EQ(m_scene.view.GetUpRenderer()->GetViewProps()->GetNumberOfItems(), 0);
}

TEST(TeethProfileLanguage, TheFirstKeyLineGivesTheLanguage) {
  struct Row {
    const char* text;
    int language;
  };
  // Leading blanks and blanks after the equals sign are accepted, but a blank before it makes the
  // line no match and the search goes on. Section headers do not matter: the first matching line
  // wins, even under another section. The number is read as far as its digits go, so 7x gives 7
  // and abc or nothing gives 0, and too large a value stops at the largest int. Without a matching
  // line the result is -1, the same as for a written -1.
  const Row rows[] = {
      {"[Language]\nlanguage=1\n", 1},
      {"[Language]\n \t language=0 \t\n", 0},
      {"language=\t 1\n", 1},
      {"language =1\n", -1},
      {"language =1\nlanguage=0\n", 0},
      {"language=abc\n", 0},
      {"language=7x\n", 7},
      {";language=0\n[language=0]\nlanguage=1\n", 1},
      {"[Other]\nlanguage=0\n[Language]\nlanguage=1\n", 0},
      {"usehistorytype=1\n", -1},
      {"", -1},
      {"language=\n", 0},
      {"language=99999999999\n", 2147483647},
      {"language=-1\r\n", -1},
  };
  for (const Row& row : rows) EXPECT_EQ(TeethProfileFB::ParseLanguage(row.text), row.language) << row.text;
}

TEST(TeethProfileLanguage, AMissingFileOrFolderGivesEnglishAndTheBlockStillOpens) {
  // The stream below is a temporary inside its own block, so the file is flushed and closed before
  // it is read.
  const std::string folder = MakeTempDir("teeth-profile-language");
  { std::ofstream(folder + "/Language.ini") << "[Language]\nlanguage=0\n"; }
  EXPECT_EQ(TeethProfileFB::ReadLanguage(folder + "/Language.ini"), 0);
  const std::string missing = folder + "/none/Language.ini";
  testing::internal::CaptureStderr();
  EXPECT_EQ(TeethProfileFB::ReadLanguage(missing), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open file: " + missing + "\n");

  BlockScene scene("teeth-profile-language-open");
  BuildOcclusalCase(scene.data, scene.folder, "case_2600");
  scene.Register(new ViewpointControlFB);
  auto* block = scene.Register(new TeethProfileFB);
  // The path has to be set before opening, because the language is read then. An unreadable file
  // gives -1 and must not keep the profile from being built.
  block->SetLanguageFilePath(missing);
  scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE);
  EXPECT_EQ(block->GetLanguage(), -1);
  EXPECT_EQ(block->GetSliderMaxValue(), 500);
  EXPECT_EQ(block->GetSectionActors()->GetNumberOfItems(), 2);
}

// Incisor edges at known places: upper 8 edge 2 above the lower 24 edge along y
// (the lower crowns point to +y) and 3 in front of it along z.
void PlaceIncisorEdges(MouthObject* mouth) {
  // Needs a built case and has to run before Open, so that the stored values start from these
  // edges. Overbite is lower y minus upper y, 1 - (-1) = 2, and overjet is upper z minus lower z,
  // 41 - 38 = 3. The equal x keeps sideways offset out of it.
  mouth->GetToothObject(8)->GetToothFeatureObject()->SetToothEdgeMiddlePoint(CVector3d(-2, -1.0, 41.0));
  mouth->GetToothObject(24)->GetToothFeatureObject()->SetToothEdgeMiddlePoint(CVector3d(-2, 1.0, 38.0));
}

TEST_F(TeethProfileTest, OverbiteAndOverjetShowTheStoredAndTheCurrentIncisors) {
  Build();
  PlaceIncisorEdges(Mouth());
  Open();
  ASSERT_NE(m_block->GetInitialOverbitText(), nullptr);
  EXPECT_STREQ(m_block->GetInitialOverbitText()->GetInput(), " 2.00");
  EXPECT_STREQ(m_block->GetInitialOverjetText()->GetInput(), " 3.00");
  EXPECT_STREQ(m_block->GetFinalOverbitText()->GetInput(), " 2.00");
  EXPECT_STREQ(m_block->GetFinalOverjetText()->GetInput(), " 3.00");

  vtkRenderer* trans = m_scene.view.GetTransRenderer();
  const int props = trans->GetViewProps()->GetNumberOfItems();
  vtkTextActor* finalOverbite = m_block->GetFinalOverbitText();
  // The upper edge rises from y = -1 to -0.5, so the current overbite becomes 1 - (-0.5) = 1.5.
  // The overjet stays, as z is untouched, and the initial values must not follow.
  Move(8, 0.5);
  m_scene.manager.OnCancelToothSelect();
  EXPECT_STREQ(m_block->GetInitialOverbitText()->GetInput(), " 2.00");
  EXPECT_STREQ(m_block->GetFinalOverbitText()->GetInput(), " 1.50");
  EXPECT_STREQ(m_block->GetFinalOverjetText()->GetInput(), " 3.00");
  // The same text actor and an unchanged prop count show that the value is rewritten in place,
  // without adding another label at each update.
  EXPECT_EQ(m_block->GetFinalOverbitText(), finalOverbite);
  EXPECT_EQ(trans->GetViewProps()->GetNumberOfItems(), props);

  Close();
  for (vtkProp* prop :
       {static_cast<vtkProp*>(m_block->GetInitialOverbitText()), static_cast<vtkProp*>(m_block->GetFinalOverjetImg())})
    EXPECT_FALSE(Contains(trans, prop));
}

TEST(TeethProfileOverbite, FontSizeFollowsLanguageAndScreenScale) {
  struct Row {
    int language;
    double scale;
    int size;
  };
  // The size does not simply grow with the scale: language 0 gets 25 at 2.0 but 15 at 2.5. At 2.5
  // the language decides, 15 for 0 against 10 for 1. A scale of 1.26 still gives 12.
  for (const Row& row : {Row{-1, 1.25, 12}, Row{0, 1.0, 15}, Row{1, 2.5, 10}, Row{0, 2.5, 15}, Row{1, 1.5, 15},
                         Row{0, 2.0, 25}, Row{1, 1.26, 12}})
    EXPECT_EQ(TeethProfileFB::OverbiteFontSize(row.language, row.scale), row.size) << row.language << " " << row.scale;
}

TEST_F(TeethProfileTest, PicturesSitAtThreeQuartersOfTheMainViewWithTheLanguagesFontSize) {
  Build();
  PlaceIncisorEdges(Mouth());
  // Window size and scale are set before opening, because the pictures get their places then and a
  // later resize leaves them there.
  m_scene.window->SetSize(1600, 900);
  m_scene.manager.SetScreenScaleFactor(1.25);
  Open();
  vtkRenderer* trans = m_scene.view.GetTransRenderer();
  std::vector<double> heights;
  for (vtkImageActor* picture : {m_block->GetInitialOverbitImg(), m_block->GetFinalOverbitImg(),
                                 m_block->GetInitialOverjetImg(), m_block->GetFinalOverjetImg()}) {
    ASSERT_NE(picture, nullptr);
    double p[3];
    picture->GetPosition(p);
    trans->SetWorldPoint(p[0], p[1], p[2] + 1, 1);
    trans->WorldToDisplay();
    // The main view takes 0.86 of the 1600 pixels, 1376, and three quarters of that is 1032.
    EXPECT_NEAR(trans->GetDisplayPoint()[0], 1032, 0.5);
    heights.push_back(trans->GetDisplayPoint()[1]);
  }
  // From the top: initial overbite, final overbite, initial overjet, final overjet, k h apart.
  const double kh = 1.2 * 1.2 * 1.25 * 89;
  const std::vector<double> expected = {0.8 * 900, 0.8 * 900 - kh, 0.8 * 900 - 2 * kh, 0.8 * 900 - 3 * kh};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(heights[i], expected[i], 0.5) << i;
  EXPECT_EQ(m_block->GetInitialOverbitText()->GetTextProperty()->GetFontSize(), 12);
}

TEST_F(TeethProfileTest, AResizeMovesTheValuesBesideTheirPicturesAndLeavesThePictures) {
  Build();
  PlaceIncisorEdges(Mouth());
  m_scene.manager.SetScreenScaleFactor(1.0);
  Open();
  vtkRenderer* trans = m_scene.view.GetTransRenderer();
  // Projects with the renderer's present camera and size, so the same world point gives another
  // result after the resize.
  auto display = [trans](const CVector3d& p) {
    trans->SetWorldPoint(p[0], p[1], p[2], 1);
    trans->WorldToDisplay();
    return CVector3d(trans->GetDisplayPoint());
  };
  // The label's expected display place: right of its picture, down by `share` of its height.
  auto beside = [&](vtkImageActor* picture, double share) {
    double p[3], b[6];
    picture->GetPosition(p);
    picture->GetBounds(b);
    return display(CVector3d(p[0] + (b[1] - b[0]), p[1] - share * (b[3] - b[2]), p[2]));
  };
  auto at = [](vtkTextActor* label) { return CVector3d(label->GetPosition()[0], label->GetPosition()[1], 0); };
  // On opening, the final overbite label sits lower than the resize puts it, by 0.45 of the
  // picture's height instead of 0.25.
  EXPECT_NEAR(at(m_block->GetFinalOverbitText())[1], beside(m_block->GetFinalOverbitImg(), 0.45)[1], 1e-6);
  double before[3];
  m_block->GetInitialOverbitImg()->GetPosition(before);

  m_scene.window->SetSize(900, 600);
  m_scene.window->Render();
  m_scene.manager.OnResizeEvent(900, 600);
  double after[3];
  m_block->GetInitialOverbitImg()->GetPosition(after);
  // The pictures keep their world position, while the labels are placed in pixels and so have to
  // be worked out again for the new size.
  EXPECT_EQ(CVector3d(before), CVector3d(after));
  const std::pair<vtkTextActor*, vtkImageActor*> pairs[] = {
      {m_block->GetInitialOverbitText(), m_block->GetInitialOverbitImg()},
      {m_block->GetInitialOverjetText(), m_block->GetInitialOverjetImg()},
      {m_block->GetFinalOverbitText(), m_block->GetFinalOverbitImg()},
      {m_block->GetFinalOverjetText(), m_block->GetFinalOverjetImg()}};
  for (const auto& [label, picture] : pairs) {
    EXPECT_NEAR(at(label)[0], beside(picture, 0.25)[0], 1e-6);
    EXPECT_NEAR(at(label)[1], beside(picture, 0.25)[1], 1e-6);  // the final overbite too
  }
}

TEST_F(TeethProfileTest, AJawWithoutCentralIncisorsShowsNoPictures) {
  // Only 24 and 25 are left out. The upper incisors are there, so one jaw without its central pair
  // is enough to suppress all pictures and labels.
  OcclusalCaseOptions options;
  for (ToothID id = 1; id <= 32; ++id)
    if (id != 24 && id != 25) options.teeth.push_back(id);
  Build(options);
  Open();
  EXPECT_EQ(m_block->GetInitialOverbitImg(), nullptr);
  EXPECT_EQ(m_block->GetFinalOverjetText(), nullptr);
  EXPECT_EQ(m_scene.view.GetTransRenderer()->GetViewProps()->GetNumberOfItems(), 0);
}

TEST_F(TeethProfileTest, SideViewsTakeTheJawsByTheVisibleArchAndLookAlongTheMouthFrame) {
  Build();
  // A turned mouth frame, so that the cameras follow its axes rather than the world's.
  Mouth()->GetMouthTransform()->RotateX(25);
  Mouth()->GetMouthTransform()->RotateY(-10);
  // Teeth 3, 30 and 12 each leave the side views for a different reason: pulled out, marked by
  // SetIsValid, and covered by a cap that is shown in the tooth's place.
  Tooth(3)->SetIsPullOut(true);
  Tooth(30)->SetIsValid(true);
  ToothObject* cap = AddOcclusalCaseCap(m_scene.data, 12, OcclusalCaseCrown(12, 1.0, OcclusalCaseOptions()), true);
  Open();

  CVector3d y, z;
  Mouth()->GetMouthTransform()->GetLocalYAxis(y);
  Mouth()->GetMouthTransform()->GetLocalZAxis(z);
  struct Row {
    ArchType visible;
    bool upperMid, upperLow, lowerMid, lowerLow;
    CVector3d midDirection, midUp, lowDirection, lowUp;
  };
  // The middle view holds the upper jaw and the lower view the lower jaw in every row. When one
  // arch alone is visible, one view takes both jaws: the middle for the upper arch, the lower for
  // the lower arch. That view looks along -y, the others along z or -z.
  const Row rows[] = {
      {kBothArch, true, false, false, true, -z, y, z, -y},
      {kUpperArch, true, false, true, true, -y, -z, z, -y},
      {kLowerArch, true, true, false, true, -z, y, -y, -z},
  };
  vtkRenderer* mid = m_scene.view.GetMidRenderer();
  vtkRenderer* low = m_scene.view.GetLowRenderer();
  for (const Row& row : rows) {
    // The second call repeats the same state, so actors added twice or a camera turned further
    // each time would show up below.
    for (int twice = 0; twice < 2; ++twice) m_scene.manager.OnArchVisible(row.visible);
    SCOPED_TRACE(row.visible);
    EXPECT_EQ(Contains(mid, Tooth(9)->GetSubWinToothActor()), row.upperMid);
    EXPECT_EQ(Contains(low, Tooth(9)->GetSubWinToothActor()), row.upperLow);
    EXPECT_EQ(Contains(mid, Tooth(24)->GetSubWinToothActor()), row.lowerMid);
    EXPECT_EQ(Contains(low, Tooth(24)->GetSubWinToothActor()), row.lowerLow);
    // 32 teeth less the pulled-out, the in-use one and the capped tooth, the cap instead: 30 actors, none twice.
    const int expected = 15 * (row.upperMid + row.upperLow) + 15 * (row.lowerMid + row.lowerLow);
    // The upper jaw has 16 - 2 + 1 cap = 15 actors and the lower 16 - 1 = 15. That makes 30 for
    // both arches and 45 when one view holds both jaws.
    EXPECT_EQ(mid->GetViewProps()->GetNumberOfItems() + low->GetViewProps()->GetNumberOfItems(), expected);
    for (vtkRenderer* renderer : {mid, low}) {
      EXPECT_FALSE(Contains(renderer, Tooth(3)->GetSubWinToothActor()));
      EXPECT_FALSE(Contains(renderer, Tooth(30)->GetSubWinToothActor()));
      EXPECT_FALSE(Contains(renderer, Tooth(12)->GetSubWinToothActor()));
    }
    EXPECT_TRUE(Contains(mid, cap->GetSubWinToothActor()));
    EXPECT_DOUBLE_EQ(cap->GetSubWinToothActor()->GetProperty()->GetOpacity(), 0.5);
    const std::pair<vtkRenderer*, std::pair<CVector3d, CVector3d>> cameras[] = {{mid, {row.midDirection, row.midUp}},
                                                                                {low, {row.lowDirection, row.lowUp}}};
    for (const auto& [renderer, expectedCamera] : cameras) {
      vtkCamera* camera = renderer->GetActiveCamera();
      // The length of the difference is near zero only if direction and sense both agree with the
      // mouth frame's axis.
      EXPECT_NEAR((CVector3d(camera->GetDirectionOfProjection()) - expectedCamera.first).Length(), 0, 1e-9);
      EXPECT_NEAR((CVector3d(camera->GetViewUp()) - expectedCamera.second).Length(), 0, 1e-9);
    }
  }
  Close();
  EXPECT_EQ(mid->GetViewProps()->GetNumberOfItems(), 0);
  EXPECT_EQ(low->GetViewProps()->GetNumberOfItems(), 0);
}

}  // namespace

namespace {

// Fractions let the same regions serve a picture of whatever size, and y runs from the bottom as
// VTK images do.
struct Region {
  double x0, x1, y0, y1;  // fractions of the window, y from the bottom
};

// Pixels of the picture within the region whose colour is within 12 of the wanted one.
int CountColour(const std::string& png, const Region& region, int r, int g, int b) {
  auto reader = vtkSmartPointer<vtkPNGReader>::New();
  reader->SetFileName(png.c_str());
  reader->Update();
  vtkImageData* image = reader->GetOutput();
  int dims[3];
  image->GetDimensions(dims);
  int n = 0;
  for (int y = static_cast<int>(region.y0 * dims[1]); y < static_cast<int>(region.y1 * dims[1]); ++y)
    for (int x = static_cast<int>(region.x0 * dims[0]); x < static_cast<int>(region.x1 * dims[0]); ++x) {
      // Reads the first three components as bytes, so the picture must be 8-bit colour with at
      // least red, green and blue.
      auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      n += std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
    }
  return n;
}

}  // namespace

TEST_F(TeethProfileTest, ScreenshotsShowThePlaneTheSectionsThePicturesAndTheSideViewsInBothLanguages) {
  Build();
  PlaceIncisorEdges(Mouth());
  m_scene.window->SetSize(1000, 700);
  m_scene.LookAt(CVector3d(0, 0, 28), CVector3d(0.6, 0.25, 1), CVector3d(0, 1, 0), 30);
  const std::string folder = MakeTempDir("teeth-profile-shot");
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Open reads the language from it. Each pass overwrites the last one's file.
    std::ofstream(folder + "/Language.ini") << "[Language]\nlanguage=" << language << "\n";
    m_block->SetLanguageFilePath(folder + "/Language.ini");
    Open();
    m_scene.manager.OnToothSelect(11);  // off the midline, so that the section shows crown walls on both sides
    const std::string png = m_scene.Screenshot(language == 0 ? "teeth-profile-zh" : "teeth-profile-en");
    // The three strips lie in the right-hand column beside the main view. For the lower two, the
    // background check starts from 130 * 224 = 29120 pixels and takes off 300, so at least about
    // 300 pixels of a strip must show something other than background.
    const Region upperSide{0.87, 1.0, 0.67, 1.0}, middleSide{0.87, 1.0, 0.34, 0.66}, lowerSide{0.87, 1.0, 0.0, 0.33};
    // The inside of the cut shells in their flat colours: green upper, cream lower.
    EXPECT_GT(CountColour(png, upperSide, 0, 199, 140), 50);
    EXPECT_GT(CountColour(png, upperSide, 255, 235, 204), 50);
    // The side views show teeth (lit, not the view's background) and the main view's pictures lie to the right.
    for (const Region& side : {middleSide, lowerSide})
      EXPECT_LT(CountColour(png, side, 161, 166, 171), (0.13 * 1000) * (0.32 * 700) - 300);
    EXPECT_GT(CountColour(png, Region{0.6, 0.86, 0.2, 0.9}, 40, 44, 50), 20);  // caption text
    // Closing lets the next pass open the block anew, which is when it takes up the other
    // language.
    Close();
  }
}

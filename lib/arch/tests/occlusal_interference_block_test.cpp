/*
 * Runs the contact-colouring block in a full scene built on a generated case, and watches it from
 * outside. A test builds the scene, opens blocks through the manager, then moves or selects teeth
 * and notifies the block or the manager. Results are read from mapper flags, the label text,
 * measured depths, captured standard output or screenshot pixels. Moving a tooth changes its
 * transform alone, so an update must follow before depths are read.
 */
#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkFollower.h>
#include <vtkImageData.h>
#include <vtkMapper.h>
#include <vtkPNGReader.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkVectorText.h>

#include "arch/DentalArchFB.h"
#include "arch/OcclusalInterferenceFB.h"
#include "arch/OcclusalInterferenceObject.h"
#include "arch/TeethProfileFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/VideoExportParameterSettingFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/OcclusalContactCase.h"

using namespace molvra::test;

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class OcclusalInterferenceBlockTest : public ::testing::Test {
 protected:
  // m_block is null until this has run, so a test calls it first. The tests open the registered
  // blocks by type.
  void Build(const OcclusalCaseOptions& options = OcclusalCaseOptions()) {
    BuildOcclusalCase(m_scene.data, m_scene.folder, "case_2600", options);
    m_options = options;
    // The manager owns its blocks.
    m_block = m_scene.Register(new OcclusalInterferenceFB);
    m_scene.Register(new TeethProfileFB);
    m_scene.Register(new DentalArchFB);
    m_scene.Register(new TreatmentPlanFB);
    m_scene.Register(new VideoExportParameterSettingFB);
    for (ToothID id = 1; id <= 32; ++id) m_scene.Show(Mouth()->GetToothObject(id));
    m_scene.LookAt(CVector3d(0, 0, 25), CVector3d(0.2, -1, 0.4), CVector3d(0, 0, 1), 30);
  }
  MouthObject* Mouth() { return m_scene.data.GetMouthObject(); }
  ToothObject* Tooth(ToothID id) { return Mouth()->GetToothObject(id); }
  OcclusalInterferenceObject* Contacts() { return Mouth()->GetOcclusalInterferenceObject(); }
  // Scalar visibility makes the mapper colour by the mesh's scalars instead of the actor's plain
  // property, so this tells whether a tooth is coloured, not in which colour.
  bool Coloured(ToothID id) { return Tooth(id)->GetToothActor()->GetMapper()->GetScalarVisibility(); }
  int ColouredIn(ArchType arch) {
    int n = 0;
    for (ToothID id : GetToothIDsOfArch(arch)) n += Coloured(id);
    return n;
  }
  std::string LabelText() {
    vtkFollower* label = m_block->GetLabel();
    if (!label || !label->GetVisibility() || !label->GetMapper()) return "";
    auto* text = vtkVectorText::SafeDownCast(label->GetMapper()->GetInputAlgorithm());
    return text ? text->GetText() : "";
  }
  // Adds to earlier shifts along y. Lower tooth 25 raised by gap + 0.3 closes the gap to upper
  // tooth 8 and overlaps it by 0.3, read back as a depth of -0.3. Nothing is measured until the
  // caller asks for an update.
  void Raise(ToothID id, double by) { Tooth(id)->GetCoordinateSystem()->GetTransform()->Translate(0, by, 0); }

  BlockScene m_scene{"occlusal-block"};
  OcclusalInterferenceFB* m_block = nullptr;
  OcclusalCaseOptions m_options;
};

// The routes are told apart by what they print: one occlusal time line per tooth, or a single end
// line for the full update. Eight and nine teeth stand on either side of the limit, so shifting it
// by one fails the test.
TEST_F(OcclusalInterferenceBlockTest, MoreThanEightMovedTeethRunOneFullUpdateAndFewerOneUpdateEach) {
  Build();
  m_scene.data.SetVisbleArch(kUpperArch);
  m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  const std::vector<ToothID> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<ToothID> eight = {1, 2, 3, 4, 5, 6, 7, 8};

  testing::internal::CaptureStdout();
  m_block->OnTeethMove(nine);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Count(out, ";  occlusal time:"), 0);
  EXPECT_EQ(Count(out, "UpdateOcclusionCollision end: "), 1);

  testing::internal::CaptureStdout();
  m_block->OnTeethMove(eight);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Count(out, ";  occlusal time:"), 8);
  EXPECT_TRUE(std::regex_search(out, std::regex("Toothid: 1;  occlusal time: [0-9]+\n")));
  EXPECT_EQ(Count(out, "UpdateOcclusionCollision end: "), 0);
}

TEST_F(OcclusalInterferenceBlockTest, WhileClosedItUpdatesOnlyForTheProfileOrArchBlock) {
  Build();
  struct Row {
    FunctionBlockType open;  // FB_NONE: neither
    int lines;
  };
  for (const Row& row : {Row{FB_NONE, 0}, Row{FB_TEETH_PROFILE, 2}, Row{FB_DENTAL_ARCH, 2}}) {
    if (row.open != FB_NONE) m_scene.manager.OpenFunctionBlcok(row.open);
    testing::internal::CaptureStdout();
    // The move goes through the manager, because its forwarding to a block that is closed is part
    // of what is tested.
    m_scene.manager.OnTeethMove({8, 25});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(out, ";  occlusal time:"), row.lines) << row.open;
    if (row.open != FB_NONE) m_scene.manager.CloseFunctionBlock(row.open);
  }
  // The depths follow the move even though the block is closed; nothing is coloured.
  // The arch block's opening measures every pair, as the mouth's update does.
  m_scene.manager.OpenFunctionBlcok(FB_DENTAL_ARCH);
  // After a full measurement, tooth 25 alone is reported as moved. Reading tooth 8 then shows that
  // updating one tooth also renews its partner: gap - (gap + 0.3) = -0.3.
  Mouth()->UpdateOcclusalInterference();
  Raise(25, m_options.gap + 0.3);
  m_scene.manager.OnTeethMove({25});
  EXPECT_NEAR(Contacts()->GetToothMinDepth(8), -0.3, 0.02);
  EXPECT_EQ(ColouredIn(kUpperArch) + ColouredIn(kLowerArch), 0);
}

// GetIsUpdate is true while a requested update is still owed. With both jaws and the plan block
// open the request is just noted; OnArchVisible for one jaw carries it out and clears the flag.
TEST_F(OcclusalInterferenceBlockTest, WithBothJawsAndAPlanShownTheUpdateWaitsForOneJawToBeShown) {
  Build();
  m_scene.data.SetVisbleArch(kBothArch);
  m_scene.manager.OpenFunctionBlcok(FB_TREATMENT_PLAN);
  m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  Raise(25, m_options.gap + 0.3);
  m_block->UpdateOcclusionCollision();
  EXPECT_TRUE(m_block->GetIsUpdate());
  EXPECT_EQ(Contacts()->GetToothMinDepth(8), 0.0);

  m_scene.data.SetVisbleArch(kUpperArch);
  m_block->OnArchVisible(kUpperArch);
  EXPECT_FALSE(m_block->GetIsUpdate());
  EXPECT_NEAR(Contacts()->GetToothMinDepth(8), -0.3, 0.02);
  EXPECT_TRUE(Coloured(8));
  EXPECT_FALSE(Coloured(25));  // the hidden jaw is uncoloured

  // Any block that shows contacts lets the update run at once.
  m_scene.data.SetVisbleArch(kBothArch);
  m_scene.manager.OpenFunctionBlcok(FB_VIDEO_EXPORT_PARAMETER_SETTING);
  // The plan block is still open and both jaws are shown, the state that waited above, so the
  // video block makes the difference. Undoing the shift brings the depth back to 0.0.
  Raise(25, -(m_options.gap + 0.3));
  m_block->UpdateOcclusionCollision();
  EXPECT_FALSE(m_block->GetIsUpdate());
  EXPECT_EQ(Contacts()->GetToothMinDepth(8), 0.0);
}

// Depth 0.27 gives 0.2, where rounding would give 0.3. Depth 0.08 would cut to 0.0 and shows no
// label, like tooth 12, which has no contact set.
TEST_F(OcclusalInterferenceBlockTest, TheSelectedToothsLabelShowsItsDepthCutToOneDecimal) {
  OcclusalCaseOptions options;
  options.contactDepths = {{8, 0.27}, {9, 0.08}};
  Build(options);
  m_scene.data.SetVisbleArch(kUpperArch);
  m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  const struct {
    ToothID id;
    const char* text;
  } rows[] = {{8, "0.2"}, {9, ""}, {12, ""}, {8, "0.2"}};
  for (const auto& row : rows) {
    Mouth()->SetSelectedTooth(Tooth(row.id));
    m_block->OnToothSelect(row.id);
    EXPECT_EQ(LabelText(), row.text) << row.id;
  }
  CoordinateSystem* frame = Tooth(8)->GetCoordinateSystem();
  // The label stands 6 units along the tooth's own third axis, in world coordinates. The last row
  // left tooth 8 selected.
  const CVector3d expected = frame->GetWorldPoint(ROTATE_CENTER_ORIGIN) + frame->GetWorldAxis3() * 6.0;
  const CVector3d at(m_block->GetLabel()->GetPosition());
  EXPECT_NEAR((at - expected).Length(), 0.0, 1e-9);
  EXPECT_TRUE(m_scene.view.GetMaskRenderer()->HasViewProp(m_block->GetLabel()));
  m_block->OnCancelToothSelect();
  EXPECT_EQ(LabelText(), "");
}

// Opening with both jaws shown colours teeth 8 and 25, yet a later OnArchVisible(kBothArch) takes
// the colours away and leaves rendering to someone else.
TEST_F(OcclusalInterferenceBlockTest, BothJawsColouredOnOpenAreUncolouredByShowingBothWithoutARender) {
  OcclusalCaseOptions options;
  options.contactDepths = {{8, 0.3}, {5, 0.3}};
  Build(options);
  // Set before the block opens, since opening does the colouring. Tooth 5 has the same depth as
  // tooth 8, so the extraction alone explains its missing colour.
  Tooth(5)->SetIsPullOut(true);
  m_scene.data.SetVisbleArch(kBothArch);
  m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  EXPECT_TRUE(Coloured(8));
  EXPECT_TRUE(Coloured(25));
  EXPECT_FALSE(Coloured(5));  // extracted: never coloured
  EXPECT_EQ(ColouredIn(kUpperArch), 1);

  int renders = 0;
  vtkNew<vtkCallbackCommand> counter;
  counter->SetClientData(&renders);
  // A lambda without captures converts to the plain function pointer VTK wants, so the counter
  // travels through the client data.
  counter->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  m_scene.window->AddObserver(vtkCommand::StartEvent, counter);
  m_block->OnArchVisible(kBothArch);
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(ColouredIn(kUpperArch) + ColouredIn(kLowerArch), 0);
  m_block->OnArchVisible(kLowerArch);
  EXPECT_TRUE(Coloured(25));
  EXPECT_FALSE(Coloured(8));
  EXPECT_GT(renders, 0);
  m_scene.manager.CloseFunctionBlock(FB_OCCLUSAL_INTERFERENCE);
  EXPECT_EQ(ColouredIn(kUpperArch) + ColouredIn(kLowerArch), 0);
}

TEST_F(OcclusalInterferenceBlockTest, ScreenshotOfTheColouredContactsOfTheUpperJaw) {
  OcclusalCaseOptions options;
  options.rings = 24;
  options.segments = 48;
  options.contactDepths = {{6, 0.2}, {7, 0.45}, {8, 0.8}, {9, 0.8}, {10, 0.45}, {11, 0.2}};
  Build(options);
  // Seen from below, the lower crowns would stand in front of the upper ones.
  for (ToothID id = 17; id <= 32; ++id) Tooth(id)->GetToothActor()->VisibilityOff();
  // The upper crowns seen from below, the front teeth in the middle.
  m_scene.LookAt(CVector3d(0, 0, 32), CVector3d(0, -1, 0), CVector3d(0, 0, 1), 20);
  m_scene.data.SetVisbleArch(kUpperArch);
  m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  const std::string path = m_scene.Screenshot("occlusal_contacts_upper");

  // Red at the deepest tips of 8 and 9, gold at 7 and 10, green at 6 and 11.
  vtkNew<vtkPNGReader> png;
  png->SetFileName(path.c_str());
  png->Update();
  vtkImageData* image = png->GetOutput();
  // Projects the crown tip, kCrownHeight below the tooth's centre point, to a pixel of the saved
  // picture. The cast relies on 8-bit channels with red, green and blue first.
  auto pixelAt = [&](ToothID id) {
    CVector3d tip = Tooth(id)->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN) + CVector3d(0, -kCrownHeight, 0);
    int x, y;
    m_scene.Display(tip, x, y);
    x = std::clamp(x, 0, 639);  // a tip out of the picture fails the colour checks instead
    y = std::clamp(y, 0, 479);
    const unsigned char* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  for (ToothID id : {8, 9}) {
    // Red is judged by its lead over the other channels: (210, 140, 140) passes, while a gold
    // (210, 170, 60) fails because 210 - 170 = 40.
    const auto p = pixelAt(id);
    EXPECT_GT(p[0], 200) << id;
    EXPECT_GT(p[0] - p[1], 60) << id;
    EXPECT_GT(p[0] - p[2], 60) << id;
  }
  for (ToothID id : {7, 10}) {
    const auto p = pixelAt(id);
    EXPECT_GT(p[0], 150) << id;
    EXPECT_GT(p[1], 120) << id;
    EXPECT_LT(p[2], 90) << id;
  }
  for (ToothID id : {6, 11}) {
    const auto p = pixelAt(id);
    EXPECT_LT(p[0], 90) << id;
    EXPECT_GT(p[1], 100) << id;
  }
  // Tooth 4 has no contact depth; gold would need a blue below 90.
  const auto plain = pixelAt(4);
  EXPECT_GT(plain[2], 150);  // ivory, not a contact colour
}

}  // namespace

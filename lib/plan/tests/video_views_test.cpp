// The video's view options on a synthetic case: the main camera and the
// overlays each option sets, the multi-view layouts with their own copies of
// teeth and gums, and what closing leaves.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "core/CMToLocalXFM.h"
#include "arch/OcclusalInterferenceFB.h"
#include "attachment/AttachmentFB.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "plan/StateCompareFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/VideoExportParameterSettingFB.h"
#include "prepare/ToothNumberFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticMovementCase.h"

using namespace molvra::test;
using Video = VideoExportParameterSettingFB;

namespace {

// Registers the video block together with the blocks whose overlays its options switch. Build
// opens none of them, so each test decides what is already open before the video block starts.
class VideoViewsTest : public ::testing::Test {
 protected:
  void Build(bool lower = true) {
    MovementCaseOptions options;
    options.toothResolution = 2;
    options.lower = lower;
    BuildMovementCase(m_scene.data, m_scene.folder, "case_video_views", options);
    m_view = m_scene.Register(new ViewpointControlFB);
    m_attachments = m_scene.Register(new AttachmentFB);
    m_ipr = m_scene.Register(new SetIprFB);
    m_scene.Register(new StateCompareFB);
    m_scene.Register(new ToothNumberFB);
    m_scene.Register(new OcclusalInterferenceFB);
    m_scene.Register(new TreatmentPlanFB);
    m_video = m_scene.Register(new Video);
    // Teeth are shown in the main view first. The null check lets the same loop serve a case
    // without a lower jaw, where ids 17 to 32 give no tooth.
    for (ToothID id = 1; id <= 32; ++id)
      if (Tooth(id)) {
        m_scene.Show(Tooth(id));
        Tooth(id)->GetToothActor()->VisibilityOn();
      }
  }
  MouthObject* Mouth() { return m_scene.data.GetMouthObject(); }
  ToothObject* Tooth(ToothID id) { return Mouth()->GetToothObject(id); }
  // The left view is the default branch, so a kind outside the four also ends up there.
  vtkRenderer* SubView(int kind) {
    switch (kind) {
      case Video::kUpperOcclusalView:
        return m_scene.view.GetUpOclViewRenderer();
      case Video::kLowerOcclusalView:
        return m_scene.view.GetLowOclViewRenderer();
      case Video::kRightView:
        return m_scene.view.GetRightViewRenderer();
      default:
        return m_scene.view.GetLeftViewRenderer();
    }
  }
  // Accepts a null renderer, so a sub-view that does not exist counts as not in the window.
  bool InWindow(vtkRenderer* renderer) { return renderer && m_scene.window->HasRenderer(renderer); }
  // Count and Holds ask the video block's own actor lists. Whether an actor is really drawn is a
  // separate question, which the tests put to the renderer with HasViewProp.
  int Count(int kind) { return m_video->GetSubViewActors(kind)->GetNumberOfItems(); }
  bool Holds(int kind, vtkActor* actor) { return m_video->GetSubViewActors(kind)->IsItemPresent(actor) != 0; }
  // Resets the parameters before setting the flags, so a second Open in the same test starts
  // without flags from the first. The option and flags are in place before the block opens. Codes
  // other than 1 to 5 set nothing.
  void Open(int option, std::initializer_list<int> codes) {
    m_video->InitialParameter();
    for (int code : codes) {
      if (code == 1) m_video->SetIsShowAttachment(true);
      if (code == 2) m_video->SetIsShowIpr(true);
      if (code == 3) m_video->SetIsShowStateCompare(true);
      if (code == 4) m_video->SetIsShowOcclusalInterference(true);
      if (code == 5) m_video->SetIsShowToothNumber(true);
    }
    m_video->SetViewOption(option);
    m_scene.manager.OpenFunctionBlcok(FB_VIDEO_EXPORT_PARAMETER_SETTING);
  }
  bool IsOpen(FunctionBlockType type) { return m_scene.manager.IsOpenFunctionBlcok(type); }

  BlockScene m_scene{"video-views"};
  ViewpointControlFB* m_view = nullptr;
  AttachmentFB* m_attachments = nullptr;
  SetIprFB* m_ipr = nullptr;
  Video* m_video = nullptr;
};

TEST_F(VideoViewsTest, OptionFiveFillsTheOcclusalViewsAndOptionSixTheSideViewsWithCamerasInTheMouthFrame) {
  Build();
  struct Row {
    int option;
    std::vector<int> filled;
    std::vector<int> empty;
  };
  // Each row names the views an option must fill and those it must leave without actors. Both rows
  // run in one scene, so option 6 also proves that nothing from option 5 gets in its way.
  const Row rows[] = {
      {5, {Video::kUpperOcclusalView, Video::kLowerOcclusalView}, {Video::kRightView, Video::kLeftView}},
      {6, {Video::kUpperOcclusalView, Video::kLowerOcclusalView, Video::kRightView, Video::kLeftView}, {}},
  };
  // The expected cameras are built from the mouth's axes rather than the world's, so the check
  // holds however the mouth is placed.
  CVector3d x, y, z;
  Mouth()->GetMouthTransform()->GetLocalXAxis(x);
  Mouth()->GetMouthTransform()->GetLocalYAxis(y);
  Mouth()->GetMouthTransform()->GetLocalZAxis(z);
  // Each pair is the viewing direction, then the up vector. The upper occlusal camera looks along
  // -z with y up, while the side cameras look along x or -x with -z up.
  const std::map<int, std::pair<CVector3d, CVector3d>> cameras = {
      {Video::kUpperOcclusalView, {-z, y}},
      {Video::kLowerOcclusalView, {z, -y}},
      {Video::kRightView, {x, -z}},
      {Video::kLeftView, {-x, -z}},
  };
  for (const Row& row : rows) {
    Open(row.option, {});
    for (int kind : row.filled) {
      ASSERT_TRUE(InWindow(SubView(kind))) << row.option << " " << kind;
      // An occlusal view holds its own jaw only. The side views are neither of the two, so both
      // flags are true for them and both jaws are expected.
      const bool upperView = kind != Video::kLowerOcclusalView;
      const bool lowerView = kind != Video::kUpperOcclusalView;
      EXPECT_EQ(Holds(kind, Tooth(8)->GetSubWinToothActor()), upperView) << kind;
      EXPECT_EQ(Holds(kind, Tooth(24)->GetSubWinToothActor()), lowerView) << kind;
      EXPECT_EQ(Holds(kind, m_scene.data.GetGingivaActor(kUpperArch)), upperView) << kind;
      EXPECT_EQ(Holds(kind, m_scene.data.GetGingivaActor(kLowerArch)), lowerView) << kind;
      // The flags count as 0 or 1. An occlusal view gives 16 + 1 = 17 actors, a jaw of teeth and
      // its gum, and a side view gives 32 + 2 = 34.
      EXPECT_EQ(Count(kind), 16 * (upperView + lowerView) + upperView + lowerView) << kind;
      // The list alone does not draw anything, so one tooth that belongs to the view is looked up
      // in the renderer too.
      EXPECT_TRUE(SubView(kind)->HasViewProp(Tooth(upperView ? 8 : 24)->GetSubWinToothActor()));
      vtkCamera* camera = SubView(kind)->GetActiveCamera();
      const auto& [direction, up] = cameras.at(kind);
      double* got = camera->GetDirectionOfProjection();
      double* gotUp = camera->GetViewUp();
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], direction[k], 1e-9) << row.option << " " << kind;
        EXPECT_NEAR(gotUp[k], up[k], 1e-9) << row.option << " " << kind;
      }
    }
    for (int kind : row.empty) EXPECT_EQ(Count(kind), 0) << kind;
    // Closed inside the loop, so the emptying is checked after each option and the next one opens
    // from a closed block.
    m_scene.manager.CloseFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING);
    // Nothing of the block is left in any sub-view, and the layout is off.
    for (int kind : {Video::kUpperOcclusalView, Video::kLowerOcclusalView, Video::kRightView, Video::kLeftView}) {
      EXPECT_EQ(Count(kind), 0) << kind;
      EXPECT_EQ(m_video->GetSubViewAttachments(kind)->GetNumberOfItems(), 0) << kind;
      // The renderer may be null once the layout is off, so it is only asked when it exists.
      if (SubView(kind)) EXPECT_FALSE(SubView(kind)->HasViewProp(Tooth(8)->GetSubWinToothActor())) << kind;
      EXPECT_FALSE(InWindow(SubView(kind))) << kind;
    }
  }
}

TEST_F(VideoViewsTest, OptionThreeWithAttachmentsOnlyTurnsTheCameraLeftAndEverythingElseOff) {
  Build();
  // The scene starts in the reverse of what is expected below: two overlay blocks open,
  // attachments hidden and the IPR button down. Each check therefore needs a real change by the
  // video block.
  m_scene.manager.OpenFunctionBlcok(FB_STATE_COMPARE);
  m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
  m_attachments->SetAttachmentVisible(false);
  m_ipr->SetIprVisibleButtonFlag(true);
  Open(3, {1});

  double shown[3];
  // The direction is copied into a local array before the viewpoint calls move the same camera.
  m_scene.Renderer()->GetActiveCamera()->GetDirectionOfProjection(shown);
  // The viewpoint block itself supplies the reference direction, going to the front first and then
  // to the left, so no numbers for the left view are fixed in the test.
  m_view->DisplayFrontViewpoint();
  m_view->DisplayLeftViewpoint();
  double left[3];
  m_scene.Renderer()->GetActiveCamera()->GetDirectionOfProjection(left);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(shown[k], left[k], 1e-12);

  EXPECT_TRUE(m_attachments->GetAttachmentVisible());
  EXPECT_FALSE(m_ipr->IsIprVisibleButtonDown());
  EXPECT_FALSE(IsOpen(FB_STATE_COMPARE));
  EXPECT_FALSE(IsOpen(FB_OCCLUSAL_INTERFERENCE));
  // One tooth from each jaw is enough here. A tooth without a number actor shows no number, which
  // also passes.
  for (ToothID id : {8, 24})
    if (vtkActor* number = Tooth(id)->GetToothNumberActor()) EXPECT_FALSE(number->GetVisibility()) << id;
  for (int kind : {Video::kUpperOcclusalView, Video::kLowerOcclusalView, Video::kRightView, Video::kLeftView}) {
    EXPECT_EQ(Count(kind), 0);
    EXPECT_FALSE(InWindow(SubView(kind)));
  }
}

TEST_F(VideoViewsTest, TheSingleViewOptionsLeaveTheOcclusalBlockAsItWasEvenWithItsCodeSet) {
  Build();
  // Both starting states are tried, because a block that forced the overlay open or shut would
  // pass one of them by chance. The second round closes what the first left open.
  for (bool open : {true, false}) {
    if (open)
      m_scene.manager.OpenFunctionBlcok(FB_OCCLUSAL_INTERFERENCE);
    else
      m_scene.manager.CloseFunctionBlock(FB_OCCLUSAL_INTERFERENCE);
    Open(4, {4});
    EXPECT_EQ(IsOpen(FB_OCCLUSAL_INTERFERENCE), open);
    m_scene.manager.CloseFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING);
    EXPECT_FALSE(m_video->GetIsShowOcclusalInterference());  // closing clears the flags
  }
}

TEST_F(VideoViewsTest, AnUpperOnlyCaseLeavesTheLowerOcclusalViewEmpty) {
  Build(false);
  // Makes sure the case really lacks the lower jaw before the counts are trusted.
  ASSERT_EQ(Tooth(24), nullptr);
  Open(6, {});
  EXPECT_EQ(Count(Video::kLowerOcclusalView), 0);
  EXPECT_EQ(Count(Video::kUpperOcclusalView), 17);  // 16 teeth and the upper gum
  // The side view would hold 34 actors with both jaws. With only the upper one it drops to the 17
  // of the upper occlusal view.
  EXPECT_EQ(Count(Video::kRightView), 17);
}

TEST_F(VideoViewsTest, ScreenshotOfOptionSixShowsTeethInEveryView) {
  Build();
  Open(6, {});
  const std::string path = m_scene.Screenshot("video-option-6");
  vtkNew<vtkPNGReader> png;
  png->SetFileName(path.c_str());
  png->Update();
  vtkImageData* image = png->GetOutput();
  int size[3];
  image->GetDimensions(size);
  // The four sub-views and the front view between the side views.
  for (vtkRenderer* view : {SubView(Video::kUpperOcclusalView), SubView(Video::kLowerOcclusalView),
                            SubView(Video::kRightView), SubView(Video::kLeftView), m_scene.Renderer()}) {
    // The viewport is given as fractions of the window and is scaled by the size of the image. On
    // an image 640 wide, a view from 0.5 to 1 covers columns 320 to 639.
    double* rect = view->GetViewport();
    double* background = view->GetBackground();
    int drawn = 0;
    for (int y = int(rect[1] * size[1]); y < int(rect[3] * size[1]); ++y)
      for (int x = int(rect[0] * size[0]); x < int(rect[2] * size[0]); ++x) {
        const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
        int off = 0;
        // Takes the largest difference of the three channels from the background. Adding 0.5
        // rounds the background to the nearest byte: 0.5 becomes 128.
        for (int k = 0; k < 3; ++k) off = std::max(off, std::abs(p[k] - int(background[k] * 255 + 0.5)));
        // A pixel counts as drawn only when it differs by more than 20, so small deviations from
        // the background colour do not add up to a false pass.
        drawn += off > 20;
      }
    EXPECT_GT(drawn, 1000) << rect[0] << "," << rect[1];
  }
}

TEST_F(VideoViewsTest, ACappedToothIsHalfTransparentInTheSubViews) {
  Build();
  // Set before opening, so the sub-view actors are filled with the cap already known. Tooth 6 has
  // none and serves as the control.
  Tooth(5)->SetHasSproutHat(true);
  Open(5, {});
  EXPECT_DOUBLE_EQ(Tooth(5)->GetSubWinToothActor()->GetProperty()->GetOpacity(), 0.5);
  EXPECT_DOUBLE_EQ(Tooth(6)->GetSubWinToothActor()->GetProperty()->GetOpacity(), 1.0);
  EXPECT_TRUE(Holds(Video::kUpperOcclusalView, Tooth(5)->GetSubWinToothActor()));
}

TEST_F(VideoViewsTest, TheComparisonJawsGoIntoTheSubViewsWithTheirFlag) {
  Build();
  Open(5, {3});
  ASSERT_TRUE(IsOpen(FB_STATE_COMPARE));
  // Taken from the arch and not from the comparison block, so the pointer can still be used after
  // the video block has closed.
  vtkActor* upper = Mouth()->GetArchObject(kUpperArch)->GetSecondArchActor();
  vtkActor* lower = Mouth()->GetArchObject(kLowerArch)->GetSecondArchActor();
  EXPECT_TRUE(Holds(Video::kUpperOcclusalView, upper));
  // Each jaw's copy belongs in the view of its own jaw only, so the lower one must be missing
  // here.
  EXPECT_FALSE(Holds(Video::kUpperOcclusalView, lower));
  EXPECT_TRUE(Holds(Video::kLowerOcclusalView, lower));
  m_scene.manager.CloseFunctionBlock(FB_VIDEO_EXPORT_PARAMETER_SETTING);
  EXPECT_FALSE(SubView(Video::kUpperOcclusalView)->HasViewProp(upper));
}

}  // namespace

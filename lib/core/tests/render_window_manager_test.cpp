/*
 * Checks how the window manager builds its four stacked render layers, splits the window for side
 * views and video export, and holds back renders. The fixture attaches the manager to a fresh
 * off-screen window for each test. Layout tests compare the number of renderers in the window and
 * their viewport rectangles before, during and after a split. Deferral tests count VTK start
 * events to see when something is really drawn, and the last two read pixels back from the window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSphereSource.h>
#include <vtkUnsignedCharArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkWindowToImageFilter.h>

#include "core/CMvtkInteractorStyle.h"
#include "core/RenderWindowManager.h"
#include "tests/support/TestOutput.h"

namespace {

using Rect = std::array<double, 4>;

// GetViewport returns a pointer into the renderer itself, so the values are copied to keep them
// independent of later layout changes.
Rect Viewport(vtkRenderer* r) {
  double* v = r->GetViewport();
  return {v[0], v[1], v[2], v[3]};
}

void ExpectRect(vtkRenderer* r, Rect expected, const char* what) {
  // A fatal assertion leaves only this helper; the calling test goes on with its next check.
  ASSERT_NE(r, nullptr) << what;
  Rect actual = Viewport(r);
  // The edges come from sums such as 1 - 0.1, so they are compared with a tiny tolerance instead
  // of for equality.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << " [" << i << "]";
}

// The local source and mapper go out of scope here, but reference counting keeps them alive: the
// actor holds the mapper, and the mapper holds the source through its input connection.
vtkSmartPointer<vtkActor> MakeSphere(double x, double y, double z, double radius) {
  vtkNew<vtkSphereSource> sphere;
  sphere->SetCenter(x, y, z);
  sphere->SetRadius(radius);
  sphere->SetThetaResolution(32);
  sphere->SetPhiResolution(32);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(sphere->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  return actor;
}

class RenderWindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Off screen: the tests share one display with other test processes, and
    // an on-screen window's first render waits on that display's server
    // (mapping, other clients' windows); the checks need none of it.
    window->SetOffScreenRendering(1);
    window->SetSize(400, 300);
    interactor->SetRenderWindow(window);
    manager.Init(window);
  }

  int RendererCount() { return window->GetRenderers()->GetNumberOfItems(); }
  // Counts how often one renderer is in the window's list. The total alone would not show a
  // renderer entered twice while another is absent.
  int Occurrences(vtkRenderer* r) {
    int n = 0;
    vtkRendererCollection* all = window->GetRenderers();
    // GetNextItem moves a cursor kept in the collection, so the walk must be reset first.
    all->InitTraversal();
    while (vtkRenderer* each = all->GetNextItem()) n += each == r;
    return n;
  }

  // Members are destroyed in reverse order, so the manager goes first, while the window and
  // interactor it was set up with still exist.
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager manager;
};

TEST_F(RenderWindowManagerTest, InitBuildsFourLayersAndStyle) {
  EXPECT_EQ(window->GetNumberOfLayers(), 4);
  EXPECT_EQ(RendererCount(), 4);
  EXPECT_EQ(manager.GetRenderer()->GetLayer(), 0);
  EXPECT_EQ(manager.GetMaskRenderer()->GetLayer(), 1);
  EXPECT_EQ(manager.GetTransRenderer()->GetLayer(), 2);
  EXPECT_EQ(manager.GetGridScaleRenderer()->GetLayer(), 3);
  EXPECT_TRUE(manager.GetRenderer()->GetInteractive());
  EXPECT_FALSE(manager.GetMaskRenderer()->GetInteractive());
  // The mask shares the scene's camera and so follows each view change, whereas the transparent
  // layer has a camera of its own.
  EXPECT_EQ(manager.GetMaskRenderer()->GetActiveCamera(), manager.GetRenderer()->GetActiveCamera());
  EXPECT_NE(manager.GetTransRenderer()->GetActiveCamera(), manager.GetRenderer()->GetActiveCamera());
  EXPECT_TRUE(manager.GetRenderer()->GetUseDepthPeeling());
  EXPECT_EQ(manager.GetRenderer()->GetMaximumNumberOfPeels(), 100);
  EXPECT_DOUBLE_EQ(manager.GetRenderer()->GetOcclusionRatio(), 0.2);

  vtkCamera* camera = manager.GetRenderer()->GetActiveCamera();
  EXPECT_TRUE(camera->GetParallelProjection());
  EXPECT_NEAR(camera->GetParallelScale(), 50.0, 1e-9);
  EXPECT_DOUBLE_EQ(camera->GetPosition()[2], 200.0);
  EXPECT_NE(manager.GetInteractorStyle(), nullptr);
  EXPECT_STREQ(manager.GetInteractorStyle()->GetClassName(), "CMvtkInteractorStyle");
  EXPECT_EQ(manager.GetUpRenderer(), nullptr);
  // This switch is global to VTK in the process. While it is off, VTK's own warnings and errors
  // are not shown, so a failing pipeline in these tests stays silent.
  EXPECT_EQ(vtkObject::GetGlobalWarningDisplay(), 0);
}

TEST_F(RenderWindowManagerTest, FourViewportTwiceReusesRenderers) {
  manager.SetWindowFourViewPort(true, 0.0);
  vtkRenderer* top = manager.GetUpRenderer();
  // Entering again without leaving must move the existing renderers to the new offset, not add a
  // second set.
  manager.SetWindowFourViewPort(true, 0.1);
  EXPECT_EQ(manager.GetUpRenderer(), top);
  EXPECT_EQ(RendererCount(), 8);
  for (vtkRenderer* r : {manager.GetUpRenderer(), manager.GetMidRenderer(), manager.GetLowRenderer()})
    EXPECT_EQ(Occurrences(r), 1);
  // The offset shifts the split to the left: with 0 the main view ends at 0.86, with 0.1 at 0.76.
  // The side column keeps its width of 0.14 and now ends at 0.9, which leaves the last tenth of
  // the window free.
  ExpectRect(manager.GetRenderer(), {0, 0, 0.76, 1}, "main");
  ExpectRect(manager.GetMaskRenderer(), {0, 0, 0.76, 1}, "mask");
  // The transparent layer is not narrowed with the scene and mask; it goes on covering the full
  // window.
  ExpectRect(manager.GetTransRenderer(), {0, 0, 1, 1}, "transparent");
  ExpectRect(manager.GetUpRenderer(), {0.76, 0.68, 0.9, 0.88}, "top");
  ExpectRect(manager.GetMidRenderer(), {0.76, 0.39, 0.9, 0.66}, "middle");
  ExpectRect(manager.GetLowRenderer(), {0.76, 0.10, 0.9, 0.37}, "bottom");

  // Leaving takes the side renderers out of the window, back to the four layers, but the manager
  // keeps the objects.
  manager.SetWindowFourViewPort(false, 0.0);
  EXPECT_EQ(RendererCount(), 4);
  ExpectRect(manager.GetRenderer(), {0, 0, 1, 1}, "main after leaving");
  EXPECT_EQ(manager.GetUpRenderer(), top);  // kept for the next time
}

TEST_F(RenderWindowManagerTest, LeavingWithoutEnteringOnlyResetsViewports) {
  manager.SetWindowFourViewPort(false, 0.0);
  EXPECT_EQ(RendererCount(), 4);
  ExpectRect(manager.GetRenderer(), {0, 0, 1, 1}, "main");
  EXPECT_EQ(manager.GetUpRenderer(), nullptr);
}

TEST_F(RenderWindowManagerTest, UpdateWindowViewPortNeedsThreeEntries) {
  // An update does not build side views by itself; before the split has been entered once it
  // changes nothing.
  manager.UpdateWindowViewPort(0.1, {VIEWPORT_TOP, VIEWPORT_MIDDLE, VIEWPORT_BOTTOM});  // nothing built yet
  EXPECT_EQ(RendererCount(), 4);
  EXPECT_EQ(manager.GetUpRenderer(), nullptr);

  manager.SetWindowFourViewPort(true, 0.0);
  manager.UpdateWindowViewPort(0.1, {VIEWPORT_TOP, VIEWPORT_MIDDLE, VIEWPORT_BOTTOM});
  EXPECT_EQ(RendererCount(), 8);
  ExpectRect(manager.GetRenderer(), {0, 0, 0.76, 1}, "main, three entries");
  ExpectRect(manager.GetUpRenderer(), {0.76, 0.68, 0.9, 0.88}, "top, three entries");

  // Lists that are too short and too long are both tried, so the rule is exactly three entries,
  // not at least three.
  for (auto views : {std::vector<ViewPortType>{VIEWPORT_TOP, VIEWPORT_MIDDLE},
                     std::vector<ViewPortType>{VIEWPORT_TOP, VIEWPORT_MIDDLE, VIEWPORT_BOTTOM, VIEWPORT_TOP}}) {
    // The pass before took the side views out of the window, so the split is entered again to
    // start each list from the same state.
    manager.SetWindowFourViewPort(true, 0.0);
    manager.UpdateWindowViewPort(0.2, views);
    // A wrong count removes the side views but ignores the new offset: the main view stays at
    // 0.86, where 0.2 would have put it at 0.66.
    EXPECT_EQ(RendererCount(), 4) << views.size() << " entries";
    ExpectRect(manager.GetRenderer(), {0, 0, 0.86, 1}, "main unchanged");
    ExpectRect(manager.GetMaskRenderer(), {0, 0, 0.86, 1}, "mask unchanged");
  }
}

TEST_F(RenderWindowManagerTest, VideoLayoutTwo) {
  manager.SetWindowFourViewPortForVedioExport(true, 2);
  EXPECT_EQ(RendererCount(), 7);
  // The scene is hidden by shrinking its viewport to nothing. It stays in the window's list, so
  // the count of 7 still includes all four layers.
  ExpectRect(manager.GetRenderer(), {0, 0, 0, 0}, "main hidden");
  ExpectRect(manager.GetTransRenderer(), {0, 0, 0, 0}, "transparent hidden");
  ExpectRect(manager.GetGridScaleRenderer(), {0, 0, 1, 1}, "grid untouched");
  ExpectRect(manager.GetUpOclViewRenderer(), {0, 0, 0.5, 1}, "upper occlusal");
  ExpectRect(manager.GetLowOclViewRenderer(), {0.5, 0, 1, 1}, "lower occlusal");
  // The side renderers are created only when a layout needs them, so layout two leaves both
  // getters at null.
  EXPECT_EQ(manager.GetLeftViewRenderer(), nullptr);
  EXPECT_EQ(manager.GetRightViewRenderer(), nullptr);

  manager.SetWindowFourViewPortForVedioExport(false, 2);
  EXPECT_EQ(RendererCount(), 4);
  ExpectRect(manager.GetRenderer(), {0, 0, 1, 1}, "main back");
  ExpectRect(manager.GetTransRenderer(), {0, 0, 1, 1}, "transparent back");
}

TEST_F(RenderWindowManagerTest, VideoLayoutFive) {
  manager.SetWindowFourViewPortForVedioExport(true, 5);
  EXPECT_EQ(RendererCount(), 9);
  // In this layout the main renderer itself serves as the front view, in the middle third of the
  // upper row, and the mask has to move with it to stay aligned.
  ExpectRect(manager.GetRenderer(), {0.334, 0.5, 0.667, 1}, "front");
  ExpectRect(manager.GetMaskRenderer(), {0.334, 0.5, 0.667, 1}, "mask");
  ExpectRect(manager.GetLeftViewRenderer(), {0, 0.5, 0.334, 1}, "left");
  ExpectRect(manager.GetRightViewRenderer(), {0.667, 0.5, 1, 1}, "right");
  // The occlusal views reach from 0.15 to 0.65, so they share the band between 0.5 and 0.65 with
  // the row above.
  ExpectRect(manager.GetUpOclViewRenderer(), {0, 0.15, 0.5, 0.65}, "upper occlusal");
  ExpectRect(manager.GetLowOclViewRenderer(), {0.5, 0.15, 1, 0.65}, "lower occlusal");
  manager.SetWindowFourViewPortForVedioExport(false, 5);
  EXPECT_EQ(RendererCount(), 4);
  ExpectRect(manager.GetRenderer(), {0, 0, 1, 1}, "main back");
}

TEST_F(RenderWindowManagerTest, CloseCaseDataKeepsOverlayLayers) {
  manager.GetRenderer()->AddActor(MakeSphere(0, 0, 0, 1));
  manager.GetMaskRenderer()->AddActor(MakeSphere(0, 0, 0, 1));
  manager.GetTransRenderer()->AddActor(MakeSphere(0, 0, 0, 1));
  manager.GetGridScaleRenderer()->AddActor(MakeSphere(0, 0, 0, 1));
  manager.CloseCaseData();
  EXPECT_EQ(manager.GetRenderer()->GetViewProps()->GetNumberOfItems(), 0);
  EXPECT_EQ(manager.GetMaskRenderer()->GetViewProps()->GetNumberOfItems(), 0);
  // Closing a case empties only the scene and mask layers; what was put on the transparent and
  // grid layers stays.
  EXPECT_EQ(manager.GetTransRenderer()->GetViewProps()->GetNumberOfItems(), 1);
  EXPECT_EQ(manager.GetGridScaleRenderer()->GetViewProps()->GetNumberOfItems(), 1);
}

TEST_F(RenderWindowManagerTest, EnableCameraSetsAllSwitches) {
  manager.EnableCamera(false);
  CMvtkInteractorStyle* style = manager.GetInteractorStyle();
  EXPECT_FALSE(style->GetRotateEnable());
  EXPECT_FALSE(style->GetPanEnable());
  EXPECT_FALSE(style->GetWheelEnable());
  manager.EnableCamera(true);
  EXPECT_TRUE(style->GetRotateEnable() && style->GetPanEnable() && style->GetWheelEnable());
}

// Renders asked inside held scopes, as case entry's steps do: none reaches
// the window until the outermost scope ends, which draws once, and only if
// one was asked; afterwards Render() draws at once again.
TEST_F(RenderWindowManagerTest, DeferralRendersOnceAtOutermostEnd) {
  int renders = 0;
  vtkNew<vtkCallbackCommand> count;
  count->SetClientData(&renders);
  // A VTK callback is a plain function pointer and cannot capture, so the counter reaches it
  // through the client data.
  count->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  // The window sends StartEvent at the start of a render, so the counter counts window renders,
  // whoever asked for them.
  window->AddObserver(vtkCommand::StartEvent, count);

  struct Row {
    const char* what;
    int outerAsks, innerAsks;
    int rendersAtEnd;
  };
  // Requests are merged, not queued: in the last row two outer and two inner requests make four,
  // yet only one render follows.
  const Row rows[] = {
      {"nothing asked", 0, 0, 0},
      {"asked in the outer scope only", 3, 0, 1},
      {"asked in the inner scope only", 0, 2, 1},
      {"asked in both", 2, 2, 1},
  };
  for (const Row& row : rows) {
    renders = 0;
    {
      // The hold lasts as long as this object, so the surrounding braces decide when the render
      // happens.
      RenderDeferral outer(&manager);
      for (int i = 0; i < row.outerAsks; ++i) manager.Render();
      {
        RenderDeferral inner(&manager);
        for (int i = 0; i < row.innerAsks; ++i) manager.Render();
      }
      // The inner scope has ended by now, but the outer one still holds, so even requests made in
      // the inner scope must not have drawn.
      EXPECT_EQ(renders, 0) << row.what << ": the inner scope's end drew";
    }
    EXPECT_EQ(renders, row.rendersAtEnd) << row.what;
    // Shows that the hold is really released, not just flushed once: this call has to draw
    // immediately.
    manager.Render();
    EXPECT_EQ(renders, row.rendersAtEnd + 1) << row.what << ": Render() after the scopes";
  }
  RenderDeferral none(nullptr);  // no view: nothing to hold
}

// Objects that keep only a renderer render its window themselves. Inside a
// hold such a render draws no layer and counts as asked; after the hold every
// layer draws again, except one that was switched off before it.
TEST_F(RenderWindowManagerTest, DirectWindowRendersInsideAHoldDrawNothing) {
  int sceneDraws = 0;
  vtkNew<vtkCallbackCommand> count;
  count->SetClientData(&sceneDraws);
  count->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  // The observer sits on the scene renderer and not on the window, because a direct window render
  // does run inside a hold; what must not happen is that the layer is drawn.
  manager.GetRenderer()->AddObserver(vtkCommand::StartEvent, count);
  manager.GetRenderer()->AddActor(MakeSphere(0, 0, 0, 20));
  // Switched off before any hold, this layer shows whether the end of a hold restores each layer's
  // earlier state or simply switches all of them on.
  manager.GetGridScaleRenderer()->DrawOff();

  struct Row {
    const char* what;
    int directRenders, managerRenders;
    int drawsAtEnd;
  };
  const Row rows[] = {
      {"nothing asked", 0, 0, 0},
      {"the window rendered directly", 2, 0, 1},
      {"both ways", 1, 2, 1},
  };
  for (const Row& row : rows) {
    sceneDraws = 0;
    {
      RenderDeferral hold(&manager);
      // These calls bypass the manager, yet they count as requests: two of them lead to one draw
      // when the hold ends.
      for (int i = 0; i < row.directRenders; ++i) window->Render();
      for (int i = 0; i < row.managerRenders; ++i) manager.Render();
      EXPECT_EQ(sceneDraws, 0) << row.what << ": the scene was drawn inside the hold";
    }
    EXPECT_EQ(sceneDraws, row.drawsAtEnd) << row.what;
    window->Render();
    EXPECT_EQ(sceneDraws, row.drawsAtEnd + 1) << row.what << ": a direct render after the hold";
    EXPECT_TRUE(manager.GetRenderer()->GetDraw() && manager.GetMaskRenderer()->GetDraw() &&
                manager.GetTransRenderer()->GetDraw())
        << row.what;
    // Checked after each row, so repeated holds must not lose the remembered state either.
    EXPECT_FALSE(manager.GetGridScaleRenderer()->GetDraw()) << row.what << ": the layer switched off before";
  }
}

// The one render at the scope's end shows what was added inside it.
TEST_F(RenderWindowManagerTest, DeferredRenderShowsTheFinalScene) {
  {
    RenderDeferral hold(&manager);
    // Asked before the actor exists. The picture is right only if the render at the end of the
    // scope sees the scene as it is then.
    manager.Render();
    vtkSmartPointer<vtkActor> actor = MakeSphere(0, 0, 0, 20);
    actor->GetProperty()->SetColor(0.1, 0.1, 0.1);
    manager.GetRenderer()->AddActor(actor);
    manager.Render();
  }
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  grab->ReadFrontBufferOff();
  // By default the filter renders the window again before reading. That would hide a missing
  // render at the end of the scope, so it must read the frame already there.
  grab->ShouldRerenderOff();
  grab->Update();
  vtkUnsignedCharArray* pixels = vtkUnsignedCharArray::SafeDownCast(grab->GetOutput()->GetPointData()->GetScalars());
  ASSERT_NE(pixels, nullptr);
  const int comps = pixels->GetNumberOfComponents();
  const int w = window->GetSize()[0], h = window->GetSize()[1];
  // Value 0 is the first component of the lower left pixel. The background grey of 0.898 gives
  // 0.898 * 255 = 229.
  EXPECT_NEAR(pixels->GetValue(0), 229, 3) << "background in the corner";
  // Pixels are stored row by row: for 400 by 300 the centre is pixel 150 * 400 + 200 = 60200,
  // multiplied by the components per pixel.
  EXPECT_LT(pixels->GetValue(((h / 2) * w + w / 2) * comps), 120) << "the dark sphere in the centre";
}

// The scene layer with one lit actor, saved for a look.
TEST_F(RenderWindowManagerTest, ScreenshotOfMainLayer) {
  vtkSmartPointer<vtkActor> actor = MakeSphere(0, 0, 0, 20);
  actor->GetProperty()->SetColor(0.95, 0.9, 0.8);
  manager.GetRenderer()->AddActor(actor);
  manager.Render();

  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  grab->ReadFrontBufferOff();
  // Rerendering is left on here, so the filter draws the window once more before it reads the
  // pixels.
  grab->Update();
  vtkNew<vtkPNGWriter> writer;
  const std::string path = molvra::test::OutputDir() + "/render_window_main_layer.png";
  writer->SetFileName(path.c_str());
  writer->SetInputConnection(grab->GetOutputPort());
  writer->Write();

  vtkUnsignedCharArray* pixels = vtkUnsignedCharArray::SafeDownCast(grab->GetOutput()->GetPointData()->GetScalars());
  ASSERT_NE(pixels, nullptr);
  const int comps = pixels->GetNumberOfComponents();
  // The limits start at the wrong ends so that the first pixel sets both.
  int lo = 255, hi = 0;
  for (vtkIdType i = 0; i < pixels->GetNumberOfTuples(); ++i) {
    // Only the first component of each pixel is looked at, which is enough to tell a blank image
    // from a drawn one.
    int v = pixels->GetValue(i * comps);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The actor's colour, 0.95 * 255 = 242, is only 13 above the background, so a spread of more
  // than 40 has to come from the shading of the sphere.
  EXPECT_GT(hi - lo, 40) << "the screenshot is blank: " << path;
  // Background (0.898 grey) in a corner, sphere in the centre.
  int w = window->GetSize()[0], h = window->GetSize()[1];
  EXPECT_NEAR(pixels->GetValue(0), 229, 3);
  EXPECT_NE(pixels->GetValue(((h / 2) * w + w / 2) * comps), pixels->GetValue(0));
}

}  // namespace

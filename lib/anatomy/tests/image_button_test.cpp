/*
 * Checks a two-picture button: its sizes, picking, visibility, placement before the camera and its
 * behaviour without usable images. The fixture writes two PNG files of equal width but different
 * height into a temporary folder and sets up a parallel camera looking straight down the z axis at
 * them. The height difference is what lets the tests tell which picture is shown or how the two
 * are aligned. Sizes and positions are in world units, while picking takes window pixels, so the
 * fixture also converts from one to the other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkInteractorObserver.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "core/ImageButtonObject.h"
#include "tests/support/TestOutput.h"

namespace {

// A plain RGB picture of the given size.
void WritePng(const std::string& path, int width, int height, unsigned char red) {
  vtkNew<vtkImageData> image;
  image->SetDimensions(width, height, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      p[0] = red;
      p[1] = 40;
      p[2] = 40;
    }
  vtkNew<vtkPNGWriter> writer;
  writer->SetFileName(path.c_str());
  writer->SetInputData(image);
  writer->Write();
}

// Compares exactly, without tolerance, since it is used to prove that a transform was left
// untouched. The index runs row by row: 7 is row 1, column 3.
bool SameMatrix(vtkMatrix4x4* a, vtkMatrix4x4* b) {
  for (int i = 0; i < 16; ++i)
    if (a->GetElement(i / 4, i % 4) != b->GetElement(i / 4, i % 4)) return false;
  return true;
}

class ImageButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = molvra::test::MakeTempDir("button");
    first = dir + "/first.png";
    second = dir + "/second.png";
    // An image's bounds run from its first to its last pixel centre, so 41 by 21 pixels measure 40
    // by 20 units, and the second picture 40 by 30.
    WritePng(first, 41, 21, 200);
    WritePng(second, 41, 31, 100);  // ten pixels taller
    window->AddRenderer(renderer);
    window->SetSize(300, 300);
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(20, 15, 0);
    camera->SetPosition(20, 15, 200);
    camera->SetViewUp(0, 1, 0);
    camera->ParallelProjectionOn();
    // In parallel projection the scale is half the view's height: 80 units fill 300 pixels, or
    // 3.75 pixels per unit. Both pictures therefore fit in the window.
    camera->SetParallelScale(40);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Turns a world point into the nearest whole window pixel, the form in which the tests pass
  // positions to Pick.
  void Display(double x, double y, double z, int& px, int& py) {
    double d[3];
    vtkInteractorObserver::ComputeWorldToDisplay(renderer, x, y, z, d);
    px = static_cast<int>(std::lround(d[0]));
    py = static_cast<int>(std::lround(d[1]));
  }

  std::string dir, first, second;
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
};

TEST_F(ImageButtonTest, ScaleChangesTheCurrentSizeOnly) {
  ImageButtonObject button;
  // Starting from -1 shows that the call really writes zeros when no image is loaded, rather than
  // leaving the arguments alone.
  double w = -1, h = -1;
  button.GetImageSize(1, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  button.SetFirstImage(first);
  button.SetSecondImage(second);
  double loadedW, loadedH;
  button.GetLoadedImageSize(0, loadedW, loadedH);
  EXPECT_DOUBLE_EQ(loadedW, 40);  // the image's bounds, one unit per pixel step
  EXPECT_DOUBLE_EQ(loadedH, 20);
  button.SetScale(0.05, 0.05, 0.05);
  for (int index : {0, 1}) {
    button.GetImageSize(index, w, h);
    button.GetLoadedImageSize(index, loadedW, loadedH);
    // The first picture becomes 2 by 1 units and the second 2 by 1.5, while the loaded sizes stay
    // as they were.
    EXPECT_NEAR(w, 0.05 * loadedW, 1e-12) << index;
    EXPECT_NEAR(h, 0.05 * loadedH, 1e-12) << index;
  }
  button.GetLoadedImageSize(1, loadedW, loadedH);
  EXPECT_DOUBLE_EQ(loadedH, 30);
  // An index beyond the two pictures also yields zero sizes.
  button.GetImageSize(5, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(ImageButtonTest, PickFindsOnlyTheShownImage) {
  ImageButtonObject button;
  EXPECT_EQ(button.Pick(150, 150), 0);  // no renderer yet
  button.SetFirstImage(first);
  button.SetSecondImage(second);
  button.AddToRenderer(renderer);
  button.SetPosition(0, 0, 0);
  button.FaceCamera();
  window->Render();
  // Above the first image's top but inside the taller second one.
  int x, y;
  // With the corners at the origin, y = 25 lies above the first picture's top at 20 and below the
  // second's at 30, so a hit here can only come from the second.
  Display(20, 25, 0, x, y);
  EXPECT_EQ(button.Pick(x, y), 0);
  button.ShowSecondImage();
  EXPECT_TRUE(button.IsSecondImageShown());
  EXPECT_NE(button.Pick(x, y), 0);
  // Inside both: the first one is hidden now, the second shown.
  Display(20, 10, 0, x, y);
  EXPECT_NE(button.Pick(x, y), 0);
  button.SetVisible(false);
  EXPECT_EQ(button.Pick(x, y), 0);
}

TEST_F(ImageButtonTest, VisibilityAndFacing) {
  ImageButtonObject button;
  button.SetFirstImage(first);
  button.SetSecondImage(second);
  button.AddToRenderer(renderer);
  EXPECT_TRUE(button.GetImageActor(0)->GetVisibility());
  EXPECT_FALSE(button.GetImageActor(1)->GetVisibility());
  button.ShowSecondImage();
  // Making the button visible also goes back to the first picture, even though the second was
  // showing just before.
  button.SetVisible(true);
  EXPECT_TRUE(button.GetImageActor(0)->GetVisibility());
  EXPECT_FALSE(button.IsSecondImageShown());

  // Both hidden: facing the camera changes nothing.
  button.SetVisible(false);
  button.SetPosition(3, 4, 5);
  // The matrices are copied because the transform may update its own matrix in place; a kept
  // pointer would then compare equal to itself.
  vtkNew<vtkMatrix4x4> before0, before1;
  before0->DeepCopy(button.GetImageTransform(0)->GetMatrix());
  before1->DeepCopy(button.GetImageTransform(1)->GetMatrix());
  button.FaceCamera();
  EXPECT_TRUE(SameMatrix(before0, button.GetImageTransform(0)->GetMatrix()));
  EXPECT_TRUE(SameMatrix(before1, button.GetImageTransform(1)->GetMatrix()));

  // Mode 1: the tops of the two pictures line up at the anchor's level
  // plus the first picture's height.
  button.SetVisible(true);
  button.SetFaceMode(1);
  button.FaceCamera();
  // Bounds come as x min, x max, y min, y max, z min, z max, so index 2 is a picture's bottom and
  // index 3 its top.
  double b0[6], b1[6];
  button.GetImageActor(0)->GetBounds(b0);
  button.GetImageActor(1)->GetBounds(b1);
  EXPECT_NEAR(b0[3], b1[3], 1e-9);
  EXPECT_NEAR(b0[2], 4.0, 1e-9);
  EXPECT_NEAR(b0[0], 3.0, 1e-9);
  // The shared top is 4 + 20 = 24, and the second picture, 30 high, reaches down to 24 - 30 = -6.
  EXPECT_NEAR(b1[2], -6.0, 1e-9);
  // Mode 0: both corners at the anchor.
  button.SetFaceMode(0);
  button.FaceCamera();
  button.GetImageActor(1)->GetBounds(b1);
  EXPECT_NEAR(b1[2], 4.0, 1e-9);
}

TEST_F(ImageButtonTest, UnreadableImageHasNoSizeAndCallsBeforeLoadingAreSafe) {
  ImageButtonObject button;
  button.SetScale(0.05, 0.05, 0.05);
  button.ShowFirstImage();
  button.ShowSecondImage();
  button.SetVisible(true);
  button.AddToRenderer(renderer);
  button.FaceCamera();
  EXPECT_FALSE(button.IsSecondImageShown());
  EXPECT_EQ(button.Pick(10, 10), 0);
  // The temporary stream closes at the end of this statement, so the bad file is complete on disk
  // before it is loaded.
  std::ofstream(dir + "/broken.png") << "not a png";
  // The capture spans both loads, and a warning from either one satisfies the check on the log.
  testing::internal::CaptureStdout();
  button.SetFirstImage(dir + "/broken.png");
  button.SetSecondImage(dir + "/missing.png");
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[WARNING]"), std::string::npos) << log;
  double w = -1, h = -1;
  button.GetImageSize(0, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // No expectation follows these calls: the test passes if scaling, facing and rendering get
  // through without a usable image.
  button.SetScale(2, 2, 2);
  button.FaceCamera();
  window->Render();
}

}  // namespace

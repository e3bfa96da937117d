// The IPR label under a display, with fixture pictures of known size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkImageMapper.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include "attachment/IprObject.h"
#include "tests/support/BlockScene.h"

namespace {

// Checks where the parts of an IPR label land on the display, which picks hit them, and what is
// shown, shared and removed. WritePng makes flat pictures of known size, SetUp puts them in the
// folder the label reads, and Make builds a label and runs InitActors before a test touches its
// actors. Expected positions come from projecting the label point and the anchor and then shifting
// by half a picture's extent, so the literals 59, 29, 15 and 9 depend on the sizes written in
// SetUp.
void WritePng(const std::string& path, int w, int h) {
  vtkNew<vtkImageData> image;
  image->SetDimensions(w, h, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
  auto* bytes = static_cast<unsigned char*>(image->GetScalarPointer());
  // Covers four components per pixel, 60 * 30 * 4 = 7200 bytes for the background. AllocateScalars
  // leaves the memory uninitialised, so without this loop the pictures would hold arbitrary
  // values.
  for (int i = 0; i < w * h * 4; ++i) bytes[i] = 200;
  vtkNew<vtkPNGWriter> writer;
  writer->SetFileName(path.c_str());
  writer->SetInputData(image);
  writer->Write();
}

class IprLabelTest : public ::testing::Test {
 protected:
  IprLabelTest() : scene("iprlabel") {}

  void SetUp() override {
    // Keep the trailing slash: file names are appended by plain concatenation.
    images = scene.folder + "../program/";
    std::filesystem::create_directories(images + "images/toothid");
    WritePng(images + "images/toothid/ipr.png", 60, 30);
    WritePng(images + "images/toothid/upTriangle.png", 16, 10);
    WritePng(images + "images/toothid/lowerTriangle.png", 16, 10);
    WritePng(images + "images/toothid/green.png", 32, 32);
    WritePng(images + "images/toothid/red.png", 32, 32);
    scene.LookAt(CVector3d(0, 0, 0), CVector3d(0, 0, 1), CVector3d(0, 1, 0), 40.0);
  }

  // The caller owns the label, and its actors leave the renderer when the pointer goes out of
  // scope, which DestructionRemovesEveryPart relies on.
  std::unique_ptr<IprObject> Make(ToothID id, const CVector3d& anchor) {
    auto label = std::make_unique<IprObject>(scene.Renderer(), images, id, 0.3f, anchor);
    label->InitActors();
    return label;
  }

  CVector3d Display(const CVector3d& w) {
    // Renders first so that the projection uses the camera as it is now, since a test may have
    // just moved it.
    scene.window->Render();
    return IprObject::WorldToDisplay(w, scene.Renderer());
  }

  // Labels are locals of the tests, so they are destroyed before this scene and the renderer they
  // were given.
  molvra::test::BlockScene scene;
  std::string images;
};

TEST_F(IprLabelTest, DefaultPlacementFollowsTheToothAngleAndJaw) {
  const CVector3d anchor(1, 2, 3);
  struct Row {
    ToothID id;
    CVector3d offset;
  };
  // With the anchor at (1, 2, 3), tooth 8 expects its label at (1, -8, 13) and tooth 32 at (-9, 2,
  // -7): the jaw flips the sign of Z and the tooth's place on the arch turns the offset within XY.
  for (const Row& row : {Row{8, CVector3d(0, -10, 10)}, Row{32, CVector3d(-10, 0, -10)}}) {
    auto label = Make(row.id, anchor);
    const CVector3d d = label->GetLabelPoint() - (anchor + row.offset);
    EXPECT_LT(d.Length(), 1e-5) << row.id;
    EXPECT_EQ(label->GetAnchorPoint(), anchor);
  }
}

TEST_F(IprLabelTest, ImageSizesAreExtentMaxima) {
  auto label = Make(8, CVector3d());
  // A VTK extent counts from 0, so a picture 60 pixels wide has the maximum 59.
  EXPECT_EQ(label->GetBackgroundSize()[0], 59);
  EXPECT_EQ(label->GetBackgroundSize()[1], 29);
  EXPECT_EQ(label->GetUpTriangleSize()[0], 15);
  EXPECT_EQ(label->GetLowerTriangleSize()[1], 9);
  // The button does not follow its file: the pictures are 32 x 32, yet the size is that of a 20 x
  // 20 image.
  EXPECT_EQ(label->GetStateButtonSize()[0], 19);
  EXPECT_EQ(label->GetStateButtonSize()[1], 19);
}

TEST_F(IprLabelTest, MissingPicturesGiveZeroSizes) {
  // Nothing creates this folder, so no picture can be read. InitActors still has to finish, with
  // sizes of 0.
  IprObject label(scene.Renderer(), scene.folder + "nowhere/", 8, 0.3f, CVector3d());
  label.InitActors();
  EXPECT_EQ(label.GetBackgroundSize()[0], 0);
  EXPECT_EQ(label.GetStateButtonSize()[1], 0);
}

TEST_F(IprLabelTest, PartsArePlacedFromTheProjectionsAfterACameraChange) {
  auto label = Make(8, CVector3d());
  label->SetPosition(CVector3d(5, -3, 0), CVector3d(-8, 12, 4));
  scene.Renderer()->GetActiveCamera()->Azimuth(20);
  scene.Renderer()->GetActiveCamera()->Zoom(1.3);
  scene.window->Render();
  // The camera moved after SetPosition, so the parts still stand where the old projection put them
  // until this call.
  label->UpdatePosition();
  const CVector3d d = Display(label->GetLabelPoint());
  const CVector3d a = Display(label->GetAnchorPoint());
  double box[4];
  // The text size depends on the font, so it is measured rather than written as a literal. The box
  // is ordered xmin, xmax, ymin, ymax.
  label->GetTextActor()->GetBoundingBox(scene.Renderer(), box);
  const double tw = box[1] - box[0], th = box[3] - box[2];
  EXPECT_GT(tw, 0);
  auto near = [](const double* p, double x, double y) {
    // Half a pixel of slack allows for positions rounded to whole pixels.
    return std::fabs(p[0] - x) <= 0.5 && std::fabs(p[1] - y) <= 0.5;
  };
  EXPECT_TRUE(near(label->GetTextActor()->GetPosition(), d[0] - tw / 2, d[1] - 0.6 * th));
  EXPECT_TRUE(near(label->GetBackgroundActor()->GetPosition(), d[0] - 59 / 2.0, d[1] - 29 / 2.0));
  // Relative to the label point, the lower triangle runs from -9.5 to -0.5 in height and the upper
  // one from 0.5 to 9.5. This leaves one pixel between them and 5 to the background's edges at
  // -14.5 and 14.5.
  EXPECT_TRUE(near(label->GetLowerTriangleActor()->GetPosition(), d[0] - 15 / 2.0, d[1] + 5 - 29 / 2.0));
  EXPECT_TRUE(near(label->GetUpTriangleActor()->GetPosition(), d[0] - 15 / 2.0 - 1, d[1] - 9 - 5 + 29 / 2.0));
  // The button is centred on the anchor's projection, unlike the other parts, which follow the
  // label point.
  EXPECT_TRUE(near(label->GetStateButtonActor()->GetPosition(), a[0] - 19 / 2.0, a[1] - 19 / 2.0));
}

TEST_F(IprLabelTest, TrianglePicksCountEdgesAndLetTheLowerOneWin) {
  auto label = Make(8, CVector3d());
  label->SetVisible(true);
  // GetPosition returns a pointer into the actor, so up would follow a later move. Only the lower
  // triangle is moved below, which keeps up valid as a reference.
  const double* up = label->GetUpTriangleActor()->GetPosition();
  bool isUp = false;
  // The middle of the base edge of the up triangle.
  ASSERT_TRUE(label->PickPoint(CVector3d(up[0] + 7.5, up[1], 1), isUp));
  EXPECT_TRUE(isUp);
  const double* low = label->GetLowerTriangleActor()->GetPosition();
  ASSERT_TRUE(label->PickPoint(CVector3d(low[0] + 7.5, low[1] + 5, 1), isUp));
  EXPECT_FALSE(isUp);
  EXPECT_FALSE(label->PickPoint(CVector3d(up[0] - 30, up[1] - 30, 1), isUp));
  // Overlapping triangles: the lower one is tested last and wins.
  label->GetLowerTriangleActor()->SetPosition(up[0], up[1]);
  // Preset to the opposite answer, so that a false afterwards proves the pick wrote it.
  isUp = true;
  ASSERT_TRUE(label->PickPoint(CVector3d(up[0] + 7.5, up[1] + 4, 1), isUp));
  EXPECT_FALSE(isUp);
  label->SetVisible(false);
  // The same point hit a moment ago, so the miss comes from the visibility alone.
  EXPECT_FALSE(label->PickPoint(CVector3d(up[0] + 7.5, up[1] + 4, 1), isUp));
}

TEST_F(IprLabelTest, GreenAndRedHitsAreExclusiveAndNeverOnAHiddenButton) {
  auto label = Make(8, CVector3d());
  label->SetVisible(true);
  const double* p = label->GetStateButtonActor()->GetPosition();
  // The corner may be fractional; rounding up and adding 5 gives a whole pixel well inside the 20
  // pixel button.
  const int x = static_cast<int>(std::ceil(p[0])) + 5, y = static_cast<int>(std::ceil(p[1])) + 5;
  EXPECT_TRUE(label->IsPickedGreenLabel(x, y));
  EXPECT_FALSE(label->IsPickedRedLabel(x, y));
  // The state changes at an unchanged pixel, so the same click goes from green to red.
  label->SetRedState(true);
  EXPECT_TRUE(label->IsPickedRedLabel(x, y));
  EXPECT_FALSE(label->IsPickedGreenLabel(x, y));
  EXPECT_EQ(label->GetStateButtonSize()[0], 19);
  label->SetPointVisible(false);
  EXPECT_FALSE(label->IsPickedRedLabel(x, y));
  EXPECT_FALSE(label->IsPickedGreenLabel(x, y));
}

TEST_F(IprLabelTest, ValueShowsOneDecimalOfTheMagnitudeAndKeepsTheFloat) {
  auto label = Make(8, CVector3d());
  label->SetIprValue(-0.34);
  EXPECT_STREQ(label->GetTextActor()->GetInput(), "0.3");
  // The value is held as a float. -0.34f widened to double differs from -0.34, hence the cast in
  // an exact comparison.
  EXPECT_EQ(label->GetIprValue(), static_cast<double>(-0.34f));
}

TEST_F(IprLabelTest, LabelVisibleOnAHiddenLabelShowsBackgroundAndTrianglesOnly) {
  auto label = Make(8, CVector3d());
  label->SetVisible(false);
  // The order matters: hiding the label first turns everything off, and this call brings back
  // three parts without the text, line or button.
  label->SetLabelVisible(true);
  EXPECT_TRUE(label->GetBackgroundActor()->GetVisibility());
  EXPECT_TRUE(label->GetUpTriangleActor()->GetVisibility());
  EXPECT_TRUE(label->GetLowerTriangleActor()->GetVisibility());
  EXPECT_FALSE(label->GetTextActor()->GetVisibility());
  EXPECT_FALSE(label->GetLineActor()->GetVisibility());
  EXPECT_FALSE(label->GetStateButtonActor()->GetVisibility());
  EXPECT_TRUE(label->IsLabelVisible());
}

TEST_F(IprLabelTest, SubPortCopiesShareMappersAndArePlacedThroughTheirViewport) {
  auto label = Make(8, CVector3d());
  vtkNew<vtkRenderer> port;
  port->SetViewport(0.5, 0.0, 1.0, 0.5);
  port->SetActiveCamera(scene.Renderer()->GetActiveCamera());
  scene.window->AddRenderer(port);
  // Rendered with the port in place before AddToSubPort, which positions the copies from the
  // port's own projection.
  scene.window->Render();
  label->AddToSubPort(0, port);
  ASSERT_TRUE(label->GetSubPortTextActor(0));
  EXPECT_EQ(label->GetSubPortTextActor(0)->GetTextProperty(), label->GetTextActor()->GetTextProperty());
  // With a shared mapper, a change to the main picture also shows in the copy, while each actor
  // keeps its own position.
  EXPECT_EQ(label->GetSubPortImageActor1(0)->GetMapper(), label->GetBackgroundActor()->GetMapper());
  EXPECT_EQ(label->GetSubPortImageActor2(0)->GetMapper(), label->GetUpTriangleActor()->GetMapper());
  EXPECT_EQ(label->GetSubPortImageActor3(0)->GetMapper(), label->GetLowerTriangleActor()->GetMapper());
  EXPECT_EQ(label->GetSubPortPointActor(0)->GetMapper(), label->GetStateButtonActor()->GetMapper());
  const CVector3d d = IprObject::WorldToDisplay(label->GetLabelPoint(), port);
  const double* b = label->GetSubPortImageActor1(0)->GetPosition();
  EXPECT_NEAR(b[0], d[0] - 59 / 2.0, 0.5);
  EXPECT_NEAR(b[1], d[1] - 29 / 2.0, 0.5);
  // The port lies in the right half, so its projection differs from the main one.
  EXPECT_GT(std::fabs(b[0] - label->GetBackgroundActor()->GetPosition()[0]), 10);
  // Index 1 gets neither text nor button, although the renderer passed is the same valid one.
  label->AddToSubPort(1, port);
  EXPECT_FALSE(label->GetSubPortTextActor(1));
  EXPECT_FALSE(label->GetSubPortPointActor(1));
  // The window belongs to the fixture and holds a reference to the port, so the port is taken out
  // before the test ends.
  scene.window->RemoveRenderer(port);
}

TEST_F(IprLabelTest, DestructionRemovesEveryPart) {
  const int before = scene.Renderer()->GetViewProps()->GetNumberOfItems();
  {
    auto label = Make(8, CVector3d());
    // Six parts: text, background, two triangles, line and state button. Counting from before
    // keeps the scene's own props out of it.
    EXPECT_EQ(scene.Renderer()->GetViewProps()->GetNumberOfItems(), before + 6);
  }
  EXPECT_EQ(scene.Renderer()->GetViewProps()->GetNumberOfItems(), before);
}

// The value text uses the installed CJK font found through fontconfig, never
// a font file relative to the folder the program starts from.
TEST_F(IprLabelTest, TextUsesTheInstalledFontFile) {
  auto label = Make(8, CVector3d());
  vtkTextProperty* property = label->GetTextActor()->GetTextProperty();
  const std::string& font = IprObject::LabelFontFile();
  ASSERT_FALSE(font.empty()) << "fonts-wqy-microhei is installed by the setup";
  // VTK uses the font file name only with this family, so the family and the path are both
  // checked.
  EXPECT_EQ(property->GetFontFamily(), VTK_FONT_FILE);
  EXPECT_EQ(std::string(property->GetFontFile()), font);
  EXPECT_TRUE(std::filesystem::path(font).is_absolute());
  EXPECT_NE(font.find("wqy"), std::string::npos);
  EXPECT_EQ(property->GetFontSize(), 25);
  EXPECT_TRUE(property->GetBold());
}

}  // namespace

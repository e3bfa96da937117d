/*
 * Checks the grid that GridFB lays over the main view: its line spacing, its label and its life
 * between opening and closing. The spacing is chosen from the visible width when the block opens
 * and again at each handled wheel step, so a test sets the width first and then opens the block or
 * sends the step. The line positions are read back from the actors, and the last test counts
 * coloured pixels in a real rendering.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkRenderer.h>

#include "arch/GridFB.h"
#include "tests/support/BlockScene.h"

using namespace molvra::test;

namespace {

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override { m_grid = m_scene.Register(new GridFB); }
  // The main view showing `width` millimetres across the 640 x 480 window.
  void ShowWidth(double width) {
    vtkCamera* camera = m_scene.view.GetRenderer()->GetActiveCamera();
    camera->ParallelProjectionOn();
    // The parallel scale is half the visible height: 50 across gives 25 for half the width and 25
    // * 480 / 640 = 18.75.
    camera->SetParallelScale(width / 2 * 480.0 / 640.0);
  }
  BlockScene m_scene{"grid"};
  GridFB* m_grid = nullptr;
};

// Needs the lines in ascending order, one step apart, reaching at least `reach` to both sides,
// with one line at exactly 0. For a width of 50 the reach is 27.5, so with a step of 1 the first
// line must lie at -28 or further out.
void ExpectEvenLines(const std::vector<double>& lines, double step, double reach) {
  ASSERT_GE(lines.size(), 2u);
  for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_NEAR(lines[i] - lines[i - 1], step, 1e-9) << i;
  EXPECT_LE(lines.front(), -reach);
  EXPECT_GE(lines.back(), reach);
  EXPECT_NE(std::find(lines.begin(), lines.end(), 0.0), lines.end());
}

TEST_F(GridTest, TheFineSpacingFollowsTheVisibleWidthAndTheCoarseLinesAreTenTimesWider) {
  const struct {
    double width;
    const char* label;
    double fine;
  } rows[] = {{50.0, "1.0mm", 1.0}, {20.0, "0.1mm", 0.1}, {400.0, "10.0mm", 10.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    ShowWidth(row.width);
    m_scene.manager.OpenFunctionBlcok(FB_GRID);
    EXPECT_EQ(m_grid->GetScaleText(), row.label);
    std::vector<double> xs, ys;
    GridFB::GetGridLines(m_grid->GetMinorGrid(), xs, ys);
    // The factor 1.1 asks for lines a tenth beyond the window's edge; the height below is 0.75 of
    // the width, from 480 / 640.
    ExpectEvenLines(xs, row.fine, 1.1 * row.width / 2);
    ExpectEvenLines(ys, row.fine, 1.1 * row.width * 0.75 / 2);
    GridFB::GetGridLines(m_grid->GetMajorGrid(), xs, ys);
    ExpectEvenLines(xs, 10 * row.fine, 1.1 * row.width / 2);
    EXPECT_TRUE(m_grid->GetMinorGrid()->GetVisibility());
    EXPECT_TRUE(m_grid->GetScaleLabel()->GetVisibility());
    m_scene.manager.CloseFunctionBlock(FB_GRID);
    // Closing only hides the actors; they can still be asked for their state.
    EXPECT_FALSE(m_grid->GetMinorGrid()->GetVisibility());
    EXPECT_FALSE(m_grid->GetScaleLabel()->GetVisibility());
  }
}

// A long zoom-out widens the fine step instead of drawing ever more lines:
// at most 2,000 per direction, evenly spaced, the label naming the step.
TEST_F(GridTest, AFarZoomOutKeepsTheLinesBelowTwoThousandPerDirection) {
  // A step of 10 would need 25,000 lines for a width of 250,000. With 1,000 a reach of 1.1 times
  // the width takes about 275, and the coarse step stays ten times the fine one.
  const struct {
    double width;
    double fine;
    const char* label;
  } rows[] = {{2000.0, 10.0, "10.0mm"}, {250000.0, 1000.0, "1000.0mm"}, {3e7, 100000.0, "100000.0mm"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    ShowWidth(row.width);
    m_scene.manager.OpenFunctionBlcok(FB_GRID);
    ASSERT_NE(m_grid->GetMinorGrid(), nullptr);
    std::vector<double> xs, ys;
    GridFB::GetGridLines(m_grid->GetMinorGrid(), xs, ys);
    EXPECT_LE(xs.size(), 2000u);
    EXPECT_LE(ys.size(), 2000u);
    ExpectEvenLines(xs, row.fine, 1.1 * row.width / 2);
    EXPECT_EQ(m_grid->GetScaleText(), row.label);
    GridFB::GetGridLines(m_grid->GetMajorGrid(), xs, ys);
    ExpectEvenLines(xs, 10 * row.fine, 1.1 * row.width / 2);
    m_scene.manager.CloseFunctionBlock(FB_GRID);
  }
}

TEST_F(GridTest, EachWheelStepRebuildsTheGridForTheNewZoom) {
  ShowWidth(50.0);
  m_scene.manager.OpenFunctionBlcok(FB_GRID);
  // The smart pointer keeps the old actor alive after its removal, so the new one cannot have the
  // same address.
  vtkSmartPointer<vtkActor> before = m_grid->GetMinorGrid();
  ShowWidth(20.0);
  EXPECT_TRUE(m_grid->MouseWheelRolling(true));
  EXPECT_NE(m_grid->GetMinorGrid(), before);
  EXPECT_FALSE(m_scene.view.GetGridScaleRenderer()->HasViewProp(before));
  EXPECT_EQ(m_grid->GetScaleText(), "0.1mm");
}

TEST_F(GridTest, TooCloseAtOpeningNoGridIsBuiltAndWheelStepsAreNotHandledUntilReopened) {
  ShowWidth(0.5);
  m_scene.manager.OpenFunctionBlcok(FB_GRID);
  EXPECT_EQ(m_grid->GetMinorGrid(), nullptr);
  // The label for the case without a grid has no decimal, unlike the "1.0mm" of a real step.
  EXPECT_EQ(m_grid->GetScaleText(), "1mm");
  EXPECT_EQ(m_grid->GetScaleLabel()->GetScale()[0], 1.0);
  ShowWidth(50.0);
  // The width would now allow a grid, but without one from the opening the wheel step is refused
  // and builds nothing.
  EXPECT_FALSE(m_grid->MouseWheelRolling(true));
  EXPECT_EQ(m_grid->GetMinorGrid(), nullptr);
  m_scene.manager.CloseFunctionBlock(FB_GRID);
  m_scene.manager.OpenFunctionBlcok(FB_GRID);
  EXPECT_NE(m_grid->GetMinorGrid(), nullptr);
  EXPECT_TRUE(m_grid->MouseWheelRolling(true));
  // Closed, the wheel is not the grid's.
  m_scene.manager.CloseFunctionBlock(FB_GRID);
  EXPECT_FALSE(m_grid->MouseWheelRolling(true));
}

TEST_F(GridTest, ScreenshotOfTheGridWithItsScaleLabel) {
  ShowWidth(50.0);
  m_scene.manager.OpenFunctionBlcok(FB_GRID);
  // At 50 across, one step of 1 covers 640 / 50 = 12.8 pixels.
  const std::string path = m_scene.Screenshot("grid_50mm");
  vtkNew<vtkPNGReader> png;
  png->SetFileName(path.c_str());
  png->Update();
  vtkImageData* image = png->GetOutput();
  int cyanish = 0, reddish = 0, dark = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      // Compares channels with each other instead of with fixed colours, so blended line edges
      // still count.
      if (p[2] > p[0] + 40 && p[1] > p[0] + 40) ++cyanish;
      if (p[0] > p[1] + 60 && p[0] > p[2] + 60) ++reddish;
      if (p[0] + p[1] + p[2] < 200) ++dark;
    }
  // Fine lines every 12.8 pixels over the whole window, coarse ones and the label in red.
  EXPECT_GT(cyanish, 640 * 480 / 20);
  EXPECT_GT(reddish, 2000);
  EXPECT_LT(dark, 100);  // the lines keep their colours in both directions
}

}  // namespace

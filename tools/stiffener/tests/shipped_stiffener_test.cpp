#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <vtkCleanPolyData.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>

#include "core/MolvraData.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

// This test program sits beside the program, so the bar it reads is the one
// the print export reads: a closed solid whose length runs along x from 0 to
// 1 and whose foot stands on z = 0.
TEST(ShippedStiffenerTest, TheBarBesideTheProgramIsAClosedUnitBarOnItsFoot) {
  MolvraData data;
  const std::string file = data.GetExePath(false) + "res/stiffener.stl";
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
  auto reader = vtkSmartPointer<vtkSTLReader>::New();
  reader->SetFileName(file.c_str());
  reader->Update();
  auto merged = vtkSmartPointer<vtkCleanPolyData>::New();
  merged->SetInputConnection(reader->GetOutputPort());
  merged->Update();
  vtkPolyData* bar = merged->GetOutput();
  ASSERT_GE(bar->GetNumberOfCells(), 12);
  EXPECT_EQ(molvra::test::CountBoundaryEdges(bar), 0);
  EXPECT_TRUE(molvra::test::IsOrientedManifold(bar));
  double bounds[6];
  bar->GetBounds(bounds);
  EXPECT_NEAR(bounds[0], 0.0, 1e-6);
  EXPECT_NEAR(bounds[1], 1.0, 1e-6);
  EXPECT_NEAR(bounds[4], 0.0, 1e-6);
  EXPECT_GT(bounds[5], 0.0);
  EXPECT_LT(bounds[2], 0.0);
  EXPECT_GT(bounds[3], 0.0);
}

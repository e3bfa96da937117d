// The written print models read back from disk and checked with CGAL, apart
// from the exporter's own code, and one of them rendered from its STL.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include <QDate>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkWindowToImageFilter.h>

#include "anatomy/GingivaObject.h"
#include "core/MolvraData.h"
#include "plan/PrintModelFB.h"
#include "plan/PrintTagObject.h"
#include "plan/tests/PlanOutputFixture.h"
#include "plan/tests/StlReadBack.h"
#include "tests/support/ClosedShells.h"
#include "tests/support/TestOutput.h"

namespace {

namespace fs = std::filesystem;
using molvra::test::CheckShells;
using molvra::test::ShellReport;
using molvra::test::StlTriangle;

class PrintModelShellsTest : public PlanOutputTest {
 protected:
  void SetUp() override {
    PlanOutputTest::SetUp();
    print = scene.Register(new PrintModelFB);
    print->InitFunctionBlock();
    print->OpenFunctionBlock();
    scene.data.SetPatientNameAcronym("ABC");
    scene.data.SetCaseAliasId("123456");
    scene.data.SetNumberOfCaseDesigns(2);
    Make(kUpperArch, "p", 8, 1.0);
    Make(kLowerArch, "p", 24, 1.0);
    scene.manager.OpenFunctionBlcok(FB_GINGIVA);
    dir = molvra::test::MakeTempDir("print_shells");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Folder() const {
    return dir + "/" + QDate::currentDate().toString("yyMMdd").toStdString() + "ABC123456-2";
  }
  void PlaceTags() {
    PrintTagObject* tags = scene.data.GetPrintTagObject();
    double p[3];
    scene.data.GetGingivaObject(kUpperArch)->GetBaseLinePolyData()->GetPoint(5, p);
    tags->SetGingivaTag(kUpperArch, CVector3d(p[0], p[1], p[2]));
    mouth->GetToothObject(8)->GetCrownPolyData()->GetPoint(0, p);
    tags->SetToothTag(8, CVector3d(p[0], p[1], p[2]));
  }

  PrintModelFB* print = nullptr;
  std::string dir;
};

// Every shell of every written model, solid gum, shelled gum and shelled gum
// with either stiffener (the bar shipped beside the program), with the tags
// on the upper jaw: closed, manifold, and free of self-intersection. A
// shelled row writes the shell itself: no gum falls back to the solid one.
// The undercut fill, with the option on, is a closed piece of its own.
TEST_F(PrintModelShellsTest, EveryShellOfAWrittenModelIsClosed) {
  const struct {
    const char* what;
    bool shell;
    bool stiffener;
    int kind;
    bool undercut;
  } rows[] = {{"solid gum", false, false, 0, false},
              {"shelled gum", true, false, 0, false},
              {"shelled gum, stiffener across the back", true, true, 0, false},
              {"shelled gum, stiffener across the premolars", true, true, 1, false},
              {"solid gum, undercut fill", false, false, 0, true},
              {"shelled gum, undercut fill", true, false, 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PlaceTags();
    print->SetIsShellGingiva(row.shell, 2.0);
    print->SetIsAddStiffener(row.stiffener, row.kind);
    print->SetIsHaveUndercut(row.undercut);
    print->SetUpperPrintStep(1, 2);
    print->SetLowerPrintStep(1, 1);
    ::testing::internal::CaptureStdout();
    const bool exported = print->ExportPrintModel(dir);
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(exported);
    if (row.shell) EXPECT_EQ(log.find("cannot be shelled"), std::string::npos) << log;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      SCOPED_TRACE(entry.path().filename().string());
      const std::vector<StlTriangle> model = molvra::test::ReadBinaryStl(entry.path().string());
      ASSERT_GT(model.size(), 1000u);
      const ShellReport report = CheckShells(model);
      ++files;
      EXPECT_GT(report.shells, 1);  // teeth and gum at least
      EXPECT_EQ(report.notManifold, 0);
      EXPECT_EQ(report.open, 0);
      EXPECT_EQ(report.selfIntersecting, 0);
    }
    EXPECT_EQ(files, 3);
  }
}

// The shelled upper model with its tags, read from its STL and drawn from
// above: it fills a good part of the picture in the model's colour, and the
// background shows around it.
TEST_F(PrintModelShellsTest, AnExportedModelRenderedFromItsStl) {
  PlaceTags();
  print->SetIsShellGingiva(true, 2.0);
  print->SetUpperPrintStep(1, 1);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  vtkNew<vtkSTLReader> reader;
  reader->SetFileName((Folder() + "/ABC123456-2-U01.stl").c_str());
  reader->Update();
  ASSERT_GT(reader->GetOutput()->GetNumberOfCells(), 1000);

  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(reader->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0.9, 0.8, 0.6);
  vtkNew<vtkRenderer> renderer;
  renderer->AddActor(actor);
  renderer->SetBackground(0.1, 0.1, 0.3);
  // Laid on the base plane: +z is the occlusal side, seen from above.
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition(0, 0, 1);
  camera->SetViewUp(0, 1, 0);
  renderer->ResetCamera();
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(640, 480);
  window->AddRenderer(renderer);
  window->Render();

  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  grab->ReadFrontBufferOff();
  grab->Update();
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputConnection(grab->GetOutputPort());
  writer->SetFileName((molvra::test::OutputDir() + "/print_model_upper_shell.png").c_str());
  writer->Write();

  int dims[3];
  grab->GetOutput()->GetDimensions(dims);
  int model = 0, background = 0;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const auto* p = static_cast<unsigned char*>(grab->GetOutput()->GetScalarPointer(x, y, 0));
      if (p[2] > 60 && p[0] < 40 && p[1] < 40)
        ++background;
      else if (p[0] > p[2] + 20)
        ++model;  // lit, in the model's warm colour
    }
  const int total = dims[0] * dims[1];
  EXPECT_GT(model, total / 10);
  EXPECT_GT(background, total / 10);

  // Seen from below, the gum is hollow: a solid gum shows its flat base
  // everywhere, the shell only a band round the hollow, behind which the
  // inside of the gum's top lies deeper.
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition(0, 0, -1);
  camera->SetViewUp(0, 1, 0);
  camera->ParallelProjectionOn();
  renderer->ResetCamera();
  window->Render();
  vtkNew<vtkWindowToImageFilter> below;
  below->SetInput(window);
  below->ReadFrontBufferOff();
  below->Update();
  vtkNew<vtkPNGWriter> belowWriter;
  belowWriter->SetInputConnection(below->GetOutputPort());
  belowWriter->SetFileName((molvra::test::OutputDir() + "/print_model_upper_shell_below.png").c_str());
  belowWriter->Write();
  vtkNew<vtkWindowToImageFilter> depth;
  depth->SetInput(window);
  depth->ReadFrontBufferOff();
  depth->SetInputBufferTypeToZBuffer();
  depth->Update();
  std::vector<float> seen;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const float z = *static_cast<float*>(depth->GetOutput()->GetScalarPointer(x, y, 0));
      if (z < 1.0f) seen.push_back(z);
    }
  ASSERT_GT(seen.size(), static_cast<std::size_t>(total / 10));
  const auto [nearest, farthest] = std::minmax_element(seen.begin(), seen.end());
  const float base = *nearest, margin = 0.05f * (*farthest - *nearest);
  const auto deeper = std::count_if(seen.begin(), seen.end(), [&](float z) { return z > base + margin; });
  EXPECT_GT(deeper, static_cast<long>(seen.size() / 4)) << deeper << " of " << seen.size();
  EXPECT_LT(deeper, static_cast<long>(seen.size() * 9 / 10)) << "no band on the base";
}

}  // namespace

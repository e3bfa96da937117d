// The written print models read back from disk and checked with CGAL, apart
// from the exporter's own code, and one of them rendered from its STL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <array>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <QDate>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkTransformFilter.h>
#include <vtkWindowToImageFilter.h>

#include "anatomy/GingivaObject.h"
#include "anatomy/PonticTeethObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttatchmentList.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "core/Subject.h"
#include "korvel/CTextSolid.h"
#include "plan/AttachmentInfoForPrint.h"
#include "core/MolvraData.h"
#include "plan/PrintModelFB.h"
#include "plan/PrintTagObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "plan/tests/PlanOutputFixture.h"
#include "plan/tests/SlabGum.h"
#include "plan/tests/StlReadBack.h"
#include "tests/support/ClosedShells.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/BlockScene.h"
#include "tests/support/PonticJaws.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/TestOutput.h"
#include "tests/support/WindowPicture.h"

namespace {

// The tooth as its stage places it: the print mesh when it was made (the
// tooth mesh otherwise), moved by the tooth's transform.
vtkSmartPointer<vtkPolyData> PlacedPrintMesh(ToothObject* tooth) {
  tooth->PreparePrintModelData();
  vtkSmartPointer<vtkPolyData> mesh = tooth->GetPrintModelPolyData();
  if (!mesh || mesh->GetNumberOfCells() < tooth->GetCrownPolyData()->GetNumberOfCells())
    mesh = tooth->GetToothPolyData();
  vtkNew<vtkTransformFilter> placed;
  placed->SetInputData(mesh);
  placed->SetTransform(tooth->GetCoordinateSystem()->GetTransform());
  placed->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(placed->GetPolyDataOutput());
  return out;
}

namespace fs = std::filesystem;
namespace PMP = CGAL::Polygon_mesh_processing;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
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

  const vtkSmartPointer<vtkImageData> picture = molvra::test::SaveWindowPicture(window, "print_model_upper_shell.png");

  int dims[3];
  picture->GetDimensions(dims);
  int model = 0, background = 0;
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const auto* p = static_cast<unsigned char*>(picture->GetScalarPointer(x, y, 0));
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

// The print models of a dentition that looks like one, the sample cases'
// jaws: the upper model holds each of its fourteen crowns and the gum as
// closed shells, and its picture is saved from the front and above.
class PrintModelDentalTest : public PrintModelShellsTest {
 protected:
  void BuildCase() override {
    molvra::test::BuildDentalCase(scene.data, scene.folder, "case_dental", molvra::test::MakeDentition(200000));
  }
};

TEST_F(PrintModelDentalTest, TheUpperModelHoldsEveryCrownAndTheGum) {
  print->SetUpperPrintStep(1, 1);
  ASSERT_TRUE(print->ExportPrintModel(dir)) << print->GetLastFailure();
  const std::string path = Folder() + "/ABC123456-2-U01.stl";
  const ShellReport report = CheckShells(molvra::test::ReadBinaryStl(path));
  EXPECT_GE(report.shells, 15);
  EXPECT_EQ(report.open, 0);
  EXPECT_EQ(report.notManifold, 0);

  vtkNew<vtkSTLReader> reader;
  reader->SetFileName(path.c_str());
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(reader->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(0.9, 0.85, 0.75);
  vtkNew<vtkRenderer> renderer;
  renderer->AddActor(actor);
  renderer->SetBackground(0.25, 0.27, 0.3);
  // On its base plane, +z toward the crowns: seen from the front and above.
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition(0, 1, 1.0);
  camera->SetViewUp(0, 0, 1);
  renderer->ResetCamera();
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(800, 600);
  window->AddRenderer(renderer);
  window->Render();
  molvra::test::SaveWindowPicture(window, "print_model_sample_upper.png");
}

// The faces of a mesh's polygons, and the mesh given new ones.
std::vector<std::vector<vtkIdType>> FacesOf(vtkPolyData* mesh) {
  std::vector<std::vector<vtkIdType>> faces;
  mesh->GetPolys()->InitTraversal();
  vtkIdType n;
  const vtkIdType* ids;
  while (mesh->GetPolys()->GetNextCell(n, ids)) faces.emplace_back(ids, ids + n);
  return faces;
}
void SetFaces(vtkPolyData* mesh, const std::vector<std::vector<vtkIdType>>& faces) {
  vtkNew<vtkCellArray> cells;
  for (const auto& f : faces) cells->InsertNextCell(static_cast<vtkIdType>(f.size()), f.data());
  mesh->SetPolys(cells);
  mesh->Modified();
}

// Two crowns in contact, as a scan of teeth that touch gives them: the face
// of the second nearest the first is laid onto the first's nearest face, so
// that the two share three corners and three edges. In the model each is a
// closed solid of its own, and the export says the models are well made.
TEST_F(PrintModelShellsTest, CrownsInContactAreWrittenAsSolidsOfTheirOwn) {
  block->RecoveryStage(kUpperArch, 1, false);  // where the export puts them
  ToothObject* first = mouth->GetToothObject(3);
  ToothObject* second = mouth->GetToothObject(4);
  first->PreparePrintModelData();
  second->PreparePrintModelData();
  vtkPolyData* a = first->GetPrintModelPolyData();
  vtkPolyData* b = second->GetPrintModelPolyData();
  vtkTransform* toWorldA = first->GetCoordinateSystem()->GetTransform();
  vtkTransform* toWorldB = second->GetCoordinateSystem()->GetTransform();
  auto nearest = [](vtkPolyData* mesh, vtkTransform* toWorld, const double to[3]) {
    vtkIdType best = -1;
    double shortest = 1e300;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
      double p[3];
      toWorld->TransformPoint(mesh->GetPoint(i), p);
      const double d = vtkMath::Distance2BetweenPoints(p, to);
      if (d < shortest) shortest = d, best = i;
    }
    return best;
  };
  auto faceAt = [](vtkPolyData* mesh, vtkIdType point) {
    mesh->BuildLinks();
    vtkNew<vtkIdList> cells, corners;
    mesh->GetPointCells(point, cells);
    mesh->GetCellPoints(cells->GetId(0), corners);
    return std::array<vtkIdType, 3>{corners->GetId(0), corners->GetId(1), corners->GetId(2)};
  };
  double centreB[3];
  toWorldB->TransformPoint(b->GetCenter(), centreB);
  const vtkIdType nearA = nearest(a, toWorldA, centreB);
  double atA[3];
  toWorldA->TransformPoint(a->GetPoint(nearA), atA);
  const std::array<vtkIdType, 3> faceA = faceAt(a, nearA), faceB = faceAt(b, nearest(b, toWorldB, atA));
  for (int k = 0; k < 3; ++k) {
    double world[3], local[3];
    toWorldA->TransformPoint(a->GetPoint(faceA[k]), world);
    toWorldB->GetLinearInverse()->TransformPoint(world, local);
    b->GetPoints()->SetPoint(faceB[k], local);
  }
  b->Modified();

  print->SetUpperPrintStep(1, 1);
  print->SetLowerPrintStep(-1, -1);
  EXPECT_TRUE(print->ExportPrintModel(dir)) << print->GetLastFailure();
  const ShellReport report = CheckShells(molvra::test::ReadBinaryStl(Folder() + "/ABC123456-2-U01.stl"));
  EXPECT_EQ(report.notManifold, 0);
  EXPECT_EQ(report.open, 0);
}

// A model that is not closed is written, to be looked at, and named: the
// export fails.
TEST_F(PrintModelShellsTest, AModelThatIsNotClosedIsNamedAndTheExportFails) {
  ToothObject* tooth = mouth->GetToothObject(5);
  tooth->PreparePrintModelData();
  vtkPolyData* mesh = tooth->GetPrintModelPolyData();
  std::vector<std::vector<vtkIdType>> faces = FacesOf(mesh);
  ASSERT_EQ(faces.front().size(), 3u);
  faces.erase(faces.begin());
  SetFaces(mesh, faces);
  print->SetUpperPrintStep(1, 1);
  print->SetLowerPrintStep(1, 1);
  EXPECT_FALSE(print->ExportPrintModel(dir));
  EXPECT_NE(print->GetLastFailure().find("ABC123456-2-U01.stl is not a closed solid (3 open edges, 0 edges shared"),
            std::string::npos)
      << print->GetLastFailure();
  EXPECT_TRUE(fs::exists(Folder() + "/ABC123456-2-U01.stl"));
  EXPECT_TRUE(fs::exists(Folder() + "/ABC123456-2-L01.stl"));
}

// The gum block, whose undercut patch then gets the faults of a row each
// time the teeth move (the gum is made anew from them).
class DamagingGingivaFB : public GingivaFB {
 public:
  std::function<void(vtkPolyData*)> damage;
  void OnTeethMove(const std::vector<ToothID>& teeth) override {
    GingivaFB::OnTeethMove(teeth);
    if (!damage || !m_molvraData) return;
    for (ArchType jaw : {kUpperArch, kLowerArch})
      if (GingivaObject* gum = m_molvraData->GetGingivaObject(jaw))
        if (vtkSmartPointer<vtkPolyData> patch = gum->GetUndercutsPolyData())
          if (patch->GetNumberOfCells() > 1) damage(patch);
  }
};

class ProgressTexts : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_PROGRESS && payload) last = *static_cast<ProgressInfo*>(payload);
  }
  ProgressInfo last;
};

// The export of an upper stage with the undercut fill, on a gum whose
// undercut patch has faults.
class PrintModelUndercutTest : public PrintModelShellsTest {
 protected:
  GingivaFB* MakeGumBlock() override { return damaging = new DamagingGingivaFB; }
  void SetUp() override {
    PrintModelShellsTest::SetUp();
    print->AddObserver(&progress);
  }
  void TearDown() override {
    print->RemoveObserver(&progress);
    PrintModelShellsTest::TearDown();
  }
  // The triangles of the upper stage 1 model, exported with or without the
  // undercut fill; the export's answer in `exported`.
  std::vector<StlTriangle> Export(bool undercut, bool& exported) {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    print->SetIsHaveUndercut(undercut);
    print->SetUpperPrintStep(1, 1);
    print->SetLowerPrintStep(-1, -1);
    exported = print->ExportPrintModel(dir);
    return molvra::test::ReadBinaryStl(Folder() + "/ABC123456-2-U01.stl");
  }

  DamagingGingivaFB* damaging = nullptr;
  ProgressTexts progress;
};

// Polygons, repeated and reversed faces in the undercut patch are mended:
// the fill is in the model as a closed piece of its own.
TEST_F(PrintModelUndercutTest, AnUndercutPatchWithFaultsIsMendedIntoEveryModel) {
  bool exported = false;
  const std::size_t without = Export(false, exported).size();
  ASSERT_TRUE(exported);
  const std::size_t clean = Export(true, exported).size();
  ASSERT_TRUE(exported);
  ASSERT_GT(clean, without);
  struct Row {
    const char* what;
    std::function<void(std::vector<std::vector<vtkIdType>>&)> fault;
  };
  const Row rows[] = {
      {"a face twice", [](auto& faces) { faces.push_back(faces[0]); }},
      {"a face reversed", [](auto& faces) { std::reverse(faces[0].begin(), faces[0].end()); }},
      {"a face with a repeated corner", [](auto& faces) { faces[0].push_back(faces[0].back()); }},
      {"two triangles made one quad",
       [](auto& faces) {
         // The first face x -> y -> z and the face that runs one of its edges y -> x.
         for (int e0 = 0; e0 < 3; ++e0) {
           const vtkIdType x = faces[0][e0], y = faces[0][(e0 + 1) % 3], z = faces[0][(e0 + 2) % 3];
           for (std::size_t k = 1; k < faces.size(); ++k)
             for (int e = 0; e < 3; ++e)
               if (faces[k].size() == 3 && faces[k][e] == y && faces[k][(e + 1) % 3] == x) {
                 const vtkIdType d = faces[k][(e + 2) % 3];
                 faces[0] = {x, d, y, z};
                 faces.erase(faces.begin() + static_cast<std::ptrdiff_t>(k));
                 return;
               }
         }
         FAIL() << "no neighbour across the first face's edge";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    damaging->damage = [&row](vtkPolyData* patch) {
      std::vector<std::vector<vtkIdType>> faces = FacesOf(patch);
      row.fault(faces);
      SetFaces(patch, faces);
    };
    const std::vector<StlTriangle> model = Export(true, exported);
    EXPECT_TRUE(exported) << progress.last.text;
    EXPECT_EQ(model.size(), clean) << "the whole undercut fill is in the model";
    const ShellReport report = CheckShells(model);
    EXPECT_EQ(report.open, 0);
    EXPECT_EQ(report.notManifold, 0);
  }
}

// A patch that cannot be mended is named in the failure: the models are
// written without it, and the export says so.
TEST_F(PrintModelUndercutTest, AnUndercutThatCannotBeMadeIsNamedAndTheExportFails) {
  damaging->damage = [](vtkPolyData* patch) {
    const std::vector<std::vector<vtkIdType>> faces = FacesOf(patch);
    patch->GetPoints()->SetPoint(faces[0][0], std::nan(""), 0, 0);
  };
  bool exported = true;
  const std::size_t written = Export(true, exported).size();
  EXPECT_FALSE(exported);
  EXPECT_GT(written, 1000u) << "the models are written without the fill";
  EXPECT_NE(progress.last.text.find("undercut of stage 1 of the upper jaw"), std::string::npos) << progress.last.text;
  EXPECT_NE(progress.last.text.find("not finite"), std::string::npos) << progress.last.text;
  EXPECT_EQ(progress.last.percent, 100);
}

// Tags that cannot be made stop or mark the export: without a font for them
// nothing is exported, a tag on a tooth the case does not hold is named.
TEST_F(PrintModelUndercutTest, TagsThatCannotBeMadeAreNamedAndTheExportFails) {
  struct Row {
    const char* what;
    std::vector<std::string> fonts;
    ToothID tagTooth;
    const char* named;
    bool written;
  };
  const Row rows[] = {
      {"no font installed", {"No Such Family Anywhere"}, 8, "no font for the tag text", false},
      {"a tooth tag on a tooth the case lacks",
       {},
       1,
       "tooth tag of stage 1 of the upper jaw stands on tooth 18",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CTextSolid::SetFontFamilies(row.fonts);
    PlaceTags();
    double p[3];
    mouth->GetToothObject(8)->GetCrownPolyData()->GetPoint(0, p);
    scene.data.GetPrintTagObject()->SetToothTag(row.tagTooth, CVector3d(p[0], p[1], p[2]));
    bool exported = true;
    const std::vector<StlTriangle> model = Export(true, exported);
    CTextSolid::SetFontFamilies({});
    EXPECT_FALSE(exported);
    EXPECT_NE(progress.last.text.find(row.named), std::string::npos) << progress.last.text;
    EXPECT_EQ(!model.empty(), row.written);
    EXPECT_EQ(fs::exists(Folder()), row.written);
  }
  // Without tags the font is not needed.
  CTextSolid::SetFontFamilies({"No Such Family Anywhere"});
  bool exported = false;
  EXPECT_FALSE(Export(true, exported).empty());
  CTextSolid::SetFontFamilies({});
  EXPECT_TRUE(exported) << progress.last.text;
}

Mesh MeshOf(vtkPolyData* data) {
  Mesh mesh;
  std::vector<Mesh::Vertex_index> v;
  for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
    double p[3];
    data->GetPoint(i, p);
    v.push_back(mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  }
  for (vtkIdType c = 0; c < data->GetNumberOfCells(); ++c) {
    vtkIdType n;
    const vtkIdType* ids;
    data->GetCellPoints(c, n, ids);
    if (n == 3) mesh.add_face(v[ids[0]], v[ids[1]], v[ids[2]]);
  }
  return mesh;
}

// How far apart two boxes are: the largest difference of their bounds.
double BoxGap(const CGAL::Bbox_3& a, const CGAL::Bbox_3& b) {
  double gap = 0.0;
  for (int k = 0; k < 3; ++k) gap = std::max({gap, std::abs(a.min(k) - b.min(k)), std::abs(a.max(k) - b.max(k))});
  return gap;
}

// The print export of a plan with two attachments on the upper jaw: a
// cut-in "g3" and an appended "a1", each a 2.4 x 1.6 x 1.0 block half sunk
// into its crown, placed the way a restore places them.
class PrintModelAttachmentTest : public PrintModelShellsTest {
 protected:
  void SetUp() override {
    PrintModelShellsTest::SetUp();
    attachments = scene.Register(new AttachmentFB);
    const std::string shapes = scene.folder + "shapes/";
    fs::create_directories(shapes);
    molvra::test::WriteBlockAttachmentShapes(shapes, {"a1", "g3"});
    attachments->Initialized();
    attachments->Getm_AttatchmentRepositoryPtr()->LoadFromFolder(shapes);
    for (ArchType jaw : {kUpperArch, kLowerArch}) block->GetTreatmentPlanObject(jaw)->SetAttachmentFB(attachments);
  }
  // At the stage, centred on the crown's most facial and occlusal vertex,
  // its thin side along that vertex's normal.
  void Attach(ToothID id, std::string name, int stage) {
    TreatmentPlanObject* plan = block->GetTreatmentPlanObject(kUpperArch);
    plan->RecoveryStage(stage, nullptr);
    ToothObject* tooth = mouth->GetToothObject(id);
    vtkPolyData* crown = tooth->GetCrownPolyData();
    CVector3d origin, axis1, axis2, axis3;
    tooth->GetCoordinateSystem()->GetFrame(origin, axis1, axis2, axis3);
    CVector3d centre;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i)
      centre += CVector3d(crown->GetPoint(i)) / static_cast<double>(crown->GetNumberOfPoints());
    vtkIdType best = 0;
    auto score = [&](vtkIdType i) {
      const CVector3d d = CVector3d(crown->GetPoint(i)) - centre;
      return d.DotVector(axis2) + 0.3 * d.DotVector(axis3);
    };
    for (vtkIdType i = 1; i < crown->GetNumberOfPoints(); ++i)
      if (score(i) > score(best)) best = i;
    const CVector3d p(crown->GetPoint(best));
    // The mean normal of the crown's triangles within 1.5 mm, turned outwards.
    CVector3d normal;
    for (vtkIdType c = 0; c < crown->GetNumberOfCells(); ++c) {
      vtkIdType n;
      const vtkIdType* ids;
      crown->GetCellPoints(c, n, ids);
      if (n != 3) continue;
      const CVector3d a(crown->GetPoint(ids[0])), b(crown->GetPoint(ids[1])), q(crown->GetPoint(ids[2]));
      if (((a + b + q) / 3.0 - p).Length() < 1.5) normal += (b - a).CrossVector(q - a);
    }
    normal.Unit();
    if (normal.DotVector(p - centre) < 0) normal = normal * -1.0;
    const CVector3d z(0, 0, 1);
    const CVector3d axis = z.CrossVector(normal);
    auto placement = vtkSmartPointer<vtkTransform>::New();
    placement->PostMultiply();
    if (axis.Length() > 1e-9)
      placement->RotateWXYZ(std::acos(std::clamp(z.DotVector(normal), -1.0, 1.0)) * 180.0 / M_PI, axis.Data());
    placement->Translate(p.Data());
    auto edit = vtkSmartPointer<vtkTransform>::New();
    CVector3d point = p;
    ASSERT_GE(attachments->AddAttachment(name, id, &point, nullptr, placement, edit, false,
                                         static_cast<AttachmentPositionType>(0)),
              0);
    plan->RecordAttaStep(id, false);
    attached[id] = {p, normal};
  }
  // The tooth as the stage places it, the mesh the print starts from.
  vtkSmartPointer<vtkPolyData> PlacedTooth(ToothID id) { return PlacedPrintMesh(mouth->GetToothObject(id)); }

  // Moved with the jaw, as the occlusal option writes it.
  vtkSmartPointer<vtkPolyData> InJaw(vtkPolyData* mesh) {
    vtkNew<vtkTransformFilter> moved;
    moved->SetInputData(mesh);
    moved->SetTransform(mouth->GetArchObject(kUpperArch)->GetArchTransform());
    moved->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->DeepCopy(moved->GetPolyDataOutput());
    return out;
  }

  AttachmentFB* attachments = nullptr;
  // Per tooth: the attachment's centre and normal in the tooth's own frame.
  std::map<ToothID, std::pair<CVector3d, CVector3d>> attached;
};

struct Picture {
  std::vector<float> depth;  // 1 where nothing is drawn
  int width = 0, height = 0;
};

// The meshes drawn in the window with the camera; the depth buffer read
// back, the picture written when a name is given.
Picture Draw(vtkRenderWindow* window, vtkCamera* camera, const std::vector<vtkPolyData*>& meshes,
             const std::string& png = std::string()) {
  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(0.1, 0.1, 0.3);
  renderer->SetActiveCamera(camera);
  for (vtkPolyData* mesh : meshes) {
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(mesh);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.9, 0.8, 0.6);
    renderer->AddActor(actor);
  }
  window->GetRenderers()->RemoveAllItems();
  window->AddRenderer(renderer);
  window->Render();
  if (!png.empty()) molvra::test::SaveWindowPicture(window, png);
  vtkNew<vtkWindowToImageFilter> depth;
  depth->SetInput(window);
  depth->ReadFrontBufferOff();
  depth->SetInputBufferTypeToZBuffer();
  depth->Update();
  Picture out;
  int dims[3];
  depth->GetOutput()->GetDimensions(dims);
  out.width = dims[0];
  out.height = dims[1];
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x)
      out.depth.push_back(*static_cast<float*>(depth->GetOutput()->GetScalarPointer(x, y, 0)));
  window->GetRenderers()->RemoveAllItems();
  return out;
}

// Read back from the stage model's STL: the tooth with the cut-in attachment
// has lost exactly its overlap with the attachment, and the attachment is
// not written as a piece of its own; the appended attachment is a closed
// shell of its own volume beside its untouched tooth, and the two together
// hold the attachment's volume outside the tooth more than the tooth alone.
// Tooth, attachment and overlap volumes are CGAL's, on the meshes the stage
// shows, not the exporter's.
TEST_F(PrintModelAttachmentTest, TheCutAttachmentTakesItsOverlapAndTheAppendedOneAddsItsOutsidePart) {
  constexpr ToothID kCut = 6, kAppended = 11;
  constexpr int kStage = 1;
  Attach(kCut, "g3", kStage);
  Attach(kAppended, "a1", kStage);
  print->SetIsHaveOcclusal(true);  // written where the scene shows the jaw
  print->SetUpperPrintStep(kStage, kStage);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  const std::vector<StlTriangle> model = molvra::test::ReadBinaryStl(Folder() + "/ABC123456-2-U01.stl");
  ASSERT_GT(model.size(), 1000u);
  std::vector<Mesh> shells;
  ASSERT_TRUE(molvra::test::ShellMeshes(model, shells));
  for (Mesh& mesh : shells) {
    ASSERT_TRUE(CGAL::is_closed(mesh));
    PMP::orient_to_bound_a_volume(mesh);
  }
  auto nearest = [&shells](const CGAL::Bbox_3& box) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < shells.size(); ++k)
      if (BoxGap(PMP::bbox(shells[k]), box) < BoxGap(PMP::bbox(shells[best]), box)) best = k;
    return best;
  };

  block->RecoveryStage(kUpperArch, kStage, false);
  std::vector<AttachmentInfoForPrint> parts;
  block->GetAttachmentInfo(kUpperArch, kStage, parts);
  ASSERT_EQ(parts.size(), 2u);
  for (const AttachmentInfoForPrint& part : parts) {
    SCOPED_TRACE(part.isCutIntoTooth ? "cut-in attachment" : "appended attachment");
    ASSERT_EQ(part.toothId, part.isCutIntoTooth ? kCut : kAppended);
    Mesh tooth = MeshOf(InJaw(PlacedTooth(part.toothId))), shape = MeshOf(InJaw(part.shape)), overlap;
    ASSERT_TRUE(CGAL::is_closed(tooth));
    ASSERT_TRUE(CGAL::is_closed(shape));
    const double vTooth = PMP::volume(tooth), vShape = PMP::volume(shape);
    {
      Mesh a = tooth, b = shape;
      ASSERT_TRUE(PMP::corefine_and_compute_intersection(a, b, overlap));
    }
    const double vOverlap = PMP::volume(overlap);
    // The fixture sinks a good part of the block into the crown, not all of it.
    ASSERT_GT(vOverlap, 0.2 * vShape);
    ASSERT_LT(vOverlap, 0.8 * vShape);

    const Mesh& written = shells[nearest(PMP::bbox(tooth))];
    const double vWritten = PMP::volume(written);
    const auto pieces = std::count_if(shells.begin(), shells.end(), [&](const Mesh& m) {
      return BoxGap(PMP::bbox(m), PMP::bbox(shape)) < 0.01 && std::abs(PMP::volume(m) - vShape) < 0.02 * vShape;
    });
    if (part.isCutIntoTooth) {
      EXPECT_NEAR(vTooth - vWritten, vOverlap, 0.02 * vOverlap);
      EXPECT_FALSE(PMP::does_self_intersect(written));
      EXPECT_EQ(pieces, 0);
    } else {
      EXPECT_NEAR(vWritten, vTooth, 0.02 * vOverlap);
      ASSERT_EQ(pieces, 1);
      Mesh piece = shells[nearest(PMP::bbox(shape))], whole = written, united;
      const double vPiece = PMP::volume(piece);
      EXPECT_NEAR(vPiece, vShape, 0.02 * vShape);
      ASSERT_TRUE(PMP::corefine_and_compute_union(whole, piece, united));
      EXPECT_NEAR(PMP::volume(united) - vWritten, vShape - vOverlap, 0.02 * (vShape - vOverlap));
    }
  }
}

// An attachment put on at stage 0 and another from stage 7 make those install
// stages: each gets its attachment-step model ("-00U", "-07U") beside the
// stage models of the range, and the final stage its final model.
TEST_F(PrintModelAttachmentTest, InstallStagesInTheRangeGetTheirAttachmentStepModels) {
  const int upper = block->GetPlanStepNum(kUpperArch);
  ASSERT_GT(upper, 7);
  Attach(6, "a1", 0);  // bonded at 0, for stage 0
  // Bonded for the whole plan, then taken off up to stage 6 as the block's
  // delete does: on from stage 7.
  Attach(11, "g3", upper);
  TreatmentPlanObject* plan = block->GetTreatmentPlanObject(kUpperArch);
  plan->RecoveryStage(6, nullptr);
  AttachmentObject* late = attachments->GetAttachmentListWithGivenToothID(11).back();
  plan->DeleteAtta(late);
  attachments->DeleteAttachment(late);
  ASSERT_TRUE(block->IsAttachmentTInstallStep(kUpperArch, 0));
  ASSERT_TRUE(block->IsAttachmentTInstallStep(kUpperArch, 7));
  const std::string base = "ABC123456-2-";
  auto stages = [&](int first, int last) {
    std::vector<std::string> names;
    for (int s = first; s <= last; ++s) names.push_back(base + (s < 10 ? "U0" : "U") + std::to_string(s) + ".stl");
    return names;
  };
  struct Row {
    const char* what;
    int first, last;
    std::vector<std::string> files;
  };
  std::vector<Row> rows{{"0 to 5", 0, 5, stages(1, 5)}, {"3 to beyond the end", 3, upper + 30, stages(3, upper)}};
  rows[0].files.push_back(base + "00U.stl");
  rows[1].files.push_back(base + "07U.stl");
  rows[1].files.push_back(base + "RU" + std::to_string(upper) + ".stl");
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    print->SetUpperPrintStep(row.first, row.last);
    print->SetLowerPrintStep(-1, -1);
    EXPECT_TRUE(print->ExportPrintModel(dir));
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(Folder())) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::sort(row.files.begin(), row.files.end());
    EXPECT_EQ(written, row.files);
  }
}

// The shelled upper model of a stage with both tags and the cut-in
// attachment, read from its STL: seen from above it shows the arch, and seen
// straight at the attachment the crown has a pocket where the attachment
// sits and is untouched around it. The pocket is measured in the depth
// buffer against the uncut crown and the attachment drawn alone with the
// same camera.
TEST_F(PrintModelAttachmentTest, AnExportedShellModelWithTagsAndTheCutAttachmentRenderedFromItsStl) {
  constexpr ToothID kCut = 6;
  constexpr int kStage = 1;
  Attach(kCut, "g3", kStage);
  PlaceTags();
  print->SetIsShellGingiva(true, 2.0);
  print->SetIsHaveOcclusal(true);  // written where the scene shows the jaw
  print->SetUpperPrintStep(kStage, kStage);
  ASSERT_TRUE(print->ExportPrintModel(dir));
  vtkNew<vtkSTLReader> reader;
  reader->SetFileName((Folder() + "/ABC123456-2-U01.stl").c_str());
  reader->Update();
  vtkPolyData* model = reader->GetOutput();
  ASSERT_GT(model->GetNumberOfCells(), 1000);

  block->RecoveryStage(kUpperArch, kStage, false);
  std::vector<AttachmentInfoForPrint> parts;
  block->GetAttachmentInfo(kUpperArch, kStage, parts);
  ASSERT_EQ(parts.size(), 1u);
  vtkSmartPointer<vtkPolyData> crown = InJaw(PlacedTooth(kCut));
  vtkSmartPointer<vtkPolyData> part = InJaw(parts[0].shape);
  vtkNew<vtkTransform> toJaw;
  toJaw->PostMultiply();
  toJaw->Concatenate(mouth->GetToothObject(kCut)->GetCoordinateSystem()->GetTransform());
  toJaw->Concatenate(mouth->GetArchObject(kUpperArch)->GetArchTransform());
  toJaw->Update();
  CVector3d centre, normal;
  toJaw->TransformPoint(attached[kCut].first.Data(), centre.Data());
  toJaw->TransformVector(attached[kCut].second.Data(), normal.Data());
  normal.Unit();

  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(480, 480);
  // The whole model from the occlusal side and in front of the cut tooth,
  // where the tags and the attachment show.
  vtkNew<vtkCamera> above;
  {
    double b[6];
    model->GetBounds(b);
    const CVector3d middle((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
    vtkPlane* base = scene.data.GetGingivaObject(kUpperArch)->GetBasePlane();
    CVector3d up(base->GetNormal());
    mouth->GetArchObject(kUpperArch)->GetArchTransform()->TransformVector(up.Data(), up.Data());
    up.Unit();
    const CVector3d from = (up * 0.8 + normal).UnitVector();
    above->SetFocalPoint(middle.Data());
    above->SetPosition((middle + from * 200.0).Data());
    above->SetViewUp(up.Data());
    above->OrthogonalizeViewUp();
    above->ParallelProjectionOn();
    above->SetParallelScale(0.6 * std::max(b[1] - b[0], std::max(b[3] - b[2], b[5] - b[4])));
    above->SetClippingRange(100, 300);
  }
  const Picture overview = Draw(window, above, {model}, "print_model_attachment_overview.png");
  const auto drawn = std::count_if(overview.depth.begin(), overview.depth.end(), [](float z) { return z < 1.0f; });
  EXPECT_GT(drawn, static_cast<long>(overview.depth.size() / 10));
  EXPECT_LT(drawn, static_cast<long>(overview.depth.size() * 9 / 10));

  // Straight at the attachment, 15 mm out, a 6 mm field.
  constexpr double kNear = 5.0, kFar = 25.0;
  vtkNew<vtkCamera> facing;
  facing->SetFocalPoint(centre.Data());
  facing->SetPosition((centre + normal * 15.0).Data());
  const CVector3d side = std::abs(normal[2]) < 0.9 ? CVector3d(0, 0, 1) : CVector3d(1, 0, 0);
  facing->SetViewUp(side.Data());
  facing->OrthogonalizeViewUp();
  facing->ParallelProjectionOn();
  facing->SetParallelScale(3.0);
  facing->SetClippingRange(kNear, kFar);
  const Picture cut = Draw(window, facing, {model}, "print_model_attachment_cut.png");
  {
    // The same from 40 degrees aside, where the pocket's walls show.
    vtkNew<vtkCamera> aside;
    aside->DeepCopy(facing);
    aside->Azimuth(40);
    aside->Elevation(20);
    aside->OrthogonalizeViewUp();
    Draw(window, aside, {model}, "print_model_attachment_cut_aside.png");
  }
  const Picture whole = Draw(window, facing, {crown});
  const Picture alone = Draw(window, facing, {part});
  auto mm = [&](float z) { return kNear + z * (kFar - kNear); };
  int footprint = 0, pocket = 0, around = 0, untouched = 0;
  for (std::size_t i = 0; i < cut.depth.size(); ++i) {
    if (whole.depth[i] >= 1.0f) continue;  // off the crown
    if (alone.depth[i] < 1.0f) {
      ++footprint;
      if (cut.depth[i] < 1.0f && mm(cut.depth[i]) > mm(whole.depth[i]) + 0.15) ++pocket;
    } else {
      ++around;
      if (cut.depth[i] < 1.0f && std::abs(mm(cut.depth[i]) - mm(whole.depth[i])) < 0.05) ++untouched;
    }
  }
  ASSERT_GT(footprint, 2000);
  ASSERT_GT(around, 2000);
  EXPECT_GT(pocket, footprint * 3 / 4) << pocket << " of " << footprint;
  EXPECT_GT(untouched, around * 3 / 4) << untouched << " of " << around;
}

// An extracted or missing tooth is printed as its pontic while the pontic is
// shown; with the pontic hidden (its jaw hidden) the gap stays empty, and an
// extracted tooth never brings its own mesh. The export switches the pontics
// on itself and off again after.
TEST(PrintModelPonticTest, AShownPonticFillsTheGapAndAHiddenOneLeavesIt) {
  const struct {
    const char* what;
    bool pulledOut;  // tooth 5 present but extracted; otherwise missing from the case
    ArchType visible;
    bool pontic;
  } rows[] = {{"missing tooth, pontic shown", false, kBothArch, true},
              {"missing tooth, pontic hidden with its jaw", false, kLowerArch, false},
              {"extracted tooth, pontic shown", true, kBothArch, true},
              {"extracted tooth, pontic hidden with its jaw", true, kLowerArch, false}};
  molvra::test::StandardToothFolder standardTeeth{molvra::test::StandardToothFolder::Use::kShipped};
  auto placed = [](ToothObject* tooth) { return PlacedPrintMesh(tooth); };
  auto nearest = [](const std::vector<StlTriangle>& model, const double p[3]) {
    double best = 1e300;
    for (const StlTriangle& t : model)
      for (int v = 0; v < 3; ++v) {
        const double dx = t[3 * v] - p[0], dy = t[3 * v + 1] - p[1], dz = t[3 * v + 2] - p[2];
        best = std::min(best, dx * dx + dy * dy + dz * dz);
      }
    return std::sqrt(best);
  };
  // Nearest written vertex to each of up to 150 of the mesh's vertices: the largest and the smallest.
  auto reach = [&nearest](const std::vector<StlTriangle>& model, vtkPolyData* mesh) {
    double worst = 0.0, best = 1e300;
    const vtkIdType n = mesh->GetNumberOfPoints(), step = std::max<vtkIdType>(1, n / 150);
    for (vtkIdType i = 0; i < n; i += step) {
      const double d = nearest(model, mesh->GetPoint(i));
      worst = std::max(worst, d);
      best = std::min(best, d);
    }
    return std::make_pair(worst, best);
  };
  int shells[2][2] = {};  // [pulledOut][pontic]
  int ponticShells[2] = {};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    molvra::test::BlockScene scene("printpontic");
    auto* block = scene.Register(new TreatmentPlanFB);
    auto* print = scene.Register(new PrintModelFB);
    molvra::test::PonticJawsOptions options;
    for (ToothID id = 1; id <= 32; ++id)
      if (id != 5 || row.pulledOut) options.teeth.push_back(id);
    options.bite = -10.0;
    molvra::test::BuildPonticJaws(scene.data, scene.folder, options);
    GiveSlabGum(scene.data, kUpperArch, 40.0);  // one piece in every row
    scene.data.SetPatientNameAcronym("ABC");
    scene.data.SetCaseAliasId("123456");
    scene.data.SetNumberOfCaseDesigns(2);
    MouthObject* mouth = scene.data.GetMouthObject();
    ToothObject* extracted = row.pulledOut ? mouth->GetToothObject(5) : nullptr;
    if (row.pulledOut) {
      ASSERT_NE(extracted, nullptr);
      extracted->SetIsPullOut(true);
    }
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    print->InitFunctionBlock();
    print->OpenFunctionBlock();
    // A plan that moves tooth 4 by 0.5 mm.
    TreatmentPlanObject* plan = block->GetTreatmentPlanObject(kUpperArch);
    plan->ResetPlan();
    plan->AddNode();
    CoordinateSystem* frame = mouth->GetToothObject(4)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> start, shifted;
    start->DeepCopy(frame->GetMatrix());
    shifted->DeepCopy(start);
    shifted->SetElement(0, 3, shifted->GetElement(0, 3) + 0.5);
    frame->SetMatrix(shifted);
    plan->AddNode();
    frame->SetMatrix(start);
    ASSERT_TRUE(plan->GenerateStages());
    block->SetTreatmentName(kUpperArch, "p");
    mouth->GetArchObject(kUpperArch)->GetArchTransform()->Identity();
    // The pontic where stage 1 puts it, as the scene shows it with pontics on.
    scene.data.SetVisbleArch(kBothArch);
    block->SetIsShowPonticTeeth(true);
    block->RecoveryStage(kUpperArch, 1, false);
    ToothObject* pontic = scene.data.GetPonticTeethObject(kUpperArch)->GetPonticTooth(5);
    ASSERT_NE(pontic, nullptr);
    const vtkSmartPointer<vtkPolyData> ponticMesh = placed(pontic);
    const vtkSmartPointer<vtkPolyData> ownMesh = extracted ? placed(extracted) : nullptr;
    block->SetIsShowPonticTeeth(false);

    const std::string dir = molvra::test::MakeTempDir("print_pontic");
    scene.data.SetVisbleArch(row.visible);
    print->SetUpperPrintStep(1, 1);
    print->SetLowerPrintStep(-1, -1);
    print->SetIsHaveOcclusal(true);  // untransformed, so scene points can be looked up
    ASSERT_TRUE(print->ExportPrintModel(dir));
    EXPECT_EQ(scene.data.GetPonticTeethObject(kUpperArch)->GetPonticTooth(5), nullptr);
    const std::vector<StlTriangle> model = molvra::test::ReadBinaryStl(
        dir + "/" + QDate::currentDate().toString("yyMMdd").toStdString() + "ABC123456-2/ABC123456-2-U01.stl");
    ASSERT_GT(model.size(), 1000u);
    const auto [worst, best] = reach(model, ponticMesh);
    if (row.pontic)
      EXPECT_LT(worst, 1e-3) << "every vertex of the pontic is written";
    else
      EXPECT_GT(best, 1e-3) << "no vertex of the pontic is written";
    if (ownMesh) EXPECT_GT(reach(model, ownMesh).second, 1e-3) << "the extracted tooth is not written";
    shells[row.pulledOut][row.pontic] = CheckShells(model).shells;
    std::vector<StlTriangle> own;
    for (vtkIdType c = 0; c < ponticMesh->GetNumberOfCells(); ++c) {
      vtkIdType n;
      const vtkIdType* ids;
      ponticMesh->GetCellPoints(c, n, ids);
      if (n != 3) continue;
      StlTriangle t;
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) t[3 * k + a] = static_cast<float>(ponticMesh->GetPoint(ids[k])[a]);
      own.push_back(t);
    }
    ponticShells[row.pulledOut] = CheckShells(own).shells;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The shown pontic adds its own pieces and nothing else; the hidden one adds none.
  for (int pulledOut : {0, 1}) {
    EXPECT_GT(ponticShells[pulledOut], 0);
    EXPECT_EQ(shells[pulledOut][1], shells[pulledOut][0] + ponticShells[pulledOut]) << pulledOut;
  }
}

}  // namespace

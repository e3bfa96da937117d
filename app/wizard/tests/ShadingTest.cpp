// The design stage's shading on the virtual display, with the generated
// environment image beside the test program: what it changes in the picture,
// that it can be applied twice, and the meshes and files it has to cope with.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkLogger.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTexture.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <QFileInfo>
#include <string>
#include <vector>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "platform/PlatformPaths.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "wizard/ActorShading.h"
#include "wizard/GingivaShader.h"
#include "wizard/ToothShader.h"

namespace {

// Collects what VTK logs as errors (shader compile and link failures among
// them) while it is registered.
struct ErrorCollector {
  // Registers itself under a fixed name with its own address, and the destructor takes the
  // callback off by that name. Without that, VTK would go on calling Collect() with a pointer to a
  // destroyed object.
  ErrorCollector() {
    vtkLogger::AddCallback("shading-test", &ErrorCollector::Collect, this, vtkLogger::VERBOSITY_ERROR);
  }
  ~ErrorCollector() { vtkLogger::RemoveCallback("shading-test"); }
  // Static because VTK takes a plain function pointer; self is the address given on registering.
  static void Collect(void* self, const vtkLogger::Message& message) {
    static_cast<ErrorCollector*>(self)->errors.push_back(message.message);
  }
  std::string First() const { return errors.empty() ? std::string() : errors.front(); }
  std::vector<std::string> errors;
};

// The source makes normals by default. The deep copy cuts the mesh loose from it, so the normals
// can be removed, or added later by the shading, without touching the source's output.
vtkSmartPointer<vtkPolyData> Sphere(bool normals) {
  vtkNew<vtkSphereSource> sphere;
  sphere->SetThetaResolution(48);
  sphere->SetPhiResolution(48);
  sphere->SetRadius(1.0);
  sphere->Update();
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->DeepCopy(sphere->GetOutput());
  if (!normals) mesh->GetPointData()->SetNormals(nullptr);
  return mesh;
}

class ShadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 200 x 200 gives 40000 pixels on black, so whatever is lit belongs to the actor.
    m_window->SetSize(200, 200);
    m_window->SetOffScreenRendering(1);
    m_window->AddRenderer(m_renderer);
    m_renderer->SetBackground(0, 0, 0);
  }
  vtkSmartPointer<vtkActor> Show(vtkPolyData* mesh) {
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(mesh);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.8, 0.6, 0.5);
    // Clears the last actor so that one mesh is shown at a time. The camera is reset after adding,
    // because it is fitted to what the renderer holds; equal spheres thus give comparable
    // pictures.
    m_renderer->RemoveAllViewProps();
    m_renderer->AddActor(actor);
    m_renderer->ResetCamera();
    return actor;
  }

  // The rendered RGB bytes; also written to build/test-output/<name>.png.
  std::vector<unsigned char> Picture(const std::string& name) {
    m_window->Render();
    vtkNew<vtkWindowToImageFilter> capture;
    capture->SetInput(m_window);
    capture->SetInputBufferTypeToRGB();
    // Reads the back buffer, where the frame has just been drawn, so the picture does not depend
    // on what a screen shows.
    capture->ReadFrontBufferOff();
    capture->Update();
    vtkNew<vtkPNGWriter> png;
    png->SetFileName((molvra::test::OutputDir() + "/" + name + ".png").c_str());
    png->SetInputConnection(capture->GetOutputPort());
    png->Write();
    auto* bytes = vtkUnsignedCharArray::SafeDownCast(capture->GetOutput()->GetPointData()->GetScalars());
    // Copies the bytes, as the array belongs to the capture filter and goes with it on return.
    return std::vector<unsigned char>(bytes->GetPointer(0), bytes->GetPointer(0) + bytes->GetNumberOfValues());
  }

  static int LitPixels(const std::vector<unsigned char>& rgb) {
    int lit = 0;
    // A pixel is lit if its three channels add up to more than 30: 11, 10, 10 counts and 10, 10,
    // 10 does not. Adding 2 to i, rather than subtracting from the unsigned size, also keeps an
    // empty picture right.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 30;
    return lit;
  }

  static std::string Texture() { return EnvironmentTexturePath(molvra::platform::GetExePath()); }

  // Declared before the window and the renderer and so destroyed after them: errors logged while
  // those are torn down still find the collector.
  ErrorCollector m_errors;
  vtkNew<vtkRenderWindow> m_window;
  vtkNew<vtkRenderer> m_renderer;
};

// Takes three pictures of the same sphere: plain, shaded, and shaded again. The first two must
// differ and the last two match byte for byte, so a second call must not add to the first.
TEST_F(ShadingTest, ShadedSphereDiffersAndShadingTwiceLooksTheSame) {
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Texture()))) << "the build draws teeth.jpg beside the program";
  vtkSmartPointer<vtkActor> actor = Show(Sphere(true));
  const std::vector<unsigned char> plain = Picture("shading-plain");
  ASSERT_TRUE(ShadeActor(actor, Texture(), true));
  const std::vector<unsigned char> once = Picture("shading-once");
  ASSERT_TRUE(ShadeActor(actor, Texture(), true));
  const std::vector<unsigned char> twice = Picture("shading-twice");
  EXPECT_TRUE(m_errors.errors.empty()) << m_errors.First();
  EXPECT_NE(plain, once);
  EXPECT_EQ(once, twice);
  // More than a quarter of the 40000 pixels; a shader that draws nothing or black would fail here
  // even if no error was logged.
  EXPECT_GT(LitPixels(once), 10000);
  ASSERT_NE(actor->GetTexture(), nullptr);
  EXPECT_NE(actor->GetTexture()->GetInput(), nullptr);
  double colour[3];
  actor->GetProperty()->GetColor(colour);
  // Show() set green to 0.6, so 0.99 can only come from the shading.
  EXPECT_DOUBLE_EQ(colour[1], 0.99);
  EXPECT_DOUBLE_EQ(actor->GetProperty()->GetSpecularPower(), 16);
}

// Without the image the actor is still drawn, lit by its coefficients; a
// mesh without normals gets them and is drawn shaded.
TEST_F(ShadingTest, MissingImageAndMissingNormalsStillDraw) {
  struct Row {
    bool normals;
    bool image;
    const char* name;
  };
  const Row rows[] = {{true, false, "shading-no-image"}, {false, true, "shading-no-normals"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The collector serves both rows, so it is emptied to keep an error of the first from being
    // blamed on the second.
    m_errors.errors.clear();
    vtkSmartPointer<vtkPolyData> mesh = Sphere(row.normals);
    vtkSmartPointer<vtkActor> actor = Show(mesh);
    const std::vector<unsigned char> plain = Picture(std::string(row.name) + "-plain");
    // The missing file is asked for in a folder under the test output. The call must still return
    // true, since only the reflection image is lacking and not the actor.
    ASSERT_TRUE(ShadeActor(actor, row.image ? Texture() : molvra::test::OutputDir() + "/none/teeth.jpg", false));
    const std::vector<unsigned char> shaded = Picture(row.name);
    EXPECT_TRUE(m_errors.errors.empty()) << m_errors.First();
    EXPECT_GT(LitPixels(shaded), 10000);
    EXPECT_NE(plain, shaded);
    // Looks at the same mesh that was shown: in the second row it began without normals, so the
    // shading has put them on the mesh itself.
    EXPECT_NE(mesh->GetPointData()->GetNormals(), nullptr);
    // Making normals can split points along sharp edges, as vtkPolyDataNormals does by default.
    // The count must stay the same, so that point numbers still fit the mesh.
    EXPECT_EQ(mesh->GetNumberOfPoints(), Sphere(true)->GetNumberOfPoints());
  }
}

// A block may later hand the mapper a new mesh without normals (the gum is
// rebuilt when teeth move): the shaded actor is still drawn.
TEST_F(ShadingTest, AMeshReplacedAfterShadingStillDraws) {
  vtkSmartPointer<vtkActor> actor = Show(Sphere(true));
  ASSERT_TRUE(ShadeActor(actor, Texture(), true));
  const std::vector<unsigned char> shaded = Picture("shading-before-replace");
  vtkSmartPointer<vtkPolyData> replacement = Sphere(false);
  // Only the mapper's input changes and ShadeActor() is not called again, so the shading already
  // set has to cope with a mesh that brings no normals.
  vtkPolyDataMapper::SafeDownCast(actor->GetMapper())->SetInputData(replacement);
  const std::vector<unsigned char> replaced = Picture("shading-after-replace");
  EXPECT_TRUE(m_errors.errors.empty()) << m_errors.First();
  EXPECT_GT(LitPixels(replaced), 10000);
}

// Both an actor without a mapper and a null actor must give false, and the bare actor must not be
// left with a texture.
TEST_F(ShadingTest, ActorsWithoutAPolyDataMapperAreLeftAlone) {
  vtkNew<vtkActor> bare;
  EXPECT_FALSE(ShadeActor(bare, Texture(), true));
  EXPECT_EQ(bare->GetTexture(), nullptr);
  EXPECT_FALSE(ShadeActor(nullptr, Texture(), true));
}

// A lower-only case: its teeth and its gum are shaded, the upper jaw's gum
// actor (every jaw object has one) is not.
TEST_F(ShadingTest, OneJawCaseShadesOnlyThatJaw) {
  const std::string folder = molvra::test::MakeTempDir("shading-case") + "/S1";
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.upper = false;
  options.teeth = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  molvra::test::BuildSyntheticCase(data, folder, "S1", options);
  // The shaders get null as their first argument and take the actors from the data, so no window
  // is needed here.
  ToothShader teeth(nullptr, &data);
  teeth.ApplyToMainWindow();
  teeth.ApplyToSubWindow();
  GingivaShader(nullptr, &data).ApplyTextureShader();
  for (ToothID id : options.teeth) {
    // Fatal, because the actor is used in the next line.
    ASSERT_NE(data.GetToothActor(id), nullptr) << id;
    EXPECT_NE(data.GetToothActor(id)->GetTexture(), nullptr) << id;
  }
  ASSERT_NE(data.GetGingivaActor(kLowerArch), nullptr);
  EXPECT_NE(data.GetGingivaActor(kLowerArch)->GetTexture(), nullptr);
  // The upper gum is checked only if the data has an actor for it; a null one passes.
  if (vtkSmartPointer<vtkActor> upper = data.GetGingivaActor(kUpperArch)) EXPECT_EQ(upper->GetTexture(), nullptr);
}

}  // namespace

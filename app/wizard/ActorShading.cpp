#include "wizard/ActorShading.h"

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkJPEGReader.h>
#include <vtkNew.h>
#include <vtkOpenGLPolyDataMapper.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkShader.h>
#include <vtkOpenGLShaderProperty.h>
#include <vtkTexture.h>

#include <filesystem>
#include <system_error>

namespace {

struct Replacement {
  vtkShader::Type shader;
  const char* tag;
  const char* text;
};

// The view ray reflected at the surface (model coordinates) looks up a
// longitude-latitude environment image; the result, weighted by the specular
// colour, is added to the lit colour.
const Replacement kReplacements[] = {
    {vtkShader::Vertex, "//VTK::PositionVC::Dec", "//VTK::PositionVC::Dec\nout vec3 TexCoords;\n"},
    {vtkShader::Vertex, "//VTK::PositionVC::Impl",
     "//VTK::PositionVC::Impl\nvec3 camPos = -MCVCMatrix[3].xyz * mat3(MCVCMatrix);\nTexCoords.xyz = "
     "reflect(vertexMC.xyz - camPos, normalize(normalMC));\n"},
    {vtkShader::Fragment, "//VTK::Light::Dec", "//VTK::Light::Dec\nin vec3 TexCoords;\n"},
    {vtkShader::Fragment, "//VTK::Light::Impl",
     "//VTK::Light::Impl\n  float phix = length(vec2(TexCoords.x, TexCoords.z));\n  vec3 skyColor = "
     "texture(actortexture, vec2(0.5*atan(TexCoords.z, TexCoords.x)/3.1415927 + 0.5, atan(TexCoords.y,phix)/3.1415927 "
     "+ 0.5)).xyz;\n  gl_FragData[0] = vec4(ambientColor + diffuse + specular + specularColor*skyColor, opacity);\n"},
};

// Normals added in place, with the points unchanged, so that the blocks
// holding the mesh keep working on the same object.
void EnsurePointNormals(vtkOpenGLPolyDataMapper* mapper) {
  vtkPolyData* mesh = mapper->GetInput();
  if (!mesh || mesh->GetNumberOfPoints() == 0 || mesh->GetPointData()->GetNormals()) return;
  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(mesh);
  normals->SplittingOff();
  normals->ConsistencyOff();
  normals->ComputePointNormalsOn();
  normals->ComputeCellNormalsOff();
  normals->Update();
  vtkPolyData* out = normals->GetOutput();
  if (out->GetNumberOfPoints() != mesh->GetNumberOfPoints() || !out->GetPointData()->GetNormals()) return;
  mesh->GetPointData()->SetNormals(out->GetPointData()->GetNormals());
}

// The replacements read the mesh's normals, and a block may later hand the
// mapper a mesh without them (the gum is rebuilt as teeth move): the shader
// would not compile and VTK's mapper crashes on the missing program. The
// mapper announces the end of its input update before it builds its shaders.
void EnsureNormalsBeforeDraw(vtkObject* caller, unsigned long, void*, void*) {
  if (auto* mapper = vtkOpenGLPolyDataMapper::SafeDownCast(caller)) EnsurePointNormals(mapper);
}

vtkCallbackCommand* NormalsGuard() {
  static vtkSmartPointer<vtkCallbackCommand> guard = [] {
    auto command = vtkSmartPointer<vtkCallbackCommand>::New();
    command->SetCallback(&EnsureNormalsBeforeDraw);
    return command;
  }();
  return guard;
}

vtkSmartPointer<vtkTexture> EnvironmentTexture(const std::string& path) {
  auto texture = vtkSmartPointer<vtkTexture>::New();
  texture->InterpolateOn();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), ec)) return texture;
  vtkNew<vtkJPEGReader> reader;
  if (!reader->CanReadFile(path.c_str())) return texture;
  reader->SetFileName(path.c_str());
  reader->Update();
  if (reader->GetOutput()->GetNumberOfPoints() == 0) return texture;
  texture->SetInputConnection(reader->GetOutputPort());
  texture->Update();
  return texture;
}

}  // namespace

bool ShadeActor(vtkActor* actor, const std::string& texturePath, bool toothColour) {
  if (!actor) return false;
  auto* mapper = vtkOpenGLPolyDataMapper::SafeDownCast(actor->GetMapper());
  // The actor's shader property holds the mapper's replacements in VTK 9.1
  // (the mapper's own call forwards there and is deprecated).
  auto* shaders = vtkOpenGLShaderProperty::SafeDownCast(actor->GetShaderProperty());
  if (!mapper || !shaders) return false;
  vtkProperty* property = actor->GetProperty();
  if (toothColour) property->SetColor(1.0, 0.99, 0.97);
  property->SetAmbient(0.3);
  property->SetDiffuse(0.4);
  property->SetSpecular(0.3);
  property->SetSpecularPower(16);
  actor->SetTexture(EnvironmentTexture(texturePath));
  EnsurePointNormals(mapper);
  if (!mapper->HasObserver(vtkCommand::EndEvent, NormalsGuard()))
    mapper->AddObserver(vtkCommand::EndEvent, NormalsGuard());
  for (const Replacement& r : kReplacements) shaders->AddShaderReplacement(r.shader, r.tag, true, r.text, false);
  return true;
}

std::string EnvironmentTexturePath(const std::string& programFolder) {
  std::string folder = programFolder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + "teeth.jpg";
}

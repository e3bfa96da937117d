/*
 * Holds one jaw's gum and remakes it by running a GingivaSimulation on the environment last
 * adopted. SetGumCreationEnvironment comes first: it compares the new tooth frames with the
 * previous ones and marks what changed. Update then runs the generator and copies its gum, base
 * plane, lines and control points into the members that the getters return. The first gum mesh is
 * the one the actor draws, so it is refilled in place throughout. SaveDebugFiles writes out the
 * meshes and lines held in the members.
 */
#include "anatomy/GingivaObject.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include "core/SafeFileWriter.h"
#include "korvel/CCommonMethod.h"
#include "korvel/GingivaSimulation.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

vtkSmartPointer<vtkPolyData> CopyOf(vtkPolyData* mesh) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  // A null mesh gives an empty object, so the members stay non-null; the copy also outlives the
  // generator.
  if (mesh) copy->DeepCopy(mesh);
  return copy;
}

}  // namespace

GingivaObject::GingivaObject(ArchType arch, vtkSmartPointer<vtkTransform> archTransform)
    : m_ArchType(arch),
      m_ArchTransform(archTransform),
      m_GingivaPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_SecondGingivaPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_UndercutsPolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_BaseLinePolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_GingivaLine1PolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_GingivaLine2PolyData(vtkSmartPointer<vtkPolyData>::New()),
      m_GingivaActor(vtkSmartPointer<vtkActor>::New()),
      m_BasePlane(vtkSmartPointer<vtkPlane>::New()) {
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  // The mapper is given this object once, here. Putting another object in m_GingivaPolyData later
  // would leave the actor drawing the old one.
  mapper->SetInputData(m_GingivaPolyData);
  m_GingivaActor->SetMapper(mapper);
  if (m_ArchTransform) m_GingivaActor->SetUserTransform(m_ArchTransform);
  m_GingivaActor->GetProperty()->SetColor(0.9, 0.5, 0.55);
}

GingivaObject::~GingivaObject() = default;

void GingivaObject::Clear() {
  // In place: the actor's mapper keeps drawing these objects.
  m_GingivaPolyData->Initialize();
  m_SecondGingivaPolyData->Initialize();
}

void GingivaObject::SetGingivaPolyData(vtkPolyData* mesh) {
  if (mesh)
    m_GingivaPolyData->DeepCopy(mesh);
  else
    m_GingivaPolyData->Initialize();
}

void GingivaObject::SetGumCreationEnvironment(const GumCreationEnvironment& environment) {
  GumCreationEnvironment next = environment;
  next.m_IsSomeToothChanged = false;
  next.m_IsFlagAChanged = false;
  next.m_NewToothCount = 0;
  next.m_IsCreateUndercut = m_IsCreateUndercut;
  next.m_IsCreateShellGum = m_IsCreateShellGum;
  constexpr double kMoved = 0.0001;
  bool changed[GumCreationEnvironment::kToothSlots] = {};
  bool isNew[GumCreationEnvironment::kToothSlots] = {};
  for (ToothID t : GetToothIDsOfArch(m_ArchType)) {
    if (t < 0 || t >= GumCreationEnvironment::kToothSlots || !next.m_ToothTransform[t]) continue;
    const GumCreationEnvironment& previous = m_Environment;
    // Axis 3 needs no test, as a turn that leaves axes 1 and 2 where they were is no turn at all.
    // A shift of 0.00005 stays unmarked, one of 0.001 marks the tooth.
    changed[t] = (next.m_Origin[t] - previous.m_Origin[t]).Length() > kMoved ||
                 (next.m_Axis1[t] - previous.m_Axis1[t]).Length() > kMoved ||
                 (next.m_Axis2[t] - previous.m_Axis2[t]).Length() > kMoved || next.m_FlagB[t] != previous.m_FlagB[t];
    if (next.m_FlagA[t] != previous.m_FlagA[t]) {
      changed[t] = true;
      next.m_IsFlagAChanged = true;
    }
    if (changed[t]) next.m_IsSomeToothChanged = true;
    if (!next.m_FlagA[t]) {
      ++next.m_NewToothCount;
      isNew[t] = true;
    }
  }
  // A second pass, because m_IsFlagAChanged is settled only when the whole jaw has been seen. If
  // one tooth's m_FlagA went from false to true, that tooth is marked, and so is every tooth with
  // a source whose flag is still false; an otherwise unchanged tooth whose flag was already true
  // stays at 0.
  for (ToothID t : GetToothIDsOfArch(m_ArchType))
    if (t >= 0 && t < GumCreationEnvironment::kToothSlots)
      next.m_ToothChanged[t] = (next.m_IsFlagAChanged && isNew[t]) || changed[t] ? 1 : 0;
  // Stored last: previous above refers to m_Environment itself.
  m_Environment = next;
}

void GingivaObject::GetDeformControlPoints(std::vector<CVector3d>& first, std::vector<CVector3d>& second,
                                           std::vector<CVector3d>& third, std::vector<CVector3d>& fourth) const {
  first = m_DeformControlPoints[0];
  second = m_DeformControlPoints[1];
  third = m_DeformControlPoints[2];
  fourth = m_DeformControlPoints[3];
}

bool GingivaObject::Update() {
  const auto start = std::chrono::steady_clock::now();
  m_LabialPointsConnectNextTooth.clear();
  m_UndercutsPolyData = vtkSmartPointer<vtkPolyData>::New();
  m_BaseLinePolyData = vtkSmartPointer<vtkPolyData>::New();

  GingivaSimulation generator(static_cast<int>(m_ArchType));
  generator.SetDebugActorCollection(m_DebugActorCollection);
  // The generator gets a pointer, so m_Environment must not be replaced while it runs.
  generator.SetGumCreationEnvironment(&m_Environment);
  if (!m_LogFolder.empty()) generator.SaveLog(m_LogFolder);
  m_IsUpToDate = generator.Run();
  if (!m_IsUpToDate) return false;

  vtkSmartPointer<vtkPlane> plane = generator.GetBasePlane();
  vtkSmartPointer<vtkPolyData> gum = generator.GetOutputPolyData(false);
  std::printf("GingivaObject::Update  %d   p1  %.2fms\n", static_cast<int>(m_ArchType), MillisecondsSince(start));
  const auto second = std::chrono::steady_clock::now();
  if (gum) {
    generator.GetDeformControlPoints(m_DeformControlPoints[0], m_DeformControlPoints[1], m_DeformControlPoints[2],
                                     m_DeformControlPoints[3]);
    // The option tested is the one in force when the environment was adopted, while
    // GetUndercutsPolyData tests the current one. Switched on after a run without it, the getter
    // returns an empty mesh until the next run.
    if (m_Environment.m_IsCreateUndercut && generator.GetUndercutsPd())
      m_UndercutsPolyData->DeepCopy(generator.GetUndercutsPd());
    // In place: the actor's mapper draws this object.
    m_GingivaPolyData->DeepCopy(gum);
    m_SecondGingivaPolyData->DeepCopy(generator.GetOutputPolyData(true));
    if (plane) {
      m_BasePlane->SetNormal(plane->GetNormal());
      m_BasePlane->SetOrigin(plane->GetOrigin());
    }
    // Unlike the gum, the lines become new objects: a caller that kept an earlier one still has
    // the earlier run's line.
    m_GingivaLine1PolyData = CopyOf(generator.GetGingivaLine1PolyData());
    m_GingivaLine2PolyData = CopyOf(generator.GetGingivaLine2PolyData());
    m_BaseLinePolyData = CopyOf(generator.GetBaseLinePolyData());
    m_LabialPointsConnectNextTooth = generator.GetLabialPointsConnectNextTooth();
    // The smart pointers in the map keep these meshes after the generator is destroyed.
    m_VerticalLinePolyData = generator.GetVerticalLinePdMap();
  }
  std::printf("GingivaObject::Update  %d  p2  %.2fms\n", static_cast<int>(m_ArchType), MillisecondsSince(second));
  return true;
}

bool GingivaObject::SaveDebugFiles() const {
  const std::string folder = m_WorkPath + "GumDebugTool/";
  std::error_code ignored;
  // u8path because the work path is UTF-8. The error code keeps a failure from throwing; the
  // result of this method comes from the writers alone.
  std::filesystem::create_directories(std::filesystem::u8path(folder), ignored);
  const std::string prefix = folder + std::to_string(static_cast<int>(m_ArchType));
  auto pointsOf = [](vtkPolyData* mesh) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    if (mesh && mesh->GetPoints()) points->DeepCopy(mesh->GetPoints());
    return points;
  };
  bool ok = CCommonMethod::WritePointsInToAscFile(pointsOf(m_GingivaLine1PolyData), prefix + "_GingivaLine1.asc");
  // The writer stands before "&& ok" so that it runs even when an earlier file failed.
  ok = CCommonMethod::WritePointsInToAscFile(pointsOf(m_GingivaLine2PolyData), prefix + "_GingivaLine2.asc") && ok;
  ok = CCommonMethod::WritePointsInToAscFile(pointsOf(m_BaseLinePolyData), prefix + "_GingivaBaseLine.asc") && ok;
  auto vertical = vtkSmartPointer<vtkPoints>::New();
  for (const auto& [id, line] : m_VerticalLinePolyData)
    if (line && line->GetPoints())
      for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) vertical->InsertNextPoint(line->GetPoint(i));
  ok = CCommonMethod::WritePointsInToAscFile(vertical, prefix + "_GingivaVerticalLines.asc") && ok;

  // Binary little-endian PLY: float corners, triangles as a byte count and three ints.
  SafeFileWriter out(prefix + "_Gingiva.ply");
  if (out.IsOpen()) {
    // Collected first, since the header needs the face count before any data. Other polygons are
    // left out, so the count is that of the triangles, not of the cells.
    std::vector<std::array<std::int32_t, 3>> triangles;
    auto it = vtk::TakeSmartPointer(m_GingivaPolyData->GetPolys()->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      if (n == 3)
        triangles.push_back(
            {static_cast<std::int32_t>(ids[0]), static_cast<std::int32_t>(ids[1]), static_cast<std::int32_t>(ids[2])});
    }
    std::ostream& stream = out.Stream();
    stream << "ply\nformat binary_little_endian 1.0\nelement vertex " << m_GingivaPolyData->GetNumberOfPoints()
           << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << triangles.size()
           << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (vtkIdType i = 0; i < m_GingivaPolyData->GetNumberOfPoints(); ++i) {
      double x[3];
      m_GingivaPolyData->GetPoint(i, x);
      // A vertex takes 12 bytes and a triangle 13, written as they lie in memory: 1000 points and
      // 1996 triangles make 12000 + 25948 bytes after the header. The points are the mesh's own,
      // without the jaw transform.
      const float f[3] = {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
      stream.write(reinterpret_cast<const char*>(f), sizeof f);
    }
    for (const auto& t : triangles) {
      const unsigned char three = 3;
      stream.write(reinterpret_cast<const char*>(&three), 1);
      stream.write(reinterpret_cast<const char*>(t.data()), sizeof(std::int32_t) * 3);
    }
  }
  return out.IsOpen() && out.Commit() && ok;
}

// A new case from its jaw scans, and the standard teeth shipped with the
// program.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include <json/json.h>
#include <vtkCellPicker.h>
#include <vtkCleanPolyData.h>
#include <vtkPoints.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataNormals.h>
#include <vtkQuadricDecimation.h>
#include <vtkSTLReader.h>
#include <vtkTriangleFilter.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/ScanImport.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"

namespace fs = std::filesystem;

namespace molvra::scan {

namespace {

class StepTimer {
 public:
  explicit StepTimer(double* total) : m_total(total), m_start(std::chrono::steady_clock::now()) {}
  ~StepTimer() {
    if (m_total) m_total[0] += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  }

 private:
  double* m_total;
  std::chrono::steady_clock::time_point m_start;
};

double* Slot(ImportTimes* times, double ImportTimes::*member) { return times ? &(times->*member) : nullptr; }

// Whether the file is shaped like an STL: text starting with "solid", or an
// 80-byte header, a triangle count and 50 bytes per triangle. A binary file
// may carry bytes after its triangles, or a wrong count (some writers leave
// it 0) when its size is a whole number of triangles.
bool LooksLikeStl(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(fs::u8path(path), ec);
  if (ec) return false;
  std::ifstream in(fs::u8path(path), std::ios::binary);
  std::string head(512, '\0');
  in.read(&head[0], static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));

  const std::size_t start = head.find_first_not_of(" \t\r\n");
  if (start != std::string::npos && head.compare(start, 5, "solid") == 0) {
    bool text = true;
    for (unsigned char c : head) text = text && (c == '\t' || c == '\r' || c == '\n' || (c >= 32 && c < 127));
    if (text) return true;
  }
  if (size < 84 + 50 || head.size() < 84) return false;
  std::uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(head[80 + i]);
  return (count > 0 && 84 + 50 * static_cast<std::uintmax_t>(count) <= size) || (size - 84) % 50 == 0;
}

// Triangles with a coordinate that is not finite or lies beyond 100 m are no
// part of a jaw (a binary file's trailing bytes read as triangles, say) and
// are dropped; when more than 1 % of them are such, the file is no scan at
// all and the result is empty.
vtkSmartPointer<vtkPolyData> DropImplausibleTriangles(vtkPolyData* mesh) {
  const double limit = 1e5;  // mm
  std::vector<char> badPoint(static_cast<std::size_t>(mesh->GetNumberOfPoints()), 0);
  double p[3];
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    mesh->GetPoint(i, p);
    for (double c : p)
      if (!std::isfinite(c) || std::abs(c) > limit) badPoint[static_cast<std::size_t>(i)] = 1;
  }
  std::vector<vtkIdType> badCells;
  for (vtkIdType cell = 0; cell < mesh->GetNumberOfCells(); ++cell) {
    vtkIdType n;
    const vtkIdType* ids;
    mesh->GetCellPoints(cell, n, ids);
    for (vtkIdType k = 0; k < n; ++k)
      if (badPoint[static_cast<std::size_t>(ids[k])]) {
        badCells.push_back(cell);
        break;
      }
  }
  auto result = vtkSmartPointer<vtkPolyData>::New();
  if (badCells.empty()) {
    result->ShallowCopy(mesh);
  } else if (badCells.size() * 100 <= static_cast<std::size_t>(mesh->GetNumberOfCells())) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(mesh);
    copy->BuildCells();
    for (vtkIdType cell : badCells) copy->DeleteCell(cell);
    copy->RemoveDeletedCells();
    auto unused = vtkSmartPointer<vtkCleanPolyData>::New();  // drops the points no cell uses
    unused->SetInputData(copy);
    unused->PointMergingOff();
    unused->Update();
    result->ShallowCopy(unused->GetOutput());
  }
  return result;
}

}  // namespace

RepairSteps DefaultRepairSteps() {
  return {[](vtkPolyData* mesh) { CPolydataMethods::RemoveSelfIntersectionCells(mesh); },
          [](vtkPolyData* mesh) { return CPolydataMethods::RepairPolyDataNew(mesh); }};
}

vtkSmartPointer<vtkPolyData> ReadScan(const std::string& path, ImportTimes* times) {
  StepTimer timer(Slot(times, &ImportTimes::read));
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  if (!LooksLikeStl(path)) return mesh;
  auto reader = vtkSmartPointer<vtkSTLReader>::New();
  reader->SetFileName(path.c_str());
  reader->Update();
  return DropImplausibleTriangles(reader->GetOutput());
}

vtkSmartPointer<vtkPolyData> BoundScanCells(vtkPolyData* scan, ImportTimes* times) {
  StepTimer timer(Slot(times, &ImportTimes::bound));
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  const vtkIdType n = scan->GetNumberOfCells();
  if (n > kMaxScanCells) {
    auto decimation = vtkSmartPointer<vtkQuadricDecimation>::New();
    decimation->SetInputData(scan);
    decimation->SetTargetReduction(static_cast<double>(n - kMaxScanCells) / static_cast<double>(n));
    decimation->Update();
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputConnection(decimation->GetOutputPort());
    triangles->Update();
    mesh->DeepCopy(triangles->GetOutput());
  } else {
    mesh->DeepCopy(scan);
  }
  return mesh;
}

int RunRepairPasses(vtkSmartPointer<vtkPolyData>& mesh, vtkIdType targetCells, const RepairSteps& steps,
                    ImportTimes* times) {
  int passes = 0;
  bool changed = false;
  for (int r = 0; r < 2 || (r < 3 && changed); ++r) {
    {
      StepTimer timer(Slot(times, &ImportTimes::selfIntersections));
      steps.removeSelfIntersections(mesh);
    }
    {
      StepTimer timer(Slot(times, &ImportTimes::repair));
      changed = steps.repair(mesh);
    }
    auto largest = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
    {
      StepTimer timer(Slot(times, &ImportTimes::largestRegion));
      largest->SetInputData(mesh);
      largest->SetExtractionModeToLargestRegion();
      largest->Update();
    }
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    {
      StepTimer timer(Slot(times, &ImportTimes::clean));
      clean->SetInputConnection(largest->GetOutputPort());
      clean->PointMergingOn();
      clean->Update();
    }
    auto result = vtkSmartPointer<vtkPolyData>::New();
    {
      StepTimer timer(Slot(times, &ImportTimes::decimation));
      const vtkIdType cleaned = clean->GetOutput()->GetNumberOfCells();
      // The decimation's target is clamped to 0..1: it only ever brings a
      // pass that grew the mesh back to about targetCells, so a pass that
      // did not grow it skips the filter.
      if (cleaned > targetCells && targetCells > 0) {
        auto decimation = vtkSmartPointer<vtkQuadricDecimation>::New();
        decimation->SetInputConnection(clean->GetOutputPort());
        decimation->SetTargetReduction(1.0 - static_cast<double>(targetCells) / static_cast<double>(cleaned));
        decimation->Update();
        result->DeepCopy(decimation->GetOutput());
      } else {
        result->ShallowCopy(clean->GetOutput());
      }
    }
    mesh = result;
    ++passes;
  }
  return passes;
}

}  // namespace molvra::scan

namespace {

// One jaw's scan, read and repaired on a worker thread; the log lines wait
// for the GUI thread.
struct JawImport {
  std::string path;  // UTF-8
  vtkSmartPointer<vtkPolyData> mesh;  // null: the jaw stays absent
  vtkIdType readCells = 0;
  int passes = 0;

  void Run() {
    vtkSmartPointer<vtkPolyData> scan = molvra::scan::ReadScan(path);
    readCells = scan->GetNumberOfCells();
    if (readCells == 0) return;
    vtkSmartPointer<vtkPolyData> bounded = molvra::scan::BoundScanCells(scan);
    passes = molvra::scan::RunRepairPasses(bounded, bounded->GetNumberOfCells());
    if (bounded->GetNumberOfCells() > 0) mesh = bounded;
  }
};

}  // namespace

void MouthObject::LoadArchScans(const std::string& workPath) {
  m_patientPath = workPath;
  std::map<ArchType, JawImport> imports;
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const std::string path = AnsiToUtf8(workPath + (arch == kUpperArch ? "s0.stl" : "x0.stl"));
    if (!std::ifstream(fs::u8path(path), std::ios::binary).is_open()) continue;  // no scan of this jaw
    imports[arch].path = path;
  }
  // The jaws are independent: each on its own thread, joined here.
  std::vector<std::thread> workers;
  for (auto& entry : imports) workers.emplace_back(&JawImport::Run, &entry.second);
  for (std::thread& worker : workers) worker.join();

  for (auto& entry : imports) {
    const JawImport& import = entry.second;
    if (import.readCells == 0) {
      LOG_ERR("the scan ", import.path, " holds no readable triangles; the jaw is left out");
      continue;
    }
    if (!import.mesh) {
      LOG_ERR("nothing of the scan ", import.path, " is left after the repair; the jaw is left out");
      continue;
    }
    LOG_INFO("scan ", import.path, ": ", import.readCells, " cells read, ", import.mesh->GetNumberOfCells(),
             " after ", import.passes, " repair passes");
    ArchObject* jaw = GetArchObject(entry.first);
    // Each pass hands its mesh to the jaw in turn and only the last one
    // stays, so the jaw gets that one (and builds its locators once).
    jaw->SetArchPolyData(import.mesh);
    m_archPicker->AddPickList(jaw->GetArchActor());
    jaw->SetArchExist(true);
  }

  std::ifstream coordinateFile(fs::u8path(PatientFile("UserDataInfo/MouthCoordinateInfo.dat")), std::ios::binary);
  const bool coordinateFileFailed = !coordinateFile.is_open();
  coordinateFile.close();
  InitMouthCoordinate(coordinateFileFailed);
  EnsureUserDataFolder();
}

void MouthObject::LoadStandardTeeth() {
  const std::string folder = GetExePath(true) + "StandardTooth/";
  for (ToothID id = 1; id <= 32; ++id) {
    const std::string path = folder + std::to_string(id) + ".stl";
    std::error_code ec;
    if (!fs::is_regular_file(fs::u8path(path), ec)) {
      LOG_WARNING("standard tooth ", path, " is missing; tooth ", id, " has no standard tooth");
      continue;
    }
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(path.c_str());
    reader->Update();
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputConnection(reader->GetOutputPort());
    triangles->Update();
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->DeepCopy(triangles->GetOutput());
    auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
    normals->SetInputData(mesh);
    normals->Update();
    mesh->DeepCopy(normals->GetOutput());
    if (ToothObject* tooth = GetToothObject(id)) tooth->SetStandardToothPolyData(mesh);
  }
  m_standardTeethLoaded = true;
  LoadStandardTeethFeatures();
}

namespace {

// "x,y,z" into the point; anything else leaves it alone. Each part is read
// for its leading number (0 when there is none).
void ReadTriple(const Json::Value& value, CVector3d& point) {
  if (!value.isString()) return;
  const std::vector<std::string> parts = SplitString(value.asString(), ',');
  if (parts.size() != 3) return;
  point = CVector3d(std::atof(parts[0].c_str()), std::atof(parts[1].c_str()), std::atof(parts[2].c_str()));
}

}  // namespace

void MouthObject::LoadStandardTeethFeatures() {
  const std::string path = GetExePath(false) + "StandardTooth/features.json";
  std::ifstream in(fs::u8path(AnsiToUtf8(path)));
  if (!in.is_open()) {
    LOG_WARNING("no standard tooth features at ", path);
    return;
  }
  std::string text;
  for (std::string line; std::getline(in, line);) text += line + "\n";
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream stream(text);
  if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject()) {
    LOG_WARNING("standard tooth features at ", path, " cannot be read: ", errors);
    return;
  }
  const Json::Value& members = root;
  for (ToothID id = 1; id <= 32; ++id) {
    const Json::Value& entries = members[std::to_string(id)];
    if (!entries.isArray()) continue;
    CVector3d fa(0, 0, 0), faUp(0, 0, 0), rootPoint(0, 0, 0);
    for (const Json::Value& entry : entries) {
      if (!entry.isObject()) continue;
      // A malformed value is not used, so the last well-formed one wins.
      if (entry.isMember("FA")) ReadTriple(entry["FA"], fa);
      if (entry.isMember("FAUp")) ReadTriple(entry["FAUp"], faUp);
      if (entry.isMember("Root")) ReadTriple(entry["Root"], rootPoint);
    }
    ToothObject* tooth = GetToothObject(id);
    if (!tooth) continue;
    ToothFeatureObject* features = tooth->GetToothFeatureObject();
    features->SetReferencePoint(fa);
    features->SetStandardFAUpPoint(faUp);
    features->SetStandardRootPoint(rootPoint);
    tooth->FitStandardTooth();
  }
}

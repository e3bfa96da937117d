// A new case from its jaw scans, and the standard teeth shipped with the
// program.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include <vtkCellPicker.h>
#include <vtkPolyDataNormals.h>
#include <vtkSTLReader.h>
#include <vtkTriangleFilter.h>

#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/ScanImport.h"
#include "core/StandardTeethFeatures.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"

namespace fs = std::filesystem;

namespace {

// One jaw's scan, read and repaired on a worker thread; the log lines wait
// for the GUI thread.
struct JawImport {
  std::string path;                   // UTF-8
  vtkSmartPointer<vtkPolyData> mesh;  // null: the jaw stays absent
  vtkIdType readCells = 0;
  vtkIdType implausible = 0;  // triangles dropped on reading
  double extent = 0;          // longest side of the scan's bounding box (mm)
  bool jawSized = false;
  int passes = 0;
  molvra::scan::RepairReport repair;

  void Run() {
    vtkSmartPointer<vtkPolyData> scan = molvra::scan::ReadScan(path, nullptr, &implausible);
    readCells = scan->GetNumberOfCells();
    if (readCells == 0) return;
    double bounds[6];
    scan->GetBounds(bounds);
    extent = std::max({bounds[1] - bounds[0], bounds[3] - bounds[2], bounds[5] - bounds[4]});
    jawSized = molvra::scan::IsJawSized(scan);
    if (!jawSized) return;
    vtkSmartPointer<vtkPolyData> bounded = molvra::scan::BoundScanCells(scan);
    passes = molvra::scan::RunRepairPasses(bounded, bounded->GetNumberOfCells(), molvra::scan::DefaultRepairSteps(),
                                           nullptr, &repair);
    if (bounded->GetNumberOfCells() > 0) mesh = bounded;
  }
};

// A share in whole percents, never 0 % or 100 % for one that is neither.
std::string Percent(double share) {
  int percent = static_cast<int>(std::lround(share * 100.0));
  if (share > 0) percent = std::max(percent, 1);
  if (share < 1) percent = std::min(percent, 99);
  return std::to_string(percent) + " %";
}

}  // namespace

double MouthObject::GetScanKeptShare(ArchType arch) const {
  const auto found = m_scanKeptShare.find(arch);
  return found == m_scanKeptShare.end() ? 1.0 : found->second;
}

void MouthObject::LoadArchScans(const std::string& workPath) {
  m_patientPath = workPath;
  m_scanKeptShare.clear();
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
      if (import.implausible > 0)
        LOG_ERR("the scan ", import.path, " is no jaw: most of its triangles (", import.implausible,
                ") lie beyond 100 m or are not finite; the jaw is left out");
      else
        LOG_ERR("the scan ", import.path, " holds no readable triangles; the jaw is left out");
      continue;
    }
    if (import.implausible > 0)
      LOG_WARNING("scan ", import.path, ": ", import.implausible, " triangles beyond 100 m or not finite were dropped");
    if (!import.jawSized) {
      LOG_ERR("the scan ", import.path, " is too small to be a jaw (", import.readCells, " triangles, ", import.extent,
              " mm across; a jaw has at least ", molvra::scan::kMinScanCells, " triangles and ",
              molvra::scan::kMinScanExtent, " mm); the jaw is left out");
      continue;
    }
    if (!import.mesh) {
      LOG_ERR("nothing of the scan ", import.path, " is left after the repair; the jaw is left out");
      continue;
    }
    LOG_INFO("scan ", import.path, ": ", import.readCells, " cells read, ", import.mesh->GetNumberOfCells(), " after ",
             import.passes, " repair passes");
    if (import.repair.keptShare < molvra::scan::kKeptShareToReport)
      LOG_WARNING("scan ", import.path, " is in several pieces: the largest, kept, holds ",
                  Percent(import.repair.keptShare), " of its triangles; ", Percent(1.0 - import.repair.keptShare),
                  " were dropped");
    if (import.repair.holesClosed > 0)
      LOG_INFO("scan ", import.path, ": ", import.repair.holesClosed, " holes left by the repair were closed");
    if (import.repair.holesLeftOpen > 0)
      LOG_WARNING("scan ", import.path, ": ", import.repair.holesLeftOpen,
                  " holes left by the repair could not be closed without crossing the surface");
    m_scanKeptShare[entry.first] = import.repair.keptShare;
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
  const std::string folder = StandardToothFolderPath(true);
  // Each standard tooth is its own file and goes to its own tooth: they are
  // read side by side.
  std::vector<vtkSmartPointer<vtkPolyData>> meshes(32);
  WorkerPool::Shared().ParallelFor(meshes.size(), [&folder, &meshes](std::size_t i) {
    const std::string path = folder + std::to_string(i + 1) + ".stl";
    std::error_code ec;
    if (!fs::is_regular_file(fs::u8path(path), ec)) return;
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
    meshes[i] = mesh;
  });
  for (ToothID id = 1; id <= 32; ++id) {
    const vtkSmartPointer<vtkPolyData>& mesh = meshes[static_cast<std::size_t>(id - 1)];
    if (!mesh) {
      LOG_WARNING("standard tooth ", folder + std::to_string(id) + ".stl", " is missing; tooth ", id,
                  " has no standard tooth");
      continue;
    }
    if (ToothObject* tooth = GetToothObject(id)) tooth->SetStandardToothPolyData(mesh);
  }
  m_standardTeethLoaded = true;
  LoadStandardTeethFeatures();
}

void MouthObject::LoadStandardTeethFeatures() {
  const std::string path = StandardTeethFeaturesPath();
  std::vector<ToothObject*> fitted;
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    for (const auto& [id, points] : ReadStandardTeethFeatures(path, arch)) {
      ToothObject* tooth = GetToothObject(id);
      if (!tooth) continue;
      auto point = [&points = points](const char* name) {
        const auto found = points.find(name);
        return found == points.end() ? CVector3d() : found->second;
      };
      ToothFeatureObject* features = tooth->GetToothFeatureObject();
      features->SetReferencePoint(point("FA"));
      features->SetStandardFAUpPoint(point("FAUp"));
      features->SetStandardRootPoint(point("Root"));
      fitted.push_back(tooth);
    }
  }
  // A fit (a registration of up to a tenth of a second) reads and writes only
  // its own tooth, and each jaw's entries are that jaw's own teeth: the teeth
  // are fitted side by side.
  WorkerPool::Shared().ParallelFor(fitted.size(), [&fitted](std::size_t i) { fitted[i]->FitStandardTooth(); });
}

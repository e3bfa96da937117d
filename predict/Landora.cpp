/*
 * Turns a crown mesh into a point on its surface and an axis direction by way of a voxel grid. The
 * constructor picks the runner once, either the heuristic or a graph file that has passed the
 * checks, and leaves it null when the graph is refused. getFACC then widens the crown's bounds,
 * fills the grid with STL2Voxel, runs the model through Predict and maps the resulting fractions
 * back to the mesh. The same box has to serve both the grid and the mapping back, or the point
 * lands in the wrong place.
 */
#include "predict/Landora.h"

#include <vtkCellLocator.h>
#include <vtkImageData.h>
#include <vtkImageExport.h>
#include <vtkImageStencil.h>
#include <vtkPolyDataToImageStencil.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include "platform/PlatformPaths.h"
#include "predict/runner/GraphDefCheck.h"
#include "predict/runner/ModelRunner.h"

namespace {

// CheckGraphDef demands both names and the OpenCV runner is then given the same ones, so the check
// and the run cannot disagree about them.
const char kInputNode[] = "0";
const char kOutputNode[] = "add_1";

void PrintStatus(const std::string& text) {
  std::cout << text;
  std::cout.flush();
}

// Either kind of slash or a drive colon counts on every platform, so "C:x" is absolute too.
bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
}

// Tests by opening the file, so one that exists but cannot be read counts as absent.
bool FileExists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// The choice of backend is worth one line per program run and choice.
void LogChoice(const std::string& text) {
  // Shared by all predictors of the process. Only a repeat of the latest line is dropped: choices
  // A, A, B, A print three lines.
  static std::mutex mutex;
  static std::string last;
  std::lock_guard<std::mutex> lock(mutex);
  if (text == last) return;
  last = text;
  std::cerr << "[Landora] " << text << std::endl;
}

}  // namespace

Landora::Landora(const char* graphPath) {
  const std::string setting = graphPath ? graphPath : "";
  const std::string programFolder = molvra::platform::GetExePath();
  std::string file;
  // Only an empty setting may fall back quietly: without the default file, the path stays empty
  // and the heuristic is used. A file named in the setting is not tested here, so its absence
  // shows up as a read error below.
  if (setting.empty()) {
    const std::string candidate = programFolder + kDefaultGraphFile;
    if (FileExists(candidate)) file = candidate;
  } else if (setting != kHeuristic) {
    file = IsAbsolute(setting) ? setting : programFolder + setting;
  }

  PrintStatus("OK");  // the session itself needs nothing
  if (file.empty()) {
    m_runner = landora::MakeHeuristicRunner();
    // Stand in for the read and graph statuses, so this path also prints three texts.
    PrintStatus("OK");
    PrintStatus("OK");
    LogChoice("FA points from the heuristic estimate (no graph file)");
    return;
  }
  std::string bytes, error;
  // The check runs only on bytes that were read, and the error holds the reason of whichever step
  // failed. Returning here leaves the runner null, which getFACC and Predict test for.
  if (!landora::ReadModelFile(file, landora::kMaxModelFileBytes, bytes, error) ||
      !landora::CheckGraphDef(bytes, {kInputNode, kOutputNode}, error)) {
    PrintStatus(error);
    PrintStatus("Failed precondition: no graph was loaded");
    LogChoice("FA points unavailable: the graph " + file + " was refused");
    return;
  }
  PrintStatus("OK");
  std::string status;
  m_runner = landora::MakeOpenCvDnnRunner(bytes, kInputNode, kOutputNode, status);
  PrintStatus(status);
  LogChoice(m_runner ? "FA points from the graph " + file : "FA points unavailable: OpenCV refused " + file);
}

// Defined here because the header only forward-declares ModelRunner, and unique_ptr needs the
// complete type to delete it.
Landora::~Landora() = default;

std::string Landora::Backend() const { return m_runner ? m_runner->Backend() : "none"; }

void Landora::STL2Voxel(vtkSmartPointer<vtkPolyData> mesh, int n, std::vector<float>& out, double* bounds) {
  if (!mesh || n <= 0 || !bounds) return;
  double spacing[3], origin[3];
  for (int a = 0; a < 3; ++a) {
    // Samples sit at voxel centres: a box from 0 to 64 with n = 64 gives spacing 1, a first centre
    // at 0.5 and a last one at 63.5.
    spacing[a] = (bounds[2 * a + 1] - bounds[2 * a]) / n;
    origin[a] = bounds[2 * a] + spacing[a] / 2;
  }
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetSpacing(spacing);
  image->SetDimensions(n, n, n);
  image->SetExtent(0, n - 1, 0, n - 1, 0, n - 1);
  image->SetOrigin(origin);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
  const vtkIdType count = static_cast<vtkIdType>(n) * n * n;
  // The image starts as all ones; the stencil below keeps them inside the mesh and writes the
  // background 0 elsewhere.
  std::fill_n(static_cast<unsigned char*>(image->GetScalarPointer()), count, static_cast<unsigned char>(1));

  auto stencil = vtkSmartPointer<vtkPolyDataToImageStencil>::New();
  stencil->SetInputData(mesh);
  // Origin, spacing and extent must equal the image's, or the stencil would cut at shifted voxels.
  stencil->SetOutputOrigin(origin);
  stencil->SetOutputSpacing(spacing);
  stencil->SetOutputWholeExtent(image->GetExtent());
  stencil->Update();

  auto cut = vtkSmartPointer<vtkImageStencil>::New();
  cut->SetInputData(image);
  cut->SetStencilConnection(stencil->GetOutputPort());
  cut->ReverseStencilOff();
  cut->SetBackgroundValue(0);
  cut->Update();

  auto exporter = vtkSmartPointer<vtkImageExport>::New();
  exporter->SetInputConnection(cut->GetOutputPort());
  // Exports rows from the lowest y upwards, which gives the ascending y order that the runners
  // index by.
  exporter->ImageLowerLeftOn();
  exporter->Update();
  std::vector<unsigned char> buffer(static_cast<std::size_t>(count));
  exporter->Export(buffer.data());
  out.reserve(out.size() + buffer.size());
  for (unsigned char value : buffer) out.push_back(static_cast<float>(value));
}

LandoraOutput Landora::predict(std::vector<float>* voxels, int n) {
  // A null grid gives the default output, with ok false, and prints no status.
  if (!voxels) return LandoraOutput();
  return Predict(*voxels, n, {0, 1, 0, 1, 0, 1});
}

LandoraOutput Landora::Predict(const std::vector<float>& voxels, int n, const std::array<double, 6>& box) {
  LandoraOutput output;
  // This text stands when there is no runner; otherwise Run replaces it.
  std::string status = "Failed precondition: no graph was loaded";
  if (m_runner) output.ok = m_runner->Run(voxels, n, box, output.values, status);
  PrintStatus(status);
  if (!output.ok) output.values = {};
  return output;
}

// Works in three steps: voxelise the crown in a widened box, run the model, then snap the
// predicted point to the mesh. Each failure returns before the caller's arrays are touched.
bool Landora::getFACC(vtkSmartPointer<vtkPolyData> crown, double* point, double* direction) {
  if (!m_runner || !crown || !point || !direction || crown->GetNumberOfCells() == 0) return false;
  double bounds[6];
  crown->GetBounds(bounds);
  std::array<double, 6> box;
  for (int a = 0; a < 3; ++a) {
    const double extent = bounds[2 * a + 1] - bounds[2 * a];
    // Written as a negation so that a NaN extent is refused along with zero and negative ones.
    if (!(extent > 0) || !std::isfinite(extent)) return false;
    // A margin of a tenth on each side keeps the crown off the grid's border: bounds 0 to 10
    // become -1 to 11, with voxels 12 / 64 = 0.1875 wide.
    box[2 * a] = bounds[2 * a] - 0.1 * extent;
    box[2 * a + 1] = bounds[2 * a + 1] + 0.1 * extent;
  }
  std::vector<float> grid;
  STL2Voxel(crown, kGridSize, grid, box.data());
  const LandoraOutput output = Predict(grid, kGridSize, box);
  if (!output.ok) return false;

  double guess[3];
  // The first three outputs are fractions of the widened box, not of the crown's bounds: 0.5 in a
  // box from -1 to 11 gives 5.
  for (int a = 0; a < 3; ++a) guess[a] = box[2 * a] + (box[2 * a + 1] - box[2 * a]) * output.values[a];
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(crown);
  locator->BuildLocator();
  double closest[3], distance2 = 0;
  vtkIdType cell = -1;
  int subId = 0;
  // The guess can lie off the surface, so the nearest point on the mesh is taken. The cell stays
  // at -1 when none is found.
  locator->FindClosestPoint(guess, closest, cell, subId, distance2);
  if (cell < 0) return false;
  for (int a = 0; a < 3; ++a) {
    point[a] = closest[a];
    direction[a] = output.values[3 + a];
  }
  return true;
}

/*
 * Loads the stock crown mesh of a tooth and extracts a crown's open border as one ordered chain.
 * The chain's direction is matched to the triangles along it, so that callers can rely on the
 * winding.
 */
#include "anatomy/StandardCrown.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkSTLReader.h>

#include "core/StandardTeethFeatures.h"
#include "korvel/CCommonMethod.h"

vtkSmartPointer<vtkPolyData> ReadStandardCrown(ToothID id) {
  if (id < 1 || id > 32) return nullptr;
  const std::string file = StandardToothFolderPath(true) + std::to_string(id) + ".stl";
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(file), ec)) return nullptr;
  auto reader = vtkSmartPointer<vtkSTLReader>::New();
  reader->SetFileName(file.c_str());
  reader->Update();
  if (reader->GetOutput()->GetNumberOfCells() == 0) return nullptr;
  auto crown = vtkSmartPointer<vtkPolyData>::New();
  crown->DeepCopy(reader->GetOutput());
  return crown;
}

vtkSmartPointer<vtkPolyData> CrownBorderChain(vtkPolyData* crown) {
  if (!crown) return nullptr;
  auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
  edges->SetInputData(crown);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->Update();
  auto chain = vtkSmartPointer<vtkPolyData>::New();
  chain->DeepCopy(edges->GetOutput());
  // Sorting joins the loose border edges into one line; fewer than three points cannot enclose an
  // opening.
  if (chain->GetNumberOfPoints() < 3 || !CCommonMethod::SortLinePoints(chain)) return nullptr;
  if (chain->GetNumberOfPoints() < 3) return nullptr;
  // GetPointCells below needs these links.
  crown->BuildLinks();
  // The edge filter numbers its points afresh, so the crown's own ids are looked up by position.
  const vtkIdType p0 = crown->FindPoint(chain->GetPoint(0));
  const vtkIdType p1 = crown->FindPoint(chain->GetPoint(1));
  bool reverse = false;
  auto cells = vtkSmartPointer<vtkIdList>::New();
  crown->GetPointCells(p0, cells);
  for (vtkIdType c = 0; c < cells->GetNumberOfIds() && !reverse; ++c) {
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    crown->GetCellPoints(cells->GetId(c), n, ids);
    // A triangle that runs p1 to p0 goes against the chain: with p0 = 4 and p1 = 7, triangle (7,
    // 4, 9) asks for a reversal.
    for (vtkIdType k = 0; k < n; ++k)
      if (ids[k] == p1 && ids[(k + 1) % n] == p0) reverse = true;
  }
  if (reverse) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (vtkIdType k = chain->GetNumberOfPoints() - 1; k >= 0; --k) points->InsertNextPoint(chain->GetPoint(k));
    auto line = vtkSmartPointer<vtkCellArray>::New();
    line->InsertNextCell(points->GetNumberOfPoints());
    for (vtkIdType k = 0; k < points->GetNumberOfPoints(); ++k) line->InsertCellPoint(k);
    chain = vtkSmartPointer<vtkPolyData>::New();
    chain->SetPoints(points);
    chain->SetLines(line);
  }
  return chain;
}

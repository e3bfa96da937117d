// The classification, relaxation and convergence follow VTK's
// vtkSmoothPolyDataFilter (VTK 9.1), Copyright (c) Ken Martin, Will
// Schroeder, Bill Lorensen; BSD 3-Clause licence, see VTK's Copyright.txt.
#include "VtkExtendClass/vtkVkSmoothPolyDataFilter.h"

#include <cmath>
#include <memory>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataSetAttributes.h>
#include <vtkExecutive.h>
#include <vtkFloatArray.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolygon.h>

vtkStandardNewMacro(vtkVkSmoothPolyDataFilter);

namespace {

// Vertex kinds, numbered as in VTK's filter.
enum VertexType : int { kSimple = 0, kFixed = 1, kFeatureEdge = 2, kBoundaryEdge = 3 };

// The working record of one point, indexed by point id. The neighbour list is null until a listed
// cell touches the point, so code that reads it must test for that or allocate first.
struct MeshVertex {
  int type = kSimple;
  std::unique_ptr<std::vector<vtkIdType>> edges;  // connected points, when any
};

// Enters one classified edge end into a vertex record, by VTK's rules: an
// edge of a kind moves a simple vertex to that kind with this neighbour
// only; further edges of a kind, and plain edges of a simple vertex, add
// their neighbour; a boundary edge makes any edge vertex a boundary vertex.
void EnterEdge(MeshVertex& v, vtkIdType other, int edge) {
  if (edge && v.type == kSimple) {
    // The plain neighbours gathered so far are dropped, because an edge vertex is to be pulled
    // along its chain alone. A simple vertex with neighbours 4 and 7 that meets a boundary edge to
    // 9 ends with the list {9}; a later plain edge to 5 is ignored, and a second boundary edge to
    // 12 gives {9, 12}.
    v.edges->clear();
    v.edges->push_back(other);
    v.type = edge;
  } else if ((edge && v.type == kBoundaryEdge) || (edge && v.type == kFeatureEdge) || (!edge && v.type == kSimple)) {
    v.edges->push_back(other);
    if (v.type && edge == kBoundaryEdge) v.type = kBoundaryEdge;
  }
}

}  // namespace

vtkVkSmoothPolyDataFilter::vtkVkSmoothPolyDataFilter()
    : Convergence(0.0),
      NumberOfIterations(20),
      RelaxationFactor(0.01),
      FeatureEdgeSmoothing(0),
      FeatureAngle(45.0),
      EdgeAngle(15.0),
      BoundarySmoothing(1),
      GenerateErrorScalars(0),
      GenerateErrorVectors(0),
      OutputPointsPrecision(vtkAlgorithm::DEFAULT_PRECISION),
      InteriorSmoothing(1) {
  // The second port carries the optional source. FillInputPortInformation marks it as optional, so
  // the filter also runs with port 0 alone.
  this->SetNumberOfInputPorts(2);
}

void vtkVkSmoothPolyDataFilter::SetSourceData(vtkPolyData* source) { this->SetInputData(1, source); }

vtkPolyData* vtkVkSmoothPolyDataFilter::GetSource() {
  if (this->GetNumberOfInputConnections(1) < 1) return nullptr;
  return vtkPolyData::SafeDownCast(this->GetExecutive()->GetInputData(1, 0));
}

int vtkVkSmoothPolyDataFilter::FillInputPortInformation(int port, vtkInformation* info) {
  if (!this->Superclass::FillInputPortInformation(port, info)) return 0;
  if (port == 1) info->Set(vtkAlgorithm::INPUT_IS_OPTIONAL(), 1);
  return 1;
}

int vtkVkSmoothPolyDataFilter::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                           vtkInformationVector* outputVector) {
  vtkPolyData* input = vtkPolyData::GetData(inputVector[0]);
  vtkPolyData* output = vtkPolyData::GetData(outputVector);
  const vtkIdType numPts = input->GetNumberOfPoints();
  const vtkIdType numCells = input->GetNumberOfCells();
  // An empty input is reported as an error, yet the request returns 1 and the output gets no
  // points here.
  if (numPts < 1 || numCells < 1) {
    vtkErrorMacro(<< "No data to smooth!");
    return 1;
  }
  // Angles are compared through their cosines, which fall as the angle grows: the default 45
  // degrees gives about 0.707, and a sharper fold has a smaller value.
  const double cosFeatureAngle = std::cos(vtkMath::RadiansFromDegrees(this->FeatureAngle));
  const double cosEdgeAngle = std::cos(vtkMath::RadiansFromDegrees(this->EdgeAngle));

  // With nothing to move, the input's points and cells are passed on as they are. SmoothPointIds
  // is not touched on this path and keeps what an earlier run left in it.
  if (this->NumberOfIterations <= 0 || this->RelaxationFactor == 0.0) {
    output->CopyStructure(input);
    output->GetPointData()->PassData(input->GetPointData());
    output->GetCellData()->PassData(input->GetCellData());
    return 1;
  }

  this->SmoothPointIds = vtkSmartPointer<vtkIdList>::New();
  // Sized for the whole mesh so that point ids index it directly, although just the points of the
  // listed cells get an entry filled.
  std::vector<MeshVertex> verts(numPts);
  std::vector<char> met(numPts, 0);
  vtkPoints* inPts = input->GetPoints();
  // Convergence is a fraction of the bounding box diagonal: 0.001 on a mesh with a diagonal of 200
  // stops the sweeps once the largest offset is 0.2 or less.
  const double conv = this->Convergence * input->GetLength();
  this->UpdateProgress(0.375);

  vtkCellArray* inPolys = input->GetPolys();
  const vtkIdType numPolys = inPolys ? inPolys->GetNumberOfCells() : 0;
  if (numPolys > 0) {
    if (!this->SmoothCellIds) {
      this->SmoothCellIds = vtkSmartPointer<vtkIdList>::New();
      this->SmoothCellIds->SetNumberOfIds(numPolys);
      for (vtkIdType i = 0; i < numPolys; ++i) this->SmoothCellIds->SetId(i, i);
    }
    // The edge queries below read the input's own links; GetPointCells
    // builds them when they are missing and leaves existing ones alone.
    if (input->NeedToBuildCells()) input->BuildCells();
    {
      vtkNew<vtkIdList> probe;
      input->GetPointCells(0, probe);
    }
    vtkNew<vtkIdList> neighbors;
    neighbors->Allocate(VTK_CELL_SIZE);
    double normal[3], neiNormal[3];
    for (vtkIdType c = 0; c < this->SmoothCellIds->GetNumberOfIds(); ++c) {
      const vtkIdType cellId = this->SmoothCellIds->GetId(c);
      vtkIdType npts;
      const vtkIdType* pts;
      input->GetCellPoints(cellId, npts, pts);
      for (vtkIdType i = 0; i < npts; ++i) {
        const vtkIdType p1 = pts[i];
        // The modulo closes the polygon: in a triangle, the edge starting at index 2 ends at index
        // 0. Each corner is p1 once in the walk, so recording p1 alone is enough to list the
        // cell's points.
        const vtkIdType p2 = pts[(i + 1) % npts];
        if (!met[p1]) {
          met[p1] = 1;
          this->SmoothPointIds->InsertNextId(p1);
        }
        // Both ends get a list before classification, since EnterEdge uses the pointer without a
        // test.
        if (!verts[p1].edges) verts[p1].edges = std::make_unique<std::vector<vtkIdType>>();
        if (!verts[p2].edges) verts[p2].edges = std::make_unique<std::vector<vtkIdType>>();

        input->GetCellEdgeNeighbors(cellId, p1, p2, neighbors);
        const vtkIdType numNei = neighbors->GetNumberOfIds();
        int edge = kSimple;
        if (numNei == 0) {
          edge = kBoundaryEdge;
        } else if (numNei >= 2) {
          // Classified once, by the cell of the smallest id.
          vtkIdType j = 0;
          for (; j < numNei; ++j)
            if (neighbors->GetId(j) < cellId) break;
          // Among cells 3, 5 and 8 sharing one edge, cell 3 finds no smaller neighbour and enters
          // a feature edge. From cells 5 and 8 the same edge stays plain, and a vertex already on
          // a feature chain ignores it.
          if (j >= numNei) edge = kFeatureEdge;
        } else if (numNei == 1 && neighbors->GetId(0) > cellId) {
          // With the option off, an edge shared by two cells counts as plain however sharp the
          // fold is, and no normals are computed.
          if (this->FeatureEdgeSmoothing) {
            const vtkIdType nei = neighbors->GetId(0);
            vtkIdType numNeiPts;
            const vtkIdType* neiPts;
            vtkPolygon::ComputeNormal(inPts, static_cast<int>(npts), pts, normal);
            input->GetCellPoints(nei, numNeiPts, neiPts);
            vtkPolygon::ComputeNormal(inPts, static_cast<int>(numNeiPts), neiPts, neiNormal);
            // Coplanar cells with the same orientation give a dot product of 1, and a right-angled
            // fold gives 0, which is below 0.707 at the default angle and makes a feature edge.
            if (vtkMath::Dot(normal, neiNormal) <= cosFeatureAngle) edge = kFeatureEdge;
          }
        } else {
          continue;  // seen from the other cell already
        }
        EnterEdge(verts[p1], p2, edge);
        EnterEdge(verts[p2], p1, edge);
      }
    }
  }
  this->UpdateProgress(0.50);

  // Edge vertices move only along a chain of two edges that does not turn
  // too sharply.
  double x1[3], x2[3], x3[3], l1[3], l2[3];
  // This pass needs the complete neighbour lists, because the number of chain neighbours decides
  // whether a vertex may move; it therefore runs after the loop over the cells.
  for (vtkIdType s = 0; s < this->SmoothPointIds->GetNumberOfIds(); ++s) {
    MeshVertex& v = verts[this->SmoothPointIds->GetId(s)];
    if (v.type == kSimple) {
      if (!this->InteriorSmoothing) v.type = kFixed;
    } else if (v.type == kFeatureEdge || v.type == kBoundaryEdge) {
      if (!this->BoundarySmoothing && v.type == kBoundaryEdge) {
        v.type = kFixed;
      } else if (v.edges->size() != 2) {
        // A chain's end has one neighbour and a junction has three or more; both are held in
        // place, so chains keep their ends and meeting points.
        v.type = kFixed;
      } else {
        inPts->GetPoint((*v.edges)[0], x1);
        inPts->GetPoint(this->SmoothPointIds->GetId(s), x2);
        inPts->GetPoint((*v.edges)[1], x3);
        for (int k = 0; k < 3; ++k) {
          l1[k] = x2[k] - x1[k];
          l2[k] = x3[k] - x2[k];
        }
        // The Normalize calls are needed for their effect: they bring both segments to unit length
        // before Dot. A straight chain gives 1 and stays movable, while a right-angled corner
        // gives 0, below the cosine of 15 degrees (about 0.966), and is fixed.
        if (vtkMath::Normalize(l1) >= 0.0 && vtkMath::Normalize(l2) >= 0.0 && vtkMath::Dot(l1, l2) < cosEdgeAngle)
          v.type = kFixed;
      }
    }
  }

  vtkNew<vtkPoints> newPts;
  // The type is set before the points are allocated, so that the storage is made in the wanted
  // precision. The default setting follows the input's own type.
  if (this->OutputPointsPrecision == vtkAlgorithm::DEFAULT_PRECISION)
    newPts->SetDataType(inPts->GetDataType());
  else if (this->OutputPointsPrecision == vtkAlgorithm::SINGLE_PRECISION)
    newPts->SetDataType(VTK_FLOAT);
  else if (this->OutputPointsPrecision == vtkAlgorithm::DOUBLE_PRECISION)
    newPts->SetDataType(VTK_DOUBLE);
  newPts->SetNumberOfPoints(numPts);
  // Every point is copied, so those outside the listed cells keep their place and the cells' point
  // ids stay valid.
  for (vtkIdType i = 0; i < numPts; ++i) newPts->SetPoint(i, inPts->GetPoint(i));

  const double factor = this->RelaxationFactor;
  double x[3], y[3], deltaX[3];
  // Starts at the largest double so that the first sweep passes the convergence test.
  double maxDist = VTK_DOUBLE_MAX;
  for (int iteration = 0; maxDist > conv && iteration < this->NumberOfIterations; ++iteration) {
    // Progress and abort are looked at on every fifth sweep after the first: sweep 10 of 20
    // reports 0.75.
    if (iteration && !(iteration % 5)) {
      this->UpdateProgress(0.5 + 0.5 * iteration / this->NumberOfIterations);
      if (this->GetAbortExecute()) break;
    }
    maxDist = 0.0;
    for (vtkIdType s = 0; s < this->SmoothPointIds->GetNumberOfIds(); ++s) {
      const vtkIdType i = this->SmoothPointIds->GetId(s);
      const MeshVertex& v = verts[i];
      // A vertex without neighbours must be skipped here, as the mean below divides by their
      // number.
      if (v.type == kFixed || !v.edges || v.edges->empty()) continue;
      const double npts = static_cast<double>(v.edges->size());
      // A vertex later in the list sees the moves made earlier in the same sweep, so the order of
      // SmoothPointIds affects the result.
      newPts->GetPoint(i, x);  // the current points, updated in place
      deltaX[0] = deltaX[1] = deltaX[2] = 0.0;
      for (const vtkIdType neighbour : *v.edges) {
        newPts->GetPoint(neighbour, y);
        for (int k = 0; k < 3; ++k) deltaX[k] += (y[k] - x[k]) / npts;
      }
      // The convergence test weighs the full neighbour offset, not the
      // relaxed step.
      const double dist = vtkMath::Norm(deltaX);
      // With x at 0 and neighbours at 1 and 3 on one axis, the mean offset is 2. A factor of 0.01
      // moves the vertex to 0.02, while the convergence test sees 2.
      for (int k = 0; k < 3; ++k) deltaX[k] = x[k] + factor * deltaX[k];
      newPts->SetPoint(i, deltaX);
      if (dist > maxDist) maxDist = dist;
    }
  }

  output->SetPoints(newPts);
  output->SetVerts(input->GetVerts());
  output->SetLines(input->GetLines());
  output->SetPolys(input->GetPolys());
  output->SetStrips(input->GetStrips());
  output->GetPointData()->PassData(input->GetPointData());
  output->GetCellData()->PassData(input->GetCellData());

  // The distance runs from the input point to the final one, so a point that was not moved gets 0,
  // apart from rounding if the precision was changed. The array becomes the active scalars in
  // place of the input's.
  if (this->GenerateErrorScalars) {
    vtkNew<vtkFloatArray> newScalars;
    newScalars->SetNumberOfTuples(numPts);
    for (vtkIdType i = 0; i < numPts; ++i) {
      inPts->GetPoint(i, x1);
      newPts->GetPoint(i, x2);
      newScalars->SetComponent(i, 0, std::sqrt(vtkMath::Distance2BetweenPoints(x1, x2)));
    }
    const int idx = output->GetPointData()->AddArray(newScalars);
    output->GetPointData()->SetActiveAttribute(idx, vtkDataSetAttributes::SCALARS);
  }
  if (this->GenerateErrorVectors) {
    vtkNew<vtkFloatArray> newVectors;
    newVectors->SetNumberOfComponents(3);
    newVectors->SetNumberOfTuples(numPts);
    for (vtkIdType i = 0; i < numPts; ++i) {
      inPts->GetPoint(i, x1);
      newPts->GetPoint(i, x2);
      // The vector points from the input position to the smoothed one; adding it to the input
      // point gives the output point.
      for (int j = 0; j < 3; ++j) x3[j] = x2[j] - x1[j];
      newVectors->SetTuple(i, x3);
    }
    output->GetPointData()->SetVectors(newVectors);
  }
  return 1;
}

void vtkVkSmoothPolyDataFilter::PrintSelf(ostream& os, vtkIndent indent) {
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Convergence: " << this->Convergence << "\n";
  os << indent << "Number of Iterations: " << this->NumberOfIterations << "\n";
  os << indent << "Relaxation Factor: " << this->RelaxationFactor << "\n";
  os << indent << "Feature Edge Smoothing: " << (this->FeatureEdgeSmoothing ? "On\n" : "Off\n");
  os << indent << "Feature Angle: " << this->FeatureAngle << "\n";
  os << indent << "Edge Angle: " << this->EdgeAngle << "\n";
  os << indent << "Boundary Smoothing: " << (this->BoundarySmoothing ? "On\n" : "Off\n");
  os << indent << "Generate Error Scalars: " << (this->GenerateErrorScalars ? "On\n" : "Off\n");
  os << indent << "Generate Error Vectors: " << (this->GenerateErrorVectors ? "On\n" : "Off\n");
  if (this->GetSource())
    os << indent << "Source: " << static_cast<void*>(this->GetSource()) << "\n";
  else
    os << indent << "Source (none)\n";
  os << indent << "Output Points Precision: " << this->OutputPointsPrecision << "\n";
}

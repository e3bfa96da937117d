#pragma once

#include <vtkIdList.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

// Laplacian smoothing of a region of a mesh: VTK's vtkSmoothPolyDataFilter
// (same parameters, defaults, vertex classification, relaxation step and
// convergence test), restricted to the polygons listed in SmoothCellIds.
// Only the points of those cells are classified and moved, in the order
// first met along the cells; SmoothPointIds reports them. InteriorSmoothing
// off fixes the simple (interior) vertices, so only boundary and feature
// chains move.
//
// Differences from VTK's filter: vertex and line cells are not classified,
// strips are not triangulated, the cells are the input's own cell ids and
// their edge neighbours come from the input itself (its links are built when
// missing); the optional source on port 1 is accepted but not used; there are
// no progress steps before classification, and an abort skips the iteration
// in which it is seen. Without SmoothCellIds every polygon 0 .. n - 1 is
// listed (the list is kept for later runs), which assumes an input of
// polygons only.
class MOLVRALIB_API vtkVkSmoothPolyDataFilter : public vtkPolyDataAlgorithm {
 public:
  static vtkVkSmoothPolyDataFilter* New();
  vtkTypeMacro(vtkVkSmoothPolyDataFilter, vtkPolyDataAlgorithm);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  vtkSetClampMacro(Convergence, double, 0.0, 1.0);
  vtkGetMacro(Convergence, double);

  vtkSetClampMacro(NumberOfIterations, int, 0, VTK_INT_MAX);
  vtkGetMacro(NumberOfIterations, int);

  vtkSetMacro(RelaxationFactor, double);
  vtkGetMacro(RelaxationFactor, double);

  vtkSetMacro(FeatureEdgeSmoothing, vtkTypeBool);
  vtkGetMacro(FeatureEdgeSmoothing, vtkTypeBool);
  vtkBooleanMacro(FeatureEdgeSmoothing, vtkTypeBool);

  vtkSetMacro(InteriorSmoothing, vtkTypeBool);
  vtkGetMacro(InteriorSmoothing, vtkTypeBool);
  vtkBooleanMacro(InteriorSmoothing, vtkTypeBool);

  vtkSetClampMacro(FeatureAngle, double, 0.0, 180.0);
  vtkGetMacro(FeatureAngle, double);

  vtkSetClampMacro(EdgeAngle, double, 0.0, 180.0);
  vtkGetMacro(EdgeAngle, double);

  vtkSetMacro(BoundarySmoothing, vtkTypeBool);
  vtkGetMacro(BoundarySmoothing, vtkTypeBool);
  vtkBooleanMacro(BoundarySmoothing, vtkTypeBool);

  vtkSetMacro(GenerateErrorScalars, vtkTypeBool);
  vtkGetMacro(GenerateErrorScalars, vtkTypeBool);
  vtkBooleanMacro(GenerateErrorScalars, vtkTypeBool);

  vtkSetMacro(GenerateErrorVectors, vtkTypeBool);
  vtkGetMacro(GenerateErrorVectors, vtkTypeBool);
  vtkBooleanMacro(GenerateErrorVectors, vtkTypeBool);

  void SetSourceData(vtkPolyData* source);
  vtkPolyData* GetSource();

  vtkSetMacro(OutputPointsPrecision, int);
  vtkGetMacro(OutputPointsPrecision, int);

  // Output of a run that smooths: the points of the listed cells.
  vtkSmartPointer<vtkIdList> SmoothPointIds;
  // Input: the polygon cells to smooth.
  vtkSmartPointer<vtkIdList> SmoothCellIds;

 protected:
  vtkVkSmoothPolyDataFilter();
  ~vtkVkSmoothPolyDataFilter() override = default;

  int RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector*) override;
  int FillInputPortInformation(int port, vtkInformation* info) override;

  double Convergence;
  int NumberOfIterations;
  double RelaxationFactor;
  vtkTypeBool FeatureEdgeSmoothing;
  double FeatureAngle;
  double EdgeAngle;
  vtkTypeBool BoundarySmoothing;
  vtkTypeBool GenerateErrorScalars;
  vtkTypeBool GenerateErrorVectors;
  int OutputPointsPrecision;
  vtkTypeBool InteriorSmoothing;

 private:
  vtkVkSmoothPolyDataFilter(const vtkVkSmoothPolyDataFilter&) = delete;
  void operator=(const vtkVkSmoothPolyDataFilter&) = delete;
};

#pragma once

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

// The difference A - B of two closed triangle meshes (type 2, numbered as
// vtkBooleanOperationPolyDataFilter's VTK_DIFFERENCE), for cutting a small
// part B into a large carrier A. Only a local patch of A is corefined with B:
// the faces of A within B's bounding box grown by 1 mm; the rest of A is
// copied and the patch stitched back, so the cost follows the part, not the
// carrier. When the patch does not close up (or B lies wholly inside A) the
// whole of A is corefined instead.
//
// Update is false, with an empty output, when a type other than 2 is set,
// either input is missing, not triangles, or not closed, or the result is not
// a closed surface. No shared state: one object per thread, several at once.
class KORVEL_API CBoolean {
 public:
  static constexpr int kDifference = 2;
  static constexpr double kPatchMargin = 1.0;

  CBoolean();
  ~CBoolean();
  CBoolean(const CBoolean&) = delete;
  CBoolean& operator=(const CBoolean&) = delete;

  void SetInputData(vtkPolyData* a, vtkPolyData* b);
  void SetBooleanType(int type) { m_type = type; }
  bool Update();
  vtkSmartPointer<vtkPolyData> GetOutputData() const { return m_output; }
  // Whether the last Update fell back to the whole carrier.
  bool GetUsedWholeCarrier() const { return m_usedWholeCarrier; }

 private:
  vtkSmartPointer<vtkPolyData> m_a;
  vtkSmartPointer<vtkPolyData> m_b;
  vtkSmartPointer<vtkPolyData> m_output;
  int m_type = kDifference;
  bool m_usedWholeCarrier = false;
};

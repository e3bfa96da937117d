/*
 * Measures a crown along two given directions and the one square to them, and returns the box
 * around it in the crown's own coordinates. Points pass through toLocal to be measured, and the
 * corners and end points come back through its inverse.
 */
#include "anatomy/CrownBox.h"

#include <algorithm>
#include <limits>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

#include "korvel/CTransformAssistant.h"

namespace {

CVector3d Mapped(vtkTransform* t, const CVector3d& p) {
  double q[3] = {p[0], p[1], p[2]};
  t->TransformPoint(q, q);
  return CVector3d(q[0], q[1], q[2]);
}

}  // namespace

bool MakeCrownBox(vtkPolyData* crown, const CVector3d& origin, const CVector3d& first, const CVector3d& second,
                  const CVector3d& through, CrownBox& box) {
  if (!crown || crown->GetNumberOfPoints() == 0) return false;
  const CVector3d a = first.UnitVector(), b = second.UnitVector();
  // Rejects zero-length and parallel directions, which span no frame. The negated comparisons also
  // catch NaN, for which a plain "less than" would be false.
  if (!(a.Length() > 0.5) || !(b.Length() > 0.5) || !(a.CrossVector(b).Length() > 1e-9)) return false;
  vtkSmartPointer<vtkTransform> toLocal = CTransformAssistant::CreateToLocalTrans(origin, a, b);
  vtkNew<vtkTransform> toCrown;
  // Only the matrix values are taken over, so inverting toCrown leaves toLocal as it is.
  toCrown->SetMatrix(toLocal->GetMatrix());
  toCrown->Inverse();
  toCrown->Update();

  double low[3], high[3];
  for (int k = 0; k < 3; ++k) {
    low[k] = std::numeric_limits<double>::max();
    high[k] = std::numeric_limits<double>::lowest();
  }
  for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
    const CVector3d p = Mapped(toLocal, CVector3d(crown->GetPoint(i)));
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }

  CrownBox made;
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int c = 0; c < 8; ++c) {
    // Bits 1, 2 and 4 of the index choose the high side in x, y and z: corner 5 is high x, low y,
    // high z.
    const CVector3d local(c & 1 ? high[0] : low[0], c & 2 ? high[1] : low[1], c & 4 ? high[2] : low[2]);
    made.corners[static_cast<std::size_t>(c)] = Mapped(toCrown, local);
    points->InsertNextPoint(made.corners[static_cast<std::size_t>(c)].Data());
  }
  // The ends lie on the line through this point along local x, where it meets the low and high
  // sides.
  const CVector3d m = Mapped(toLocal, through);
  made.ends[0] = Mapped(toCrown, CVector3d(low[0], m[1], m[2]));
  made.ends[1] = Mapped(toCrown, CVector3d(high[0], m[1], m[2]));
  // Corners one bit apart share an edge.
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  // Only unset bits are followed, so each of the twelve edges is listed once: corner 5 adds just 5
  // to 7.
  for (int c = 0; c < 8; ++c)
    for (int bit : {1, 2, 4})
      if (!(c & bit)) {
        const vtkIdType edge[2] = {c, c | bit};
        lines->InsertNextCell(2, edge);
      }
  made.edges = vtkSmartPointer<vtkPolyData>::New();
  made.edges->SetPoints(points);
  made.edges->SetLines(lines);
  // Written last, so a refused call leaves the caller's box as it was.
  box = made;
  return true;
}

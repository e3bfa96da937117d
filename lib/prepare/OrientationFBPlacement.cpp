// The orientation block placing the jaws from the front point the user picks.
#include "prepare/OrientationFB.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellPicker.h>
#include <vtkCleanPolyData.h>
#include <vtkCutter.h>
#include <vtkLine.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkOBBTree.h>
#include <vtkPlane.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>
#include <vtkTransformFilter.h>
#include <vtkTriangleFilter.h>
#include <vtkUnsignedCharArray.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "prepare/OrientationMath.h"
#include "core/CMToLocalXFM.h"
#include "core/ArchObject.h"
#include "core/CaseFolderGuard.h"
#include "core/ConsoleLog.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthAxisObject.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/SafeFileWriter.h"
#include "core/ViewpointControlFB.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTransformAssistant.h"

namespace {

// The smallest axis of the mesh's oriented box, made unit.
std::optional<CVector3d> ThinAxis(vtkPolyData* mesh) {
  // Needs a mesh with at least three points; otherwise the callers get nothing and leave the jaws
  // unmoved.
  if (!mesh || mesh->GetNumberOfPoints() < 3) return std::nullopt;
  double corner[3], maxAxis[3], midAxis[3], minAxis[3], sizes[3];
  // The box axes come back scaled by the box's extents, so a perfectly flat mesh gives a zero
  // smallest axis and Unit returns nothing. The sign of the axis carries no meaning; each caller
  // has to orient it.
  vtkOBBTree::ComputeOBB(mesh->GetPoints(), corner, maxAxis, midAxis, minAxis, sizes);
  return orientation_math::Unit(CVector3d(minAxis));
}

}  // namespace

// ---- placement from a front point ----

void OrientationFB::SetOrientation(CVector3d point) {
  // Cleared before any placement is tried, so a click that fails to place the jaws also ends
  // manual mode.
  m_IsManualMode = false;
  const int exist = m_molvraData->GetExistArch();
  if (exist == kBothArch)
    PlaceBothJaws(point);
  else if (exist == kUpperArch || exist == kLowerArch)
    PlaceOneJaw(static_cast<ArchType>(exist), point);
  else
    m_IsCoordinateChanged = true;  // nothing to move
  ShowFrontView();
  Render();
}

void OrientationFB::PlaceBothJaws(const CVector3d& point) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkPolyData* upper = mouth->GetArchObject(kUpperArch)->GetArchPolyData();
  vtkPolyData* lower = mouth->GetArchObject(kLowerArch)->GetArchPolyData();
  // The upper jaw alone supplies the thin axis. Both jaws later receive the same matrix, which
  // keeps their position relative to each other.
  std::optional<CVector3d> thin = ThinAxis(upper);
  if (!thin) {
    LOG_WARNING("the upper jaw has no thin axis; the jaws stay where they are");
    return;
  }
  CVector3d n = *thin;
  double cu[3], cl[3];
  upper->GetCenter(cu);
  lower->GetCenter(cl);
  // Midpoint of the two bounding-box centres. With centres (0,0,10) for the upper and (0,0,0) for
  // the lower jaw, c is (0,0,5), and a thin axis of (0,0,1) is flipped below to (0,0,-1).
  const CVector3d c = (CVector3d(cu) + CVector3d(cl)) * 0.5;
  // n from the upper jaw towards the lower one.
  if (CCommonMethod::AngleOfTwoVector(n, (CVector3d(cl) - CVector3d(cu)).UnitVector()) > 90) n = -n;
  std::optional<CVector3d> f = orientation_math::Unit(point - c);
  // Empty when the point coincides with c or lies along n from it, since the cross product is then
  // zero.
  std::optional<CVector3d> s = f ? orientation_math::Unit(f->CrossVector(n)) : std::nullopt;
  if (!s) {
    LOG_WARNING("the picked point gives no forward direction; the jaws stay where they are");
    return;
  }
  // Crossing back with n leaves the part of f perpendicular to n. For n = (0,0,1) and f =
  // (0.6,0,0.8), s is (0,-1,0) and forward is (1,0,0).
  std::optional<CVector3d> forward = orientation_math::Unit(n.CrossVector(*s));
  if (!forward) return;
  ApplyPlacement(c, *s, *forward, JawMatrix());
}

// With no opposing jaw to orient the thin axis, its sign is taken from which end of a
// cross-section lies nearer the picked point.
void OrientationFB::PlaceOneJaw(ArchType arch, const CVector3d& point) {
  MouthObject* mouth = m_molvraData->GetMouthObject();
  vtkPolyData* mesh = mouth->GetArchObject(arch)->GetArchPolyData();
  vtkSmartPointer<vtkMatrix4x4> jaw = JawMatrix();
  auto inverse = vtkSmartPointer<vtkMatrix4x4>::New();
  inverse->DeepCopy(jaw);
  inverse->Invert();
  // The mesh points do not include the jaw's user transform, so the point is taken back through
  // its inverse before being compared with them.
  const CVector3d p = orientation_math::MapPoint(inverse, point);

  std::optional<CVector3d> thin = ThinAxis(mesh);
  if (!thin) {
    LOG_WARNING("the jaw has no thin axis; it stays where it is");
    return;
  }
  CVector3d n = *thin;
  double centre[3];
  mesh->GetCenter(centre);
  const CVector3d c(centre);
  std::optional<CVector3d> f = orientation_math::Unit(p - c);
  std::optional<CVector3d> s = f ? orientation_math::Unit(f->CrossVector(n)) : std::nullopt;
  if (!s) {
    LOG_WARNING("the picked point lies on the jaw's thin axis; the jaw stays where it is");
    return;
  }

  // The section through c, f and n; its extremes along n are the biting edge
  // and the base of the model.
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(c.Data());
  plane->SetNormal(s->Data());
  auto cutter = vtkSmartPointer<vtkCutter>::New();
  cutter->SetInputData(mesh);
  cutter->SetCutFunction(plane);
  cutter->Update();
  vtkPoints* section = cutter->GetOutput()->GetPoints();
  if (!section || section->GetNumberOfPoints() == 0) {
    LOG_WARNING("the jaw's section through the picked point is empty; the jaw stays where it is");
    return;
  }
  // Signed heights along n: the same extremes as distances to a reference
  // plane beyond the jaw, also when such a plane would cut the jaw.
  CVector3d lo, hi;
  double lowest = 0, highest = 0;
  for (vtkIdType i = 0; i < section->GetNumberOfPoints(); ++i) {
    const CVector3d q(section->GetPoint(i));
    const double h = (q - c).DotVector(n);
    // The first point seeds both extremes, so sections lying wholly on one side of c work too. If
    // all heights are equal, lo and hi stay the same point and dir below is empty.
    if (i == 0 || h < lowest) {
      lowest = h;
      lo = q;
    }
    if (i == 0 || h > highest) {
      highest = h;
      hi = q;
    }
  }
  std::optional<CVector3d> dir = orientation_math::Unit(lo - hi);
  if (!dir) {
    LOG_WARNING("the jaw's section is flat; the jaw stays where it is");
    return;
  }
  const bool loNearer = (lo - p).Length() <= (hi - p).Length();
  // v points towards the end nearer the pick, taken as the biting edge. Negating it for a lower
  // jaw makes n run from upper to lower in either case, as in PlaceBothJaws. With heights -4 and 6
  // and the pick near 6, an upper jaw keeps n and a lower jaw flips it.
  CVector3d v = loNearer ? *dir : -*dir;
  if (arch == kLowerArch) v = -v;
  if (CCommonMethod::AngleOfTwoVector(n, v) > 90) n = -n;
  // Recomputed because n may have been flipped: that reverses s but leaves forward unchanged.
  s = orientation_math::Unit(f->CrossVector(n));
  std::optional<CVector3d> forward = s ? orientation_math::Unit(n.CrossVector(*s)) : std::nullopt;
  if (!forward) return;
  ApplyPlacement(c, *s, *forward, jaw);
}

// Expects centre, side and forward in mesh coordinates and maps them through the jaw's current
// matrix. Any early return leaves both the jaw matrix and m_IsCoordinateChanged untouched.
void OrientationFB::ApplyPlacement(CVector3d centre, CVector3d side, CVector3d forward, vtkMatrix4x4* jaw) {
  const CVector3d c = orientation_math::MapPoint(jaw, centre);
  std::optional<CVector3d> s = orientation_math::Unit(orientation_math::MapVector(jaw, side));
  std::optional<CVector3d> f = orientation_math::Unit(orientation_math::MapVector(jaw, forward));
  if (!s || !f || !orientation_math::IsFinite(c)) {
    LOG_WARNING("the jaw placement is degenerate; the jaws stay where they are");
    return;
  }
  CVector3d origin;
  m_molvraData->GetMouthObject()->GetMouthTransform()->GetLocalOrigin(origin);
  vtkSmartPointer<vtkTransform> pose =
      CTransformAssistant::CreatePoseTransfrom(c, *s, *f, origin, CVector3d(1, 0, 0), CVector3d(0, 0, 1));
  pose->Update();
  // The pose was built from already mapped values, so it is combined with the current jaw matrix
  // instead of replacing it.
  vtkSmartPointer<vtkMatrix4x4> placed = orientation_math::Product(pose->GetMatrix(), jaw);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(placed->GetElement(i, j))) {
        LOG_WARNING("the jaw placement is not finite; the jaws stay where they are");
        return;
      }
  SetJawMatrix(placed);
  m_IsCoordinateChanged = true;
}

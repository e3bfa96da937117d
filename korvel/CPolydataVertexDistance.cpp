// The per-vertex form of the signed mesh-to-mesh distance (rule in CPolydataMethods.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkDoubleArray.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "korvel/CMeshTree.h"
#include "korvel/CPolydataMethods.h"

namespace {

Eigen::Affine3d PlacementOf(vtkLinearTransform* transform) {
  Eigen::Affine3d placement = Eigen::Affine3d::Identity();
  if (!transform) return placement;
  vtkMatrix4x4* m = transform->GetMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) placement.matrix()(i, j) = m->GetElement(i, j);
  return placement;
}

// Points that some polygon or strip uses: the points the plain form measures.
std::vector<char> UsedPoints(vtkPolyData* mesh, vtkIdType pointCount) {
  std::vector<char> used(static_cast<std::size_t>(pointCount), 0);
  for (vtkCellArray* cells : {mesh->GetPolys(), mesh->GetStrips()}) {
    if (!cells) continue;
    // An iterator of our own: the mesh's traversal state stays untouched.
    auto it = vtk::TakeSmartPointer(cells->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      for (vtkIdType k = 0; k < n; ++k)
        if (ids[k] >= 0 && ids[k] < pointCount) used[static_cast<std::size_t>(ids[k])] = 1;
    }
  }
  return used;
}

// One side's values and its nearest (or deepest) used point.
struct Side {
  double best = std::numeric_limits<double>::infinity();
  Eigen::Vector3d vertex;   // in its own mesh's coordinates
  Eigen::Vector3d closest;  // on the other mesh, in its coordinates
  Eigen::Vector3d normal;   // the other mesh's outward normal there
};

// Values of every point of `mesh` against the surface of `to`, the points
// placed into `to`'s coordinates by `into`.
Side Measure(vtkPolyData* mesh, const CMeshTree& to, const Eigen::Affine3d& into, bool exact, double* values) {
  Side side;
  vtkPoints* points = mesh->GetPoints();
  const vtkIdType count = points ? points->GetNumberOfPoints() : 0;
  const std::vector<char> used = UsedPoints(mesh, count);
  const Eigen::AlignedBox3d& box = to.Box();
  const double slack = 1e-9 * std::max(1.0, box.diagonal().norm());

  auto query = [&](vtkIdType i, const Eigen::Vector3d& p, const Eigen::Vector3d& q, bool inBox) {
    const CMeshTree::Closest c = to.Query(q);
    double d = c.distance;
    if (inBox && (q - c.point).dot(c.normal) < 0.0) d = -d;
    values[i] = d;
    if (used[static_cast<std::size_t>(i)] && d < side.best) {
      side.best = d;
      side.vertex = p;
      side.closest = c.point;
      side.normal = c.normal;
    }
  };

  std::vector<std::pair<double, vtkIdType>> bounded;  // used points given a box bound only
  for (vtkIdType i = 0; i < count; ++i) {
    double xyz[3];
    points->GetPoint(i, xyz);  // the form that writes into our buffer: safe beside other readers
    const Eigen::Vector3d p(xyz[0], xyz[1], xyz[2]);
    const Eigen::Vector3d q = into * p;
    const double boxDistance = box.exteriorDistance(q);
    if (boxDistance <= slack) {
      query(i, p, q, true);
    } else if (exact) {
      query(i, p, q, false);
    } else {
      values[i] = boxDistance;
      if (used[static_cast<std::size_t>(i)]) bounded.emplace_back(boxDistance, i);
    }
  }
  // Exact mode and any penetration leave nothing to refine. Without one, a
  // penetration-only caller takes the smallest bound as the record.
  if (side.best >= 0 && !bounded.empty() && !exact) {
    const auto nearest = std::min_element(bounded.begin(), bounded.end());
    if (nearest->first < side.best) {
      double xyz[3];
      points->GetPoint(nearest->second, xyz);
      side.best = nearest->first;
      side.vertex = Eigen::Vector3d(xyz[0], xyz[1], xyz[2]);
      side.closest = into * side.vertex;  // no surface point was looked for
      side.normal = Eigen::Vector3d::Zero();
    }
    return side;
  }
  // The record needs the true nearest point: bounds below the best found so
  // far are replaced by their values, nearest box first.
  auto farther = [](const auto& a, const auto& b) { return a.first > b.first; };
  std::make_heap(bounded.begin(), bounded.end(), farther);
  while (!bounded.empty() && bounded.front().first < side.best) {
    const vtkIdType i = bounded.front().second;
    std::pop_heap(bounded.begin(), bounded.end(), farther);
    bounded.pop_back();
    double xyz[3];
    points->GetPoint(i, xyz);
    const Eigen::Vector3d p(xyz[0], xyz[1], xyz[2]);
    query(i, p, into * p, false);
  }
  return side;
}

void Resize(vtkDoubleArray* values, vtkIdType count) {
  if (!values) return;
  values->SetNumberOfComponents(1);
  values->SetNumberOfTuples(count);
}

}  // namespace

void CPolydataMethods::PrepareDistanceTree(vtkPolyData* mesh) { CMeshTree::Get(mesh); }

ToothCollision CPolydataMethods::distance_mesh_2_mesh(vtkPolyData* mesh1, vtkLinearTransform* transform1,
                                                      vtkPolyData* mesh2, vtkLinearTransform* transform2,
                                                      const CVector3d& /*direction*/, vtkDoubleArray* values1,
                                                      vtkDoubleArray* values2, VertexValues mode) {
  ToothCollision result;
  Resize(values1, 0);
  Resize(values2, 0);
  const auto tree1 = CMeshTree::Get(mesh1);
  const auto tree2 = CMeshTree::Get(mesh2);
  if (!tree1 || !tree2 || tree1->Empty() || tree2->Empty()) return result;

  const bool exact = mode == VertexValues::kExact;
  const Eigen::Affine3d place1 = PlacementOf(transform1);
  const Eigen::Affine3d place2 = PlacementOf(transform2);
  // The same compositions as the plain form, so the values match it bit for bit.
  const Eigen::Affine3d oneIntoTwo = place2.inverse() * place1;
  const vtkIdType count1 = mesh1->GetNumberOfPoints(), count2 = mesh2->GetNumberOfPoints();
  std::vector<double> scratch1, scratch2;
  double* out1 = nullptr;
  double* out2 = nullptr;
  if (values1) {
    Resize(values1, count1);
    out1 = values1->GetPointer(0);
  } else {
    scratch1.resize(static_cast<std::size_t>(count1));
    out1 = scratch1.data();
  }
  if (values2) {
    Resize(values2, count2);
    out2 = values2->GetPointer(0);
  } else {
    scratch2.resize(static_cast<std::size_t>(count2));
    out2 = scratch2.data();
  }
  const Side first = Measure(mesh1, *tree2, oneIntoTwo, exact, out1);
  const Side second = Measure(mesh2, *tree1, oneIntoTwo.inverse(), exact, out2);

  const bool fromFirst = first.best <= second.best;
  const Side& won = fromFirst ? first : second;
  result.m_Distance = won.best;
  result.m_PointOnFirst = CVector3d(fromFirst ? won.vertex : won.closest);
  result.m_PointOnSecond = CVector3d(fromFirst ? won.closest : won.vertex);
  const Eigen::Vector3d p1 = place1 * result.m_PointOnFirst.AsEigen();
  const Eigen::Vector3d p2 = place2 * result.m_PointOnSecond.AsEigen();
  if (won.best > 0.0 && (p2 - p1).norm() > 0.0) {
    result.m_Direction = CVector3d((p2 - p1).normalized());
  } else if (fromFirst) {
    result.m_Direction = CVector3d(-(place2.linear() * won.normal).normalized());
  } else {
    result.m_Direction = CVector3d((place1.linear() * won.normal).normalized());
  }
  result.m_Flag = true;
  return result;
}

/*
 * Finds the polygon edges that are listed exactly once and keeps them by the coordinates of their
 * ends, not by point ids. The constructor groups edges under their lower point id, keeps the
 * single ones and sorts them; Contains builds the same kind of key and searches that order.
 * Coordinates must match exactly, as no tolerance is applied.
 */
#include "korvel/CMeshBorder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>

namespace {

// The lexicographically smaller end goes first, so (1,0,0)-(0,5,0) and its reverse both give
// {0,5,0,1,0,0}.
std::array<double, 6> EdgeOf(const double a[3], const double b[3]) {
  const bool aFirst = std::lexicographical_compare(a, a + 3, b, b + 3);
  const double* lo = aFirst ? a : b;
  const double* hi = aFirst ? b : a;
  return {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
}

}  // namespace

CMeshBorder::CMeshBorder(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPoints() || !mesh->GetPolys()) return;
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  // Each edge listed at its lower end (a counting sort), then the few at
  // each point sorted: a fraction of one sort of them all.
  std::vector<std::size_t> start(static_cast<std::size_t>(pointCount) + 1, 0);
  const auto forEdges = [&](auto visit) {
    auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      for (vtkIdType k = 0; k < n; ++k) {
        // The modulo closes the polygon: with n = 3, k = 2 pairs the last id with the first.
        const auto edge = std::minmax(ids[k], ids[(k + 1) % n]);
        if (edge.first >= 0 && edge.second < pointCount) visit(edge.first, edge.second);
      }
    }
  };
  forEdges([&](vtkIdType lo, vtkIdType) { ++start[static_cast<std::size_t>(lo) + 1]; });
  for (std::size_t v = 0; v < static_cast<std::size_t>(pointCount); ++v) start[v + 1] += start[v];
  std::vector<vtkIdType> other(start.back());
  // fill moves forward as edges are placed, while start must keep the bounds of each point's range
  // for the loop below.
  std::vector<std::size_t> fill(start.begin(), start.end() - 1);
  forEdges([&](vtkIdType lo, vtkIdType hi) { other[fill[static_cast<std::size_t>(lo)]++] = hi; });
  for (vtkIdType v = 0; v < pointCount; ++v) {
    const auto first = other.begin() + static_cast<std::ptrdiff_t>(start[v]);
    const auto last = other.begin() + static_cast<std::ptrdiff_t>(start[v + 1]);
    std::sort(first, last);
    for (auto i = first; i != last;) {
      auto j = i + 1;
      while (j != last && *j == *i) ++j;
      // A run of one is an edge used once; *i == v is a repeated id joining a point to itself.
      if (j - i == 1 && *i != v) {
        double a[3], b[3];
        mesh->GetPoint(v, a);
        mesh->GetPoint(*i, b);
        m_edges.push_back(EdgeOf(a, b));
      }
      i = j;
    }
  }
  std::sort(m_edges.begin(), m_edges.end());
}

bool CMeshBorder::Contains(const double a[3], const double b[3]) const {
  return std::binary_search(m_edges.begin(), m_edges.end(), EdgeOf(a, b));
}

#include "korvel/CMeshBorder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>

namespace {

std::array<double, 6> EdgeOf(const double a[3], const double b[3]) {
  const bool aFirst = std::lexicographical_compare(a, a + 3, b, b + 3);
  const double* lo = aFirst ? a : b;
  const double* hi = aFirst ? b : a;
  return {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
}

}  // namespace

CMeshBorder::CMeshBorder(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPoints() || !mesh->GetPolys()) return;
  std::vector<std::pair<vtkIdType, vtkIdType>> edges;
  edges.reserve(static_cast<std::size_t>(mesh->GetPolys()->GetNumberOfConnectivityIds()));
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    for (vtkIdType k = 0; k < n; ++k) edges.emplace_back(std::minmax(ids[k], ids[(k + 1) % n]));
  }
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i + 1;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    if (j - i == 1 && edges[i].first != edges[i].second) {
      double a[3], b[3];
      mesh->GetPoint(edges[i].first, a);
      mesh->GetPoint(edges[i].second, b);
      m_edges.push_back(EdgeOf(a, b));
    }
    i = j;
  }
  std::sort(m_edges.begin(), m_edges.end());
}

bool CMeshBorder::Contains(const double a[3], const double b[3]) const {
  return std::binary_search(m_edges.begin(), m_edges.end(), EdgeOf(a, b));
}

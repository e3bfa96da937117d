#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <vtkPolyData.h>

#include "korvel/KorvelExport.h"

// The border edges of a triangle mesh (edges of one triangle only), each
// known by the places of its two ends, so that they are recognised after the
// mesh's points were renumbered, merged or dropped. Cells other than
// polygons are ignored; polygons count by their edges.
class KORVEL_API CMeshBorder {
 public:
  CMeshBorder() = default;
  explicit CMeshBorder(vtkPolyData* mesh);

  // Whether the edge between the two places is one of them (either order).
  bool Contains(const double a[3], const double b[3]) const;
  std::size_t GetNumberOfEdges() const { return m_edges.size(); }

 private:
  std::vector<std::array<double, 6>> m_edges;  // lower end first, sorted
};

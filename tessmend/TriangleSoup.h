#pragma once

#include "tessmend/IRepair.h"

namespace tessmend {

// Fills an empty mesh from a soup, welding corners whose positions are the
// same key of the tolerance order. Triangles with non-finite coordinates, two
// corners on one vertex, or refused by the kernel as non-manifold are dropped.
void SoupToTriMesh(TessmendMesh& mesh, const std::vector<STLTri>& soup);

// The soup pass: weld, recompute normals, write the faces back in order.
void SoupPass(const std::vector<STLTri>& input, std::vector<STLTri>& output);

}  // namespace tessmend

#pragma once

#include "tessmend/IRepair.h"

#include <vector>

namespace tessmend {

// Numbers the edge-connected pieces of the mesh. Pieces start at faces that
// are neither deleted nor hidden, in face index order; piece[f] is -1 for faces
// no piece reached. Returns the number of pieces; size[i] counts piece i's faces.
int LabelFacePieces(const TessmendMesh& mesh, std::vector<int>& piece, std::vector<int>& size);

// True when an opposite corner of the edge lies strictly inside the
// circumcircle of the edge's ends and the other opposite corner.
bool WantsDelaunayFlip(const TessmendMesh& mesh, TessmendMesh::EdgeHandle e);

}  // namespace tessmend

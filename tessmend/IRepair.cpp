/*
 * Sends the soup forms to one shared soup pass and the mesh form of ReMesh to a RemeshContext; the
 * float arguments are unnamed and have no effect.
 */
#include "tessmend/IRepair.h"

#include "tessmend/RemeshContext.h"
#include "tessmend/TriangleSoup.h"

void IRepair::Tessmend(std::vector<STLTri>& input, std::vector<STLTri>& output, float, float, float) {
  tessmend::SoupPass(input, output);
}

void IRepair::ReMesh(std::vector<STLTri>& input, std::vector<STLTri>& output, float, float) {
  tessmend::SoupPass(input, output);
}

void IRepair::RemoveNoise(std::vector<STLTri>& input, std::vector<STLTri>& output, float) {
  tessmend::SoupPass(input, output);
}

void IRepair::ReMesh(TessmendMesh& mesh, float, float) {
  tessmend::RemeshContext context(mesh);
  context.Run();
}

// IRepair has no data members, so there is nothing to copy, and self-assignment needs no check.
IRepair& IRepair::operator=(const IRepair&) { return *this; }

IRepair& IRepair::operator=(IRepair&&) { return *this; }

IRepairWarpper& IRepairWarpper::operator=(const IRepairWarpper&) { return *this; }

IRepairWarpper& IRepairWarpper::operator=(IRepairWarpper&&) { return *this; }

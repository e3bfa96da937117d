#pragma once

#include "tessmend/TessmendExport.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <vector>

// The mesh type every Tessmend operation works on.
using TessmendMesh = OpenMesh::TriMesh_ArrayKernelT<OpenMesh::DefaultTraits>;

// One triangle of a soup, laid out as it crosses the library boundary.
struct STLTri {
  float normal[3];
  float v0[3];
  float v1[3];
  float v2[3];
  unsigned char trailing[4];  // never read nor written by the library
};
static_assert(sizeof(STLTri) == 52, "STLTri crosses the library boundary with a fixed layout");

class TESSMEND_API IRepair {
 public:
  // Welds a soup into a mesh and writes its triangles back with recomputed normals.
  static void Tessmend(std::vector<STLTri>& input, std::vector<STLTri>& output, float unused1, float unused2,
                       float unused3);
  // Soup forms of ReMesh and RemoveNoise: the same soup pass as Tessmend.
  static void ReMesh(std::vector<STLTri>& input, std::vector<STLTri>& output, float unused1, float unused2);
  static void RemoveNoise(std::vector<STLTri>& input, std::vector<STLTri>& output, float unused);

  // Flips, tangential smoothing and projection onto the surface before the
  // call; keeps the largest piece.
  static void ReMesh(TessmendMesh& mesh, float unused1, float unused2);
  // Two-stage noise removal (spikes, then small pieces and sharp edges).
  static void RemoveNoise(TessmendMesh& mesh, float unused);

  // Developer check on fixed file names in the working folder.
  static void Test();

  IRepair& operator=(const IRepair& other);
  IRepair& operator=(IRepair&& other);
};

class TESSMEND_API IRepairWarpper {
 public:
  // Noise removal on flat arrays (x,y,z per vertex; three corner indices per
  // triangle); the cleaned mesh is written back into both vectors.
  static void RemoveNoise(std::vector<float>& coordinates, std::vector<int>& indices, bool stage1);

  static void Test();

  IRepairWarpper& operator=(const IRepairWarpper& other);
  IRepairWarpper& operator=(IRepairWarpper&& other);
};

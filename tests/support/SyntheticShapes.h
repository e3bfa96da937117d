#pragma once

#include <initializer_list>
#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

namespace molvra::test {

// The closed cube [0, size]^3 with an n x n grid of squares on each face, two
// outward triangles per square, points shared between faces.
vtkSmartPointer<vtkPolyData> MakeGridCube(double size, int n);

// The flat sheet [0, n]^2 at z = 0 of unit squares (two triangles each,
// normals +z), without the squares whose lower-left corner (i, j) has
// holeFrom <= i, j < holeTo: a square hole of known rim when holeFrom < holeTo.
vtkSmartPointer<vtkPolyData> MakeGridSheet(int n, int holeFrom = 0, int holeTo = 0);

// A closed, lumpy egg about 60 x 36 x 18 mm (a jaw's size): an icosahedron
// whose triangles are split in four `subdivisions` times (20 * 4^n
// triangles; 8 gives 1,310,720), its points pushed out onto a sphere and
// then moved by smooth waves. Oriented outwards, manifold, one piece.
vtkSmartPointer<vtkPolyData> MakeLumpyEgg(int subdivisions);

// Attachment shapes for a shape folder: "<folder><name>.dat" for each name,
// each a closed 2.4 x 1.6 x 1.0 block centred on the origin (12 triangles).
void WriteBlockAttachmentShapes(const std::string& folder, std::initializer_list<const char*> names);

}  // namespace molvra::test

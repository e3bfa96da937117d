#pragma once

#include <string>
#include <vector>

#include <QString>
#include <vtkLinearTransform.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

class vtkPolyData;
class vtkRenderer;

// Writes the triangles of the mesh as an OpenCTM file (other cells are left
// out). False when the mesh is null or has no points or no triangles, or when
// OpenCTM fails (an unwritable path included). OpenCTM's errors are raised
// inside as its ctm_error exception and caught there; none escapes.
MOLVRALIB_API bool SaveToCTM(vtkPolyData* mesh, const QString& path);

// Every matrix element of the two within the tolerance; two nulls are equal.
MOLVRALIB_API bool TransformsWithin(vtkLinearTransform* a, vtkLinearTransform* b, double tolerance);
// True when every matrix element differs by at most 0.001.
MOLVRALIB_API bool IsSameTransform(vtkSmartPointer<vtkLinearTransform> a, vtkSmartPointer<vtkLinearTransform> b);

// Every stretch between separators is one element, empty ones included:
// "a,,b," gives "a", "", "b", "".
MOLVRALIB_API std::vector<std::string> SplitString(const std::string& text, char separator);

// Text in the system's 8-bit code page as UTF-8 (the identity where that code
// page is UTF-8). Ends at the first NUL.
MOLVRALIB_API std::string AnsiToUtf8(const std::string& text);

// The world point under the display position (x, y) at the display depth of
// worldPoint.
MOLVRALIB_API void DisplayToWorldAtPointDepth(const double worldPoint[3], vtkRenderer* renderer, int x, int y,
                                              double out[3]);

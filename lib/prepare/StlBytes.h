#pragma once

#include <optional>
#include <string>

class vtkPolyData;

// The binary STL bytes vtkSTLWriter makes of the mesh, or nothing when it
// fails.
std::optional<std::string> StlBytesOf(vtkPolyData* mesh);

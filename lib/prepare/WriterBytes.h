#pragma once

#include <functional>
#include <optional>
#include <string>

class vtkPolyData;

// The bytes a VTK file writer makes, for writers that only write to a file
// name: `write` is given a file that lives in memory (a temporary file
// elsewhere, and for a writer that insists on its file name's extension)
// and returns whether it wrote it. Nothing when it fails.
std::optional<std::string> BytesWrittenThrough(const std::function<bool(const char* fileName)>& write,
                                               const std::string& extension = std::string());

// The binary STL bytes vtkSTLWriter makes of the mesh.
std::optional<std::string> StlBytesOf(vtkPolyData* mesh);

#pragma once

#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

namespace molvra::test {

// The stiffener bar the program ships as res/stiffener.stl: a closed box of
// length 1 along x (from 0 to 1, stretched to the arch when placed), 3 mm
// wide about y = 0 and 2.5 mm high from z = 0, 8 segments along its length.
vtkSmartPointer<vtkPolyData> MakeStiffenerBar();
// Writes it as binary STL; false when the file cannot be written.
bool WriteStiffenerStl(const std::string& path);

}  // namespace molvra::test

#pragma once

#include <string>

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

class vtkRenderWindow;

namespace molvra::test {

// What the window last rendered (its back buffer), also written as
// build/test-output/<fileName>; the picture is returned for the test to read.
vtkSmartPointer<vtkImageData> SaveWindowPicture(vtkRenderWindow* window, const std::string& fileName);

}  // namespace molvra::test

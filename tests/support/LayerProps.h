#pragma once

#include <map>

#include <vtkActor.h>
#include <vtkSmartPointer.h>

class vtkRenderer;

namespace molvra::test {

// Of a handle's parts: how many are shown, and how many of those the layer
// does not hold (drawn nowhere, though a pick from the handle's list finds
// them).
struct ShownParts {
  int shown = 0;
  int offTheLayer = 0;
};
ShownParts CountShownParts(const std::map<int, vtkSmartPointer<vtkActor>>& parts, vtkRenderer* layer);

}  // namespace molvra::test

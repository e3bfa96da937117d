/*
 * Counts the visible actors in a map of parts and how many of those the given renderer does not
 * hold.
 */
#include "tests/support/LayerProps.h"

#include <vtkRenderer.h>

namespace molvra::test {

ShownParts CountShownParts(const std::map<int, vtkSmartPointer<vtkActor>>& parts, vtkRenderer* layer) {
  ShownParts counted;
  for (const auto& entry : parts) {
    if (!entry.second->GetVisibility()) continue;
    ++counted.shown;
    counted.offTheLayer += !layer->HasViewProp(entry.second);
  }
  return counted;
}

}  // namespace molvra::test

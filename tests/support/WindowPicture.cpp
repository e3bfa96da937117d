/*
 * Renders nothing itself: a single grab of the window feeds both the PNG file and the returned
 * picture.
 */
#include "tests/support/WindowPicture.h"

#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkWindowToImageFilter.h>

#include "tests/support/TestOutput.h"

namespace molvra::test {

vtkSmartPointer<vtkImageData> SaveWindowPicture(vtkRenderWindow* window, const std::string& fileName) {
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  grab->ReadFrontBufferOff();
  grab->Update();
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputConnection(grab->GetOutputPort());
  writer->SetFileName((OutputDir() + "/" + fileName).c_str());
  writer->Write();
  auto picture = vtkSmartPointer<vtkImageData>::New();
  // The deep copy has its own pixels, so later changes to the filter's output do not reach it.
  picture->DeepCopy(grab->GetOutput());
  return picture;
}

}  // namespace molvra::test

/*
 * Renders the loaded case, reads the frame back as RGB and judges it by the colour at chosen teeth
 * and by how many pixels the handle covers. A test loads, aims the camera, selects teeth and then
 * grabs one picture, which is both saved and probed. Probing projects a tooth's FA point through
 * the renderer's current camera, so neither camera nor window may change between the grab and the
 * probe.
 */
#include <array>
#include <string>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include "core/ToothAxisObject.h"
#include "core/ToothFeatureObject.h"
#include "movement/tests/MovementFixture.h"

using movement_test::MovementTest;

namespace {

using Pixel = std::array<int, 3>;

class ScreenshotTest : public MovementTest {
 protected:
  // From in front of the incisors, a little below the occlusal plane.
  void LookAtTheFront() {
    vtkRenderer* renderer = renderWindowManager.GetRenderer();
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(0, -8, 0);
    camera->SetPosition(0, 150, -25);
    camera->SetViewUp(0, 0, 1);
    camera->ParallelProjectionOn();
    camera->SetParallelScale(22);
    // The clipping range depends on the camera's position, so it is fitted after the move; with
    // the old range parts of the jaws could be cut away.
    renderer->ResetCameraClippingRange();
    // Sharing one camera keeps what the mask renderer draws lined up with the teeth.
    renderWindowManager.GetMaskRenderer()->SetActiveCamera(camera);
  }

  vtkSmartPointer<vtkImageData> Grab(const std::string& name) {
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    // Reading the back buffer keeps whatever lies over the window on screen out of the picture.
    grab->ReadFrontBufferOff();
    grab->Update();
    if (!name.empty()) {
      vtkNew<vtkPNGWriter> png;
      png->SetFileName((molvra::test::OutputDir() + "/" + name).c_str());
      png->SetInputConnection(grab->GetOutputPort());
      png->Write();
    }
    auto image = vtkSmartPointer<vtkImageData>::New();
    // The filter ends with this method, so the caller gets a copy of its own.
    image->DeepCopy(grab->GetOutput());
    return image;
  }

  // The colour where the tooth's FA point shows.
  Pixel At(vtkImageData* image, int fdi) {
    vtkRenderer* renderer = renderWindowManager.GetRenderer();
    const CVector3d p = Tooth(fdi)->GetToothFeatureObject()->GetFAPoint();
    renderer->SetWorldPoint(p[0], p[1], p[2], 1);
    renderer->WorldToDisplay();
    const double* d = renderer->GetDisplayPoint();
    // Adding 0.5 before the cut rounds to the nearest pixel: 120.6 becomes 121. The point must
    // fall inside the picture.
    auto* c = static_cast<unsigned char*>(image->GetScalarPointer(int(d[0] + 0.5), int(d[1] + 0.5), 0));
    return {c[0], c[1], c[2]};
  }

  static int Differing(vtkImageData* a, vtkImageData* b) {
    int count = 0;
    auto* p = static_cast<unsigned char*>(a->GetScalarPointer());
    auto* q = static_cast<unsigned char*>(b->GetScalarPointer());
    // A pixel counts when its three channel differences add up to more than 30: 10 + 10 + 10 does
    // not count, 11 + 10 + 10 does. Both pictures must have the same size, since the first one's
    // point count bounds both.
    for (vtkIdType k = 0; k < a->GetNumberOfPoints() * 3; k += 3)
      if (std::abs(p[k] - q[k]) + std::abs(p[k + 1] - q[k + 1]) + std::abs(p[k + 2] - q[k + 2]) > 30) ++count;
    return count;
  }

  // The handle shows: hiding it changes a good part of the picture.
  void ExpectHandleShown(vtkImageData* withHandle) {
    block->GetToothAxisObject()->HideAxis();
    vtkSmartPointer<vtkImageData> without = Grab("");
    EXPECT_GT(Differing(withHandle, without), 2000);
    block->UpdateAxisTransform();
    block->GetToothAxisObject()->UpdateAxisVisibility();
  }
};

// Channels are compared with each other because shading darkens the pure colour: 163, 255, 255 at
// half brightness is about 81, 127, 127, still 46 apart.
bool Cyan(const Pixel& p) { return p[1] > p[0] + 25 && p[2] > p[0] + 25; }
bool Magenta(const Pixel& p) { return p[0] > p[1] + 60 && p[2] > p[1] + 60; }
bool Ivory(const Pixel& p) { return p[0] >= p[2] && p[1] >= p[2] && p[0] > 80; }

}  // namespace

TEST_F(ScreenshotTest, SelectedToothWithItsHandle) {
  Load();
  LookAtTheFront();
  Select(11);
  vtkSmartPointer<vtkImageData> image = Grab("movement_selected_tooth.png");
  EXPECT_TRUE(Cyan(At(image, 11)));
  EXPECT_TRUE(Ivory(At(image, 21)));
  EXPECT_TRUE(Ivory(At(image, 41)));
  ExpectHandleShown(image);
}

TEST_F(ScreenshotTest, ThreeToothGroup) {
  Load();
  LookAtTheFront();
  // The first tooth picked becomes the key tooth, so 21 is expected in magenta and the other two
  // in cyan.
  for (int fdi : {21, 22, 11}) block->SelectGroupTeeth(Actor(fdi));
  block->TranslateTooth(Frame(21)->GetAxis3(), -1.0);  // the group a little out of the occlusal plane
  vtkSmartPointer<vtkImageData> image = Grab("movement_group.png");
  EXPECT_TRUE(Magenta(At(image, 21)));
  EXPECT_TRUE(Cyan(At(image, 22)));
  EXPECT_TRUE(Cyan(At(image, 11)));
  EXPECT_TRUE(Ivory(At(image, 12)));
  ExpectHandleShown(image);
}

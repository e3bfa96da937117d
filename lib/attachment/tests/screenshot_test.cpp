// Dropped attachments of three kinds on the upper front teeth, as the user
// sees them.
#include <array>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkRenderWindow.h>
#include <vtkWindowToImageFilter.h>

#include "attachment/tests/AttachmentFixture.h"

using attachment_test::AttachmentTest;

namespace {

using Pixel = std::array<int, 3>;

class AttachmentScreenshotTest : public AttachmentTest {
 protected:
  vtkSmartPointer<vtkImageData> Grab() {
    scene.window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(scene.window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->DeepCopy(grab->GetOutput());
    return image;
  }

  // The colour where the top centre of the attachment shows.
  Pixel At(vtkImageData* image, AttachmentObject* a) {
    double b[6];
    a->GetPolyData()->GetBounds(b);
    double top[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, b[5]};
    a->GetActor()->GetUserTransform()->TransformPoint(top, top);
    int x = 0, y = 0;
    scene.Display(CVector3d(top), x, y);
    auto* c = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return {c[0], c[1], c[2]};
  }
};

TEST_F(AttachmentScreenshotTest, ThreeKindsOnTheFrontTeethShowInTheirClassColours) {
  // The upper jaw alone, as the user works on it.
  for (ToothID id = 17; id <= 32; ++id)
    if (ToothObject* tooth = Tooth(id)) tooth->GetToothActor()->VisibilityOff();
  // From in front of the three teeth that get an attachment.
  const CVector3d centre = (World(8, FAPoint(8)) + World(9, FAPoint(9)) + World(10, FAPoint(10))) * (1.0 / 3.0);
  const CVector3d from =
      (WorldDirection(8, Axis2(8)) + WorldDirection(9, Axis2(9)) + WorldDirection(10, Axis2(10))) * (1.0 / 3.0);
  const CVector3d up = WorldDirection(8, Tooth(8)->GetCoordinateSystem()->GetAxis3());
  scene.LookAt(centre, from, up, 12.0);
  vtkSmartPointer<vtkImageData> bare = Grab();

  // Each dropped facing its own tooth, as the user turns the view to it.
  const std::pair<const char*, ToothID> drops[] = {{"a2", 8}, {"e1", 9}, {"g4", 10}};
  for (const auto& d : drops) {
    LookAtTooth(d.second, FAPoint(d.second), false);
    DropAt(d.first, d.second, FAPoint(d.second));
    ASSERT_NE(Last(d.second), nullptr) << d.first;
  }
  block->Setm_SelectedAttachmentModel(nullptr);
  scene.LookAt(centre, from, up, 12.0);
  vtkSmartPointer<vtkImageData> shot = Grab();
  scene.Screenshot("attachments_three_kinds");

  const Pixel red = At(shot, Last(8)), blue = At(shot, Last(9)), grey = At(shot, Last(10));
  // Class 0 light red, class 1 light blue, class 2 light grey, shaded.
  EXPECT_GT(red[0], red[1] + 60) << red[0] << "," << red[1] << "," << red[2];
  EXPECT_GT(red[0], red[2] + 60);
  EXPECT_GT(blue[2], blue[0] + 60) << blue[0] << "," << blue[1] << "," << blue[2];
  EXPECT_LT(std::abs(grey[0] - grey[1]) + std::abs(grey[1] - grey[2]), 12)
      << grey[0] << "," << grey[1] << "," << grey[2];
  // The grey attachment stands out from the ivory tooth behind it.
  const Pixel behind = At(bare, Last(10));
  EXPECT_GT(std::abs(behind[2] - grey[2]) + std::abs(behind[0] - grey[0]), 0);
}

}  // namespace

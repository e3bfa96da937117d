/*
 * Drives the distance tool with mouse events on a box tooth and checks the measurements, the live
 * preview and the dragging of markers. Points on the flat top face at z = 10 are turned into
 * pixels, sent as moves, presses and releases, and compared with the picked positions within 0.1.
 * Accepted clicks fill measurements two at a time; between them the preview follows the pointer.
 * Measurements end with the block, while the preview must work again in the next case.
 */
#include <array>
#include <cmath>
#include <utility>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkRenderer.h>

#include "arch/MeasureDistanceFB.h"
#include "arch/MeasureDistanceObject.h"
#include "core/ArchObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/SyntheticShapes.h"

using namespace molvra::test;

namespace {

// A box tooth [0, 10]^3 seen from above: its top face fills the middle of the view.
class MeasureDistanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_block = m_scene.Register(new MeasureDistanceFB);
    // Set before the first event, because the style hands mouse events on to this manager.
    m_scene.view.GetInteractorStyle()->SetFunctionBlockManager(&m_scene.manager);
    OpenOnTheBox();
  }
  // The box tooth in the case, in view, and the block open.
  void OpenOnTheBox() {
    // The preview test calls this again after NextCase(): the tooth belongs to the case and must
    // be made anew, while the block stays registered from SetUp.
    MouthObject* mouth = m_scene.data.GetMouthObject();
    mouth->GetArchObject(kUpperArch)->SetArchExist(true);
    ToothObject* tooth = mouth->CreateToothObject(8);
    tooth->SetToothPolyData(MakeGridCube(10.0, 10));
    tooth->GetToothActor()->VisibilityOn();
    m_scene.Show(tooth);
    m_scene.LookAt(CVector3d(5, 5, 10), CVector3d(0, 0, 1), CVector3d(0, 1, 0), 8.0);
    m_scene.manager.OpenFunctionBlcok(FB_MEASURE_DISTANCE);
  }
  vtkRenderWindowInteractor* Interactor() { return m_scene.interactor; }
  // Display position of a point of the top face.
  void At(double x, double y, int& px, int& py) { m_scene.Display(CVector3d(x, y, 10), px, py); }
  void Click(double x, double y) {
    int px, py;
    At(x, y, px, py);
    // The move comes before the press, so the block has already seen the pointer at the target, as
    // with a real mouse.
    MoveMouse(Interactor(), px, py);
    PressLeft(Interactor(), px, py);
    ReleaseLeft(Interactor(), px, py);
  }
  // Formats like the label, so that expected and shown values can be compared as text after the
  // same rounding.
  static std::string Text(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2lf", d);
    return text;
  }
  // The exact comparison suffices because a marker under the pointer gets another colour, not a
  // shade of green.
  bool Green(vtkActor* actor) {
    double c[3];
    actor->GetProperty()->GetColor(c);
    return c[0] == 0 && c[1] == 1 && c[2] == 0;
  }

  BlockScene m_scene{"measure-distance"};
  MeasureDistanceFB* m_block = nullptr;
};

TEST_F(MeasureDistanceTest, EverySecondAcceptedClickCompletesAMeasurementAndMissesDoNotCount) {
  Click(2, 2);
  Click(8, 2);
  Click(-5, 5);  // beside the tooth: no point
  Click(5, 8);
  // Four clicks were sent and one missed the tooth. The first two accepted ones fill measurement 0
  // and the third opens measurement 1.
  EXPECT_EQ(m_block->GetClickCount(), 3);
  ASSERT_EQ(m_block->GetMeasureCount(), 2);
  MeasureDistanceObject* first = m_block->GetMeasurement(0);
  EXPECT_EQ(first->GetPointCount(), 2);
  EXPECT_EQ(m_block->GetMeasurement(1)->GetPointCount(), 1);
  CVector3d a, b;
  first->GetPoints(a, b);
  // Rounding to whole pixels moves x and y a little, hence 0.1; z is held far tighter because the
  // pick lies on the flat face.
  EXPECT_NEAR(a[0], 2, 0.1);
  EXPECT_NEAR(b[0], 8, 0.1);
  EXPECT_NEAR(a[2], 10, 1e-6);  // on the surface
  EXPECT_EQ(first->GetLabelText(), Text((b - a).Length()));
  EXPECT_TRUE(first->GetLine()->GetVisibility());
  EXPECT_TRUE(first->GetLabel()->GetVisibility());

  Click(5, 2);
  EXPECT_EQ(m_block->GetClickCount(), 4);
  // The fourth point completes the second measurement and does not start a third.
  EXPECT_EQ(m_block->GetMeasureCount(), 2);
  EXPECT_EQ(m_block->GetMeasurement(1)->GetPointCount(), 2);
}

TEST_F(MeasureDistanceTest, TheLabelAndThePreviewShowTheDistanceWithTwoRoundedDecimals) {
  // Built by hand beside the block's own measurements, so the points are exact and free of pixel
  // rounding.
  MeasureDistanceObject measurement(m_block->GetPointPicker(), m_scene.view.GetRenderer(),
                                    m_scene.view.GetMaskRenderer());
  measurement.AddPoint(CVector3d(1, 2, 3));
  measurement.AddPoint(CVector3d(1 + 12.346, 2, 3));
  EXPECT_EQ(measurement.GetLabelText(), "12.35");
  // Only the text is rounded: 12.346 shows as 12.35 while the distance keeps its full value.
  EXPECT_NEAR(measurement.GetDistance(), 12.346, 1e-12);
  const double a[3] = {1, 2, 3}, b[3] = {1 + 12.346, 2, 3};
  m_block->UpdateDistanceValue(a, b);
  EXPECT_EQ(m_block->GetPreviewLabelText(), "12.35");
  EXPECT_TRUE(m_scene.view.GetMaskRenderer()->HasViewProp(m_block->GetPreviewLabel()));
  // A third point resets the measurement and is not taken.
  measurement.AddPoint(CVector3d(0, 0, 0));
  // The count falls from 2 to 0, not to 1, because the third point only clears.
  EXPECT_EQ(measurement.GetPointCount(), 0);
  EXPECT_FALSE(measurement.GetMarker(0)->GetVisibility());
}

TEST_F(MeasureDistanceTest, APressOnAMarkerDragsItAlongTheToothWithoutAddingAPoint) {
  Click(2, 2);
  Click(8, 2);
  MeasureDistanceObject* measurement = m_block->GetMeasurement(0);
  int px, py, qx, qy;
  At(8, 2, px, py);
  At(8, 7, qx, qy);
  MoveMouse(Interactor(), px, py);
  PressLeft(Interactor(), px, py);
  // The press on a marker starts a drag, so the click count stays at 2.
  EXPECT_EQ(m_block->GetDraggedMarker(), measurement->GetMarker(1));
  EXPECT_EQ(m_block->GetClickCount(), 2);
  MoveMouse(Interactor(), (px + qx) / 2, (py + qy) / 2);
  // Sent straight to the manager, past the style. It must neither place a point nor let go of the
  // marker, as the final position and counts show.
  m_scene.manager.MousePress(MOUSE_LEFT);  // a second press during the drag
  MoveMouse(Interactor(), qx, qy);
  ReleaseLeft(Interactor(), qx, qy);
  EXPECT_EQ(m_block->GetClickCount(), 2);
  EXPECT_EQ(m_block->GetMeasureCount(), 1);
  EXPECT_EQ(m_block->GetDraggedMarker(), nullptr);
  CVector3d a, b;
  measurement->GetPoints(a, b);
  // The marker followed the pointer to y = 7 and stayed on the face at z = 10.
  EXPECT_NEAR(b[1], 7, 0.1);
  EXPECT_NEAR(b[2], 10, 1e-6);
  EXPECT_EQ(measurement->GetLabelText(), Text((b - a).Length()));
  // During a drag the preview label carries the value of the dragged measurement.
  EXPECT_EQ(m_block->GetPreviewLabelText(), Text((b - a).Length()));
}

TEST_F(MeasureDistanceTest, WhilePlacingMarkersStayGreenAndCloseTwoPointsLeaveThePreview) {
  Click(2, 2);
  Click(8, 2);
  vtkActor* earlier = m_block->GetMeasurement(0)->GetMarker(0);
  int px, py, qx, qy, mx, my;
  At(3, 7, px, py);
  At(8, 7, qx, qy);
  At(2, 2, mx, my);
  MoveMouse(Interactor(), px, py);
  PressLeft(Interactor(), px, py);  // placing until the release
  // The style sends press-moves while the button is down; moves reach the block directly here.
  m_scene.Event(qx, qy);
  m_scene.manager.MouseMove();
  const std::string shown = m_block->GetPreviewLabelText();
  double p0[3], p1[3];
  m_block->GetPreviewMarker(0)->GetPosition(p0);
  m_block->GetPreviewMarker(1)->GetPosition(p1);
  // The text must agree with the places of the two preview markers, whatever the pick rounding
  // made of them.
  EXPECT_EQ(shown, Text(std::sqrt(vtkMath::Distance2BetweenPoints(p0, p1))));
  // Remembered so that the next move can be shown to leave the line alone: a rebuilt line would
  // have another mapper.
  vtkMapper* line = m_block->GetPreviewLine()->GetMapper();
  m_scene.Event(px + 2, py);  // 0.1 from the first point
  m_scene.manager.MouseMove();
  // With the pointer this close to the first point, text and line keep the state of the last
  // distant position.
  EXPECT_EQ(m_block->GetPreviewLabelText(), shown);
  EXPECT_EQ(m_block->GetPreviewLine()->GetMapper(), line);
  m_scene.Event(mx, my);
  m_scene.manager.MouseMove();
  // The pointer is over a finished marker, but while a point is being placed it is not
  // highlighted. After the release the same position does change its colour and hides the preview.
  EXPECT_TRUE(Green(earlier));
  ReleaseLeft(Interactor(), px, py);
  MoveMouse(Interactor(), mx, my);
  EXPECT_FALSE(Green(earlier));
  EXPECT_FALSE(m_block->GetPreviewMarker(0)->GetVisibility());
}

TEST_F(MeasureDistanceTest, ClosingLeavesNoMeasurementInARendererOrThePickerAndReopeningStartsAtZero) {
  Click(2, 2);
  Click(8, 2);
  Click(5, 8);
  // The smart pointers keep the eight actors alive after closing drops the measurements, so the
  // renderers and the pick list can still be asked about them.
  std::vector<vtkSmartPointer<vtkProp>> actors;
  for (int key : {0, 1}) {
    MeasureDistanceObject* m = m_block->GetMeasurement(key);
    actors.insert(actors.end(), {m->GetMarker(0), m->GetMarker(1), m->GetLine(), m->GetLabel()});
  }
  m_scene.manager.CloseFunctionBlock(FB_MEASURE_DISTANCE);
  for (vtkProp* actor : actors) {
    EXPECT_FALSE(m_scene.view.GetRenderer()->HasViewProp(actor));
    EXPECT_FALSE(m_scene.view.GetMaskRenderer()->HasViewProp(actor));
    EXPECT_FALSE(m_block->GetPointPicker()->GetPickList()->IsItemPresent(actor));
  }
  // The preview line may not exist; that counts as not visible.
  EXPECT_EQ(m_block->GetPreviewLine() ? m_block->GetPreviewLine()->GetVisibility() : 0, 0);
  m_scene.manager.OpenFunctionBlcok(FB_MEASURE_DISTANCE);
  EXPECT_EQ(m_block->GetClickCount(), 0);
  EXPECT_EQ(m_block->GetMeasureCount(), 0);
  Click(2, 2);
  // Numbering starts again too: the first click after reopening is the first point of measurement
  // 0.
  EXPECT_EQ(m_block->GetMeasurement(0)->GetPointCount(), 1);
  m_scene.Screenshot("measure_distance_reopened");
}

// The preview is kept from case to case: in the second case of a session
// its markers, line and value are drawn again.
TEST_F(MeasureDistanceTest, ThePreviewIsDrawnInTheNextCaseToo) {
  // The second round repeats the same steps after a change of case, so a preview that stayed out
  // of the new scene would fail there and not in the first round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first case" : "second case");
    if (round == 1) {
      m_scene.NextCase();
      OpenOnTheBox();
    }
    int px, py;
    At(2, 2, px, py);
    MoveMouse(Interactor(), px, py);
    Click(2, 2);
    // A move without a click: the preview now spans from the placed point at (2, 2) to the
    // pointer.
    At(8, 2, px, py);
    MoveMouse(Interactor(), px, py);
    // The casts give marker and line pointers one common type, which the initializer list needs.
    for (vtkProp* shown :
         {static_cast<vtkProp*>(m_block->GetPreviewMarker(0)), static_cast<vtkProp*>(m_block->GetPreviewMarker(1)),
          static_cast<vtkProp*>(m_block->GetPreviewLine())}) {
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->GetVisibility());
      EXPECT_TRUE(m_scene.view.GetRenderer()->HasViewProp(shown));
    }
    ASSERT_NE(m_block->GetPreviewLabel(), nullptr);
    EXPECT_TRUE(m_scene.view.GetMaskRenderer()->HasViewProp(m_block->GetPreviewLabel()));
  }
}

TEST_F(MeasureDistanceTest, ScreenshotOfTwoMeasurementsOnTheBox) {
  Click(1, 1);
  Click(9, 1);
  Click(1, 3);
  Click(6, 9);
  int px, py;
  // Moves the pointer off the last marker, since a marker under the pointer would not be green in
  // the picture.
  At(9, 5, px, py);
  MoveMouse(Interactor(), px, py);
  const std::string path = m_scene.Screenshot("measure_distance");
  // Green markers at the points, the black line between the first two.
  vtkNew<vtkPNGReader> png;
  png->SetFileName(path.c_str());
  png->Update();
  // VTK's display and image coordinates both start at the lower left, so the position can index
  // the image without flipping y.
  auto pixel = [&](double x, double y) {
    int px, py;
    At(x, y, px, py);
    const auto* p = static_cast<unsigned char*>(png->GetOutput()->GetScalarPointer(px, py, 0));
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  for (auto [x, y] : {std::pair{1.0, 1.0}, std::pair{9.0, 1.0}, std::pair{6.0, 9.0}}) {
    const auto p = pixel(x, y);
    EXPECT_TRUE(p[1] > 150 && p[0] < 100 && p[2] < 100) << x << "," << y;
  }
  // The point (3, 1) lies between the markers at (1, 1) and (9, 1), where only the line can darken
  // the pixel.
  const auto onLine = pixel(3.0, 1.0);
  EXPECT_LT(onLine[0] + onLine[1] + onLine[2], 200);
  EXPECT_NEAR(m_block->GetMeasurement(0)->GetDistance(), 8.0, 0.05);
  EXPECT_TRUE(m_block->GetPreviewMarker(0)->GetVisibility());
}

}  // namespace

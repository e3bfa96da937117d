/*
 * Turns mouse events into distance measurements on the teeth. m_clickCount drives the placing: its
 * half is the key in m_measurements, its parity tells whether the next click sets the first or the
 * second point. Two pickers split the work: m_pointPicker finds placed markers, the mouth object's
 * picker finds the tooth surface. A press on a marker starts a drag that MousePressMove carries
 * out and MouseRelease ends; a press on a tooth adds a point. The preview actors are created on
 * first use and reused, while the measurements are destroyed on closing.
 */
#include "arch/MeasureDistanceFB.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include <vtkCamera.h>
#include <vtkLineSource.h>
#include <vtkMath.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkVectorText.h>

#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"

MeasureDistanceFB::MeasureDistanceFB() : m_pointPicker(vtkSmartPointer<vtkCellPicker>::New()) {
  m_type = FB_MEASURE_DISTANCE;
  // Limits picking to the listed actors. Each MeasureDistanceObject lists its two markers and
  // takes them off again, so teeth and preview markers are not hit.
  m_pointPicker->PickFromListOn();
}

MeasureDistanceFB::~MeasureDistanceFB() = default;

// The block keeps ownership; the pointer is invalid once OnFBClose has cleared the map.
MeasureDistanceObject* MeasureDistanceFB::GetMeasurement(int key) const {
  auto found = m_measurements.find(key);
  return found == m_measurements.end() ? nullptr : found->second.get();
}

vtkActor* MeasureDistanceFB::GetPreviewMarker(int index) const {
  return index == 0 || index == 1 ? m_previewMarkers[index].Get() : nullptr;
}

std::string MeasureDistanceFB::GetPreviewLabelText() const {
  if (!m_previewLabel || !m_previewLabel->GetMapper()) return "";
  // The text is read back from the source behind the current mapper, as UpdateDistanceValue
  // installs a new source and mapper on each call.
  auto* text = vtkVectorText::SafeDownCast(m_previewLabel->GetMapper()->GetInputAlgorithm());
  return text && text->GetText() ? text->GetText() : "";
}

vtkActor* MeasureDistanceFB::PickMarker() {
  int* at = m_renderWindowManager->GetRenderWindowInteractor()->GetEventPosition();
  if (!m_pointPicker->Pick(at[0], at[1], 0, m_renderWindowManager->GetRenderer())) return nullptr;
  return m_pointPicker->GetCellId() > -1 ? m_pointPicker->GetActor() : nullptr;
}

// On a miss the actor is set to null and the position stays untouched.
bool MeasureDistanceFB::PickTooth(CVector3d& position, vtkActor*& actor) {
  int* at = m_renderWindowManager->GetRenderWindowInteractor()->GetEventPosition();
  vtkCellPicker* picker = m_molvraData->GetMouthObject()->GetToothPicker();
  picker->Pick(at[0], at[1], 0, m_renderWindowManager->GetRenderer());
  actor = picker->GetActor();
  if (!actor) return false;
  position = CVector3d(picker->GetPickPosition());
  return true;
}

bool MeasureDistanceFB::MouseMove() {
  if (!GetIsFBOpened()) return false;
  // Back to green first, so that the red set below lasts only while the mouse is over a marker.
  for (auto& entry : m_measurements) entry.second->ResetMarkerColours();
  vtkActor* marker = PickMarker();
  // m_placing is set from an accepted tooth click until the release. Without it the marker just
  // placed, which lies under the mouse, would turn red at once.
  if (marker && !m_placing) {
    marker->GetProperty()->SetColor(1, 0, 0);
    std::cout << "求变红色" << std::endl;
    for (int i = 0; i < 2; ++i) {
      if (m_previewMarkers[i]) m_previewMarkers[i]->VisibilityOff();
      m_previewPoints[i] = CVector3d();
    }
    Render();
    return false;
  }
  CVector3d position;
  vtkActor* tooth = nullptr;
  // An even count means the next click starts a measurement, so the first preview marker follows
  // the mouse. With an odd count the first one rests and the second one follows.
  if (m_clickCount % 2 == 0) {
    if (PickTooth(position, tooth)) {
      m_previewPoints[0] = position;
      ShowMovePoint(0);
    } else {
      if (m_previewMarkers[0]) m_previewMarkers[0]->VisibilityOff();
      m_previewPoints[0] = CVector3d();
    }
  } else {
    if (PickTooth(position, tooth)) {
      m_previewPoints[1] = position;
      ShowMovePoint(1);
    } else {
      m_previewPoints[1] = CVector3d();
    }
    // The positions come from the actors and not from m_previewPoints, which a miss resets to a
    // default point. When the mouse leaves the tooth, the line thus still ends at the last surface
    // point.
    if (m_previewMarkers[0] && m_previewMarkers[1]) {
      double p0[3], p1[3];
      m_previewMarkers[0]->GetPosition(p0);
      m_previewMarkers[1]->GetPosition(p1);
      if (!JudgeIfThreePointsCongestion(p0, p1)) {
        UpdateDistanceValue(p0, p1);
        UpdateLine(p0, p1);
      }
    }
  }
  Render();
  return false;
}

bool MeasureDistanceFB::MousePress(MouseEvent button) {
  // A press during a drag is ignored, so the dragged marker cannot change before the release.
  if (!GetIsFBOpened() || button != MOUSE_LEFT || m_draggedMarker) return false;
  std::cout << "MousePress" << std::endl;
  // Markers are tried before teeth: a press on a marker starts a drag and does not count as a
  // click.
  if (vtkActor* marker = PickMarker()) {
    m_draggedMarker = marker;
    return false;
  }
  CVector3d position;
  vtkActor* actor = nullptr;
  if (!PickTooth(position, actor)) return false;
  // An actor that the mouth object does not know as a tooth is refused before any state changes.
  if (m_molvraData->GetMouthObject()->GetToothIdByActor(actor) == kNoTooth) return false;
  m_placing = true;
  // Clicks 0 and 1 share key 0, clicks 2 and 3 share key 1. The even click creates the object to
  // which the odd one adds its second point.
  const int key = m_clickCount / 2;
  if (m_clickCount % 2 == 0)
    m_measurements[key] = std::make_unique<MeasureDistanceObject>(m_pointPicker, m_renderWindowManager->GetRenderer(),
                                                                  m_renderWindowManager->GetMaskRenderer());
  m_measurements[key]->AddPoint(position);
  Render();
  // Counted last, since key and parity above belong to the click being handled.
  ++m_clickCount;
  return false;
}

bool MeasureDistanceFB::MousePressMove(MouseEvent button) {
  if (!GetIsFBOpened()) return false;
  std::cout << "MousePressMove" << std::endl;
  if (button != MOUSE_LEFT || !m_draggedMarker) return false;
  CVector3d position;
  vtkActor* actor = nullptr;
  // Off the tooth the marker simply waits at its last surface point; the drag goes on when the
  // mouse returns.
  if (!PickTooth(position, actor)) return false;
  int index = -1;
  const int key = GetPointId(m_draggedMarker, index);
  if (key == -1) return false;
  std::cout << "distanceObjectid: " << key << std::endl << "actorID: " << index << std::endl;
  m_dragPosition = position;
  MeasureDistanceObject* measurement = m_measurements.at(key).get();
  measurement->SetPoint(index, position);
  CVector3d a, b;
  measurement->GetPoints(a, b);
  // SetPoint has already refreshed the measurement's own line and label; the preview pair is laid
  // over them so that it does not stay at an older place.
  UpdateDistanceValue(a.Data(), b.Data());
  UpdateLine(a.Data(), b.Data());
  for (auto& marker : m_previewMarkers)
    if (marker) marker->VisibilityOff();
  Render();
  return true;
}

// The release of any button ends the drag and the placing.
bool MeasureDistanceFB::MouseRelease(MouseEvent) {
  if (!GetIsFBOpened()) return false;
  m_draggedMarker = nullptr;
  m_placing = false;
  std::cout << "MouseRelease" << std::endl;
  return false;
}

bool MeasureDistanceFB::MouseDoublePress(MouseEvent) { return false; }

// The map is searched by ascending key, and the marker is matched by pointer.
int MeasureDistanceFB::GetPointId(vtkActor* actor, int& index) const {
  for (const auto& [key, measurement] : m_measurements) {
    const int marker = measurement->GetMarkerIndex(actor);
    if (marker != -1) {
      index = marker;
      return key;
    }
  }
  index = -1;
  return -1;
}

// True below 0.5: points 0.3 apart are too close, points exactly 0.5 apart are not. MouseMove then
// leaves the preview line and label unchanged.
bool MeasureDistanceFB::JudgeIfThreePointsCongestion(const double a[3], const double b[3]) const {
  return std::sqrt(vtkMath::Distance2BetweenPoints(a, b)) < 0.5;
}

void MeasureDistanceFB::ShowMovePoint(int index) {
  if (index < 0 || index > 1) return;
  const CVector3d& at = m_previewPoints[index];
  if (!m_previewMarkers[index]) {
    auto sphere = vtkSmartPointer<vtkSphereSource>::New();
    // Smaller than the 0.5 of a placed marker, so a preview at the same point disappears inside
    // it.
    sphere->SetRadius(0.4);
    sphere->SetThetaResolution(10);
    sphere->SetPhiResolution(10);
    // Centred on the origin so that the actor's position is the marker's world point, which
    // MouseMove reads back with GetPosition.
    sphere->SetCenter(0, 0, 0);
    sphere->Update();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(sphere->GetOutputPort());
    m_previewMarkers[index] = vtkSmartPointer<vtkActor>::New();
    m_previewMarkers[index]->SetMapper(mapper);
    m_previewMarkers[index]->GetProperty()->SetColor(0, 1, 0);
    m_renderWindowManager->GetRenderer()->AddActor(m_previewMarkers[index]);
  }
  m_previewMarkers[index]->VisibilityOn();
  m_previewMarkers[index]->SetPosition(at[0], at[1], at[2]);
  m_previewMarkers[index]->Modified();
  Render();
}

// Shows the distance at the midpoint: (0, 0, 0) and (3, 4, 0) give "5.00" at (1.5, 2, 0).
void MeasureDistanceFB::UpdateDistanceValue(const double a[3], const double b[3]) {
  const double distance = std::sqrt(vtkMath::Distance2BetweenPoints(a, b));
  const double middle[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", distance);
  auto source = vtkSmartPointer<vtkVectorText>::New();
  source->SetText(text);
  source->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(source->GetOutputPort());
  if (!m_previewLabel) {
    m_previewLabel = vtkSmartPointer<vtkFollower>::New();
    m_previewLabel->GetProperty()->SetColor(0, 0, 0);
    m_previewLabel->SetScale(0.8);
    // The follower turns towards this camera, which keeps the number facing the viewer.
    m_previewLabel->SetCamera(m_renderWindowManager->GetRenderer()->GetActiveCamera());
    // Drawn over the teeth, as every value label.
    m_renderWindowManager->GetMaskRenderer()->AddActor(m_previewLabel);
  }
  m_previewLabel->SetMapper(mapper);
  m_previewLabel->SetPosition(middle[0], middle[1], middle[2]);
  m_previewLabel->VisibilityOn();
  m_previewLabel->Modified();
}

void MeasureDistanceFB::UpdateLine(const double a[3], const double b[3]) {
  auto line = vtkSmartPointer<vtkLineSource>::New();
  line->SetPoint1(a[0], a[1], a[2]);
  line->SetPoint2(b[0], b[1], b[2]);
  line->Update();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(line->GetOutputPort());
  // The actor is created and added once; later calls only exchange its mapper.
  if (!m_previewLine) {
    m_previewLine = vtkSmartPointer<vtkActor>::New();
    m_previewLine->GetProperty()->SetColor(0, 0, 0);
    m_previewLine->GetProperty()->SetLineWidth(1.5);
    m_renderWindowManager->GetRenderer()->AddActor(m_previewLine);
  }
  m_previewLine->SetMapper(mapper);
  m_previewLine->VisibilityOn();
  m_previewLine->Modified();
}

void MeasureDistanceFB::OnFBOpen() {
  m_placing = false;
  // The preview outlives the case; a case change empties both layers.
  vtkRenderer* main = m_renderWindowManager ? m_renderWindowManager->GetRenderer() : nullptr;
  vtkRenderer* mask = m_renderWindowManager ? m_renderWindowManager->GetMaskRenderer() : nullptr;
  // Preview actors not created yet are null and skipped, and the HasViewProp test keeps the others
  // from being added twice. Their visibility is not touched, so what OnFBClose hid stays hidden
  // until the mouse moves.
  for (vtkProp* shown : {static_cast<vtkProp*>(m_previewLine), static_cast<vtkProp*>(m_previewMarkers[0]),
                         static_cast<vtkProp*>(m_previewMarkers[1])})
    if (shown && main && !main->HasViewProp(shown)) main->AddViewProp(shown);
  if (m_previewLabel && mask && !mask->HasViewProp(m_previewLabel)) mask->AddViewProp(m_previewLabel);
}

void MeasureDistanceFB::OnFBClose() {
  if (m_previewLine) m_previewLine->VisibilityOff();
  for (auto& marker : m_previewMarkers)
    if (marker) marker->VisibilityOff();
  if (m_previewLabel) m_previewLabel->VisibilityOff();
  for (auto& entry : m_measurements) entry.second->SetVisible(false);
  // Destroying the objects also takes their actors out of the renderers and their markers off the
  // pick list.
  m_measurements.clear();
  // The dragged marker was one of them.
  m_draggedMarker = nullptr;
  // Has to be reset together with the map: an odd count left over would make the next click look
  // for an object that no longer exists.
  m_clickCount = 0;
  Render();
}

/*
 * Holds one measurement: two sphere markers, a line and a label that stay hidden until points
 * arrive. AddPoint fills the points in order, with m_pointCount as the next index, and the second
 * one triggers UpdateMeasure, which derives distance, text, label position and line from m_points.
 * SetPoint moves a point and goes through the same update. The constructor registers the actors
 * with renderers and a picker supplied by the caller, and the destructor withdraws them.
 */
#include "arch/MeasureDistanceObject.h"

#include <cstdio>

#include <vtkCamera.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

MeasureDistanceObject::MeasureDistanceObject(vtkSmartPointer<vtkCellPicker> picker,
                                             vtkSmartPointer<vtkRenderer> renderer,
                                             vtkSmartPointer<vtkRenderer> maskRenderer)
    : m_labelText(vtkSmartPointer<vtkVectorText>::New()),
      m_label(vtkSmartPointer<vtkFollower>::New()),
      m_lineSource(vtkSmartPointer<vtkLineSource>::New()),
      m_line(vtkSmartPointer<vtkActor>::New()),
      m_picker(picker),
      m_renderer(renderer),
      m_maskRenderer(maskRenderer) {
  // In any other mode the picker would also hit actors that are not markers.
  m_picker->PickFromListOn();
  for (int i = 0; i < 2; ++i) {
    m_markerSources[i] = vtkSmartPointer<vtkSphereSource>::New();
    m_markerSources[i]->SetRadius(0.5);
    m_markerSources[i]->SetCenter(0, 0, 0);
    m_markerSources[i]->Update();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(m_markerSources[i]->GetOutputPort());
    m_markers[i] = vtkSmartPointer<vtkActor>::New();
    m_markers[i]->SetMapper(mapper);
    m_markers[i]->GetProperty()->SetColor(0, 1, 0);
    m_renderer->AddActor(m_markers[i]);
    m_markers[i]->VisibilityOff();
    m_picker->AddPickList(m_markers[i]);
  }
  m_lineSource->Update();
  auto lineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  lineMapper->SetInputConnection(m_lineSource->GetOutputPort());
  m_line->SetMapper(lineMapper);
  m_line->GetProperty()->SetColor(0, 0, 0);
  m_line->GetProperty()->SetLineWidth(1.5);
  m_renderer->AddActor(m_line);
  m_line->VisibilityOff();

  m_labelText->SetText("0.00");
  m_labelText->Update();
  auto labelMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  labelMapper->SetInputConnection(m_labelText->GetOutputPort());
  m_label->SetMapper(labelMapper);
  // Takes the main renderer's camera although the label is drawn by the mask renderer, so it turns
  // with the view of the teeth.
  m_label->SetCamera(m_renderer->GetActiveCamera());
  m_label->SetScale(0.8);
  m_label->GetProperty()->SetColor(0, 0, 0);
  m_maskRenderer->AddActor(m_label);
  m_label->VisibilityOff();
}

// Mirrors the constructor: markers and line leave the main renderer, the label leaves the mask
// renderer, and the markers leave the shared pick list.
MeasureDistanceObject::~MeasureDistanceObject() {
  // Nothing of a deleted measurement stays drawn or pickable.
  for (auto& marker : m_markers) {
    m_renderer->RemoveActor(marker);
    m_picker->DeletePickList(marker);
  }
  m_renderer->RemoveActor(m_line);
  m_maskRenderer->RemoveActor(m_label);
}

// The count is the index AddPoint writes next, so it must stay between 0 and 2.
void MeasureDistanceObject::SetPointCount(int count) {
  if (count != m_pointCount) m_pointCount = count;
}

// Changes the stored number only; the label keeps its text, and the next UpdateMeasure overwrites
// the value.
void MeasureDistanceObject::SetDistance(double distance) {
  if (distance != m_distance) m_distance = distance;
}

void MeasureDistanceObject::AddPoint(const CVector3d& position) {
  // A third point is not stored. It hides the measurement and, through SetVisible, resets the
  // count, so the call after it fills index 0 again.
  if (m_pointCount == 2) {
    SetVisible(false);
    return;
  }
  const int index = m_pointCount;
  m_points[index] = position;
  // The sphere source is moved, not the actor, whose own position stays at the origin.
  m_markerSources[index]->SetCenter(position[0], position[1], position[2]);
  m_markerSources[index]->Update();
  m_markers[index]->VisibilityOn();
  m_pointCount = index + 1;
  if (m_pointCount == 2) UpdateMeasure();
}

// Points (1, 0, 0) and (4, 4, 0) give distance 5, text "5.00" and a label at (2.5, 2, 0).
void MeasureDistanceObject::UpdateMeasure() {
  m_distance = (m_points[1] - m_points[0]).Length();
  char text[32];
  std::snprintf(text, sizeof text, "%.2lf", m_distance);
  m_labelText->SetText(text);
  m_labelText->Update();
  const CVector3d middle = (m_points[0] + m_points[1]) * 0.5;
  m_label->SetPosition(middle[0], middle[1], middle[2]);
  m_label->VisibilityOn();
  m_lineSource->SetPoint1(m_points[0][0], m_points[0][1], m_points[0][2]);
  m_lineSource->SetPoint2(m_points[1][0], m_points[1][1], m_points[1][2]);
  m_lineSource->Update();
  m_line->VisibilityOn();
  m_line->Modified();
  m_renderer->Render();
}

// Other indices than 0 and 1 are ignored. The point count stays as it is, so a drag does not
// change where AddPoint writes next.
void MeasureDistanceObject::SetPoint(int index, const CVector3d& position) {
  if (index < 0 || index > 1) return;
  m_points[index] = position;
  m_markerSources[index]->SetCenter(position[0], position[1], position[2]);
  m_markerSources[index]->Update();
  UpdateMeasure();
}

void MeasureDistanceObject::GetPoints(CVector3d& first, CVector3d& second) const {
  first = m_points[0];
  second = m_points[1];
}

int MeasureDistanceObject::GetMarkerIndex(vtkActor* actor) const {
  if (!actor) return -1;
  for (int i = 0; i < 2; ++i)
    if (m_markers[i].Get() == actor) return i;
  return -1;
}

// Restores the green of the constructor after MouseMove has coloured a marker red.
void MeasureDistanceObject::ResetMarkerColours() {
  for (auto& marker : m_markers) marker->GetProperty()->SetColor(0, 1, 0);
}

void MeasureDistanceObject::SetVisible(bool visible) {
  for (auto& marker : m_markers) marker->SetVisibility(visible);
  m_line->SetVisibility(visible);
  m_label->SetVisibility(visible);
  // Reset for either argument, so even showing the measurement makes the next AddPoint start at
  // index 0; the stored points are kept.
  m_pointCount = 0;
}

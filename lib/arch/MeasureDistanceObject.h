#pragma once

#include <string>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkFollower.h>
#include <vtkLineSource.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkVectorText.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

// One measurement: two green point markers (pickable through the shared
// point picker), the black line between them and the distance label. Its
// actors leave the renderers and the picker's list when it is destroyed.
class MOLVRALIB_API MeasureDistanceObject {
 public:
  MeasureDistanceObject(vtkSmartPointer<vtkCellPicker> picker, vtkSmartPointer<vtkRenderer> renderer,
                        vtkSmartPointer<vtkRenderer> maskRenderer);
  virtual ~MeasureDistanceObject();
  MeasureDistanceObject(const MeasureDistanceObject&) = delete;
  MeasureDistanceObject& operator=(const MeasureDistanceObject&) = delete;

  virtual int GetPointCount() const { return m_pointCount; }
  virtual void SetPointCount(int count);
  virtual double GetDistance() const { return m_distance; }
  virtual void SetDistance(double distance);
  virtual vtkSmartPointer<vtkCellPicker> GetPicker() const { return m_picker; }

  // The first and the second point; a third resets the measurement (hidden,
  // count 0) without being taken.
  void AddPoint(const CVector3d& position);
  void UpdateMeasure();
  void SetPoint(int index, const CVector3d& position);
  void GetPoints(CVector3d& first, CVector3d& second) const;
  bool HasMarker(vtkActor* actor) const { return GetMarkerIndex(actor) != -1; }
  int GetMarkerIndex(vtkActor* actor) const;
  void ResetMarkerColours();
  void SetVisible(bool visible);

  vtkActor* GetMarker(int index) const { return index == 0 || index == 1 ? m_markers[index].Get() : nullptr; }
  vtkActor* GetLine() const { return m_line; }
  vtkFollower* GetLabel() const { return m_label; }
  std::string GetLabelText() const { return m_labelText->GetText() ? m_labelText->GetText() : ""; }

 private:
  CVector3d m_points[2];
  int m_pointCount = 0;
  vtkSmartPointer<vtkSphereSource> m_markerSources[2];
  vtkSmartPointer<vtkActor> m_markers[2];
  vtkSmartPointer<vtkVectorText> m_labelText;
  vtkSmartPointer<vtkFollower> m_label;
  vtkSmartPointer<vtkLineSource> m_lineSource;
  vtkSmartPointer<vtkActor> m_line;
  vtkSmartPointer<vtkCellPicker> m_picker;
  double m_distance = 0.0;
  vtkSmartPointer<vtkRenderer> m_renderer;
  vtkSmartPointer<vtkRenderer> m_maskRenderer;
};

#pragma once

#include <map>
#include <memory>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkFollower.h>
#include <vtkSmartPointer.h>

#include "arch/MeasureDistanceObject.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

// Point-to-point distances on the teeth: every second accepted click on a
// tooth completes a measurement; a preview marker, line and label follow the
// mouse, and a pressed marker is dragged along the tooth surface.
// Measurements live until the block closes.
class MOLVRALIB_API MeasureDistanceFB : public AbstractFunctionBlock {
 public:
  MeasureDistanceFB();
  ~MeasureDistanceFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseDoublePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MouseMove() override;
  bool MousePressMove(MouseEvent button) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // The key of the first measurement owning the marker (index: its marker
  // index); -1 and index -1 for none.
  int GetPointId(vtkActor* actor, int& index) const;
  bool JudgeIfThreePointsCongestion(const double a[3], const double b[3]) const;
  void ShowMovePoint(int index);
  void UpdateDistanceValue(const double a[3], const double b[3]);
  void UpdateLine(const double a[3], const double b[3]);

  int GetClickCount() const { return m_clickCount; }
  int GetMeasureCount() const { return static_cast<int>(m_measurements.size()); }
  MeasureDistanceObject* GetMeasurement(int key) const;
  vtkCellPicker* GetPointPicker() const { return m_pointPicker; }
  vtkActor* GetPreviewMarker(int index) const;
  vtkActor* GetPreviewLine() const { return m_previewLine; }
  vtkFollower* GetPreviewLabel() const { return m_previewLabel; }
  std::string GetPreviewLabelText() const;
  vtkActor* GetDraggedMarker() const { return m_draggedMarker; }

 private:
  // The marker under the mouse (null for none).
  vtkActor* PickMarker();
  // The tooth surface point under the mouse; false when no tooth actor is hit.
  bool PickTooth(CVector3d& position, vtkActor*& actor);

  std::map<int, std::unique_ptr<MeasureDistanceObject>> m_measurements;
  vtkActor* m_draggedMarker = nullptr;
  vtkSmartPointer<vtkCellPicker> m_pointPicker;
  int m_clickCount = 0;
  vtkSmartPointer<vtkActor> m_previewMarkers[2];
  CVector3d m_previewPoints[2];
  CVector3d m_dragPosition;
  vtkSmartPointer<vtkActor> m_previewLine;
  vtkSmartPointer<vtkFollower> m_previewLabel;
  bool m_placing = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(MeasureDistanceFB)

#pragma once

#include <memory>

#include <vtkActorCollection.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class MouthAxisObject;
class vtkActor;
class vtkMatrix4x4;

// The orientation step of a new case: the jaws are moved and turned against
// the mouth frame (its handle and two reference planes through its origin),
// by dragging the handle or by a click on the front teeth after
// ManualSetOrientation. Closing bakes the placement into the jaw meshes,
// writes "s0.stl" / "x0.stl" and resets the mouth frame to the standard one.
class MOLVRALIB_API OrientationFB : public AbstractFunctionBlock {
 public:
  OrientationFB();
  ~OrientationFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MouseMove() override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnViewChange() override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // The next click on a jaw places the jaws from that point.
  void ManualSetOrientation();
  void ShowArchData();

  bool GetIsManualMode() const { return m_IsManualMode; }
  bool GetIsCoordinateChanged() const { return m_IsCoordinateChanged; }
  // Null before the first open.
  MouthAxisObject* GetMouthAxis() const { return m_MouthAxis.get(); }
  // The six actors of the two reference planes while the block is open.
  vtkActorCollection* GetPlaneActors() const { return m_PlaneActors; }

 private:
  friend struct OrientationFBTestAccess;

  void SetOrientation(CVector3d point);
  void RotateArch(CVector3d axis, CVector3d centre, double angle);
  void TranslateArch(CVector3d direction, double length);
  void RotateArchCoordinateFrame();
  void TranslateArchCoordinateFrameAlongAxis();
  void TranslateArchCoordinateFrameAlongPlane();
  void GetOperateAxis(CVector3d& axis);
  int SelectAxis(vtkActor* actor);
  void UpdatePlane();
  void DisplayPlane(CVector3d centre, CVector3d normal, CVector3d direction, float size, bool marker);
  // Bakes the placement, writes the scans, resets and saves the frame;
  // deletes the case's records when changed. False (nothing changed) when a
  // write failed.
  bool UpdateAndSaveCoordinateData(bool changed);
  bool DescendingPower(vtkSmartPointer<vtkTransform> pose, bool changed);

  // The placement of the jaws: the upper jaw's user transform, the lower
  // one's for a lower-only case.
  vtkSmartPointer<vtkMatrix4x4> JawMatrix() const;
  // Every present jaw gets a user transform holding that matrix.
  void SetJawMatrix(vtkMatrix4x4* matrix);
  // The two pointer positions of a drag step at the depth of the frame origin.
  void DragPoints(const CVector3d& origin, CVector3d& previous, CVector3d& current);
  void PlaceHandleWithDrag();
  void ShowFrontView();
  void UpdateHandleToCamera();
  void PlaceBothJaws(const CVector3d& point);
  void PlaceOneJaw(ArchType arch, const CVector3d& point);
  void ApplyPlacement(CVector3d centre, CVector3d side, CVector3d forward, vtkMatrix4x4* jaw);

  std::unique_ptr<MouthAxisObject> m_MouthAxis;
  int m_PressX = 0;
  int m_PressY = 0;
  int m_SelectedAxis = -1;
  bool m_IsCoordinateChanged = false;
  vtkSmartPointer<vtkActorCollection> m_PlaneActors;
  vtkSmartPointer<vtkTransform> m_DragTransform;
  bool m_IsManualMode = false;
  bool m_IsDragged = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(OrientationFB)

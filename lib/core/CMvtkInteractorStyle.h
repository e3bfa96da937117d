#pragma once

#include <vtkInteractorStyleTrackballCamera.h>

#include "core/MolvraLibExport.h"

class FunctionBlockManager;

// Interactor style of the 3-D view: forwards mouse events to the function
// blocks, moves the camera only when no block took the drag, and rotates about
// the centre of what is visible instead of the focal point.
class MOLVRALIB_API CMvtkInteractorStyle : public vtkInteractorStyleTrackballCamera {
 public:
  static CMvtkInteractorStyle* New();
  vtkTypeMacro(CMvtkInteractorStyle, vtkInteractorStyleTrackballCamera);

  void OnMouseMove() override;
  void OnLeftButtonDown() override;
  void OnLeftButtonUp() override;
  void OnMiddleButtonDown() override;
  void OnMiddleButtonUp() override;
  void OnRightButtonDown() override;
  void OnRightButtonUp() override;
  void OnLeftButtonDoubleClick() override;
  void OnMouseWheelForward() override;
  void OnMouseWheelBackward() override;
  void Rotate() override;
  void Pan() override;
  void Dolly() override;

  virtual bool GetLeftButtonDown() const { return m_leftDown; }
  virtual bool GetLeftButtonMoved() const { return m_leftMoved; }
  virtual bool GetDoubleClicked() const { return m_doubleClick; }

  // The tooth-splitting tool locks rotation alone.
  void SetRotateEnable(bool on) { m_rotateEnabled = on; }
  void SetCameraEnable(bool on) { m_rotateEnabled = m_panEnabled = m_wheelEnabled = on; }
  bool GetRotateEnable() const { return m_rotateEnabled; }
  bool GetPanEnable() const { return m_panEnabled; }
  bool GetWheelEnable() const { return m_wheelEnabled; }

  // The events go to this manager; by default the process-wide one.
  void SetFunctionBlockManager(FunctionBlockManager* manager) { m_manager = manager; }

 protected:
  CMvtkInteractorStyle();
  ~CMvtkInteractorStyle() override;

 private:
  CMvtkInteractorStyle(const CMvtkInteractorStyle&) = delete;
  void operator=(const CMvtkInteractorStyle&) = delete;

  bool m_leftDown = false;
  bool m_leftMoved = false;
  bool m_doubleClick = false;
  bool m_rightDown = false;
  bool m_rightMoved = false;
  bool m_middleDown = false;
  bool m_middleMoved = false;
  bool m_rotateEnabled = true;
  bool m_panEnabled = true;
  bool m_wheelEnabled = true;
  FunctionBlockManager* m_manager;
};

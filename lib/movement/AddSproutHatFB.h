#pragma once

#include <memory>
#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class ToothAxisObject;
class ToothObject;
class vtkActor;

// The eruption-cap block: while open it takes the tooth movement block's
// place. A double click picks one tooth or two teeth with a gap between them
// (or a cap, which gets the tooth handle); a position of the panel then
// builds a cap over them. The handle scales a cap along an axis, moves it in
// a plane and turns it; a release of the handle bakes the caps and saves the
// environment state. ShowSproutWhenLoadData is virtual so that a test can
// see the window's calls.
class MOLVRALIB_API AddSproutHatFB : public AbstractFunctionBlock {
 public:
  AddSproutHatFB();
  ~AddSproutHatFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseDoublePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // Builds and fits the cap of that position over the selected teeth (one or
  // two); nothing without a selection or for a number that names no tooth.
  void AddSproutHat(int fdi);
  void DeleteSproutHat(int fdi);
  // Appends the FDI number of every position that carries a cap, in
  // ascending ToothID order.
  void GetSproutHatVector(std::vector<int>& fdis) const;
  void SetSproutHatVisible(bool visible);
  // Shows the caps stored with the case once it is loaded, without opening
  // the block: they join the main renderer and one-tooth caps take their
  // teeth's placement.
  virtual void ShowSproutWhenLoadData();
  // The movement block's selected tooth.
  ToothObject* GetSelectedTooth() const;
  // The handle of the selected cap; null before the first opening.
  ToothAxisObject* GetToothAxisObject() const { return m_AxisObject.get(); }

 private:
  void SetSproutHatVisible(ArchType arch, bool visible);
  CoordinateSystem* GetToothCoordinateSystem(int key) const;
  ToothID SelectSingleTooth(vtkActor* actor);
  int SelectSproutHatSingleTooth(vtkActor* actor);
  void GetOperateAxis(int key, CVector3d& axis) const;
  void GetHomeCenter(int key, CVector3d& centre, RotateCenterType kind) const;
  void CalMousePointIn3DSpace(const CVector3d& point, CVector3d& last, CVector3d& current) const;
  void GetCurLastMousePointWhenLeftBtnPressMove(vtkActor* actor, CVector3d& last, CVector3d& current) const;
  float CalculateToothRotAngleWhenDragFrameRotateShank(int key, CVector3d& axis) const;
  void OnAxisPressMove();
  void ScaleToothAlongAxis();
  void MagnifyOrDiminishTheSproutHatToothObject(int axis, double step);
  void TranslateSproutHatToothAlongPlane();
  void TranslateSproutHatTooth(const CVector3d& direction, double distance);
  void RotateSproutHatTooth();
  void RotateSproutHatTooth(int key, const CVector3d& axis, double angle);
  void UpdateAxisTransform();
  // Puts the handle on the cap and turns it to the camera.
  void ShowAxisOn(int key);
  void HideAxis();
  void ReportAllTeethMoved();

  std::vector<ToothID> m_SelectedTeeth;
  int m_SelectedSproutHat = -1;
  std::unique_ptr<ToothAxisObject> m_AxisObject;
  bool m_IsPressMoved = false;
  int m_PickedPart = -1;
  bool m_IsSproutHatVisible = true;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AddSproutHatFB)

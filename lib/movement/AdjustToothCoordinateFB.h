#pragma once

#include <memory>

#include "core/AbstractFunctionBlock.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class CoordinateSystem;
class MoveToothFB;
class ToothAxisObject;
class ToothObject;
class vtkActor;

// Signed frame axis of a fixed step: even values the axis, odd the negated one.
enum ToothCoordinateMoveType : int {
  TOOTH_COORDINATE_AXIS1 = 0,
  TOOTH_COORDINATE_AXIS1_NEGATIVE = 1,
  TOOTH_COORDINATE_AXIS2 = 2,
  TOOTH_COORDINATE_AXIS2_NEGATIVE = 3,
  TOOTH_COORDINATE_AXIS3 = 4,
  TOOTH_COORDINATE_AXIS3_NEGATIVE = 5,
};

// Corrects the local frame of one tooth without moving the tooth: the frame is
// shown as the tooth handle; its arrows and planes move the origin, its rings
// turn the axes (one degree per drag event), and the panel's buttons step by
// 10 degrees or 0.1. The tooth movement block is closed while this one is open.
class MOLVRALIB_API AdjustToothCoordinateFB : public AbstractFunctionBlock {
 public:
  AdjustToothCoordinateFB();
  ~AdjustToothCoordinateFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseDoublePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  void Rotate(ToothCoordinateMoveType type);
  void Translate(ToothCoordinateMoveType type);

  ToothObject* GetSelectedTooth() const;
  CoordinateSystem* GetToothCoordinateSystem(ToothID id) const;
  // The frame point of the kind in the scene; out unchanged for no tooth.
  void GetHomeCenter(ToothID id, CVector3d& out, RotateCenterType kind) const;
  // Operating axis of the grabbed part (stored axes); out unchanged for none.
  void GetOperateAxis(ToothID id, CVector3d& out) const;
  // Select or deselect the tooth of the actor; its id, or -1.
  ToothID SelectSingleTooth(vtkActor* actor);

  ToothID GetSelectedToothID() const { return m_SelectedTooth; }
  int GetPickedPart() const { return m_PickedPart; }
  // Null before the first opening; one handle for the block's life.
  ToothAxisObject* GetAxisObject() const { return m_AxisObject.get(); }

 private:
  MoveToothFB* MoveBlock() const;
  void CalMousePointIn3DSpace(const CVector3d& point, CVector3d& previous, CVector3d& current) const;
  double CalculateToothRotAngleWhenDragFrameRotateShank(ToothID id, CVector3d& axis) const;
  void RotateToothCoord(const CVector3d& axis, double angle);
  void TranslateToothCoord(const CVector3d& direction, double length);
  void RotateCoord();
  void TranslateCoordAlongAxis();
  void TranslateCoordAlongPlane();
  void OnAxisPressMove();
  void UpdateAxisTransform();
  void ResetAngleReference();
  void Highlight(ToothObject* tooth);

  ToothID m_SelectedTooth = kNoTooth;
  std::unique_ptr<ToothAxisObject> m_AxisObject;
  int m_PickedPart = -1;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AdjustToothCoordinateFB)

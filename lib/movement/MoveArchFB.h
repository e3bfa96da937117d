#pragma once

#include <string>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"
#include "movement/ArchMoveInfo.h"

class ArchAxisObject;

// Kind of jaw step: along +/- X, Y, Z of the jaw's current move frame.
using ArchMoveType = int;
enum : ArchMoveType {
  ARCH_MOVE_X_POSITIVE = 0,
  ARCH_MOVE_X_NEGATIVE = 1,
  ARCH_MOVE_Y_POSITIVE = 2,
  ARCH_MOVE_Y_NEGATIVE = 3,
  ARCH_MOVE_Z_POSITIVE = 4,
  ARCH_MOVE_Z_NEGATIVE = 5,
};

// The jaw-jump block: a double click on a tooth selects its jaw, which then
// moves as a whole by its handle, by dragging one of its teeth, by the arrow
// keys, by steps and by typed positions. Only the jaw transform changes; the
// jaw's position is reported as message 1 (ArchMoveInfo). The tooth block is
// closed while this one is open.
class MOLVRALIB_API MoveArchFB : public AbstractFunctionBlock {
 public:
  MoveArchFB();
  ~MoveArchFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseDoublePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool KeyPress() override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // The jaw argument is ignored: both act on the selected jaw.
  void TranslateArchWithInputDistance(ArchType arch, ArchMoveType type);
  // Moves the jaw so that the shown value becomes the text's leading number;
  // text without a usable number moves nothing.
  void TranslateArchWithInputDistance(ArchType arch, ArchMoveType type, std::string text);
  void Reset();
  void ResetOriginalStatus(ArchType arch);

  ArchType GetSelectedArch() const { return m_selectedArch; }
  ArchAxisObject* GetArchAxisObject() const { return m_archAxis; }
  // Turns the selected jaw about its own position.
  void RotateArch(const CVector3d& axis, float degrees);
  void TranslateArch(const CVector3d& direction, float distance);
  // Two decimals, moved 0.005 away from zero and cut; below 0.005 it is 0.
  static std::string FormatArchValue(double value);

 private:
  void CalMousePointIn3DSpace(const CVector3d& point, CVector3d& last, CVector3d& current) const;
  void CalcArchMoveInfo(CVector3d& out);
  float CalculateArchRotAngleWhenDragFrameRotateShank(const CVector3d& axis);
  void ChangeArchState(int arch);
  int GetAxisClosestToDir(const CVector3d& direction, CVector3d& axis);
  void GetCurMoveCoordinate(CVector3d& x, CVector3d& y, CVector3d& z);
  void GetOperateAxis(CVector3d& out);
  void GetOriMoveCoordinate(CVector3d& x, CVector3d& y, CVector3d& z);
  void GetRotateCenter(CVector3d& out);
  void OnAxisPressMove();
  void OnMoveArchKeyDown(int key, const CVector3d& first, const CVector3d& second, bool control);
  void RotateArch();
  void TranslateArchAlongAxis();
  void TranslateArchAlongPlane();
  void TranslateArchByMouse();
  void UpdateOtherInfo();
  vtkTransform* SelectedTransform() const;
  void AnnounceJawMoved();
  void RenderIfShown();

  int m_pressPosition[2] = {0, 0};
  ArchAxisObject* m_archAxis = nullptr;
  int m_pickedPart = -1;
  vtkSmartPointer<vtkTransform> m_upperTransform;
  vtkSmartPointer<vtkTransform> m_lowerTransform;
  ArchType m_selectedArch = kNoArch;
  bool m_isDraggingArch = false;
  CVector3d m_archPosition[2];
  double m_rotationStep = 1.0;
  double m_moveStep = 0.1;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(MoveArchFB)

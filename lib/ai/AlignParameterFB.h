#pragma once

#include <map>
#include <vector>

#include <vtkActor.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "ai/MidLineAdjustType.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class MidPlaneAxisObject;
class ToothObject;

// The parameters of the automatic alignment and its whole run: the mid
// planes the user drags (message 18 gives both midline distances), the
// midline mode, the target contact values of neighbour pairs and the
// overjet and overbite of the central incisors (message 19 after a move of
// one of them). Jaw index 0 upper, 1 lower. GUI thread only; the neighbour
// measurements run one thread per pair and are joined before returning.
// The operations the main window calls are virtual so that its tests can
// see the calls.
class MOLVRALIB_API AlignParameterFB : public AbstractFunctionBlock {
 public:
  AlignParameterFB();
  ~AlignParameterFB() override;
  // The handles are owned: a copy would delete them twice.
  AlignParameterFB(const AlignParameterFB&) = delete;
  AlignParameterFB& operator=(const AlignParameterFB&) = delete;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MousePressMove(MouseEvent button) override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  // Solver, corrections, announcement, one undo step and the state file.
  virtual void AlignTeeth();
  virtual void CancelAlign();
  virtual void OpenAdjustMidPlane();
  virtual void CloseAdjustMidPlane();
  virtual void SetMidLineAdjustType(MidLineAdjustType type);
  virtual void GetMidLineMoveDistanceInfo(double& upper, double& lower);
  void SendMidLineMoveDistanceInfo();
  // Outputs untouched when a jaw has no usable central incisor.
  virtual void GetOverjetOverbite(double& overjet, double& overbite);
  virtual void SetOverjetOverbite(double overjet, double overbite);
  // Contact values keyed by ToothID, in mm (negative: collision). The getter
  // measures every pair first.
  virtual void GetTeethNeighborCollisionValue(std::map<int, double>& values);
  virtual void SetTeethNeighborCollisionValue(const std::map<int, double>& values);
  virtual void SetLockOverjetOverBiteTeeth(bool lock);
  void SetAutoAligniing(bool on) { m_autoAligning = on; }

  // The mid plane of a jaw and its parts; null before it is built.
  MidPlaneAxisObject* GetMidPlaneAxis(ArchType jaw) const;
  vtkActor* GetMidPlaneActor(ArchType jaw) const;
  vtkActor* GetMidPlaneOutline(ArchType jaw) const;
  vtkTransform* GetMidPlaneTransform(ArchType jaw) const;
  double GetInitialPlanePosition(ArchType jaw) const { return m_initPlanePos[Index(jaw)]; }
  int GetPickedPart(ArchType jaw) const { return m_pickedPart[Index(jaw)]; }
  bool GetIsAdjustingMidPlane() const { return m_midPlaneMode; }

 protected:
  void OnFBInit() override;
  void OnFBExit() override;

  void CalcCollision(ArchType jaw);
  void CalcSingleCollision(ToothObject* tooth, ToothObject* next);
  void MoveDentalArchForOverjetOverbite();
  void InitMidPlane(ArchType jaw);
  void GetInitPlanePos(double& upper, double& lower);
  vtkSmartPointer<vtkActor> CreateRectangularPlane(CVector3d a, CVector3d b, CVector3d c, CVector3d d, double red,
                                                   double green, double blue, double opacity);
  bool TranslatePlane(ArchType jaw);
  void CalMousePointIn3DSpace(CVector3d depthPoint, CVector3d& last, CVector3d& current);

 private:
  static int Index(ArchType jaw) { return jaw == 1 ? 1 : 0; }
  CVector3d PlaneOrigin(int jaw) const;
  void ShowMidPlane(int jaw, bool show);
  void DeleteHandles();

  double m_initPlanePos[2] = {0.0, 0.0};
  vtkSmartPointer<vtkActor> m_planeActor[2];
  vtkSmartPointer<vtkTransform> m_planeTransform[2];
  vtkSmartPointer<vtkActor> m_outlineActor[2];
  MidPlaneAxisObject* m_axis[2] = {nullptr, nullptr};
  int m_pickedPart[2] = {-1, -1};
  int m_pressPosition[2] = {0, 0};
  bool m_autoAligning = false;
  MidLineAdjustType m_midLineAdjustType = AutoAlignMidLines;
  std::map<int, double> m_neighborCollisionValues;
  bool m_aligning = false;
  bool m_midPlaneMode = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AlignParameterFB)

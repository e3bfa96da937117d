#pragma once

#include <array>
#include <map>
#include <memory>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkPolyData.h>
#include <vtkProp.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

class ToothFeatureAxisObject;
class ToothObject;
class ToothFeatureObject;

// The tooth features of the feature steps and of the FACC tool: per tooth the
// FACC line over the facial surface, the FA point (its middle by length), the
// FACC and edge directions and three defining points, from a predicted point
// and direction or from two clicks on the crown; the feature handle edits
// them. Everything is kept in the tooth's crown frame: picked and dragged
// scene points are mapped by the inverse of the tooth actor's transform, and
// every actor drawn for a tooth carries that transform.
class MOLVRALIB_API ToothFeaturesFB : public AbstractFunctionBlock {
 public:
  ToothFeaturesFB();
  ~ToothFeaturesFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MouseMove() override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;

 protected:
  void OnFBInit() override;
  void OnFBExit() override;

 public:
  void OnFBOpen() override;
  void OnFBClose() override;

  // ---- features of one tooth ----
  // Builds and stores the features from a predicted FA point and direction.
  // Stores nothing when the cut misses the crown or the predicted point is
  // nearest to the contour's first point. Renders nothing.
  void CalculationToothLongAxisFromAI(ToothID id, double* point, double* direction);
  vtkSmartPointer<vtkPolyData> GetToothCrownPd(ToothID id) const;
  bool IsToothLongAxisExist(ToothID id) const;
  // A jaw whose every existing tooth has features (also one without teeth).
  bool IsCompleteUpperFACC() const;
  bool IsCompleteLowerFACC() const;
  void SetIsAiSuccess(bool success) { m_IsAiSuccess = success; }
  bool GetIsAiSuccess() const { return m_IsAiSuccess; }
  void DeleteFeature(ArchType arch);

  // ---- the selected tooth ----
  // Clears the features of the current tooth; it stays current and highlighted.
  void DeleteSeletedFeature();
  void UpdateAllActors();

  // ---- handle edits (display positions in pixels; the caller renders) ----
  void TranslateFaccDirection(int* current, int* last);
  void RotateFaccDirectionTorque(int* current, int* last);
  void RotateFaccDirectionTipping(int* current, int* last);
  void RotateEdgeDirection(int* current, int* last);
  // By a typed angle in degrees; renders.
  void RotateEdgeDirection(double angle);

  // ---- state the panels and the tests read ----
  ToothID GetCurrentTooth() const { return m_CurrentTooth; }
  int GetPickedPointCount() const { return m_PickedPointCount; }
  bool GetIsModified() const { return m_IsModified; }
  ToothFeatureAxisObject* GetAxisHandle() const { return m_AxisHandle.get(); }
  // Null until first needed: 0 red (P0), 1 green (P1), 2 blue (P2).
  vtkActor* GetPointMarker(int index) const;
  vtkActor* GetFaccArrowActor(ToothID id) const { return Find(m_FaccArrowActors, id); }
  vtkActor* GetFaccLineActor(ToothID id) const { return Find(m_FaccLineActors, id); }
  vtkActor* GetHorizontalLineActor(ToothID id) const { return Find(m_HorizontalLineActors, id); }
  vtkPolyData* GetFaccLinePolyData(ToothID id) const;
  // 0 clockwise, 1 counterclockwise, 2 X; null before the first initialisation.
  vtkActor* GetFeatureButton(int index) const;

 private:
  static vtkActor* Find(const std::map<ToothID, vtkSmartPointer<vtkActor>>& actors, ToothID id);

  // Computations (crown frame).
  void AddPoint(ToothID id, const CVector3d& scenePoint);
  void HoverPoint(ToothID id, const CVector3d& scenePoint);
  bool CalculationMiddleLine(ToothID id, vtkPolyData* crown);
  bool CalculationToothLongAxis(ToothID id, vtkPolyData* crown, CVector3d& faPoint, CVector3d& faccDirection,
                                CVector3d& edgeDirection);
  void StoreFeatures(ToothID id, const CVector3d& faPoint, const CVector3d& faccDirection,
                     const CVector3d& edgeDirection);
  void UpdateToothCoordinate(ToothID id);
  bool IsCompleteFACC(ArchType arch) const;

  // Display.
  void InitActors();
  void ReadFeatureButtons();
  void SelectedTooth(ToothID id);
  void SetVisbleActors();
  void UpdateArrowActor(ToothID id);
  void UpdateHorizontalLine(ToothID id);
  void ShowToothCrown(ArchType arch);
  void SetTeethActorVisible(ArchType arch, bool visible);
  void SetTeethBoundaryLineActorVisible(ArchType arch, bool visible);
  void UpdateRotateButton(ToothID /*id*/) {}
  // The crown's box in the frame at the FA point along the edge direction:
  // its corners kept per tooth, the edge line's ends on the box, the box
  // drawn by the tooth's box actor when it has one. Nothing calls it.
  void UpdateBondingBox(ToothID id);
  void SetFeatureActorsVisible(ToothID id, bool visible);
  void HideMarkers();
  void HideButtonsAndHandle();
  // Creates the marker at the point, or moves it there; shown, with the
  // tooth actor's transform.
  void PlaceMarker(int index, const CVector3d& point, ToothID id);
  void ShowMarkersAtRecordPoints(ToothID id);
  void RefreshHandle(ToothID id, const CVector3d& faPoint, const CVector3d& faccDirection,
                     const CVector3d& edgeDirection);
  bool GetIsNeedGetFaccInfoFromAI() const { return m_IsNeedGetFaccInfoFromAI; }
  void SetIsNeedGetFaccInfoFromAI(bool on) { m_IsNeedGetFaccInfoFromAI = on; }

  // Frames.
  ToothObject* Tooth(ToothID id) const;
  ToothFeatureObject* Feature(ToothID id) const;
  vtkSmartPointer<vtkTransform> ToothTransform(ToothID id) const;
  CVector3d SceneToCrown(ToothID id, const CVector3d& point) const;
  CVector3d SceneToCrownDirection(ToothID id, const CVector3d& direction) const;
  // The drag angle about the plane (normal, point), both in the crown frame,
  // and the axis that carries the last position onto the current one.
  double DragAngle(ToothID id, const CVector3d& normal, const CVector3d& planePoint, int* current, int* last,
                   CVector3d& axis) const;
  // Builds the line from the work points and the long axis from it; false
  // when either fails. Point order in the work points is P0, P1, P2.
  bool RebuildLineAndAxis(ToothID id, CVector3d& faPoint, CVector3d& faccDirection, CVector3d& edgeDirection);
  void AfterEdit(ToothID id, const CVector3d& faPoint, const CVector3d& faccDirection, const CVector3d& edgeDirection,
                 bool marksModified);

  std::array<CVector3d, 3> m_WorkPoints;
  int m_PickedPointCount = 0;
  ToothID m_CurrentTooth = kNoTooth;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> m_FaccLinePolyData;
  std::array<vtkSmartPointer<vtkActor>, 3> m_PointMarkers;
  bool m_IsModified = false;
  bool m_IsAiSuccess = false;

  std::map<ToothID, vtkSmartPointer<vtkActor>> m_FaccArrowActors;
  std::map<ToothID, vtkSmartPointer<vtkActor>> m_FaccLineActors;
  std::map<ToothID, vtkSmartPointer<vtkActor>> m_HorizontalLineActors;
  std::map<ToothID, CVector3d> m_HorizontalLineCenters;
  std::array<vtkSmartPointer<vtkActor>, 3> m_FeatureButtons;
  vtkSmartPointer<vtkCellPicker> m_ButtonPicker;
  vtkSmartPointer<vtkProp> m_PressedButton;
  std::unique_ptr<ToothFeatureAxisObject> m_AxisHandle;
  std::map<ToothID, std::array<CVector3d, 8>> m_BoundingBoxCorners;
  std::map<ToothID, vtkSmartPointer<vtkActor>> m_BoundingBoxActors;
  int m_SelectedPart = -1;
  bool m_IsNeedGetFaccInfoFromAI = true;

  int m_CurrentPosition[2] = {0, 0};
  int m_LastPosition[2] = {0, 0};
  int m_PressPosition[2] = {0, 0};
};

MOLVRA_REGISTER_FUNCTION_BLOCK(ToothFeaturesFB)

#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkActorCollection.h>
#include <vtkCellPicker.h>
#include <vtkIdList.h>
#include <vtkMergePoints.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CDeformMesh.h"
#include "korvel/CVector3d.h"
#include "prepare/GumCuttingLinePoint.h"
#include "prepare/PolishingType.h"

class ArchObject;
class ImageButtonObject;
class RepairArchModelRedoUndoItem;

// Tool of the trimming step: -1 none, 0 trim, 1 grind, 2 fill hole,
// 3 remove attachment, 4 remove bracket.
using RepairModelOperType = std::int32_t;

// The trimming step of a new case's raw scans: the gum rim is cut along a
// drawn line (tool 0), holes are filled (tool 2), attachments and brackets
// are circled, deleted and the hole filled (tools 3 and 4). Every completed
// edit is one entry of the block's own undo history of whole-jaw snapshots;
// on "Next" the repaired jaws are written as "s0.stl" / "x0.stl".
//
// The grinding brush (tool 1) raises, presses or smooths the jaw under the
// right button; a finished stroke is one history entry.
// AutoCalCuttingLine and AutoFillHole stay empty for good. The operations
// the panels call are virtual so that a test can see the window's calls.
class MOLVRALIB_API RepairModelFB : public AbstractFunctionBlock {
 public:
  // Rim of a hole that is shown and filled: more than 2, fewer than this.
  static constexpr vtkIdType kMaxRimPoints = 3000;

  RepairModelFB();
  ~RepairModelFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool MouseMove() override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBOpen() override;
  void OnFBClose() override;

  virtual void SetOperateType(RepairModelOperType type);
  virtual void SetPolishingSize(double size);
  virtual void SetPolishingStrength(double strength);
  virtual void SetPolishingType(PolishingType type);
  virtual void StartDrawCuttingLine();
  virtual void OnCutButtonDown();
  virtual void SetDisplayCuttingResultFlag(bool show);
  virtual void AutoCalCuttingLine();
  virtual void AutoFillHole();
  // The next close writes the scans.
  void SetIsPressNext() { m_isPressNext = true; }
  // Gives each jaw its reset copy when that holds points: the jaw as the
  // last close after next handed it on (emptied at exit).
  void ResetArchPd();
  void UnDo() { PopModelInfoFromUndoStack(); }
  void ReDo() { PopModelInfoFromRedoStack(); }

  // The program's language file (the shell names it); without one, or when
  // it cannot be read, the buttons show the "_en" images.
  void SetLanguageFilePath(const std::string& path) { m_languageFilePath = path; }
  const std::string& GetLanguageFilePath() const { return m_languageFilePath; }
  // False when the last close on "Next" failed to write a scan (the old file
  // stays); true otherwise.
  bool GetIsScanSaved() const { return m_isScanSaved; }

  // ---- gum cutting line (tool 0) ----
  void AddPointsToGumCuttingLine(double x, double y, double z);
  bool AddContolPts(const CVector3d& point, int jaw);
  void UpdateSpline(int jaw);
  // The loop handed to the cut: control points densified to about one per 3 mm.
  vtkSmartPointer<vtkPoints> GetPointsForGumLine(int jaw);
  bool CutArchGum(int jaw);
  void SaveGumCuttingLine(int jaw);
  // Restores the jaw mesh and line from the record; false, with both as they
  // were, when either file is missing or refused or the line is empty.
  bool ReadGumCuttingLine(int jaw);
  void ClearGumLine(int jaw);
  void SetControlPointsVisible(int jaw, bool visible);
  int GetSphereActorIndex(int jaw, vtkActor* actor) const;

  // ---- hole filling (tool 2) ----
  void AutoCalAllHole(int jaw);
  void IdentifyHoleBoundary(int jaw, const CVector3d& point, vtkIdList* ids);
  vtkIdType FindBoundaryStartId(int jaw, vtkIdType point);
  void FindBoundary(int jaw, vtkIdType point, vtkIdList* ids);
  void FindSmallHoleIds(int jaw, vtkIdType point, vtkIdList* ids);
  void SetBoundaryVisible(vtkPolyData* mesh, vtkIdList* ids);

  // ---- region removal (tools 3 and 4) ----
  bool AddMouseMovePts(const CVector3d& point, int jaw);
  bool AdjustControlPoints(int jaw);
  bool FindCells();
  void ShowDeleteAndCancelButton();
  void OnConfirmButtonDown();
  void DeleteCells(int jaw);
  void OnCancelButtonDown();
  void HideButtons();

  // ---- grinding brush (tool 1) ----
  // One brush step at the surface point p of the jaw: the walker gives the
  // region and its normal, the deformer moves the handle points.
  void PolishingNew(const CVector3d& p, int jaw);
  // One step of the older kernel chain: traversal, subdivision, projection
  // onto a dome, local smoothing, clean.
  void PolishingOld(const CVector3d& p, int jaw);
  // The mesh the brush changes in place (the jaw mesh itself); the deformer gets it.
  void SetMeshModel(vtkSmartPointer<vtkPolyData> mesh);
  // Point mergers and area caches of both jaws, as the subdivision needs them.
  void InitMesh();
  // Adds every point of every cell around a (a included), count rings deep, without repeats.
  void GetPtNeibourIds(vtkIdType a, vtkPolyData* mesh, int count, vtkIdList* ids);
  PolishingType GetPolishingType() const { return m_polishingType; }
  double GetPolishingRadius() const { return m_polishingRadius; }
  double GetPolishingStrength() const { return m_polishingStrength; }
  vtkPolyData* GetMeshModel() const { return m_meshModel; }
  vtkMergePoints* GetPointMerger(int jaw) const { return m_pointMergers[Jaw(jaw)]; }

  // ---- history ----
  void PushModelInfoToStack();
  void PopModelInfoFromUndoStack();
  void PopModelInfoFromRedoStack();
  void ResetModelInfoToStack();

  // ---- state, for the shell and the tests ----
  RepairModelOperType GetOperateType() const { return m_operateType; }
  bool GetIsPressNext() const { return m_isPressNext; }
  vtkIdList* GetBoundaryIds() const { return m_boundaryIds; }
  const std::vector<GumCuttingLinePoint>& GetControlPoints(int jaw) const { return m_controlPoints[Jaw(jaw)]; }
  bool GetLineClosed(int jaw) const { return m_lineClosed[Jaw(jaw)]; }
  bool GetLineChanged(int jaw) const { return m_lineChanged[Jaw(jaw)]; }
  vtkPolyData* GetLinePolyData(int jaw) const { return m_linePolyData[Jaw(jaw)]; }
  vtkActor* GetLineActor(int jaw) const { return m_lineActor[Jaw(jaw)]; }
  vtkActorCollection* GetControlSpheres(int jaw) const { return m_controlSpheres[Jaw(jaw)]; }
  vtkPolyData* GetCutResult(int jaw) const { return m_cutResult[Jaw(jaw)]; }
  vtkActor* GetCutResultActor(int jaw) const { return m_cutResultActor[Jaw(jaw)]; }
  vtkActor* GetHoleEdgeActor(int jaw) const { return m_holeEdgeActor[Jaw(jaw)]; }
  vtkActor* GetRimActor() const { return m_rimActor; }
  vtkActor* GetBrushActor() const { return m_brushActor; }
  vtkActor2D* GetCursorIcon() const { return m_cursorIcon; }
  const std::vector<CVector3d>& GetLassoPoints() const { return m_lassoPoints; }
  vtkIdList* GetCellsToDelete() const { return m_cellsToDelete; }
  ImageButtonObject* GetDeleteButton() const { return m_deleteButton.get(); }
  ImageButtonObject* GetCancelButton() const { return m_cancelButton.get(); }
  std::size_t GetUndoCount() const { return m_undoStack.size(); }
  std::size_t GetRedoCount() const { return m_redoStack.size(); }
  // The mesh of the current history entry for the jaw (shared, do not change).
  vtkPolyData* GetCurrentSnapshotMesh(int jaw) const;

 protected:
  void OnFBExit() override;

 private:
  void HideTools();
  static int Jaw(int jaw) { return jaw == kLowerArch ? 1 : 0; }
  ArchObject* ArchOf(int jaw) const;
  vtkPolyData* MeshOf(int jaw) const;
  bool IsValidJaw(int jaw) const { return jaw == kUpperArch || jaw == kLowerArch; }
  vtkRenderer* MainRenderer() const;
  bool EventPosition(int& x, int& y) const;
  // Picks the jaws at the event position; the jaw hit, or -1.
  int PickJaw(CVector3d* position, bool* cellHit = nullptr);
  // Links of the jaw mesh, rebuilt when the mesh changed since they were built.
  void EnsureJawLinks(int jaw);
  // After an in-place edit: the jaw's mesh and both locators describe the new surface.
  void RebuildJaw(int jaw);
  void RemoveActor(vtkActor* actor);

  void ShowArchData();
  bool SaveDataToFile();
  void ShowCursorIcon(int x, int y);
  void LoadButtonImages();
  std::string ButtonImage(const char* name) const;
  void ShowFrontView();

  // Tool input, by tool.
  bool GumLinePress();
  bool GumLinePressMove();
  bool GumLineRelease(MouseEvent button);
  bool HoleMove();
  bool HolePress(MouseEvent button);
  bool RemovalMove();
  bool RemovalPressMove(MouseEvent button);
  bool RemovalRelease(MouseEvent button);
  bool PolishingMove();
  bool PolishingPress(MouseEvent button);
  bool PolishingPressMove(MouseEvent button);
  bool PolishingRelease(MouseEvent button);

  bool IsCuttable(int jaw) const;
  vtkSmartPointer<vtkActor> MakeControlSphere(const GumCuttingLinePoint& point);
  void DrapeOnJaw(int jaw, vtkPoints* points, double reach);
  void ShowLine(int jaw);
  void DrawLasso();
  void RestoreSnapshot(const RepairArchModelRedoUndoItem& item);
  bool FillHole(int jaw, vtkIdList* rim);
  void ClearSelectionPaint(int jaw);
  // No lasso, no painted cells, no cells to delete, both buttons hidden.
  void DropRemovalSelection();
  // Geodesic path between two mesh points on the cells near them (the box
  // of both plus a margin), else on the whole jaw; empty when unconnected.
  std::vector<vtkIdType> LocalPath(vtkPolyData* mesh, vtkIdType from, vtkIdType to);

  // Reset copies, tool settings.
  vtkSmartPointer<vtkPolyData> m_resetPolyData[2];
  RepairModelOperType m_operateType = -1;
  PolishingType m_polishingType = static_cast<PolishingType>(2);
  double m_polishingRadius = 1.2;
  double m_polishingStrength = 0.5;
  vtkSmartPointer<vtkActor> m_brushActor;
  bool m_strokeChanged = false;
  // Jaws changed by the current stroke; their locators are rebuilt at its end.
  bool m_strokeJaws[2] = {false, false};
  vtkSmartPointer<vtkPolyData> m_meshModel;
  vtkSmartPointer<vtkMergePoints> m_pointMergers[2];
  CDeformMesh m_deformMesh;

  // Holes.
  vtkSmartPointer<vtkActor> m_holeEdgeActor[2];
  vtkSmartPointer<vtkIdList> m_boundaryIds;
  vtkSmartPointer<vtkActor> m_rimActor;
  int m_hoverJaw = -1;

  // Removal.
  std::vector<CVector3d> m_lassoPoints;
  vtkSmartPointer<vtkActorCollection> m_lassoActors;
  bool m_dragged = false;
  vtkSmartPointer<vtkActor2D> m_cursorIcon;
  std::unique_ptr<ImageButtonObject> m_deleteButton;
  std::unique_ptr<ImageButtonObject> m_cancelButton;
  int m_currentJaw = -1;
  vtkSmartPointer<vtkIdList> m_cellsToDelete;
  CVector3d m_loopStart[2];  // first two loop points of the shown selection
  bool m_hasSelection = false;

  // History: undo oldest first; redo's first element is the current state.
  std::list<RepairArchModelRedoUndoItem*> m_undoStack;
  std::list<RepairArchModelRedoUndoItem*> m_redoStack;
  // The jaw mesh's time when it last matched the current entry.
  vtkMTimeType m_snapshotTime[2] = {0, 0};

  // Gum cutting line.
  vtkSmartPointer<vtkPolyData> m_boundaryPoints[2];
  vtkSmartPointer<vtkPointLocator> m_boundaryLocator[2];
  std::vector<GumCuttingLinePoint> m_controlPoints[2];
  bool m_lineClosed[2] = {false, false};
  vtkSmartPointer<vtkCellPicker> m_spherePicker;
  vtkSmartPointer<vtkActorCollection> m_controlSpheres[2];
  vtkSmartPointer<vtkActor> m_lineActor[2];
  vtkSmartPointer<vtkPolyData> m_linePolyData[2];
  CVector3d m_pressPosition;
  vtkSmartPointer<vtkActor> m_draggedSphere;
  vtkSmartPointer<vtkPolyData> m_cutLine[2];
  vtkSmartPointer<vtkPolyData> m_cutResult[2];
  vtkSmartPointer<vtkActor> m_cutResultActor[2];
  bool m_showCutResult = false;
  bool m_lineChanged[2] = {false, false};
  bool m_drawingArmed = false;
  // The jaw mesh's and the cut result's times when the result was adopted.
  vtkMTimeType m_adoptedJawTime[2] = {0, 0};
  vtkMTimeType m_adoptedResultTime[2] = {0, 0};
  bool m_restoreSavedLine = false;
  vtkMTimeType m_linksTime[2] = {0, 0};

  bool m_isPressNext = false;
  bool m_isScanSaved = true;
  std::string m_languageFilePath;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(RepairModelFB)

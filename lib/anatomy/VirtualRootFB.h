#pragma once

#include <map>
#include <vector>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/MouthObject.h"
#include "korvel/CVector3d.h"

// One tooth's root: where its axis starts, its direction (from the crown into
// the root), the frame axes when the record was made, the crown and its
// border, and the tooth mesh with the generated root.
struct RootInfo {
  ToothID m_ToothID = -1;
  CVector3d m_BasePoint;
  CVector3d m_Direction;
  CVector3d m_Axes[3];
  vtkSmartPointer<vtkPoints> m_BoundaryPoints;
  vtkSmartPointer<vtkPolyData> m_CrownPolyData;
  vtkSmartPointer<vtkPolyData> m_RootPolyData;
  vtkSmartPointer<vtkActor> m_ToothActor;
  bool m_IsRootCreated = false;  // a root was made since the record was built; only such are confirmed
};

// Gives every tooth of a jaw a root along its computed direction, shows one
// draggable root axis at a time, tilts the selected root when its axis end is
// dragged, and on confirmation makes the final smoothed roots (one thread per
// tooth), replaces each tooth mesh by crown and root and rebuilds its frame.
// Also saves the case at the end of segmentation, announces that end and
// reports the teeth's states. In design, Ctrl+R toggles it.
class MOLVRALIB_API VirtualRootFB : public AbstractFunctionBlock {
 public:
  VirtualRootFB();
  ~VirtualRootFB() override;

  bool MousePress(MouseEvent button) override;
  bool MouseRelease(MouseEvent button) override;
  bool KeyPress() override;
  bool MousePressMove(MouseEvent button) override;
  void OnArchVisible(const ArchType& arch) override;
  void OnFBInit() override;
  void OnFBExit() override;
  void OnFBOpen() override;
  void OnFBClose() override;

  void OnConfirm(ArchType arch);
  // False when any case file failed (each failing writer keeps the old file).
  bool SaveCaseData();
  void FinshSplit();
  void GetToothStatus(ArchType arch, TeethInfoForPullout& info);
  void CreateVirtualRoot(ArchType arch);
  void CreateVirtualRoot(RootInfo& info);
  void UpdateVirtualRoot(RootInfo& info, const CVector3d& direction);
  void SelectTooth(vtkActor* actor);
  void SetAxisVisible(bool visible);
  void UpdateAxisPos(const CVector3d& base, const CVector3d& direction);
  // The mesh joined with the ruled surface between two rows of points (point
  // k of one row to point k of the other, the loop closed), triangulated and
  // cleaned, and smoothed when asked; into output. Rows that cannot pair up
  // (an empty first row, a second row shorter than the first) leave output
  // as it was. Nothing in the program calls it.
  static void GenerateRootSurfaceSample(vtkPolyData* mesh, vtkPoints* rowA, vtkPoints* rowB, bool smooth,
                                        vtkPolyData* output);

  // What the tests and the panels read.
  const std::map<ToothID, RootInfo>& GetRootInfos(ArchType arch) const { return m_RootInfos[arch == kLowerArch]; }
  ToothID GetSelectedTooth() const { return m_SelectedTooth; }
  vtkActor* GetAxisHandle() const { return m_AxisHandle; }
  vtkActor* GetAxisLine() const { return m_AxisLine; }

  // s of the root scale: 0.6 for incisors, canines and premolars, 0.7 for molars.
  static double RootScaleOf(ToothID id);
  // The generator sequence on one record: preview (no tooth number, no
  // smoothing) or confirmed (both).
  static vtkSmartPointer<vtkPolyData> GenerateRoot(const RootInfo& info, bool confirmed);

 protected:
  void CalcRootDirection(RootInfo& info);
  void CreateBaseLine(RootInfo& info) { CalcRootDirection(info); }
  void ConfirmToothRoot(ToothID id);
  void InitInfo();
  void SetTeethActorVisible(ArchType arch, bool visible);
  void UpdateToothCoordinate(RootInfo& info);

 private:
  RootInfo MakeRecord(ToothObject* tooth) const;
  // Writes the case file and its reduced copy; a failure is logged and
  // sent as message 16 (a "note" box naming the files).
  void SaveToothMeshes();
  std::map<ToothID, RootInfo>& InfosOf(ToothID id) { return m_RootInfos[GetArchTypeOfTooth(id) == kLowerArch]; }

  std::map<ToothID, RootInfo> m_RootInfos[2];
  vtkSmartPointer<vtkActor> m_AxisLine;
  vtkSmartPointer<vtkActor> m_AxisHandle;
  vtkSmartPointer<vtkCellPicker> m_Picker;
  ToothID m_SelectedTooth = -1;
  vtkActor* m_PickedHandle = nullptr;
  CVector3d m_HandlePosition;
  int m_PressX = 0;
  int m_PressY = 0;
  bool m_WasMoveToothOpen = false;
  bool m_WasGingivaOpen = false;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(VirtualRootFB)

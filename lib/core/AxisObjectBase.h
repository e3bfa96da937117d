#pragma once

#include <map>
#include <vector>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkCamera;
class vtkLinearTransform;
class vtkProp;
class vtkRenderer;

// Part ids of a handle, the same in every handle.
enum AxisType : int {
  AXIS_MOVE_1A = 0,
  AXIS_MOVE_1B = 1,
  AXIS_MOVE_2A = 2,
  AXIS_MOVE_2B = 3,
  AXIS_MOVE_3A = 4,
  AXIS_MOVE_3B = 5,
  AXIS_PLANE_1 = 6,
  AXIS_PLANE_2 = 7,
  AXIS_PLANE_3 = 8,
  AXIS_ROTATE_1 = 9,
  AXIS_ROTATE_2 = 10,
  AXIS_ROTATE_3 = 11,
  AXIS_DISC_FIRST = 12,
  AXIS_DISC_LAST = 20,
};

// Base of the draggable 3-D handles: translucent parts with fixed ids, built
// in the handle's own frame (axes 1, 2, 3 along local x, y, z, sizes in
// multiples of the unit size), and the lookup from a picked actor to its id.
class MOLVRALIB_API AxisObjectBase {
 public:
  AxisObjectBase(const AxisObjectBase&) = delete;
  AxisObjectBase& operator=(const AxisObjectBase&) = delete;

  // Builds the parts again and adds them to the renderer and the picker's
  // list; renders only when m_renderAfterCreate is set.
  virtual void CreateAxis();
  // Every part invisible, then a render.
  virtual void HideAxis();
  // Every part into the renderer where it is missing; the renderer becomes
  // the handle's. A case change empties the layer while a block may keep its
  // handle, and a new 3-D view brings a layer of its own.
  void AddPartsToRenderer(vtkRenderer* renderer);
  virtual void UpdateAxisVisibility() = 0;

  // Picks from the parts only.
  vtkSmartPointer<vtkCellPicker> GetAxisPicker();

  // Arms (two crossed strips each, from 2s to 7s along the axis).
  void CreateAxisArmX();
  void CreateAxisArmY();
  void CreateAxisArmZ();
  // Triangle and rotation arc normal to the axis.
  void CreatePlaneHandleX();
  void CreatePlaneHandleY();
  void CreatePlaneHandleZ();
  // The three discs (yz, xz, xy planes) of the first, second, third point.
  void CreatePointDiscs1();
  void CreatePointDiscs2();
  void CreatePointDiscs3();
  void CreateDiscX(int id);
  void CreateDiscY(int id);
  void CreateDiscZ(int id);

  // Id of the part whose actor is prop, -1 when none (or null).
  int GetPickedPart(vtkProp* prop) const;

  const std::map<int, vtkSmartPointer<vtkActor>>& GetParts() const { return m_parts; }
  double GetUnitSize() const { return m_unitSize; }
  double GetArcRadius() const { return m_arcRadius; }

 protected:
  // The renderer (may be null) is not owned.
  explicit AxisObjectBase(vtkRenderer* renderer);
  // Not virtual: owners delete a handle through its own class.
  ~AxisObjectBase();

  // Arms, triangles and arcs (parts 0-11) in builder order, then the point
  // discs (12-20) when the handle has them.
  void BuildParts();

  // Makes one polygon part of the points and stores it under id.
  void BuildPart(int id, const std::vector<CVector3d>& points, const unsigned char color[3]);
  void SetPartVisible(int id, bool visible);
  void SetAllPartsVisible(bool visible);
  // Every part into the renderer (when given) and the picker's list; the
  // picker then picks from its list only.
  void AddPartsToScene(vtkRenderer* renderer, vtkCellPicker* picker);
  // The view-dependent choice of visible parts for the stored axes; discs
  // and the adjust strip only for the tooth handle.
  void ApplyVisibilityRule(vtkCamera* camera, const CVector3d axes[3], bool toothHandle, bool adjustMode,
                           bool partSwitch);
  static void RenderIfShown(vtkRenderer* renderer);
  // The part's user transform becomes its current one followed by outer
  // (nothing happens for a null outer).
  static void PlaceAfter(vtkActor* part, vtkLinearTransform* outer);

  std::map<int, vtkSmartPointer<vtkActor>> m_parts;
  double m_unitSize = 1.0;
  double m_arcRadius = 4.5;
  vtkRenderer* m_renderer;
  vtkSmartPointer<vtkCellPicker> m_picker;
  // Set by the subclass constructor before the parts are built: the tooth
  // handle has point discs, the jaw handle renders after CreateAxis.
  bool m_hasPointDiscs = false;
  bool m_renderAfterCreate = false;
};

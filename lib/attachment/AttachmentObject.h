#pragma once

#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class ToothObject;
class vtkRenderer;

// Colour class of an attachment: the palette it is drawn with.
using AttachmentColor = int;
// Side of the tooth a new placement's adhere point must lie on: 0 any, 1 the
// side the second axis points to, 2 the lingual side.
using AttachmentPlaceOnSingleToothSide = int;
// Kind index, 0-30 for "a1" ... "h3", -1 for any other shape name.
using AttachmentType = int;

// One attachment on one tooth: a shape from the shape library drawn by an
// actor of its own through edit, then placement (shape frame to tooth frame),
// then the tooth actor's transform. The attachment block owns it.
class MOLVRALIB_API AttachmentObject {
 public:
  AttachmentObject();
  virtual ~AttachmentObject();
  AttachmentObject(const AttachmentObject&) = delete;
  AttachmentObject& operator=(const AttachmentObject&) = delete;

  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  // Deep-copies the shape into the drawn and the pristine mesh and makes a
  // new actor drawing it.
  void SetPolyData(vtkPolyData* shape);
  vtkSmartPointer<vtkPolyData> GetPolyData() const { return m_polyData; }
  vtkSmartPointer<vtkActor> GetActor() const { return m_actor; }
  ToothObject* GetToothObject() const { return m_tooth; }
  void SetToothObject(ToothObject* tooth) { m_tooth = tooth; }
  // Never null.
  vtkSmartPointer<vtkTransform> GetPlacementTransform() const { return m_placementTransform; }
  // The attachment shares the given object from then on (null keeps the own).
  void SetPlacementTransform(vtkSmartPointer<vtkTransform> placement);
  vtkSmartPointer<vtkTransform> GetEditTransform() const { return m_editTransform; }
  CVector3d GetAdherePoint() const { return m_adherePoint; }
  void SetAdherePoint(const CVector3d& p) { m_adherePoint = p; }
  CVector3d GetPreviousAdherePoint() const { return m_previousAdherePoint; }
  void SetPreviousAdherePoint(const CVector3d& p) { m_previousAdherePoint = p; }
  bool IsSelected() const { return m_selected; }
  void SetSelected(bool on) { m_selected = on; }
  bool GetVisibleFlag() const { return m_visible; }
  void SetVisibleFlag(bool on) { m_visible = on; }
  void SetActorVisibility(bool on);

  // The three (minimum, maximum) size pairs of the kind; kept maximum first.
  void SetSizeLimits(double min1, double max1, double min2, double max2, double min3, double max3);
  // Pair k (0-2) as (minimum, maximum).
  void GetSizeLimits(int pair, double& minimum, double& maximum) const;
  AttachmentColor GetColor() const { return m_color; }
  void SetColor(AttachmentColor color) { m_color = color; }
  AttachmentPlaceOnSingleToothSide GetSide() const { return m_side; }
  void SetSide(AttachmentPlaceOnSingleToothSide side) { m_side = side; }
  int GetRotationRule() const { return m_rotationRule; }
  void SetRotationRule(int rule) { m_rotationRule = rule; }
  int GetToothRestriction() const { return m_toothRestriction; }
  void SetToothRestriction(int restriction) { m_toothRestriction = restriction; }
  double GetStretchValue(int axis) const { return m_stretch[axis == 0 ? 0 : (axis == 1 ? 1 : 2)]; }
  // Axis 0 the first value, 1 the second, any other the third.
  void SetStretchValue(double value, int axis) { m_stretch[axis == 0 ? 0 : (axis == 1 ? 1 : 2)] = value; }
  AttachmentType GetAttachmentType() const { return m_type; }
  void SetAttachmentType(AttachmentType type) { m_type = type; }
  bool GetDeformable() const { return m_deformable; }
  void SetDeformable(bool on) { m_deformable = on; }

  const std::vector<CVector3d>& GetDeformPoints() const { return m_deformPoints; }
  // Reads folder + "f1DeformPt.txt" for a deformable attachment (nothing
  // otherwise); a missing file leaves no points.
  void LoadDeformPoints(const std::string& folder);
  // Fits the underside to the tooth's print model: the first half of the
  // deform points go to their nearest print-model vertices, each dragging its
  // partner half a list later, through a thin-plate spline from the pristine
  // mesh, and the whole sinks 0.2 along the shape's z. Needs five points, a
  // tooth and a print model. A fit that would make the surface cross itself
  // is not applied: the pristine shape sunk 0.2 stays. The renderer plays no
  // part.
  void DeformToTooth(vtkRenderer* renderer);

 private:
  void SinkPristine(double depth);

  std::string m_name;
  bool m_selected = false;
  bool m_visible = false;
  vtkSmartPointer<vtkActor> m_actor;
  ToothObject* m_tooth = nullptr;
  vtkSmartPointer<vtkPolyData> m_polyData;
  vtkSmartPointer<vtkPolyData> m_pristinePolyData;
  vtkSmartPointer<vtkTransform> m_placementTransform;
  vtkSmartPointer<vtkTransform> m_editTransform;
  CVector3d m_adherePoint;
  CVector3d m_previousAdherePoint;
  double m_sizeLimits[3][2] = {{0, 0}, {0, 0}, {0, 0}};  // (maximum, minimum) per pair
  AttachmentColor m_color = 0;
  AttachmentPlaceOnSingleToothSide m_side = 0;
  int m_rotationRule = 0;
  int m_toothRestriction = 0;
  double m_stretch[3] = {0, 0, 0};
  AttachmentType m_type = -1;
  std::vector<CVector3d> m_deformPoints;
  bool m_deformable = false;
};

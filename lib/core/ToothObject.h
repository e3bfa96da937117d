#pragma once

#include <memory>

#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkLookupTable.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class CoordinateSystem;
class KeptReduction;
class ToothFeatureObject;

// Type code kept on each tooth; any other value is an ordinary tooth.
enum ToothType : int {
  TOOTH_TYPE_IMPLANT = 2,
  TOOTH_TYPE_CROWN = 3,
  TOOTH_TYPE_BRIDGE = 4,
  TOOTH_TYPE_PONTIC = 5,
  TOOTH_TYPE_SPROUT_HAT = 6,
};

// One tooth: its meshes, the actors of the main and side views, its frame and
// feature record, the flags the editing blocks test, and a few quantities made
// once on first request (decimated mesh, width and contact points, print
// model). The actors draw the tooth mesh through the live concatenation of
// the frame's transform and the jaw transform.
class MOLVRALIB_API ToothObject {
 public:
  ToothObject(ToothID id, vtkSmartPointer<vtkTransform> archTransform);
  virtual ~ToothObject();
  ToothObject(const ToothObject&) = delete;
  ToothObject& operator=(const ToothObject&) = delete;

  ToothID GetToothID() const { return m_toothID; }

  vtkSmartPointer<vtkPolyData> GetCrownPolyData() const { return m_crownPolyData; }
  vtkSmartPointer<vtkPolyData> GetToothPolyData() const { return m_toothPolyData; }
  vtkSmartPointer<vtkPolyData> GetBoundaryLinePolyData() const { return m_boundaryLine; }
  vtkSmartPointer<vtkPolyData> GetGumCreationPolyData() const { return m_gumCreationLoop; }
  vtkSmartPointer<vtkActor> GetToothActor() const { return m_toothActor; }
  vtkSmartPointer<vtkActor> GetSubWinToothActor() const { return m_subWinToothActor; }
  vtkSmartPointer<vtkActor> GetBoundaryLineActor() const { return m_boundaryLineActor; }
  vtkSmartPointer<vtkActor> GetToothNumberActor() const { return m_toothNumberActor; }
  CoordinateSystem* GetCoordinateSystem() const { return m_coordinateSystem; }
  ToothFeatureObject* GetToothFeatureObject() const { return m_featureObject; }
  vtkSmartPointer<vtkPointLocator> GetCrownPointLocator() const { return m_crownPointLocator; }
  vtkSmartPointer<vtkCellLocator> GetCrownCellLocator() const { return m_crownCellLocator; }
  vtkSmartPointer<vtkCellLocator> GetToothCellLocator() const { return m_toothCellLocator; }
  vtkSmartPointer<vtkLookupTable> GetLookupTable() const { return m_lookupTable; }
  vtkSmartPointer<vtkTransform> GetScaleTransform() const { return m_scaleTransform; }

  bool GetIsPullOut() const { return m_isPullOut; }
  void SetIsPullOut(bool on) { m_isPullOut = on; }
  bool GetIsValid() const { return m_isValid; }
  void SetIsValid(bool on) { m_isValid = on; }
  bool GetLockState() const { return m_isLocked; }
  void SetLockState(bool on) { m_isLocked = on; }
  bool GetHasSproutHat() const { return m_hasSproutHat; }
  void SetHasSproutHat(bool on) { m_hasSproutHat = on; }
  int GetToothType() const { return m_toothType; }
  void SetToothType(int type) { m_toothType = type; }

  // The two setters touch only this tooth's own objects: different teeth
  // may be set on different threads at once.
  void SetCrownPolyData(vtkSmartPointer<vtkPolyData> mesh);
  // Stores the mesh with point and cell normals (oriented consistently;
  // points are not split at creases, so a closed mesh stays closed), then
  // reduces it by 90 percent on a worker thread.
  void SetToothPolyData(vtkSmartPointer<vtkPolyData> mesh);
  // What a tooth cut from a crown set up: its crown and tooth meshes with
  // their locators and reduced copy, handed to the tooth made in its place.
  struct CutMeshes;
  // When the crown and the tooth mesh are still those set from a mesh of the
  // same content as `crown` (nothing changed them since), hands them over and
  // is left with empty ones; null otherwise, and nothing changes.
  std::shared_ptr<CutMeshes> GiveMeshesCutFrom(vtkPolyData* crown);
  // Takes them in place of setting the crown and the tooth mesh again.
  void TakeMeshes(std::shared_ptr<CutMeshes> meshes);
  // Keeps the boundary points and resamples them into the closed 50-point loop.
  void SetBoundaryLine(vtkSmartPointer<vtkPolyData> mesh);
  void SetStandardToothPolyData(vtkSmartPointer<vtkPolyData> mesh);

  // Made on the first call, then kept.
  vtkSmartPointer<vtkPolyData> GetDecimatedToothPolyData();
  // The tooth mesh as it is now reduced by 90 percent (the case's reduced
  // copy): kept from the last change of the mesh; waits while it is made.
  vtkSmartPointer<vtkPolyData> GetReducedToothPolyData();
  // Starts the reduction again when the mesh was changed in place since;
  // returns it.
  KeptReduction* RefreshReduction();
  // Mesio-distal width along the first axis, computed once. A crown without
  // points gives 0 ("not computed"), caches nothing and puts both contact
  // points on the frame origin.
  double GetToothWidth();
  // Contact point B (smallest along the first axis), then A (largest).
  void GetContactPoints(CVector3d& first, CVector3d& second) const;
  // The first axis, negated in FDI quadrants 2 and 4.
  void GetFirstAxis(CVector3d& axis) const;
  // Made once: the tooth mesh cut one unit below its boundary on the root side,
  // the cut closed.
  void PreparePrintModelData();
  virtual vtkSmartPointer<vtkPolyData> GetPrintModelPolyData();
  // Maps the standard tooth's feature points onto this tooth and sets the
  // frame's edge and root points.
  void FitStandardTooth();

  void UpdateColor();
  void SetColor(double red, double green, double blue, double opacity);

 private:
  ToothID m_toothID;
  vtkSmartPointer<vtkPolyData> m_crownPolyData;
  vtkSmartPointer<vtkPolyData> m_toothPolyData;
  vtkSmartPointer<vtkPolyData> m_decimatedPolyData;
  vtkSmartPointer<vtkPolyData> m_boundaryLine;
  vtkSmartPointer<vtkPolyData> m_gumCreationLoop;
  vtkSmartPointer<vtkActor> m_toothActor;
  vtkSmartPointer<vtkActor> m_boundaryLineActor;
  CoordinateSystem* m_coordinateSystem;
  ToothFeatureObject* m_featureObject;
  vtkSmartPointer<vtkPolyData> m_standardPolyData;
  bool m_isPullOut = false;
  int m_toothType = 0;
  bool m_isValid = false;
  bool m_isLocked = false;
  double m_width = 0.0;
  vtkSmartPointer<vtkPointLocator> m_crownPointLocator;
  vtkSmartPointer<vtkCellLocator> m_crownCellLocator;
  vtkSmartPointer<vtkActor> m_subWinToothActor;
  vtkSmartPointer<vtkLookupTable> m_lookupTable;
  vtkSmartPointer<vtkCellLocator> m_toothCellLocator;
  vtkSmartPointer<vtkActor> m_toothNumberActor;
  bool m_hasSproutHat = false;
  vtkSmartPointer<vtkTransform> m_scaleTransform;
  vtkSmartPointer<vtkPolyData> m_printModelPolyData;
  CVector3d m_contactPointA;
  CVector3d m_contactPointB;
  vtkSmartPointer<vtkTransform> m_actorTransform;
  std::unique_ptr<KeptReduction> m_reduction;
  // The meshes' modification times as their setters left them, and whether
  // the tooth mesh was set from a mesh equal to the crown.
  vtkMTimeType m_crownSetTime = 0;
  vtkMTimeType m_toothSetTime = 0;
  bool m_toothFromCrown = false;
};

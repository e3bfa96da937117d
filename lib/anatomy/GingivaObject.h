#pragma once

#include <map>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "korvel/GumCreationEnvironment.h"

// The generated gum of one jaw: its meshes and actor (drawn with the jaw
// transform, so the gum moves with the jaw), the environment of its last run
// and the generator's side outputs that later design steps read. Every mesh
// exists from construction, so the getters always return an object. One
// object is driven by one thread at a time; the two jaws' objects may run at
// once.
class MOLVRALIB_API GingivaObject {
 public:
  GingivaObject(ArchType arch, vtkSmartPointer<vtkTransform> archTransform);
  ~GingivaObject();
  GingivaObject(const GingivaObject&) = delete;
  GingivaObject& operator=(const GingivaObject&) = delete;

  ArchType GetArchType() const { return m_ArchType; }
  vtkSmartPointer<vtkActor> GetGingivaActor() const { return m_GingivaActor; }
  vtkSmartPointer<vtkTransform> GetArchTransform() const { return m_ArchTransform; }

  // The case work folder (UTF-8, ending in a separator).
  void SetWorkPath(const std::string& path) { m_WorkPath = path; }
  void SetDebugActorCollection(vtkSmartPointer<vtkActorCollection> actors) { m_DebugActorCollection = actors; }
  // Adopts a freshly filled environment: marks the teeth whose frame moved
  // by more than 0.0001 (or whose flags changed) since the last adopted one,
  // and puts this object's own undercut and shell options in it.
  void SetGumCreationEnvironment(const GumCreationEnvironment& environment);
  const GumCreationEnvironment& GetGumCreationEnvironment() const { return m_Environment; }
  // Where the generator may keep its log (empty: none); only a developer
  // setting gives one, since the case folder is synchronised.
  void SetLogFolder(const std::string& folder) { m_LogFolder = folder; }

  // Runs the generator on the adopted environment. False leaves every output
  // of the previous run in place.
  bool Update();
  // False after an Update that made no gum: the meshes still hold an earlier
  // run's gum, made for other tooth positions.
  bool GetIsUpToDate() const { return m_IsUpToDate; }
  // Empties the two gum meshes.
  void Clear();

  vtkSmartPointer<vtkPolyData> GetGingivaPolyData(bool second) const {
    return second ? m_SecondGingivaPolyData : m_GingivaPolyData;
  }
  vtkSmartPointer<vtkPlane> GetBasePlane() const { return m_BasePlane; }
  vtkSmartPointer<vtkPolyData> GetBaseLinePolyData() const { return m_BaseLinePolyData; }
  vtkSmartPointer<vtkPolyData> GetGingivaLine1PolyData() const { return m_GingivaLine1PolyData; }
  vtkSmartPointer<vtkPolyData> GetGingivaLine2PolyData() const { return m_GingivaLine2PolyData; }
  // Null while undercut creation is off.
  vtkSmartPointer<vtkPolyData> GetUndercutsPolyData() const {
    return m_IsCreateUndercut ? m_UndercutsPolyData : nullptr;
  }
  void GetDeformControlPoints(std::vector<CVector3d>& first, std::vector<CVector3d>& second,
                              std::vector<CVector3d>& third, std::vector<CVector3d>& fourth) const;
  std::map<int, CVector3d> GetLabialPointsConnectNextTooth() const { return m_LabialPointsConnectNextTooth; }
  std::map<int, vtkSmartPointer<vtkPolyData>> GetVerticalLinePolyData() const { return m_VerticalLinePolyData; }

  // Take effect at the next adopted environment.
  void SetIsCreateUndercut(bool on) { m_IsCreateUndercut = on; }
  void SetIsCreateShellGum(bool on) { m_IsCreateShellGum = on; }
  // Deep-copies the mesh into the gum mesh.
  void SetGingivaPolyData(vtkPolyData* mesh);

  // Writes "<jaw>_GingivaLine1.asc", "_GingivaLine2.asc", "_GingivaBaseLine.asc",
  // "_GingivaVerticalLines.asc" and "_Gingiva.ply" into <work>/GumDebugTool/.
  // Returns whether all five were written.
  bool SaveDebugFiles() const;

 private:
  ArchType m_ArchType;
  vtkSmartPointer<vtkTransform> m_ArchTransform;
  vtkSmartPointer<vtkPolyData> m_GingivaPolyData;
  vtkSmartPointer<vtkPolyData> m_SecondGingivaPolyData;
  vtkSmartPointer<vtkPolyData> m_UndercutsPolyData;
  vtkSmartPointer<vtkPolyData> m_BaseLinePolyData;
  vtkSmartPointer<vtkPolyData> m_GingivaLine1PolyData;
  vtkSmartPointer<vtkPolyData> m_GingivaLine2PolyData;
  vtkSmartPointer<vtkActor> m_GingivaActor;
  vtkSmartPointer<vtkPlane> m_BasePlane;
  vtkSmartPointer<vtkActorCollection> m_DebugActorCollection;
  GumCreationEnvironment m_Environment;
  std::string m_WorkPath;
  std::string m_LogFolder;
  std::vector<CVector3d> m_DeformControlPoints[4];
  bool m_IsCreateUndercut = false;
  bool m_IsCreateShellGum = false;
  bool m_IsUpToDate = true;
  std::map<int, CVector3d> m_LabialPointsConnectNextTooth;
  std::map<int, vtkSmartPointer<vtkPolyData>> m_VerticalLinePolyData;
};

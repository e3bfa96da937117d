#pragma once

#include <map>
#include <memory>
#include <vector>

#include <vtkActor.h>
#include <vtkCellLocator.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class DentalArchObject;
class GingivaObject;
class KeptReduction;
class ToothObject;

// One jaw of the case: the scanned jaw mesh with the objects that show and
// search it, the teeth of the jaw, the jaw transform every tooth follows, and
// the jaw's dental arch and gingiva. A container only; it computes nothing.
class MOLVRALIB_API ArchObject {
 public:
  explicit ArchObject(ArchType type);
  ~ArchObject();
  ArchObject(const ArchObject&) = delete;
  ArchObject& operator=(const ArchObject&) = delete;

  vtkSmartPointer<vtkPolyData> GetArchPolyData() const { return m_archPolyData; }
  // Copies the mesh into the jaw's own mesh object and rebuilds both locators;
  // the jaw's reductions are then made on worker threads.
  void SetArchPolyData(vtkSmartPointer<vtkPolyData> mesh);
  // The jaw mesh as the case file stores it (from 35,000 points on reduced to
  // about 30,000) and reduced by 90 percent for the reduced copy. Kept from
  // the last change of the mesh; waits while a reduction is still made.
  vtkSmartPointer<vtkPolyData> GetCaseFileArchPolyData();
  vtkSmartPointer<vtkPolyData> GetReducedArchPolyData();
  // Starts the reductions again when the mesh was changed in place since;
  // returns them (the case file's only from 35,000 points on).
  std::vector<KeptReduction*> RefreshReductions();
  vtkSmartPointer<vtkActor> GetArchActor() const { return m_archActor; }
  vtkSmartPointer<vtkActor> GetSecondArchActor() const { return m_secondArchActor; }
  vtkSmartPointer<vtkPointLocator> GetPointLocator() const { return m_pointLocator; }
  vtkSmartPointer<vtkCellLocator> GetCellLocator() const { return m_cellLocator; }
  vtkSmartPointer<vtkTransform> GetArchTransform() const { return m_archTransform; }
  ArchType GetArchType() const { return m_archType; }
  DentalArchObject* GetDentalArchObject() const { return m_dentalArch; }
  GingivaObject* GetGingivaObject() const { return m_gingiva; }
  bool GetArchExist() const { return m_archExist; }
  void SetArchExist(bool exist) { m_archExist = exist; }

  // The tooth of that id, made (and owned) on first request.
  ToothObject* CreateToothObject(ToothID id);
  // Null when the jaw has no such tooth; adds nothing.
  ToothObject* GetToothObject(ToothID id) const;
  int GetToothCount() const { return static_cast<int>(m_teeth.size()); }
  const std::map<ToothID, ToothObject*>& GetToothObjects() const { return m_teeth; }
  void RemoveAllTooth();

 private:
  vtkSmartPointer<vtkPolyData> m_archPolyData;
  vtkSmartPointer<vtkActor> m_archActor;
  ArchType m_archType;
  vtkSmartPointer<vtkPointLocator> m_pointLocator;
  vtkSmartPointer<vtkCellLocator> m_cellLocator;
  std::map<ToothID, ToothObject*> m_teeth;
  vtkSmartPointer<vtkTransform> m_archTransform;
  DentalArchObject* m_dentalArch;
  GingivaObject* m_gingiva;
  bool m_archExist = false;
  vtkSmartPointer<vtkActor> m_secondArchActor;
  std::unique_ptr<KeptReduction> m_caseFileReduction;
  std::unique_ptr<KeptReduction> m_reducedCopy;
};

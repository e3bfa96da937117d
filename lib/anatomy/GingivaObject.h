#pragma once

#include <map>

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

// The gingiva of one jaw. Its gum actor uses the jaw transform as its user
// transform, so the gum moves with the jaw. So far it holds only what the jaw
// object needs; building the gum comes with the gingiva work.
class MOLVRALIB_API GingivaObject {
 public:
  GingivaObject(ArchType arch, vtkSmartPointer<vtkTransform> archTransform);
  ~GingivaObject();
  GingivaObject(const GingivaObject&) = delete;
  GingivaObject& operator=(const GingivaObject&) = delete;

  ArchType GetArchType() const { return m_archType; }
  // Null while no gum has been made.
  vtkSmartPointer<vtkActor> GetGingivaActor() const { return m_gingivaActor; }
  vtkSmartPointer<vtkTransform> GetArchTransform() const { return m_archTransform; }
  // Drops the per-tooth gum pieces and empties the gum mesh.
  void Clear();

 private:
  ArchType m_archType;
  vtkSmartPointer<vtkTransform> m_archTransform;
  vtkSmartPointer<vtkPolyData> m_gingivaPolyData;
  vtkSmartPointer<vtkActor> m_gingivaActor;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> m_toothGums;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> m_toothGumBases;
};

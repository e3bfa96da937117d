#pragma once

#include <map>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

class MouthObject;

// One entry of the trimming step's undo history: both jaw meshes (ArchType
// 0 and 1) as they were. Nothing changes a snapshot after it is made, so
// snapshots may share a mesh.
class MOLVRALIB_API RepairArchModelRedoUndoItem {
 public:
  // Deep copies of both jaw meshes.
  explicit RepairArchModelRedoUndoItem(MouthObject* mouth);
  // The given meshes, shared.
  explicit RepairArchModelRedoUndoItem(std::map<int, vtkSmartPointer<vtkPolyData>> meshes);
  virtual ~RepairArchModelRedoUndoItem();
  RepairArchModelRedoUndoItem(const RepairArchModelRedoUndoItem&) = delete;
  RepairArchModelRedoUndoItem& operator=(const RepairArchModelRedoUndoItem&) = delete;

  // A copy of the map; the meshes are shared, not copied.
  std::map<int, vtkSmartPointer<vtkPolyData>> GetArchPolyDatas() const { return m_meshes; }

 private:
  std::map<int, vtkSmartPointer<vtkPolyData>> m_meshes;
};

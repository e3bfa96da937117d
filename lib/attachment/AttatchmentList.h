#pragma once

#include <map>
#include <string>

#include "core/MolvraLibExport.h"

class vtkPolyData;

// The attachment shapes of one folder: every "*.dat" file is one shape (a
// mesh block of layout 0), its index its position in the sorted listing and
// its name the file name without ".dat". A file that cannot be read is
// skipped and keeps its index unused. Loading leaves a binary STL copy of
// each shape in the per-user cache's "attachments/" folder, never in the
// shape folder. Owns its meshes.
class MOLVRALIB_API AttatchmentList {
 public:
  AttatchmentList() = default;
  ~AttatchmentList();
  AttatchmentList(const AttatchmentList&) = delete;
  AttatchmentList& operator=(const AttatchmentList&) = delete;

  // folder: UTF-8 with a trailing separator.
  void LoadFromFolder(std::string folder);
  // The index whose name equals name byte for byte; -1 for an empty name or
  // none.
  int FindIndexByName(const std::string& name) const;
  // Null for an index without a shape.
  vtkPolyData* GetShapeByIndex(int index) const;
  std::string GetNameByIndex(int index) const;
  int GetFileCount() const { return m_fileCount; }
  int GetShapeCount() const { return static_cast<int>(m_shapes.size()); }

 private:
  void Clear();

  std::map<int, vtkPolyData*> m_shapes;
  std::map<int, std::string> m_names;
  int m_fileCount = 0;
};

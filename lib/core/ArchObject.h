#pragma once

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

// One jaw of the case. Only the present flag exists so far; the jaw mesh, its
// teeth, transform, dental arch and gingiva come with the tooth-object work.
class MOLVRALIB_API ArchObject {
 public:
  explicit ArchObject(ArchType type) : m_archType(type) {}
  ArchObject(const ArchObject&) = delete;
  ArchObject& operator=(const ArchObject&) = delete;

  ArchType GetArchType() const { return m_archType; }
  bool GetArchExist() const { return m_archExist; }
  void SetArchExist(bool exist) { m_archExist = exist; }

 private:
  ArchType m_archType;
  bool m_archExist = false;
};

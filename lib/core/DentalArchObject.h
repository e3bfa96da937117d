#pragma once

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class ArchObject;

// The dental arch curve of one jaw. So far only what the jaw object needs; the
// curve, its control points and fitting come with the dental-arch work.
class MOLVRALIB_API DentalArchObject {
 public:
  explicit DentalArchObject(ArchObject* arch);
  ~DentalArchObject();
  DentalArchObject(const DentalArchObject&) = delete;
  DentalArchObject& operator=(const DentalArchObject&) = delete;

  ArchObject* GetArchObject() const { return m_archObject; }
  ArchType GetArchType() const { return m_archType; }

 private:
  ArchObject* m_archObject;
  ArchType m_archType;
};

#pragma once

#include <map>
#include <memory>

#include "core/ArchObject.h"
#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MolvraData;

// Both jaws of the case. Holds only the two jaws so far; pickers, the mouth
// transform, the case-file readers and writers come with the case-model work.
class MOLVRALIB_API MouthObject {
 public:
  explicit MouthObject(MolvraData* data);
  ~MouthObject();
  MouthObject(const MouthObject&) = delete;
  MouthObject& operator=(const MouthObject&) = delete;

  // The jaw of that type; null for anything but 0 and 1.
  ArchObject* GetArchObject(ArchType arch) const;
  void Clear();

 private:
  MolvraData* m_data;
  std::map<ArchType, std::unique_ptr<ArchObject>> m_arches;
};

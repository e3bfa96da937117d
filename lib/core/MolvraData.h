#pragma once

#include <memory>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MouthObject;

// Root of the open case's data. So far only what the function-block framework
// needs: the mouth object, the visible jaw, and closing the case.
class MOLVRALIB_API MolvraData {
 public:
  MolvraData();
  ~MolvraData();
  MolvraData(const MolvraData&) = delete;
  MolvraData& operator=(const MolvraData&) = delete;

  // Created on first need, and again after CloseData.
  MouthObject* GetMouthObject();
  void SetVisbleArch(ArchType arch) { m_visibleArch = arch; }
  ArchType GetVisibleArch() const { return m_visibleArch; }
  // 2 both jaws present, else 1 lower, else 0 upper, else -1.
  int GetExistArch();
  void CloseData();

 private:
  std::unique_ptr<MouthObject> m_mouthObject;
  ArchType m_visibleArch = kBothArch;
};

#pragma once

#include <map>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"

class MolvraData;

// Occlusal contact depths per tooth. Only the entry points the mouth object
// forwards to exist so far; the contact computation comes with occlusion.
class MOLVRALIB_API OcclusalInterferenceObject {
 public:
  OcclusalInterferenceObject() = default;
  OcclusalInterferenceObject(const OcclusalInterferenceObject&) = delete;
  OcclusalInterferenceObject& operator=(const OcclusalInterferenceObject&) = delete;

  void SetMolvraData(MolvraData* data) { m_data = data; }
  void Update(bool force);
  void GetTeethDepthInfo(std::map<ToothID, double>& depths) const { depths = m_depths; }

 private:
  MolvraData* m_data = nullptr;
  std::map<ToothID, double> m_depths;
};

// A new case from its jaw scans.
#include <filesystem>
#include <system_error>

#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"

// Reading and repairing the scans comes with the scan-import work; so far a
// new case only gets its "UserDataInfo/" folder and stays without jaws.
void MouthObject::LoadArchScans(const std::string& workPath) {
  m_patientPath = workPath;
  EnsureUserDataFolder();
}

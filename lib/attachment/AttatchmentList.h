#pragma once

#include <string>

#include "core/MolvraLibExport.h"

// The attachment shape library.
class MOLVRALIB_API AttatchmentList {
 public:
  void LoadFromFolder(std::string folder);
};

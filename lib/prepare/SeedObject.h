#pragma once

#include "core/MolvraLibExport.h"

// The seed points of one jaw. Only what the case model needs so far (made and
// destroyed per jaw); the seed lists and the seed file come with segmentation.
class MOLVRALIB_API SeedObject {
 public:
  SeedObject();
  ~SeedObject();
  SeedObject(const SeedObject&) = delete;
  SeedObject& operator=(const SeedObject&) = delete;
};

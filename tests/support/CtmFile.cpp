/*
 * Reads a mesh file's counts through a short-lived OpenCTM import context. The error state after
 * loading decides success, and on failure both outputs keep their old values.
 */
#include "tests/support/CtmFile.h"

#include <openctm.h>

namespace molvra::test {

bool ReadCtmCounts(const std::string& path, int& vertices, int& triangles) {
  CTMcontext context = ctmNewContext(CTM_IMPORT);
  if (!context) return false;
  ctmLoad(context, path.c_str());
  const bool ok = ctmGetError(context) == CTM_NONE;
  if (ok) {
    vertices = static_cast<int>(ctmGetInteger(context, CTM_VERTEX_COUNT));
    triangles = static_cast<int>(ctmGetInteger(context, CTM_TRIANGLE_COUNT));
  }
  ctmFreeContext(context);
  return ok;
}

}  // namespace molvra::test

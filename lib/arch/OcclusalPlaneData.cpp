/*
 * The empty body leaves the plane's origin and normal at their present values.
 */
#include "arch/OcclusalPlaneData.h"

void OcclusalPlaneData::ReadFromFile(const std::string&) {}

#include "arch/OcclusalInterferenceObject.h"

void OcclusalInterferenceObject::Update(bool) {}

#include "arch/OcclusalInterferenceFB.h"

OcclusalInterferenceFB::OcclusalInterferenceFB() { m_type = FB_OCCLUSAL_INTERFERENCE; }

OcclusalInterferenceFB::~OcclusalInterferenceFB() = default;

void OcclusalInterferenceFB::OnFBOpen() {}

void OcclusalInterferenceFB::OnFBClose() {}

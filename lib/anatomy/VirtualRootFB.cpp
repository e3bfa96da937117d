#include "anatomy/VirtualRootFB.h"

VirtualRootFB::VirtualRootFB() { m_type = FB_VIRTUAL_ROOT; }

VirtualRootFB::~VirtualRootFB() = default;

void VirtualRootFB::OnFBOpen() {}

void VirtualRootFB::OnFBClose() {}

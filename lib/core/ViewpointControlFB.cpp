#include "core/ViewpointControlFB.h"

ViewpointControlFB::ViewpointControlFB() { m_type = FB_VIEWPOINT_CONTROL; }

ViewpointControlFB::~ViewpointControlFB() = default;

void ViewpointControlFB::OnFBOpen() {}

void ViewpointControlFB::OnFBClose() {}

#include "arch/GridFB.h"

GridFB::GridFB() { m_type = FB_GRID; }

GridFB::~GridFB() = default;

void GridFB::OnFBOpen() {}

void GridFB::OnFBClose() {}

#pragma once

#include "korvel/CVector3d.h"

// One control point of a gum cutting line, in clicking order.
struct GumCuttingLinePoint {
  CVector3d position;
  int isOnTheBoundary = 0;  // 1: snapped to a point of the jaw's boundary point set
};

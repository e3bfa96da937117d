#pragma once

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"

// The standard crowns beside the program, shared by the eruption caps and the
// pontic teeth.

// The crown "StandardTooth/<id>.stl"; null when the file is missing or holds
// no cells.
vtkSmartPointer<vtkPolyData> ReadStandardCrown(ToothID id);

// The crown's open border as one ordered chain running the way the crown's
// triangles run along it; null when the crown has no border.
vtkSmartPointer<vtkPolyData> CrownBorderChain(vtkPolyData* crown);

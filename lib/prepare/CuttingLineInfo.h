#pragma once

#include <vector>

#include <vtkActor.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

// The cutting line of one seed, kept by the segmentation block beside the
// seed: record i of a jaw always belongs to seed i of that jaw.
struct CuttingLineInfo {
  std::vector<vtkSmartPointer<vtkActor>> controlSpheres;  // in line order
  vtkSmartPointer<vtkActor> lineActor;                    // tube along the closed line
  vtkSmartPointer<vtkActor> boundaryActor;                // crown boundary of the segmented tooth
  vtkSmartPointer<vtkPolyData> localPatch;                // jaw cells near the seed
  vtkSmartPointer<vtkPointLocator> patchLocator;          // over the local patch
  vtkSmartPointer<vtkActor> toothActor;                   // actor of the segmented tooth
  // What the local patch was cut for: the seed, and the jaw mesh at its
  // modification time; a patch cut for the same is cut again by no one.
  double patchSeed[3] = {0, 0, 0};
  const void* patchJaw = nullptr;
  vtkMTimeType patchJawTime = 0;
};

// Colour of cutting line i (its seed's position); the three colours repeat.
MOLVRALIB_API void CuttingLineColour(int line, double rgb[3]);

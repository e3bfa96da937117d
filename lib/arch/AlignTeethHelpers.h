#pragma once

// What the alignment's source files share: its tolerances and small geometry
// helpers (defined in AlignTeethObject.cpp).

#include <vtkSmartPointer.h>
#include <vtkType.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

class ToothFeatureObject;
class ToothObject;
class vtkLinearTransform;
class vtkMatrix4x4;
class vtkPointLocator;
class vtkPolyData;
class vtkTransform;

namespace align_teeth {

constexpr double kContactTolerance = 0.045;
constexpr double kFixedContactLimit = -0.045;
constexpr double kOcclusalDeadBand = 0.2;
constexpr double kOcclusalClearance = 0.1;
constexpr double kOcclusalMoveLimit = 5.0;
constexpr double kNoContactDepth = 9.999;
constexpr double kPi = 3.1415926;

int Position(ToothID id);
// Quadrants 1 and 3 run distally towards lower ToothIDs.
bool DistalIsPrevious(ToothID id);
// ToothID of the tooth at FDI position pos (1-8) of a quadrant.
ToothID IdAt(int quadrant, int pos);
bool Finite(vtkMatrix4x4* m);
const char* KeyPointName(int kind);
// The arch point of a tooth, in its own coordinates: key point 7, else 3,
// else the middle of 1 and 2; without key points the first feature point
// when the long axis exists. False when the tooth gives none.
bool ArchReference(ToothFeatureObject* feature, CVector3d& point);
CVector3d Apply(vtkLinearTransform* t, const CVector3d& p);
// Index of the curve sample nearest p, or -1 on an empty curve.
vtkIdType NearestSample(vtkPolyData* curve, vtkPointLocator* locator, const CVector3d& p);
vtkSmartPointer<vtkPointLocator> LocatorOn(vtkPolyData* curve);
// unit(curve[k + 1] - curve[k - 1]), clamped at the ends.
CVector3d CurveTangent(vtkPolyData* curve, vtkIdType k);
// The nearest point of the polyline to p, on the two segments beside the
// nearest sample k (a sample alone would move points along the curve by up to
// half a sample step).
CVector3d ClosestOnCurve(vtkPolyData* curve, vtkIdType k, const CVector3d& p);
void TransformPolyData(vtkPolyData* mesh, vtkTransform* t);
bool IsFixed(ToothObject* tooth);

}  // namespace align_teeth

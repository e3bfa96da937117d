#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "korvel/CVector3d.h"

// The FDI number of every tooth as a small extruded text lying on the crown
// at the height of the FA point. The texts are the teeth's own number
// actors; opening rebuilds them all (hidden), and they follow their teeth.
class MOLVRALIB_API ToothNumberFB : public AbstractFunctionBlock {
 public:
  ToothNumberFB();
  ~ToothNumberFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Shows or hides the numbers of the visible jaws; pulled-out teeth keep theirs.
  void SetTeethNumberActorVisible(bool visible);
  // Where the number sits on the crown, and in direction the way it reads.
  CVector3d ComputeToothNumPos(ToothID id, CVector3d& direction);
  // The reading direction from the one the crown section gave: nearly across
  // the edge direction (80 to 110 degrees) it is the edge direction; from 110
  // degrees on it is reversed.
  static CVector3d ReadingDirection(const CVector3d& found, const CVector3d& edge);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(ToothNumberFB)

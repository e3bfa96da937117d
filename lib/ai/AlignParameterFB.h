#pragma once

#include <map>

#include "ai/MidLineAdjustType.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholders until automatic alignment is built: the operations below only
// log that they do nothing yet; GetTeethNeighborCollisionValue leaves the map
// as given and GetOverjetOverbite answers 0 for both. They are virtual so that
// a test can see the window's calls.
class MOLVRALIB_API AlignParameterFB : public AbstractFunctionBlock {
 public:
  AlignParameterFB();
  ~AlignParameterFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Contact values keyed by ToothID, in mm (negative: collision).
  virtual void GetTeethNeighborCollisionValue(std::map<int, double>& values);
  virtual void SetTeethNeighborCollisionValue(const std::map<int, double>& values);
  virtual void GetOverjetOverbite(double& overjet, double& overbite);
  virtual void SetLockOverjetOverBiteTeeth(bool lock);
  virtual void SetMidLineAdjustType(MidLineAdjustType type);
  // Show and hide the mid-plane handles.
  virtual void OpenAdjustMidPlane();
  virtual void CloseAdjustMidPlane();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AlignParameterFB)

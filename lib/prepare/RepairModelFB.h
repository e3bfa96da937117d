#pragma once

#include <cstdint>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "prepare/PolishingType.h"

// Tool of the trimming step: -1 none, 0 trim, 1 grind, 2 fill hole,
// 3 remove attachment, 4 remove bracket.
using RepairModelOperType = std::int32_t;

// Registered under its id; its tool comes with its own work.
//
// Placeholders until the repair tools are built: SetOperateType, the
// polishing setters, StartDrawCuttingLine, OnCutButtonDown and
// SetDisplayCuttingResultFlag only log that they do nothing yet.
// AutoCalCuttingLine and AutoFillHole stay empty for good. The operations are
// virtual so that a test can see the window's calls.
class MOLVRALIB_API RepairModelFB : public AbstractFunctionBlock {
 public:
  RepairModelFB();
  ~RepairModelFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  virtual void SetOperateType(RepairModelOperType type);
  virtual void SetPolishingSize(double size);
  virtual void SetPolishingStrength(double strength);
  virtual void SetPolishingType(PolishingType type);
  virtual void StartDrawCuttingLine();
  virtual void OnCutButtonDown();
  virtual void SetDisplayCuttingResultFlag(bool show);
  virtual void AutoCalCuttingLine();
  virtual void AutoFillHole();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(RepairModelFB)

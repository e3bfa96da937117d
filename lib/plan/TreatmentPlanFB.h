#pragma once

#include <string>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "core/ToothID.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholder until plans are built: SaveTreatment only logs that it does
// nothing yet. It is virtual so that a test can see the window's calls.
class MOLVRALIB_API TreatmentPlanFB : public AbstractFunctionBlock {
 public:
  TreatmentPlanFB();
  ~TreatmentPlanFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Writes the jaw's plan under the file name (empty: the plan's own); either
  // flag also asks for the submission files.
  virtual void SaveTreatment(ArchType arch, std::string fileName, bool submitA, bool submitB);
};

MOLVRA_REGISTER_FUNCTION_BLOCK(TreatmentPlanFB)

#pragma once

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// Registered under its id; its tool comes with its own work.
//
// Placeholder until the section view is built: the section panel's entry
// points only log that they do nothing yet, and the slider's range and value
// are 0. They are virtual so that a test can see the panel's calls.
class MOLVRALIB_API TeethProfileFB : public AbstractFunctionBlock {
 public:
  TeethProfileFB();
  ~TeethProfileFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Moves the cut to the slider position and renders.
  virtual void OnSliderClick(int value);
  // The share of the window's width taken by the right-hand view.
  virtual void SetWindowRightWidthPercent(double percent);
  virtual void SetWindowWidth(int width);
  virtual int GetSliderMaxValue();
  virtual int GetSliderValue();
};

MOLVRA_REGISTER_FUNCTION_BLOCK(TeethProfileFB)

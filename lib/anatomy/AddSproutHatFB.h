#pragma once

#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// The eruption-cap block. So far it shows the caps stored with a case, lists,
// deletes and hides them, and lets one-tooth caps follow their teeth; placing
// and editing caps by hand comes next. ShowSproutWhenLoadData is virtual so
// that a test can see the window's calls.
class MOLVRALIB_API AddSproutHatFB : public AbstractFunctionBlock {
 public:
  AddSproutHatFB();
  ~AddSproutHatFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;
  void OnTeethMove(const std::vector<ToothID>& teeth) override;

  // Shows the caps stored with the case once it is loaded, without opening
  // the block: they join the main renderer and one-tooth caps take their
  // teeth's placement.
  virtual void ShowSproutWhenLoadData();
  // Appends the FDI number of every position that carries a cap, in
  // ascending ToothID order.
  void GetSproutHatVector(std::vector<int>& fdis) const;
  void DeleteSproutHat(int fdi);
  void SetSproutHatVisible(bool visible);

 private:
  bool m_isSproutHatVisible = true;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(AddSproutHatFB)

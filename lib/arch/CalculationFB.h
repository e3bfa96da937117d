#pragma once

#include <map>
#include <string>

#include "core/BoltonInfo.h"
#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

// The crown widths of a jaw (2: both) by FDI number, as two-decimal texts.
struct TeethWidth {
  ArchType arch = kNoArch;
  std::map<int, std::string> widths;
};

// Tooth-size analysis: crown widths, width sums, Bolton ratios and crowding.
// Draws nothing; the analysis tables read its texts, and opening it hands the
// Bolton record to the mouth.
class MOLVRALIB_API CalculationFB : public AbstractFunctionBlock {
 public:
  CalculationFB();
  ~CalculationFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  void GetBoltonInfo(BoltonInfo& info);
  void GetTeethWidth(ArchType arch, TeethWidth& widths);

  // The value printed with six decimals and cut, not rounded, after the
  // second ("7.499" -> "7.49", "-0.004" -> "-0.00").
  static std::string TwoDecimalText(double value);

 private:
  double CalculteSumOfToothWidth(ToothRange range, ArchType arch);
  // Lower sum over upper sum; 0 unless both jaws exist, and 0 when the upper sum is 0.
  double CalculteAnteriorRatio(ToothRange range);
  double CalculatorCrowding(ArchType arch);

  double m_anteriorRatio = 0.0;
  double m_fullRatio = 0.0;
  double m_crowding[2] = {0.0, 0.0};
  double m_requiredSpace[2] = {0.0, 0.0};
  double m_archLength[2] = {0.0, 0.0};
};

MOLVRA_REGISTER_FUNCTION_BLOCK(CalculationFB)

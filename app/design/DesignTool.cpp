/*
 * Holds the ordered table from which both palettes create their tool buttons: the grid takes every
 * row, the column just those flagged true.
 */
#include "design/DesignTool.h"

const std::vector<DesignTool>& DesignTools() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Row order is also button order in both palettes.
  static const std::vector<DesignTool> tools = {
      {":/images/designTool/imageAIAligning.svg", 11, true},
      {":/images/designTool/imageStepDesign.svg", 23, true},
      {":/images/designTool/imageExtract.svg", 12, true},
      {":/images/designTool/imageIPR.svg", 13, true},
      {":/images/designTool/imageAttachment.svg", 7, true},
      {":/images/designTool/imageJawJump.svg", 14, false},
      {":/images/designTool/imageMeasurement.svg", 15, false},
      {":/images/designTool/imageFACC.svg", 16, false},
      {":/images/designTool/imageToothRotation.svg", 17, false},
      {":/images/designTool/imageMovementTable.svg", 18, true},
      {":/images/designTool/imageBolton.svg", 19, true},
      {":/images/designTool/imageToothWidth.svg", 20, false},
      {":/images/ico_tooth_cute_hat_marks.svg", 32, false},
      {":/images/designTool/imageSaveTarge.svg", 21, false},
      {":/images/designTool/imageSync.svg", 22, false},
  };
  return tools;
}

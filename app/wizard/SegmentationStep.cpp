/*
 * Selects the jaw in the segmentation block before stepping it; the result stays false if the
 * lambda is not run.
 */
#include "wizard/SegmentationStep.h"

#include "BlockCall.h"
#include "prepare/SplitTeethFB.h"

bool StepSegmentation(FunctionBlockManager* blocks, bool upper, bool forward) {
  bool entered = false;
  WithBlock<SplitTeethFB>(blocks, FB_SPLIT_TEETH, [&](SplitTeethFB& b) {
    if (upper)
      b.SetSplitUpper();
    else
      b.SetSplitLower();
    entered = forward ? b.OnGoForward() : b.OnGoBack();
  });
  return entered;
}

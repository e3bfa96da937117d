#pragma once

class FunctionBlockManager;

// The segmentation block steps one jaw's work forward or back, as the cutting
// and the cut views enter; false when the block refuses the step.
bool StepSegmentation(FunctionBlockManager* blocks, bool upper, bool forward);

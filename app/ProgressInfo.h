#pragma once

// The payload of the progress notification comes from the segmentation block.
#include "prepare/ProgressInfo.h"

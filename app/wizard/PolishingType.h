#pragma once

// The repair block owns the polishing kind.
#include "prepare/PolishingType.h"

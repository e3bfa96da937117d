#pragma once

#include "tessmend/SpikeRemover.h"

namespace tessmend {

// Settings both noise-removal entries give the stages.
inline void ApplyEntrySettings(SpikeRemover& remover)
{
    remover.sharpAngle = static_cast<double>(2.0944f);
    remover.foldAngle = static_cast<double>(0.52359879f); // single-precision pi / 6
    remover.patchRadiusSq = 0.04;
    remover.minEdgeLength = 0.001;
    remover.targetEdgeLength = 0.08;
}

} // namespace tessmend

#pragma once

#include "tessmend/InputScale.h"
#include "tessmend/SharpEdgeRemover.h"
#include "tessmend/SpikeRemover.h"

namespace tessmend {

// Settings both noise-removal entries give the stages.
constexpr float kSmallPieceShare = 0.05f;
constexpr float kStage2CapCornerAngle = 2.9671f;  // about 170 degrees

inline void ApplyEntrySettings(SpikeRemover& remover) {
  remover.sharpAngle = static_cast<double>(2.0944f);
  remover.foldAngle = static_cast<double>(0.52359879f);  // single-precision pi / 6
  remover.patchRadiusSq = 0.04;
  remover.minEdgeLength = 0.001;
  remover.targetEdgeLength = 0.08;
}

// The settings that follow the input: the local remesh's target length, the
// growth bound and the time bound of the smoothing iterations.
inline void ApplyInputSettings(SpikeRemover& remover, const InputScale& scale, Clock::time_point start) {
  remover.targetEdgeLength = scale.TargetEdgeLength();
  remover.maxFaces = scale.MaxFaces();
  remover.deadline = scale.Deadline(start);
}

inline void ApplyEntrySettings(SharpEdgeRemover& remover) {
  remover.sharpAngle = static_cast<double>(2.0944f);
  remover.minEdgeLength = static_cast<double>(0.001f);
}

}  // namespace tessmend

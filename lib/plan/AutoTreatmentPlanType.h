#pragma once

#include <cstdint>

// The fixed sequences of an automatic plan, as the plan-type buttons pass them.
enum AutoTreatmentPlanType : std::int32_t {
  VTypeDistalization = 0,
  NonVTypeDistalization = 1,
  LeapfrogExtraction = 2,
  MTypeExtraction = 3,
};

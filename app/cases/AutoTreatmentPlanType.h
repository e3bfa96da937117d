#pragma once

#include <cstdint>

// How a plan is generated automatically. Placeholder: the plan subsystem
// will own this type and its values.
enum AutoTreatmentPlanType : std::int32_t {};

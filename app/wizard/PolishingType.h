#pragma once

#include <cstdint>

// Polishing kind of the trimming step's grinding tool. Placeholder: the
// repair block of the library will own this type and its values.
enum PolishingType : std::int32_t {};

#pragma once

#include <string>

#include "core/MolvraLibExport.h"

// A typed value of a tool panel as a double, by the rules of std::stod:
// leading blanks skipped, the longest valid prefix taken. Throws
// std::invalid_argument ("invalid stod argument") when no number starts the
// text and std::out_of_range ("stod argument out of range") when it does not
// fit a double. "nan", "inf" and "infinity" (any case, any sign) also throw
// std::invalid_argument: such a value would reach tooth transforms and the
// files they are saved to.
MOLVRALIB_API double ParseNumberText(const std::string& text);

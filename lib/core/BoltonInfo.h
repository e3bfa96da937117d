#pragma once

#include <string>

// The Bolton analysis texts of a case (widths and ratios cut after two
// decimals), filled by the calculation block and kept by the mouth.
struct BoltonInfo {
  std::string upperAnteriorWidth;  // canine to canine
  std::string lowerAnteriorWidth;
  std::string anteriorRatio;   // lower / upper
  std::string upperFullWidth;  // first molar to first molar
  std::string lowerFullWidth;
  std::string fullRatio;
  std::string upperCrowding;  // required space minus arch length
  std::string lowerCrowding;
};

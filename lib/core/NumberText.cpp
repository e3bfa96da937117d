/*
 * Turns typed text into a finite double; both std::stod failures are rethrown with fixed texts, as
 * the library's own wording differs between implementations.
 */
#include "core/NumberText.h"

#include <cmath>
#include <stdexcept>

double ParseNumberText(const std::string& text) {
  double value = 0.0;
  try {
    value = std::stod(text);
  } catch (const std::invalid_argument&) {
    throw std::invalid_argument("invalid stod argument");
  } catch (const std::out_of_range&) {
    throw std::out_of_range("stod argument out of range");
  }
  if (!std::isfinite(value)) throw std::invalid_argument("invalid stod argument");
  return value;
}

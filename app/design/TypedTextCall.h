#pragma once

#include <QLoggingCategory>

#include <stdexcept>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcNumericMove)

// Runs a block call that parses a typed text. The blocks throw for a text
// without a number (an empty one included); such a text moves nothing, leaves
// one warning line and never leaves a Qt slot as an exception. True when the
// call went through.
template <typename Call>
bool CallWithTypedText(const char* where, const std::string& text, Call&& call) {
  try {
    call();
    return true;
  } catch (const std::invalid_argument& e) {
    qCWarning(lcNumericMove, "%s: no number in \"%s\" (%s)", where, text.c_str(), e.what());
  } catch (const std::out_of_range& e) {
    qCWarning(lcNumericMove, "%s: \"%s\" is out of range (%s)", where, text.c_str(), e.what());
  }
  return false;
}

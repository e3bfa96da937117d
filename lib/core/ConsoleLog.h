#pragma once

#include <cstdlib>
#include <iostream>
#include <utility>

// The library's console logger. The threshold comes from LOG_LEVEL on every
// call (default 3) so a change of the environment applies at once; the program
// sends standard output to its log file.
//
//   ConsoleLog(2, "SplitTeethFB::ClipTeethPd", 924, " end! time:", 125);
//   -> "[NOTICE][SplitTeethFB::ClipTeethPd-924]:  end! time:125"
//
// Never pass passwords or login tokens.

namespace molvra_log_detail {

inline int Threshold() {
  const char* value = std::getenv("LOG_LEVEL");
  return value ? std::atoi(value) : 3;
}

inline const char* Tag(int level) {
  switch (level) {
    case 0:
      return "[ERR]";
    case 1:
      return "[WARNING]";
    case 2:
      return "[NOTICE]";
    case 3:
      return "[INFO]";
    case 4:
      return "[DEBUG]";
    default:
      return "[DEBUG]";
  }
}

}  // namespace molvra_log_detail

template <typename... Parts>
inline void ConsoleLog(int level, const char* function, int line, Parts&&... parts) {
  if (level > molvra_log_detail::Threshold()) return;
  std::ostream& out = std::cout;
  out << molvra_log_detail::Tag(level) << '[' << function << '-' << line << "]: ";
  (out << ... << std::forward<Parts>(parts));
  out << '\n';
  out.flush();
}

// The class-qualified name of the calling function ("Class::Method").
#if defined(_MSC_VER)
#define MOLVRA_FUNCTION __FUNCTION__
#else
#define MOLVRA_FUNCTION ::molvra_log_detail::QualifiedName(__PRETTY_FUNCTION__).c_str()
#endif

#define LOG_ERR(...) ConsoleLog(0, MOLVRA_FUNCTION, __LINE__, __VA_ARGS__)
#define LOG_WARNING(...) ConsoleLog(1, MOLVRA_FUNCTION, __LINE__, __VA_ARGS__)
#define LOG_NOTICE(...) ConsoleLog(2, MOLVRA_FUNCTION, __LINE__, __VA_ARGS__)
#define LOG_INFO(...) ConsoleLog(3, MOLVRA_FUNCTION, __LINE__, __VA_ARGS__)
#define LOG_DEBUG(...) ConsoleLog(4, MOLVRA_FUNCTION, __LINE__, __VA_ARGS__)

#include <string>

namespace molvra_log_detail {

// "bool Ns::Class::Method(int) const" -> "Class::Method": the same form MSVC's
// __FUNCTION__ gives for a member function.
inline std::string QualifiedName(const char* pretty) {
  std::string s(pretty);
  std::size_t paren = s.find('(');
  if (paren != std::string::npos) s.erase(paren);
  std::size_t space = s.rfind(' ');
  if (space != std::string::npos) s.erase(0, space + 1);
  // Keep only the last two scopes (class and function).
  std::size_t last = s.rfind("::");
  if (last != std::string::npos && last > 0) {
    std::size_t prev = s.rfind("::", last - 1);
    if (prev != std::string::npos) s.erase(0, prev + 2);
  }
  return s;
}

}  // namespace molvra_log_detail

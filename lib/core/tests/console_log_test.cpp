/*
 * Checks the exact text ConsoleLog writes to standard output and which levels the LOG_LEVEL
 * variable lets through. Two scoped helpers redirect std::cout and set the variable, and undo both
 * on leaving the scope, even after a failed assertion. Because one process changes the variable
 * between calls, the logger must pick up its current value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "core/ConsoleLog.h"

namespace {

// Captures standard output for the life of the object.
class CoutCapture {
 public:
  CoutCapture() : m_old(std::cout.rdbuf(m_buffer.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(m_old); }
  std::string Text() const { return m_buffer.str(); }

 private:
  // Must stay declared before m_old: members are initialised in that order, and the initialiser of
  // m_old already uses this buffer.
  std::ostringstream m_buffer;
  std::streambuf* m_old;
};

// An empty optional means the variable is unset, both for the value to apply and for the one to
// restore.
class ScopedLogLevel {
 public:
  explicit ScopedLogLevel(std::optional<std::string> value) {
    if (const char* old = std::getenv("LOG_LEVEL")) m_old = old;
    if (value)
      setenv("LOG_LEVEL", value->c_str(), 1);
    else
      unsetenv("LOG_LEVEL");
  }
  ~ScopedLogLevel() {
    if (m_old)
      setenv("LOG_LEVEL", m_old->c_str(), 1);
    else
      unsetenv("LOG_LEVEL");
  }

 private:
  std::optional<std::string> m_old;
};

struct Probe {
  void Run() { LOG_INFO("from ", 7); }
};

TEST(ConsoleLog, ExactLine) {
  ScopedLogLevel level(std::nullopt);
  CoutCapture capture;
  ConsoleLog(2, "SplitTeethFB::ClipTeethPd", 924, " end! time:", 125);
  EXPECT_EQ(capture.Text(), "[NOTICE][SplitTeethFB::ClipTeethPd-924]:  end! time:125\n");
}

TEST(ConsoleLog, ThresholdFromEnvironment) {
  struct Case {
    std::optional<std::string> env;
    bool written[5];  // levels 0..4
  };
  // Unset lets levels 0 to 3 through. Text that is no number acts like 0, and -1 silences even
  // errors.
  const Case cases[] = {
      {std::nullopt, {true, true, true, true, false}},        {std::string("abc"), {true, false, false, false, false}},
      {std::string("4"), {true, true, true, true, true}},     {std::string("-1"), {false, false, false, false, false}},
      {std::string("0"), {true, false, false, false, false}},
  };
  for (const auto& c : cases) {
    ScopedLogLevel level(c.env);
    for (int l = 0; l <= 4; ++l) {
      CoutCapture capture;
      ConsoleLog(l, "A::B", 1, "x");
      EXPECT_EQ(!capture.Text().empty(), c.written[l]) << "LOG_LEVEL=" << c.env.value_or("<unset>") << " level " << l;
    }
  }
}

TEST(ConsoleLog, TagsAndNoSeparators) {
  ScopedLogLevel level(std::string("4"));
  const char* tags[] = {"[ERR]", "[WARNING]", "[NOTICE]", "[INFO]", "[DEBUG]"};
  for (int l = 0; l <= 4; ++l) {
    CoutCapture capture;
    ConsoleLog(l, "A::B", 3, "value:", 1.5, 'c', 42);
    EXPECT_EQ(capture.Text(), std::string(tags[l]) + "[A::B-3]: value:1.5c42\n");
  }
}

TEST(ConsoleLog, MacroNamesClassAndFunction) {
  ScopedLogLevel level(std::nullopt);
  CoutCapture capture;
  Probe().Run();
  // The line number between the dash and the bracket is left unchecked, so moving Probe does not
  // break the test.
  EXPECT_EQ(capture.Text().rfind("[INFO][Probe::Run-", 0), 0u) << capture.Text();
  EXPECT_NE(capture.Text().find("]: from 7\n"), std::string::npos);
}

}  // namespace

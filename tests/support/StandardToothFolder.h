#pragma once

#include <string>

namespace molvra::test {

// The "StandardTooth" folder next to the test program, where the build puts
// the shipped standard teeth. ctest runs tests in parallel, so a lock folder
// beside it keeps one test at a time in it. kEmpty sets the shipped set aside
// for the test's own files and puts it back afterwards; kShipped leaves the
// shipped set as built.
class StandardToothFolder {
 public:
  enum class Use { kEmpty, kShipped };
  explicit StandardToothFolder(Use use = Use::kEmpty);
  ~StandardToothFolder();
  StandardToothFolder(const StandardToothFolder&) = delete;
  StandardToothFolder& operator=(const StandardToothFolder&) = delete;

  std::string Folder() const { return m_exe + "StandardTooth"; }
  std::string Exe() const { return m_exe; }

 private:
  std::string SetAside() const { return Folder() + ".shipped"; }

  Use m_use;
  std::string m_exe;
  std::string m_lock;
};

}  // namespace molvra::test

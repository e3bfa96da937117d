#pragma once

#include <string>

namespace molvra::test {

// The standard teeth a test reads. kEmpty gives the test an empty
// "StandardTooth" folder of its own, in a temporary folder, and points the
// program's readers at it for the test's life, so that the shipped set
// beside the test programs, which other test programs read at the same
// time, is never touched; kShipped reads the shipped set as built.
class StandardToothFolder {
 public:
  enum class Use { kEmpty, kShipped };
  explicit StandardToothFolder(Use use = Use::kEmpty);
  ~StandardToothFolder();
  StandardToothFolder(const StandardToothFolder&) = delete;
  StandardToothFolder& operator=(const StandardToothFolder&) = delete;

  // The folder the program reads its standard teeth from, without the
  // closing '/', and the folder that holds it (with it).
  std::string Folder() const { return m_exe + "StandardTooth"; }
  std::string Exe() const { return m_exe; }

 private:
  Use m_use;
  std::string m_exe;
};

}  // namespace molvra::test

#pragma once

#include <fstream>
#include <string>

#include "core/MolvraLibExport.h"

// Writes a file through a temporary file in the same folder and renames it
// over the target only when every write succeeded, so a crash, a full disk or
// a failed write never leaves a truncated case file behind.
class MOLVRALIB_API SafeFileWriter {
 public:
  // path: UTF-8.
  explicit SafeFileWriter(const std::string& path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  bool IsOpen() const { return m_stream.is_open(); }
  std::ofstream& Stream() { return m_stream; }
  // Flushes, checks and renames; false leaves the old file untouched.
  bool Commit();

 private:
  std::string m_path;
  std::string m_tempPath;
  std::ofstream m_stream;
  bool m_committed = false;
};

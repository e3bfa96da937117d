#pragma once

#include <fstream>
#include <string>

#include "core/MolvraLibExport.h"

// Writes a file through a hidden temporary file in the same folder, puts it on
// the disk and renames it over the target only when every write succeeded, so
// a crash, a power loss or a failed write leaves the old file or the new one.
class MOLVRALIB_API SafeFileWriter {
 public:
  // Temporaries are named this prefix plus random hex digits: no extension of
  // a case file, so no listing of a case folder takes one for a case file.
  static constexpr const char* kTemporaryPrefix = ".molvra-save-";

  // path: UTF-8.
  explicit SafeFileWriter(const std::string& path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  bool IsOpen() const { return m_stream.is_open(); }
  std::ofstream& Stream() { return m_stream; }
  // Flushes, checks, syncs and renames; false leaves the old file untouched.
  bool Commit();
  // Why the file could not be opened or committed; empty otherwise.
  const std::string& Error() const { return m_error; }

  // While one lives on a thread, that thread's commits still write through
  // the temporary and the rename but leave the data to the system's own
  // flush: for a file rewritten at every step of a mouse drag, whose last
  // write (outside the scope) goes to the disk as usual.
  class MOLVRALIB_API DeferredFlush {
   public:
    DeferredFlush();
    ~DeferredFlush();
    DeferredFlush(const DeferredFlush&) = delete;
    DeferredFlush& operator=(const DeferredFlush&) = delete;
    static bool Active();
  };

  // Deletes the temporaries that an interrupted save left directly in the
  // folder (UTF-8); returns how many were deleted.
  static int RemoveStaleTemporaries(const std::string& folder);

 private:
  std::string m_path;
  std::string m_tempPath;
  std::ofstream m_stream;
  bool m_committed = false;
  std::string m_error;
};

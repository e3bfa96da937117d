/*
 * Gets the output of a writer that accepts only a file name as a byte string. On Linux, with no
 * extension asked for, the writer is handed the /proc/self/fd path of an anonymous memory file,
 * which is then read through its descriptor. Otherwise it writes a temporary file that is read
 * back and removed. StlBytesOf sends vtkSTLWriter down the first route, and a failed step comes
 * back as an empty optional.
 */
#include "prepare/WriterBytes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A fresh temporary file with the extension, written and read back.
std::optional<std::string> ThroughTemporaryFile(const std::function<bool(const char* fileName)>& write,
                                                const std::string& extension) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) return std::nullopt;
#if defined(__linux__)
  std::string name = (folder / "molvra-writer-XXXXXX").string() + extension;
  // mkstemps replaces the six X in place, so the buffer must be mutable, and it needs the suffix
  // length to find them in front of the extension. It also creates the file, which reserves the
  // name until the writer opens it.
  const int fd = mkstemps(&name[0], static_cast<int>(extension.size()));
  if (fd < 0) return std::nullopt;
  close(fd);
#else
  const std::string name = (folder / ("molvra-writer-" + std::to_string(std::rand()))).string() + extension;
#endif
  const bool ok = write(name.c_str());
  std::string bytes;
  if (ok) {
    std::ifstream in(fs::u8path(name), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::remove(fs::u8path(name), ec);
  // An empty file counts as a failure here, while the memory route returns an empty string for it.
  if (!ok || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> BytesWrittenThrough(const std::function<bool(const char* fileName)>& write,
                                               const std::string& extension) {
  if (!extension.empty()) return ThroughTemporaryFile(write, extension);
  std::string bytes;
#if defined(__linux__)
  const int fd = memfd_create("molvra-writer", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  bool ok = write(name.c_str());
  if (ok) {
    const off_t size = lseek(fd, 0, SEEK_END);
    ok = size >= 0;
    if (ok && size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      // pread takes its offset explicitly, so the seek to the end above does not disturb the read.
      ok = pread(fd, &bytes[0], bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }
  }
  close(fd);
  if (!ok) return std::nullopt;
  return bytes;
#else
  return ThroughTemporaryFile(write, ".tmp");
#endif
}

std::optional<std::string> StlBytesOf(vtkPolyData* mesh) {
  auto writer = vtkSmartPointer<vtkSTLWriter>::New();
  writer->SetInputData(mesh);
  writer->SetFileTypeToBinary();
  std::optional<std::string> bytes = BytesWrittenThrough([&](const char* name) {
    writer->SetFileName(name);
    return writer->Write() == 1 && writer->GetErrorCode() == 0;
  });
  // A binary STL starts with an 80-byte header and a 4-byte triangle count, so fewer than 84 bytes
  // cannot be a whole file.
  if (!bytes || bytes->size() < 84) return std::nullopt;
  return bytes;
}

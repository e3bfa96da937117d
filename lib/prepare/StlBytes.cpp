/*
 * Gets the binary STL form of a mesh by letting the VTK writer write to a file name and reading
 * the result back. On Linux the name leads to a memory descriptor, elsewhere to a file in the
 * temporary directory that is removed after reading. Both ways give nothing when the writer
 * reports an error.
 */
#include "prepare/StlBytes.h"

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

// The writer only writes to a file name, so it is given a file that lives in
// memory (a temporary file elsewhere).
std::optional<std::string> StlBytesOf(vtkPolyData* mesh) {
  auto writer = vtkSmartPointer<vtkSTLWriter>::New();
  writer->SetInputData(mesh);
  writer->SetFileTypeToBinary();
  std::string bytes;
#if defined(__linux__)
  const int fd = memfd_create("molvra-stl", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  writer->SetFileName(name.c_str());
  bool ok = writer->Write() == 1 && writer->GetErrorCode() == 0;
  if (ok) {
    const off_t size = lseek(fd, 0, SEEK_END);
    // A binary STL starts with an 80-byte header and a 4-byte triangle count, so fewer than 84
    // bytes cannot be one.
    ok = size >= 84;
    if (ok) {
      bytes.resize(static_cast<std::size_t>(size));
      // pread takes its own offset, so the position lseek left at the end does not matter.
      ok = pread(fd, &bytes[0], bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    }
  }
  close(fd);
  if (!ok) return std::nullopt;
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec) / ("molvra-stl-" + std::to_string(std::rand()) + ".stl");
  if (ec) return std::nullopt;
  writer->SetFileName(temp.u8string().c_str());
  const bool ok = writer->Write() == 1 && writer->GetErrorCode() == 0;
  if (ok) {
    std::ifstream in(temp, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::remove(temp, ec);
  if (!ok || bytes.size() < 84) return std::nullopt;
#endif
  return bytes;
}

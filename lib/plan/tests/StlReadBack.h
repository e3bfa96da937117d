#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// A written binary STL read back as plain triangles (nine floats each), so
// the tests look at the bytes on disk rather than at the exporter's meshes.
namespace molvra::test {

using StlTriangle = std::array<float, 9>;

inline std::vector<StlTriangle> ReadBinaryStl(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<StlTriangle> out;
  if (bytes.size() < 84) return out;
  std::uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  if (bytes.size() != 84u + 50u * static_cast<std::size_t>(count)) return out;
  out.resize(count);
  for (std::uint32_t t = 0; t < count; ++t) std::memcpy(out[t].data(), bytes.data() + 84 + 50 * t + 12, 36);
  return out;
}

}  // namespace molvra::test

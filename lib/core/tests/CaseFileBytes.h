#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Little-endian field writer for case files assembled by hand in the tests,
// so a writer and its reader cannot share a mistake.
struct CaseFileBytes {
  std::string data;
  CaseFileBytes& u8(std::uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  CaseFileBytes& i32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff));
    return *this;
  }
  CaseFileBytes& f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return i32(static_cast<std::int32_t>(bits));
  }
  CaseFileBytes& f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    return *this;
  }
  CaseFileBytes& vec(double x, double y, double z) { return f64(x).f64(y).f64(z); }
  CaseFileBytes& raw(const std::string& s) {
    data += s;
    return *this;
  }
  // Overwrites the double at a byte offset of what was assembled.
  void PutF64(std::size_t offset, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) data[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  }
};

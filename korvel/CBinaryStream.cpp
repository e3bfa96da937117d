/*
 * Moves numbers between memory and binary streams as little-endian bytes. Single values go through
 * PutLE and GetLE, which shift one byte at a time; the array forms move the whole block in one
 * call when the host order already matches, and otherwise go value by value. The write side
 * returns nothing, so a caller has to look at the stream's own state. RemainingBytes measures what
 * a seekable stream still holds, and Skip and CountFits use it to turn down counts that are too
 * large.
 */
#include "korvel/CBinaryStream.h"

#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace {

// Floats take the same route as integers, because the value's bits are copied before the shifts.
// The 32-bit 0x01020304 goes out as 04 03 02 01.
template <typename T>
void PutLE(std::ostream& out, T value) {
  static_assert(sizeof(T) <= 8, "field too wide");
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  out.write(bytes, sizeof(T));
}

// The value is assigned only after all its bytes have arrived, so a short read leaves it as it
// was.
template <typename T>
bool GetLE(std::istream& in, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T))) return false;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  std::memcpy(&value, &bits, sizeof(T));
  return true;
}

bool HostIsLittleEndian() {
  const std::uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

template <typename T>
void PutArrayLE(std::ostream& out, const T* v, std::int64_t count) {
  if (count <= 0) return;
  if (HostIsLittleEndian()) {
    out.write(reinterpret_cast<const char*>(v), static_cast<std::streamsize>(count * sizeof(T)));
    return;
  }
  for (std::int64_t i = 0; i < count; ++i) PutLE(out, v[i]);
}

template <typename T>
bool GetArrayLE(std::istream& in, T* v, std::int64_t count) {
  if (count < 0) return false;
  if (count == 0) return true;
  if (HostIsLittleEndian())
    return static_cast<bool>(in.read(reinterpret_cast<char*>(v), static_cast<std::streamsize>(count * sizeof(T))));
  for (std::int64_t i = 0; i < count; ++i)
    if (!GetLE(in, v[i])) return false;
  return true;
}

}  // namespace

void CBinaryStream::WriteUInt32Array(std::ostream& out, const std::uint32_t* v, std::int64_t count) {
  PutArrayLE(out, v, count);
}
void CBinaryStream::WriteFloatArray(std::ostream& out, const float* v, std::int64_t count) {
  PutArrayLE(out, v, count);
}
void CBinaryStream::WriteDoubleArray(std::ostream& out, const double* v, std::int64_t count) {
  PutArrayLE(out, v, count);
}
bool CBinaryStream::ReadUInt32Array(std::istream& in, std::uint32_t* v, std::int64_t count) {
  return GetArrayLE(in, v, count);
}
bool CBinaryStream::ReadFloatArray(std::istream& in, float* v, std::int64_t count) { return GetArrayLE(in, v, count); }
bool CBinaryStream::ReadDoubleArray(std::istream& in, double* v, std::int64_t count) {
  return GetArrayLE(in, v, count);
}

void CBinaryStream::WriteUInt8(std::ostream& out, std::uint8_t v) { PutLE(out, v); }
void CBinaryStream::WriteInt32(std::ostream& out, std::int32_t v) { PutLE(out, v); }
void CBinaryStream::WriteUInt32(std::ostream& out, std::uint32_t v) { PutLE(out, v); }
void CBinaryStream::WriteFloat(std::ostream& out, float v) { PutLE(out, v); }
void CBinaryStream::WriteDouble(std::ostream& out, double v) { PutLE(out, v); }
void CBinaryStream::WriteDoubles(std::ostream& out, const double* v, int count) {
  for (int i = 0; i < count; ++i) PutLE(out, v[i]);
}

bool CBinaryStream::ReadUInt8(std::istream& in, std::uint8_t& v) { return GetLE(in, v); }
bool CBinaryStream::ReadInt32(std::istream& in, std::int32_t& v) { return GetLE(in, v); }
bool CBinaryStream::ReadUInt32(std::istream& in, std::uint32_t& v) { return GetLE(in, v); }
bool CBinaryStream::ReadFloat(std::istream& in, float& v) { return GetLE(in, v); }
bool CBinaryStream::ReadDouble(std::istream& in, double& v) { return GetLE(in, v); }

// Works in blocks of up to 16, and a block reaches v only once it has been read in full: 20
// doubles go as 16 and then 4.
bool CBinaryStream::ReadDoubles(std::istream& in, double* v, int count) {
  double tmp[16];
  for (int start = 0; start < count; start += 16) {
    const int n = count - start < 16 ? count - start : 16;
    for (int i = 0; i < n; ++i)
      if (!GetLE(in, tmp[i])) return false;
    std::memcpy(v + start, tmp, sizeof(double) * n);
  }
  return true;
}

bool CBinaryStream::ReadBytes(std::istream& in, char* buffer, std::int64_t count) {
  if (count < 0) return false;
  return static_cast<bool>(in.read(buffer, count));
}

bool CBinaryStream::Skip(std::istream& in, std::int64_t count) {
  if (count < 0) return false;
  // A seek past the end of a file can succeed, so the count is compared with the rest of the
  // stream before anything moves.
  const std::int64_t left = RemainingBytes(in);
  if (left >= 0) {
    if (count > left) {
      in.setstate(std::ios::failbit);
      return false;
    }
    in.seekg(count, std::ios::cur);
    return static_cast<bool>(in);
  }
  if (!in) return false;
  // With no length to compare against, the bytes are read and dropped, and gcount tells whether
  // all of them were there.
  in.ignore(count);
  return in.gcount() == count;
}

std::int64_t CBinaryStream::RemainingBytes(std::istream& in) {
  if (!in) return -1;
  const std::istream::pos_type here = in.tellg();
  if (here == std::istream::pos_type(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::istream::pos_type end = in.tellg();
  in.seekg(here);
  if (!in || end == std::istream::pos_type(-1)) {
    // seekg does nothing while the fail bit is set, so the state is cleared before going back. The
    // stream had not failed on entry, so no earlier failure is lost.
    in.clear();
    in.seekg(here);
    return -1;
  }
  return static_cast<std::int64_t>(end - here);
}

bool CBinaryStream::CountFits(std::istream& in, std::int64_t count, std::int64_t itemSize) {
  if (count < 0 || itemSize <= 0) return false;
  std::int64_t left = RemainingBytes(in);
  // A stream that cannot tell its length still gets a hard ceiling.
  if (left < 0) left = std::int64_t(1) << 31;
  // Dividing avoids the overflow that count * itemSize could run into. With 100 bytes left and
  // items of 12, 100 / 12 gives 8, so 8 fit and 9 do not.
  return count <= left / itemSize;
}

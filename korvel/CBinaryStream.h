#pragma once

#include <cstdint>
#include <iosfwd>

#include "korvel/KorvelExport.h"

// Little-endian fixed-width fields on binary streams, whatever the host order.
// Every reader returns false (and leaves the stream failed) when the stream
// cannot deliver the whole field; the output is then untouched.
class KORVEL_API CBinaryStream {
 public:
  static void WriteUInt8(std::ostream& out, std::uint8_t v);
  static void WriteInt32(std::ostream& out, std::int32_t v);
  static void WriteUInt32(std::ostream& out, std::uint32_t v);
  static void WriteFloat(std::ostream& out, float v);
  static void WriteDouble(std::ostream& out, double v);
  static void WriteDoubles(std::ostream& out, const double* v, int count);

  static bool ReadUInt8(std::istream& in, std::uint8_t& v);
  static bool ReadInt32(std::istream& in, std::int32_t& v);
  static bool ReadUInt32(std::istream& in, std::uint32_t& v);
  static bool ReadFloat(std::istream& in, float& v);
  static bool ReadDouble(std::istream& in, double& v);
  static bool ReadDoubles(std::istream& in, double* v, int count);
  // Bulk arrays of the same fields, for mesh blocks (on failure the array may
  // be partly filled).
  static void WriteUInt32Array(std::ostream& out, const std::uint32_t* v, std::int64_t count);
  static void WriteFloatArray(std::ostream& out, const float* v, std::int64_t count);
  static void WriteDoubleArray(std::ostream& out, const double* v, std::int64_t count);
  static bool ReadUInt32Array(std::istream& in, std::uint32_t* v, std::int64_t count);
  static bool ReadFloatArray(std::istream& in, float* v, std::int64_t count);
  static bool ReadDoubleArray(std::istream& in, double* v, std::int64_t count);
  static bool ReadBytes(std::istream& in, char* buffer, std::int64_t count);
  // Moves the read position forward; false when fewer bytes are left.
  static bool Skip(std::istream& in, std::int64_t count);

  // Bytes between the read position and the end of the stream; -1 when the
  // stream cannot tell (not seekable or already failed). Readers bound every
  // count taken from a file by this before they allocate or loop.
  static std::int64_t RemainingBytes(std::istream& in);
  // True when count items of itemSize bytes each can still be in the stream.
  static bool CountFits(std::istream& in, std::int64_t count, std::int64_t itemSize);
};

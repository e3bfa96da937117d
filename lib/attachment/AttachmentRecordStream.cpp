/*
 * Converts attachment records to and from a byte stream, assembling each number byte by byte so
 * the format does not depend on the host's byte order. Reader measures the bytes left once, and
 * its reads draw on that budget through Bytes. ReadAttachmentStream picks ReadOlder or
 * ReadCurrent, which append steps meant to be replayed in order. A failure travels up as false,
 * while the steps gathered so far are still returned. WriteAttachmentStream produces the current
 * layout only.
 */
#include "attachment/AttachmentRecordStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

class Reader {
 public:
  // Seeks to the end and back to learn the budget: a start at 100 and an end at 356 give 256
  // bytes. A stream that cannot report its position keeps a budget of 0, so any read of one byte
  // or more fails.
  explicit Reader(std::istream& in) : m_in(in) {
    const std::streampos start = in.tellg();
    if (start == std::streampos(-1)) return;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(start);
    if (end != std::streampos(-1) && end >= start && in) m_left = static_cast<std::int64_t>(end - start);
  }

  std::int64_t Left() const { return m_left; }

  // A request larger than the budget fails before anything is consumed. Zero bytes succeed without
  // touching the stream, which lets an empty name pass.
  bool Bytes(char* out, std::int64_t n) {
    if (n < 0 || n > m_left) return false;
    if (n == 0) return true;
    m_in.read(out, static_cast<std::streamsize>(n));
    if (m_in.gcount() != n) return false;
    m_left -= n;
    return true;
  }

  bool Int(std::int32_t& value) {
    unsigned char b[4];
    if (!Bytes(reinterpret_cast<char*>(b), 4)) return false;
    // Lowest byte first: 2C 01 00 00 becomes 300. The casts to unsigned come before the shifts so
    // that a top byte of 0x80 or more does not shift into the sign bit of an int.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }

  bool Double(double& value) {
    unsigned char b[8];
    if (!Bytes(reinterpret_cast<char*>(b), 8)) return false;
    std::uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) bits = bits << 8 | b[k];
    std::memcpy(&value, &bits, 8);
    // By now the eight bytes are consumed and value is written, so a caller must drop value when
    // this returns false for a NaN or an infinity.
    return std::isfinite(value);
  }

  bool Matrix(std::array<double, 16>& m) {
    for (double& v : m)
      if (!Double(v)) return false;
    return true;
  }

  bool Name(std::string& name) {
    std::int32_t length = 0;
    // The length is checked before the string is allocated, so a corrupt length cannot ask for a
    // huge buffer.
    if (!Int(length) || length < 0 || length > kMaxNameLength) return false;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (!Bytes(bytes.data(), length)) return false;
    // The full length is consumed even when the name stops earlier: five bytes "a1", zero, "xx"
    // give "a1". Without a zero byte find returns npos and the whole string is kept.
    name = bytes.substr(0, bytes.find('\0'));
    return true;
  }

 private:
  std::istream& m_in;
  std::int64_t m_left = 0;
};

constexpr std::int64_t kMatrixBytes = 16 * 8;
// Smallest record: an empty name.
constexpr std::int64_t kCurrentRecordBytes = 4 + 2 * kMatrixBytes;
// Comes to 336 bytes, against 260 for a current record.
constexpr std::int64_t kOlderRecordBytes = 4 + 4 + 9 * 8 + 2 * kMatrixBytes;

bool ValidTooth(std::int32_t id) { return id >= 1 && id <= 32; }

// False when the stream ends early or a field is out of range.
bool ReadOlder(Reader& reader, std::vector<AttachmentStreamStep>& steps) {
  std::int32_t count = 0;
  // Dividing the bytes left avoids the overflow that multiplying a corrupt count could cause. With
  // 1000 bytes left, at most 1000 / 336 = 2 records are accepted.
  if (!reader.Int(count) || count <= 0 || count > reader.Left() / kOlderRecordBytes) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    AttachmentStreamStep step;
    std::int32_t tooth = 0;
    if (!reader.Int(tooth) || !ValidTooth(tooth) || !reader.Name(step.record.name)) return false;
    double unused = 0.0;
    // The nine numbers are discarded, yet they must be read to reach the matrices, and a
    // non-finite one still ends the read.
    for (int k = 0; k < 9; ++k)
      if (!reader.Double(unused)) return false;
    if (!reader.Matrix(step.record.placement) || !reader.Matrix(step.record.edit)) return false;
    step.record.tooth = tooth;
    // Appended after the last field has been read, so a half-read record never becomes a step.
    steps.push_back(step);
  }
  return true;
}

bool ReadCurrent(Reader& reader, std::vector<AttachmentStreamStep>& steps) {
  std::int32_t teeth = 0;
  // A tooth block is reckoned at 8 + 260 = 268 bytes, so 600 bytes left allow two teeth at most.
  if (!reader.Int(teeth) || teeth <= 0 || teeth > reader.Left() / (8 + kCurrentRecordBytes)) return false;
  for (std::int32_t t = 0; t < teeth; ++t) {
    std::int32_t tooth = 0, count = 0;
    if (!reader.Int(tooth) || !ValidTooth(tooth) || !reader.Int(count) || count < 0 ||
        count > reader.Left() / kCurrentRecordBytes)
      return false;
    // The clearing step goes in ahead of the tooth's records. If one of those records then fails,
    // this step and the records before it remain in the result.
    AttachmentStreamStep clear;
    clear.clearTooth = true;
    clear.record.tooth = tooth;
    steps.push_back(clear);
    for (std::int32_t i = 0; i < count; ++i) {
      AttachmentStreamStep step;
      step.record.tooth = tooth;
      if (!reader.Name(step.record.name) || !reader.Matrix(step.record.placement) || !reader.Matrix(step.record.edit))
        return false;
      steps.push_back(step);
    }
  }
  return true;
}

void PutInt(std::ostream& out, std::int32_t value) {
  // Shifting the unsigned form keeps negative values well defined: -1 is written as four 0xff
  // bytes.
  const auto u = static_cast<std::uint32_t>(value);
  const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8 & 0xff), static_cast<char>(u >> 16 & 0xff),
                     static_cast<char>(u >> 24 & 0xff)};
  out.write(b, 4);
}

void PutMatrix(std::ostream& out, const std::array<double, 16>& m) {
  for (double v : m) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    char b[8];
    // Lowest byte first, the mirror of Reader::Double, which rebuilds the bits from byte 7 down.
    for (int k = 0; k < 8; ++k) b[k] = static_cast<char>(bits >> (8 * k) & 0xff);
    out.write(b, 8);
  }
}

}  // namespace

std::vector<AttachmentStreamStep> ReadAttachmentStream(std::istream& in, bool olderLayout, bool* complete) {
  std::vector<AttachmentStreamStep> steps;
  Reader reader(in);
  const bool empty = reader.Left() == 0;
  // An empty stream has to be accepted here, because both layout readers fail when they cannot
  // read a positive count.
  const bool whole = empty || (olderLayout ? ReadOlder(reader, steps) : ReadCurrent(reader, steps));
  if (complete) *complete = whole && reader.Left() == 0;
  return steps;
}

void WriteAttachmentStream(std::ostream& out, const std::vector<std::pair<int, std::vector<AttachmentRecord>>>& teeth) {
  if (teeth.empty()) return;
  PutInt(out, static_cast<std::int32_t>(teeth.size()));
  for (const auto& tooth : teeth) {
    // The tooth id comes from the pair's first member; the tooth field inside each record is not
    // written.
    PutInt(out, tooth.first);
    PutInt(out, static_cast<std::int32_t>(tooth.second.size()));
    for (const AttachmentRecord& record : tooth.second) {
      PutInt(out, static_cast<std::int32_t>(record.name.size()));
      out.write(record.name.data(), static_cast<std::streamsize>(record.name.size()));
      PutMatrix(out, record.placement);
      PutMatrix(out, record.edit);
    }
  }
}

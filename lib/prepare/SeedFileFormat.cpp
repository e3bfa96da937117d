/*
 * Turns tooth seeds and their lines of points into bytes and back, in two formats: a binary seed
 * file with fixed little-endian values, and a text record with one comma-separated row for each
 * line header or point. The encoders append to a string through the Put helpers. The decoders walk
 * their input with small cursor classes, check every count before making room for it, and fill a
 * local result that replaces the caller's only on full success, so a failed call leaves the output
 * untouched.
 */
#include "prepare/SeedFileFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Appends little-endian values whatever the host order.
void PutInt(std::string& out, std::int32_t value) {
  // Unsigned, so the shifts are well defined for negative numbers: -2 is written as fe ff ff ff.
  const auto u = static_cast<std::uint32_t>(value);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
}

void PutDouble(std::string& out, double value) {
  std::uint64_t u;
  std::memcpy(&u, &value, 8);
  for (int b = 0; b < 8; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
}

// A cursor that checks the remaining length before each read, so m_at never passes the end and
// Left cannot wrap. It refers to the caller's string, which must outlive it. Point also refuses
// infinities and NaN.
class ByteReader {
 public:
  explicit ByteReader(const std::string& bytes) : m_bytes(bytes) {}
  std::size_t Left() const { return m_bytes.size() - m_at; }
  bool Int(std::int32_t& value) {
    if (Left() < 4) return false;
    std::uint32_t u = 0;
    // The cast to unsigned char matters: a plain char of 0xff could be sign-extended and set all
    // the higher bits.
    for (int b = 0; b < 4; ++b)
      u |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[m_at + b])) << (8 * b);
    m_at += 4;
    value = static_cast<std::int32_t>(u);
    return true;
  }
  bool Point(CVector3d& point) {
    if (Left() < 24) return false;
    for (int c = 0; c < 3; ++c) {
      std::uint64_t u = 0;
      for (int b = 0; b < 8; ++b)
        u |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + b])) << (8 * b);
      m_at += 8;
      double value;
      std::memcpy(&value, &u, 8);
      if (!std::isfinite(value)) return false;
      point[c] = value;
    }
    return true;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_at = 0;
};

void PutFixed(std::string& out, double value) {
  // Large enough for any finite double: at most 309 digits, a sign, a point and six decimals make
  // 317.
  char buffer[512];
  // "%f" without the locale: six decimals, a point as separator.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) {
    out += "0.000000";
    return;
  }
  out.append(buffer, result.ptr);
}

// Rows of the text record, each ended by '\n' (a '\r' before it is dropped).
class RowReader {
 public:
  explicit RowReader(const std::string& text) : m_text(text) {}
  bool AtEnd() const {
    for (std::size_t k = m_at; k < m_text.size(); ++k)
      if (m_text[k] != '\n' && m_text[k] != '\r' && m_text[k] != ' ' && m_text[k] != '\t') return false;
    return true;
  }
  bool Row(const char*& begin, const char*& end) {
    if (m_at >= m_text.size()) return false;
    std::size_t stop = m_text.find('\n', m_at);
    if (stop == std::string::npos) stop = m_text.size();
    begin = m_text.data() + m_at;
    end = m_text.data() + stop;
    if (end > begin && end[-1] == '\r') --end;
    m_at = stop + 1;
    return true;
  }

 private:
  const std::string& m_text;
  std::size_t m_at = 0;
};

// Succeeds only if the row holds exactly count numbers. from_chars skips no blanks, so "1, 2"
// fails, as does "1,2," with its trailing comma.
template <typename T>
bool Fields(const char* begin, const char* end, T* values, int count) {
  const char* at = begin;
  for (int k = 0; k < count; ++k) {
    if (k > 0) {
      if (at == end || *at != ',') return false;
      ++at;
    }
    auto result = std::from_chars(at, end, values[k]);
    if (result.ec != std::errc()) return false;
    at = result.ptr;
  }
  return at == end;
}

}  // namespace

// The header takes 12 bytes and each seed 28, so two seeds without lines give 68. The number of
// lines is not stored: DecodeSeedFile expects one per seed, so contents.lines must match
// contents.seeds in length.
std::string SeedFileFormat::EncodeSeedFile(const SeedFileContents& contents) {
  std::string out;
  PutInt(out, kVersion);
  PutInt(out, static_cast<std::int32_t>(contents.seeds.size()));
  PutInt(out, contents.hasLines ? 1 : 0);
  for (const SeedFileSeed& seed : contents.seeds) {
    PutInt(out, seed.toothId);
    for (int c = 0; c < 3; ++c) PutDouble(out, seed.point[c]);
  }
  if (!contents.hasLines) return out;
  for (const SeedFileLine& line : contents.lines) {
    PutInt(out, line.toothId);
    PutInt(out, static_cast<std::int32_t>(line.spheres.size()));
    for (const CVector3d& p : line.spheres)
      for (int c = 0; c < 3; ++c) PutDouble(out, p[c]);
  }
  return out;
}

bool SeedFileFormat::DecodeSeedFile(const std::string& bytes, SeedFileContents& out) {
  ByteReader in(bytes);
  std::int32_t version = 0, n = 0, hasLines = 0;
  if (!in.Int(version) || !in.Int(n) || !in.Int(hasLines)) return false;
  if (version != kVersion || n < 0 || n > kMaxSeeds || (hasLines != 0 && hasLines != 1)) return false;
  // 28 is a 4-byte id and three 8-byte coordinates. Checked before the resize, so a count the data
  // cannot back reserves no memory.
  if (in.Left() < static_cast<std::size_t>(n) * 28) return false;
  SeedFileContents read;
  read.hasLines = hasLines == 1;
  read.seeds.resize(static_cast<std::size_t>(n));
  for (SeedFileSeed& seed : read.seeds)
    if (!in.Int(seed.toothId) || !in.Point(seed.point)) return false;
  if (read.hasLines) {
    read.lines.resize(static_cast<std::size_t>(n));
    for (SeedFileLine& line : read.lines) {
      std::int32_t m = 0;
      if (!in.Int(line.toothId) || !in.Int(m)) return false;
      if (m < 0 || m > kMaxSpheres || in.Left() < static_cast<std::size_t>(m) * 24) return false;
      line.spheres.resize(static_cast<std::size_t>(m));
      for (CVector3d& p : line.spheres)
        if (!in.Point(p)) return false;
    }
  }
  // Left-over bytes mean a malformed file.
  if (in.Left() != 0) return false;
  out = std::move(read);
  return true;
}

std::string SeedFileFormat::EncodeLineRecord(const std::vector<SeedFileLine>& lines) {
  std::string out;
  for (const SeedFileLine& line : lines) {
    out += std::to_string(line.toothId) + "," + std::to_string(line.spheres.size()) + "\n";
    for (const CVector3d& p : line.spheres) {
      PutFixed(out, p[0]);
      out += ",";
      PutFixed(out, p[1]);
      out += ",";
      PutFixed(out, p[2]);
      out += "\n";
    }
  }
  return out;
}

bool SeedFileFormat::DecodeLineRecord(const std::string& text, std::size_t maxLines, std::vector<SeedFileLine>& out) {
  if (text.size() > kMaxRecordBytes) return false;
  RowReader in(text);
  std::vector<SeedFileLine> read;
  while (read.size() < maxLines && !in.AtEnd()) {
    const char *begin, *end;
    int header[2];
    if (!in.Row(begin, end) || !Fields(begin, end, header, 2)) return false;
    // A zero id or zero count ends the record without an error; rows after it are not read.
    if (header[0] == 0 || header[1] == 0) break;
    if (header[1] < 0 || header[1] > kMaxSpheres) return false;
    SeedFileLine line;
    line.toothId = header[0];
    line.spheres.resize(static_cast<std::size_t>(header[1]));
    for (CVector3d& p : line.spheres) {
      // Read as float, so about seven significant digits survive. from_chars accepts inf and nan
      // as text, hence the finite test.
      float xyz[3];
      if (!in.Row(begin, end) || !Fields(begin, end, xyz, 3)) return false;
      for (int c = 0; c < 3; ++c) {
        if (!std::isfinite(xyz[c])) return false;
        p[c] = xyz[c];
      }
    }
    read.push_back(std::move(line));
  }
  out = std::move(read);
  return true;
}

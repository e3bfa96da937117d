/*
 * Parses comma-separated points byte by byte, so that an overlong line is stopped before it is
 * held in memory.
 */
#include "attachment/AttachmentDeformFile.h"

#include <cstdlib>
#include <string>

namespace {

// A field that is no number reads as 0; so does one out of range.
double Field(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return 0.0;
  // The self-comparison is false for NaN, which therefore becomes 0 as infinities do.
  return value == value && value < 1e300 && value > -1e300 ? value : 0.0;
}

}  // namespace

int ReadDeformPoints(std::istream& in, std::vector<std::array<double, 3>>& points) {
  points.clear();
  int skipped = 0;
  std::string line;
  while (static_cast<int>(points.size()) < kMaxDeformPoints) {
    line.clear();
    char c;
    bool any = false;
    while (in.get(c)) {
      any = true;
      if (c == '\n') break;
      if (line.size() >= kMaxLineLength) return skipped + 1;
      line.push_back(c);
    }
    // No byte read means the end of the stream; a blank line has read its newline and is counted
    // as skipped.
    if (!any) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::array<std::string, 3> fields;
    int count = 0;
    std::size_t start = 0;
    while (count < 3) {
      // "1,2" ends with count 2 and is skipped; "1,2,3,4" yields 1, 2 and 3.
      const std::size_t comma = line.find(',', start);
      fields[count++] = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (count < 3) {
      ++skipped;
      continue;
    }
    points.push_back({Field(fields[0]), Field(fields[1]), Field(fields[2])});
  }
  return skipped;
}

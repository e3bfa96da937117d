#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The attachment records of a binary stream, little-endian.
//
// Current layout: int32 tooth count T (nothing at all for no attachment),
// then T blocks of int32 ToothID, int32 count n and n records of int32 name
// length L, L name bytes, placement matrix, edit matrix; a matrix is 16
// float64 row by row.
// Older layout: int32 count N, then N records of int32 ToothID, int32 name
// length L, L name bytes, three unused 3-vectors of float64, placement
// matrix, edit matrix.
//
// The reader checks every field: a short stream, a name length outside
// 0..kMaxNameLength, a ToothID outside 1..32, a count beyond what the bytes
// left can hold or a matrix element that is not finite ends the read; the
// steps read before it stand. A name is its bytes up to the first zero byte.
struct AttachmentRecord {
  int tooth = 0;
  std::string name;
  std::array<double, 16> placement{};
  std::array<double, 16> edit{};
};

struct AttachmentStreamStep {
  // A current-layout tooth block starts: the tooth's attachments go first.
  bool clearTooth = false;
  AttachmentRecord record;  // for a clearing step only its tooth is set
};

constexpr int kMaxNameLength = 10000;

// `complete`, when given, tells whether the stream was read to its end with
// nothing left over (an empty stream is complete: it holds no attachment).
std::vector<AttachmentStreamStep> ReadAttachmentStream(std::istream& in, bool olderLayout, bool* complete = nullptr);

// Writes the current layout; nothing for an empty list of teeth.
void WriteAttachmentStream(std::ostream& out, const std::vector<std::pair<int, std::vector<AttachmentRecord>>>& teeth);

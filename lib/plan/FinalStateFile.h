#pragma once

#include <array>
#include <vector>
#include <istream>
#include <ostream>
#include <string>

// One saved target state as the state file holds it: per tooth slot its
// movement matrix (row by row) and pulled-out flag, both jaw matrices, the
// reserved values that travel through the file, and the name.
struct FinalStateRecord {
  static constexpr int kToothSlots = 40;
  static constexpr int kNameField = 500;

  std::array<std::array<double, 16>, kToothSlots> toothMatrices{};
  std::array<unsigned char, kToothSlots> toothPullOut{};
  std::array<double, 16> upperArchElements{};
  std::array<double, 16> lowerArchElements{};
  std::array<int, 50> reserved50{};
  std::array<int, 100> reserved100{};
  std::array<int, 2> reserved2{};
  std::string name;
};

// The state file: int32 version, int32 count (0 to 50), then the records.
namespace FinalStateFile {

constexpr int kMaxStates = 50;

// Writes one record; version > 0 adds the jaw matrices. False on a failed write.
bool WriteRecord(std::ostream& out, const FinalStateRecord& record, int version);
// Reads one record into `record`, which is left as it was on any failure
// (short stream, a damaged mesh block, a matrix element that is not finite).
bool ReadRecord(std::istream& in, int version, FinalStateRecord& record);

// Parses a whole state file. On success `version` and `count` are set and
// records 0 to count - 1 replaced; on any failure (a count outside 0 to 50, a
// damaged record) nothing is changed. Bytes after the last record are ignored.
bool ReadStates(std::istream& in, int& version, int& count, std::array<FinalStateRecord, kMaxStates>& records);

}  // namespace FinalStateFile

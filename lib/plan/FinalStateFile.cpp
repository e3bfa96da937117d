/*
 * Writes and reads saved target states as raw values in the machine's own byte order. WriteRecord
 * and ReadRecord must keep the same field order: tooth slots, two placeholder meshes, reserved
 * values, the jaw matrices when the version is above 0, then the name. Reading fills a local copy
 * and hands it over once it is complete; ReadStates does the same for the whole file.
 */
#include "plan/FinalStateFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <vtkNew.h>
#include <vtkPolyData.h>

#include "korvel/CPolydataMethods.h"

namespace {

template <typename T>
void Put(std::ostream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
bool Get(std::istream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof(T)));
}

bool GetFinite(std::istream& in, double& value) { return Get(in, value) && std::isfinite(value); }

// Each reserved entry is stored twice; the second copy wins.
template <std::size_t N>
bool GetPairs(std::istream& in, std::array<int, N>& values) {
  for (int& value : values) {
    int32_t first = 0, second = 0;
    if (!Get(in, first) || !Get(in, second)) return false;
    value = second;
  }
  return true;
}

template <std::size_t N>
void PutPairs(std::ostream& out, const std::array<int, N>& values) {
  for (int value : values) {
    Put<int32_t>(out, value);
    Put<int32_t>(out, value);
  }
}

}  // namespace

namespace FinalStateFile {

// Apart from the two mesh blocks the sizes are fixed: 40 slots of 129 bytes make 5160, the doubled
// reserved values 152 * 8 = 1216, the jaw matrices 256 and the name 500.
bool WriteRecord(std::ostream& out, const FinalStateRecord& record, int version) {
  for (int t = 0; t < FinalStateRecord::kToothSlots; ++t) {
    for (double element : record.toothMatrices[t]) Put(out, element);
    Put(out, record.toothPullOut[t]);
  }
  vtkNew<vtkPolyData> empty;
  CPolydataMethods::WritepdInToFile(out, empty, 0);
  CPolydataMethods::WritepdInToFile(out, empty, 0);
  PutPairs(out, record.reserved50);
  PutPairs(out, record.reserved100);
  PutPairs(out, record.reserved2);
  if (version > 0) {
    for (int k = 0; k < 16; ++k) {
      // The jaw elements alternate, upper then lower, rather than one matrix following the other.
      Put(out, record.upperArchElements[k]);
      Put(out, record.lowerArchElements[k]);
    }
  }
  char name[FinalStateRecord::kNameField] = {};
  // At most 499 bytes are copied, so the zeroed field keeps a terminator.
  std::memcpy(name, record.name.data(), std::min<std::size_t>(record.name.size(), sizeof(name) - 1));
  out.write(name, sizeof(name));
  // A failed write leaves the stream in a failed state, so one test at the end covers them all.
  return static_cast<bool>(out);
}

bool ReadRecord(std::istream& in, int version, FinalStateRecord& record) {
  FinalStateRecord read;
  for (int t = 0; t < FinalStateRecord::kToothSlots; ++t) {
    for (double& element : read.toothMatrices[t])
      if (!GetFinite(in, element)) return false;
    if (!Get(in, read.toothPullOut[t])) return false;
    read.toothPullOut[t] = read.toothPullOut[t] != 0;
  }
  // The two reserved meshes: read through the bounded reader and dropped.
  for (int k = 0; k < 2; ++k)
    if (!CPolydataMethods::ReadpdFromFile(in, 0)) return false;
  if (!GetPairs(in, read.reserved50) || !GetPairs(in, read.reserved100) || !GetPairs(in, read.reserved2)) return false;
  if (version > 0) {
    for (int k = 0; k < 16; ++k)
      if (!GetFinite(in, read.upperArchElements[k]) || !GetFinite(in, read.lowerArchElements[k])) return false;
  }
  char name[FinalStateRecord::kNameField];
  if (!in.read(name, sizeof(name))) return false;
  // The name field in a file may lack a terminator, so the search stops at 500 bytes.
  read.name.assign(name, strnlen(name, sizeof(name)));
  if (version <= 0) {
    // Without the jaw section the jaw arrays keep what the record held.
    read.upperArchElements = record.upperArchElements;
    read.lowerArchElements = record.lowerArchElements;
  }
  record = std::move(read);
  return true;
}

bool ReadStates(std::istream& in, int& version, int& count, std::array<FinalStateRecord, kMaxStates>& records) {
  int32_t fileVersion = 0, fileCount = 0;
  if (!Get(in, fileVersion) || !Get(in, fileCount) || fileCount < 0 || fileCount > kMaxStates) return false;
  // Starting from the existing records lets a file of version 0 keep their jaw arrays, which
  // ReadRecord takes over from its argument.
  std::vector<FinalStateRecord> read(records.begin(), records.begin() + fileCount);
  for (FinalStateRecord& record : read)
    if (!ReadRecord(in, fileVersion, record)) return false;
  std::move(read.begin(), read.end(), records.begin());
  version = fileVersion;
  count = fileCount;
  return true;
}

}  // namespace FinalStateFile

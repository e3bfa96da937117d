#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace caseserver {

// One tooth as the alignment service keeps it: the vertices of its uploaded
// mesh (triangle corners in file order) and its frame from "teethInfo.json".
struct AlignTooth {
  std::vector<std::array<float, 3>> vertices;
  std::array<double, 3> occ{};  // frame origin
  std::array<double, 3> md{};   // mesio-distal axis
  std::array<double, 3> fl{};   // facial-lingual axis
};

// The teeth of one uploaded case, by FDI number.
using AlignCase = std::map<int, AlignTooth>;

struct AlignArchiveLimits {
  size_t maxEntries = 64;
  size_t maxEntryBytes = 32u * 1024u * 1024u;   // one entry, expanded
  size_t maxTotalBytes = 256u * 1024u * 1024u;  // all entries, expanded
};

// Reads the teeth archive of case `caseNo`: a zip archive (stored or deflated
// entries, no ZIP64, no encryption) holding "<caseNo>/tooth_<FDI>.stl" (binary
// STL) and "<caseNo>/teethInfo.json" ({"TeethCoor":[{"toothId","occ","md",
// "fl","ie"}...]}). Other entries are skipped unread.
//
// Refused as a whole (false, `out` untouched, `error` says why):
//  - a directory that cannot be found or walked inside the bytes present, more
//    than maxEntries entries, an entry declared larger than maxEntryBytes or
//    all together larger than maxTotalBytes;
//  - an entry name with a ".." segment, a leading "/", a drive letter or a
//    backslash, and a name given twice;
//  - a read entry whose data runs past the archive, does not expand to its
//    declared size, or fails its CRC;
//  - an STL whose triangle count does not match its bytes or that holds a
//    coordinate that is not finite; a frame list that is not JSON of the form
//    above, names a tooth twice or has a vector that is not three finite
//    numbers; no "teethInfo.json" at all.
// Entry names are compared only; they never become paths. Teeth with a frame
// but no mesh, or a mesh but no frame, are left out of `out`.
bool ReadAlignArchive(const std::string& bytes, const std::string& caseNo, AlignCase* out, std::string* error,
                      const AlignArchiveLimits& limits = AlignArchiveLimits());

// True for the FDI numbers of permanent teeth (11-18, 21-28, 31-38, 41-48).
bool IsPermanentFdi(int fdi);

}  // namespace caseserver

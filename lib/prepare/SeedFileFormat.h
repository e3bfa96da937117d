#pragma once

#include <string>
#include <vector>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// The two files that keep a jaw's seeds between sessions. They come back from
// the server through data sync, so the decoders treat them as outside bytes:
// every count is bounded and checked against the bytes left, and a failure
// leaves the output untouched.
//
// Seed file ("UserDataInfo/UpArch.rttsd", "DownArch.rttsd"), little-endian,
// no padding:
//   int32 version (1), int32 n (seeds, 0..16), int32 has-lines (0 or 1),
//   n x { int32 tooth id, 3 x double point },
//   when has-lines is 1: n x { int32 tooth id, int32 m (0..1000), m x 3 x double }.
// Nothing may follow; every coordinate must be finite.
//
// Cutting-line text record ("record/linePoints<jaw>.txt"): per line a row
// "%d,%d" (tooth id, m) and m rows "%f,%f,%f". A row with id or m 0 ends it.
struct SeedFileSeed {
  ToothID toothId = 0;
  CVector3d point;
};

struct SeedFileLine {
  ToothID toothId = 0;
  std::vector<CVector3d> spheres;
};

struct SeedFileContents {
  std::vector<SeedFileSeed> seeds;
  bool hasLines = false;
  std::vector<SeedFileLine> lines;  // one per seed when hasLines
};

class MOLVRALIB_API SeedFileFormat {
 public:
  static constexpr int kVersion = 1;
  static constexpr int kMaxSeeds = 16;
  static constexpr int kMaxSpheres = 1000;
  // Larger than any record of 16 lines of 1000 spheres.
  static constexpr std::size_t kMaxRecordBytes = 4u << 20;

  // The line blocks are written only when hasLines is set (one per seed).
  static std::string EncodeSeedFile(const SeedFileContents& contents);
  static bool DecodeSeedFile(const std::string& bytes, SeedFileContents& out);

  static std::string EncodeLineRecord(const std::vector<SeedFileLine>& lines);
  // Reads at most maxLines blocks; later ones are not looked at.
  static bool DecodeLineRecord(const std::string& text, std::size_t maxLines, std::vector<SeedFileLine>& out);
};

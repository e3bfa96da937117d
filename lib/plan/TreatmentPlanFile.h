#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "attachment/IPRValueInfo.h"
#include "core/ToothID.h"
#include "plan/NodeStru.h"
#include "plan/TreatmentAttachmentInfo.h"

// The plan file of one jaw (".rtp"), little-endian, no padding. Version 12 is
// written; versions 1 ... 12 are read. Field (oldest version holding it):
//   int32 version; double posPaceLevel (2); double degreePaceLevel (3);
//   16 doubles jaw matrix (7); int32 N nodes; when N > 0: int32 T teeth per
//   node, N x {int32 step, T x {int32 id, int32 pulledOut (2), double posPace,
//   double degreePace (6), 16 doubles}}, int32 S stages, int32 U teeth,
//   S x U x {int32 id, int32 pulledOut (2), 16 doubles};
//   stage ranges: per tooth of the plan 2 x int32 (4); int32 A attachments (4),
//   A x {char[500] name, 3 doubles adhere point, int32 tooth, int32 install,
//   int32 uninstall, 16 doubles placement, 16 doubles edit (5), 3 + 3 doubles
//   aux points, 2 x int32 aux values, byte hasMesh (12), Korvel mesh block
//   when hasMesh}; int32 reserved (6); int32 M IPR stages (8), M x {int32
//   stage, int32 n, n x {3 x int32, double}}; int32 reserved (9); the jaw's
//   eruption-cap block (11).
//
// The parser checks every read: counts are bounded by the bytes left (each
// record has a known smallest size), teeth per node 0 ... 16, mesh blocks by
// Korvel's bounded reader. It fills a PlanFileContent only; nothing of the
// case changes, so a caller applies the content only after a complete parse.

struct PlanFileContent {
  int version = 0;
  bool hasPosPaceLevel = false;
  bool hasDegreePaceLevel = false;
  double posPaceLevel = 0.0;
  double degreePaceLevel = 0.0;
  bool hasJawMatrix = false;
  double jawMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<NodeStru> nodes;
  int stageCount = 0;
  // Per tooth of the plan, in the plan's order (version 4 on).
  bool hasStageRanges = false;
  std::vector<std::pair<int, int>> stageRanges;
  bool hasAttachments = false;
  std::vector<std::unique_ptr<TreatmentAttachmentInfo>> attachments;
  bool hasIpr = false;
  std::map<int, std::list<IPRValueInfo>> ipr;  // a repeated stage keeps its first list
  bool hasCaps = false;
  std::int64_t capsOffset = -1;  // where the cap block starts in the stream
  std::int64_t capsEnd = -1;     // and where it ends
};

struct PlanFileDefaults {
  ArchType arch = kUpperArch;
  int planTeeth = 0;  // stage ranges stored per tooth of the plan
  // The plan's levels and base paces, for the paces of files before version 6.
  double posPaceLevel = 0.0;
  double degreePaceLevel = 0.0;
  double posPace = 0.25;
  double degreePace = 3.0;
};

class PlanFile {
 public:
  static constexpr int kVersion = 12;
  static constexpr int kMaxTeethPerNode = 16;
  static constexpr int kNameBytes = 500;

  // False at the first failed or out-of-bounds read; `out` is then
  // meaningless. The cap block is only checked (SproutHatObject::SkipSproutHat).
  static bool Parse(std::istream& in, const PlanFileDefaults& defaults, PlanFileContent& out);

  static void WriteInt32(std::ostream& out, int v);
  static void WriteMatrix(std::ostream& out, const double m[16]);
  static void WriteName(std::ostream& out, const std::string& name);
};

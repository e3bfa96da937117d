#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "attachment/IPRValueInfo.h"
#include "core/ToothID.h"

namespace plan_test {

// Little-endian fields appended one by one, so that the plan files of the
// tests are assembled from the layout itself and not by the plan's writer.
struct Bytes {
  std::string data;
  Bytes& Int(std::int32_t v);
  Bytes& Byte(std::uint8_t v);
  Bytes& Double(double v);
  Bytes& Matrix(double tx, double ty = 0, double tz = 0);  // a translation
  Bytes& Name(const std::string& name);                    // the 500-byte field
  Bytes& Raw(const std::string& bytes);
};

struct OldAttachment {
  std::string name;
  ToothID tooth = 0;
  int install = 0;
  int uninstall = 9999;
  std::string mesh;  // the mesh block of an "f1" (version 12)
};

// A plan file of the version, as the older programs wrote it: two nodes over
// the teeth (the first tooth shifted in the second, tooth 16 pulled out
// from version 2), two stages of stage entries, the stage ranges (k, k + 1)
// of the plan's teeth, the attachments, the IPR lists and the cap block.
struct OldPlanFile {
  int version = 12;
  double posLevel = 1.0;
  double degreeLevel = 2.0;
  std::vector<ToothID> teeth;
  int stages = 2;
  double shift = 0.5;  // of the first tooth in the second node
  std::vector<OldAttachment> attachments;
  std::map<int, std::vector<IPRValueInfo>> ipr;
  std::string caps = std::string(4, '\0');  // no caps

  // The bytes, and where each count field starts ("N", "T", "S", "U", "A",
  // "M", "n" the first IPR list's, "mesh" the first mesh block).
  std::string Build(std::map<std::string, std::size_t>* offsets = nullptr) const;
};

}  // namespace plan_test

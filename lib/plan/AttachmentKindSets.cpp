/*
 * Answers whether an attachment name is on the exclusion list of one plan output, by exact match
 * in a table built once on the first call; a set without a row excludes nothing.
 */
#include "plan/AttachmentKindSets.h"

#include <algorithm>
#include <map>
#include <vector>

bool IsAttachmentKindExcluded(AttachmentKindSet set, const std::string& name) {
  static const std::map<AttachmentKindSet, std::vector<std::string>> kKindSets = {
      {AttachmentKindSet::InstallStepQuery, {"e1", "e2", "f1", "f3"}},
      {AttachmentKindSet::InstallListMemory, {"e1", "e2", "f1"}},
      {AttachmentKindSet::InstallListFile, {"e1", "e2", "f1", "g3", "g4"}},
  };
  const auto row = kKindSets.find(set);
  return row != kKindSets.end() && std::find(row->second.begin(), row->second.end(), name) != row->second.end();
}

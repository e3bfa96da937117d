#include <gtest/gtest.h>

#include "core/CaseParts.h"

// The case model holds the objects of the folders above core only through
// the entries those folders fill in at load; an entry left empty would crash
// the first case that needs it.
TEST(CasePartsTest, EveryFolderFillsInEveryEntryOfItsParts) {
  const CaseParts& p = CaseParts::Get();
  struct Entry {
    const char* name;
    bool filled;
  };
  const Entry entries[] = {
      {"seeds", p.seeds.make && p.seeds.destroy},
      {"print tags", p.printTags.make && p.printTags.destroy && p.printTags.clear},
      {"pontics", p.pontics.make && p.pontics.destroy && p.pontics.clear && p.pontics.loadStandardTeethFeatures},
      {"eruption caps", p.sproutHats.make && p.sproutHats.destroy && p.sproutHats.clear && p.sproutHats.save &&
                            p.sproutHats.load && p.sproutHats.skip},
      {"gum", p.gingiva.make && p.gingiva.destroy && p.gingiva.clear && p.gingiva.actor},
      {"dental arch", p.dentalArch.make && p.dentalArch.destroy && p.dentalArch.setTooth &&
                          p.dentalArch.setOcclusalPlaneData && p.dentalArch.fitOcclusalPlane && p.dentalArch.update &&
                          p.dentalArch.setPoints && p.dentalArch.points},
      {"alignment", p.align.make && p.align.destroy && p.align.resetForCase},
      {"occlusal interference", p.interference.make && p.interference.destroy && p.interference.setData &&
                                    p.interference.update && p.interference.depths},
      {"move history", p.moveHistory.make && p.moveHistory.destroy && p.moveHistory.push && p.moveHistory.undo &&
                           p.moveHistory.redo && p.moveHistory.clear},
  };
  for (const Entry& e : entries) EXPECT_TRUE(e.filled) << e.name;
}

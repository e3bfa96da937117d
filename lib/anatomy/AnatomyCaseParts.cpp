// What the case model holds of this folder, filled in at load.
#include "anatomy/GingivaObject.h"
#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/CaseParts.h"

namespace {

// The constant exists for its initialiser, which enters this folder's functions into the shared
// CaseParts table when the library's statics are set up. Its value is not read, hence
// maybe_unused.
[[maybe_unused]] const bool kFilled = [] {
  CaseParts& parts = CaseParts::Get();

  FillCasePartKind(parts.pontics);
  parts.pontics.clear = [](PonticTeethObject& pontics) { pontics.Clear(); };
  parts.pontics.loadStandardTeethFeatures = [](PonticTeethObject& pontics) { pontics.LoadStandardTeethFeatures(); };

  FillCasePartKind(parts.sproutHats);
  parts.sproutHats.clear = [](SproutHatObject& caps) { caps.Clear(); };
  parts.sproutHats.save = [](SproutHatObject& caps, ArchType arch, std::ostream& out) {
    caps.SaveSproutHat(arch, out);
  };
  parts.sproutHats.load = [](SproutHatObject& caps, ArchType arch, std::istream& in) {
    return caps.LoadSproutHat(arch, in);
  };
  // Needs no SproutHatObject, unlike load, so a reader can pass over stored caps without having an
  // object to fill.
  parts.sproutHats.skip = [](std::istream& in, ArchType arch) { return SproutHatObject::SkipSproutHat(in, arch); };

  FillCasePartKind(parts.gingiva);
  parts.gingiva.clear = [](GingivaObject& gum) { gum.Clear(); };
  // Gives access to the gum's actor through the table, without the caller needing the
  // GingivaObject type's own header.
  parts.gingiva.actor = [](const GingivaObject& gum) { return gum.GetGingivaActor(); };
  return true;
}();

}  // namespace

#include "anatomy/PonticTeethObject.h"

#include "anatomy/SproutHatObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"

namespace {

// Each pontic needs this much of its gap.
constexpr double kPonticWidth = 4.0;

int UnitDigit(ToothID id) { return ToothIDToFDI(id) % 10; }

}  // namespace

PonticTeethObject::~PonticTeethObject() { Clear(); }

void PonticTeethObject::LoadStandardTeethFeatures() {
  m_standardFeatures = ReadStandardTeethFeatures(StandardTeethFeaturesPath(), m_arch);
}

void PonticTeethObject::Clear() { m_standardFeatures.clear(); }

ToothObject* PonticTeethObject::GetPonticTooth(ToothID) const { return nullptr; }

std::vector<ToothID> PonticTeethObject::PonticPositions(ToothID opening, ToothID closing, double distance,
                                                        const std::function<bool(ToothID)>& capped) {
  std::vector<ToothID> positions;
  if (closing <= opening + 1) return positions;
  const bool narrow = (opening >= 4 && opening <= 12) || (opening >= 20 && opening <= 28);
  const double minimum = narrow ? 3.0 : 4.0;
  for (ToothID id = opening + 1; id < closing; ++id) {
    if (capped && capped(id)) return {};
    positions.push_back(id);
  }
  if (positions.size() >= 2) {
    // Overlapping neighbours give a negative distance: no room for any.
    std::size_t kept = positions.size();
    if (distance < kPonticWidth * positions.size())
      kept = distance > 0 ? static_cast<std::size_t>(distance / kPonticWidth) : 0;
    // Stable: equal digits keep their order.
    for (std::size_t i = 0; i + 1 < positions.size(); ++i)
      for (std::size_t j = 0; j + 1 < positions.size() - i; ++j)
        if (UnitDigit(positions[j + 1]) < UnitDigit(positions[j])) std::swap(positions[j], positions[j + 1]);
    positions.resize(kept);
  }
  if (!(distance > minimum)) positions.clear();
  return positions;
}

std::vector<PonticTeethObject::Gap> PonticTeethObject::FindPonticGaps() const {
  std::vector<Gap> gaps;
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth) return gaps;
  SproutHatObject* caps = m_data->GetSproutHatObject();
  const auto present = [mouth](ToothID id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    return tooth && !tooth->GetIsPullOut();
  };
  const auto capped = [caps](ToothID id) {
    if (!caps) return false;
    const int key = caps->FindSproutHat(id);
    return key != -1 && caps->GetSproutHatTooth(key) != nullptr;
  };
  const std::vector<ToothID>& ids = GetToothIDsOfArch(m_arch);
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    const ToothID p = ids[i];
    if (!present(p)) continue;
    ToothID q = GetNextToothID(p);
    while (q != -1 && !present(q)) q = GetNextToothID(q);
    if (q == -1) break;
    if (q == p + 1) continue;
    ToothObject* a = mouth->GetToothObject(p);
    ToothObject* b = mouth->GetToothObject(q);
    const double d =
        CPolydataMethods::distance_mesh_2_mesh(a->GetCrownPolyData(), a->GetCoordinateSystem()->GetTransform(),
                                               b->GetCrownPolyData(), b->GetCoordinateSystem()->GetTransform())
            .m_Distance;
    Gap gap{p, q, d, PonticPositions(p, q, d, capped)};
    if (!gap.positions.empty()) gaps.push_back(gap);
  }
  return gaps;
}

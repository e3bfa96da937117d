#pragma once

#include <functional>
#include <vector>

#include "core/MolvraLibExport.h"
#include "core/StandardTeethFeatures.h"
#include "core/ToothID.h"

class MolvraData;
class ToothObject;

// The pontic teeth of one jaw. So far it reads its standard features and
// finds the gaps that get pontics; building and seating them comes next.
class MOLVRALIB_API PonticTeethObject {
 public:
  // A gap between two present teeth and the positions it gets pontics at.
  struct Gap {
    ToothID opening = -1;  // the present tooth before the gap
    ToothID closing = -1;  // the present tooth after it
    double distance = 0.0;
    std::vector<ToothID> positions;
  };

  PonticTeethObject(MolvraData* data, ArchType arch) : m_data(data), m_arch(arch) {}
  ~PonticTeethObject();
  PonticTeethObject(const PonticTeethObject&) = delete;
  PonticTeethObject& operator=(const PonticTeethObject&) = delete;

  void LoadStandardTeethFeatures();
  const StandardTeethFeatures& GetStandardFeatures() const { return m_standardFeatures; }
  // Does what the destructor does: no pontics, no standard features.
  void Clear();
  ArchType GetArchType() const { return m_arch; }
  void SetIsShowPonticTeeth(bool show) { m_isShowPonticTeeth = show; }
  bool GetIsShowPonticTeeth() const { return m_isShowPonticTeeth; }
  // The pontic standing in for a tooth; null for none and while pontics are
  // switched off. No pontics are built yet.
  ToothObject* GetPonticTooth(ToothID id) const;

  // The positions a gap from present tooth `opening` to `closing` with
  // crown distance `distance` gets pontics at: none when the distance is not
  // above the minimum (3 mm after positions 4-12 and 20-28, else 4 mm) or a
  // position carries a cap; a short gap keeps one per 4 mm, nearest the
  // midline first.
  static std::vector<ToothID> PonticPositions(ToothID opening, ToothID closing, double distance,
                                              const std::function<bool(ToothID)>& capped);
  // The jaw's gaps between present teeth that get pontics.
  std::vector<Gap> FindPonticGaps() const;

 private:
  MolvraData* m_data;
  ArchType m_arch;
  StandardTeethFeatures m_standardFeatures;
  bool m_isShowPonticTeeth = false;
};

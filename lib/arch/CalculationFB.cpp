/*
 * Adds up crown widths over ranges of teeth and derives from the sums the lower-to-upper ratios
 * and, for each jaw, the space the teeth need beyond the arch length. Ratios and crowding are also
 * kept in members, which are zeroed before their inputs are checked, so an early exit leaves 0
 * instead of an older result. Opening the block calculates the whole record in one pass and gives
 * it to the mouth. Numbers leave the public methods as text cut to two decimals.
 */
#include "arch/CalculationFB.h"

#include <cstdio>

#include "arch/DentalArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

CalculationFB::CalculationFB() { m_type = FB_CALCULATION; }

CalculationFB::~CalculationFB() = default;

std::string CalculationFB::TwoDecimalText(double value) {
  // Large enough for any double: the longest "%f" text has a sign, 309 digits, the point and six
  // decimals.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  const std::string text(buffer);
  const std::size_t point = text.find('.');
  // Infinite and NaN values print without a point; their text is cut to two characters.
  if (point == std::string::npos) return text.substr(0, 2);
  return text.substr(0, point + 3);
}

double CalculationFB::CalculteSumOfToothWidth(ToothRange range, ArchType arch) {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return 0.0;
  double sum = 0.0;
  // A missing tooth adds nothing, so the sum covers only the teeth that exist.
  for (ToothID id : GetWidthSumToothIDs(arch, range))
    if (ToothObject* tooth = mouth->GetToothObject(id)) sum += tooth->GetToothWidth();
  return sum;
}

double CalculationFB::CalculteAnteriorRatio(ToothRange range) {
  (range == kAnteriorRange ? m_anteriorRatio : m_fullRatio) = 0.0;
  if (!m_molvraData || GetExistArch() != kBothArch) return 0.0;
  const double upper = CalculteSumOfToothWidth(range, kUpperArch);
  const double lower = CalculteSumOfToothWidth(range, kLowerArch);
  // Without upper teeth in the range there is no ratio (not inf or nan).
  const double ratio = upper == 0.0 ? 0.0 : lower / upper;
  // The ratio is a plain fraction, not a percentage: a lower sum of 36 over an upper sum of 48
  // gives 0.75.
  if (range == kAnteriorRange) return m_anteriorRatio = ratio;
  if (range == kFirstMolarRange) return m_fullRatio = ratio;
  return 0.0;
}

double CalculationFB::CalculatorCrowding(ArchType arch) {
  // The arch is used as an index into two-element arrays, so any value but the two jaws has to
  // leave before the next line.
  if (arch != kUpperArch && arch != kLowerArch) return 0.0;
  m_crowding[arch] = m_requiredSpace[arch] = m_archLength[arch] = 0.0;
  if (!m_molvraData) return 0.0;
  const int exist = GetExistArch();
  if (exist != kBothArch && exist != arch) return 0.0;
  MouthObject* mouth = m_molvraData->GetMouthObject();
  const ToothID firstId = arch == kUpperArch ? 3 : 19;
  const ToothID lastId = arch == kUpperArch ? 14 : 30;
  ToothObject* first = mouth->GetToothObject(firstId);
  // When the end tooth is missing, the measured stretch shrinks inwards to the nearest tooth
  // found, forwards from the first id and backwards from the last.
  if (!first) first = mouth->GetNextTooth(firstId, false);
  ToothObject* last = mouth->GetToothObject(lastId);
  if (!last) last = mouth->GetPreviousTooth(lastId, false);
  // Two different teeth in ascending order are needed. If only tooth 5 is left, both searches end
  // on it and the result is 0.
  if (!first || !last || first->GetToothID() >= last->GetToothID()) return 0.0;
  DentalArchObject* dental = m_molvraData->GetDentalArchObject(arch);
  if (!dental) return 0.0;

  CVector3d firstContact, secondContact, unused;
  if (!first->GetToothFeatureObject()->GetIsToothLongAxisExist()) return 0.0;
  first->GetToothWidth();  // computes the contact points once
  first->GetContactPoints(firstContact, unused);
  // Contact points need not lie on the arch curve, so each is replaced by its closest point there
  // before the length between them is taken.
  const CVector3d a = dental->GetClosestArchPoint(firstContact);
  if (!last->GetToothFeatureObject()->GetIsToothLongAxisExist()) return 0.0;
  last->GetToothWidth();
  last->GetContactPoints(unused, secondContact);
  const CVector3d b = dental->GetClosestArchPoint(secondContact);

  m_archLength[arch] = dental->GetReferenceArchLength(a, b);
  m_requiredSpace[arch] = CalculteSumOfToothWidth(kFirstMolarRange, arch);
  // Positive means too little room: 95 required on a length of 92 gives 3. A negative value is
  // spare space.
  m_crowding[arch] = m_requiredSpace[arch] - m_archLength[arch];
  return m_crowding[arch];
}

void CalculationFB::GetBoltonInfo(BoltonInfo& info) {
  // Sums first: the crowding uses the contact points they compute.
  info.upperAnteriorWidth = TwoDecimalText(CalculteSumOfToothWidth(kAnteriorRange, kUpperArch));
  info.lowerAnteriorWidth = TwoDecimalText(CalculteSumOfToothWidth(kAnteriorRange, kLowerArch));
  info.anteriorRatio = TwoDecimalText(CalculteAnteriorRatio(kAnteriorRange));
  info.upperFullWidth = TwoDecimalText(CalculteSumOfToothWidth(kFirstMolarRange, kUpperArch));
  info.lowerFullWidth = TwoDecimalText(CalculteSumOfToothWidth(kFirstMolarRange, kLowerArch));
  info.fullRatio = TwoDecimalText(CalculteAnteriorRatio(kFirstMolarRange));
  info.upperCrowding = TwoDecimalText(CalculatorCrowding(kUpperArch));
  info.lowerCrowding = TwoDecimalText(CalculatorCrowding(kLowerArch));
}

void CalculationFB::GetTeethWidth(ArchType arch, TeethWidth& widths) {
  widths.arch = arch;
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  for (ToothID id : GetToothIDsOfArch(arch)) {
    ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
    // Every id of the arch gets an entry; a missing tooth, or no mouth at all, reads "0.00".
    widths.widths[ToothIDToFDI(id)] = tooth ? TwoDecimalText(tooth->GetToothWidth()) : "0.00";
  }
}

void CalculationFB::OnFBOpen() {
  if (!m_molvraData) return;
  BoltonInfo info;
  GetBoltonInfo(info);
  if (m_molvraData) m_molvraData->GetMouthObject()->SetBoltonInfo(info);
}

void CalculationFB::OnFBClose() {
  // Closing while a case is torn down finds no case model.
  if (!m_molvraData) return;
  BoltonInfo info;
  GetBoltonInfo(info);
}

// What the case model holds of this folder, filled in at load.
#include "arch/AlignTeethObject.h"
#include "arch/DentalArchObject.h"
#include "arch/OcclusalInterferenceObject.h"
#include "core/CaseParts.h"

namespace {

// The lambda is called on the spot, so the table is filled as a side effect of initialising this
// constant during static initialisation. The value itself is never read, hence the attribute.
[[maybe_unused]] const bool kFilled = [] {
  CaseParts& parts = CaseParts::Get();

  // This has to be a reference: the assignments below must land in the shared table, not in a
  // local copy.
  CaseParts::DentalArch& arch = parts.dentalArch;
  FillCasePartKind(arch);
  arch.setTooth = [](DentalArchObject& curve, ToothID id, ToothObject* tooth) { curve.SetTooth(id, tooth); };
  arch.setOcclusalPlaneData = [](DentalArchObject& curve, OcclusalPlaneData* data) {
    curve.SetOcclusalPlaneData(data);
  };
  arch.fitOcclusalPlane = [](DentalArchObject& curve) { curve.FitOcclusalPlane(); };
  arch.update = [](DentalArchObject& curve, bool initial) { curve.UpdateDentalArch(initial); };
  arch.setPoints = [](DentalArchObject& curve, const std::vector<CVector3d>& points) {
    curve.SetDentalArchPoints(points);
  };
  // The return type is spelled out because a lambda would otherwise return the vector by value.
  // Callers get the curve's own points, so the reference is good only as long as the curve lives.
  arch.points = [](const DentalArchObject& curve) -> const std::vector<CVector3d>& { return curve.m_DentalArchPoints; };

  FillCasePartKind(parts.align);
  parts.align.resetForCase = [](AlignTeethObject& align) { align.ResetForCase(); };

  CaseParts::Interference& interference = parts.interference;
  FillCasePartKind(interference);
  interference.setData = [](OcclusalInterferenceObject& object, MolvraData* data) { object.SetMolvraData(data); };
  interference.update = [](OcclusalInterferenceObject& object, bool force) { object.Update(force); };
  interference.depths = [](const OcclusalInterferenceObject& object, std::map<ToothID, double>& depths) {
    object.GetTeethDepthInfo(depths);
  };
  return true;
}();

}  // namespace

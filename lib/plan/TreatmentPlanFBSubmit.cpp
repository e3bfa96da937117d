// A plan made ready for the server: its plan files with the submission files,
// and the listings the upload collects them by.
#include <filesystem>
#include <functional>

#include <QString>

#include "core/ConsoleLog.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"

namespace fs = std::filesystem;

namespace {

// The plan folder's files whose names pass the test, links skipped, in the
// order the folder lists them.
void ListFiles(const std::string& folder, const std::function<bool(const std::string&)>& wanted,
               std::vector<std::string>& paths) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::u8path(folder), ec)) {
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().u8string();
    if (wanted(name)) paths.push_back(QString::fromStdString(folder + name).toLocal8Bit().toStdString());
  }
}

}  // namespace

bool TreatmentPlanFB::SaveTreatmentForSubmit(const std::string& planName, int& upperStageCount, int& lowerStageCount) {
  const auto entry = m_treatmentNameTable.find(planName);
  if (entry == m_treatmentNameTable.end() || !m_molvraData || !m_molvraData->GetMouthObject()) {
    LOG_WARNING("no plan of that name to submit");
    return false;
  }
  WirePlans();
  // Each jaw holds the named plan before anything is written: a jaw left on
  // another plan would add that plan's files and stages to the submission.
  for (ArchType jaw : {kUpperArch, kLowerArch})
    if (m_plans[jaw]->GetTreatmentName() != entry->second) LoadTreatment(jaw, planName, true, true);
  // The gum of every stage is rebuilt by the gingiva block as the teeth move.
  FunctionBlockManager* manager = m_functionBlockManager;
  const bool gumWasOpen = manager && manager->IsOpenFunctionBlcok(FB_GINGIVA);
  if (manager && !gumWasOpen && manager->GetFunctionBlock(FB_GINGIVA)) manager->OpenFunctionBlcok(FB_GINGIVA);

  CalcPointsDeepthInfoForTreatment();
  // The pose rows describe the end of the plan, like the final-move rows.
  RecoveryStage(kUpperArch, m_plans[kUpperArch]->GetStepNum(), false);
  RecoveryStage(kLowerArch, m_plans[kLowerArch]->GetStepNum(), false);
  CalcTeethFinalMoveInfoForTreatment(kBothArch);
  m_isNeedSave[kUpperArch] = m_isNeedSave[kLowerArch] = true;
  if (manager && manager->IsOpenFunctionBlcok(FB_TOOTH_NUMBER)) {
    manager->CloseFunctionBlock(FB_TOOTH_NUMBER);
    manager->OpenFunctionBlcok(FB_TOOTH_NUMBER);
  }

  bool written = true;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    if (m_plans[jaw]->GetStepNum() <= 0 || !m_isNeedSave[jaw]) continue;
    if (SaveTreatment(jaw, std::string(), true, true))
      m_isNeedSave[jaw] = false;
    else
      written = false;
  }
  if (manager && !gumWasOpen && manager->IsOpenFunctionBlcok(FB_GINGIVA)) manager->CloseFunctionBlock(FB_GINGIVA);
  upperStageCount = m_plans[kUpperArch]->GetStepNum();
  lowerStageCount = m_plans[kLowerArch]->GetStepNum();
  if (!written) LOG_WARNING("the submission of the plan is incomplete");
  return written;
}

void TreatmentPlanFB::GetTreatmentFilesList(const std::string& planName, std::vector<std::string>& paths) {
  const auto entry = m_treatmentNameTable.find(planName);
  const std::string folder = TreatmentFolder();
  if (entry == m_treatmentNameTable.end() || folder.empty() || !TreatmentPlanObject::IsPlanBaseName(entry->second))
    return;
  const std::string stem = entry->second;
  ListFiles(
      folder,
      [&stem](const std::string& name) {
        return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
               (name[stem.size()] == '_' || name[stem.size()] == '.') && name.find("commit") == std::string::npos;
      },
      paths);
}

void TreatmentPlanFB::GetTreatmentGumFilesList(const std::string& planName, std::vector<std::string>& paths) {
  const auto entry = m_treatmentNameTable.find(planName);
  const std::string folder = TreatmentFolder();
  if (entry == m_treatmentNameTable.end() || folder.empty() || !TreatmentPlanObject::IsPlanBaseName(entry->second))
    return;
  ListFiles(
      folder + entry->second + "/", [](const std::string& name) { return fs::u8path(name).extension() == ".ctm"; },
      paths);
}

/*
 * Runs the treatment plans of a case, one plan object per jaw, and the table that maps the names
 * shown to the user to file stems. Loading looks up the stem, closes the jaw's open plan, reads
 * the file and generates the stages; saving and closing are steered by the m_isNeedSave flags.
 * WirePlans hands the plan objects the current case and neighbouring blocks before they work.
 * Attachments that belong to no plan have their own file, read on opening after the plans are
 * reset and written on closing after the plans are closed.
 */
#include "plan/TreatmentPlanFB.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "anatomy/SproutHatObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttachmentRecordStream.h"
#include "attachment/SetIprFB.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "movement/MoveArchFB.h"
#include "plan/AutoTreatmentPlanGenerator.h"
#include "plan/PlanCaseFolder.h"
#include "plan/PlanNameTable.h"
#include "plan/TreatmentPlanObject.h"

namespace fs = std::filesystem;

namespace {

// Null without a manager or when the block is of another class; callers test the result before
// use.
template <class Block>
Block* BlockOf(FunctionBlockManager* manager, FunctionBlockType type) {
  return manager ? dynamic_cast<Block*>(manager->GetFunctionBlock(type)) : nullptr;
}

// A file of the plan with this stem: the stem, then "_" or "." (so that
// "treatmentplan1" is not a file of "treatmentplan10").
bool IsFileOfStem(const std::string& name, const std::string& stem) {
  // The size test comes first because it keeps name[stem.size()] inside the name.
  return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
         (name[stem.size()] == '_' || name[stem.size()] == '.');
}

// Case-blind, with runs of digits compared by their value.
bool NumberedNameLess(const QString& a, const QString& b) {
  // Two positions, because digit runs of different length move the names on by different amounts:
  // "a07" and "a7" are level again after 3 and 2 characters.
  int i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      // Whole runs are compared: in "plan9" and "plan10" they are "9" and "10", of sizes 1 and 2,
      // so "plan9" comes first. Character by character '1' would sort before '9'.
      int ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // Leading zeros aside, the longer run is the larger number.
      QStringRef x = a.midRef(i, ei - i), y = b.midRef(j, ej - j);
      while (x.size() > 1 && x[0] == '0') x = x.mid(1);
      while (y.size() > 1 && y[0] == '0') y = y.mid(1);
      if (x.size() != y.size()) return x.size() < y.size();
      // For runs of equal length the order of the text is the order of the numbers. Nothing is
      // converted, so a very long run cannot overflow.
      if (const int c = x.compare(y); c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    const QChar x = a[i].toLower(), y = b[j].toLower();
    if (x != y) return x < y;
    ++i;
    ++j;
  }
  // Here at least one name is used up, and the one with less left comes first. Names that match to
  // the end give false both ways, as std::sort requires of equal elements.
  return a.size() - i < b.size() - j;
}

constexpr const char* kAttachmentsWithoutPlan = "UserDataInfo/AttachmentsWithoutPlan.dat";

}  // namespace

TreatmentPlanFB::TreatmentPlanFB() {
  m_type = FB_TREATMENT_PLAN;
  m_plans[kUpperArch] = std::make_unique<TreatmentPlanObject>(kUpperArch);
  m_plans[kLowerArch] = std::make_unique<TreatmentPlanObject>(kLowerArch);
}

TreatmentPlanFB::~TreatmentPlanFB() = default;

// Null when IsJaw refuses the value, which is tested before it indexes m_plans.
TreatmentPlanObject* TreatmentPlanFB::GetTreatmentPlanObject(ArchType arch) {
  return IsJaw(arch) ? m_plans[arch].get() : nullptr;
}

bool TreatmentPlanFB::IsToothInLastNode(ArchType arch, ToothID tooth) {
  TreatmentPlanObject* plan = GetTreatmentPlanObject(arch);
  return plan && plan->IsToothInLastNode(tooth);
}

std::map<int, vtkSmartPointer<vtkTransform>> TreatmentPlanFB::GetToothStepTransforms(ArchType arch, ToothID tooth) {
  TreatmentPlanObject* plan = GetTreatmentPlanObject(arch);
  return plan ? plan->GetToothStepTransforms(tooth) : std::map<int, vtkSmartPointer<vtkTransform>>();
}

// Fetches the pointers anew on each call, so the plans do not go on with a mouth or block from an
// earlier state. What is not there is handed over as null.
void TreatmentPlanFB::WirePlans() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT);
  auto* moveArch = BlockOf<MoveArchFB>(m_functionBlockManager, FB_MOVE_ARCH);
  auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR);
  for (auto& plan : m_plans) {
    plan->SetData(m_molvraData, mouth);
    plan->SetAttachmentFB(attachments);
    plan->SetMoveArchFB(moveArch);
    plan->SetIprFB(ipr);
    plan->SetFunctionBlockManager(m_functionBlockManager);
    if (m_molvraData) plan->SetLanguageType(m_molvraData->GetLanguageType());
  }
}

void TreatmentPlanFB::OnFBOpen() {
  if (auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT)) attachments->Initialized();
  // Before the reset, so that the plans reset themselves with the pointers of the case now open.
  WirePlans();
  for (auto& plan : m_plans) {
    plan->ResetPlan();
    if (m_molvraData) plan->SetArchVisible(m_molvraData->GetVisibleArch());
  }
  // The reset is not an edit: with the flags off, closing an untouched case writes no plan.
  m_isNeedSave[kUpperArch] = m_isNeedSave[kLowerArch] = false;
  m_editState = -1;
  // After the plans' reset, which takes the jaws' live attachments off.
  LoadAttachmentsWithoutPlan();
}

void TreatmentPlanFB::OnFBClose() {
  std::error_code ec;
  const std::string folder = TreatmentFolder();
  bool hasFiles = false;
  if (!folder.empty())
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) hasFiles = true;
  // A jaw written here has its flag cleared, so CloseTreatmentPlane does not write it a second
  // time; a jaw whose write failed keeps the flag and is tried again there.
  if (hasFiles) SaveTreatmentFile();
  CloseTreatmentPlane();
  // With the plans closed, what is left on the teeth belongs to no plan.
  SaveAttachmentsWithoutPlan();
  // The pontics leave with the plan but come back with the next one.
  if (m_isShowPonticTeeth) {
    SetIsShowPonticTeeth(false);
    m_isShowPonticTeeth = true;
  }
  Render();
}

void TreatmentPlanFB::OnFBExit() {
  m_treatmentNameTable.clear();
  m_treatmentList.clear();
  m_treatmentCount = 0;
  m_currentTreatmentName.clear();
}

void TreatmentPlanFB::OnArchVisible(const ArchType& arch) {
  if (!GetIsFBOpened()) return;
  for (auto& plan : m_plans) plan->SetArchVisible(arch);
  Render();
}

std::string TreatmentPlanFB::TreatmentFolder() const {
  // The name ends with a slash and the callers append file names directly. They take an empty
  // result as "no case folder".
  return PlanCaseFile(m_molvraData ? m_molvraData->GetMouthObject() : nullptr, "UserDataInfo/Treatment/");
}

std::string TreatmentPlanFB::AttachmentsWithoutPlanFile() const {
  return PlanCaseFile(m_molvraData ? m_molvraData->GetMouthObject() : nullptr, kAttachmentsWithoutPlan);
}

void TreatmentPlanFB::LoadAttachmentsWithoutPlan() {
  // This flag is the permission for the next close to write or remove the file. It ends up true
  // when the case has teeth and the file is absent or was read whole, and false when the file
  // could not be read.
  m_holdsAttachmentsWithoutPlan = false;
  auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!attachments || !mouth) return;
  const std::vector<ToothID> teeth = GetToothIDsOfArch(kBothArch);
  // Without teeth nothing can carry the attachments. The flag stays false, or the close would find
  // no attachments and delete the file.
  if (std::none_of(teeth.begin(), teeth.end(), [mouth](ToothID id) { return mouth->GetToothObject(id) != nullptr; }))
    return;
  m_holdsAttachmentsWithoutPlan = true;
  const std::string path = AttachmentsWithoutPlanFile();
  std::error_code ec;
  // symlink_status does not follow links, so a link under this name counts as no file.
  if (path.empty() || !fs::is_regular_file(fs::symlink_status(path, ec))) return;
  const std::uintmax_t size = fs::file_size(path, ec);
  // Tested before the buffer is sized, so an oversized file is refused without taking the memory
  // for it.
  bool read = !ec && size <= TreatmentPlanObject::kMaxPlanFileBytes;
  std::string bytes;
  if (read) {
    bytes.resize(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    read = static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
  }
  // All or nothing: a part of the file's attachments would be written back
  // alone at the next close, and the rest lost.
  bool whole = false;
  if (read) {
    // A first pass that only checks the bytes; the attachments are placed by a second pass over a
    // fresh stream.
    std::istringstream check(bytes);
    ReadAttachmentStream(check, false, &whole);
  }
  if (whole) {
    std::istringstream stream(bytes);
    attachments->ReadAttachmentRecords(stream);
    return;
  }
  // Kept as it is, for a later build or a look by hand: this opening does
  // not write over it.
  m_holdsAttachmentsWithoutPlan = false;
  LOG_ERR("the attachments without a plan are not read: ", path, " is unreadable, damaged or too large");
  const bool english = m_molvraData->GetLanguageType() == 1;
  std::string message[2] = {english ? "note" : "提示", ""};
  message[1] = english ? "The attachments without a plan (" + std::string(kAttachmentsWithoutPlan) +
                             ") cannot be read: the case opens without them and the file is kept as it is. "
                             "Attachments placed on a jaw without a plan are not kept while that file is there."
                       : "不属于任何方案的附件文件（" + std::string(kAttachmentsWithoutPlan) +
                             "）无法读取：病例打开时不含这些附件，该文件保持原样。"
                             "该文件存在期间，放在没有方案的牙颌上的附件不会被保存。";
  NotifyObserver(SC_SHOW_MESSAGE_BOX, message);
}

void TreatmentPlanFB::SaveAttachmentsWithoutPlan() {
  if (!m_holdsAttachmentsWithoutPlan) return;
  // One load permits one save: a second close does nothing until the file has been loaded again.
  m_holdsAttachmentsWithoutPlan = false;
  auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT);
  if (!attachments) return;
  const std::string path = AttachmentsWithoutPlanFile();
  std::error_code ec;
  // No attachments left means that the file has to go, or the deleted ones would be back at the
  // next opening.
  if (attachments->GetWholeAttachmentsOnToothInfoMap().empty()) {
    if (!path.empty()) fs::remove(path, ec);
    return;
  }
  if (!PlanCaseFolderSet(m_molvraData->GetMouthObject(), "file of the attachments without a plan")) return;
  fs::create_directories(fs::path(path).parent_path(), ec);
  SafeFileWriter writer(path);
  if (writer.IsOpen()) attachments->WriteAttachmentRecords(writer.Stream());
  // Commit is tried only on a writer that opened; either failure is logged and the closing goes
  // on.
  if (!writer.IsOpen() || !writer.Commit())
    LOG_ERR("the attachments without a plan were not written: ", writer.Error());
}

void TreatmentPlanFB::ShowCapsOfJaw(ArchType arch) {
  SproutHatObject* caps = m_molvraData ? m_molvraData->GetSproutHatObject() : nullptr;
  if (!caps) return;
  const ArchType visible = m_molvraData->GetVisibleArch();
  caps->SetSproutHatVisible(arch, visible == arch || visible == kBothArch);
}

void TreatmentPlanFB::ClearIprOfJaw(ArchType arch) {
  auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR);
  if (!ipr) return;
  ipr->SetSingleArchIPRValueDispActorShorOrHidden(arch, false);
  ipr->Clearm_IPRMapWithStep(arch);
}

void TreatmentPlanFB::ClearAllIprLabels() {
  if (auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR)) ipr->ClearWhenCloseTreatmentPlan();
}

// ---- opening and creating ----

bool TreatmentPlanFB::LoadTreatment(ArchType arch, std::string name, bool isLocal, bool saveBeforeClose) {
  QElapsedTimer timer;
  timer.start();
  const auto entry = m_treatmentNameTable.find(name);
  const std::string fileName = entry != m_treatmentNameTable.end() ? entry->second : std::string();
  if (!IsJaw(arch) || name.empty()) return false;
  WirePlans();
  TreatmentPlanObject* plan = m_plans[arch].get();
  // The closing comes before the test of the name and before the read, so after a false result the
  // plan that was open is closed all the same.
  if (plan->GetStepNum() > 0) CloseTreatment(arch, saveBeforeClose);
  if (entry == m_treatmentNameTable.end()) return false;
  // A failed read changes nothing: the jaw's live attachments stay.
  if (!plan->ReadTreatmentFromFile(plan->GenerateTreatmentFileName(fileName), true)) return false;
  plan->SetIsLocal(isLocal);
  // The name is in the table at this point, so its stem is reused and no entry is added.
  SetTreatmentName(arch, name);
  plan->GenerateStages();
  CalcTeethFinalMoveInfoForTreatment(arch);
  ShowCapsOfJaw(arch);
  LOG_NOTICE("archtype: ", arch, "  LoadTreatment time: ", timer.elapsed());
  return true;
}

void TreatmentPlanFB::LoadTreatmentPlane(std::string name) {
  LOG_INFO("LoadTreatmentPlane begin");
  // The open plans are closed first, written when changed: with their IPR
  // lists cleared before, a changed plan would be written without them.
  CloseTreatmentPlane();
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (mouth)
    for (ToothID id : GetToothIDsOfArch(kBothArch)) {
      // Puts the teeth back to the start before loading, so that a jaw for which no plan loads
      // does not keep the placement of the plan just closed.
      ToothObject* tooth = mouth->GetToothObject(id);
      if (!tooth || tooth->GetIsPullOut() || !tooth->GetCoordinateSystem()) continue;
      tooth->GetCoordinateSystem()->ResetTransform();
      tooth->GetCoordinateSystem()->UpdateTransform();
    }
  // A jaw whose plan does not load still had its teeth reset above, so their move is reported
  // here.
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (!LoadTreatment(arch, name, true, true) && m_functionBlockManager)
      m_functionBlockManager->OnTeethMove(GetToothIDsOfArch(arch));
  ShowLoadedPlans();
}

// Works like LoadTreatment, but the file name comes from the caller and not from the name table.
bool TreatmentPlanFB::LoadRemoteTreatment(ArchType arch, std::string name, std::string fileName, bool isLocal,
                                          bool saveBeforeClose) {
  if (!IsJaw(arch)) return false;
  WirePlans();
  TreatmentPlanObject* plan = m_plans[arch].get();
  if (plan->GetStepNum() > 0) CloseTreatment(arch, saveBeforeClose);
  // The name goes into a file path, so anything but a bare base name stops here, before the read.
  if (!TreatmentPlanObject::IsPlanBaseName(fileName)) {
    LOG_WARNING("a downloaded plan file name that is not a base name is refused");
    return false;
  }
  if (!plan->ReadTreatmentFromFile(fileName, true)) return false;
  plan->SetIsLocal(isLocal);
  // A name new to the table gets a fresh stem here, in memory only; the table file follows at the
  // next save.
  SetTreatmentName(arch, name);
  plan->GenerateStages();
  CalcTeethFinalMoveInfoForTreatment(arch);
  ShowCapsOfJaw(arch);
  return true;
}

// Loads rather than reports: both jaws are read from the given files, and plans that were open are
// closed without being written.
void TreatmentPlanFB::GetRemoteTreatmentInfo(std::string& name, std::string& upperFile, std::string& lowerFile) {
  LOG_INFO("LoadTreatmentPlane begin");
  LoadRemoteTreatment(kUpperArch, name, upperFile, false, false);
  LoadRemoteTreatment(kLowerArch, name, lowerFile, false, false);
  ShowLoadedPlans();
}

void TreatmentPlanFB::ShowLoadedPlans() {
  if (m_plans[kUpperArch]->HasAttachments() || m_plans[kLowerArch]->HasAttachments())
    if (auto* attachments = BlockOf<AttachmentFB>(m_functionBlockManager, FB_ATTACHMENT)) {
      attachments->SetUpArchState(true);
      attachments->SetDownArchState(true);
      attachments->SetAttachmentVisible(true);
      // After both jaws are switched on above, the plans are given the view again, so that the jaw
      // on view has the last word.
      for (auto& plan : m_plans)
        if (m_molvraData) plan->SetArchVisible(m_molvraData->GetVisibleArch());
    }
  LOG_INFO("LoadTreatmentPlane end");
  Render();
}

bool TreatmentPlanFB::CreateTreatment(ArchType arch) {
  WirePlans();
  if (arch == kUpperArch || arch == kBothArch) m_plans[kUpperArch]->GenerateStages();
  if (arch == kLowerArch || arch == kBothArch) m_plans[kLowerArch]->GenerateStages();
  return true;
}

// ---- names ----

void TreatmentPlanFB::SetTreatmentName(ArchType arch, std::string name) {
  if (name.empty() || !IsJaw(arch)) return;
  m_currentTreatmentName = name;
  auto entry = m_treatmentNameTable.find(name);
  if (entry == m_treatmentNameTable.end()) {
    // m_treatmentCount is just where the search starts. UpdateTreatmentList sets it to the number
    // of listed plans, which can point at a stem in use once a plan was deleted: with
    // treatmentplan0 and treatmentplan2 left it is 2, which is taken, so the new plan becomes
    // treatmentplan3 and the count goes on to 4.
    auto taken = [this](const std::string& candidate) {
      return std::any_of(m_treatmentNameTable.begin(), m_treatmentNameTable.end(),
                         [&](const auto& e) { return e.second == candidate; });
    };
    while (taken("treatmentplan" + std::to_string(m_treatmentCount))) ++m_treatmentCount;
    entry = m_treatmentNameTable.emplace(name, "treatmentplan" + std::to_string(m_treatmentCount)).first;
    ++m_treatmentCount;
  }
  // The plan object keeps the file stem; the name the user sees lives in the table.
  m_plans[arch]->SetTreatmentName(entry->second);
}

std::string TreatmentPlanFB::GetTreatmentName(ArchType arch) {
  return IsJaw(arch) ? m_plans[arch]->GetTreatmentName() : std::string();
}

// The table runs from name to stem, so this searches its values. The empty result for an unknown
// stem is what makes UpdateTreatmentList pass over a file.
std::string TreatmentPlanFB::GetTreatmentNameForUI(const std::string& fileName) const {
  for (const auto& [name, file] : m_treatmentNameTable)
    if (file == fileName) return name;
  return {};
}

void TreatmentPlanFB::GetTreatmentNameUIList(std::vector<std::string>& names) {
  LoadTreatmentNameToFileNameReferenceTable();
  for (const auto& entry : m_treatmentNameTable) names.push_back(entry.first);
}

bool TreatmentPlanFB::IsExistName(std::string name) const {
  return std::any_of(m_treatmentList.begin(), m_treatmentList.end(),
                     [&](const FileInfoToUI& info) { return info.name == name; });
}

bool TreatmentPlanFB::IsExistTreatmentPlan(std::string fileName, ArchType arch) {
  // The stem alone does not prove an open plan; the plan must have stages too.
  return IsJaw(arch) && m_plans[arch]->GetTreatmentName() == fileName && m_plans[arch]->GetStepNum() > 0;
}

bool TreatmentPlanFB::RenameTreatmentName(std::string oldName, std::string newName) {
  // The table is the authority on names in use; the plan list may be stale.
  if (IsExistName(newName) || m_treatmentNameTable.count(newName)) return false;
  const auto entry = m_treatmentNameTable.find(oldName);
  if (entry == m_treatmentNameTable.end()) return false;
  // Copied before the erase, which makes the iterator invalid. Only the name changes: the stem,
  // and with it the plan's files, stay as they are.
  const std::string fileName = entry->second;
  m_treatmentNameTable.erase(entry);
  m_treatmentNameTable[newName] = fileName;
  // A name the table file does not keep would be gone at the next list.
  if (!SaveTreatmentNameToFileNameReferenceTable()) {
    // The write failed, so the old entry is put back and memory agrees with the file again.
    m_treatmentNameTable.erase(newName);
    m_treatmentNameTable[oldName] = fileName;
    return false;
  }
  if (m_currentTreatmentName == oldName) m_currentTreatmentName = newName;
  for (FileInfoToUI& info : m_treatmentList)
    if (info.name == oldName) info.name = newName;
  return true;
}

void TreatmentPlanFB::LoadTreatmentNameToFileNameReferenceTable() {
  const std::string folder = TreatmentFolder();
  // Replaces the table in memory, so an entry that was not yet written to fileList.json is gone
  // after this call.
  m_treatmentNameTable = folder.empty() ? PlanNameTable::Table() : PlanNameTable::Load(folder + "fileList.json");
}

bool TreatmentPlanFB::SaveTreatmentNameToFileNameReferenceTable() {
  if (!PlanCaseFolderSet(m_molvraData ? m_molvraData->GetMouthObject() : nullptr, "plan name table")) return false;
  const std::string folder = TreatmentFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  return PlanNameTable::Save(folder + "fileList.json", m_treatmentNameTable);
}

void TreatmentPlanFB::UpdateTreatmentList(std::vector<FileInfoToUI>& list) {
  LoadTreatmentNameToFileNameReferenceTable();
  m_treatmentList.clear();
  const std::string folder = TreatmentFolder();
  if (!folder.empty()) {
    QDir dir(QString::fromStdString(folder));
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    // In the order the plans were made: "treatmentplan10" after "treatmentplan9".
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return NumberedNameLess(a.fileName(), b.fileName()); });
    for (const QFileInfo& file : files) {
      if (file.suffix() != "rtp") continue;
      const std::string name = file.fileName().toStdString();
      // The stem is what stands before the first '_': in "treatmentplan3_a.rtp" the cut is 14 and
      // the stem "treatmentplan3".
      const std::size_t cut = name.find('_');
      const std::string stem = cut == std::string::npos ? std::string() : name.substr(0, cut);
      // Not every file system records a creation time; the last change stands in for it then.
      const QDateTime created = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
      const std::string time = created.toString("yyyy/MM/dd hh:mm").toStdString();
      const std::string planName = GetTreatmentNameForUI(stem);
      // The files of both jaws share a stem, so the second one finds its plan already listed. The
      // time shown is that of the file that sorts first.
      if (planName.empty() || IsExistName(planName)) continue;
      m_treatmentList.push_back({planName, time});
    }
  }
  m_treatmentCount = static_cast<int>(m_treatmentList.size());
  list.insert(list.end(), m_treatmentList.begin(), m_treatmentList.end());
}

// ---- saving, closing, deleting ----

void TreatmentPlanFB::SetIsSaveTreatmentFile(ArchType arch, bool save) {
  if (IsJaw(arch)) m_isNeedSave[arch] = save;
}

bool TreatmentPlanFB::GetIsSaveTreatmentFile(ArchType arch) const { return IsJaw(arch) && m_isNeedSave[arch]; }

bool TreatmentPlanFB::SaveTreatment(ArchType arch, std::string fileName, bool submitA, bool submitB) {
  if (!IsJaw(arch)) return false;
  WirePlans();
  TreatmentPlanObject* plan = m_plans[arch].get();
  // Both jaws count, not just the one being written: with 12 stages above and 8 below, either file
  // is saved with 12.
  plan->SetMaxStepNum(std::max(m_plans[kUpperArch]->GetStepNum(), m_plans[kLowerArch]->GetStepNum()));
  const bool saved = plan->SaveTreatment(fileName, submitA, submitB);
  // Goes with the plan, because a plan file whose stem is not in the table is left out of the
  // list.
  SaveTreatmentNameToFileNameReferenceTable();
  return saved;
}

void TreatmentPlanFB::SaveTreatmentFile() {
  // A flag is cleared only after a successful write, so a jaw that failed is still due at the next
  // call.
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (m_plans[arch]->GetStepNum() > 0 && m_isNeedSave[arch] && SaveTreatment(arch, std::string(), false, false))
      m_isNeedSave[arch] = false;
}

void TreatmentPlanFB::CloseTreatment(ArchType arch, bool save) {
  if (!IsJaw(arch)) return;
  // Has to come first: the reset below empties the plan, and a plan written after its IPR lists
  // are cleared would lack them.
  if (save && m_isNeedSave[arch]) SaveTreatment(arch, std::string(), false, false);
  WirePlans();
  m_plans[arch]->SetIsLocal(true);
  m_plans[arch]->ResetPlan();
  ClearIprOfJaw(arch);
}

void TreatmentPlanFB::CloseTreatmentPlane() {
  if (m_plans[kUpperArch]->GetStepNum() > 0) CloseTreatment(kUpperArch, true);
  if (m_plans[kLowerArch]->GetStepNum() > 0) CloseTreatment(kLowerArch, true);
  ClearAllIprLabels();
}

// Takes the file stem, not the shown name, and removes one jaw's file. The table entry stays,
// unlike in DeleteTreatmentPlane.
void TreatmentPlanFB::DeleteTreatment(ArchType arch, std::string fileName) {
  const std::string folder = TreatmentFolder();
  if (!IsJaw(arch) || folder.empty() || !TreatmentPlanObject::IsPlanBaseName(fileName)) return;
  std::error_code ec;
  fs::remove(folder + m_plans[arch]->GenerateTreatmentFileName(fileName), ec);
  // A different plan that is open on the jaw is left alone.
  if (m_plans[arch]->GetTreatmentName() == fileName) {
    WirePlans();
    m_plans[arch]->ResetPlan();
  }
  m_depthInfoForSubmit.clear();
  Render();
}

void TreatmentPlanFB::DeleteTreatmentPlane(std::string name) {
  const auto entry = m_treatmentNameTable.find(name);
  if (entry == m_treatmentNameTable.end()) return;
  const std::string stem = entry->second;
  const std::string folder = TreatmentFolder();
  if (!folder.empty() && TreatmentPlanObject::IsPlanBaseName(stem)) {
    const bool open =
        m_plans[kUpperArch]->GetTreatmentName() == stem || m_plans[kLowerArch]->GetTreatmentName() == stem;
    std::error_code ec;
    // Collected first and removed after the walk, because the standard leaves open what a
    // directory iterator shows once entries vanish during it.
    std::vector<fs::path> doomed;
    for (const auto& file : fs::directory_iterator(folder, ec)) {
      const std::string fileName = file.path().filename().string();
      // Files with "commit" in their name outlive the plan, and links are not touched.
      if (!file.is_symlink(ec) && file.is_regular_file(ec) && IsFileOfStem(fileName, stem) &&
          fileName.find("commit") == std::string::npos)
        doomed.push_back(file.path());
    }
    for (const fs::path& path : doomed) fs::remove(path, ec);
    // A folder named after the stem goes with everything in it; a link of that name is left, since
    // symlink_status does not follow it.
    const fs::path gum = fs::path(folder) / stem;
    if (fs::is_directory(fs::symlink_status(gum, ec))) fs::remove_all(gum, ec);
    // Only the deleted plan's labels and lists go: another plan's would be
    // written without its IPR at its next save.
    if (open) {
      WirePlans();
      for (auto& plan : m_plans) plan->ResetPlan();
      ClearAllIprLabels();
    }
  }
  // Done even when there is no folder to clear, so the name disappears from the list in either
  // case.
  m_treatmentNameTable.erase(name);
  SaveTreatmentNameToFileNameReferenceTable();
  Render();
}

// ---- attachments of the plan ----

void TreatmentPlanFB::RecordAttaStep(ToothID tooth, bool byHand) {
  const ArchType arch = GetArchTypeOfTooth(tooth);
  // A tooth that belongs to neither jaw has no plan to record in.
  if (!IsJaw(arch)) return;
  WirePlans();
  m_plans[arch]->RecordAttaStep(tooth, byHand);
}

void TreatmentPlanFB::AutoUpdateTransform(AttachmentObject* attachment) {
  ToothObject* tooth = attachment ? attachment->GetToothObject() : nullptr;
  if (!tooth) return;
  WirePlans();
  // Tooth 16 still goes to the upper plan, tooth 17 to the lower one.
  m_plans[tooth->GetToothID() > 16 ? kLowerArch : kUpperArch]->AutoUpdateTransform(attachment);
}

void TreatmentPlanFB::SendDeleteAtta(AttachmentObject* attachment) {
  ToothObject* tooth = attachment ? attachment->GetToothObject() : nullptr;
  if (!tooth) return;
  const ArchType arch = GetArchTypeOfTooth(tooth->GetToothID());
  // Does nothing on a jaw without an open plan. With one, the plan is written straight after the
  // deletion, whatever m_isNeedSave says, and that flag is not changed.
  if (!IsJaw(arch) || m_plans[arch]->GetStepNum() <= 0) return;
  WirePlans();
  m_plans[arch]->DeleteAtta(attachment);
  SaveTreatment(arch, std::string(), false, false);
}

std::vector<int> TreatmentPlanFB::GetAttachmentInstallStep(ArchType arch, std::string planFileName) {
  if (!IsJaw(arch)) return {};
  WirePlans();
  return m_plans[arch]->GetAttachmentInstallStep(planFileName);
}

// ---- state ----

bool TreatmentPlanFB::GetTreatmentIsOpen(ArchType arch) const {
  // A plan counts as open once it has a stage; for both jaws one open plan is enough.
  if (arch == kBothArch) return m_plans[kUpperArch]->GetStepNum() > 0 || m_plans[kLowerArch]->GetStepNum() > 0;
  return IsJaw(arch) && m_plans[arch]->GetStepNum() > 0;
}

bool TreatmentPlanFB::GetTreatmentIsLocal(ArchType arch) const {
  return IsJaw(arch) && m_plans[arch]->GetTreatmentIsLocal();
}

int TreatmentPlanFB::GetCurrentStep(ArchType arch) const {
  // -1 stands for "no open plan", because 0 is a stage of its own.
  return IsJaw(arch) && m_plans[arch]->GetStepNum() > 0 ? m_plans[arch]->GetCurrentStep() : -1;
}

int TreatmentPlanFB::GetPlanStepNum(ArchType arch) const { return IsJaw(arch) ? m_plans[arch]->GetStepNum() : 0; }

int TreatmentPlanFB::GetStepNumFromUpArch() {
  int payload[2] = {0, m_plans[kUpperArch]->GetStepNum()};
  NotifyObserver(SC_ARCH_MOVE_INFO, payload);
  // Taken from the payload after the notification rather than from the plan again. The count of
  // the lower jaw is returned without notifying anyone.
  return payload[1];
}

int TreatmentPlanFB::GetStepNumFromDownArch() const { return m_plans[kLowerArch]->GetStepNum(); }

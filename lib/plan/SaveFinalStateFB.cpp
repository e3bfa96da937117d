/*
 * Keeps named tooth placements in a fixed row of slots and mirrors them in one file of the case.
 * Opening clears the slots and fills them from that file. Recording, deleting and renaming change
 * the slots first and then rewrite the whole file; a snapshot undoes the change when the write
 * fails. The file holds just the used slots, so reading it back packs the states into the lowest
 * slots. Restoring applies a state to the selected teeth or, without a selection, to the jaw or
 * jaws on view, and then reports the moved teeth to the other function blocks.
 */
#include "plan/SaveFinalStateFB.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "anatomy/PonticTeethObject.h"
#include "arch/DentalArchFB.h"
#include "attachment/SetIprFB.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "plan/PlanCaseFolder.h"
#include "movement/CollisionObject.h"
#include "movement/MoveArchFB.h"
#include "movement/MoveToothFB.h"
#include "movement/TeethCollsionFB.h"

namespace {

// Null without a manager and also when the block under that type is of another class, so callers
// must test the result.
template <class Block>
Block* BlockOf(FunctionBlockManager* manager, FunctionBlockType type) {
  return manager ? dynamic_cast<Block*>(manager->GetFunctionBlock(type)) : nullptr;
}

template <typename T>
bool Get(std::istream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof(T)));
}

template <typename T>
void Put(std::ostream& out, T value) {
  // Raw bytes in the machine's own byte order; the callers name int32_t so that the width of the
  // field in the file is fixed.
  out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

SaveFinalStateFB::SaveFinalStateFB() {
  m_type = FB_SAVE_FINAL_STATE;
  // Every slot gets its object here and keeps it for the life of the block. The other methods
  // therefore use the slots without a null test, and m_slotUsed tells whether one holds a state.
  for (auto& state : m_states) state = std::make_unique<FinalStateObject>();
}

SaveFinalStateFB::~SaveFinalStateFB() = default;

void SaveFinalStateFB::OnFBOpen() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  // Emptied before the read, because a damaged file leaves the slots as they are: the states of
  // the case opened before would otherwise stay in the new one.
  for (int i = 0; i < kMaxStates; ++i) {
    m_slotUsed[i] = false;
    m_states[i]->SetMouthObject(mouth);
    m_states[i]->Clear();
  }
  m_stateCount = 0;
  ReadDataFromFile();
}

void SaveFinalStateFB::OnFBClose() {}

std::string SaveFinalStateFB::GetStateFilePath() const {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth || mouth->GetPatientPath(true).empty()) return "";
  return mouth->GetPatientPath(true) + kStateFile;
}

SaveFinalStateFB::Slots SaveFinalStateFB::Snapshot() const {
  Slots slots;
  slots.fileVersion = m_fileVersion;
  slots.stateCount = m_stateCount;
  slots.used = m_slotUsed;
  // One copy per slot, used or not, since Restore indexes this list up to kMaxStates.
  for (const auto& state : m_states) slots.states.push_back(*state);
  return slots;
}

void SaveFinalStateFB::Restore(const Slots& slots) {
  m_fileVersion = slots.fileVersion;
  m_stateCount = slots.stateCount;
  m_slotUsed = slots.used;
  // Assigns into the existing objects instead of replacing them, so pointers from
  // GetEnvironmentModel stay valid.
  for (int i = 0; i < kMaxStates; ++i) *m_states[i] = slots.states[i];
}

bool SaveFinalStateFB::RecordCurrentState(const std::string& name) {
  // The lowest free slot is taken: with 0, 1 and 3 in use the search stops at 2, and with all in
  // use it ends at kMaxStates.
  int slot = 0;
  while (slot < kMaxStates && m_slotUsed[slot]) ++slot;
  if (slot == kMaxStates) return false;
  // The name field keeps 499 bytes and its terminating zero.
  if (name.size() >= FinalStateRecord::kNameField) return false;
  if (m_stateCount != 0)
    for (const auto& state : m_states)
      if (state->GetName() == name) return false;

  const Slots before = Snapshot();
  m_states[slot]->Record(name);
  // Flag and count are set before the write: the file's header takes m_stateCount and its body the
  // flagged slots, so the two have to agree.
  m_slotUsed[slot] = true;
  ++m_stateCount;
  if (!SaveDataToFile()) {
    Restore(before);
    return false;
  }
  // Reading back can move states. With only slot 2 in use, the new state goes to slot 0, the file
  // lists slot 0 and then slot 2, and after this call they sit in slots 0 and 1. A slot index must
  // not be kept across a recording.
  ReadDataFromFile();
  return true;
}

void SaveFinalStateFB::RecoveryStateData(const std::string& name) {
  LOG_NOTICE("SaveFinalStateFB::RecoveryStateData: ", name);
  auto* move = BlockOf<MoveToothFB>(m_functionBlockManager, FB_MOVE_TOOTH);
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  for (int i = 0; i < kMaxStates; ++i) {
    if (!m_slotUsed[i]) continue;
    LOG_NOTICE("index: ", i, "; name", m_states[i]->GetName());
    // A mouth can only come from a non-null m_molvraData, so this test also covers the uses of
    // m_molvraData below.
    if (m_states[i]->GetName() != name || !mouth) continue;
    FinalStateObject* state = m_states[i].get();
    std::vector<ToothID> teeth = SelectedTeeth();
    if (teeth.empty()) {
      const ArchType visible = m_molvraData->GetVisibleArch();
      auto hidePontics = [this](ArchType jaw) {
        if (PonticTeethObject* pontics = m_molvraData->GetPonticTeethObject(jaw)) pontics->SetIsShowPonticTeeth(false);
      };
      if (visible == kBothArch) {
        hidePontics(kUpperArch);
        hidePontics(kLowerArch);
        if (move) {
          move->SetToothMovedFlag(kUpperArch, true);
          move->SetToothMovedFlag(kLowerArch, true);
        }
        // Jaw 0 is reported here because teeth then takes the result of jaw 1, which the common
        // call below reports.
        if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(state->RestoreJaw(0));
        teeth = state->RestoreJaw(1);
      } else if (visible == kUpperArch || visible == kLowerArch) {
        hidePontics(visible);
        if (move) move->SetToothMovedFlag(visible, true);
        teeth = state->RestoreJaw(visible);
      } else {
        continue;  // no jaw on view
      }
    } else {
      if (move) move->SetToothMovedFlag(GetArchTypeOfTooth(teeth.front()), true);
      for (ToothID id : teeth)
        if (ToothObject* tooth = mouth->GetToothObject(id)) state->RestoreTooth(tooth);
      if (move) move->UpdateAxisTransform();
    }
    if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(teeth);
    Render();
    mouth->PushMovementInfo();
  }
  Render();
}

// Empty without a move block, for an empty group and without a selected tooth; both callers read
// that as "the jaws on view". In group mode the selected tooth is not consulted.
std::vector<ToothID> SaveFinalStateFB::SelectedTeeth() const {
  auto* move = BlockOf<MoveToothFB>(m_functionBlockManager, FB_MOVE_TOOTH);
  if (!move) return {};
  if (move->GetIsGroupMove()) return move->GetGroupMoveIds();
  if (ToothObject* selected = move->GetSelectedTooth()) return {selected->GetToothID()};
  return {};
}

void SaveFinalStateFB::RecoveryInitialEnvironmentState() {
  MouthObject* mouth = m_molvraData ? m_molvraData->GetMouthObject() : nullptr;
  if (!mouth) return;
  const ArchType visible = m_molvraData->GetVisibleArch();
  // The view's jaw is handed to jaw-wide calls below, so a view without a jaw ends here before a
  // tooth is touched.
  if (visible != kUpperArch && visible != kLowerArch && visible != kBothArch) return;
  auto* move = BlockOf<MoveToothFB>(m_functionBlockManager, FB_MOVE_TOOTH);

  std::vector<ToothID> teeth = SelectedTeeth();
  if (teeth.empty()) {
    teeth = GetToothIDsOfArch(visible);
    auto* collision = BlockOf<TeethCollsionFB>(m_functionBlockManager, FB_TEETH_COLLISION);
    if (collision && collision->GetIsFBOpened() && collision->GetCollsionCalculateObject())
      collision->GetCollsionCalculateObject()->ResetCollision();
  }
  // Only teeth that were really reset go in, so absent and extracted ones are not reported as
  // moved.
  std::vector<ToothID> reset;
  for (ToothID id : teeth) {
    ToothObject* tooth = mouth->GetToothObject(id);
    if (!tooth || tooth->GetIsPullOut() || !tooth->GetCoordinateSystem()) continue;
    tooth->GetCoordinateSystem()->ResetTransform();
    tooth->GetCoordinateSystem()->UpdateTransform();
    reset.push_back(id);
  }
  auto* ipr = BlockOf<SetIprFB>(m_functionBlockManager, FB_SET_IPR);
  if (ipr && ipr->GetIsFBOpened()) ipr->OnResponseRecoverToInitState();
  if (auto* arch = BlockOf<MoveArchFB>(m_functionBlockManager, FB_MOVE_ARCH)) arch->ResetOriginalStatus(visible);
  if (m_functionBlockManager) m_functionBlockManager->OnTeethMove(reset);
  if (move) {
    move->SetToothMovedFlag(visible, false);
    if (move->GetSelectedTooth()) move->UpdateAxisTransform();
  }
  if (auto* dentalArch = BlockOf<DentalArchFB>(m_functionBlockManager, FB_DENTAL_ARCH))
    dentalArch->RecoveryInitialEnvironmentState();
  mouth->PushMovementInfo();
  mouth->SaveEnvironmentStateBeforeClose();
  Render();
}

// Leaves a gap in the slots, which the next recording fills; the other states keep their index
// until then. The file is rewritten even when no name matched, so true means that the write
// succeeded, not that a state was removed.
bool SaveFinalStateFB::DeleteStateData(const std::string& name) {
  const Slots before = Snapshot();
  for (int i = 0; i < kMaxStates; ++i) {
    if (!m_slotUsed[i] || m_states[i]->GetName() != name) continue;
    m_slotUsed[i] = false;
    m_states[i]->SetName("");
    --m_stateCount;
  }
  if (SaveDataToFile()) return true;
  Restore(before);
  return false;
}

bool SaveFinalStateFB::RenameStateData(const std::string& oldName, const std::string& newName) {
  if (newName.size() >= FinalStateRecord::kNameField) return false;
  for (int i = 0; i < kMaxStates; ++i) {
    if (m_states[i]->GetName() != oldName) continue;
    // Both paths below return, so at most one slot is renamed. An unknown old name falls out of
    // the loop to false without a write.
    const Slots before = Snapshot();
    m_states[i]->SetName(newName);
    if (SaveDataToFile()) return true;
    Restore(before);
    return false;
  }
  return false;
}

void SaveFinalStateFB::UpdateFinalStateList(std::vector<std::string>& names) const {
  for (int i = 0; i < kMaxStates; ++i)
    if (m_slotUsed[i]) names.push_back(m_states[i]->GetName());
  LOG_NOTICE("UpdateFinalStateList: ", names.size());
}

FinalStateObject* SaveFinalStateFB::GetEnvironmentModel(int index) const {
  return index >= 0 && index < kMaxStates ? m_states[index].get() : nullptr;
}

void SaveFinalStateFB::SaveCurStateDataToSTL(const std::string& /*name*/) {}

// Layout: int32 version, int32 count, then the records of the used slots in slot order.
// m_fileVersion changes only after the commit, so a failed write leaves the members alone.
bool SaveFinalStateFB::SaveDataToFile() {
  if (!PlanCaseFolderSet(m_molvraData ? m_molvraData->GetMouthObject() : nullptr, "file of the saved target positions"))
    return false;
  const std::string path = GetStateFilePath();
  std::error_code ec;
  // An error here is not looked at; a folder that could not be made shows when the writer fails to
  // open.
  std::filesystem::create_directories(std::filesystem::u8path(path).parent_path(), ec);
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return false;
  std::ostream& out = writer.Stream();
  Put<int32_t>(out, 1);
  Put<int32_t>(out, m_stateCount);
  for (int i = 0; i < kMaxStates; ++i)
    if (m_slotUsed[i]) m_states[i]->WriteToStream(out);
  if (!writer.Commit()) return false;
  m_fileVersion = 1;
  return true;
}

bool SaveFinalStateFB::ReadDataFromFile() {
  const std::string path = GetStateFilePath();
  LOG_NOTICE("SaveFinalStateFB::ReadDataFromFile: ", path);
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (path.empty() || !in) {
    // No file: the case has no saved targets.
    m_slotUsed.fill(false);
    m_stateCount = 0;
    return true;
  }
  return ReadFromStream(in);
}

bool SaveFinalStateFB::ReadFromStream(std::istream& in) {
  // The file is parsed into these copies, so one that breaks off halfway has not touched a slot.
  std::array<FinalStateRecord, kMaxStates> records;
  for (int i = 0; i < kMaxStates; ++i) records[i] = m_states[i]->GetRecord();
  int version = 0, count = 0;
  if (!FinalStateFile::ReadStates(in, version, count, records)) {
    LOG_WARNING("SaveFinalStateFB: the state file is damaged; the states are kept");
    return false;
  }
  m_fileVersion = version;
  m_stateCount = count;
  // Cleared first, or a file with fewer states than before would leave old flags set beyond its
  // count. The loop relies on ReadStates giving a count of at most kMaxStates.
  m_slotUsed.fill(false);
  for (int i = 0; i < count; ++i) {
    m_states[i]->SetRecord(records[i], version);
    m_slotUsed[i] = true;
    std::cout << "name:" << m_states[i]->GetName() << std::endl;
  }
  return true;
}

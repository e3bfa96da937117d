#pragma once

#include <array>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"
#include "plan/FinalStateObject.h"

// Keeps up to 50 named target states of the open case in
// "UserDataInfo/CmvEnvironmentStateSave.dat" and puts one back on the visible
// jaw(s) or on the selected teeth; also returns the teeth to their scanned
// placement.
class MOLVRALIB_API SaveFinalStateFB : public AbstractFunctionBlock {
 public:
  static constexpr int kMaxStates = FinalStateFile::kMaxStates;
  static constexpr const char* kStateFile = "UserDataInfo/CmvEnvironmentStateSave.dat";

  SaveFinalStateFB();
  ~SaveFinalStateFB() override;

  void OnFBOpen() override;
  void OnFBClose() override;

  // Records the current placement under a new name; false when nothing was
  // stored: 50 states, a name in use (or empty, once a state exists), a name
  // longer than the file's field, or a failed write (the slots stay as they were).
  bool RecordCurrentState(const std::string& name);
  void RecoveryStateData(const std::string& name);
  // Puts the teeth back where the case started.
  virtual void RecoveryInitialEnvironmentState();
  // False when the file could not be written; the slots stay as they were.
  bool DeleteStateData(const std::string& name);
  bool RenameStateData(const std::string& oldName, const std::string& newName);
  // Appends the used slots' names, in slot order.
  void UpdateFinalStateList(std::vector<std::string>& names) const;
  // Slot 0 to 49, used or not; null outside.
  FinalStateObject* GetEnvironmentModel(int index) const;
  void SaveCurStateDataToSTL(const std::string& name);

  bool SaveDataToFile();
  // False when the file exists but is damaged; the states then stay as they
  // were. A missing file means no states.
  bool ReadDataFromFile();
  // Parses a whole state file; only when all of it reads are the slots replaced.
  bool ReadFromStream(std::istream& in);

  int GetStateCount() const { return m_stateCount; }
  int GetFileVersion() const { return m_fileVersion; }
  // UTF-8; empty without a case.
  std::string GetStateFilePath() const;

 private:
  struct Slots {
    int fileVersion = 0;
    int stateCount = 0;
    std::array<bool, FinalStateFile::kMaxStates> used{};
    std::vector<FinalStateObject> states;
  };
  Slots Snapshot() const;
  void Restore(const Slots& slots);
  // The teeth the user picked: the group, else the selected tooth.
  std::vector<ToothID> SelectedTeeth() const;

  int m_fileVersion = 0;
  int m_stateCount = 0;
  std::array<bool, FinalStateFile::kMaxStates> m_slotUsed{};
  std::array<std::unique_ptr<FinalStateObject>, FinalStateFile::kMaxStates> m_states;
};

MOLVRA_REGISTER_FUNCTION_BLOCK(SaveFinalStateFB)

// Saved target states on a synthetic case in a temporary folder: the file
// they live in, what a damaged file leaves, and what applying one puts back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "movement/MoveArchFB.h"
#include "movement/MoveToothFB.h"
#include "plan/SaveFinalStateFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticMovementCase.h"

using namespace molvra::test;

namespace {

// Stands in for the blocks that follow tooth moves.
class MoveWatcher : public AbstractFunctionBlock {
 public:
  // The type under which the manager knows this block, so SetUp's opening of FB_GRID opens the
  // watcher itself.
  MoveWatcher() { m_type = FB_GRID; }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  // One entry per notification, so a test can check how many moves were announced as well as which
  // teeth each one named.
  void OnTeethMove(const std::vector<ToothID>& teeth) override { moves.push_back(teeth); }
  std::vector<std::vector<ToothID>> moves;
};

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The eight bytes in front of the records: the version at offset 0 and the count of states at
// offset 4, both in the machine's own byte order.
std::string Header(int32_t version, int32_t count) {
  std::string bytes(8, '\0');
  std::memcpy(&bytes[0], &version, 4);
  std::memcpy(&bytes[4], &count, 4);
  return bytes;
}

class SavedStatesTest : public ::testing::Test {
 protected:
  // The case is built before any block is registered, and the blocks are registered before they
  // are opened. The state block opens last, when the teeth are already shown.
  void SetUp() override {
    MovementCaseOptions options;
    options.toothResolution = 2;
    BuildMovementCase(m_scene.data, m_scene.folder, "case_states", options);
    m_states = m_scene.Register(new SaveFinalStateFB);
    m_move = m_scene.Register(new MoveToothFB);
    m_watcher = m_scene.Register(new MoveWatcher);
    m_scene.Register(new MoveArchFB);
    m_scene.manager.SetOperateStep(16);
    m_scene.manager.OpenFunctionBlcok(FB_GRID);
    for (ToothID id = 1; id <= 32; ++id) m_scene.Show(Tooth(id));
    m_scene.manager.OpenFunctionBlcok(FB_SAVE_FINAL_STATE);
  }
  MouthObject* Mouth() { return m_scene.data.GetMouthObject(); }
  ToothObject* Tooth(ToothID id) { return Mouth()->GetToothObject(id); }
  std::string File() { return m_states->GetStateFilePath(); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    m_states->UpdateFinalStateList(names);
    return names;
  }
  // Adds to the x translation of the tooth's frame, so shifts accumulate: 1.0 and then 0.5 leave X
  // at 1.5. The matrix is edited as a copy and handed over through SetMatrix.
  void Shift(ToothID id, double mm) {
    CoordinateSystem* frame = Tooth(id)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + mm);
    frame->SetMatrix(m);
  }
  double X(ToothID id) { return Tooth(id)->GetCoordinateSystem()->GetMatrix()->GetElement(0, 3); }
  vtkTransform* Jaw(ArchType jaw) { return Mouth()->GetArchObject(jaw)->GetArchTransform(); }
  // Element (1, 3) is the y translation, the axis along which the tests move the jaws.
  double JawY(ArchType jaw) {
    Jaw(jaw)->Update();
    return Jaw(jaw)->GetMatrix()->GetElement(1, 3);
  }
  // Everything the slots hold, for comparing before and after a read.
  std::string SlotsDump() {
    // With three states in use this writes the count, slots 0 to 3 and the names, so a changed
    // slot, count or name shows up as a different string.
    std::ostringstream out;
    out << m_states->GetStateCount() << ':';
    // The used slots and the first free one: a read that failed half way must not have touched them.
    for (int i = 0; i <= static_cast<int>(Names().size()); ++i) m_states->GetEnvironmentModel(i)->WriteToStream(out);
    // The separator keeps lists apart that would otherwise join to the same text, such as "A",
    // "BC" and "AB", "C".
    for (const std::string& name : Names()) out << name << ';';
    return out.str();
  }

  BlockScene m_scene{"saved-states"};
  SaveFinalStateFB* m_states = nullptr;
  MoveToothFB* m_move = nullptr;
  MoveWatcher* m_watcher = nullptr;
};

// Deleting B frees the middle slot and D takes it, so the order is A, D, C and not A, C, D.
TEST_F(SavedStatesTest, ADeletedSlotTakesTheNextStateAndTheFileHasTheRecordSize) {
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(m_states->RecordCurrentState(name));
  ASSERT_TRUE(m_states->DeleteStateData("B"));
  ASSERT_TRUE(m_states->RecordCurrentState("D"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "D", "C"}));

  // An empty mesh is written to memory to measure its block, so the expected record size follows
  // the mesh writer instead of a fixed number.
  std::ostringstream mesh;
  vtkNew<vtkPolyData> empty;
  CPolydataMethods::WritepdInToFile(mesh, empty, 0);
  // Each record holds 5160 bytes, then two mesh blocks, then 1972 bytes of further fields.
  const std::size_t record = 5160 + 2 * mesh.str().size() + 400 + 800 + 16 + 256 + 500;
  EXPECT_EQ(Bytes(File()).size(), 8 + 3 * record);

  // A new opening reads the same list back, in the file's order.
  m_scene.manager.CloseFunctionBlock(FB_SAVE_FINAL_STATE);
  m_scene.manager.OpenFunctionBlcok(FB_SAVE_FINAL_STATE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "D", "C"}));

  // Refused: a name in use, a name too long for its field.
  EXPECT_FALSE(m_states->RecordCurrentState("A"));
  // The boundary from both sides: 500 characters are refused and 499 accepted. The accepted state
  // lands at the back because the first three slots are taken.
  EXPECT_FALSE(m_states->RecordCurrentState(std::string(500, 'x')));
  EXPECT_TRUE(m_states->RecordCurrentState(std::string(499, 'x')));
  EXPECT_EQ(Names().back(), std::string(499, 'x'));
}

TEST_F(SavedStatesTest, FiftyStatesAreTheLimit) {
  // Each name has to be new, since a name in use is refused and would end the loop before the
  // limit is reached.
  for (int k = 0; k < 50; ++k) ASSERT_TRUE(m_states->RecordCurrentState("s" + std::to_string(k)));
  EXPECT_FALSE(m_states->RecordCurrentState("one more"));
  EXPECT_EQ(Names().size(), 50u);
}

TEST_F(SavedStatesTest, HeaderCountsOutsideZeroToFiftyGiveNoStateAndLeaveTheFile) {
  // No state has been recorded yet, and an output stream does not create missing folders.
  std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
  struct Row {
    int32_t count;
    bool read;
  };
  // Zero is a valid empty list, so its read succeeds; 51 is the first count above the limit.
  for (const Row& row : {Row{0, true}, Row{51, false}, Row{-1, false}, Row{INT_MAX, false}}) {
    WriteBytes(File(), Header(1, row.count));
    // Closing and opening again takes the path a user's opening takes. The direct read further
    // down then shows the result, and the last check that none of this rewrote the file.
    m_scene.manager.CloseFunctionBlock(FB_SAVE_FINAL_STATE);
    m_scene.manager.OpenFunctionBlcok(FB_SAVE_FINAL_STATE);
    EXPECT_TRUE(Names().empty()) << row.count;
    EXPECT_EQ(m_states->GetStateCount(), 0) << row.count;
    EXPECT_EQ(m_states->ReadDataFromFile(), row.read) << row.count;
    EXPECT_EQ(Bytes(File()), Header(1, row.count)) << row.count;
  }
}

TEST_F(SavedStatesTest, ADamagedFileLeavesTheStatesAsTheyWere) {
  Shift(3, 1.5);
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(m_states->RecordCurrentState(name));
  const std::string good = Bytes(File());
  const std::string before = SlotsDump();

  std::vector<std::string> damaged;
  // Every proper prefix, from the empty file to the one lacking only its last byte. The whole file
  // is left out because it would read correctly.
  for (std::size_t cut = 0; cut < good.size(); ++cut) damaged.push_back(good.substr(0, cut));
  // The fixed seed gives the same bytes on each run, so a failing index can be reproduced.
  std::mt19937 random(7);
  for (int k = 0; k < 200; ++k) {
    std::string bytes(random() % 4000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    damaged.push_back(bytes);
  }
  // A count of 4 is within the limit, but only three records follow, so the read runs out of data
  // in the fourth.
  for (int32_t count : {-1, INT_MAX, 4}) {
    std::string bytes = good;
    std::memcpy(&bytes[4], &count, 4);
    damaged.push_back(bytes);
  }
  // The first mesh block of the second record loses its magic.
  std::string mesh = good;
  const std::size_t record = (good.size() - 8) / 3;
  // Skips the header, the first record and the 5160 bytes before the second record's mesh. The
  // first record is still intact, so this catches a reader that stores records before the whole
  // file has been read.
  mesh[8 + record + 5160] ^= 0x5a;
  damaged.push_back(mesh);
  // A matrix element that is no number.
  std::string nan = good;
  const double notANumber = std::nan("");
  // Overwrites eight bytes at offset 395, inside the first record. The file's length and count
  // stay right, so only a check of the value itself can refuse it.
  std::memcpy(&nan[8 + 129 * 3], &notANumber, 8);
  damaged.push_back(nan);

  for (std::size_t k = 0; k < damaged.size(); ++k) {
    std::istringstream in(damaged[k]);
    EXPECT_FALSE(m_states->ReadFromStream(in)) << k;
    // All rows are compared with the same dump, so the first one that alters a slot ends the test.
    ASSERT_EQ(SlotsDump(), before) << k;
  }
  // A damaged file on disk: the open keeps nothing it could not read either.
  WriteBytes(File(), damaged.back());
  EXPECT_FALSE(m_states->ReadDataFromFile());
  EXPECT_EQ(SlotsDump(), before);
}

TEST_F(SavedStatesTest, AStateOfTheUpperJawPutsBackItsTeethAndBothJaws) {
  m_scene.data.SetVisbleArch(kUpperArch);
  Shift(3, 1.0);
  Shift(20, 2.0);
  ASSERT_TRUE(m_states->RecordCurrentState("target"));
  // Both teeth move on after the recording: tooth 3 to 1.5 and tooth 20 to 2.5. Recovery brings
  // only tooth 3 back to its recorded 1.0.
  Shift(3, 0.5);
  Shift(20, 0.5);
  Jaw(kUpperArch)->Translate(0, 3, 0);
  Jaw(kLowerArch)->Translate(0, -3, 0);
  m_watcher->moves.clear();
  m_states->RecoveryStateData("target");
  EXPECT_NEAR(X(3), 1.0, 1e-12);
  EXPECT_NEAR(X(20), 2.5, 1e-12);  // the lower jaw is not on view
  EXPECT_NEAR(JawY(kUpperArch), 0, 1e-12);
  EXPECT_NEAR(JawY(kLowerArch), 0, 1e-12);
  ASSERT_EQ(m_watcher->moves.size(), 1u);
  EXPECT_EQ(m_watcher->moves[0].size(), 16u);
}

TEST_F(SavedStatesTest, WithOneToothSelectedOnlyThatToothAndTheJawsComeBack) {
  m_scene.manager.OpenFunctionBlcok(FB_MOVE_TOOTH);
  Shift(5, 1.0);
  Shift(6, 1.0);
  ASSERT_TRUE(m_states->RecordCurrentState("target"));
  Shift(5, 1.0);
  Shift(6, 1.0);
  Jaw(kLowerArch)->Translate(0, -2, 0);
  // The selection narrows what recovery touches: tooth 5 goes from 2.0 back to 1.0, while tooth 6
  // stays at 2.0.
  ASSERT_EQ(m_move->SelectSingleTooth(Tooth(5)->GetToothActor()), 5);
  m_watcher->moves.clear();
  m_states->RecoveryStateData("target");
  EXPECT_NEAR(X(5), 1.0, 1e-12);
  EXPECT_NEAR(X(6), 2.0, 1e-12);
  EXPECT_NEAR(JawY(kLowerArch), 0, 1e-12);
  EXPECT_EQ(m_watcher->moves, (std::vector<std::vector<ToothID>>{{5}}));
}

TEST_F(SavedStatesTest, APulledOutToothComesBackHiddenAndIsLeftOutOfTheMove) {
  m_scene.data.SetVisbleArch(kBothArch);
  Tooth(9)->SetIsPullOut(true);
  ASSERT_TRUE(m_states->RecordCurrentState("pulled"));
  // Flag and visibility are both set opposite to the recorded state, so the checks pass only if
  // recovery restores each of them.
  Tooth(9)->SetIsPullOut(false);
  Tooth(9)->GetToothActor()->VisibilityOn();
  m_watcher->moves.clear();
  m_states->RecoveryStateData("pulled");
  EXPECT_TRUE(Tooth(9)->GetIsPullOut());
  EXPECT_FALSE(Tooth(9)->GetToothActor()->GetVisibility());
  ASSERT_EQ(m_watcher->moves.size(), 2u);  // upper, then lower
  for (const auto& move : m_watcher->moves) EXPECT_EQ(std::count(move.begin(), move.end(), 9), 0);
  // 32 teeth less the pulled one.
  EXPECT_EQ(m_watcher->moves[0].size() + m_watcher->moves[1].size(), 31u);
}

TEST_F(SavedStatesTest, TheInitialStatePutsEveryToothThatIsNotPulledOutAtTheIdentity) {
  m_scene.data.SetVisbleArch(kBothArch);
  for (ToothID id : {2, 9, 18, 30}) Shift(id, 1.0);
  // Tooth 30 is pulled out after its shift, so it must keep its 1.0 while the other three return
  // to 0.
  Tooth(30)->SetIsPullOut(true);
  // The jaw block takes hold of the jaw transforms when it first opens.
  m_scene.manager.OpenFunctionBlcok(FB_MOVE_ARCH);
  m_scene.manager.CloseFunctionBlock(FB_MOVE_ARCH);
  Jaw(kUpperArch)->Translate(0, 3, 0);
  Jaw(kLowerArch)->Translate(0, -3, 0);
  m_watcher->moves.clear();
  m_states->RecoveryInitialEnvironmentState();
  for (ToothID id : {2, 9, 18}) EXPECT_NEAR(X(id), 0, 1e-12) << id;
  EXPECT_NEAR(X(30), 1.0, 1e-12);
  EXPECT_NEAR(JawY(kUpperArch), 0, 1e-12);
  EXPECT_NEAR(JawY(kLowerArch), 0, 1e-12);
  // Both jaws are announced in a single move here, whereas recovering a saved state with both on
  // view sends one per jaw.
  ASSERT_EQ(m_watcher->moves.size(), 1u);
  EXPECT_EQ(m_watcher->moves[0].size(), 31u);
}

TEST_F(SavedStatesTest, AFailedWriteIsReportedAndLeavesTheSlots) {
  ASSERT_TRUE(m_states->RecordCurrentState("A"));
  const std::string before = SlotsDump();
  // The state file's place taken by a folder: no file can be written there.
  std::filesystem::remove(File());
  // The file has to be removed first, because a folder cannot be created over an existing file.
  std::filesystem::create_directories(File());
  EXPECT_FALSE(m_states->RecordCurrentState("B"));
  EXPECT_EQ(SlotsDump(), before);
  // Deleting and renaming must also leave the slots as they were when the write fails, so memory
  // never shows a change the disk did not take.
  EXPECT_FALSE(m_states->DeleteStateData("A"));
  EXPECT_EQ(SlotsDump(), before);
  EXPECT_FALSE(m_states->RenameStateData("A", "Z"));
  EXPECT_EQ(SlotsDump(), before);
}

}  // namespace

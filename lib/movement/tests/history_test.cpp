/*
 * Exercises the undo and redo history of tooth poses: tests set coordinate systems, push snapshots
 * through the mouth object, step back and forth, and read the poses back from the teeth. Snapshots
 * draw their numbers from one counter for the whole process, so a global environment checks the
 * first numbers before any test can use them up. Later tests read the counter first and work with
 * offsets from it. What undo and redo log is caught by a temporary Qt message handler and compared
 * as text.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <filesystem>
#include <string>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothRedoUndoObject.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

// Qt information lines written while it lives.
class InfoLines {
 public:
  // Qt accepts a plain function pointer as handler, so the lambda cannot capture this and reaches
  // the list through the static pointer. One instance at a time can therefore collect lines.
  // Messages of other types are dropped while it is installed.
  InfoLines() {
    s_lines = &lines;
    m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtInfoMsg) s_lines->push_back(text.toStdString());
    });
  }
  ~InfoLines() { qInstallMessageHandler(m_previous); }
  std::vector<std::string> lines;

 private:
  static std::vector<std::string>* s_lines;
  QtMessageHandler m_previous;
};
std::vector<std::string>* InfoLines::s_lines = nullptr;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Before any test runs, the process's first snapshots are numbered 0 and 1.
class FirstSequenceNumbers : public ::testing::Environment {
 public:
  void SetUp() override {
    // Reading the next number does not use it up: the two pushes below still receive 0 and 1.
    EXPECT_EQ(MoveToothRedoUndoObject::GetNextSequenceNumber(), 0);
    MolvraData data;
    MouthObject* mouth = data.GetMouthObject();
    InfoLines info;
    mouth->PushMovementInfo();
    mouth->PushMovementInfo();
    mouth->UndoMovement();
    ASSERT_EQ(info.lines.size(), 6u);
    EXPECT_NE(info.lines[4].find("#0/n"), std::string::npos);
    EXPECT_NE(info.lines[5].find("#1/n"), std::string::npos);
    mouth->ClearMovementStacks();
  }
};
// Registered during static initialisation, so it is in place before the tests are run. GoogleTest
// takes ownership of the environment and deletes it.
const auto* const kFirstNumbers = ::testing::AddGlobalTestEnvironment(new FirstSequenceNumbers);

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = molvra::test::MakeTempDir("history");
    molvra::test::BuildMovementCase(data, root, "case_history");
    mouth = data.GetMouthObject();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // Pose "name": every tooth shifted by its id times the step along x.
  void Show(double step) {
    // The shift depends on the id, so poses swapped between teeth are noticed. With step 0.5,
    // tooth 3 stands at x = 1.5 and z = 0.5.
    for (ToothID id = 1; id <= 32; ++id) {
      vtkNew<vtkTransform> t;
      t->Translate(step * id, 0, step);
      mouth->GetToothObject(id)->GetCoordinateSystem()->SetMatrix(t->GetMatrix());
    }
  }
  // The step of the pose the teeth show; -1 when they show none.
  double Shown() {
    // Tooth 1 is shifted by exactly one step, so its x gives the candidate that the other teeth
    // are checked against. Since -1 means no common pose, tests must use other steps.
    const double step = mouth->GetToothObject(1)->GetCoordinateSystem()->GetMatrix()->GetElement(0, 3);
    for (ToothID id = 1; id <= 32; ++id) {
      vtkMatrix4x4* m = mouth->GetToothObject(id)->GetCoordinateSystem()->GetMatrix();
      if (std::abs(m->GetElement(0, 3) - step * id) > 1e-12 || std::abs(m->GetElement(2, 3) - step) > 1e-12) return -1;
    }
    return step;
  }

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
};

}  // namespace

TEST_F(HistoryTest, UndoAndRedoAsOneTable) {
  constexpr double A = 0.5, B = 1.5, C = 2.5;
  enum Op { kPushA, kPushB, kPushC, kUndo, kRedo };
  struct Row {
    const char* name;
    std::vector<Op> ops;
    double shown;
  };
  // The opening push is the floor of the history, so undoing past it stays at A. A push after an
  // undo discards what could be redone: after A, B, undo, C, a redo stays at C and an undo goes to
  // A, not B.
  const Row rows[] = {
      {"opening push alone, undo", {kPushA, kUndo}, A},
      {"opening push alone, redo", {kPushA, kRedo}, A},
      {"A, B, undo", {kPushA, kPushB, kUndo}, A},
      {"A, B, undo, redo", {kPushA, kPushB, kUndo, kRedo}, B},
      {"A, B, undo, redo, redo", {kPushA, kPushB, kUndo, kRedo, kRedo}, B},
      {"A, B, undo, C, redo", {kPushA, kPushB, kUndo, kPushC, kRedo}, C},
      {"A, B, undo, C, undo", {kPushA, kPushB, kUndo, kPushC, kUndo}, A},
      {"A, B, C, undo, undo, undo", {kPushA, kPushB, kPushC, kUndo, kUndo, kUndo}, A},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mouth->ClearMovementStacks();
    for (Op op : row.ops) {
      switch (op) {
        case kPushA:
        case kPushB:
        case kPushC:
          // The pose is set first because a push records what the teeth show at that moment.
          Show(op == kPushA ? A : op == kPushB ? B : C);
          mouth->PushMovementInfo();
          break;
        case kUndo:
          mouth->UndoMovement();
          break;
        case kRedo:
          mouth->RedoMovement();
          break;
      }
    }
    EXPECT_EQ(Shown(), row.shown);
  }
}

TEST_F(HistoryTest, SnapshotsAreCopiesOfThePoses) {
  Show(0.5);
  mouth->PushMovementInfo();
  Show(1.5);  // the snapshot keeps 0.5
  mouth->PushMovementInfo();
  Show(3.0);  // an unrecorded state
  // Undo returns to the snapshot before the last recorded one, so it lands on 0.5 and not on 1.5.
  // The unrecorded 3.0 is lost, as the redo brings back 1.5.
  mouth->UndoMovement();
  EXPECT_EQ(Shown(), 0.5);
  mouth->RedoMovement();
  EXPECT_EQ(Shown(), 1.5);
}

TEST_F(HistoryTest, UndoLogIsOneLinePerEntry) {
  mouth->ClearMovementStacks();
  // The two pushes before the clearing take n and n+1, so the logged snapshots are n+2 and n+3. If
  // n is 10, the log names 12 and 13.
  const int n = MoveToothRedoUndoObject::GetNextSequenceNumber();
  InfoLines info;
  mouth->PushMovementInfo();
  mouth->PushMovementInfo();
  mouth->ClearMovementStacks();
  mouth->UndoMovement();  // nothing to undo
  EXPECT_TRUE(info.lines.empty());

  mouth->PushMovementInfo();
  mouth->PushMovementInfo();
  mouth->UndoMovement();
  mouth->RedoMovement();
  const std::string undo = "MSG#MoveToothRedoUndoObject::PopMovementInfoFromUndoStack#";
  const std::string redo = "MSG#MoveToothRedoUndoObject::PopMovementInfoFromRedoStack#";
  const std::string a = std::to_string(n + 2), b = std::to_string(n + 3);
  const std::string expected = undo + "PopMovementInfoFromUndoStack undo\n" + undo + "0\n" + undo + "redo\n" + undo +
                               "2\n" + undo + a + "/n\n" + undo + b + "/n\n" + redo +
                               "PopMovementInfoFromRedoStack undo\n" + redo + "1\n" + redo + a + "/n\n" + redo +
                               "redo\n" + redo + "1\n" + redo + b + "/n\n";
  EXPECT_EQ(Joined(info.lines), expected);
  // Numbers go on across a cleared history and a closed case.
  mouth->ClearMovementStacks();
  data.CloseData();
  // Four pushes advance the counter by four; undo, redo, clearing and closing the case leave it
  // alone.
  EXPECT_EQ(MoveToothRedoUndoObject::GetNextSequenceNumber(), n + 4);
}

TEST(HistoryMissingToothTest, AToothMadeAfterTheSnapshotGetsTheIdentity) {
  const std::string root = molvra::test::MakeTempDir("history_missing");
  MolvraData data;
  molvra::test::MovementCaseOptions options;
  options.teeth = {3, 4};
  molvra::test::BuildMovementCase(data, root, "case_missing", options);
  MouthObject* mouth = data.GetMouthObject();
  mouth->PushMovementInfo();  // tooth 5 does not exist yet
  ToothObject* late = mouth->CreateToothObject(5);
  vtkNew<vtkTransform> shift;
  shift->Translate(1, 2, 3);
  late->GetCoordinateSystem()->SetMatrix(shift->GetMatrix());
  // Tooth 3 is moved as well, so the undo has to restore a recorded tooth and reset an unrecorded
  // one in the same step.
  mouth->GetToothObject(3)->GetCoordinateSystem()->SetMatrix(shift->GetMatrix());
  mouth->PushMovementInfo();
  mouth->UndoMovement();
  vtkNew<vtkMatrix4x4> identity;
  // The index k walks the 4x4 matrix row by row: k = 7 is row 1, column 3, the shift along y.
  for (ToothID id : {3, 5})
    for (int k = 0; k < 16; ++k)
      EXPECT_EQ(mouth->GetToothObject(id)->GetCoordinateSystem()->GetMatrix()->GetElement(k / 4, k % 4),
                identity->GetElement(k / 4, k % 4))
          << id;
  mouth->RedoMovement();
  // The second snapshot was taken when tooth 5 existed, so redo brings back its y shift of 2.
  EXPECT_EQ(late->GetCoordinateSystem()->GetMatrix()->GetElement(1, 3), 2);
  mouth->ClearMovementStacks();
  std::filesystem::remove_all(root);
}

// The trimming step's opening, closing and scan files, its history, the
// tool switch and the button images by language.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <vtkCellArray.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkPNGReader.h>
#include <vtkPointData.h>
#include <vtkSTLReader.h>

#include "core/ImageButtonObject.h"
#include "lib/prepare/tests/RepairTestFixture.h"
#include "tests/support/SyntheticRepairScans.h"

namespace fs = std::filesystem;

namespace molvra::test {
namespace {

// A case folder nothing can be written into (made immutable when the tests
// run with rights that ignore permissions); false when that cannot be done.
bool MakeUnwritable(const std::string& dir) {
  // Read and execute without write still lets files in the folder be listed and opened, but none
  // be created or removed.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string probe = dir + "/probe";
  if (!std::ofstream(probe).is_open()) return true;
  // The probe could be created, so the permissions were ignored. It has to go before the folder
  // becomes immutable, when it could no longer be removed.
  fs::remove(probe);
  // The second probe checks the effect and not just the exit code. On false the reduced
  // permissions are still in place, so the caller has to call MakeWritable in that case too.
  return std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0 && !std::ofstream(probe).is_open();
}

// The immutable flag has to go first, since an immutable folder refuses a change of permissions. A
// failing chattr is ignored because the flag may never have been set.
void MakeWritable(const std::string& dir) {
  std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str());
  fs::permissions(dir, fs::perms::owner_all);
}

// The deep copy lets the mesh outlive the reader. The reader merges equal corners by default, so
// point ids need not match those of the mesh that was written; compare coordinates instead.
vtkSmartPointer<vtkPolyData> ReadStl(const std::string& path) {
  vtkNew<vtkSTLReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(reader->GetOutput());
  return out;
}

// Whether the file's triangles are the mesh's, in order, at float precision.
void ExpectSameTriangles(const std::string& path, vtkPolyData* mesh) {
  ASSERT_TRUE(fs::exists(path)) << path;
  // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle, so 2000
  // triangles make 100084 bytes. A text file or a cut-off one fails here.
  EXPECT_EQ(fs::file_size(path), 84u + 50u * static_cast<std::uintmax_t>(mesh->GetNumberOfPolys())) << path;
  vtkSmartPointer<vtkPolyData> read = ReadStl(path);
  // This has to stop the helper, because the loop uses the mesh's cell numbers on the mesh that
  // was read. It ends only the helper; the calling test goes on.
  ASSERT_EQ(read->GetNumberOfPolys(), mesh->GetNumberOfPolys()) << path;
  // Every 13th triangle is compared, which is enough to notice a changed order. Cell c is polygon
  // c only because the meshes hold nothing but polygons.
  for (vtkIdType c = 0; c < mesh->GetNumberOfPolys(); c += 13) {
    vtkNew<vtkIdList> a, b;
    read->GetCellPoints(c, a);
    mesh->GetCellPoints(c, b);
    for (vtkIdType k = 0; k < 3; ++k)
      for (int axis = 0; axis < 3; ++axis)
        ASSERT_EQ(static_cast<float>(read->GetPoint(a->GetId(k))[axis]),
                  static_cast<float>(mesh->GetPoint(b->GetId(k))[axis]))
            << path << " triangle " << c;
  }
}

// The jaws are asked for in different sizes, 2000 and 2400, so that scans written under each
// other's names would not pass the comparison. A jaw that is not asked for is left as the scene
// made it.
void LoadJaws(RepairScene& s, bool upper, bool lower) {
  if (upper) s.SetJaw(kUpperArch, MakeTrimJaw(0, 2000).mesh);
  if (lower) s.SetJaw(kLowerArch, MakeTrimJaw(1, 2400).mesh);
}

using RepairLifecycleTest = RepairTest;

TEST_F(RepairLifecycleTest, ScanFilesOnNextTable) {
  struct Case {
    const char* what;
    bool upper, lower;
    bool pressNext;
    bool readOnlyUpper;   // the old "s0.stl" is read-only
    bool directoryLower;  // a folder stands where "x0.stl" goes
    // The first two say whether the file must hold the jaw's triangles. The third is true when no
    // write failed, which includes a close that had nothing to write.
    bool expectUpper, expectLower, saved;
  };
  // In the last row only the lower jaw's target is blocked, yet the upper scan is still expected:
  // one failed write must not hold back the other, but it does make the whole save count as
  // failed.
  const Case cases[] = {
      {"next writes both", true, true, true, false, false, true, true, true},
      {"close without next writes nothing", true, true, false, false, false, false, false, true},
      {"a lower-only case writes only x0", false, true, true, false, false, false, true, true},
      {"a read-only s0 is overwritten", true, true, true, true, false, true, true, true},
      {"a failed write keeps the old file and reports it", true, true, true, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second row expects no files right after the first row wrote both, so the table relies on
    // each scene starting with an empty folder.
    RepairScene s;
    LoadJaws(s, c.upper, c.lower);
    if (c.readOnlyUpper) {
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the file becomes read-only.
      std::ofstream(s.folder + "s0.stl") << "old";
      fs::permissions(s.folder + "s0.stl", fs::perms::owner_read | fs::perms::group_read);
    }
    // The inner folder makes x0.stl a non-empty directory, which a plain remove cannot delete as
    // it could an empty one.
    if (c.directoryLower) fs::create_directories(s.folder + "x0.stl/inside");
    s.Open();
    EXPECT_FALSE(s.block->GetIsPressNext());
    // This has to follow Open, which clears the flag.
    if (c.pressNext) s.block->SetIsPressNext();
    // Only the close is captured. The checks wait until the capture has ended, since their own
    // failure messages go to stdout as well.
    testing::internal::CaptureStdout();
    s.Close();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.block->GetIsScanSaved(), c.saved);
    EXPECT_EQ(log.find("[ERR]") != std::string::npos, !c.saved) << log;
    if (c.expectUpper)
      ExpectSameTriangles(s.folder + "s0.stl", s.Mesh(kUpperArch));
    else if (!c.readOnlyUpper)
      EXPECT_FALSE(fs::exists(s.folder + "s0.stl"));
    // There are three outcomes: the jaw's triangles, no file at all, or the planted folder still
    // there with its content.
    if (c.expectLower)
      ExpectSameTriangles(s.folder + "x0.stl", s.Mesh(kLowerArch));
    else if (!c.directoryLower)
      EXPECT_FALSE(fs::exists(s.folder + "x0.stl"));
    else
      EXPECT_TRUE(fs::is_directory(s.folder + "x0.stl/inside"));
  }
}

TEST_F(RepairLifecycleTest, ReopeningClearsPressedNext) {
  LoadJaws(*this, true, true);
  Open();
  block->SetIsPressNext();
  Close();
  ASSERT_TRUE(fs::exists(folder + "s0.stl"));
  // Without removing the first visit's files, the checks at the end could not tell whether the
  // second close wrote anything.
  fs::remove(folder + "s0.stl");
  fs::remove(folder + "x0.stl");
  Open();
  EXPECT_FALSE(block->GetIsPressNext());
  Close();
  EXPECT_FALSE(fs::exists(folder + "s0.stl"));
  EXPECT_FALSE(fs::exists(folder + "x0.stl"));
}

TEST_F(RepairLifecycleTest, UnwritableCaseFolderKeepsTheOldScans) {
  LoadJaws(*this, true, true);
  std::ofstream(folder + "s0.stl") << "old upper";
  std::ofstream(folder + "x0.stl") << "old lower";
  Open();
  block->SetIsPressNext();
  // The folder is locked only after the old scans are planted and the step is open, so the close
  // is the one thing that meets the lock. The skip returns at once, hence the unlocking before it.
  if (!MakeUnwritable(folder)) {
    MakeWritable(folder);
    GTEST_SKIP() << "cannot make a folder unwritable here";
  }
  testing::internal::CaptureStdout();
  Close();
  const std::string log = testing::internal::GetCapturedStdout();
  // Unlocked before the checks, because the second visit below has to write into the same folder.
  MakeWritable(folder);
  EXPECT_FALSE(block->GetIsScanSaved());
  EXPECT_NE(log.find("[ERR]"), std::string::npos) << log;
  // A locked folder does not protect the content of files already in it: opening s0.stl and
  // writing over it in place could still succeed. The old bytes survive only if saving needs a new
  // entry in the folder before it touches the old file.
  EXPECT_EQ(FileBytes(folder + "s0.stl"), "old upper");
  EXPECT_EQ(FileBytes(folder + "x0.stl"), "old lower");
  // The next successful close says so again.
  Open();
  block->SetIsPressNext();
  Close();
  EXPECT_TRUE(block->GetIsScanSaved());
}

// ---------------------------------------------------------------- history

// Version v of the lower jaw has a triangle count of its own.
vtkSmartPointer<vtkPolyData> Version(int v) { return MakeTrimJaw(1, 1200 + 400 * v).mesh; }
// Recognises a version by its triangle count alone, by building versions 0 to 9 and comparing. It
// gives -1 when none fits, so a table row can use at most nine edits.
int CurrentVersion(RepairScene& s) {
  const vtkIdType cells = s.Mesh(kLowerArch)->GetNumberOfPolys();
  for (int v = 0; v < 10; ++v)
    if (Version(v)->GetNumberOfPolys() == cells) return v;
  return -1;
}

using RepairHistoryTest = RepairTest;

// Each step: 'o' open, 'c' close, 'e' an edit (the next version, recorded),
// 'u' undo, 'r' redo; after each, the lower jaw's version.
TEST_F(RepairHistoryTest, UndoAndRedoTable) {
  struct Case {
    const char* what;
    const char* steps;
    // Needs one entry per letter of steps; the loop indexes it without a check.
    std::vector<int> versions;
  };
  // In the second row the last edit makes version 3, not 2 again, and the redo after it finds
  // nothing. In the third row reopening records version 2 once more, so the first undo moves
  // between two equal states and shows 2 again; the next ones reach 1 and 0, and the last has
  // nowhere to go.
  const Case cases[] = {
      {"one edit, undo twice, redo twice", "oeuurr", {0, 1, 0, 0, 1, 1}},
      {"a new edit drops what could be redone", "oeeuer", {0, 1, 2, 1, 3, 3}},
      {"a second visit reaches the first one's states", "oeecouuuu", {0, 1, 2, 2, 2, 2, 1, 0, 0}},
      {"nothing to undo right after opening", "ouu", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RepairScene s;
    s.SetJaw(kUpperArch, MakeTrimJaw(0, 1000).mesh);
    s.SetJaw(kLowerArch, Version(0));
    // Never goes back on an undo, so an edit made after one cannot be mistaken for the state it
    // replaced.
    int next = 1;
    for (std::size_t i = 0; c.steps[i]; ++i) {
      switch (c.steps[i]) {
        case 'o':
          s.Open();
          break;
        case 'c':
          s.Close();
          break;
        case 'e':
          // The mesh is set before the push because the push records the jaws as they are at that
          // moment.
          s.Jaw(kLowerArch)->SetArchPolyData(Version(next++));
          s.block->PushModelInfoToStack();
          break;
        case 'u':
          s.block->UnDo();
          break;
        case 'r':
          s.block->ReDo();
          break;
      }
      EXPECT_EQ(CurrentVersion(s), c.versions[i]) << "after step " << i << " '" << c.steps[i] << "'";
    }
  }
}

TEST_F(RepairHistoryTest, AnEntrySharesTheMeshOfAJawThatDidNotChange) {
  SetJaw(kUpperArch, MakeTrimJaw(0, 1000).mesh);
  SetJaw(kLowerArch, Version(0));
  Open();
  // Opening has already recorded an entry. It stays in the history throughout the test, so its
  // meshes stay alive and equal addresses below really mean a shared mesh.
  vtkPolyData* upper = block->GetCurrentSnapshotMesh(kUpperArch);
  vtkPolyData* lower = block->GetCurrentSnapshotMesh(kLowerArch);
  ASSERT_NE(upper, nullptr);
  Jaw(kLowerArch)->SetArchPolyData(Version(1));
  block->PushModelInfoToStack();
  EXPECT_EQ(block->GetCurrentSnapshotMesh(kUpperArch), upper);
  EXPECT_NE(block->GetCurrentSnapshotMesh(kLowerArch), lower);
  EXPECT_EQ(block->GetCurrentSnapshotMesh(kLowerArch)->GetNumberOfPolys(), Version(1)->GetNumberOfPolys());
  // After an undo the restored jaws match the entry again: shared once more.
  block->UnDo();
  Jaw(kLowerArch)->SetArchPolyData(Version(2));
  block->PushModelInfoToStack();
  EXPECT_EQ(block->GetCurrentSnapshotMesh(kUpperArch), upper);
  // Two entries remain, the opening one and Version(2); the push after the undo dropped
  // Version(1). Nothing can be redone after a new edit, so the 1 on the redo side is the current
  // entry.
  EXPECT_EQ(block->GetUndoCount(), 1u);
  EXPECT_EQ(block->GetRedoCount(), 1u);
}

// ---------------------------------------------------------------- tools

TEST_F(RepairLifecycleTest, ToolSwitchShowsAndHidesTheToolsPieces) {
  SetJaw(kUpperArch, MakeTrimJaw(0, 2000).mesh);
  SetJaw(kLowerArch, MakeTrimJaw(1, 2000).mesh);
  Open();
  EXPECT_EQ(block->GetOperateType(), -1);
  ASSERT_EQ(data.GetVisibleArch(), kBothArch);
  block->SetOperateType(2);
  EXPECT_TRUE(block->GetHoleEdgeActor(kUpperArch)->GetVisibility());
  EXPECT_TRUE(block->GetHoleEdgeActor(kLowerArch)->GetVisibility());
  // Plays the part of a hovered rim, so that the list has something to lose when the tool changes.
  block->GetBoundaryIds()->InsertNextId(3);
  block->SetOperateType(3);
  EXPECT_FALSE(block->GetHoleEdgeActor(kUpperArch)->GetVisibility());
  EXPECT_FALSE(block->GetHoleEdgeActor(kLowerArch)->GetVisibility());
  EXPECT_EQ(block->GetBoundaryIds()->GetNumberOfIds(), 0);
  EXPECT_TRUE(block->GetCursorIcon()->GetVisibility());
  block->SetOperateType(1);
  EXPECT_TRUE(block->GetBrushActor()->GetVisibility());
  EXPECT_FALSE(block->GetCursorIcon()->GetVisibility());
  // Only the shown jaw's overlay.
  block->OnArchVisible(kLowerArch);
  block->SetOperateType(2);
  EXPECT_FALSE(block->GetHoleEdgeActor(kUpperArch)->GetVisibility());
  EXPECT_TRUE(block->GetHoleEdgeActor(kLowerArch)->GetVisibility());
  EXPECT_FALSE(block->GetBrushActor()->GetVisibility());
  // Automatic line and fill change nothing.
  const vtkIdType cells = Mesh(kLowerArch)->GetNumberOfCells();
  block->AutoCalCuttingLine();
  block->AutoFillHole();
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  // The one entry is the one recorded by opening; neither the tool switches nor the automatic
  // calls added to the history.
  EXPECT_EQ(block->GetUndoCount() + block->GetRedoCount(), 1u);
}

// The cursor icon is kept from case to case: in the second case of a
// session the removal tools show it on the mask layer again.
TEST_F(RepairLifecycleTest, TheCursorIconIsDrawnInTheNextCaseToo) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first case" : "second case");
    if (round == 1) {
      // The same managers go on into the second case, unlike the tests that build a new scene per
      // row. The jaw is set after LoadData so that it lands in the new case.
      renderWindowManager.CloseCaseData();
      manager.CloseCaseData();
      data.LoadData();
    }
    SetJaw(kLowerArch, MakeTrimJaw(1, 2000).mesh);
    Open();
    block->SetOperateType(3);
    ASSERT_NE(block->GetCursorIcon(), nullptr);
    EXPECT_TRUE(block->GetCursorIcon()->GetVisibility());
    // The visibility flag belongs to the icon and can stay set after the icon has left its
    // renderer, so membership is checked as well.
    EXPECT_TRUE(renderWindowManager.GetMaskRenderer()->HasViewProp(block->GetCursorIcon()));
    Close();
  }
}

TEST_F(RepairLifecycleTest, EveryToolOnALowerOnlyCase) {
  SetJaw(kLowerArch, MakeTrimJaw(1, 2000).mesh);
  Open();
  ASSERT_EQ(data.GetVisibleArch(), kLowerArch);
  // Tool 2 comes up twice, first right after opening and then after the brush, and -1 ends with no
  // tool. Each gets a full move, press and release.
  for (RepairModelOperType tool : {2, 0, 3, 4, 1, 2, -1}) {
    block->SetOperateType(tool);
    Event(400, 300);
    manager.MouseMove();
    manager.MousePress(MOUSE_LEFT);
    manager.MouseRelease(MOUSE_LEFT);
  }
  // The absent jaw is an empty mesh and not a null one, and no tool may have added points to it.
  EXPECT_EQ(Mesh(kUpperArch)->GetNumberOfPoints(), 0);
  EXPECT_FALSE(block->GetHoleEdgeActor(kUpperArch)->GetVisibility());
  block->SetIsPressNext();
  Close();
  EXPECT_TRUE(block->GetIsScanSaved());
  EXPECT_FALSE(fs::exists(folder + "s0.stl")) << "no scan for a jaw the case lacks";
  EXPECT_TRUE(fs::exists(folder + "x0.stl"));
}

// ---------------------------------------------------------------- language

TEST_F(RepairLifecycleTest, ButtonImagesFollowTheLanguageTable) {
  // Flattens the scalar values into a string so that images can be compared with ==. The
  // dimensions are not included, and a missing image gives an empty string.
  const auto pixels = [](vtkImageData* image) {
    std::string bytes;
    vtkDataArray* scalars = image ? image->GetPointData()->GetScalars() : nullptr;
    if (!scalars) return bytes;
    for (vtkIdType i = 0; i < scalars->GetNumberOfValues(); ++i)
      bytes.push_back(static_cast<char>(scalars->GetVariantValue(i).ToInt()));
    return bytes;
  };
  const auto file = [&](const std::string& name) {
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName((data.GetExePath(true) + "images/" + name).c_str());
    reader->Update();
    return pixels(reader->GetOutput());
  };
  // Two images that failed to load would both be empty and compare equal, so this has to hold
  // before any comparison below means something.
  ASSERT_FALSE(file("repair_delete.png").empty()) << "the images are drawn beside the program at build time";
  // If both languages had the same picture, the table could not tell which one was loaded.
  ASSERT_NE(file("repair_delete.png"), file("repair_delete_en.png"));
  struct Case {
    const char* what;
    int language;  // -1: no file
    const char* suffix;
  };
  const Case cases[] = {{"0 gives the plain images", 0, ".png"},
                        {"1 gives the English ones", 1, "_en.png"},
                        {"no file gives the English ones", -1, "_en.png"}};
  SetJaw(kLowerArch, MakeTrimJaw(1, 1000).mesh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file left by the previous row, which the row without a file depends on. Removing
    // a file that does not exist is no error.
    fs::remove(languageFile);
    if (c.language >= 0) WriteLanguage(c.language);
    // The same step is reopened for each row, so the images have to follow the language file at
    // every opening and not just the first.
    Open();
    // Both image slots of a button are expected to show the same picture.
    for (int image : {0, 1}) {
      EXPECT_EQ(pixels(block->GetDeleteButton()->GetImageActor(image)->GetInput()),
                file(std::string("repair_delete") + c.suffix));
      EXPECT_EQ(pixels(block->GetCancelButton()->GetImageActor(image)->GetInput()),
                file(std::string("repair_cancel") + c.suffix));
    }
    double w, h;
    // 96 x 36 pixels (95 x 35 between pixel centres) at a tenth.
    block->GetDeleteButton()->GetImageSize(0, w, h);
    EXPECT_NEAR(w, 9.5, 1e-9);
    EXPECT_NEAR(h, 3.5, 1e-9);
    Close();
  }
}

}  // namespace
}  // namespace molvra::test

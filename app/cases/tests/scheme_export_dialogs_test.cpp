// The three export dialogs: the export type choice, the print-model options
// with their step corrections, tags and the export on the real print blocks,
// and the video options with their step checks and parameter map.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <fstream>

#include <vtkPolyData.h>
#include <vtkSTLReader.h>

#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/tests/PlanWindowsFixture.h"
#include "plan/PrintModelFB.h"
#include "plan/PrintTagFB.h"
#include "plan/PrintTagObject.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

namespace fs = std::filesystem;
using plan_windows_test::PlanWindowsTest;

// Drives the export dialogs as a user would, with clicks and keys on widgets found by object name,
// and checks the signals sent, the texts shown, the state of the print blocks and the files
// written. The type dialog is tested alone, while the STL and video dialogs run on the plan
// windows fixture, which supplies the block manager, the plan, the case data and the collected
// messages. Folder choice goes through a static chooser that tests replace with a lambda, so both
// fixtures reset it on the way out. Confirm and cancel hide a dialog without destroying it, so
// tests show the same one again.
template <typename W>
W* Child(QWidget& parent, const char* name) {
  // The failed expectation records the missing name but null still goes back to the caller, so
  // after a widget is renamed the first message to read is this one.
  W* child = parent.findChild<W*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// A failed assertion returns from this helper only: the test is marked as failed, but its next
// line still runs.
void ShowActive(QWidget& dialog) { ASSERT_TRUE(ShowActiveOnSharedDisplay(&dialog)); }

// ---------------------------------------------------------------- export type

TEST(SchemeExportTypeTest, EachChoiceSendsTheLastNameAndDateWhileShownThenHides) {
  // Set after "first", this name shows that the last call wins, and its 300 characters show that
  // the signal carries the whole name, however little of it fits in the dialog.
  const QString longName(300, QChar('n'));
  struct Row {
    const char* button;
    bool video;
  };
  // Each row builds its own dialog, because a choice hides the dialog and the next row has to
  // start from a visible one.
  for (const Row& row : {Row{"exportVideoBtn", true}, Row{"exportSTLBtn", false}}) {
    SCOPED_TRACE(row.button);
    SchemeExportTypeDialog dialog;
    dialog.SetSchemeName("first");
    dialog.SetSchemeName(longName);
    dialog.SetSchemeDate("2026/12/01 09:30");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    std::vector<std::pair<QString, QString>> video, stl;
    std::vector<bool> shown;
    // Connected without a context object, the lambda runs inside the emit itself, so isVisible()
    // is sampled at the moment of sending and not after the click has been handled.
    QObject::connect(&dialog, &SchemeExportTypeDialog::ShowSchemeExportVideoDialog, [&](QString n, QString d) {
      video.emplace_back(n, d);
      shown.push_back(dialog.isVisible());
    });
    QObject::connect(&dialog, &SchemeExportTypeDialog::ShowSchemeExportSTLDialog, [&](QString n, QString d) {
      stl.emplace_back(n, d);
      shown.push_back(dialog.isVisible());
    });
    QTest::mouseClick(Child<QPushButton>(dialog, row.button), Qt::LeftButton);
    const auto& sent = row.video ? video : stl;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE((row.video ? stl : video).empty());
    EXPECT_EQ(sent[0].first, longName);
    EXPECT_EQ(sent[0].second, "2026/12/01 09:30");
    // Both handlers append to this one vector, so a single true means one signal in total, sent
    // before the dialog hid itself.
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST(SchemeExportTypeTest, CloseSendsNothingAndNamesStayPlainText) {
  SchemeExportTypeDialog dialog;
  EXPECT_EQ(dialog.size(), QSize(272, 222));
  // Qt's automatic text format would take this name for rich text and show a bold x without its
  // tags; the plain format keeps all eight characters visible.
  dialog.SetSchemeName("<b>x</b>");
  QLabel* name = Child<QLabel>(dialog, "schemeNameLabel");
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_EQ(name->text(), "<b>x</b>");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QSignalSpy video(&dialog, &SchemeExportTypeDialog::ShowSchemeExportVideoDialog);
  QSignalSpy stl(&dialog, &SchemeExportTypeDialog::ShowSchemeExportSTLDialog);
  QTest::mouseClick(Child<QPushButton>(dialog, "btnClose"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  // Counts cannot be negative, so a sum of zero means that neither signal was sent.
  EXPECT_EQ(video.count() + stl.count(), 0);
}

// ---------------------------------------------------------------- STL dialog

class SchemeExportStlTest : public PlanWindowsTest {
 protected:
  void SetUp() override {
    PlanWindowsTest::SetUp();
    // An assertion that fails in the base SetUp leaves only that function, so without this check
    // the lines below would go on with a fixture that is half built.
    if (HasFailure()) return;
    // The manager hands out blocks by id, and dynamic_cast gives null for a block of another type,
    // which the assertion below turns into a clear stop.
    printModel = dynamic_cast<PrintModelFB*>(manager->GetFunctionBlock(FB_PRINT_MODEL));
    printTag = dynamic_cast<PrintTagFB*>(manager->GetFunctionBlock(FB_PRINT_TAG));
    ASSERT_TRUE(printModel && printTag);
    manager->OpenFunctionBlcok(FB_PRINT_MODEL);
    // The expected file names further down depend on these three values: ABCD appears as ABC, then
    // come 123456 and -2, which gives ABC123456-2.
    data.SetPatientNameAcronym("ABCD");
    data.SetCaseAliasId("123456");
    data.SetNumberOfCaseDesigns(2);
    out = molvra::test::MakeTempDir("planwin-stl");
    dialog = std::make_unique<SchemeExportSTLDialog>();
  }
  // The dialog goes first, while the blocks of the base fixture still exist. The error_code
  // overload keeps a failed removal from throwing, so the base TearDown is reached in any case.
  void TearDown() override {
    dialog.reset();
    // The chooser is static and outlives the dialog; a lambda left in place would answer for
    // dialogs in later tests.
    SchemeExportSTLDialog::SetFolderChooser(nullptr);
    std::error_code ec;
    fs::remove_all(out, ec);
    PlanWindowsTest::TearDown();
  }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(*dialog, name); }
  // As the main window shows it: every step of each jaw, the dialog in front.
  void ShowAsTheWindowDoes(int upperLast, int lowerLast) {
    // The print block and the dialog get the same ranges, each starting at 0, so
    // ShowAsTheWindowDoes(3, 3) stands for stages 0 to 3 in both jaws.
    printModel->SetUpperPrintStep(0, upperLast);
    printModel->SetLowerPrintStep(0, lowerLast);
    dialog->SetStepRange(0, upperLast, 0, lowerLast);
    ShowActive(*dialog);
    // With tooth moving closed here, a test that later finds it open knows that the dialog
    // reopened it. The check on the open state matters when a test shows the dialog a second time,
    // after a confirm has opened the block again.
    if (manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH)) manager->CloseFunctionBlock(FB_MOVE_TOOTH);
  }
  void ChooseFolder(const QString& folder) {
    // The folder is captured by value because the static chooser lives on after this function has
    // returned.
    SchemeExportSTLDialog::SetFolderChooser([folder](QWidget*, const QString&, const QString&) { return folder; });
    QTest::mouseClick(Child<QPushButton>(*dialog, "selectSavePathBtn"), Qt::LeftButton);
  }
  // This is a real click, so it flips the box: calling it twice restores the first state.
  void Check(const char* box) { QTest::mouseClick(Child<QCheckBox>(*dialog, box), Qt::LeftButton); }
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    // With an error_code, a folder that is missing yields an empty list instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(out, ec))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted and the expected lists
    // have to be written in sorted order too.
    std::sort(names.begin(), names.end());
    return names;
  }

  PrintModelFB* printModel = nullptr;
  PrintTagFB* printTag = nullptr;
  std::string out;
  std::unique_ptr<SchemeExportSTLDialog> dialog;
};

TEST_F(SchemeExportStlTest, StepFieldsAreCorrectedWhenLeftAndReturnKeepsTheDialog) {
  // The upper jaw gets the limit 9, while the lower one gets 0 and so serves as the jaw without
  // steps.
  dialog->SetStepRange(0, 9, 0, 0);
  ShowActive(*dialog);
  Check("customExportCheckBox");
  QLineEdit* upperStart = Edit("upperStartStepLineEdit");
  QLineEdit* upperEnd = Edit("upperEndStepLineEdit");
  QLineEdit* lowerEnd = Edit("lowerEndStepLineEdit");
  struct Row {
    const char* what;
    QLineEdit* field;
    const char* start;
    const char* end;
    const char* typed;
    Qt::Key leave;
    QLineEdit* read;
    const char* expected;
  };
  // Limits and the other field both correct a value: 12 falls to the limit 9, an end of 2 rises to
  // the start 5, a start of 7 falls to the end 4, and 3 in the lower jaw falls to 0. The rows also
  // vary the key that leaves the field, since Return, Enter and Tab must all trigger the
  // correction.
  const Row rows[] = {
      {"above the limit", upperEnd, "0", "", "12", Qt::Key_Return, upperEnd, "9"},
      {"end below start", upperEnd, "5", "", "2", Qt::Key_Enter, upperEnd, "5"},
      {"start above end", upperStart, "", "4", "7", Qt::Key_Tab, upperStart, "4"},
      {"a jaw without steps", lowerEnd, nullptr, "", "3", Qt::Key_Return, lowerEnd, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Keys act on the active window only; take it back if another test
    // process's window took it since.
    ASSERT_TRUE(ShowActiveOnSharedDisplay(dialog.get()));
    // The lower jaw row sets up no upper values; its start is null.
    if (row.field != lowerEnd) {
      upperStart->setText(row.start);
      upperEnd->setText(row.end);
    }
    row.field->clear();
    // The field needs the focus before the keys arrive, because the correction happens when the
    // field is left.
    row.field->setFocus();
    QTest::keyClicks(row.field, row.typed);
    QTest::keyClick(row.field, row.leave);
    // Lets posted events run before the text is read.
    QApplication::processEvents();
    EXPECT_EQ(row.read->text(), row.expected);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog's own focus, not the application's: another test process
    // on the shared display may hold the active window for a moment.
    if (row.leave != Qt::Key_Tab) EXPECT_EQ(dialog->focusWidget(), dialog.get());
  }
  // Only digits go in.
  upperEnd->clear();
  QTest::keyClicks(upperEnd, "-a3");
  EXPECT_EQ(upperEnd->text(), "3");
}

TEST_F(SchemeExportStlTest, EscapeInAFieldKeepsTheDialogAndElsewhereClosesItLikeCancel) {
  ShowAsTheWindowDoes(0, 0);
  QTest::mouseClick(Child<QPushButton>(*dialog, "stepMarkBtn"), Qt::LeftButton);
  // The tag block has to be open at this point, or the check at the end that it is closed would
  // prove nothing.
  ASSERT_TRUE(manager->IsOpenFunctionBlcok(FB_PRINT_TAG));
  Check("customExportCheckBox");
  QLineEdit* field = Edit("upperEndStepLineEdit");
  field->setFocus();
  // A key press that a child widget ignores travels on to its parent, so the dialog stays open
  // only if the Escape ends at the field.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(manager->IsOpenFunctionBlcok(FB_PRINT_TAG));
  // Sent to the dialog itself, the same key hides it and swaps the blocks: tags closed, tooth
  // moving open again.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
  EXPECT_FALSE(manager->IsOpenFunctionBlcok(FB_PRINT_TAG));
}

TEST_F(SchemeExportStlTest, RowsFollowTheModelKindAndTheBoxes) {
  // isVisible() is false for any child of a hidden window, so the dialog must be on screen before
  // rows can be told apart.
  ShowActive(*dialog);
  QComboBox* kind = Child<QComboBox>(*dialog, "hollowSolidComboBox");
  QWidget* thickness = Child<QWidget>(*dialog, "hollowNumberFrame");
  QWidget* stiffener = Child<QWidget>(*dialog, "stiffenerCheckBox");
  QLineEdit* mm = Edit("hollowNumberLineEdit");
  EXPECT_FALSE(thickness->isVisible());
  EXPECT_FALSE(stiffener->isVisible());
  kind->setCurrentIndex(1);  // 空心模型
  EXPECT_EQ(kind->currentText(), QString::fromUtf8("空心模型"));
  EXPECT_TRUE(thickness->isVisible());
  EXPECT_TRUE(stiffener->isVisible());
  EXPECT_EQ(mm->text(), "2.0");
  EXPECT_TRUE(mm->isReadOnly());
  EXPECT_EQ(Child<QLabel>(*dialog, "hollowNumberUnit")->text(), "mm");
  kind->setCurrentIndex(0);  // 实心模型
  EXPECT_FALSE(thickness->isVisible());
  EXPECT_FALSE(stiffener->isVisible());

  // Each box shows its row and the window follows its rows.
  const int height = dialog->height();
  Check("customExportCheckBox");
  EXPECT_TRUE(Child<QWidget>(*dialog, "customExportFrame")->isVisible());
  Check("stepMarkCheckBox");
  EXPECT_TRUE(Child<QWidget>(*dialog, "stepMarkFrame")->isVisible());
  // The two rows add 105 and 109 pixels, so the window must have grown by exactly 214; a change to
  // either row's height has to be repeated here.
  EXPECT_EQ(dialog->height(), height + 105 + 109);

  QCheckBox* honeycomb = Child<QCheckBox>(*dialog, "honeycombCheckBox");
  ASSERT_TRUE(honeycomb->isChecked());
  // The bare emit runs the connected slots without changing the box, and click() then toggles it
  // as a user would. The box must end up checked after both, so it cannot be switched off.
  emit honeycomb->clicked(false);
  honeycomb->click();
  EXPECT_TRUE(honeycomb->isChecked());

  QLineEdit* number = Edit("patientNumberLineEdit");
  // Twelve letters go in and ten stay, which shows that the length limit also holds for a number
  // set by code.
  dialog->SetPatientNumber("ABCDEFGHIJKL");
  EXPECT_EQ(number->text(), "ABCDEFGHIJ");
  number->clear();
  // The hyphen is dropped while typing and the characters around it are kept.
  QTest::keyClicks(number, "A-1");
  EXPECT_EQ(number->text(), "A1");
}

TEST_F(SchemeExportStlTest, TheTagButtonsArmTheTagBlock) {
  ShowAsTheWindowDoes(0, 0);
  // The number reaches the tag object only through the button: after the click the gingiva text is
  // the QX12 held by the field.
  dialog->SetPatientNumber("QX12");
  QTest::mouseClick(Child<QPushButton>(*dialog, "numberIdentificationBtn"), Qt::LeftButton);
  EXPECT_TRUE(manager->IsOpenFunctionBlcok(FB_PRINT_TAG));
  EXPECT_TRUE(printTag->GetPrintGingivaTag());
  EXPECT_EQ(data.GetPrintTagObject()->GetGingivaText(), "QX12");
  Check("stepMarkCheckBox");
  QTest::mouseClick(Child<QPushButton>(*dialog, "stepMarkBtn"), Qt::LeftButton);
  EXPECT_TRUE(printTag->GetPrintToothTag());
  // Cancel takes the same way back as Escape does: the tag block closes and tooth moving opens.
  QTest::mouseClick(Child<QPushButton>(*dialog, "cancelBtn"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(manager->IsOpenFunctionBlcok(FB_PRINT_TAG));
  EXPECT_TRUE(manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
}

TEST_F(SchemeExportStlTest, ConfirmWritesTheChosenStagesIntoTheChosenFolder) {
  MakePlan(kUpperArch, "plan1", 0.7);
  MakePlan(kLowerArch, "plan1", 0.7);
  // The file lists below are written for three steps per jaw, so a plan of another length stops
  // the test here.
  ASSERT_EQ(plan->GetPlanStepNum(kUpperArch), 3);
  ASSERT_EQ(plan->GetPlanStepNum(kLowerArch), 3);
  struct Row {
    const char* what;
    bool custom;
    const char* fields[4];  // upper start, upper end, lower start, lower end
    std::vector<std::string> files;
  };
  // With the range 0 to 3, each jaw gives files 01 to 03 and one more with R before the jaw letter
  // for stage 03. The custom row leaves the upper fields empty, so no upper file appears, and its
  // lower range 1 to 2 gives L01 and L02 without an R file.
  const Row rows[] = {
      {"every stage",
       false,
       {"", "", "", ""},
       {"ABC123456-2-L01.stl", "ABC123456-2-L02.stl", "ABC123456-2-L03.stl", "ABC123456-2-RL03.stl",
        "ABC123456-2-RU03.stl", "ABC123456-2-U01.stl", "ABC123456-2-U02.stl", "ABC123456-2-U03.stl"}},
      {"custom lower 1-2", true, {"", "", "1", "2"}, {"ABC123456-2-L01.stl", "ABC123456-2-L02.stl"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Emptying the folder keeps the files of the previous row out of this row's list.
    fs::remove_all(out);
    fs::create_directories(out);
    ShowAsTheWindowDoes(3, 3);
    ChooseFolder(QString::fromStdString(out));
    QCheckBox* custom = Child<QCheckBox>(*dialog, "customExportCheckBox");
    // The dialog is shared by the rows and remembers its boxes, so the click is made only when the
    // state differs from the wanted one.
    if (custom->isChecked() != row.custom) Check("customExportCheckBox");
    if (row.custom) {
      const char* names[4] = {"upperStartStepLineEdit", "upperEndStepLineEdit", "lowerStartStepLineEdit",
                              "lowerEndStepLineEdit"};
      for (int k = 0; k < 4; ++k) Edit(names[k])->setText(row.fields[k]);
    }
    QTest::mouseClick(Child<QPushButton>(*dialog, "sureBtn"), Qt::LeftButton);
    EXPECT_EQ(Written(), row.files);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(manager->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
    EXPECT_FALSE(manager->IsOpenFunctionBlcok(FB_PRINT_TAG));
  }
  // The files are binary STL that VTK reads back.
  std::error_code ec;
  // The folder was emptied before the second row, so this loop reads just the two files of the
  // custom export.
  for (const auto& entry : fs::recursive_directory_iterator(out, ec)) {
    if (!entry.is_regular_file()) continue;
    // The files sit in a subfolder whose first six characters are skipped unchecked; the rest must
    // be the case name. A folder name shorter than six characters would make substr throw.
    EXPECT_EQ(entry.path().parent_path().filename().string().substr(6), "ABC123456-2");
    std::ifstream file(entry.path(), std::ios::binary);
    char head[5] = {};
    // A text STL begins with the word solid, so five bytes are enough to tell the two forms apart.
    file.read(head, 5);
    EXPECT_NE(std::string(head, 5), "solid");
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(entry.path().string().c_str());
    reader->Update();
    EXPECT_GT(reader->GetOutput()->GetNumberOfCells(), 0) << entry.path();
  }
}

// What Confirm leaves in the print block: hollow gives the shell at 2.0, the
// stiffener its kind, keep bite the occlusal option, "无倒凹" no undercut,
// and custom steps with an empty upper end no upper range.
TEST_F(SchemeExportStlTest, ConfirmLeavesTheChosenOptionsInThePrintBlock) {
  MakePlan(kUpperArch, "plan1", 0.7);
  MakePlan(kLowerArch, "plan1", 0.7);
  fs::create_directories(out);
  ShowAsTheWindowDoes(3, 3);
  ChooseFolder(QString::fromStdString(out));
  Child<QComboBox>(*dialog, "hollowSolidComboBox")->setCurrentIndex(1);
  Check("stiffenerCheckBox");
  Check("keepBiteCheckBox");
  Check("notHaveundercutPd");
  Check("customExportCheckBox");
  Edit("upperStartStepLineEdit")->setText("1");
  Edit("upperEndStepLineEdit")->setText("");
  Edit("lowerStartStepLineEdit")->setText("1");
  Edit("lowerEndStepLineEdit")->setText("2");
  // The options are read after the export has run, so the block must still hold them when it is
  // done.
  QTest::mouseClick(Child<QPushButton>(*dialog, "sureBtn"), Qt::LeftButton);
  EXPECT_TRUE(printModel->GetIsShellGingiva());
  EXPECT_DOUBLE_EQ(printModel->GetGingivalThickness(), 2.0);
  EXPECT_TRUE(printModel->GetIsAddStiffener());
  EXPECT_EQ(printModel->GetStiffenerType(), 0);
  EXPECT_TRUE(printModel->GetIsHaveOcclusal());
  EXPECT_FALSE(printModel->GetIsHaveUndercut());
  // Starting from 0 means that the -1 pair has to come from the call itself. The second call must
  // then overwrite that pair with 1 and 2.
  int first = 0, last = 0;
  printModel->GetStoredPrintStep(kUpperArch, first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(-1, -1));
  printModel->GetStoredPrintStep(kLowerArch, first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 2));
}

TEST_F(SchemeExportStlTest, NothingToExportAndAFailedExportAreSaid) {
  MakePlan(kUpperArch, "plan1", 0.7);
  MakePlan(kLowerArch, "plan1", 0.7);
  // Custom steps with every field empty: no export, the dialog stays.
  ShowAsTheWindowDoes(3, 3);
  ChooseFolder(QString::fromStdString(out));
  Check("customExportCheckBox");
  for (const char* name :
       {"upperStartStepLineEdit", "upperEndStepLineEdit", "lowerStartStepLineEdit", "lowerEndStepLineEdit"})
    Edit(name)->clear();
  QTest::mouseClick(Child<QPushButton>(*dialog, "sureBtn"), Qt::LeftButton);
  EXPECT_EQ(Contents(), QStringList{"No steps to export."});
  EXPECT_TRUE(Written().empty());
  EXPECT_TRUE(dialog->isVisible());

  // A folder whose parent is a file cannot be made, whoever runs the test.
  messages.clear();
  // This second click clears the box, so the empty step fields no longer count and the export goes
  // ahead.
  Check("customExportCheckBox");
  const std::string blocker = out + "/blocker";
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // folder choice.
  std::ofstream(blocker) << "x";
  ChooseFolder(QString::fromStdString(blocker + "/inside"));
  QTest::mouseClick(Child<QPushButton>(*dialog, "sureBtn"), Qt::LeftButton);
  // Stops the test when there is no message, since front() needs at least one.
  ASSERT_EQ(Contents().size(), 1);
  // Only the beginning is compared, which leaves the part of the path after inside/ open.
  EXPECT_TRUE(Contents().front().startsWith("STL export failed: cannot create the folder " +
                                            QString::fromStdString(blocker + "/inside/")))
      << Contents().front().toStdString();
  // A failed export hides the dialog, unlike the choice without steps above, which leaves it open
  // for a correction.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Written(), std::vector<std::string>{"blocker"});
}

TEST_F(SchemeExportStlTest, TheFolderKeepsThroughCancelsAndShowings) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  QLabel* path = Child<QLabel>(*dialog, "savePathLabel");
  EXPECT_EQ(path->text(), desktop);
  ShowActive(*dialog);
  // Markup in the folder name checks both displays: the label shows it as plain text, and the
  // tooltip, which is rich text itself, must escape the brackets.
  ChooseFolder("/tmp/<b>chosen</b>");
  EXPECT_EQ(path->text(), "/tmp/<b>chosen</b>");
  EXPECT_EQ(path->textFormat(), Qt::PlainText);
  EXPECT_EQ(path->toolTip(), "<font style='font-size:13px'>/tmp/&lt;b&gt;chosen&lt;/b&gt;</font>");
  QString title;
  // The lambda refers to a local variable, so it must not be called after this test; TearDown
  // replaces it.
  SchemeExportSTLDialog::SetFolderChooser([&title](QWidget*, const QString& t, const QString&) {
    title = t;
    // An empty string stands for a cancelled choice and must leave the earlier path in place.
    return QString();
  });
  QTest::mouseClick(Child<QPushButton>(*dialog, "selectSavePathBtn"), Qt::LeftButton);
  EXPECT_EQ(title, "Select STL Save Path");
  EXPECT_EQ(path->text(), "/tmp/<b>chosen</b>");
  QTest::mouseClick(Child<QPushButton>(*dialog, "closeBtn"), Qt::LeftButton);
  ShowActive(*dialog);
  EXPECT_EQ(path->text(), "/tmp/<b>chosen</b>");
}

// ---------------------------------------------------------------- video dialog

class SchemeExportVideoTest : public PlanWindowsTest {
 protected:
  bool Upper() const override { return false; }
  void SetUp() override {
    PlanWindowsTest::SetUp();
    if (HasFailure()) return;
    dialog = std::make_unique<SchemeExportVideoDialog>();
  }
  void TearDown() override {
    dialog.reset();
    SchemeExportVideoDialog::SetFolderChooser(nullptr);
    PlanWindowsTest::TearDown();
  }
  // The value 2.9 yields twelve lower steps, the number that the limits and messages in the tests
  // below are written for.
  void MakeTwelve() {
    MakePlan(kLowerArch, "plan1", 2.9);
    ASSERT_EQ(plan->GetPlanStepNum(kLowerArch), 12);
  }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(*dialog, name); }
  // QLineEdit::setText does not consult a validator, so a row can put in text that typing might
  // not allow.
  void Steps(const char* start, const char* end) {
    Edit("startStepLineEdit")->setText(start);
    Edit("endStepLineEdit")->setText(end);
  }
  void Confirm() { QTest::mouseClick(Child<QPushButton>(*dialog, "sureBtn"), Qt::LeftButton); }
  // Outline boxes toggle on the press.
  void Toggle(const char* box) { QTest::mousePress(Child<QCheckBox>(*dialog, box), Qt::LeftButton); }

  std::unique_ptr<SchemeExportVideoDialog> dialog;
};

TEST_F(SchemeExportVideoTest, TheEndFieldStartsAtThePlansLastStep) {
  dialog->InitExportParams();
  // Without a plan the end field falls back to 0; the same call after the plan is made gives 12,
  // so the value is read anew each time.
  EXPECT_EQ(Edit("endStepLineEdit")->text(), "0");
  MakeTwelve();
  dialog->InitExportParams();
  EXPECT_EQ(Edit("endStepLineEdit")->text(), "12");
}

TEST_F(SchemeExportVideoTest, StepsAreCheckedBeforeAnythingIsSent) {
  MakeTwelve();
  dialog->InitExportParams();
  const QString notANumber = "step can only be input as a number, and cannot be other fields";
  const QString reversed = "the start value of the step cannot be greater than the end value";
  struct Row {
    const char* start;
    const char* end;
    QString message;  // empty: accepted
    const char* startAfter;
    const char* endAfter;
  };
  // A leading zero and an empty field are refused as not being numbers, while equal ends such as 3
  // and 3 pass. A step over 12 is set to 12 but still not sent, so the user has to confirm again.
  // 2147483648 is one more than a 32-bit int can hold and must be cut to 12 as well.
  const Row rows[] = {
      {"05", "9", notANumber, "05", "9"},
      {"", "3", notANumber, "", "3"},
      {"7", "3", reversed, "7", "3"},
      {"3", "3", "", "3", "3"},
      {"0", "0", "", "0", "0"},
      {"0", "13", "the step cannot be greater than 12", "0", "12"},
      // Past the range of an int: beyond the plan as well, not step 0.
      {"0", "99999999999", "the step cannot be greater than 12", "0", "12"},
      {"2147483648", "12", "the step cannot be greater than 12", "12", "12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.start) + "-" + row.end);
    // An accepted row hides the dialog, so it is shown again for each row.
    ShowActive(*dialog);
    messages.clear();
    Steps(row.start, row.end);
    QSignalSpy sent(dialog.get(), &SchemeExportVideoDialog::triggerOnExplorVideo);
    Confirm();
    // An empty message marks an accepted row: one signal, no message and a hidden dialog. A
    // refused row expects the reverse of all three.
    EXPECT_EQ(sent.count(), row.message.isEmpty() ? 1 : 0);
    EXPECT_EQ(Contents(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
    EXPECT_EQ(dialog->isVisible(), !row.message.isEmpty());
    EXPECT_EQ(Edit("startStepLineEdit")->text(), row.startAfter);
    EXPECT_EQ(Edit("endStepLineEdit")->text(), row.endAfter);
  }
}

TEST_F(SchemeExportVideoTest, TheMapHoldsTheSixOptionsInTheOrderChosen) {
  MakeTwelve();
  dialog->InitExportParams();
  ShowActive(*dialog);
  QVariantMap params;
  QObject::connect(dialog.get(), &SchemeExportVideoDialog::triggerOnExplorVideo,
                   [&](QVariantMap map) { params = map; });
  Confirm();
  // The keys are compared as spelled here, sageEnd included. The steps travel as strings, the view
  // and speed choices as integers.
  const QVariantMap defaults{{"exportUrl", QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)},
                             {"viewOption", 1},
                             {"displayOption", QStringList()},
                             {"stageStart", "0"},
                             {"sageEnd", "12"},
                             {"speedOption", 2}};
  EXPECT_EQ(params, defaults);

  ShowActive(*dialog);
  // The first box goes on, the second goes on, then the first goes off again, which leaves only
  // the attachment entry, "1".
  Toggle("occlusalContactOption");
  Toggle("attachmentOption");
  Toggle("occlusalContactOption");
  QTest::mouseClick(Child<QRadioButton>(*dialog, "lookupRadio"), Qt::LeftButton);
  QTest::mouseClick(Child<QRadioButton>(*dialog, "speedFast"), Qt::LeftButton);
  // A second click on a chosen radio button must not undo it, so the speed stays 3.
  QTest::mouseClick(Child<QRadioButton>(*dialog, "speedFast"), Qt::LeftButton);
  SchemeExportVideoDialog::SetFolderChooser([](QWidget*, const QString&, const QString&) { return "/tmp/videos"; });
  QTest::mouseClick(Child<QPushButton>(*dialog, "selectSavePathBtn"), Qt::LeftButton);
  Steps("4", "10");
  Confirm();
  EXPECT_EQ(params["displayOption"].toStringList(), QStringList{"1"});
  EXPECT_EQ(params["viewOption"].toInt(), 5);
  EXPECT_EQ(params["speedOption"].toInt(), 3);
  EXPECT_EQ(params["exportUrl"].toString(), "/tmp/videos");
  EXPECT_EQ(params["stageStart"].toString(), "4");
  EXPECT_EQ(params["sageEnd"].toString(), "10");

  // The next showing starts again at the desktop folder and the last step;
  // every other choice stays.
  dialog->InitExportParams();
  ShowActive(*dialog);
  Confirm();
  EXPECT_EQ(params["exportUrl"].toString(), defaults["exportUrl"].toString());
  EXPECT_EQ(params["sageEnd"].toString(), "12");
  // The start keeps the 4 entered before, while the end went from 10 back to 12: only the folder
  // and the last step are reset.
  EXPECT_EQ(params["stageStart"].toString(), "4");
  EXPECT_EQ(params["viewOption"].toInt(), 5);
  EXPECT_EQ(params["speedOption"].toInt(), 3);
  EXPECT_EQ(params["displayOption"].toStringList(), QStringList{"1"});
}

TEST_F(SchemeExportVideoTest, CancelSendsNothingAndTheChooserTitleFollowsTheLanguage) {
  ShowActive(*dialog);
  QSignalSpy sent(dialog.get(), &SchemeExportVideoDialog::triggerOnExplorVideo);
  QTest::mouseClick(Child<QPushButton>(*dialog, "cancelBtn"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(sent.count(), 0);
  QStringList titles;
  SchemeExportVideoDialog::SetFolderChooser([&titles](QWidget*, const QString& title, const QString&) {
    titles << title;
    return QString();
  });
  const QString before = Child<QLabel>(*dialog, "savePathLabel")->text();
  // Language 1 gives the English title, and both 0 and -1 give the Chinese one. The title must be
  // looked up at each click, since the dialog is not rebuilt between them.
  for (int language : {1, 0, -1}) {
    IniSetting::SetLanguage(language);
    QTest::mouseClick(Child<QPushButton>(*dialog, "selectSavePathBtn"), Qt::LeftButton);
  }
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(titles, (QStringList{"select video storage path", QString::fromUtf8("选择Video存储路径"),
                                 QString::fromUtf8("选择Video存储路径")}));
  EXPECT_EQ(Child<QLabel>(*dialog, "savePathLabel")->text(), before);
}

}  // namespace

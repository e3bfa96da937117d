// The plan management dialog and the plan toolbar on the real plan block:
// the rows a refresh shows, opening, renaming, deleting, new plans, export
// requests, dragging and the buttons that rest after a press.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/tests/PlanWindowsFixture.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

using plan_windows_test::PlanWindowsTest;

// A missing child is recorded as a failure, but EXPECT_NE does not stop the caller and the null
// pointer is still returned. The names passed in must therefore match the dialog's object names
// exactly.
template <typename W>
W* Child(QWidget& parent, const QString& name) {
  W* child = parent.findChild<W*>(name);
  EXPECT_NE(child, nullptr) << name.toStdString();
  return child;
}

// Drives the dialog through its object names and checks two sides of each action: what the widgets
// show, and what the plan block and its files hold afterwards. Rows count from 1 to kRows, while
// the vectors returned by the helpers count from 0.
class SchemeManagementTest : public PlanWindowsTest {
 protected:
  void SetUp() override {
    PlanWindowsTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function. Without this check the
    // dialog would be built on a half-prepared fixture.
    if (HasFailure()) return;
    dialog = std::make_unique<SchemeManagementDialog>();
  }
  void TearDown() override {
    // The dialog is destroyed before the base fixture is torn down, so it does not outlive what
    // the base has set up.
    dialog.reset();
    PlanWindowsTest::TearDown();
  }
  // Plans "a", "b", "c" of the upper jaw, of growing stage counts; none open.
  void MakeThree() {
    MakePlan(kUpperArch, "a", 0.25);
    MakePlan(kUpperArch, "b", 0.25);
    MakePlan(kUpperArch, "c", 0.25);
    plan->CloseTreatmentPlane();
  }
  void Show() { ASSERT_TRUE(ShowActiveOnSharedDisplay(dialog.get())); }
  // Object names are a kind plus the row number: ("schemeName", 3) gives "schemeName3".
  QString Row(const char* kind, int n) { return QString("%1%2").arg(kind).arg(n); }
  MineLabel* Name(int n) { return Child<MineLabel>(*dialog, Row("schemeName", n)); }
  QWidget* Frame(int n) { return Child<QWidget>(*dialog, Row("SchemeFrame", n)); }
  QStackedWidget* Stack(int n) { return Child<QStackedWidget>(*dialog, Row("stackedWidget", n)); }
  // The 1 in the middle belongs to the fixed part of the name, so the editor of row 3 is
  // "schemeName1LineEdit3".
  QLineEdit* LineEdit(int n) { return Child<QLineEdit>(*dialog, Row("schemeName1LineEdit", n)); }
  void Click(const QString& name) { QTest::mouseClick(Child<QPushButton>(*dialog, name), Qt::LeftButton); }
  // Sends a press without a release, so a row has to react to the press itself. The point is
  // relative to the widget and must lie inside it.
  void Press(QWidget* widget) { QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10)); }
  // The selection is read from the style sheet. The text "SchemeSelected" matches both the plain
  // and the "_en" image, so this works in every language the tests set.
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int n = 1; n <= SchemeManagementDialog::kRows; ++n)
      if (Frame(n)->styleSheet().contains("SchemeSelected")) rows.push_back(n);
    return rows;
  }
  // isVisibleTo asks whether the row would be visible if the dialog were shown. Tests that never
  // show the dialog can therefore still read the list.
  std::vector<QString> ShownNames() {
    std::vector<QString> names;
    for (int n = 1; n <= SchemeManagementDialog::kRows; ++n)
      if (Frame(n)->isVisibleTo(dialog.get())) names.push_back(Name(n)->text());
    return names;
  }
  // Returns 0 when no visible row has the name; as rows start at 1, callers test for a result
  // above 0.
  int RowOf(const QString& name) {
    for (int n = 1; n <= SchemeManagementDialog::kRows; ++n)
      if (Frame(n)->isVisibleTo(dialog.get()) && Name(n)->text() == name) return n;
    return 0;
  }
  // Starts editing the row's name, types the text and ends with the key.
  void Rename(int n, const QString& text, Qt::Key key) {
    Click(Row("schemeNameEdit", n));
    // Page 1 of the stack is the editing state; the tests expect page 0 again once the edit has
    // ended.
    ASSERT_EQ(Stack(n)->currentIndex(), 1);
    LineEdit(n)->setText(text);
    QTest::keyClick(LineEdit(n), key);
  }
  QString PlanFolder() const { return QString::fromStdString(mouth->GetPatientPath(true)) + "UserDataInfo/Treatment/"; }
  // Gives the raw text, or an empty string if the file cannot be opened. Callers search for a name
  // together with its quotation marks, so that "b" is not found inside a longer name.
  QString TableText() const {
    QFile file(PlanFolder() + "fileList.json");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QStringList PlanFiles() const {
    QStringList files;
    QDirIterator it(PlanFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // The directory iterator promises no order, so the list is sorted to make two snapshots
    // comparable.
    files.sort();
    return files;
  }

  std::unique_ptr<SchemeManagementDialog> dialog;
};

TEST_F(SchemeManagementTest, ARefreshShowsTheFirstFourteenPlansAndMarksTheCurrentOne) {
  // Twenty plans are more than the fourteen rows expected below, so the last six of the listing
  // must not appear.
  for (int k = 1; k <= 20; ++k) MakePlan(kUpperArch, "plan" + std::to_string(k), 0.25);
  plan->CloseTreatmentPlane();
  std::vector<FileInfoToUI> listed;
  plan->UpdateTreatmentList(listed);
  ASSERT_EQ(listed.size(), 20u);
  std::vector<QString> first14;
  // The expected names follow the order of the plan block's own listing, which need not be the
  // order of creation.
  for (int k = 0; k < 14; ++k) first14.push_back(QString::fromStdString(listed[k].name));
  // Index 4 of the listing is row 5 of the dialog, the row checked below.
  const QString current = first14[4];
  // Language 1 takes the "_en" image; 0 and -1 both take the plain one.
  for (int language : {1, 0, -1}) {
    SCOPED_TRACE(language);
    IniSetting::SetLanguage(language);
    // The name is set before the refresh because the refresh is what looks for it and marks its
    // row.
    dialog->SetCurrentSchemeName(current);
    dialog->UpdateSchemeList();
    EXPECT_EQ(ShownNames(), first14);
    EXPECT_EQ(SelectedRows(), std::vector<int>{5});
    EXPECT_TRUE(Frame(5)->styleSheet().contains(language == 1 ? "SchemeSelected_en.png" : "SchemeSelected.png"));
    EXPECT_EQ(Child<QLabel>(*dialog, "schemeDate5")->text(), QString::fromStdString(listed[4].time));
  }
  // A refresh that finds the current plan makes it exportable.
  QSignalSpy asked(dialog.get(), &SchemeManagementDialog::ShowSchemeExportTypeDialog);
  Click("SchemeExport");
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0).at(0).toString(), current);
  EXPECT_EQ(asked.at(0).at(1).toString(), QString::fromStdString(listed[4].time));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SchemeManagementTest, OpeningARowLoadsItsPlanAndSelectsOnlyThatRow) {
  MakeThree();
  dialog->UpdateSchemeList();
  QSignalSpy tool(dialog.get(), &SchemeManagementDialog::ShowTreatmentPlan);
  QSignalSpy displays(dialog.get(), &SchemeManagementDialog::existAttachmentAndIPR);
  QSignalSpy strip(dialog.get(), &SchemeManagementDialog::UpdateTreantPlayWidget);
  // The step count can tell the two plans apart only if it differs. Opening "c" first and then the
  // shorter "b" would also reveal stages left over from "c".
  ASSERT_LT(stages["b"], stages["c"]);
  for (const char* name : {"c", "b"}) {
    SCOPED_TRACE(name);
    const int row = RowOf(name);
    ASSERT_GT(row, 0);
    Press(Frame(row));
    EXPECT_EQ(plan->GetPlanStepNum(kUpperArch), stages[name]);
    EXPECT_EQ(plan->GetTreatmentPlaneName(), name);
    EXPECT_EQ(SelectedRows(), std::vector<int>{row});
  }
  EXPECT_EQ(tool.count(), 2);
  // A plan opened from this dialog is announced with false; the records window announces its plans
  // with true.
  EXPECT_FALSE(tool.at(0).at(0).toBool());
  ASSERT_EQ(displays.count(), 2);
  EXPECT_EQ(displays.at(1), (QList<QVariant>{false, false}));
  EXPECT_EQ(strip.count(), 2);
  EXPECT_FALSE(strip.at(0).at(0).toBool());
}

TEST_F(SchemeManagementTest, RenamingCommitsOnceAndRefusesTakenAndEmptyNames) {
  MakeThree();
  dialog->SetCurrentSchemeName("c");
  dialog->UpdateSchemeList();
  Show();
  const QString taken = "Plan name already existed, please rename.";
  const QString empty = "Plan name cannot be empty.";
  struct Step {
    const char* from;
    const char* to;
    Qt::Key key;
    QString message;  // empty: accepted
  };
  // The steps build on each other: four refused names leave "a" in place, the fifth turns it into
  // "x1" and the sixth starts from there. Escape commits the text just as Return does.
  const Step steps[] = {
      {"a", "a", Qt::Key_Return, taken},   {"a", "b", Qt::Key_Enter, taken}, {"a", "", Qt::Key_Return, empty},
      {"a", "   ", Qt::Key_Return, empty}, {"a", "x1", Qt::Key_Return, ""},  {"x1", "x2", Qt::Key_Escape, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.from) + " -> " + step.to);
    messages.clear();
    const int row = RowOf(step.from);
    ASSERT_GT(row, 0);
    Rename(row, step.to, step.key);
    // Ending an edit can also take the focus away. Handling the pending events first lets a second
    // commit show up as an extra message in the comparison below.
    QApplication::processEvents();
    EXPECT_EQ(Contents(), step.message.isEmpty() ? QStringList() : QStringList{step.message});
    const QString shown = step.message.isEmpty() ? step.to : step.from;
    EXPECT_GT(RowOf(shown), 0);
    EXPECT_EQ(Stack(row)->currentIndex(), 0);
    EXPECT_TRUE(plan->IsExistName(shown.toStdString()));
    // A taken name is in the table because another plan, or the plan itself, already has it, and
    // an accepted one because it was written. The blank names alone must be absent.
    EXPECT_EQ(TableText().contains("\"" + QString(step.to) + "\""), step.message != empty);
  }
  EXPECT_FALSE(plan->IsExistName("a"));
  // The renamed plan is now the current one.
  EXPECT_EQ(SelectedRows(), std::vector<int>{RowOf("x2")});

  // After an accepted rename neither a Tab nor a modal box elsewhere commits again.
  messages.clear();
  QTest::keyClick(dialog.get(), Qt::Key_Tab);
  QDialog other;
  // exec() blocks until the box closes, so the action that closes it has to be arranged
  // beforehand.
  WhenModal([&other] { other.accept(); });
  other.exec();
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(plan->IsExistName("x2"));
}

TEST_F(SchemeManagementTest, ALostFocusCommitsTheEditOnce) {
  MakeThree();
  dialog->UpdateSchemeList();
  Show();
  const int row = RowOf("b");
  Click(Row("schemeNameEdit", row));
  QLineEdit* edit = LineEdit(row);
  // The Tab below can cause a loss of focus only if the editor has the focus, and the window
  // system may grant that late.
  ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000));
  edit->setText("renamed");
  QTest::keyClick(edit, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(plan->IsExistName("renamed"));
  EXPECT_EQ(Stack(row)->currentIndex(), 0);
}

TEST_F(SchemeManagementTest, DeletingAsksAndTheDeletedCurrentPlanCannotBeExported) {
  MakeThree();
  // The rows are filled by the refresh, so it has to run before the row is looked up.
  const int row = [&] {
    dialog->UpdateSchemeList();
    return RowOf("b");
  }();
  Press(Frame(row));  // "b" is now open and current
  dialog->SetSchemeOpened(true);
  const QStringList before = PlanFiles();
  QSignalSpy deleted(dialog.get(), &SchemeManagementDialog::TriggerOnDeleteScheme);
  // With answer at 0 the question counts as refused: files stay and no signal is sent. With 1 the
  // deletion goes ahead.
  answer = 0;
  Click(Row("SchemeDelete", row));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "delete plan");
  EXPECT_EQ(messages[0].content, "Do you want to delete this plan?");
  EXPECT_TRUE(messages[0].withCancel);
  EXPECT_EQ(PlanFiles(), before);
  EXPECT_EQ(deleted.count(), 0);

  answer = 1;
  messages.clear();
  // The row number is still valid here, since the refused deletion left the list as it was.
  Click(Row("SchemeDelete", row));
  EXPECT_EQ(deleted.count(), 1);
  EXPECT_FALSE(plan->IsExistName("b"));
  EXPECT_FALSE(TableText().contains("\"b\""));
  // The plan's files must go as well as its entry in the table.
  EXPECT_LT(PlanFiles().size(), before.size());
  EXPECT_EQ(ShownNames(), (std::vector<QString>{"a", "c"}));
  EXPECT_TRUE(SelectedRows().empty());
  messages.clear();
  QSignalSpy asked(dialog.get(), &SchemeManagementDialog::ShowSchemeExportTypeDialog);
  Click("SchemeExport");
  EXPECT_EQ(asked.count(), 0);
  EXPECT_EQ(Contents(), QStringList{"Please select a plan before exporting."});
}

TEST_F(SchemeManagementTest, TheAddTileClosesThePlanAndAsksForANewOne) {
  MakeThree();
  dialog->UpdateSchemeList();
  Press(Frame(RowOf("a")));
  dialog->SetSchemeOpened(true);
  // The plan has to be open at this point, or finding it closed after the click would prove
  // nothing.
  ASSERT_TRUE(plan->GetTreatmentIsOpen(kBothArch));
  QSignalSpy reset(dialog.get(), &SchemeManagementDialog::ResetTreatmentPlayWidget);
  QSignalSpy displays(dialog.get(), &SchemeManagementDialog::existAttachmentAndIPR);
  Click("AddNewScheme");
  EXPECT_FALSE(plan->GetTreatmentIsOpen(kBothArch));
  EXPECT_EQ(reset.count(), 1);
  ASSERT_EQ(displays.count(), 1);
  EXPECT_EQ(displays.at(0), (QList<QVariant>{false, false}));
  EXPECT_TRUE(SelectedRows().empty());
  QSignalSpy asked(dialog.get(), &SchemeManagementDialog::ShowSchemeExportTypeDialog);
  // The add tile leaves no current plan, so the strip's export is refused with the same message as
  // after a deletion.
  Click("SchemeExport");
  EXPECT_EQ(asked.count(), 0);
  EXPECT_EQ(Contents(), QStringList{"Please select a plan before exporting."});
}

TEST_F(SchemeManagementTest, ExportRequestsCarryTheRowsOrTheCurrentPlansNameAndDate) {
  MakeThree();
  dialog->UpdateSchemeList();
  QSignalSpy asked(dialog.get(), &SchemeManagementDialog::ShowSchemeExportTypeDialog);
  const int row = RowOf("c");
  const QString date = Child<QLabel>(*dialog, Row("schemeDate", row))->text();
  // An empty date would make the comparisons with it below meaningless.
  ASSERT_FALSE(date.isEmpty());
  // The row's button is "schemeExport" plus a number, while the strip's button is "SchemeExport"
  // with a capital S.
  Click(Row("schemeExport", row));
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0), (QList<QVariant>{"c", date}));
  // Exporting from a row also opens that plan and selects its row, which is why the strip can
  // export it next.
  EXPECT_EQ(plan->GetTreatmentPlaneName(), "c");
  EXPECT_EQ(SelectedRows(), std::vector<int>{row});

  // From the tool strip: the date of the last refresh, then the text given last.
  dialog->UpdateSchemeList();
  Click("SchemeExport");
  dialog->onCurrentSchemeUpdateTimeSend("2026/12/02 10:30");
  Click("SchemeExport");
  ASSERT_EQ(asked.count(), 3);
  EXPECT_EQ(asked.at(1), (QList<QVariant>{"c", date}));
  EXPECT_EQ(asked.at(2), (QList<QVariant>{"c", "2026/12/02 10:30"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SchemeManagementTest, NamesAreShownAsTyped) {
  MakePlan(kUpperArch, "<b>x</b>", 0.25);
  dialog->UpdateSchemeList();
  EXPECT_EQ(Name(1)->text(), "<b>x</b>");
  EXPECT_EQ(Name(1)->textFormat(), Qt::PlainText);
  // A tool tip is read as rich text, unlike the label, so the name inside it has to be escaped:
  // "<" becomes "&lt;".
  EXPECT_EQ(Name(1)->toolTip(), "<font style='font-size:13px'>&lt;b&gt;x&lt;/b&gt;</font>");
}

TEST_F(SchemeManagementTest, OnlyTheTitleStripDragsTheDialog) {
  Show();
  // The strip is 40 pixels high: y = 39 is its last line and y = 40 the first line below it.
  for (int y : {39, 40}) {
    SCOPED_TRACE(y);
    const QPoint start = dialog->pos();
    SendMouse(dialog.get(), QEvent::MouseButtonPress, {100, y}, Qt::LeftButton, Qt::LeftButton);
    dialog->move(dialog->pos());  // SendMouse maps with the position as it is
    // The global position lies (30, 20) from the pressed point, and that is the shift the dialog
    // must follow. The event is built by hand to set this position directly.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, y), QPointF(dialog->mapToGlobal(QPoint(100, y)) + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &move);
    EXPECT_EQ(dialog->pos() - start, y < 40 ? QPoint(30, 20) : QPoint(0, 0));
    // The release ends the drag, so that the second round does not start with the first one still
    // active.
    SendMouse(dialog.get(), QEvent::MouseButtonRelease, {100, y}, Qt::LeftButton, Qt::NoButton);
  }
}

// The buttons that open server-backed windows rest for 2 s; the others never.
TEST(SchemePlanButtonsTest, ServerButtonsRestTwoSecondsAfterAPress) {
  SchemeToolWidget tool;
  SchemeManagementDialog dialog;
  tool.show();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(tool.size(), QSize(256, 60));
  // QSignalSpy can be neither copied nor moved, so each row holds it through a pointer and can
  // itself be moved into the vector.
  struct Row {
    QWidget* owner;
    const char* button;
    std::unique_ptr<QSignalSpy> spy;
    bool rests;
  };
  std::vector<Row> rows;
  rows.push_back(
      {&tool, "SchemeImport", std::make_unique<QSignalSpy>(&tool, &SchemeToolWidget::ShowSubmitSchemeWidget), true});
  rows.push_back({&tool, "SchemeCommunication",
                  std::make_unique<QSignalSpy>(&tool, &SchemeToolWidget::ShowSchemeRemoteListWidget), true});
  rows.push_back({&dialog, "SchemeSubmissionAudit",
                  std::make_unique<QSignalSpy>(&dialog, &SchemeManagementDialog::ShowSchemeSubmissionAuditWidget),
                  true});
  rows.push_back({&dialog, "SchemeSubmissionRecord",
                  std::make_unique<QSignalSpy>(&dialog, &SchemeManagementDialog::ShowSchemeSubmissionRecordWidget),
                  true});
  rows.push_back({&tool, "SchemeManagement",
                  std::make_unique<QSignalSpy>(&tool, &SchemeToolWidget::ShowSchemeManagementWidget), false});
  rows.push_back(
      {&tool, "SchemeExport", std::make_unique<QSignalSpy>(&tool, &SchemeToolWidget::triggerOnSchemeExprot), false});
  auto press = [](Row& row) { QTest::mouseClick(row.owner->findChild<QPushButton*>(row.button), Qt::LeftButton); };
  // One clock serves all rows. It starts before the first press, so it reads no less than the time
  // a button has been resting.
  QElapsedTimer since;
  since.start();
  for (Row& row : rows) {
    press(row);
    press(row);
    // A resting button is disabled and ignores the second click, hence one signal instead of two.
    EXPECT_EQ(row.spy->count(), row.rests ? 1 : 2) << row.button;
  }
  // A busy machine may run the timer late; the rest is never shorter (a few
  // ms of slack for the millisecond clocks' rounding).
  for (Row& row : rows) {
    QPushButton* button = row.owner->findChild<QPushButton*>(row.button);
    while (!button->isEnabled() && since.elapsed() < 30000) QTest::qWait(20);
    EXPECT_TRUE(button->isEnabled()) << row.button;
    if (row.rests) EXPECT_GE(since.elapsed(), 1995) << row.button;
    // Counting from here keeps the check independent of the one or two signals sent earlier.
    const int before = row.spy->count();
    press(row);
    EXPECT_EQ(row.spy->count(), before + 1) << row.button;
  }
}

}  // namespace

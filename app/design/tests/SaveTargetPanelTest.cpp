// The saved-target panel over the real saved-states block of a synthetic
// case, in both languages: creating, numbering, renaming, deleting and
// applying targets, and what the window shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/SaveTargetDelegate.h"
#include "design/SaveTargetFramelessWidget.h"
#include "design/SaveTargetModel.h"
#include "design/SaveTargetWidget.h"
#include "plan/SaveFinalStateFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/StyledControls.h"
#include "widgets/SubTitleBarWidget.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Drives the target list as a user would, with clicks and keys, and compares the rows in the
// panel's model with the names stored in the block. SetUp points the process-wide manager at a
// fresh case, opens the block and only then creates the window; TearDown takes these down again,
// window first. Tests that change the block directly must call UpdateTargetList before they use
// the rows, because the model does not follow by itself. The test parameter is the language, and
// the expected texts follow from it.
class SaveTargetPanelTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The language setting outlives the test, so the old value is kept for TearDown. The new one
    // is set before the window exists, so the window is built in it.
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(GetParam());
    ActionManager::GetInstance()->UncheckAll();
    manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
    manager->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("save-target");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    molvra::test::BuildMovementCase(data, root, "case_targets", options);
    // The cast gives null for a missing block as well as for one of another type; the assertion
    // then ends SetUp before the pointer is used.
    block = dynamic_cast<SaveFinalStateFB*>(manager->GetFunctionBlock(FB_SAVE_FINAL_STATE));
    ASSERT_NE(block, nullptr);
    manager->OpenFunctionBlcok(FB_SAVE_FINAL_STATE);
    window = std::make_unique<SaveTargetFramelessWidget>();
    window->UpdateTargetList();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The window goes while its block and data still exist. The manager outlives the fixture, so its
  // pointers to the data and the view are cleared before the data member dies.
  void TearDown() override {
    window.reset();
    manager->CloseFunctionBlock(FB_SAVE_FINAL_STATE);
    manager->CloseCaseData();
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    ActionManager::GetInstance()->UncheckAll();
    IniSetting::SetLanguage(m_language);
    // With an error code, remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  SaveTargetWidget* Panel() { return window->Content(); }
  QListView* List() { return Panel()->ListView(); }
  // Includes the create row, which is the last entry.
  QStringList Shown() {
    QStringList rows;
    for (int r = 0; r < Panel()->Model()->rowCount(); ++r)
      rows << Panel()->Model()->index(r, 0).data(Qt::DisplayRole).toString();
    return rows;
  }
  // Asks the block and not the model, so there is no create row here and the order is the block's
  // own.
  QStringList Stored() {
    std::vector<std::string> names;
    block->UpdateFinalStateList(names);
    QStringList list;
    for (const std::string& name : names) list << QString::fromStdString(name);
    return list;
  }
  // Spelled out instead of asked from the widget, so a changed wording makes the tests fail.
  QString Prefix() const { return GetParam() == 0 ? QString("目标位方案") : QString("target plan"); }
  QString CreateRow() const { return GetParam() == 0 ? QString("+新建目标位方案") : QString("+create target plan"); }
  void ClickRow(int row) {
    // visualRect is in viewport coordinates, so the click must go to the viewport and not to the
    // list itself.
    const QRect rect = List()->visualRect(Panel()->Model()->index(row, 0));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
  }
  // Relies on the create row being last: with three targets the model has four rows and the click
  // goes to row 3.
  void ClickCreate() { ClickRow(Panel()->Model()->rowCount() - 1); }
  // Opens the rename editor on the row and commits the text.
  // `whenModal` runs inside a box the commit opens.
  void Rename(int row, const QString& text, std::function<void()> whenModal = nullptr) {
    // The rename button gets no row of its own; it works on the current one.
    List()->setCurrentIndex(Panel()->Model()->index(row, 0));
    QTest::mouseClick(Panel()->RenameButton(), Qt::LeftButton);
    auto* editor = List()->findChild<QLineEdit*>();
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    // The view commits through a posted event: wait for the box rather than
    // for the next turn of the loop.
    auto* poll = new QTimer;
    if (whenModal) {
      QObject::connect(poll, &QTimer::timeout, [poll, whenModal] {
        if (!QApplication::activeModalWidget()) return;
        // Stopped before the callback, so that further ticks cannot run it a second time.
        poll->stop();
        whenModal();
      });
      poll->start(10);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Keeps the event loop turning for about 200 ms, so the posted commit, and any box it opens,
    // happens before the caller checks.
    for (int k = 0; k < 20; ++k) QTest::qWait(10);
    // If no box came, deleting the timer also keeps the callback from running later, when the
    // locals it refers to are gone.
    delete poll;
  }
  // Moves relative to the present place: element (0, 3) is the x translation, and mm is added to
  // it. The matrix is copied first and handed back through SetMatrix.
  void Shift(ToothID id, double mm) {
    CoordinateSystem* frame = data.GetMouthObject()->GetToothObject(id)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + mm);
    frame->SetMatrix(m);
  }
  double X(ToothID id) {
    return data.GetMouthObject()->GetToothObject(id)->GetCoordinateSystem()->GetMatrix()->GetElement(0, 3);
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  SaveFinalStateFB* block = nullptr;
  std::unique_ptr<SaveTargetFramelessWidget> window;
  std::string root;

 private:
  int m_language = -1;
};

TEST_P(SaveTargetPanelTest, OneClickOnTheCreateRowAddsTheFirstNumberAndRecordsThePlacement) {
  EXPECT_EQ(Shown(), QStringList{CreateRow()});
  EXPECT_EQ(Panel()->Model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(65, 134, 170));
  EXPECT_FALSE(Panel()->Model()->index(0, 0).data(Qt::EditRole).isValid());
  // Moved before creating, so that the recorded placement differs from the starting one: x is 1.5
  // when recorded, 3.5 after the second shift, and 1.5 again after the click on the name.
  Shift(8, 1.5);
  ClickCreate();
  EXPECT_EQ(Shown(), (QStringList{Prefix() + "1", CreateRow()}));
  EXPECT_EQ(Panel()->Model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
  EXPECT_EQ(Stored(), QStringList{Prefix() + "1"});

  // A click on the name puts its placement back.
  Shift(8, 2.0);
  ClickRow(0);
  EXPECT_NEAR(X(8), 1.5, 1e-12);
  SaveScreenshot(*window, QString("save-target-panel-%1").arg(GetParam()));
}

// In the third case "plain" and the name ending in "2x" take no number, so only 1 is in use and
// the next is 2; reading "2x" as 2 would give 3.
TEST_P(SaveTargetPanelTest, TheNextNumberIsTheSmallestFreeOneAndOtherNamesCountAsZero) {
  struct Row {
    QStringList names;
    QString next;
  };
  const QString p = Prefix();
  const Row rows[] = {
      {{p + "1", p + "3"}, p + "2"},
      {{p + "2"}, p + "1"},
      {{"plain", p + "2x", p + "1"}, p + "2"},
  };
  for (const Row& row : rows) {
    // Stored returns a copy, so deleting from the block does not disturb the loop. With all old
    // names gone there is no gap, and the new target comes last.
    for (const QString& name : Stored()) block->DeleteStateData(name.toStdString());
    for (const QString& name : row.names) ASSERT_TRUE(block->RecordCurrentState(name.toStdString()));
    window->UpdateTargetList();
    ClickCreate();
    EXPECT_EQ(Stored().last(), row.next) << row.names.join(',').toStdString();
  }
}

TEST_P(SaveTargetPanelTest, RenamingToAnotherRowsNameWarnsAndToItsOwnNameIsSentToTheBlock) {
  for (const char* name : {"A", "B"}) ASSERT_TRUE(block->RecordCurrentState(name));
  window->UpdateTargetList();

  QString warning;
  // Row 0 is "A", so "B" clashes with row 1. The box has to be closed from inside the callback.
  Rename(0, "B", [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    warning = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(warning, "The name has already existed!");
  EXPECT_EQ(Stored(), (QStringList{"A", "B"}));
  EXPECT_EQ(Shown().mid(0, 2), (QStringList{"A", "B"}));

  std::vector<std::pair<QString, QString>> sent;
  QObject::connect(Panel()->Delegate(), &SaveTargetDelegate::RenameScheme,
                   [&](QString from, QString to) { sent.emplace_back(from, to); });
  // Renaming to the same name opens no box and still sends the pair A, A.
  Rename(0, "A");
  Rename(1, "C");
  EXPECT_EQ(sent, (std::vector<std::pair<QString, QString>>{{"A", "A"}, {"B", "C"}}));
  EXPECT_EQ(Stored(), (QStringList{"A", "C"}));
  EXPECT_EQ(Shown().mid(0, 2), (QStringList{"A", "C"}));
}

TEST_P(SaveTargetPanelTest, DeleteNeedsANameRowAndTheNewTargetTakesTheFreedSlot) {
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(block->RecordCurrentState(name));
  window->UpdateTargetList();
  // No current row, then the create row current: nothing happens.
  List()->setCurrentIndex(QModelIndex());
  QTest::mouseClick(Panel()->DeleteButton(), Qt::LeftButton);
  // Three names fill rows 0 to 2, so row 3 is the create row.
  List()->setCurrentIndex(Panel()->Model()->index(3, 0));
  QTest::mouseClick(Panel()->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(Stored(), (QStringList{"A", "B", "C"}));

  List()->setCurrentIndex(Panel()->Model()->index(1, 0));
  QTest::mouseClick(Panel()->DeleteButton(), Qt::LeftButton);
  // The model appends the new target after "C", while the block puts it in the slot "B" left. The
  // two orders agree only after the list is reloaded.
  ClickCreate();
  const QString added = Prefix() + "1";
  EXPECT_EQ(Shown(), (QStringList{"A", "C", added, CreateRow()}));
  window->UpdateTargetList();
  EXPECT_EQ(Shown(), (QStringList{"A", added, "C", CreateRow()}));
}

TEST_P(SaveTargetPanelTest, TheCloseButtonSwitchesTheToolOff) {
  QAction* action = ActionManager::GetInstance()->GetAction(21);
  ASSERT_NE(action, nullptr);
  action->setChecked(true);
  // Emits the title bar's signal directly, so the test covers the reaction to it and not the
  // button's own click handling.
  emit window->TitleBar()->ClickCloseButton();
  EXPECT_FALSE(action->isChecked());
  EXPECT_EQ(window->size(), QSize(260, 398));
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveTargetPanelTest, ::testing::Values(0, 1));

// The settings file holds only 0 or 1; an unset language (-1) reaches the
// rule through other callers.
TEST(SaveTargetPrefixTest, ChineseForLanguageZeroOnly) {
  EXPECT_EQ(SaveTargetWidget::TargetNamePrefix(0), QString("目标位方案"));
  for (int language : {1, -1, 2}) EXPECT_EQ(SaveTargetWidget::TargetNamePrefix(language), QString("target plan"));
}

}  // namespace

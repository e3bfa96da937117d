// The movement-amount window on the real move block over a synthetic case
// whose teeth start at known poses.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <filesystem>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "IniSetting.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/MovementAmountButton.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/MovementAmountModel.h"
#include "design/MovementAmountTitleBar.h"
#include "design/MovementAmountWidget.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Runs each test in Chinese (0) and English (1) on a fresh case loaded into the process-wide
// function block manager. Tests move tooth frames or send playback steps, call
// ShowUpperMovementTable to load a jaw, and read the cells back through the model, which needs no
// visible window.
class MovementAmountTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(GetParam());
    manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
    manager->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("movementtable");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    molvra::test::BuildMovementCase(data, root, "case_movement_table", options);
    // Resets the frame of every tooth present, so a figure in the table comes only from what the
    // test moves afterwards.
    for (ToothID id : GetToothIDsOfArch(kBothArch))
      if (ToothObject* tooth = data.GetMouthObject()->GetToothObject(id))
        tooth->GetCoordinateSystem()->ResetTransform();
    manager->SetOperateStep(16);
    window = std::make_unique<MovementAmountFramelessWidget>();
  }
  void TearDown() override {
    // The window goes while the case is still loaded. The manager outlives the test, so its
    // pointer to the member data is cleared before that member is destroyed.
    window.reset();
    manager->CloseCaseData();
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    // With the error code overload a folder that cannot be removed does not throw out of TearDown.
    std::filesystem::remove_all(root, ec);
  }
  // Moves the tooth along its own first axis, mesial in the case.
  void MoveMesially(int fdi, double mm) {
    CoordinateSystem* frame = data.GetMouthObject()->GetToothObject(FDIToToothID(fdi))->GetCoordinateSystem();
    const CVector3d axis = frame->GetAxis1();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    // The fourth column of the matrix is the translation, so the tooth shifts by mm along the axis
    // and keeps its orientation. The work is done on a copy, and the frame changes only through
    // SetMatrix.
    for (int k = 0; k < 3; ++k) m->SetElement(k, 3, m->GetElement(k, 3) + mm * axis[k]);
    frame->SetMatrix(m);
  }
  QString Cell(int row, int column) const {
    MovementAmountModel* model = window->Content()->Model();
    return model->data(model->index(row, column)).toString();
  }
  int ColumnOf(int fdi) const {
    // Columns 0 and 1 hold the row labels and 2 to 17 the sixteen teeth. The numbers in row 0 are
    // padded with blanks, hence the trim; a tooth of the jaw not shown gives -1.
    for (int column = 2; column < 18; ++column)
      if (Cell(0, column).trimmed() == QString::number(fdi)) return column;
    return -1;
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  MolvraData data;
  std::string root;
  std::unique_ptr<MovementAmountFramelessWidget> window;

 private:
  int m_language = -1;
};

TEST_P(MovementAmountTest, TheCellsShowTheMoveBlocksTextsForTheShownJaw) {
  MovementAmountModel* model = window->Content()->Model();
  EXPECT_EQ(model->rowCount(), 7);
  EXPECT_EQ(model->columnCount(), 18);
  // At step 15 the table has tooth numbers but no amounts, so all six rows show dashes; at step 16
  // the same cells hold figures.
  manager->SetOperateStep(15);
  window->ShowUpperMovementTable(true, -1);
  EXPECT_EQ(Cell(0, 2), "18" + QString(10, ' '));
  for (int row = 1; row < 7; ++row)
    for (int column = 2; column < 18; ++column) EXPECT_EQ(Cell(row, column), "--") << row << " " << column;

  manager->SetOperateStep(16);
  MoveMesially(11, 0.25);
  // The table is loaded again by this call, after the tooth has moved.
  window->ShowUpperMovementTable(true, -1);
  const int column11 = ColumnOf(11);
  // The upper row starts with 18 in column 2 and counts down, so 11 stands at 2 + 7 = 9.
  ASSERT_EQ(column11, 9);
  EXPECT_EQ(Cell(1, column11), "0.25M");
  for (int row = 1; row < 7; ++row) EXPECT_EQ(Cell(row, ColumnOf(12)), "0.00") << row;
  EXPECT_EQ(Cell(1, 0), GetParam() == 0 ? QString::fromUtf8("平移  ") : "translation");
  EXPECT_EQ(Cell(1, 1), GetParam() == 0 ? QString::fromUtf8("近中(M)/远中(D)mm ") : "mesial(M)/distal(D) mm ");

  window->onTotalStepInit(20, 12);
  window->onToothStepUpdate(kUpperArch, 7);
  window->ShowUpperMovementTable(true, 11);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  SaveScreenshot(*window, QString("movement_table") + (GetParam() == 0 ? "_cn" : "_en"));
  // Every column fits the window in either language.
  QTableView* view = window->Content()->View();
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view->verticalScrollBar()->isVisible());
  EXPECT_LE(view->columnViewportPosition(17) + view->columnWidth(17), view->viewport()->width());
  const QImage shot = window->Content()->View()->viewport()->grab().toImage();
  const QRect cell = window->Content()->View()->visualRect(model->index(3, column11));
  // Two pixels inside the cell's corner lies its background, clear of the text. The grab is of the
  // viewport, so visualRect coordinates apply unchanged.
  EXPECT_EQ(shot.pixelColor(cell.left() + 2, cell.top() + 2), QColor(196, 221, 241));  // the marked column
  const QRect other = window->Content()->View()->visualRect(model->index(3, column11 + 1));
  EXPECT_EQ(shot.pixelColor(other.left() + 2, other.top() + 2), QColor(Qt::white));

  window->ShowUpperMovementTable(false, -1);
  EXPECT_EQ(Cell(0, 2), "48" + QString(10, ' '));
  // Teeth 48 to 41 fill columns 2 to 9, and the other side begins with 31 in column 10.
  EXPECT_EQ(Cell(0, 10), "31" + QString(10, ' '));
  EXPECT_EQ(Cell(1, ColumnOf(41)), "0.00");
}

TEST_P(MovementAmountTest, TheRememberedToothIsMarkedOnlyInItsOwnJaw) {
  MovementAmountModel* model = window->Content()->Model();
  const struct {
    bool upper;
    int tooth;
    int column;
    int remembered;
  } rows[] = {{false, 31, 10, 31}, {true, -1, 0, 31},   {false, -1, 10, 31},
              {true, 36, 0, 36},   {false, -1, 15, 36}, {true, 18, 2, 18}};
  for (const auto& row : rows) {
    window->ShowUpperMovementTable(row.upper, row.tooth);
    EXPECT_EQ(model->HighlightedColumn(), row.column) << row.upper << " " << row.tooth;
    EXPECT_EQ(window->Content()->RememberedTooth(), row.remembered) << row.upper << " " << row.tooth;
    EXPECT_EQ(model->IsUpper(), row.upper);
    EXPECT_TRUE(window->TitleBar()->Button(row.upper)->isChecked());
  }
}

TEST_P(MovementAmountTest, TheBadgesFollowThePlaybackWithoutReloadingTheTable) {
  MovementAmountTitleBar* bar = window->TitleBar();
  window->ShowUpperMovementTable(true, -1);
  window->onTotalStepInit(20, 0);
  window->onToothStepUpdate(kUpperArch, 25);
  // Step 25 is capped at the jaw's total of 20, and a jaw with no steps shows 0/0.
  EXPECT_EQ(bar->Button(true)->BadgeText(), "20/20");
  EXPECT_EQ(bar->Button(false)->BadgeText(), "0/0");
  EXPECT_TRUE(bar->Button(true)->isChecked());
  window->onTotalStepInit(20, 12);
  window->onToothStepUpdate(kLowerArch, 9);
  // One step number serves both badges, each with its own total. The jaw passed in only decides
  // which button is checked.
  EXPECT_EQ(bar->Button(true)->BadgeText(), "9/20");
  EXPECT_EQ(bar->Button(false)->BadgeText(), "9/12");
  EXPECT_TRUE(bar->Button(false)->isChecked());
  EXPECT_TRUE(window->Content()->Model()->IsUpper());  // until the next ShowUpperMovementTable
  window->onTotalStepInit(0, 12);
  EXPECT_EQ(bar->Button(true)->BadgeText(), "0/0");
  // A click on a jaw button shows that jaw with the remembered tooth.
  QTest::mouseClick(bar->Button(true), Qt::LeftButton);
  EXPECT_TRUE(window->Content()->Model()->IsUpper());
  window->show();
  // The table still shows the upper jaw, so this click has to change it, unlike the one before.
  QTest::mouseClick(bar->Button(false), Qt::LeftButton);
  EXPECT_FALSE(window->Content()->Model()->IsUpper());
  EXPECT_FALSE(window->ShowsUpperTable());
}

INSTANTIATE_TEST_SUITE_P(Languages, MovementAmountTest, ::testing::Values(0, 1));

}  // namespace

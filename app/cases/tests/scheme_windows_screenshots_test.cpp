// Pictures of the plan windows in Chinese (0) and English (1), each with what
// it must show checked on the picture itself.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "cases/CasePageWindow.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/tests/PlanWindowsFixture.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

using plan_windows_test::PlanWindowsTest;

// Renders the plan windows in each language, saves a picture of each and checks chosen pixels,
// heights and masks. The test parameter is the language: it reaches the fixture through Language()
// and the picture names through Name(). Each picture test fills a window, shows it with Show(),
// saves it and then samples colours with At(). A last test, run once without the parameter, checks
// the rounded masks of four windows right after show() and after a resize.
class SchemeWindowsPictureTest : public PlanWindowsTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  QString Name(const char* what) const { return QString("%1_%2").arg(what).arg(GetParam()); }
  // Returns void because ASSERT_TRUE needs that. A failed wait leaves just this helper; the
  // calling test goes on with the failure recorded.
  static void Show(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The window's picture at the centre of the child.
  static QColor At(QWidget& window, QWidget* child, QPoint offset = QPoint()) {
    // Every call renders the window afresh, so two samples taken in a row show its current state.
    // The offset is in the child's coordinates, counted from its centre.
    const QImage image = RenderMasked(window);
    return image.pixelColor(child->mapTo(&window, child->rect().center() + offset));
  }
};

TEST_P(SchemeWindowsPictureTest, ManagementDialogWithThreePlansOneSelectedAndOneBeingRenamed) {
  MakePlan(kUpperArch, "方案1", 0.25);
  MakePlan(kUpperArch, "plan 2", 0.25);
  MakePlan(kUpperArch, "方案3", 0.25);
  SchemeManagementDialog dialog;
  dialog.SetCurrentSchemeName("plan 2");
  dialog.UpdateSchemeList();
  Show(dialog);
  // The click opens the third row's name editor, which is page 1 of stackedWidget3; the text is
  // then set in that editor.
  QTest::mouseClick(dialog.findChild<QPushButton*>("schemeNameEdit3"), Qt::LeftButton);
  dialog.findChild<QLineEdit*>("schemeName1LineEdit3")->setText("renaming");
  SaveScreenshot(dialog, Name("plan_management"));
  // The rows are the list's three plans; the selected one is drawn in its own colour.
  QWidget* selected = nullptr;
  for (int n = 1; n <= 3; ++n) {
    QWidget* row = dialog.findChild<QWidget*>(QString("SchemeFrame%1").arg(n));
    ASSERT_TRUE(row->isVisible());
    // The selected row is found by its style sheet rather than by a fixed number, so the test does
    // not rest on the order of the list.
    if (row->styleSheet().contains("SchemeSelected")) selected = row;
  }
  ASSERT_NE(selected, nullptr);
  QWidget* normal =
      dialog.findChild<QWidget*>(selected->objectName() == "SchemeFrame1" ? "SchemeFrame2" : "SchemeFrame1");
  // Both rows are sampled at the same offset, so a difference comes from the row and not from the
  // place.
  EXPECT_NE(At(dialog, selected, QPoint(0, 20)), At(dialog, normal, QPoint(0, 20)));
  EXPECT_FALSE(dialog.findChild<QWidget*>("SchemeFrame4")->isVisible());
  EXPECT_EQ(dialog.findChild<QStackedWidget*>("stackedWidget3")->currentIndex(), 1);
  // The corners are cut round.
  EXPECT_EQ(RenderMasked(dialog).pixelColor(1, 1).alpha(), 0);
}

TEST_P(SchemeWindowsPictureTest, PopupAndExportTypeDialog) {
  SchemeSelectionDialog popup;
  Show(popup);
  SaveScreenshot(popup, Name("plan_type_popup"));
  // The button is 90 by 30 with its centre at (44, 14), so this offset samples (4, 2), near the
  // top left corner and away from the middle of the text.
  EXPECT_EQ(At(popup, popup.Button(0), QPoint(-40, -12)), QColor(Qt::white));

  SchemeExportTypeDialog type;
  type.SetSchemeName("plan 2");
  type.SetSchemeDate("2026/12/01 09:30");
  Show(type);
  SaveScreenshot(type, Name("export_type"));
  // The blue head, the white panel below it, round corners.
  const QImage image = RenderMasked(type);
  EXPECT_EQ(image.pixelColor(140, 50), QColor(65, 134, 170));
  EXPECT_EQ(image.pixelColor(20, 75), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_P(SchemeWindowsPictureTest, StlDialogWithEveryRowAndVideoDialog) {
  MakePlan(kUpperArch, "plan 2", 2.0);
  SchemeExportSTLDialog stl;
  stl.SetStepRange(0, plan->GetPlanStepNum(kUpperArch), 0, 0);
  stl.SetPatientNumber("12345678");
  Show(stl);
  for (const char* box : {"customExportCheckBox", "stepMarkCheckBox"})
    QTest::mouseClick(stl.findChild<QCheckBox*>(box), Qt::LeftButton);
  stl.findChild<QComboBox*>("hollowSolidComboBox")->setCurrentIndex(1);
  QTest::mouseClick(stl.findChild<QCheckBox*>("stiffenerCheckBox"), Qt::LeftButton);
  // Lets the events posted by the clicks and the combo box run, so the picture and the height
  // below show the final layout.
  QApplication::processEvents();
  SaveScreenshot(stl, Name("export_stl"));
  // Ten rows high: every row is shown.
  EXPECT_EQ(stl.height(), 40 + 345 + 105 + 39 + 109 + 61 + 39 + 49 + 60 + 70);
  EXPECT_EQ(At(stl, stl.findChild<QWidget*>("sureBtn")), QColor("#4186AA"));
  EXPECT_EQ(At(stl, stl.findChild<QWidget*>("stepMarkBtn"), QPoint(-100, 0)), QColor("#DFEBF1"));

  SchemeExportVideoDialog video;
  video.InitExportParams();
  Show(video);
  SaveScreenshot(video, Name("export_video"));
  EXPECT_EQ(At(video, video.findChild<QWidget*>("sureBtn")), QColor("#4186AA"));
  EXPECT_EQ(At(video, video.findChild<QWidget*>("frame_3"), QPoint(-100, 0)), QColor("#EAEFF3"));
}

// Each TEST_P above runs twice, and the parameter at the end of the picture names keeps the two
// runs from overwriting each other.
INSTANTIATE_TEST_SUITE_P(Languages, SchemeWindowsPictureTest, ::testing::Values(0, 1));

}  // namespace

// The plan windows and the case page are rounded as they show, before their
// first paint, and follow a later resize.
TEST_F(PlanWindowsTest, RoundedFromTheFirstFrameAndAfterAResize) {
  SchemeManagementDialog management;
  SchemeExportTypeDialog exportType;
  SchemeExportSTLDialog stl;
  CasePageWindow casePage;
  casePage.resize(400, 300);
  for (QWidget* window : std::initializer_list<QWidget*>{&management, &exportType, &stl, &casePage}) {
    const QString name = window->metaObject()->className();
    window->show();
    // No events are processed between show() and this check, so the mask has to be set by the
    // showing itself.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0))) << name.toStdString();
    // A window without a mask reports an empty region, which would pass the corner check above.
    // This check proves that a mask is there.
    EXPECT_TRUE(window->mask().contains(window->rect().center())) << name.toStdString();
    window->resize(window->width() + 40, window->height());
    // The point lies in the strip the resize added: the case page grows from 400 to 440 and is
    // tested at x = 420, which a mask kept from the old size would not contain.
    EXPECT_TRUE(window->mask().contains(QPoint(window->width() - 20, window->height() / 2))) << name.toStdString();
    EXPECT_FALSE(window->mask().contains(QPoint(window->width() - 1, 0))) << name.toStdString();
    window->hide();
  }
}

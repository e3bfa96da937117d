// The model's cells and the row delegates: texts in both languages, the
// designer and step rules, name cuts and the operation buttons.
#include <QAbstractItemModelTester>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include "cases/DlgCaseStageAdjustList.h"
#include "cases/PatientListCheckDelegate.h"
#include "cases/PatientListModel.h"
#include "cases/tests/CaseListFixture.h"

namespace {

// Builds a case whose fields can be predicted from its arguments: id "7" gives the alias "MV-7".
// The markup in the patient name is there for the tool tip check, and the creation time is local
// so that the date shown does not depend on the time zone.
PatientListData Row(const QString& id, int status) {
  PatientListData row;
  row.caseId = id;
  row.caseAliasId = "MV-" + id;
  row.patientName = "Li <b>Wei</b>";
  row.caseStatus = status;
  row.createTime = QDateTime(QDate(2026, 11, 2), QTime(9, 30), Qt::LocalTime);
  return row;
}

}  // namespace

TEST_F(CaseListTest, StatusTextsInBothLanguages) {
  struct Case {
    int status, language;
    QString list, related;
  };
  // The texts are compared character for character, including line breaks and spaces, and the two
  // models word the same status differently. Status 99 shows the fallback: "unknown" in English
  // (1) but an empty text in Chinese (0).
  const Case cases[] = {
      {0, 1, "data missing", "data Missing"},
      {0, 0, QString::fromUtf8("待完善"), QString::fromUtf8("待完善")},
      {20, 1, "pending expert's\n verification", "DIY verication"},
      {21, 1, "DIY verification", "DIY verication"},
      {20, 0, QString::fromUtf8("方案专家审核"), QString::fromUtf8("方案专家审核")},
      {35, 1, "pending\n production", "prod planning"},
      {35, 0, QString::fromUtf8("计划生产中"), QString::fromUtf8("计划生产中")},
      {32, 1, "pending \nverification", "pending \n verification"},
      {99, 1, "unknown", "unknown"},
      {99, 0, "", ""},
  };
  for (const Case& c : cases) {
    IniSetting::SetLanguage(c.language);
    EXPECT_EQ(PatientListModel::StatusText(c.status), c.list) << c.status << " " << c.language;
    EXPECT_EQ(CaseRefetchModel::StatusText(c.status), c.related) << c.status << " " << c.language;
  }
}

TEST_F(CaseListTest, ModelCellsDesignerAndLookups) {
  PatientListModel model;
  // The tester is attached while the model is still empty, so it also follows the change made by
  // SetCaseList(). In Fatal mode a broken model rule aborts the run instead of failing one
  // expectation.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 8);
  // A miss returns rowCount(), which is 0 here, and not -1. Callers therefore have to compare the
  // result with rowCount() before using it.
  EXPECT_EQ(model.FindRowByAlias("x"), 0);
  EXPECT_TRUE(model.GetCase(0).caseId.isEmpty());

  PatientListData refetched = Row("7", 30);
  refetched.refetchCount = 2;
  refetched.caseCategories = 1;
  refetched.initCaseCategories = 2;
  refetched.designCenterName = "Demo Center";
  // A copy that differs from the first row only in id and refetch count. That difference alone
  // decides the designer cell: row 0, with count 2, shows "DIY", and row 1, with count 0, shows
  // the design center's name. All three rows share the alias "MV-7".
  PatientListData plain = refetched;
  plain.caseId = "8";
  plain.refetchCount = 0;
  PatientListData twin = Row("9", 30);
  twin.caseAliasId = refetched.caseAliasId;
  model.SetCaseList({refetched, plain, twin});
  // Each section gets its own index as header, so headerData(3) must return 3, while section 8
  // lies past the last column.
  for (int section = 0; section < 8; ++section) model.setHeaderData(section, Qt::Horizontal, section, Qt::DisplayRole);

  EXPECT_EQ(model.index(0, 3).data().toString(), "DIY");
  IniSetting::SetLanguage(0);
  // The language is read when the cell is asked for, so the switch shows without setting the list
  // again.
  EXPECT_EQ(model.index(0, 3).data().toString(), QString::fromUtf8("自主"));
  EXPECT_EQ(model.index(0, 6).data().toString(), QString::fromUtf8("生产中"));
  IniSetting::SetLanguage(1);
  EXPECT_EQ(model.index(1, 3).data().toString(), "Demo Center");
  EXPECT_EQ(model.index(0, 6).data().toString(), "producing");
  EXPECT_EQ(model.index(0, 0).data().toString(), "MV-7");
  EXPECT_EQ(model.index(0, 4).data().toString(), "2026-11-02");
  // Column 5 hands out the whole case record instead of a text.
  EXPECT_EQ(model.index(0, 5).data().value<PatientListData>().caseId, "7");
  // The name is the server's: it stays text inside the rich tool tip.
  EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(),
            "<font style='font-size:14px'>Li &lt;b&gt;Wei&lt;/b&gt;</font>");
  EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(model.index(0, 2).data(Qt::FontRole).value<QFont>().pixelSize(), 14);
  EXPECT_FALSE(model.index(0, 0).data(Qt::TextAlignmentRole).isValid());
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toInt(), 3);
  EXPECT_FALSE(model.headerData(3, Qt::Vertical).isValid());
  EXPECT_FALSE(model.headerData(8, Qt::Horizontal).isValid());
  // Three rows carry this alias, and the first one wins.
  EXPECT_EQ(model.FindRowByAlias("MV-7"), 0);
  // The search is case-sensitive, so this is a miss and gives 3, the row count.
  EXPECT_EQ(model.FindRowByAlias("mv-7"), 3);
  EXPECT_EQ(model.GetCase(2).caseId, "9");
  // An index past the end gives an empty record, as it did for the empty model above.
  EXPECT_TRUE(model.GetCase(3).caseId.isEmpty());
}

TEST_F(CaseListTest, StepTextsAndNameCuts) {
  PatientListData row;
  EXPECT_EQ(PatientListDelegate::StepsText(row), "no plan design");
  EXPECT_EQ(DlgCaseStageAdjustDelegate::StepsText(row), "no plan");
  row.upperTotalStep = 20;
  row.upperSentStep = 5;
  EXPECT_EQ(PatientListDelegate::StepsText(row), "U:5/20");
  row.lowerTotalStep = 18;
  row.lowerSentStep = 5;
  EXPECT_EQ(PatientListDelegate::StepsText(row), "U:5/20  L:5/18");
  // The upper sent step is still 5 here, so it is the total of 0 that drops the upper jaw from the
  // text.
  row.upperTotalStep = 0;
  EXPECT_EQ(DlgCaseStageAdjustDelegate::StepsText(row), "L:5/18");
  IniSetting::SetLanguage(0);
  EXPECT_EQ(PatientListDelegate::StepsText(PatientListData()), QString::fromUtf8("无方案设计"));

  struct Cut {
    QString name;
    int width;
    QString shown;
  };
  // A name that is too long keeps its first 7 characters plus dots. At width 200, 12 characters
  // still fit and 13 do not; at 120 the limit is 7, and at 149 a name of 12 is already cut.
  const Cut cuts[] = {{"ABCDEFGHIJKLM", 200, "ABCDEFG..."}, {"ABCDEFGHIJKL", 200, "ABCDEFGHIJKL"},
                      {"ABCDEFGH", 120, "ABCDEFG..."},      {"ABCDEFG", 120, "ABCDEFG"},
                      {"ABCDEFGHIJKLM", 150, "ABCDEFG..."}, {"ABCDEFGHIJKL", 149, "ABCDEFG..."}};
  for (const Cut& cut : cuts) EXPECT_EQ(PatientListDelegate::ShortName(cut.name, cut.width), cut.shown) << cut.width;
}

// Drives the delegate of the operation column without a view: permissions decide which buttons a
// row gets, and a synthetic mouse release stands in for the click.
class OperationCellTest : public CaseListTest {
 protected:
  // The delegate copies the action tables when it is made.
  std::unique_ptr<PatientListCheckDelegate> MakeDelegate(const QStringList& permissions, int language = 1) {
    IniSetting::SetLanguage(language);
    SessionStore::GetInstance().SetPermissions(permissions);
    // Language and permissions have to be in place before the table is loaded, and the table
    // before the delegate is made, since later changes would not reach its copy.
    SessionStore::GetInstance().LoadCaseActionTable();
    return std::make_unique<PatientListCheckDelegate>();
  }
  // A release in the middle of button `i` of the row's cell.
  static bool Click(PatientListCheckDelegate& delegate, PatientListModel& model, int i, int count) {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 220, 48);
    // `count` must be the number of buttons the row really shows, because the layout depends on
    // it: one button is centred, two start at x = 10. `i` counts from 0.
    const QPoint at = delegate.ButtonRects(option.rect, count)[i].center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return delegate.editorEvent(&release, &model, option, model.index(0, 7));
  }
};

TEST_F(OperationCellTest, OneVerifyButtonConfirmsStatus20) {
  auto delegate = MakeDelegate({"diyTpAuditBtn"});
  PatientListModel model;
  model.SetCaseList({Row("20", 20)});
  const QMap<int, QString> buttons = delegate->BuildActionButtons(model.GetCase(0));
  ASSERT_EQ(buttons.size(), 1);
  // The button map is keyed from 1, while ButtonRects() is indexed from 0, so key 1 is the button
  // clicked with index 0.
  EXPECT_EQ(buttons.value(1), "verify");
  const QRect only = delegate->ButtonRects(QRect(0, 0, 220, 48), 1)[0];
  // Centred both ways in the 220 x 48 cell: (220 - 98) / 2 = 61 from the left and (48 - 34) / 2 =
  // 7 from the top.
  EXPECT_EQ(only, QRect((220 - 98) / 2, 7, 98, 34));
  QSignalSpy confirmed(delegate.get(), &PatientListCheckDelegate::triggerOnConfirmOperate);
  EXPECT_TRUE(Click(*delegate, model, 0, 1));
  ASSERT_EQ(confirmed.size(), 1);
  EXPECT_EQ(confirmed[0][0].toString(), "20");
  EXPECT_EQ(confirmed[0][2].toString(), "20");
}

TEST_F(OperationCellTest, FactoryAuditorMayRejectADoctorsOwnDesign) {
  auto delegate = MakeDelegate({"startProductBtn", "factoryTpAuditBtn"});
  PatientListModel model;
  PatientListData row = Row("30", 30);
  row.caseCategories = 2;
  model.SetCaseList({row});
  const QMap<int, QString> buttons = delegate->BuildActionButtons(row);
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons.value(1), "produce");
  EXPECT_EQ(buttons.value(2), "reject");
  EXPECT_EQ(delegate->ButtonRects(QRect(0, 0, 220, 48), 2)[0].x(), 10);
  QSignalSpy denied(delegate.get(), &PatientListCheckDelegate::triggerOnDeniedOperate);
  EXPECT_TRUE(Click(*delegate, model, 1, 2));
  ASSERT_EQ(denied.size(), 1);
  EXPECT_EQ(denied[0][1].toString(), "30");
  // Only the category changes from 2 to 1, and one of the two buttons goes. The row is passed
  // directly, so the model does not need the new value.
  row.caseCategories = 1;
  EXPECT_EQ(delegate->BuildActionButtons(row).size(), 1);
}

TEST_F(OperationCellTest, ButtonWidthFollowsTheLanguageAndEmptyCellsPassClicks) {
  EXPECT_EQ(MakeDelegate({}, 1)->ButtonWidth(), 98);
  auto delegate = MakeDelegate({"diyTpAuditBtn"}, 0);
  EXPECT_EQ(delegate->ButtonWidth(), 75);
  PatientListModel model;
  model.SetCaseList({Row("10", 10)});
  EXPECT_TRUE(delegate->BuildActionButtons(model.GetCase(0)).isEmpty());
  // The release lands where a single button would be, but this row has none, so editorEvent()
  // returns false and leaves the event unhandled.
  EXPECT_FALSE(Click(*delegate, model, 0, 1));
}

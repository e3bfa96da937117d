// The case list page against the local case server: the query of every tab,
// paging, filters, sorting, the layout and the page labels.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTableView>

#include "cases/CaseStateFilterWidget.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListViewHeader.h"
#include "cases/PatientListWidget.h"
#include "cases/tests/CaseListFixture.h"

namespace {

// myCaseList answers page 2 of 5, designCenterCaseList page 1 of 0.
const char kScript[] = R"({"rules":[
  {"method":"GET","path":"/case/caseInfo/myCaseList/*","body":{"code":0,"data":{"pageNum":2,"pages":5,"total":90,
   "list":[{"caseId":"b","caseAliasId":"MV-b","createTime":"2026-10-01T08:00:00","caseStatus":15},
           {"caseId":"c","caseAliasId":"MV-c","createTime":"2026-09-01T08:00:00","caseStatus":15},
           {"caseId":"a","caseAliasId":"MV-a","createTime":"2026-11-01T08:00:00","caseStatus":15}]}}},
  {"method":"GET","path":"/case/caseInfo/designCenterCaseList/*","body":{"code":0,"data":{"pageNum":1,"pages":0,
   "total":0,"list":[]}}},
  {"method":"GET","path":"/fail/*","status":500,"body":{"code":500}}]})";

// These tests run one PatientListWidget against a scripted case server and compare the list
// requests it sends, the rows and labels it shows and the state it leaves in CurrentCaseStore.
// Every myCaseList request gets the same reply, page 2 of 5, whichever page was asked for, so the
// expected paging targets all start from page 2. The server is started once per suite, so its log
// keeps growing; Sent() therefore looks only at entries added by its own action. Each test gets a
// new page, built after the settings point at the server.
class CaseListPageTest : public CaseServerSuite<CaseListTest> {
 protected:
  static void SetUpTestSuite() { StartScriptedForSuite(kScript); }
  void SetUp() override {
    CaseListTest::SetUp();
    PointSettingsAtServer();
    page_ = std::make_unique<PatientListWidget>();
  }
  void TearDown() override {
    // Destroyed here because the member would otherwise outlive the base TearDown and go only with
    // the fixture object.
    page_.reset();
    CaseListTest::TearDown();
  }
  // The list requests `action` sent.
  template <typename Action>
  QStringList Sent(Action action) {
    // The log is read directly after the action, so this works only for actions that have sent
    // their request by the time they return.
    const int before = Server().RequestLog().size();
    action();
    return ListTargets(Server(), before);
  }
  QStringList Aliases() const {
    QStringList aliases;
    for (int row = 0; row < page_->GetModel()->rowCount(); ++row)
      aliases << page_->GetModel()->GetCase(row).caseAliasId;
    return aliases;
  }

  std::unique_ptr<PatientListWidget> page_;
};

}  // namespace

TEST_F(CaseListPageTest, QueryPathOfEveryTabAndRole) {
  struct Case {
    int tab, subTab, role;
    QList<int> statuses;
    QString search;
    QString path;
  };
  const QString my = "case/caseInfo/myCaseList/", center = "case/caseInfo/designCenterCaseList/";
  // Each row asks for page 2. Statuses passed in replace those the tab and role would give: tab 1,
  // sub-tab 1, role 2 normally sends 24, but with {35, 8, 35} it sends exactly that list, order
  // and duplicate kept.
  const Case cases[] = {
      {0, 0, 0, {}, "", my + "2/20?queryParam="},
      {3, 0, 0, {}, "", my + "2/20?queryStatus=50&queryParam="},
      {3, 1, 0, {}, "", center + "2/20?queryStatus=50&queryParam="},
      {1, 0, 0, {}, "", center + "2/20?queryParam="},
      {1, 1, 2, {}, "", center + "2/20?queryStatus=24&queryParam="},
      {1, 1, 1, {}, "", center + "2/20?queryStatus=27&queryParam="},
      {1, 1, 3, {}, "", center + "2/20?queryStatus=24,27&queryParam="},
      {1, 2, 0, {}, "", center + "2/20?queryStatus=0,4,6,8,11,10,12&queryParam="},
      {2, 0, 1, {}, "", my + "2/20?queryStatus=0,4,6,8,27,30,40,42,44&queryParam="},
      {2, 0, 2, {}, "", my + "2/20?queryParam="},
      {2, 1, 5, {}, "", center + "2/20?queryStatus=32&queryParam="},
      {2, 1, 3, {}, "", center + "2/20?queryStatus=10,12&queryParam="},
      {2, 1, 0, {}, "", center + "2/20?queryParam="},
      {1, 1, 2, {35, 8, 35}, "", center + "2/20?queryStatus=35,8,35&queryParam="},
      {0, 0, 0, {}, "a&b c", my + "2/20?queryParam=a%26b%20c"},
  };
  for (const Case& c : cases) {
    // Role 0 in the table means no role at all and is stored as an empty string.
    SessionStore::GetInstance().SetRoleId(c.role ? SessionStore::RoleIdentifier(c.role) : QString());
    // Each row is checked twice: the path the static function builds, and the request
    // QueryCaseList really sends for the same arguments.
    EXPECT_EQ(PatientListWidget::CaseListQueryPath(c.tab, c.subTab, 2, c.statuses, c.search), c.path);
    EXPECT_EQ(Sent([&] { page_->QueryCaseList(c.tab, c.subTab, 2, c.statuses, c.search); }), QStringList{c.path})
        << c.tab << "/" << c.subTab << " role " << c.role;
  }
}

TEST_F(CaseListPageTest, PagingAsksTheRightPage) {
  const QString my = "case/caseInfo/myCaseList/%1/20?queryParam=";
  SetRole(1);
  page_->RestoreActiveTab();  // tab 0; the reply says page 2 of 5
  // The 5 comes from the reply's "pages" and is the upper limit that the "above" row below runs
  // into.
  ASSERT_EQ(page_->GetPageCount(), 5);
  struct Case {
    const char* name;
    std::function<void()> action;
    QStringList sent;
  };
  // As each reply puts the page back on 2, the rows don't depend on one another: next gives 3,
  // previous gives 1, "9" is cut to 5, and "0" and "x" become 1. An empty text and the page
  // already shown send nothing.
  const Case cases[] = {
      {"empty", [&] { page_->gotoPage(""); }, {}},           {"on show", [&] { page_->gotoPage("2"); }, {}},
      {"zero", [&] { page_->gotoPage("0"); }, {my.arg(1)}},  {"no number", [&] { page_->gotoPage("x"); }, {my.arg(1)}},
      {"above", [&] { page_->gotoPage("9"); }, {my.arg(5)}}, {"next", [&] { page_->nextPage(); }, {my.arg(3)}},
      {"previous", [&] { page_->prevPage(); }, {my.arg(1)}},
  };
  // The search box shows text; paging still sends an empty search.
  CurrentCaseStore::GetInstance().SetSearchText("Li");
  for (const Case& c : cases) EXPECT_EQ(Sent(c.action), c.sent) << c.name;

  // A search goes to page 1 and a filter change sends an empty search.
  EXPECT_EQ(Sent([&] { page_->onSearchBarClick("Li Wei"); }),
            QStringList{"case/caseInfo/myCaseList/1/20?queryParam=Li%20Wei"});
  EXPECT_EQ(Sent([&] {
              page_->caseStatusFilterChange({10, 12});
            }),
            QStringList{"case/caseInfo/myCaseList/1/20?queryStatus=10,12&queryParam="});

  // No pages at all (the designer list's reply): next asks page 0; the
  // filter chosen above stays.
  page_->QueryCaseList(1, 0, 1, {}, "");
  // The direct query for tab 1 changes the page count but not the tab or filter that paging uses,
  // so nextPage still asks myCaseList with 10,12. The expected page 0 equals the new page count.
  ASSERT_EQ(page_->GetPageCount(), 0);
  EXPECT_EQ(Sent([&] { page_->nextPage(); }),
            QStringList{"case/caseInfo/myCaseList/0/20?queryStatus=10,12&queryParam="});
}

TEST_F(CaseListPageTest, PageLabelsInBothLanguages) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    // Built inside the loop, after the language is set, so that its texts are created in that
    // language.
    PatientListWidget page;
    // Role 1 keeps the restored tab at 0; another role would be sent to the designer list, whose
    // reply has no pages to label.
    SetRole(1);
    page.RestoreActiveTab();
    const QString current = page.findChild<QLabel*>("labCurrentPage")->text();
    const QString total = page.findChild<QLabel*>("labTotalPage")->text();
    if (language == 1) {
      EXPECT_EQ(current, "page 2");
      EXPECT_EQ(total, "total 5 pages / 90 items");
    } else {
      EXPECT_EQ(current, QString::fromUtf8("第 2 页"));
      EXPECT_EQ(total, QString::fromUtf8("共 5 页 / 90 条"));
    }
    // The combo holds one entry per page and selects the current one: 5 entries, "2" chosen.
    auto* combo = page.findChild<QComboBox*>("pageCombo");
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->currentText(), "2");
  }
}

TEST_F(CaseListPageTest, SortingSendsNothingAndATabLoadResetsIt) {
  SetRole(1);
  page_->RestoreActiveTab();
  // The server sends b, c, a, so this order shows that the page sorts the rows itself.
  EXPECT_EQ(Aliases(), (QStringList{"MV-c", "MV-b", "MV-a"}));  // by case id, greatest first
  // Ascending creation time is c (September), b (October), a (November), the same as the order
  // after loading. The rows can't show that the sort ran; the sort mode 2 below does.
  EXPECT_TRUE(Sent([&] { page_->CaseListAscOrder(); }).isEmpty());
  EXPECT_EQ(Aliases(), (QStringList{"MV-c", "MV-b", "MV-a"}));
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetSortMode(), 2);
  page_->CaseListDescOrder();
  EXPECT_EQ(Aliases(), (QStringList{"MV-a", "MV-b", "MV-c"}));
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetSortMode(), 1);
  // Loading a tab sets the mode back to 0, so a chosen order doesn't carry over.
  page_->ShowMyCaseTab();
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetSortMode(), 0);
}

TEST_F(CaseListPageTest, AFailedLoadKeepsTheRows) {
  SetRole(1);
  page_->RestoreActiveTab();
  ASSERT_EQ(page_->GetModel()->rowCount(), 3);
  // The script answers this path with status 500. The three rows loaded before must stay, and no
  // message box may appear.
  page_->LoadCaseList("fail/list");
  EXPECT_EQ(page_->GetModel()->rowCount(), 3);
  EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(CaseListPageTest, HeaderAndColumnWidthsFollowThePageWidth) {
  page_->resize(1646, 800);
  page_->show();
  // Delivers the posted layout events now, so that the widths read below are the final ones.
  QCoreApplication::sendPostedEvents();
  QList<int> cells;
  for (PatientListViewHeader* cell : page_->GetHeaderCells()) cells << cell->width();
  EXPECT_EQ(cells, (QList<int>{120, 200, 160, 160, 140, 200, 160, 220}));
  EXPECT_EQ(page_->GetTableView()->columnWidth(0), 122);
  // The header widths above add up to 1360, and each column takes its share of the page width less
  // 261. Column 5 gets 1385 * 200 / 1360 = 203 and column 0 gets 1385 * 120 / 1360 = 122, both
  // rounded down.
  EXPECT_EQ(page_->GetTableView()->columnWidth(5), (1646 - 261) * 200 / 1360);
}

TEST_F(CaseListPageTest, RestoreSendsAUserWithoutRole1ToTheAuxiliaryTab) {
  SetRole(5);
  // Stores tab 0 as the last one, so the move to tab 1 can come only from the role.
  CurrentCaseStore::GetInstance().SetPageInfo(0, 0);
  EXPECT_EQ(Sent([&] { page_->RestoreActiveTab(); }),
            QStringList{"case/caseInfo/designCenterCaseList/1/20?queryParam="});
  // Starts from values no tab has, so the checks can't pass unless GetPageInfo writes both.
  int tab = -1, subTab = -1;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  EXPECT_EQ(tab, 1);
  EXPECT_EQ(subTab, 0);
  // Role 1 on the finished tab: sub-tab 0; anyone else sub-tab 1.
  page_->ShowFinishedCaseTab();
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  EXPECT_EQ(subTab, 1);
  SetRole(1);
  page_->ShowFinishedCaseTab();
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  EXPECT_EQ(subTab, 0);
}

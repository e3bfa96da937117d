// Opening a submitted plan from the submission records on the real plan
// block: a plan of one jaw opens that jaw read-only; a plan whose file names
// cannot be opened switches nothing and says why.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "CurrentCaseStore.h"
#include "cases/SchemeListChooseItemButton.h"
#include "cases/SchemeListChooseItemWidget.h"
#include "cases/SchemeListChooseWidget.h"
#include "cases/SchemeListWidget.h"
#include "cases/tests/PlanWindowsFixture.h"
#include "net/tests/CaseServerFixture.h"

namespace {

using plan_windows_test::PlanWindowsTest;

// Named as the plan made below: a new name would take a file name of the
// process's plan block that later tests count on.
QJsonObject Plan(int seqNum, const QJsonArray& files) {
  // The number also forms the name, so Plan(1, ...) is called plan1, like the plan made in the
  // test.
  return QJsonObject{{"seqNum", seqNum},
                     {"schemeName", QString("plan%1").arg(seqNum)},
                     {"status", 1},
                     {"updateTime", "2026-12-02T10:30:00Z"},
                     {"cmSchemeInfoFileVoList", files}};
}

// In this test type 14 goes with lower jaw file names and type 13 with an upper one.
QJsonObject File(int type, const QString& name) { return QJsonObject{{"fileType", type}, {"fileName", name}}; }

class SchemeListOpenTest : public PlanWindowsTest {};

TEST_F(SchemeListOpenTest, APlanOfOneJawOpensAndAPlanWithoutUsableFilesIsRefused) {
  MakePlan(kLowerArch, "plan1", 2.9);
  ASSERT_EQ(plan->GetPlanStepNum(kLowerArch), 12);
  // The file name is read from disk, so the test does not depend on how the plan block names its
  // files.
  const QStringList saved =
      QDir(QString::fromStdString(root) + "/case/UserDataInfo/Treatment").entryList({"*_lower.rtp"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  // Closing brings the step count to 0, so the 12 found after the click can only come from opening
  // the file again.
  plan->CloseTreatmentPlane();
  ASSERT_EQ(plan->GetPlanStepNum(kLowerArch), 0);

  // Only the first plan is usable. The second lists no files, the third puts a parent folder
  // before a name that exists, and the fourth pairs a plain name with one containing a folder, so
  // one bad name is enough to refuse the whole plan.
  const QJsonArray plans{Plan(1, {File(14, saved[0])}), Plan(2, {}), Plan(3, {File(14, "../" + saved[0])}),
                         Plan(4, {File(13, "plain_upper.rtp"), File(14, "a/b_lower.rtp")})};
  const QJsonObject reply{
      {"code", 0},
      {"data", QJsonArray{QJsonObject{
                   {"recNum", 1}, {"createTime", "2026-12-01T09:00:00Z"}, {"cmSchemeInfoShowVoList", plans}}}}};
  const QByteArray script =
      QJsonDocument(
          QJsonObject{
              {"rules", QJsonArray{QJsonObject{{"path", "/case/schemeInfo/getSchemeInfoByCaseId/P1"}, {"body", reply}},
                                   QJsonObject{{"path", "/case/schemeInfo/historyTpList/P1"},
                                               {"body", QJsonObject{{"code", 0}, {"data", QJsonArray()}}}},
                                   QJsonObject{{"path", "/case/caseStatus/scheme/judge/*"},
                                               {"body", QJsonObject{{"code", 0}, {"data", true}}}}}}})
          .toJson();
  CaseServerProcess server;
  ASSERT_TRUE(server.StartScripted(script)) << server.LastError().toStdString();
  // The settings and the case id must be in place before the page asks for its data, because the
  // scripted paths end in P1.
  server.PointSettingsAtServer();
  CurrentCaseStore::GetInstance().SetCaseId("P1");

  SchemeListWidget page;
  page.RequestSchemeData();
  QVector<SchemeListChooseItemButton*> buttons;
  // The buttons are used in the order of the plans above: index 0 is the usable plan, 1 to 3 are
  // the refused ones.
  for (SchemeListChooseItemWidget* item : page.GetChooser()->Items()) buttons += item->Buttons();
  ASSERT_EQ(buttons.size(), 4);
  QSignalSpy shown(&page, &SchemeListWidget::ShowTreatmentPlan);
  QSignalSpy marks(&page, &SchemeListWidget::existAttachmentAndIPR);
  QSignalSpy played(&page, &SchemeListWidget::UpdateTreantPlayWidget);
  const auto judged = [&] {
    int count = 0;
    // Adds 1 for each logged request whose path contains judge.
    for (const QJsonObject& entry : server.RequestLog()) count += entry.value("path").toString().contains("judge");
    return count;
  };

  buttons[0]->click();
  EXPECT_EQ(shown.size(), 1);
  EXPECT_EQ(marks.size(), 1);
  // Stops here if nothing was sent, since the next line reads the first entry.
  ASSERT_EQ(played.size(), 1);
  EXPECT_TRUE(played[0][0].toBool());
  EXPECT_EQ(plan->GetPlanStepNum(kLowerArch), 12);
  EXPECT_FALSE(plan->GetTreatmentIsLocal(kLowerArch));
  EXPECT_EQ(plan->GetPlanStepNum(kUpperArch), 0);
  EXPECT_TRUE(messages.empty());

  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    messages.clear();
    const int asked = judged();
    buttons[k]->click();
    // The spies keep counting from the first click, so a size still at 1 means that this click
    // sent nothing.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(marks.size(), 1);
    EXPECT_EQ(played.size(), 1);
    // An unchanged count shows that the refusal comes before the server is asked to judge the
    // plan.
    EXPECT_EQ(judged(), asked);
    EXPECT_FALSE(buttons[k]->isChecked());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].content, "this submitted plan names no plan file that can be opened");
    // The plan that was open stays as it was.
    EXPECT_EQ(plan->GetPlanStepNum(kLowerArch), 12);
  }
}

}  // namespace

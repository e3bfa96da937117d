// The action table's switch-off and block rules, as listeners hear them.
#include <gtest/gtest.h>

#include <QAction>
#include <QPair>

#include "ActionManager.h"
#include "IniSetting.h"

namespace {

using Report = QPair<int, bool>;

// Uses its own manager rather than the singleton, so checked actions do not carry over between
// tests. Reports are stored as id and state in the order the signals arrive, and that order is
// what the tests compare.
class ActionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&manager_, &ActionManager::ToggleAction, [this](QAction* action, bool checked) {
      for (int id = 0; id < 34; ++id)
        if (manager_.GetAction(id) == action) reports_.append({id, checked});
    });
  }
  void Check(int id) { manager_.GetAction(id)->setChecked(true); }
  // Returns the reports and empties the list, so each expectation sees just what happened since
  // the previous call.
  QList<Report> Take() { return std::exchange(reports_, {}); }

  ActionManager manager_;
  QList<Report> reports_;
};

TEST_F(ActionManagerTest, ThirtyFourCheckableActionsStartUnchecked) {
  for (int id = 0; id < 34; ++id) {
    QAction* action = manager_.GetAction(id);
    ASSERT_NE(action, nullptr) << id;
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
  }
  // Valid ids are 0 to 33, so 34 is the first one past the end. Setting an unknown id is ignored
  // and reports nothing.
  EXPECT_EQ(manager_.GetAction(34), nullptr);
  EXPECT_EQ(manager_.GetAction(40), nullptr);
  EXPECT_EQ(manager_.GetAction(-1), nullptr);
  manager_.SetActionChecked(40, true);
  EXPECT_TRUE(Take().isEmpty());
}

struct RuleCase {
  const char* name;
  std::vector<int> before;  // checked first, in this order
  int check;
  QList<Report> expected;
  std::vector<int> checkedAfter;
};

TEST_F(ActionManagerTest, SwitchOffsAndBlocksInSignalOrder) {
  // In the first row 4 is checked before 0, so checking 16 reports 4 off, 0 off, then 16 on:
  // checking order, not id order. In a blocked row, such as 16 while 7 is on, the listener hears a
  // single "off" for the refused action and never an "on".
  const RuleCase cases[] = {
      {"FACC displaces grid and bite in checked order", {4, 0}, 16, {{4, false}, {0, false}, {16, true}}, {16}},
      {"attachment switches FACC off", {16}, 7, {{16, false}, {7, true}}, {7}},
      {"FACC is blocked by attachment", {7}, 16, {{16, false}}, {7}},
      {"tooth move panel blocked by AI align", {11}, 28, {{28, false}}, {11}},
      {"26 can be checked and FACC switches it off", {26}, 16, {{26, false}, {16, true}}, {16}},
      {"gum has no rules", {16}, 8, {{8, true}}, {16, 8}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.UncheckAll();
    for (int id : c.before) Check(id);
    // Drops the reports of the setup, leaving those of the one check under test.
    Take();
    Check(c.check);
    EXPECT_EQ(Take(), c.expected);
    // Goes through all 34 actions, so one left on or switched off by mistake is caught too.
    for (int id = 0; id < 34; ++id) {
      const bool expectChecked = std::find(c.checkedAfter.begin(), c.checkedAfter.end(), id) != c.checkedAfter.end();
      EXPECT_EQ(manager_.GetAction(id)->isChecked(), expectChecked) << id;
    }
  }
}

TEST_F(ActionManagerTest, ProgramSetActionIsReportedEvenWithoutChange) {
  Check(11);
  Take();
  manager_.SetActionChecked(11, false);
  // A real change is reported twice, once for the action's own toggle and once for the program
  // call. The repeat below changes nothing, so just the second kind remains.
  EXPECT_EQ(Take(), (QList<Report>{{11, false}, {11, false}}));
  manager_.SetActionChecked(11, false);
  EXPECT_EQ(Take(), (QList<Report>{{11, false}}));
  manager_.SetActionChecked(11, true);
  EXPECT_EQ(Take(), (QList<Report>{{11, true}, {11, true}}));
}

TEST_F(ActionManagerTest, UncheckAllReportsEachCheckedActionOnceInOrder) {
  Check(4);
  Check(0);
  Check(33);
  Take();
  manager_.UncheckAll();
  // Sorted by id this would be 0, 4, 33; the expected list follows the order of checking.
  EXPECT_EQ(Take(), (QList<Report>{{4, false}, {0, false}, {33, false}}));
}

TEST(ActionManagerTexts, FollowTheLanguageReadAtConstruction) {
  IniSetting::SetLanguage(0);
  ActionManager chinese;
  IniSetting::SetLanguage(1);
  ActionManager english;
  // Read after the language has changed to 1, so the texts must have been fixed when this manager
  // was built.
  EXPECT_EQ(chinese.GetAction(7)->text(), QString::fromUtf8("附  件"));
  EXPECT_EQ(chinese.GetAction(30)->text(), QString::fromUtf8("附件"));
  EXPECT_EQ(chinese.GetAction(6)->text(), QString::fromUtf8("去釉"));
  EXPECT_EQ(chinese.GetAction(13)->text(), QString::fromUtf8("去  釉"));
  EXPECT_EQ(english.GetAction(7)->text(), "attachment");
  EXPECT_EQ(english.GetAction(30)->text(), "attachment");
  EXPECT_EQ(english.GetAction(33)->text(), "file dir");
  EXPECT_TRUE(english.GetAction(24)->text().isEmpty());
  // The setting is shared by the process, so it is set to 0 again for the tests that follow.
  IniSetting::SetLanguage(0);
}

}  // namespace

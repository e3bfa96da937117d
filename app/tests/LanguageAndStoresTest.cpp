/*
 * Checks that a chosen language reaches the settings file, the translator and the case action
 * tables, and that the session and current-case stores answer as the program expects. The language
 * tests set a value first and then read back what depends on it, from the file or from texts
 * looked up afresh. The objects under test come from GetInstance(), so a value set in one test is
 * still there in the next one of the same process; the settings fixture renews files, not these
 * objects.
 */
#include <QCoreApplication>
#include <QSettings>

#include "CurrentCaseStore.h"
#include "LangaugeManager.h"
#include "SessionStore.h"
#include "SettingsFixture.h"

namespace {

// Opens the file itself instead of asking IniSetting::GetLanguage(), whose read may rewrite the
// value. A missing key gives -100, which matches none of the languages tested here (0, 1, 5).
int StoredLanguage() {
  QSettings file(IniSetting::GetLanguageFilePath(), QSettings::IniFormat);
  return file.value("Language/language", -100).toInt();
}

// Looks the text up at each call, so it shows the translator installed at that moment. Without a
// matching message Qt returns the source text, which is why the English checks expect the key
// itself; %1 and %2 stay because no arg() follows.
QString Glaze() { return QCoreApplication::translate("StepDisplayWidget", "Glaze %1 mm in step %2"); }

}  // namespace

using LangaugeManagerTest = SettingsFixture;

// The manager is process-wide, so its table runs as one sequence.
TEST_F(LangaugeManagerTest, SetLanguageSequence) {
  LangaugeManager& manager = LangaugeManager::GetInstance();
  EXPECT_FALSE(manager.SetLanguage(1));  // fresh instance already holds 1
  EXPECT_EQ(StoredLanguage(), 1);
  EXPECT_EQ(Glaze(), "Glaze %1 mm in step %2");

  EXPECT_TRUE(manager.SetLanguage(0));
  EXPECT_EQ(StoredLanguage(), 0);
  EXPECT_EQ(Glaze(), QString::fromUtf8("在第 %2 步减径 %1 mm"));
  EXPECT_EQ(QCoreApplication::translate("StepDisplayWidget", "Exchange %1 attachment in step %2"),
            QString::fromUtf8("在第 %2 步更换附件 %1"));
  EXPECT_EQ(QCoreApplication::translate("StepDisplayWidget", "Paste %1 attachment in step %2"),
            QString::fromUtf8("在第 %2 步粘贴附件 %1"));
  EXPECT_EQ(QCoreApplication::translate("StepDisplayWidget", "Remove %1 attachment in step %2"),
            QString::fromUtf8("在第 %2 步磨除附件 %1"));

  // Setting the language already held returns false and must leave the Chinese translator in
  // place.
  EXPECT_FALSE(manager.SetLanguage(0));
  EXPECT_EQ(Glaze(), QString::fromUtf8("在第 %2 步减径 %1 mm"));

  manager.SetLanguage(1);  // the English file holds no messages
  EXPECT_EQ(manager.GetLanguage(), 1);
  EXPECT_EQ(Glaze(), "Glaze %1 mm in step %2");

  // The manager takes 5 as it is and stores it. The raw file has to be read before
  // IniSetting::GetLanguage(), which turns the unknown 5 into 0.
  EXPECT_TRUE(manager.SetLanguage(5));
  EXPECT_EQ(manager.GetLanguage(), 5);
  EXPECT_EQ(StoredLanguage(), 5);
  EXPECT_EQ(IniSetting::GetLanguage(), 0);  // the next read repairs the file
}

using SessionStoreTest = SettingsFixture;

TEST_F(SessionStoreTest, EnglishActionTables) {
  IniSetting::SetLanguage(1);
  SessionStore& store = SessionStore::GetInstance();
  store.LoadCaseActionTable();
  // The six maps are bound by position: the Chinese test below reads the same tuple with get<0>
  // (action1), get<1> (action2) and get<4> (tips).
  auto [action1, action2, action1Judge, action2Judge, tips, tips1] = store.GetCaseActionMaps();
  EXPECT_EQ(action1.value("8"), "submit case");
  EXPECT_EQ(tips.value("21"), "claim the current case for processing");
  EXPECT_FALSE(action1.contains("44"));
  EXPECT_EQ(action2.value("44"), "restart");
  EXPECT_EQ(action1Judge.value("4"), "addInfoCaseBtn");
  EXPECT_EQ(action2Judge.value("12"), "getCaseBtn");
  EXPECT_EQ(tips1.value("42"), "confirm restart");
  EXPECT_TRUE(action1.contains("10"));  // present and empty
  // value() also gives an empty string for a missing key, so this line proves something only
  // together with the contains() check before it.
  EXPECT_EQ(action1.value("10"), "");
  EXPECT_EQ(action1.size(), 15);
}

TEST_F(SessionStoreTest, ChineseActionTablesWhenTheLanguageIsChineseOrUnset) {
  IniSetting::SetLanguage(0);
  SessionStore& store = SessionStore::GetInstance();
  store.LoadCaseActionTable();
  auto maps = store.GetCaseActionMaps();
  EXPECT_EQ(std::get<0>(maps).value("8"), QString::fromUtf8("病例提交"));
  EXPECT_EQ(std::get<1>(maps).value("20"), QString::fromUtf8("驳回"));
  EXPECT_EQ(std::get<4>(maps).value("21"), QString::fromUtf8("领取当前病例交由该自己进行处理"));
}

// An empty permission list grants nothing, not even the empty name. Permission names and role ids
// are compared with their case, so "NewCaseBtn" and the upper-case id must fail.
TEST_F(SessionStoreTest, Permissions) {
  SessionStore& store = SessionStore::GetInstance();
  store.SetPermissions({});
  EXPECT_FALSE(store.HasPermission("newCaseBtn"));
  EXPECT_FALSE(store.HasPermission(""));
  store.SetPermissions({"newCaseBtn", "exportStlBtn"});
  EXPECT_TRUE(store.HasPermission("newCaseBtn"));
  EXPECT_FALSE(store.HasPermission("NewCaseBtn"));
  store.SetRoleId("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(store.IsRoleId("0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(store.IsRoleId("0123456789ABCDEF0123456789ABCDEF"));
  UserInfo user;
  user.assortDeptId = 7;
  store.SetUserInfo(user);
  EXPECT_TRUE(store.IsUserDept(7));
  EXPECT_FALSE(store.IsUserDept(0));
}

// The first three checks need a store that nothing in this process has changed yet. Categories
// start at 1 but are 0 after Reset(), so a reset store is not the same as a fresh one.
TEST(CurrentCaseStoreTest, ResetKeepsPagingDetailAndMarkup) {
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  EXPECT_EQ(store.GetCaseCategories(), 1);  // before any case
  EXPECT_EQ(store.GetCaseStatus(), -1);
  EXPECT_EQ(store.GetTpProcess(), 2);
  store.SetCaseId("12345");
  store.SetCaseStatus(20);
  store.SetCaseCategories(3);
  store.SetSelectedRow(4);
  store.SetStatusFilter("8,10");
  store.SetPageInfo(3, 20);
  store.SetCaseDetail({QString::fromUtf8("张三"), 30, QString::fromUtf8("男"), "12345"});
  store.SetRefetchInfo({"ZS", 2});
  store.Reset();
  EXPECT_EQ(store.GetCaseId(), "");
  EXPECT_EQ(store.GetCaseStatus(), -1);
  EXPECT_EQ(store.GetCaseCategories(), 0);
  EXPECT_EQ(store.GetSelectedRow(), -1);
  EXPECT_EQ(store.GetStatusFilter(), "");
  // Both start at 0, so the 3 and 20 checked below can only come from the store.
  int num = 0, size = 0;
  store.GetPageInfo(num, size);
  EXPECT_EQ(num, 3);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(store.GetCaseDetail().age, 30);
  EXPECT_EQ(store.GetRefetchInfo().patientNamePy, "ZS");
}

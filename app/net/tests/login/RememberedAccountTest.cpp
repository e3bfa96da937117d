// The remembered account: what the file holds after a sign-in with the box
// checked, what a new login page reads back, and damaged values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include <sys/stat.h>

#include "IniSetting.h"
#include "app/net/tests/login/LoginTestUtil.h"
#include "net/AccountSecret.h"
#include "net/DatabaseManager.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "net/SqlModelCommon.h"

namespace {

// ReadTable fills this by position, so the fields must keep the order account, passWord,
// loginToken. The two secrets stay QVariant, as the driver returned them.
struct Row {
  QString account;
  QVariant passWord;
  QVariant loginToken;
};

// The table read through a connection of the test's own.
std::vector<Row> ReadTable() {
  std::vector<Row> rows;
  {
    // The inner block is needed: the QSqlDatabase handle and the query must be destroyed before
    // removeDatabase, or Qt warns that the connection is still in use. The connection name keeps
    // it apart from the default connection.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-reader");
    db.setDatabaseName(DatabaseManager::DatabasePath());
    EXPECT_TRUE(db.open());
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec("select * from AccountInfo"));
    while (query.next())
      rows.push_back({query.value("account").toString(), query.value("passWord"), query.value("loginToken")});
  }
  QSqlDatabase::removeDatabase("test-reader");
  return rows;
}

// Overwrites one column in every row, since the update has no where clause; the caller has one row
// at that point. A placeholder can stand only for a value, so the column name goes into the SQL
// text and must come from the test itself.
void WriteColumn(const QString& column, const QString& value) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-writer");
    db.setDatabaseName(DatabaseManager::DatabasePath());
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    query.prepare(QString("update AccountInfo set %1=:value").arg(column));
    query.bindValue(":value", value);
    ASSERT_TRUE(query.exec());
  }
  QSqlDatabase::removeDatabase("test-writer");
}

class RememberedAccountTest : public DemoServerLoginSuite {
 protected:
  // Removes both account names these tests save, so that a row left by an earlier test cannot
  // upset the row counts. The base class is set up first.
  void SetUp() override {
    DemoServerLoginSuite::SetUp();
    SqlModelCommon::GetInstance().DeleteAccount("AccountInfo", {{"account", "demo"}});
    SqlModelCommon::GetInstance().DeleteAccount("AccountInfo", {{"account", "other"}});
  }
  SqlModelCommon& Store() { return SqlModelCommon::GetInstance(); }
};

TEST_F(RememberedAccountTest, SignInWithTheBoxKeepsTheAccountAndSealsTheSecrets) {
  QString token;
  {
    // The window lives in an inner block and is gone before the table and the raw file are read.
    // What is checked below is therefore what was stored, not what a page still holds.
    LoginFramelessWidget window;
    window.show();
    LoginDialog* page = window.GetLoginDialog();
    page->findChild<QCheckBox*>("checkBox")->setChecked(true);
    page->findChild<QLineEdit*>("lineEditUsername")->setText("demo");
    page->findChild<QLineEdit*>("lineEditPassword")->setText("demo1234");
    BoxAnswerer boxes;
    QTest::mouseClick(page->findChild<QPushButton*>("btnSignIn"), Qt::LeftButton);
    ASSERT_TRUE(page->GetMainPage()->isVisible()) << boxes.Contents().join("|").toStdString();
    // The token is copied here because it is needed later, both to search the file for it and to
    // compare it with the value the store opens.
    token = NetworkRequestFrame::GetLoginToken();
    ASSERT_FALSE(token.isEmpty());
  }

  const std::vector<Row> rows = ReadTable();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].account, "demo");
  // On disk a secret begins with "v1:"; only the account name is kept in the clear.
  EXPECT_TRUE(rows[0].passWord.toString().startsWith("v1:"));
  EXPECT_TRUE(rows[0].loginToken.toString().startsWith("v1:"));
  QFile file(DatabaseManager::DatabasePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Searching the raw bytes covers the whole database file, not just the current row. The account
  // name must be found by the same kind of search, which proves that the file really holds the
  // data.
  EXPECT_FALSE(bytes.contains("demo1234"));
  EXPECT_FALSE(bytes.contains(token.toUtf8()));
  EXPECT_TRUE(bytes.contains("demo"));
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(SqlModelCommon::KeyFilePath()).constData(), &info), 0);
  // The mask 0777 drops the file type bits from st_mode. What is left must be 0600: read and write
  // for the owner, nothing for group and others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The store gives the clear values back; a new page fills its form.
  const QMap<QString, QString> stored = Store().QueryAccountInfo("AccountInfo");
  EXPECT_EQ(stored.value("passWord"), "demo1234");
  EXPECT_EQ(stored.value("loginToken"), token);
  LoginDialog page;
  EXPECT_EQ(page.findChild<QLineEdit*>("lineEditUsername")->text(), "demo");
  EXPECT_EQ(page.findChild<QLineEdit*>("lineEditPassword")->text(), "demo1234");
  auto* box = page.findChild<QCheckBox*>("checkBox");
  EXPECT_TRUE(box->isChecked());

  // A second account replaces the first; unchecking deletes it at once.
  page.SaveAccount("other", "secret-2", "tok-2");
  // The row for "demo" must be gone without a separate delete: the table holds one remembered
  // account at a time.
  ASSERT_EQ(ReadTable().size(), 1u);
  EXPECT_EQ(ReadTable()[0].account, "other");
  box->setChecked(false);
  EXPECT_TRUE(ReadTable().empty());
  EXPECT_TRUE(Store().QueryAccountInfo("AccountInfo").isEmpty());
}

// Table and column names cannot be bound as SQL parameters, so the store has to refuse unknown
// ones. The row inserted first matters: with an empty table the false results would prove nothing.
TEST_F(RememberedAccountTest, OnlyTheStoresOwnNamesReachSql) {
  Store().InsertAccount("AccountInfo", {{"account", "demo"}, {"passWord", "pw"}, {"loginToken", "t"}});
  EXPECT_TRUE(Store().RecordExists("AccountInfo", {{"account", "demo"}}));
  // An empty condition matches no row here, although one exists.
  EXPECT_FALSE(Store().RecordExists("AccountInfo", {}));
  // Pasted into a query as it stands, this column name would make the condition true for every
  // row. The result must be false.
  EXPECT_FALSE(Store().RecordExists("AccountInfo", {{"1=1 OR account", "x"}}));
  EXPECT_FALSE(Store().RecordExists("AccountInfo; DROP TABLE AccountInfo", {{"account", "demo"}}));
  // Every SQLite database has sqlite_master, and it has entries as soon as a table exists. An
  // empty answer thus means the name was refused, not that there was nothing to read.
  EXPECT_TRUE(Store().QueryAccountInfo("sqlite_master").isEmpty());
  EXPECT_FALSE(Store().CreateTable("Other", "x TEXT"));
  // A value with quotes stays a value.
  EXPECT_FALSE(Store().RecordExists("AccountInfo", {{"account", "demo' OR '1'='1"}}));
  Store().DeleteAccount("AccountInfo", {{"account", "demo"}});
  EXPECT_FALSE(Store().RecordExists("AccountInfo", {{"account", "demo"}}));
}

// Each case spoils either the stored password or the key file's permissions. The password must
// then read as empty while the account, which is not sealed, still comes back.
TEST_F(RememberedAccountTest, DamagedValuesReadAsAbsentAndTheAccountStays) {
  const QString keyPath = SqlModelCommon::KeyFilePath();
  Store().InsertAccount("AccountInfo", {{"account", "demo"}, {"passWord", "pw"}, {"loginToken", "t"}});
  ASSERT_EQ(ReadTable().size(), 1u);
  const QString sealed = ReadTable()[0].passWord.toString();
  // The key is loaded so that the test can seal a value of its own, and so that the end of the
  // test can tell whether the key was replaced.
  const QByteArray key = AccountSecret::LoadKey(keyPath);
  ASSERT_EQ(key.size(), 32);
  QString flipped = sealed;
  // Index 10 lies behind the three characters of "v1:", so the sealed part is hit and not the
  // prefix. Picking B when the character is already A makes sure the text really changes.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    QString value;
    bool openKey;
  };
  // The "other account" and "other column" values are properly sealed with the right key, but for
  // another place. They must fail too, so a sealed value is tied to its column and account. The
  // last case leaves the value whole and opens only the key file to others.
  const std::vector<Case> cases = {
      {"cut", sealed.left(sealed.size() - 6), true},
      {"flipped", flipped, true},
      {"other account", AccountSecret::Seal(key, "pw", "passWord", "other"), true},
      {"other column", ReadTable()[0].loginToken.toString(), true},
      {"random text", "v1:not base64 at all %%%", true},
      {"too long", "v1:" + QString(20000, 'A'), true},
      {"key others may read", sealed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteColumn("passWord", c.value);
    // The permissions are set in every round, so no case depends on the one before. The last round
    // leaves the key file readable by group and others, which the save at the end relies on.
    QFile::setPermissions(keyPath, c.openKey
                                       ? QFile::ReadOwner | QFile::WriteOwner
                                       : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QMap<QString, QString> stored = Store().QueryAccountInfo("AccountInfo");
    EXPECT_EQ(stored.value("account"), "demo");
    EXPECT_TRUE(stored.value("passWord").isEmpty());
  }
  // The page shows the account only.
  LoginDialog page;
  EXPECT_EQ(page.findChild<QLineEdit*>("lineEditUsername")->text(), "demo");
  EXPECT_TRUE(page.findChild<QLineEdit*>("lineEditPassword")->text().isEmpty());
  // The next save does not use the readable key: it writes a new one.
  page.SaveAccount("demo", "pw2", "t2");
  // The order matters: the save has replaced the key file by now, so LoadKey gives the new key.
  // Reading "pw2" back then shows that the value was sealed with a key the store can still load.
  EXPECT_NE(AccountSecret::LoadKey(keyPath), key);
  EXPECT_EQ(Store().QueryAccountInfo("AccountInfo").value("passWord"), "pw2");
}

}  // namespace

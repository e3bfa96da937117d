/*
 * Checks how settings are read from and written to two INI files, the user's settings copy and the
 * language file. Most tests first put a file in a known state through the fixture, then call the
 * IniSetting getters and setters, and some open the file again with a separate QSettings to see
 * what was stored. A template has to be written before the first access, because that access makes
 * the user copy from it. Much of what is checked is the difference between a missing value, an
 * invalid one and a valid one, and that writing one setting leaves the others alone.
 */
#include <QSettings>

#include "SettingsFixture.h"
#include "SharedHelpers.h"

using IniSettingTest = SettingsFixture;

TEST_F(IniSettingTest, FirstAccessCopiesTheTemplateAndDefaultsFillOnlyMissingKeys) {
  // The template names a server and a version but no port and no work folder. Filling the defaults
  // must therefore add 80 and "Default" and leave the two given values as they are.
  WriteTemplate("[Setting]\nserverAddr=cases.example\ncurrentVersion=2.0.3\n");
  const QString path = IniSetting::GetConfigFilePath();
  EXPECT_TRUE(path.endsWith("/vtkTraining.dll"));
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(IniSetting::GetServerAddr(), "cases.example");

  WriteDefaultSettings();
  EXPECT_EQ(IniSetting::GetServerAddr(), "cases.example");
  EXPECT_EQ(IniSetting::GetPort(), 80);
  EXPECT_EQ(IniSetting::GetWorkDir(), "Default");
  // The format is passed explicitly because the file holds INI text although its name ends in
  // ".dll".
  QSettings user(path, QSettings::IniFormat);
  EXPECT_EQ(user.value("Setting/currentVersion").toString(), "2.0.3");
}

TEST_F(IniSettingTest, WithoutTemplateReadsGiveDefaultsAndWritesCreateTheFile) {
  EXPECT_EQ(IniSetting::GetServerAddr(), "");
  // A missing port reads as -1, which WriteDefaultSettings takes as the sign to write 80. A
  // missing text setting reads as an empty string.
  EXPECT_EQ(IniSetting::GetPort(), -1);
  EXPECT_EQ(IniSetting::GetWorkDir(), "");
  WriteDefaultSettings();
  EXPECT_EQ(IniSetting::GetServerAddr(), IniSetting::kDefaultServerAddr);
  EXPECT_EQ(IniSetting::GetPort(), 80);
  QSettings user(IniSetting::GetConfigFilePath(), QSettings::IniFormat);
  EXPECT_EQ(user.value("Setting/currentVersion").toString(), "1.01.009.0002");
}

TEST_F(IniSettingTest, WorkFolderRule) {
  const QString data = GetDataFolderPath();
  struct Case {
    const char* workDir;
    QString folder;
  } cases[] = {
      {"Default", data + "/Molvra"},
      {"/Molvra", data + "/Molvra"},
      {"D:/cases/Molvra", "D:/cases/Molvra"},
  };
  for (const Case& c : cases) {
    IniSetting::SetWorkDir(c.workDir);
    EXPECT_EQ(IniSetting::GetWorkFolder(), c.folder) << c.workDir;
    EXPECT_EQ(IniSetting::GetCaseFolder("12345"), c.folder + "/12345") << c.workDir;
  }
}

TEST_F(IniSettingTest, RawWorkDirReadFindsTheLineUnderAnySection) {
  // A lookup by section and key would find no work folder under Setting. The value still has to
  // come back, since the getter goes by the line and not by the section it stands in.
  WriteUserCopy("[Setting]\nport=80\n[Other]\nworkDir=E:/elsewhere/Molvra\n");
  EXPECT_EQ(IniSetting::GetWorkDir(), "E:/elsewhere/Molvra");
}

TEST_F(IniSettingTest, ChineseWorkDirRoundTripsAndSurvivesOtherWrites) {
  const QString dir = QString::fromUtf8("D:/病例/数据/Molvra");
  IniSetting::SetWorkDir(dir);
  EXPECT_EQ(IniSetting::GetWorkDir(), dir);
  IniSetting::SetLastVideoOutputDir(QString::fromUtf8("D:/视频"));
  // Writing another setting may rewrite the whole file, so the folder is read again afterwards to
  // see that its characters came through unchanged.
  IniSetting::SetServerAddr("10.0.0.1");
  EXPECT_EQ(IniSetting::GetWorkDir(), dir);
  EXPECT_EQ(IniSetting::GetLastVideoOutputDir(), QString::fromUtf8("D:/视频"));
}

// Folders the INI writer would re-serialise (a comma reads as a list, quotes
// and a leading "@" are escaped) keep their raw line through other writes.
TEST_F(IniSettingTest, RawWorkDirSurvivesEveryOtherWriter) {
  // The fourth folder has a semicolon, which starts a comment in an INI file; a normal read would
  // lose everything behind it.
  for (const char* raw : {"/tmp/a,b/Molvra", "\"/tmp/q\"/Molvra", "@/tmp/at/Molvra", "/tmp/semi;colon/Molvra"}) {
    SCOPED_TRACE(raw);
    const QString dir = QString::fromUtf8(raw);
    // Stops here if the folder could not be stored, since the checks below would then say nothing
    // about the other writers.
    ASSERT_TRUE(IniSetting::SetWorkDir(dir));
    IniSetting::SetPort(8086);
    IniSetting::SetServerAddr("127.0.0.1");
    IniSetting::SetCurrentVersion("1.01.009.0002");
    WriteDefaultSettings();
    EXPECT_EQ(IniSetting::GetWorkDir(), dir);
    // This setter writes the folder itself, together with address and port, so it has to keep the
    // raw form too. Port 443 in place of 8086 shows that the write took place.
    IniSetting::SetServerSettings("10.0.0.2", 443, dir);
    EXPECT_EQ(IniSetting::GetWorkDir(), dir);
    EXPECT_EQ(IniSetting::GetPort(), 443);
  }
}

TEST_F(IniSettingTest, PortThatIsNotANumberReadsZero) {
  WriteUserCopy("[Setting]\nport=abc\n");
  // Zero means a port entry is there but cannot be read as a number, unlike -1 for no entry. The
  // defaults leave such an entry alone, so it still reads 0 afterwards.
  EXPECT_EQ(IniSetting::GetPort(), 0);
  WriteDefaultSettings();  // only -1 is replaced
  EXPECT_EQ(IniSetting::GetPort(), 0);
}

TEST_F(IniSettingTest, ServerSettingsAreWrittenTogether) {
  IniSetting::SetServerSettings("host.example", 8443, "Default");
  EXPECT_EQ(IniSetting::GetServerAddr(), "host.example");
  EXPECT_EQ(IniSetting::GetPort(), 8443);
  EXPECT_EQ(IniSetting::GetWorkDir(), "Default");
}

// The result is the user's version up to its last dot, followed by the last part of the shipped
// one. The middle row shows it best: "3" has no dot and is kept whole, and with the 3 of "2.0.3"
// it becomes "3.3".
TEST_F(IniSettingTest, VersionComposition) {
  struct Case {
    const char* user;
    const char* shipped;
    const char* expected;
  } cases[] = {
      {"2.0.1", "2.0.3", "2.0.3"},
      {"3", "2.0.3", "3.3"},
      {"1.01.009.0002", "1.01.009.0005", "1.01.009.0005"},
  };
  for (const Case& c : cases) {
    // Both files are written anew in every round because both go into the result.
    WriteTemplate(QByteArray("[Setting]\ncurrentVersion=") + c.shipped + "\n");
    WriteUserCopy(QByteArray("[Setting]\ncurrentVersion=") + c.user + "\n");
    EXPECT_EQ(IniSetting::GetCurrentVersion(), c.expected) << c.user << " + " << c.shipped;
  }
}

TEST_F(IniSettingTest, RemoteDebuggingIsOffUnlessAskedFor) {
  EXPECT_FALSE(IniSetting::GetWebEngineRemoteDebugging());
  WriteUserCopy("[Setting]\nwebEngineRemoteDebugging=1\n");
  EXPECT_TRUE(IniSetting::GetWebEngineRemoteDebugging());
}

TEST_F(IniSettingTest, GumDebugOutputIsOffUnlessTheDeveloperSettingIsOne) {
  EXPECT_FALSE(IniSetting::GetDeveloperDebugOutput());
  // The value must be 1: a word such as "yes" counts as off, the same as a missing entry.
  WriteUserCopy("[Developer]\ndebugOutput=yes\n");  // only 1 turns it on
  EXPECT_FALSE(IniSetting::GetDeveloperDebugOutput());
  WriteUserCopy("[Developer]\ndebugOutput=1\n");
  EXPECT_TRUE(IniSetting::GetDeveloperDebugOutput());
}

using LanguageFileTest = SettingsFixture;

TEST_F(LanguageFileTest, MissingFileAtUseHistoryTypeWritesOnlyLanguageThenRepairsNextTime) {
  const QString path = IniSetting::GetLanguageFilePath();
  EXPECT_EQ(IniSetting::GetUseHistoryType(), 0);
  // The raw text is compared, to show that the first call writes the Language section and nothing
  // else. The second call finds a file without the agreement section and adds it.
  EXPECT_EQ(ReadFile(path), "[Language]\nlanguage=0\n");
  EXPECT_EQ(IniSetting::GetUseHistoryType(), 0);
  QSettings file(path, QSettings::IniFormat);
  EXPECT_TRUE(file.childGroups().contains("UseHistoryType"));
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(file.value("UseHistoryType/usehistorytype", -1).toInt(), 0);
}

TEST_F(LanguageFileTest, LanguageStaysWhenTheAgreementSectionIsEmpty) {
  // The section header is there but has no key below it. The agreement must read 0, and repairing
  // it must not reset the language, which is 1 here and so differs from the default.
  WriteFile(IniSetting::GetLanguageFilePath(), "[Language]\nlanguage=1\n[UseHistoryType]\n");
  EXPECT_EQ(IniSetting::GetUseHistoryType(), 0);
  EXPECT_EQ(IniSetting::GetLanguage(), 1);
  IniSetting::SetUseHistoryType(1);
  EXPECT_EQ(IniSetting::GetUseHistoryType(), 1);
}

TEST_F(LanguageFileTest, InvalidLanguageValues) {
  struct Case {
    const char* stored;
    int firstRead;
    const char* storedAfter;
  } cases[] = {
      {"2", 0, "0"},
      {"5", 0, "0"},
      {"abc", 0, "abc"},
      {"1", 1, "1"},
  };
  for (const Case& c : cases) {
    WriteFile(IniSetting::GetLanguageFilePath(), QByteArray("[Language]\nlanguage=") + c.stored + "\n");
    // The last row must read 1 after three rows that read 0, so an answer kept from an earlier
    // round would fail here.
    EXPECT_EQ(IniSetting::GetLanguage(), c.firstRead) << c.stored;
    QSettings file(IniSetting::GetLanguageFilePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Language/language").toString(), c.storedAfter) << c.stored;
  }
}

TEST_F(LanguageFileTest, MissingSectionOrKeyIsRepaired) {
  // Without a Language section the language reads 0, and the agreement value already in the file
  // must survive. A Language section that lacks its key is treated the same way.
  WriteFile(IniSetting::GetLanguageFilePath(), "[UseHistoryType]\nusehistorytype=1\n");
  EXPECT_EQ(IniSetting::GetLanguage(), 0);
  EXPECT_EQ(IniSetting::GetUseHistoryType(), 1);
  WriteFile(IniSetting::GetLanguageFilePath(), "[Language]\nother=3\n");
  EXPECT_EQ(IniSetting::GetLanguage(), 0);
}

// The language is kept in the process: what the program writes is what the
// next lookup gives, in the file as well, also after the file went missing.
TEST_F(LanguageFileTest, AWrittenLanguageIsWhatTheNextLookupGives) {
  const QString path = IniSetting::GetLanguageFilePath();
  // Looks the language up once before the first write, so that a value is already known and a
  // setter that failed to renew it would be noticed.
  EXPECT_EQ(IniSetting::GetLanguage(), 0);
  struct Step {
    const char* name;
    bool removeFileFirst;
    // The values alternate between 1 and 0, so every step is a real change and an old answer
    // cannot pass for the new one.
    int written;
  } steps[] = {{"English", false, 1},
               {"Chinese", false, 0},
               {"English again", false, 1},
               {"after the file went missing", true, 0},
               {"and English once more", false, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // With the file gone, the setter has to create it again; the check of the stored value below
    // covers that.
    if (step.removeFileFirst) ASSERT_TRUE(QFile::remove(path));
    IniSetting::SetLanguage(step.written);
    EXPECT_EQ(IniSetting::GetLanguage(), step.written);
    // The second lookup makes sure that the first one did not change the answer.
    EXPECT_EQ(IniSetting::GetLanguage(), step.written);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Language/language", -1).toInt(), step.written);
  }
  // The agreement's writer keeps the language.
  IniSetting::SetUseHistoryType(1);
  EXPECT_EQ(IniSetting::GetLanguage(), 1);
  EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Language/language", -1).toInt(), 1);
}

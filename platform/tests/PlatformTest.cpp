/*
 * Runs the path helpers and the launcher against the real file system, using temporary folders
 * where files are made. The quoting test is plain string work and runs on every platform, while
 * the launch test has a body only outside Windows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/PlatformPaths.h"
#include "platform/ProcessLauncher.h"

using namespace molvra::platform;

TEST(PlatformPathsTest, ExePathIsTheProgramFolderWithSeparator) {
  const std::string folder = GetExePath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Ties the folder to the real program: the test executable must be found in it under this name.
  EXPECT_TRUE(std::filesystem::exists(folder + "platform_tests" + ExecutableSuffix().toStdString()));
}

TEST(PlatformPathsTest, FilesInFolderAreRegularFilesSortedByName) {
  QTemporaryDir dir;
  for (const char* name : {"b.stl", "a.rtd", "C.txt"}) QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
  QDir(dir.path()).mkdir("sub");
  // The order is by character code, so the capital C comes before the small letters.
  EXPECT_EQ(GetFilesInFolder(dir.path().toStdString()), (std::vector<std::string>{"C.txt", "a.rtd", "b.stl"}));
  EXPECT_TRUE(GetFilesInFolder(dir.filePath("missing").toStdString()).empty());
}

TEST(PlatformPathsTest, CreateFoldersMakesParents) {
  QTemporaryDir dir;
  const std::string deep = dir.filePath("a/b/c").toStdString();
  EXPECT_TRUE(CreateFolders(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // A second call on an existing folder must also succeed.
  EXPECT_TRUE(CreateFolders(deep));
}

TEST(PlatformPathsTest, DataFolderRoot) {
  // The variable belongs to the whole process, so its value is kept and put back at the end for
  // later tests.
  const QByteArray saved = qgetenv("MOLVRA_DATA_ROOT");
  qputenv("MOLVRA_DATA_ROOT", "/tmp/some/root//");
  EXPECT_EQ(DataFolderRoot(), "/tmp/some/root");
  qunsetenv("MOLVRA_DATA_ROOT");
#ifdef _WIN32
  // The root loses its trailing slash, "C:/" becoming "C:", so it is added again to compare.
  EXPECT_EQ(DataFolderRoot() + "/", QDir::rootPath());
#else
  EXPECT_EQ(DataFolderRoot(), QDir::homePath());
#endif
  if (!saved.isEmpty()) qputenv("MOLVRA_DATA_ROOT", saved);
}

TEST(ProcessLauncherTest, WindowsArgumentQuoting) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"C:/Program Files/Molvra AI", "\"C:/Program Files/Molvra AI\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
      {"$(calc)&;", "$(calc)&;"},  // no shell reads it: only quoting matters
  };
  for (const auto& [argument, quoted] : cases) EXPECT_EQ(QuoteWindowsArgument(argument), quoted) << argument;
}

TEST(ProcessLauncherTest, StartsAProgramWithAnArgumentVector) {
#ifndef _WIN32
  QTemporaryDir dir;
  const QString marker = dir.filePath("started with; $(spaces) & quotes\"");
  // The name is full of characters a shell would act on; the file appears under exactly this name
  // only if the argument arrives in one piece. Elevation is requested but has no effect on this
  // platform.
  ASSERT_TRUE(ProcessLauncher::System().StartDetached("/usr/bin/touch", {marker}, true));
  // A detached start returns before the program has done its work, so the file is awaited for
  // about two seconds at most.
  for (int i = 0; i < 200 && !QFile::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_FALSE(ProcessLauncher::System().StartDetached(dir.filePath("no-such-program"), {}, false));
#endif
}

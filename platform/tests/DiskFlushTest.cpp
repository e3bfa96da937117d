/*
 * Flushes a real file and folder in a temporary directory, then paths that must be refused.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "platform/DiskFlush.h"

using namespace molvra::platform;

TEST(DiskFlushTest, FlushesWhatExistsAndReportsWhatDoesNot) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string file = folder + "/written.dat";
  // The temporary stream closes at the end of the statement, so the bytes have left the program
  // before the flush.
  std::ofstream(file, std::ios::binary) << "bytes";
  EXPECT_TRUE(FlushFileToDisk(file));
  EXPECT_TRUE(FlushFolderToDisk(folder));
  EXPECT_FALSE(FlushFileToDisk(folder + "/missing.dat"));
#ifndef _WIN32
  EXPECT_FALSE(FlushFolderToDisk(folder + "/missing"));
  EXPECT_FALSE(FlushFolderToDisk(file));  // a file is no folder
#endif
}

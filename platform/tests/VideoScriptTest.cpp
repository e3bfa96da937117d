// The video script beside the program, with the real ffmpeg, and the rule
// that keeps the names it is given inside the chosen folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/PlatformPaths.h"
#include "platform/VideoScript.h"

using namespace molvra::platform;

namespace {

// Asks ffprobe for one entry of the first video stream and returns the bare value, trimmed of its
// line end. A probe that does not start, outlasts 30 seconds or exits with an error gives an empty
// string, which then fails the caller's comparison. Counting frames makes ffprobe read the stream
// through, which nb_read_frames needs.
QString Probe(const QString& video, const QString& entries) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                          "stream=" + entries, "-of", "default=noprint_wrappers=1:nokey=1", video});
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return "";
  return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(VideoScriptTest, TheScriptTurnsEightFramesIntoAnMp4AtTheRateOfItsSpeedCode) {
  // The two parts are joined without a separator, so the program path has to end in one.
  const QString script = QString::fromStdString(GetExePath()) + VideoScriptName();
  ASSERT_TRUE(QFileInfo(script).isExecutable()) << script.toStdString();
  struct Row {
    const char* folder;  // frames folder inside the temporary folder
    const char* video;
    const char* code;
    const char* rate;
  };
  // Folders and names that a shell or ffmpeg's frame pattern would misread.
  const Row rows[] = {
      {"frames", "out.mp4", "2", "2/1"},
      {"fr %d & $(x) 'q'", "a \"b\" %1;c.mp4", "3", "4/1"},
      {"frames1", "slow.mp4", "1", "1/1"},
  };
  for (const Row& row : rows) {
    // Each row gets its own temporary folder, removed at the end of the pass, so no row can find
    // another row's frames or video.
    QTemporaryDir dir;
    const QString frames = dir.filePath(row.folder);
    ASSERT_TRUE(QDir().mkpath(frames));
    for (int n = 0; n < 8; ++n) {
      QImage frame(65, 49, QImage::Format_RGB32);  // odd sides: the script evens them
      // Red runs from 0 to 210 over the eight frames, so they differ and stay within the colour
      // range.
      frame.fill(QColor(30 * n, 100, 200));
      ASSERT_TRUE(frame.save(frames + QString("/Stage_%1.png").arg(n)));
    }
    const QString video = dir.filePath(row.video);
    // The arguments go to the script as a list, with no shell in between, so spaces, quotes and
    // the dollar sign reach it unchanged.
    const int exit = QProcess::execute(script, {frames + "/", video, "65x49", row.code});
    // The probes below need the finished video, so a failed script ends the test here.
    ASSERT_EQ(exit, 0) << row.folder;
    EXPECT_EQ(Probe(video, "nb_read_frames"), "8") << row.folder;
    // The code is not the rate itself: code 3 stands for 4 frames per second.
    EXPECT_EQ(Probe(video, "r_frame_rate"), row.rate) << row.folder;
    EXPECT_EQ(Probe(video, "width"), "64") << row.folder;
  }
}

TEST(VideoScriptTest, AMissingFramesFolderFailsWithoutAVideo) {
  QTemporaryDir dir;
  const QString script = QString::fromStdString(GetExePath()) + VideoScriptName();
  EXPECT_NE(QProcess::execute(script, {dir.filePath("none"), dir.filePath("v.mp4"), "64x48", "2"}), 0);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("v.mp4")));
}

TEST(VideoScriptTest, NamePartsLoseSeparatorsParentStepsColonsAndControlCharacters) {
  struct Row {
    const char* in;
    const char* out;
  };
  // Each replaced character becomes one underscore, so the length is kept: ".." gives "__". A
  // single dot inside a longer name stays, as in "A-1.b_2".
  const Row rows[] = {
      {"ABC", "ABC"},       {"a/b\\c", "a_b_c"}, {"..", "__"}, {"x..y", "x__y"},       {"c:d", "c_d"},
      {"a\tb\x01", "a_b_"}, {".", "_"},          {"", ""},     {"A-1.b_2", "A-1.b_2"},
  };
  for (const Row& row : rows) EXPECT_EQ(VideoNamePart(row.in), row.out) << row.in;
}

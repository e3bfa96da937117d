/*
 * Checks the shared helper functions and the tooth constants, mostly as tables of input and
 * expected result, with the input printed on failure. The tests are independent of each other and
 * call the helpers directly. The scale factor and the data root come from environment variables,
 * which belong to the whole process, so a test that sets one has to put it back before it ends.
 * The pixmap and widget tests need a running Qt application object.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QWidget>
#include <map>

#include "FileConstants.h"
#include "SharedHelpers.h"

// The function pointer in each row lets one loop serve three validators. "0" passes but "007" does
// not, so leading zeros are refused. A user name of 16 characters passes and one of 17 fails. The
// last name is split into two literals because "\xA0" followed by "cd" would be read as one longer
// hex escape.
TEST(HelpersTest, Validators) {
  struct Case {
    bool (*check)(const QString&);
    const char* text;
    bool expected;
  } cases[] = {
      {IsNonNegativeInteger, "0", true},
      {IsNonNegativeInteger, "120", true},
      {IsNonNegativeInteger, "007", false},
      {IsNonNegativeInteger, "", false},
      {IsNonNegativeInteger, "12a", false},
      {IsNonNegativeInteger, "-1", false},
      {IsMobileNumber, "13812345678", true},
      {IsMobileNumber, "12812345678", false},
      {IsMobileNumber, "1381234567", false},
      {IsMobileNumber, "16612345678", true},
      {IsMobileNumber, "16712345678", false},
      {IsMobileNumber, "19912345678", true},
      {IsValidUserName, "abc", false},
      {IsValidUserName, "ab_c-12", true},
      {IsValidUserName, "abcdefghijklmnopq", false},
      {IsValidUserName, "abcdefghijklmnop", true},
      {IsValidUserName,
       "ab\xE5\xBC\xA0"
       "cd",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.check(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

// The refused ids hold characters with a meaning in paths or URLs, or blanks and line breaks. An
// id such as ".." would lead out of the folder it is appended to. Accepted characters need no
// escaping, so encoding gives the same text back.
TEST(HelpersTest, CaseIds) {
  struct Case {
    const char* id;
    bool accepted;
  } cases[] = {
      {"12345", true}, {"A-7_b", true}, {"", false},       {"..", false},  {"a/b", false},
      {"a\\b", false}, {"C:x", false},  {"%2e%2e", false}, {"a b", false}, {"a\nb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidCaseId(c.id), c.accepted) << c.id;
  EXPECT_EQ(EncodeCaseIdForUrl("A-7_b"), "A-7_b");
}

// The variable is read at each call, so a change takes effect at once. Unset gives 1.0, but text
// that is not a number gives 0.0; a caller that divides by the factor has to reckon with that.
TEST(HelpersTest, ScaleFactorFromEnvironment) {
  qunsetenv("QT_SCALE_FACTOR");
  EXPECT_DOUBLE_EQ(GetScaleFactor(), 1.0);
  qputenv("QT_SCALE_FACTOR", "1.50");
  EXPECT_DOUBLE_EQ(GetScaleFactor(), 1.5);
  qputenv("QT_SCALE_FACTOR", "abc");
  EXPECT_DOUBLE_EQ(GetScaleFactor(), 0.0);
  qunsetenv("QT_SCALE_FACTOR");
}

TEST(HelpersTest, RoundedPixmapHasTransparentCorners) {
  QPixmap source(30, 50);
  source.fill(Qt::red);
  const QImage image = RoundedPixmap(source, 40).toImage();
  // The result is a square of twice the radius, whatever the shape of the source: 30 by 50 with
  // radius 40 gives 80 by 80. The point (5,5) is about 49.5 from the centre, outside the circle of
  // 40, so it must be transparent too.
  ASSERT_EQ(image.size(), QSize(80, 80));
  for (QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 79), QPoint(79, 79), QPoint(5, 5)}) {
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::red));
  EXPECT_TRUE(RoundedPixmap(QPixmap(), 40).isNull());
}

TEST(HelpersTest, PixmapLoading) {
  EXPECT_TRUE(LoadPixmap("/no/such/file.png").isNull());
  EXPECT_FALSE(LoadPixmap(":/images/loading1.png").isNull());
  qputenv("QT_SCALE_FACTOR", "2");
  // The size asked for is in logical pixels. At scale 2, 12 by 12 is rendered as 24 by 24 with a
  // device pixel ratio of 2, so it still covers 12 by 12 when drawn.
  const QPixmap pixmap = RenderScaledPixmap(":/images/imageMainWindowCircle.svg", QSize(12, 12));
  qunsetenv("QT_SCALE_FACTOR");
  EXPECT_EQ(pixmap.size(), QSize(24, 24));
  EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
}

TEST(HelpersTest, DateSuffix) {
  const QString name = AppendDateSuffix("export");
  EXPECT_TRUE(name.startsWith("export_"));
  // The suffix is an underscore and eight characters; only its length is checked, as the date
  // changes.
  EXPECT_EQ(name.size(), QString("export_").size() + 8);
}

TEST(HelpersTest, DataFolderIsCreatedUnderTheConfiguredRoot) {
  const QByteArray saved = qgetenv("MOLVRA_DATA_ROOT");
  // The process id in the name keeps test runs at the same time apart. The folder is removed first
  // in case an earlier run left one behind.
  const QString root = QDir::tempPath() + "/molvra-root-" + QString::number(QCoreApplication::applicationPid());
  QDir(root).removeRecursively();
  qputenv("MOLVRA_DATA_ROOT", (root + "/").toLocal8Bit());
  // The root is set with a trailing slash and the result must not have a double one. The call also
  // creates the folder, as the next check shows.
  EXPECT_EQ(GetDataFolderPath(), root + "/molvraData");
  EXPECT_TRUE(QDir(root + "/molvraData").exists());
  QDir(root).removeRecursively();
  qputenv("MOLVRA_DATA_ROOT", saved);
}

TEST(HelpersTest, ToothTables) {
  EXPECT_EQ(GetToothIndexList().size(), 32);
  EXPECT_EQ(GetToothIndexList().front(), 1);
  EXPECT_EQ(GetToothIndexList().back(), 32);
  // Positions run from 18 to 11, 21 to 28, 38 to 31 and 41 to 48, eight to a quadrant. These pairs
  // are the ends of each run; 0 and 33 lie just outside and give -1.
  const std::pair<int, int> fdi[] = {{1, 18},  {8, 11},  {9, 21},  {16, 28}, {17, 38},
                                     {24, 31}, {25, 41}, {32, 48}, {0, -1},  {33, -1}};
  for (auto [position, number] : fdi) EXPECT_EQ(ToothIndexToFDI(position), number) << position;

  struct Range {
    // The ends are put in chart order, not in order of number: 31 and 41 come back as 41, 31. An
    // unknown number such as 99 is kept and stays in front.
    int a, b, first, last;
  } ranges[] = {{21, 11, 11, 21}, {31, 41, 41, 31}, {11, 11, 11, 11}, {99, 18, 99, 18}};
  for (const Range& r : ranges) {
    const FDIRange range = GetFDIRange(r.a, r.b);
    EXPECT_EQ(range.first, r.first) << r.a << "," << r.b;
    EXPECT_EQ(range.last, r.last) << r.a << "," << r.b;
    EXPECT_EQ(range.chartOrder.size(), 32);
  }
  // After sixteen upper teeth the chart goes on with 48, while position 17 of ToothIndexToFDI is
  // 38. The two orders must not be mixed.
  EXPECT_EQ(GetFDIRange(11, 21).chartOrder.at(16), 48);
}

// The result is the lowest free key counting from 1: with 1, 2 and 4 taken it is 3. Keys of zero
// and below do not count.
TEST(HelpersTest, CountUnusedIndex) {
  EXPECT_EQ(CountUnusedIndex(QMap<int, QString>{{1, ""}, {2, ""}, {4, ""}}), 3);
  EXPECT_EQ(CountUnusedIndex(QMap<int, QString>{}), 1);
  EXPECT_EQ(CountUnusedIndex(QMap<int, int>{{0, 0}, {-3, 0}}), 1);
  EXPECT_EQ(CountUnusedIndex(std::map<int, int>{{1, 0}, {3, 0}, {2, 0}}), 4);
}

TEST(HelpersTest, ExclusiveWidgets) {
  QWidget a, b, outsider;
  QList<QWidget*> list;
  AddExclusiveWidget(list, &a);
  AddExclusiveWidget(list, &b);
  // Adding a widget a second time must not make a second entry.
  AddExclusiveWidget(list, &a);
  EXPECT_EQ(list.size(), 2);
  ShowExclusiveWidget(list, &b);
  EXPECT_FALSE(a.isVisible());
  EXPECT_TRUE(b.isVisible());
  // A widget that is not in the list is not shown, but the call still hides all the listed ones.
  ShowExclusiveWidget(list, &outsider);
  EXPECT_FALSE(a.isVisible());
  EXPECT_FALSE(b.isVisible());
  EXPECT_FALSE(outsider.isVisible());
}

TEST(HelpersTest, JsonObjectToStringMap) {
  const QJsonObject object =
      QJsonDocument::fromJson(R"({"a":{"b":7,"e":1.5},"c":[{"d":"x"},"y",3,true,[1]],"f":true,"g":null,"h":"text"})")
          .object();
  QMap<QString, QString> map{{"h", "old"}};
  JsonObjectToStringMap(object, map, "");
  // Keys are joined with dots, and array elements use their index. Numbers in objects are read as
  // integers, so 7 gives "7" but 1.5 gives "0". Booleans, null, and numbers or arrays inside an
  // array leave an empty string. The old value of "h" is replaced.
  const QMap<QString, QString> expected{{"a.b", "7"}, {"a.e", "0"}, {"c.0.d", "x"}, {"c.1", "y"}, {"c.2", ""},
                                        {"c.3", ""},  {"c.4", ""},  {"f", ""},      {"g", ""},    {"h", "text"}};
  EXPECT_EQ(map, expected);
  QMap<QString, QString> prefixed;
  JsonObjectToStringMap(QJsonDocument::fromJson(R"({"k":1})").object(), prefixed, "p");
  EXPECT_EQ(prefixed.value("p.k"), "1");
}

// Labels 1 to 16 cover two quadrants of eight: 12 is the fourth tooth of the second one, so 44 or
// 24 depending on the flag. Label 0 gives "N", and 17 is past the end and gives an empty string.
TEST(FileConstantsTest, DetectionLabels) {
  EXPECT_EQ(DetectionLabelToFdi(12, true), "44");
  EXPECT_EQ(DetectionLabelToFdi(12, false), "24");
  EXPECT_EQ(DetectionLabelToFdi(0, true), "N");
  EXPECT_EQ(DetectionLabelToFdi(0, false), "N");
  EXPECT_EQ(DetectionLabelToFdi(1, true), "31");
  EXPECT_EQ(DetectionLabelToFdi(16, false), "28");
  EXPECT_EQ(DetectionLabelToFdi(17, false), "");
}

TEST(FileConstantsTest, ToothStateMetrics) {
  // The other sizes are 1.5 times the number in their name; this one is 37 and not 36, so a common
  // formula cannot replace the constants.
  EXPECT_EQ(kToothStateSize24, 37);
  EXPECT_EQ(kToothStateSize4, 6);
  EXPECT_EQ(kToothStateSize12, 18);
  EXPECT_EQ(kToothStateSize18, 27);
  EXPECT_EQ(kToothStateSize8, 12);
}

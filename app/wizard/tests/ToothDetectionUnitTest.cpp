// The tooth-detection client's pure parts: label tables, the mask decoder and
// its bounds, the centroid, the reply parser.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

#include "wizard/ToothDetection.h"
#include "wizard/tests/DetectionTestUtil.h"

namespace {

QJsonObject Mask(const QJsonArray& size, const QJsonValue& counts) {
  return QJsonObject{{"size", size}, {"counts", counts}};
}
QJsonValue Text(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())); }

TEST(ToothDetectionLabels, TableOfBothJaws) {
  struct Row {
    ArchType arch;
    int label;
    const char* name;
  };
  const Row rows[] = {{kUpperArch, 1, "11"}, {kUpperArch, 8, "18"}, {kUpperArch, 9, "21"}, {kUpperArch, 16, "28"},
                      {kLowerArch, 1, "31"}, {kLowerArch, 8, "38"}, {kLowerArch, 9, "41"}, {kLowerArch, 16, "48"},
                      {kUpperArch, 0, "N"},  {kLowerArch, 0, "N"},  {kUpperArch, 17, ""},  {kLowerArch, -1, ""}};
  for (const Row& row : rows)
    EXPECT_EQ(DetectionLabelName(row.arch, row.label), row.name) << row.arch << " " << row.label;
}

TEST(ToothDetectionMask, Base64AlphabetAndItsExtraSymbols) {
  struct Row {
    const char* text;
    unsigned first;  // the first decoded byte: the first sextet shifted left by two
  };
  const Row rows[] = {{"-AAA", 62u << 2},
                      {".AAA", 62u << 2},
                      {"+AAA", 62u << 2},
                      {"_AAA", 63u << 2},
                      {",AAA", 63u << 2},
                      {"/AAA", 63u << 2},
                      {"*AAA", 0},
                      {"\x80"
                       "AAA",
                       0},
                      {"zAAA", 51u << 2}};
  for (const Row& row : rows) {
    const std::vector<std::uint8_t> bytes = Base64Decode(row.text);
    ASSERT_EQ(bytes.size(), 3u) << row.text;
    EXPECT_EQ(bytes[0], row.first) << row.text;
  }
  EXPECT_EQ(Base64Decode("MTIz"), (std::vector<std::uint8_t>{'1', '2', '3'}));
  EXPECT_EQ(Base64Decode("MzEyMw=="), (std::vector<std::uint8_t>{'3', '1', '2', '3'}));
}

TEST(ToothDetectionMask, HandWorkedStringsDecodeInColumnMajorOrder) {
  struct Row {
    const char* what;
    const char* runs;  // the compressed run string, worked out by hand
    int h, w;
    std::vector<std::uint8_t> mask;
  };
  const std::vector<Row> rows = {
      // runs 1, 2, 3: one zero, two ones, three zeros
      {"short runs", "123", 2, 3, {0, 1, 1, 0, 0, 0}},
      // runs 3, 1, 2, 4: the fourth is stored as 4 - 1 = 3
      {"difference from two back", "3123", 2, 5, {0, 0, 0, 1, 0, 0, 1, 1, 1, 1}},
      // runs 5, 6, 1, 2: the fourth is stored as 2 - 6 = -4 ('L', sign bit 0x10)
      {"negative difference", "561L", 2, 7, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
      // runs 10, 90: 90 = 26 + 2 * 32 takes two groups ('j' then '2')
      {"two groups", ":j2", 10, 10, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::uint8_t> expected = row.mask;
    if (expected.empty()) {
      expected.assign(100, 1);
      std::fill_n(expected.begin(), 10, 0);
    }
    const std::string text = row.runs;
    // The test encoder agrees with the hand-worked strings.
    EXPECT_EQ(detection_test::CompressRuns(detection_test::RunsOf(expected)), text);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(RleDecode(RleFromString(bytes, row.h, row.w), row.h, row.w), expected);
  }
  // Through the reply's form, line feeds in "counts" included.
  const std::vector<std::uint8_t> disk = detection_test::DiskMask(100, 300, 20);
  std::string counts = detection_test::EncodeMask(disk);
  for (std::size_t i = counts.size() / 3; i < counts.size(); i += 17) counts.insert(i, "\n");
  EXPECT_EQ(DecodeDetectionMask(Mask(QJsonArray{512, 512}, QString::fromStdString(counts))), disk);
}

TEST(ToothDetectionMask, CentroidOfABlob) {
  std::vector<std::uint8_t> mask(512 * 512, 0);
  for (int x = 10; x <= 12; ++x)
    for (int y = 20; y <= 23; ++y) mask[x * 512 + y] = 1;
  mask[400 * 512 + 5] = 2;  // only bytes equal to 1 count
  double x = -1, y = -1;
  ASSERT_TRUE(MaskCentroid(mask, 512, 512, x, y));
  EXPECT_DOUBLE_EQ(x, 11.0);
  EXPECT_DOUBLE_EQ(y, 21.5);
  const std::vector<std::uint8_t> empty(512 * 512, 0), small(100, 1);
  x = y = -1;
  EXPECT_FALSE(MaskCentroid(empty, 512, 512, x, y));
  EXPECT_FALSE(MaskCentroid(small, 512, 512, x, y)) << "never reads past the mask";
  EXPECT_EQ(x, -1);
}

TEST(ToothDetectionMask, DamagedMasksStayInBounds) {
  std::mt19937 random(5);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string big = std::string(kMaxCountsBytes + 4, 'A');
  const QJsonArray size{512, 512};
  struct Row {
    const char* what;
    QJsonObject mask;
    std::size_t size;  // of the decoded mask
    int ones;          // -1: any
  };
  const Row rows[] = {
      {"negative first run", Mask(size, Text(detection_test::Base64("L"))), 512 * 512u, 0},
      {"overshoot", Mask(size, Text(detection_test::Base64(detection_test::CompressRuns({5, 1000000})))), 512 * 512u,
       512 * 512 - 5},
      {"endless groups", Mask(size, Text(detection_test::Base64(std::string(40, 'o')))), 512 * 512u, 0},
      {"wrong size", Mask(QJsonArray{256, 512}, "MTIz"), 0, 0},
      {"huge size", Mask(QJsonArray{1e9, 1e9}, "MTIz"), 0, 0},
      {"fractional size", Mask(QJsonArray{512.5, 512}, "MTIz"), 0, 0},
      {"no size", QJsonObject{{"counts", "MTIz"}}, 0, 0},
      {"counts not text", Mask(size, 5), 0, 0},
      {"counts too long", Mask(size, Text(big)), 0, 0},
      {"random bytes", Mask(size, Text(noise)), 512 * 512u, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::uint8_t> mask = DecodeDetectionMask(row.mask);
    EXPECT_EQ(mask.size(), row.size);
    int ones = 0;
    for (std::uint8_t b : mask) {
      ASSERT_LE(b, 1);
      ones += b;
    }
    if (row.ones >= 0) EXPECT_EQ(ones, row.ones);
  }
  // Runs short of h * w leave zeros; a run list longer than the cells stops.
  EXPECT_EQ(RleDecode({1, 2}, 3, 3), (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_LE(RleFromString(std::vector<std::uint8_t>(1000, '1'), 2, 2).size(), 5u);
}

TEST(ToothDetectionReply, AtMostSixtyFourDetectionsAndOnlyBooleanSuccess) {
  std::string labels, masks;
  for (int i = 0; i < 70; ++i) {
    labels += (i ? "," : "") + std::to_string(i % 17);
    masks += std::string(i ? "," : "") + R"({"size":[512,512],"counts":"MTIz"})";
  }
  const DetectionReply many =
      ParseDetectionReply(QByteArray::fromStdString(R"({"success":true,"predictions":{"bbox":[],"labels":[)" + labels +
                                                    "],\"mask\":[" + masks + "]}}"),
                          kUpperArch);
  EXPECT_TRUE(many.success);
  EXPECT_EQ(many.detections.size(), static_cast<std::size_t>(kMaxDetections));
  EXPECT_EQ(many.detections[3].name, "13");
  EXPECT_EQ(many.detections[0].name, "N");
  EXPECT_EQ(ParseDetectionReply(R"({"success":true,"predictions":{"labels":[2.5, "3", null],"mask":[]}})", kLowerArch)
                .detections[0]
                .name,
            "N")
      << "a fractional, text or missing label counts as 0";
  EXPECT_FALSE(ParseDetectionReply(R"({"success":"true"})", kUpperArch).success);
  EXPECT_FALSE(ParseDetectionReply(QByteArray(int(kMaxReplyBytes) + 1, ' '), kUpperArch).success);
}

}  // namespace

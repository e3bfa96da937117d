// The tooth-detection client's pure parts: label tables, the mask decoder and
// its bounds, the centroid, the reply parser, the picture's encoding.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <random>

#include "wizard/ToothDetection.h"
#include "wizard/tests/DetectionTestUtil.h"

namespace {

// Feeds hand-made masks, replies and captures to the client's functions directly, with no server
// and no rendering. A mask's text goes through Base64, then a compressed run string, then runs,
// then one byte per pixel stored column by column, and the tests check these stages singly and
// together. The reply tests wrap such masks in JSON to check limits and label handling. The
// picture tests compare the encoder's JPEG with OpenCV's own result for the same capture.
QJsonObject Mask(const QJsonArray& size, const QJsonValue& counts) {
  return QJsonObject{{"size", size}, {"counts", counts}};
}
// The explicit length and Latin-1 turn each byte into one character, so zero bytes and bytes above
// 127 in the random input reach the decoder.
QJsonValue Text(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())); }

TEST(ToothDetectionLabels, TableOfBothJaws) {
  struct Row {
    ArchType arch;
    int label;
    const char* name;
  };
  // Labels 1 to 8 and 9 to 16 are the two halves of a jaw: in the upper jaw 8 gives "18" and 9
  // starts again at "21". Label 0 gives "N", and numbers outside 0 to 16 give an empty name.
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
  // 'A' stands for 0, so the first byte holds the first symbol alone: 62 shifted by two is 248. An
  // unknown symbol counts as 0 but still takes its place, so three bytes come out. The literal
  // with \x80 is split because the letters after it would otherwise be read as more hex digits.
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
  // Eight characters stand for six bytes, and the two padding signs take two away, which leaves
  // four.
  EXPECT_EQ(Base64Decode("MzEyMw=="), (std::vector<std::uint8_t>{'3', '1', '2', '3'}));
}

TEST(ToothDetectionMask, HandWorkedStringsDecodeInColumnMajorOrder) {
  struct Row {
    const char* what;
    const char* runs;  // the compressed run string, worked out by hand
    int h, w;
    std::vector<std::uint8_t> mask;
  };
  // Each character is '0' plus a six-bit group: five bits of value, then 0x20 if another group
  // follows. In a last group 0x10 marks a negative number. 'L' is 28 above '0', and 28 - 32 = -4.
  // 'j' is 58 above it, which is 26 with the continue bit set.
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
      // An empty mask in the table stands for the 10 x 10 case, too long to write out: ten zeros
      // followed by 90 ones.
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
  // A line feed must be skipped altogether. Decoded as a 0, as '*' is above, it would shift all
  // the symbols after it and spoil the rest of the mask.
  for (std::size_t i = counts.size() / 3; i < counts.size(); i += 17) counts.insert(i, "\n");
  EXPECT_EQ(DecodeDetectionMask(Mask(QJsonArray{512, 512}, QString::fromStdString(counts))), disk);
}

TEST(ToothDetectionMask, CentroidOfABlob) {
  std::vector<std::uint8_t> mask(512 * 512, 0);
  // Columns 10 to 12 average 11 and rows 20 to 23 average 21.5. The index is x * 512 + y, so
  // swapping the axes would swap the two results.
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
  // A failed call leaves the outputs as they were, so the -1 set before is still there.
  EXPECT_EQ(x, -1);
}

// Runs damaged input through the decoder. Input refused outright gives an empty mask; input that
// decodes badly still gives a full-size mask of zeros and ones.
TEST(ToothDetectionMask, DamagedMasksStayInBounds) {
  // The fixed seed makes the noise the same on each run, so a failure can be repeated.
  std::mt19937 random(5);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Made of valid symbols only, so its length is the one reason to refuse it.
  const std::string big = std::string(kMaxCountsBytes + 4, 'A');
  const QJsonArray size{512, 512};
  struct Row {
    const char* what;
    QJsonObject mask;
    std::size_t size;  // of the decoded mask
    int ones;          // -1: any
  };
  // "L" is a first run of -4 and sets nothing. The overshoot has 5 zeros and then a run of
  // 1000000, cut off at the 262144 cells, which leaves 262139 ones. 'o' is 63 above '0', so each
  // group announces another and no run is ever completed.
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
      // With each byte known to be 0 or 1, the sum below is the number of set pixels.
      ASSERT_LE(b, 1);
      ones += b;
    }
    if (row.ones >= 0) EXPECT_EQ(ones, row.ones);
  }
  // Runs short of h * w leave zeros; a run list longer than the cells stops.
  EXPECT_EQ(RleDecode({1, 2}, 3, 3), (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
  // Four cells need few runs, so reading has to stop by the fifth instead of storing all 1000.
  EXPECT_LE(RleFromString(std::vector<std::uint8_t>(1000, '1'), 2, 2).size(), 5u);
}

TEST(ToothDetectionReply, AtMostSixtyFourDetectionsAndOnlyBooleanSuccess) {
  std::string labels, masks;
  // Builds 70 complete entries, more than the limit, so the cut is due to the count alone. The
  // labels repeat from 0 to 16, which makes entry 0 "N" and entry 3 "13".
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
  // The mask list is empty, yet the first detection must still exist and carry its name.
  EXPECT_EQ(ParseDetectionReply(R"({"success":true,"predictions":{"labels":[2.5, "3", null],"mask":[]}})", kLowerArch)
                .detections[0]
                .name,
            "N")
      << "a fractional, text or missing label counts as 0";
  EXPECT_FALSE(ParseDetectionReply(R"({"success":"true"})", kUpperArch).success);
  // One byte over the limit, the smallest body that must be refused for its size.
  EXPECT_FALSE(ParseDetectionReply(QByteArray(int(kMaxReplyBytes) + 1, ' '), kUpperArch).success);
}

// Four quadrants of different colours with a bright bar along the first row,
// so a swap of red and blue or of top and bottom shows.
cv::Mat QuadrantCapture(int channels) {
  const int type = channels == 1 ? CV_8UC1 : channels == 3 ? CV_8UC3 : CV_8UC4;
  cv::Mat capture(1024, 1024, type, cv::Scalar::all(0));
  // The fourth value fills the alpha channel and is ignored for three channels. The first three
  // quadrants have clearly different red and blue values, so exchanging these channels cannot go
  // unnoticed.
  const cv::Scalar colours[4] = {{200, 40, 10, 255}, {10, 180, 60, 255}, {30, 60, 220, 255}, {120, 120, 120, 255}};
  // k % 2 picks the column and k / 2 the row. With one channel the quadrants get the greys 40, 90,
  // 140 and 190.
  for (int k = 0; k < 4; ++k)
    capture(cv::Rect((k % 2) * 512, (k / 2) * 512, 512, 512))
        .setTo(channels == 1 ? cv::Scalar(40 + 50 * k) : colours[k]);
  // Drawn last so that it covers the quadrants. At half size it fills rows 0 to 31, where the
  // check at (256, 10) reads it.
  capture(cv::Rect(0, 0, 1024, 64)).setTo(cv::Scalar::all(250));
  return capture;
}

cv::Mat Decode(const QByteArray& jpeg) {
  // Reading the file unchanged keeps a grey JPEG at one channel, which the test's channel check
  // depends on. The matrix only wraps the bytes and does not own them.
  return cv::imdecode(cv::Mat(1, jpeg.size(), CV_8U, const_cast<char*>(jpeg.data())), cv::IMREAD_UNCHANGED);
}

// The service gets the picture OpenCV's encoder made of the capture: the bytes
// taken as blue, green, red, 512 x 512, rows in the capture's order.
TEST(ToothDetectionImage, EncodedPictureDecodesToTheScaledCaptureAsOpenCvEncodedIt) {
  for (int channels : {3, 1, 4}) {
    const cv::Mat capture = QuadrantCapture(channels);
    const QByteArray jpeg = EncodeDetectionImage(capture);
    // These three bytes open a JPEG stream, so another picture format or an empty result stops the
    // test here.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << channels;
    const cv::Mat decoded = Decode(jpeg);
    ASSERT_EQ(decoded.cols, kDetectionImageSize) << channels;
    ASSERT_EQ(decoded.rows, kDetectionImageSize) << channels;
    ASSERT_EQ(decoded.channels(), channels == 1 ? 1 : 3) << channels;

    cv::Mat scaled;
    cv::resize(capture, scaled, cv::Size(kDetectionImageSize, kDetectionImageSize), 0, 0, cv::INTER_LINEAR);
    // JPEG stores no alpha channel, so the expected picture has to drop it before the two can be
    // compared.
    if (channels == 4) cv::cvtColor(scaled, scaled, cv::COLOR_BGRA2BGR);
    cv::Mat difference;
    cv::absdiff(decoded, scaled, difference);
    // Away from the colour edges the JPEG keeps every byte within a few steps.
    for (const cv::Point at :
         {cv::Point(128, 200), cv::Point(384, 200), cv::Point(128, 400), cv::Point(384, 400), cv::Point(256, 10)}) {
      const cv::Mat pixel = difference(cv::Rect(at, cv::Size(1, 1)));
      double worst = 0;
      // minMaxLoc takes a single channel only, so reshape(1) lays the pixel's channels side by
      // side and the worst of them is found.
      cv::minMaxLoc(pixel.reshape(1), nullptr, &worst);
      EXPECT_LE(worst, 4.0) << channels << " channels at " << at;
    }
    EXPECT_LT(cv::mean(difference)[0], 2.0) << channels;

    std::vector<uchar> before;
    // Encodes the same scaled picture with OpenCV's default settings. Both sides then carry the
    // same JPEG loss, so this check can be much tighter than the one against the uncompressed
    // picture and would show a different quality setting.
    ASSERT_TRUE(cv::imencode(".jpg", scaled, before));
    cv::Mat fromBefore = cv::imdecode(before, cv::IMREAD_UNCHANGED);
    cv::absdiff(decoded, fromBefore, difference);
    double worst = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &worst);
    EXPECT_LE(worst, 1.0) << channels << " channels: differs from the OpenCV encoding";
  }
}

}  // namespace

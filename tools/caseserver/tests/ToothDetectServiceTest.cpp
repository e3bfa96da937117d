// The demo tooth-detection service's reading of the uploaded image: only a
// 512 x 512 JPEG is decoded, its size read from the frame header first.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <random>

#include "JsonUtil.h"
#include "ToothDetectService.h"

namespace {

std::string Encode(const cv::Mat& image, const char* extension = ".jpg") {
  std::vector<uchar> bytes;
  EXPECT_TRUE(cv::imencode(extension, image, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// A jaw-like U on black: an arch band opening toward row 0.
cv::Mat Arch() {
  cv::Mat image(512, 512, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::ellipse(image, cv::Point(256, 80), cv::Size(180, 330), 0, 0, 180, cv::Scalar(200, 200, 200), 40);
  return image;
}

TEST(ToothDetectService, OneDiskPerToothAlongTheArchWithLabelsBySide) {
  std::string body, error;
  ASSERT_TRUE(caseserver::ToothDetectReply(Encode(Arch()), body, error)) << error;
  Json::Value reply;
  ASSERT_TRUE(caseserver::ParseJson(body, reply));
  EXPECT_TRUE(reply["success"].asBool());
  const Json::Value& labels = reply["predictions"]["labels"];
  const Json::Value& boxes = reply["predictions"]["bbox"];
  ASSERT_EQ(labels.size(), 14u);
  ASSERT_EQ(boxes.size(), 14u);
  ASSERT_EQ(reply["predictions"]["mask"].size(), 14u);
  for (Json::ArrayIndex i = 0; i < labels.size(); ++i) {
    const int label = labels[i].asInt();
    const double middle = (boxes[i][0].asDouble() + boxes[i][2].asDouble()) / 2;
    EXPECT_TRUE((label >= 1 && label <= 7 && middle < 256) || (label >= 9 && label <= 15 && middle > 256))
        << label << " at " << middle;
    EXPECT_EQ(reply["predictions"]["mask"][i]["size"][0].asInt(), 512);
  }
  // From the midline outward: label 1's disk is the highest (front) one.
  EXPECT_GT(boxes[0][1].asDouble(), boxes[6][1].asDouble());
}

TEST(ToothDetectService, ImagesThatAreNoSquareJpegAreRefusedUndecoded) {
  std::mt19937 random(3);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string huge = Encode(Arch());
  // The baseline frame header's height and width, claimed as 65000 x 65000.
  const std::size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge[sof + 5] = huge[sof + 7] = static_cast<char>(0xFD);
  huge[sof + 6] = huge[sof + 8] = static_cast<char>(0xE8);
  const std::string jpeg = Encode(Arch());
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"empty", ""},
      {"random bytes", noise},
      {"a PNG", Encode(Arch(), ".png")},
      {"256 x 256", Encode(cv::Mat(256, 256, CV_8UC3, cv::Scalar(0, 0, 0)))},
      {"huge header", huge},
      {"header only", jpeg.substr(0, 20)},
      {"start marker alone", std::string("\xFF\xD8", 2)},
  };
  for (const Row& row : rows) {
    std::string body = "unchanged", error;
    EXPECT_FALSE(caseserver::ToothDetectReply(row.bytes, body, error)) << row.what;
    EXPECT_EQ(body, "unchanged") << row.what;
    EXPECT_FALSE(error.empty()) << row.what;
  }
  // A black image is a valid one without teeth.
  std::string body, error;
  ASSERT_TRUE(caseserver::ToothDetectReply(Encode(cv::Mat(512, 512, CV_8UC3, cv::Scalar(0, 0, 0))), body, error));
  Json::Value reply;
  ASSERT_TRUE(caseserver::ParseJson(body, reply));
  EXPECT_EQ(reply["predictions"]["labels"].size(), 0u);
}

}  // namespace

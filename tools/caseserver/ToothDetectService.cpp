#include "ToothDetectService.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "JsonUtil.h"

namespace caseserver {

namespace {

constexpr int kSize = 512;
constexpr double kPi = 3.14159265358979323846;
// Mean crown widths (mm) from the central incisor to the second molar, both
// jaws together; only their ratios matter, the image has no scale.
const std::array<double, 7> kCrownWidths = {7.0, 6.2, 7.2, 7.0, 6.9, 10.6, 9.9};

// Width and height from the frame header of a JPEG, without decoding it.
bool JpegSize(const std::string& bytes, int& width, int& height) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 4 <= n) {
    if (b[i] != 0xFF) return false;
    const unsigned char marker = b[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(b[i + 2]) << 8) | b[i + 3];
    if (length < 2 || i + 2 + length > n) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return false;
      height = (b[i + 5] << 8) | b[i + 6];
      width = (b[i + 7] << 8) | b[i + 8];
      return true;
    }
    i += 2 + length;
  }
  return false;
}

struct Tooth {
  int label;
  double x, y, radius;
};

// Arch-curve points from the midline outward on one side, as (x, y) pixels;
// empty when the silhouette has nothing there.
std::vector<cv::Point2d> HalfCurve(const cv::Mat& mask, const cv::Point2d& centre, bool left) {
  std::vector<cv::Point2d> points;
  const double reach = kSize * 1.5;
  for (int step = 0; step <= 180; ++step) {
    const double angle = kPi / 2 + (left ? 1 : -1) * (kPi / 2) * step / 180.0;
    const double dx = std::cos(angle), dy = std::sin(angle);
    double sum = 0;
    int count = 0;
    for (double r = 0; r < reach; r += 0.5) {
      const int x = static_cast<int>(std::lround(centre.x + r * dx));
      const int y = static_cast<int>(std::lround(centre.y + r * dy));
      if (x < 0 || y < 0 || x >= kSize || y >= kSize) break;
      if (mask.at<unsigned char>(y, x)) {
        sum += r;
        ++count;
      }
    }
    if (count > 0) points.emplace_back(centre.x + sum / count * dx, centre.y + sum / count * dy);
  }
  return points;
}

// One side's crowns along the arch curve, from the midline outward. Where
// two crowns touch, the picture has a thin dark notch across the curve; but
// not every contact shows one, and a jaw's crowns need not have the mean
// proportions (lower incisors are narrower, lower first molars wider), so
// no border can be placed alone. The six borders are chosen together: the
// split that best trades the notches it sits on against how far its widths
// are from the mean widths' proportions. The last crown's width counts a
// quarter, since the curve goes on over the gum behind it.
void SplitByWidths(const cv::Mat& grey, const cv::Mat& mask, const cv::Point2d& centre, bool left,
                   std::vector<Tooth>& teeth) {
  constexpr double kWidthWeight = 6.0;  // a crown 40 % off its share costs about one clear notch
  const std::vector<cv::Point2d> curve = HalfCurve(mask, centre, left);
  if (curve.size() < 2) return;
  std::vector<double> arc(1, 0.0);
  for (std::size_t i = 1; i < curve.size(); ++i) arc.push_back(arc.back() + cv::norm(curve[i] - curve[i - 1]));
  const double length = arc.back();
  const int n = static_cast<int>(length);
  const std::size_t count = kCrownWidths.size();
  if (n < static_cast<int>(count)) return;
  double total = 0;
  for (double w : kCrownWidths) total += w;
  const auto pointAt = [&](double at) {
    const auto it = std::lower_bound(arc.begin(), arc.end(), std::clamp(at, 0.0, length));
    return curve[std::min<std::size_t>(it - arc.begin(), curve.size() - 1)];
  };
  const auto greyAt = [&](double at) {
    const cv::Point2d p = pointAt(at);
    const int x = std::clamp(static_cast<int>(std::lround(p.x)), 0, kSize - 1);
    const int y = std::clamp(static_cast<int>(std::lround(p.y)), 0, kSize - 1);
    return static_cast<double>(grey.at<unsigned char>(y, x));
  };
  // Each pixel step's notch, in units of a clear one; a dip of less than
  // 30 grey levels is shading, not a border.
  std::vector<double> notch(static_cast<std::size_t>(n) + 1, 0.0);
  for (int at = 0; at <= n; ++at) {
    const double d = 0.5 * (greyAt(at - 4) + greyAt(at + 4)) - greyAt(at);
    notch[static_cast<std::size_t>(at)] = d > 30 ? d / 100 : 0;
  }
  const auto widthCost = [&](std::size_t k, double width) {
    const double off = width / (length * kCrownWidths[k] / total) - 1;
    return kWidthWeight * off * off;
  };
  // cost[k][at]: the best split of crowns 0..k with border k at `at`.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> cost(count - 1, std::vector<double>(static_cast<std::size_t>(n) + 1, kNone));
  std::vector<std::vector<int>> previous(count - 1, std::vector<int>(static_cast<std::size_t>(n) + 1, 0));
  for (int at = 1; at <= n; ++at) cost[0][static_cast<std::size_t>(at)] = widthCost(0, at) - notch[at];
  for (std::size_t k = 1; k + 1 < count; ++k)
    for (int at = 1; at <= n; ++at)
      for (int before = 1; before < at; ++before) {
        const double c = cost[k - 1][static_cast<std::size_t>(before)] + widthCost(k, at - before) - notch[at];
        if (c < cost[k][static_cast<std::size_t>(at)])
          cost[k][static_cast<std::size_t>(at)] = c, previous[k][static_cast<std::size_t>(at)] = before;
      }
  int last = -1;
  double best = kNone;
  for (int at = 1; at < n; ++at) {
    const double c = cost[count - 2][static_cast<std::size_t>(at)] + 0.25 * widthCost(count - 1, length - at);
    if (c < best) best = c, last = at;
  }
  if (last < 0) return;
  std::vector<double> borders(count + 1, 0.0);
  borders[count] = length;
  for (std::size_t k = count - 1, at = static_cast<std::size_t>(last); k > 0; --k) {
    borders[k] = static_cast<double>(at);
    at = static_cast<std::size_t>(previous[k - 1][at]);
  }
  for (std::size_t k = 0; k < count; ++k) {
    const double middle = 0.5 * (borders[k] + borders[k + 1]);
    const double width = borders[k + 1] - borders[k];
    const cv::Point2d p = pointAt(middle);
    const int label = static_cast<int>(k) + (left ? 1 : 9);
    teeth.push_back({label, p.x, p.y, std::max(2.0, width * 0.3)});
  }
}

struct Crown {
  cv::Point2d middle;
  double area = 0;
};

// The crowns as the picture shows them: the gum faces the view and shades
// bright, the crowns' sides and the grooves round them shade darker. Each
// crown is the dark region inside its groove, its brighter top filled in; a
// thin bright line of gum keeps neighbours apart.
std::vector<Crown> DarkCrowns(const cv::Mat& grey, const cv::Mat& mask) {
  std::vector<unsigned char> inside;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (mask.at<unsigned char>(y, x)) inside.push_back(grey.at<unsigned char>(y, x));
  std::vector<Crown> crowns;
  if (inside.empty()) return crowns;
  std::nth_element(inside.begin(), inside.begin() + inside.size() / 2, inside.end());
  const int gum = inside[inside.size() / 2];
  cv::Mat dark = (grey < gum - 30) & mask;
  std::vector<std::vector<cv::Point>> outlines;
  cv::findContours(dark.clone(), outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  cv::Mat filled = cv::Mat::zeros(grey.size(), CV_8U);
  cv::drawContours(filled, outlines, -1, cv::Scalar(255), cv::FILLED);
  cv::erode(filled, filled, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(filled, labels, stats, centroids, 8);
  for (int i = 1; i < count; ++i) {
    const double area = stats.at<int>(i, cv::CC_STAT_AREA);
    if (area < 30) continue;  // specks of shading, not crowns
    crowns.push_back({cv::Point2d(centroids.at<double>(i, 0), centroids.at<double>(i, 1)), area});
  }
  return crowns;
}

std::vector<Tooth> FindTeeth(const cv::Mat& grey) {
  cv::Mat mask = grey > 12;
  std::vector<cv::Point> on;
  cv::findNonZero(mask, on);
  std::vector<Tooth> teeth;
  if (on.size() < 100) return teeth;
  const cv::Rect box = cv::boundingRect(on);
  // Rows are the window's rows, bottom first, and the incisors are at the
  // top of the window: the back edge is the lowest row index.
  const cv::Point2d centre(box.x + box.width / 2.0, box.y);
  const std::vector<Crown> crowns = DarkCrowns(grey, mask);
  for (bool left : {true, false}) {
    // This side's crowns from the midline outward, by their angle round the
    // back edge's middle.
    std::vector<std::pair<double, Crown>> side;
    for (const Crown& crown : crowns) {
      const cv::Point2d d = crown.middle - centre;
      if ((d.x < 0) != left) continue;
      side.emplace_back(std::fabs(std::atan2(d.y, d.x) - kPi / 2), crown);
    }
    if (side.size() != kCrownWidths.size()) {
      SplitByWidths(grey, mask, centre, left, teeth);
      continue;
    }
    std::sort(side.begin(), side.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < side.size(); ++k) {
      const Crown& crown = side[k].second;
      const int label = static_cast<int>(k) + (left ? 1 : 9);
      teeth.push_back({label, crown.middle.x, crown.middle.y, std::max(2.0, 0.6 * std::sqrt(crown.area / kPi))});
    }
  }
  return teeth;
}

// Runs of a disk mask in column-major order (index x * h + y).
std::vector<unsigned> DiskRuns(const Tooth& tooth) {
  std::vector<unsigned> runs;
  unsigned run = 0;
  unsigned char value = 0;
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < kSize; ++y) {
      const double dx = x - tooth.x, dy = y - tooth.y;
      const unsigned char inside = dx * dx + dy * dy <= tooth.radius * tooth.radius ? 1 : 0;
      if (inside != value) {
        runs.push_back(run);
        run = 0;
        value = inside;
      }
      ++run;
    }
  runs.push_back(run);
  return runs;
}

}  // namespace

std::string RleToString(const std::vector<unsigned>& runs) {
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    long long x = runs[i];
    if (i > 2) x -= runs[i - 2];
    bool more = true;
    while (more) {
      long long c = x & 0x1f;
      x >>= 5;
      more = (c & 0x10) ? x != -1 : x != 0;
      if (more) c |= 0x20;
      out.push_back(static_cast<char>(c + 48));
    }
  }
  return out;
}

std::string Base64Encode(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

bool ToothDetectReply(const std::string& jpeg, std::string& body, std::string& error) {
  int width = 0, height = 0;
  if (!JpegSize(jpeg, width, height) || width != kSize || height != kSize) {
    error = "the image must be a 512 x 512 JPEG";
    return false;
  }
  const cv::Mat image = cv::imdecode(cv::Mat(1, static_cast<int>(jpeg.size()), CV_8U, const_cast<char*>(jpeg.data())),
                                     cv::IMREAD_GRAYSCALE);
  if (image.empty() || image.cols != kSize || image.rows != kSize) {
    error = "the image does not decode";
    return false;
  }
  Json::Value bbox(Json::arrayValue), labels(Json::arrayValue), masks(Json::arrayValue);
  for (const Tooth& tooth : FindTeeth(image)) {
    Json::Value rect(Json::arrayValue);
    rect.append(tooth.x - tooth.radius);
    rect.append(tooth.y - tooth.radius);
    rect.append(tooth.x + tooth.radius);
    rect.append(tooth.y + tooth.radius);
    bbox.append(rect);
    labels.append(tooth.label);
    Json::Value mask(Json::objectValue);
    mask["size"].append(kSize);
    mask["size"].append(kSize);
    mask["counts"] = Base64Encode(RleToString(DiskRuns(tooth)));
    masks.append(mask);
  }
  Json::Value reply(Json::objectValue);
  reply["success"] = true;
  reply["predictions"]["bbox"] = bbox;
  reply["predictions"]["labels"] = labels;
  reply["predictions"]["mask"] = masks;
  body = WriteJson(reply);
  return true;
}

bool HandleToothDetect(const httplib::Request& req, httplib::Response& res) {
  const std::string path = req.path;
  if (req.method == "GET" && path == "/toothdetect") {
    res.status = 200;
    res.set_content("{\"service\":\"toothdetect\",\"status\":\"ready\"}", "application/json");
    return true;
  }
  if (req.method != "POST" || path != "/toothdetect/detect") return false;
  std::string body, error;
  if (!req.has_file("image") || !ToothDetectReply(req.get_file_value("image").content, body, error)) {
    if (error.empty()) error = "one part \"image\" is needed";
    res.status = 400;
    Json::Value reply(Json::objectValue);
    reply["success"] = false;
    reply["error"] = error;
    res.set_content(WriteJson(reply), "application/json");
    return true;
  }
  res.status = 200;
  res.set_content(body, "application/json");
  return true;
}

}  // namespace caseserver

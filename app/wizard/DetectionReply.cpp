/*
 * Turns the body of a detection reply into named masks. ParseDetectionReply checks the size and
 * the success flag, then pairs labels and masks by index. Each mask goes through
 * DecodeDetectionMask, which chains Base64Decode, RleFromString and RleDecode. The functions share
 * no state, and unusable input ends in an empty or shortened result instead of an error.
 * MaskCentroid reads the same column-major layout that RleDecode fills.
 */
#include "wizard/DetectionReply.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// Runs of a compressed COCO string: 5-bit groups, c - 48, low group first.
bool ReadRun(const std::vector<std::uint8_t>& text, std::size_t& p, long long& value) {
  unsigned long long x = 0;
  int k = 0;
  bool more = true;
  while (more) {
    // Twelve groups are 60 bits, which keeps both shifts by 5 * k below the 64-bit width. A run
    // cut off by the end of the text or a zero byte fails and leaves value as it was.
    if (p >= text.size() || text[p] == 0 || k >= 12) return false;
    const long long c = static_cast<long long>(text[p]) - 48;
    x |= static_cast<unsigned long long>(c & 0x1f) << (5 * k);
    more = (c & 0x20) != 0;
    ++p;
    ++k;
    // Bit 0x10 of the last group is the sign and is extended upwards: "5" gives 5, while "O" (79 -
    // 48 = 31) gives -1.
    if (!more && (c & 0x10)) x |= ~0ULL << (5 * k);
  }
  value = static_cast<long long>(x);
  return true;
}

}  // namespace

std::string DetectionLabelName(ArchType arch, int label) {
  if (label == 0) return "N";
  if (label < 1 || label > 16) return std::string();
  // Label 10 of the lower jaw gives quadrant 3 + 1 and tooth 10 - 8, so "42".
  const int quadrant = (arch == kLowerArch ? 3 : 1) + (label > 8 ? 1 : 0);
  return std::to_string(quadrant) + std::to_string(label > 8 ? label - 8 : label);
}

DetectionReply ParseDetectionReply(const QByteArray& body, ArchType arch) {
  DetectionReply result;
  if (body.size() > static_cast<int>(kMaxReplyBytes)) {
    qDebug() << "tooth detection: reply too large," << body.size() << "bytes";
    return result;
  }
  const QJsonObject top = QJsonDocument::fromJson(body).object();
  const QJsonValue success = top.value("success");
  if (!success.isBool() || !success.toBool()) {
    qDebug() << "tooth detection: the reply reports no success";
    return result;
  }
  result.success = true;
  // A missing object or array reads as empty, so a successful reply may hold no detections.
  const QJsonObject predictions = top.value("predictions").toObject();
  const QJsonArray labels = predictions.value("labels").toArray();
  const QJsonArray masks = predictions.value("mask").toArray();
  int count = labels.size();
  if (count > kMaxDetections) {
    qWarning() << "tooth detection:" << count - kMaxDetections << "detections past" << kMaxDetections << "ignored";
    count = kMaxDetections;
  }
  for (int i = 0; i < count; ++i) {
    const QJsonValue value = labels.at(i);
    int label = 0;
    if (value.isDouble()) {
      const double number = value.toDouble();
      // The range is tested before the cast, since converting a double that does not fit an int is
      // undefined. Fractions and non-numbers stay at label 0.
      if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e6)
        label = static_cast<int>(number);
    }
    DetectedMask detection;
    detection.name = DetectionLabelName(arch, label);
    // A label without a mask is still added, with an empty one, so detections keep the order and
    // index of the labels.
    if (i < masks.size()) detection.mask = DecodeDetectionMask(masks.at(i).toObject());
    result.detections.push_back(std::move(detection));
  }
  return result;
}

std::vector<std::uint8_t> Base64Decode(const std::string& text) {
  const auto sextet = [](unsigned char c) -> unsigned {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-' || c == '.') return 62;
    if (c == '/' || c == '_' || c == ',') return 63;
    return 0;
  };
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::size_t left = std::min<std::size_t>(4, text.size() - i);
    std::size_t used = left;
    while (used > 0 && text[i + used - 1] == '=') --used;  // padding ends the last group
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 6) | (k < used ? sextet(text[i + k]) : 0);
    // Two sextets carry one whole byte, three carry two; a lone sextet has too few bits and gives
    // none. "TQ==" leaves used = 2 and yields the single byte 77.
    const std::size_t bytes = used >= 4 ? 3 : used == 3 ? 2 : used == 2 ? 1 : 0;
    for (std::size_t k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(v >> (16 - 8 * k)));
    if (used < 4) break;
  }
  return out;
}

std::vector<long long> RleFromString(const std::vector<std::uint8_t>& text, int h, int w) {
  std::vector<long long> runs;
  if (h <= 0 || w <= 0) return runs;
  const long long cells = static_cast<long long>(h) * w;
  std::size_t p = 0;
  long long value = 0;
  // More runs than cells cannot describe the mask.
  while (static_cast<long long>(runs.size()) <= cells && ReadRun(text, p, value)) {
    // From the fourth run on, the text holds the difference to the run two places back: after 10,
    // 4, 6 a stored 2 means 2 + 4 = 6. A sum that overflows ends the list and keeps the runs read
    // so far.
    if (runs.size() > 2 && __builtin_add_overflow(value, runs[runs.size() - 2], &value)) break;
    runs.push_back(value);
  }
  return runs;
}

std::vector<std::uint8_t> RleDecode(const std::vector<long long>& runs, int h, int w) {
  if (h <= 0 || w <= 0) return {};
  const std::size_t cells = static_cast<std::size_t>(h) * static_cast<std::size_t>(w);
  std::vector<std::uint8_t> mask(cells, 0);
  std::size_t pos = 0;
  std::uint8_t value = 0;
  for (long long run : runs) {
    if (run < 0) break;
    const std::size_t length = static_cast<std::size_t>(run);
    // pos never passes cells, so this subtraction cannot wrap. For a 2 x 2 mask, runs 1, 2 give 0,
    // 1, 1, 0: the last cell keeps its initial zero.
    const std::size_t room = cells - pos;
    std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(pos), std::min(length, room), value);
    if (length > room) break;
    pos += length;
    value = value ? 0 : 1;
  }
  return mask;
}

std::vector<std::uint8_t> DecodeDetectionMask(const QJsonObject& mask) {
  const QJsonArray size = mask.value("size").toArray();
  if (size.size() != 2 || size.at(0).toDouble() != kDetectionImageSize || size.at(1).toDouble() != kDetectionImageSize)
    return {};
  const QJsonValue counts = mask.value("counts");
  if (!counts.isString()) return {};
  std::string text = counts.toString().toStdString();
  if (text.size() > kMaxCountsBytes) return {};
  // Base64Decode would count a line break as a sextet of 0 and shift all that follows.
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return RleDecode(RleFromString(Base64Decode(text), kDetectionImageSize, kDetectionImageSize), kDetectionImageSize,
                   kDetectionImageSize);
}

bool MaskCentroid(const std::vector<std::uint8_t>& mask, int width, int height, double& x, double& y) {
  if (width <= 0 || height <= 0 || mask.size() < static_cast<std::size_t>(width) * height) return false;
  double sumX = 0, sumY = 0, count = 0;
  for (int column = 0; column < width; ++column)
    for (int row = 0; row < height; ++row)
      if (mask[static_cast<std::size_t>(column) * height + row] == 1) {
        sumX += column;
        sumY += row;
        count += 1;
      }
  if (count == 0) return false;
  x = sumX / count;
  y = sumY / count;
  return true;
}

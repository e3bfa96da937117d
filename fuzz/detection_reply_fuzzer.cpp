// Replies of the tooth-detection service: the parser and the mask decoder
// take any bytes and never write or read past their masks. An even first
// byte puts the rest into a well-formed reply as one mask's "counts", so the
// decoder itself gets most of the work.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "wizard/DetectionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const ArchType arch = (data[0] & 2) ? kLowerArch : kUpperArch;
  QByteArray body;
  if (data[0] & 1) {
    body = QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1));
  } else {
    const QJsonObject mask{{"size", QJsonArray{512, 512}},
                           {"counts", QString::fromLatin1(reinterpret_cast<const char*>(data + 1), int(size - 1))}};
    const QJsonObject predictions{{"labels", QJsonArray{int(data[0] >> 2)}}, {"mask", QJsonArray{mask}}};
    body = QJsonDocument(QJsonObject{{"success", true}, {"predictions", predictions}}).toJson(QJsonDocument::Compact);
  }
  const DetectionReply reply = ParseDetectionReply(body, arch);
  long sum = 0;
  for (const DetectedMask& detection : reply.detections) {
    if (!detection.mask.empty() && detection.mask.size() != 512u * 512u) __builtin_trap();
    double x = 0, y = 0;
    if (MaskCentroid(detection.mask, 512, 512, x, y)) sum += static_cast<long>(x + y);
    sum += static_cast<long>(detection.name.size());
  }
  // The raw decoder on small odd sizes too.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int h = 1 + data[0] % 7, w = 1 + (size % 5);
  const std::vector<std::uint8_t> small = RleDecode(RleFromString(Base64Decode(text), h, w), h, w);
  if (small.size() != static_cast<std::size_t>(h * w)) __builtin_trap();
  volatile long sink = sum + static_cast<long>(small.size());
  (void)sink;
  return 0;
}

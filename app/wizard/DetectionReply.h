#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// The tooth-detection service's reply and its masks: parsing and decoding
// only (Qt Core), so that a fuzzer can drive it on its own.

struct ToothDetection {
  std::string name;  // FDI name ("11" .. "48"), "N" for label 0, empty outside 0-16
  CVector3d point;   // seed point on the jaw mesh
};

// One decoded detection of a reply.
struct DetectedMask {
  std::string name;
  std::vector<std::uint8_t> mask;  // 512 x 512, column-major; empty when unusable
};

// A parsed reply: `success` only for "success": true; at most
// kMaxDetections detections (the rest ignored and logged).
struct DetectionReply {
  bool success = false;
  std::vector<DetectedMask> detections;
};

constexpr int kDetectionImageSize = 512;
constexpr int kMaxDetections = 64;
constexpr std::size_t kMaxReplyBytes = 16u * 1024u * 1024u;
constexpr std::size_t kMaxCountsBytes = 1024u * 1024u;

// The jaw's label table: upper 1-8 "11".."18", 9-16 "21".."28"; lower
// "31".."38", "41".."48"; 0 "N"; anything else "".
std::string DetectionLabelName(ArchType arch, int label);

// The reply body to detections; never throws, bounded by the limits above.
DetectionReply ParseDetectionReply(const QByteArray& body, ArchType arch);

// COCO-RLE masks: Base64 with '-' '.' as 62, '_' ',' as 63 and other bytes as
// 0; the compressed run string up to its first zero byte; runs written in
// column-major order, 0 first. Decoding never writes past h * w: a negative
// or overflowing run ends it, and runs short of h * w leave zeros.
std::vector<std::uint8_t> Base64Decode(const std::string& text);
std::vector<long long> RleFromString(const std::vector<std::uint8_t>& text, int h, int w);
std::vector<std::uint8_t> RleDecode(const std::vector<long long>& runs, int h, int w);
// One reply mask; empty unless "size" is [512, 512] and "counts" is at most
// kMaxCountsBytes.
std::vector<std::uint8_t> DecodeDetectionMask(const QJsonObject& mask);

// Mean column and row of the set bytes of a column-major width x height mask;
// false (x, y untouched) when none is set or the mask is smaller.
bool MaskCentroid(const std::vector<std::uint8_t>& mask, int width, int height, double& x, double& y);

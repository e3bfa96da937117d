#pragma once

#include <string>
#include <vector>

#include "HttpForward.h"

// The tooth-detection service of demo mode: "GET /toothdetect" answers the
// service check and "POST /toothdetect/detect" (multipart, one part "image"
// with a 512 x 512 JPEG of one jaw seen occlusally, the window's bottom row
// first) answers with one disk mask per tooth:
//  - the jaw's silhouette on the black background, and its arch curve as the
//    middle of the silhouette along rays from the middle of its back edge;
//  - each half of the curve, from the midline outward, split into seven
//    teeth: the six borders that best fit the dark notches where crowns
//    touch and the mean crown widths' proportions together; one disk per
//    tooth on the curve;
//  - labels 1-7 on the image's left half, 9-15 on its right half, each from
//    the midline outward.
// The reply: {"success": true, "predictions": {"bbox": [[x1, y1, x2, y2]],
// "labels": [..], "mask": [{"size": [512, 512], "counts": Base64 of the COCO
// compressed RLE in column-major order}]}}.
namespace caseserver {

// True when the request was one of the service's; the reply is set.
bool HandleToothDetect(const httplib::Request& req, httplib::Response& res);

// The reply body for the JPEG bytes; false with `error` for bytes that are
// no 512 x 512 JPEG.
bool ToothDetectReply(const std::string& jpeg, std::string& body, std::string& error);

// COCO compressed RLE of runs (alternating 0 and 1, starting with 0).
std::string RleToString(const std::vector<unsigned>& runs);
std::string Base64Encode(const std::string& bytes);

}  // namespace caseserver

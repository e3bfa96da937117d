#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AlignArchive.h"
#include "HttpForward.h"

namespace caseserver {

// The AI alignment service of demo mode, under "api/v1/align/":
//  - "add": multipart form with "caseNo" and "file" (the teeth archive, read
//    by ReadAlignArchive); keeps the case's teeth, replacing an earlier upload;
//  - "keypoint" {"caseNo"}: per tooth the mesh vertex farthest along +md
//    (Mesio), -md (Distant), +fl (Lip), -fl (Tongue) and the four diagonals;
//  - "curve" {"caseNo","dentalarchtype"}: the frame origins of the upper and
//    the lower teeth in arch order;
//  - "automaticsort" {"caseNo"}: an empty data object.
// Every answer follows from the upload alone. A case never uploaded, a
// refused archive or a request without a case number gets a non-zero code.
class AlignService {
 public:
  // True for the paths this service answers.
  static bool Serves(const std::vector<std::string>& segments);
  // True for the upload, whose body is bounded like an object upload.
  static bool IsUpload(const std::string& method, const std::vector<std::string>& segments);

  // Answers one request; returns the reply's code.
  int Handle(const std::string& method, const std::vector<std::string>& segments, const httplib::Request& req,
             httplib::Response& res);

  // The reply bodies, without the transport (tests and the fuzz target).
  std::string Add(const std::string& caseNo, const std::string& archive, int* code);
  std::string KeyPoints(const std::string& caseNo, int* code) const;
  std::string Curve(const std::string& caseNo, int* code) const;
  std::string AutomaticSort(const std::string& caseNo, int* code) const;

 private:
  const AlignCase* Find(const std::string& caseNo) const;

  mutable std::mutex mutex_;
  std::map<std::string, AlignCase> cases_;
};

}  // namespace caseserver

#include "RequestParts.h"

#include <httplib.h>

#include <atomic>

#include "JsonUtil.h"
#include "core/SafeFileWriter.h"

namespace caseserver {

namespace {

std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name.substr(0, 64))
    out.push_back(
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ? c : '_');
  return out.empty() ? std::string("part") : out;
}

}  // namespace

Json::Value MultipartParts(const httplib::Request& req, const std::string& saveDir) {
  static std::atomic<int> requests{0};
  const int request = ++requests;
  Json::Value parts(Json::arrayValue);
  int index = 0;
  // httplib keeps the parts in a multimap by name; parts of one name stay in
  // the order sent.
  for (const auto& field : req.files) {
    const httplib::MultipartFormData& part = field.second;
    Json::Value record(Json::objectValue);
    record["name"] = part.name;
    record["filename"] = part.filename;
    record["hasContentType"] = !part.content_type.empty();
    record["size"] = static_cast<Json::UInt64>(part.content.size());
    ++index;
    // A secret field (an upload token) is never written out.
    if (!saveDir.empty() && !IsSecretName(part.name)) {
      const std::string file = std::to_string(request) + "-" + std::to_string(index) + "-" + SafeName(part.name);
      SafeFileWriter writer(saveDir + "/" + file);
      if (writer.IsOpen()) {
        writer.Stream().write(part.content.data(), static_cast<std::streamsize>(part.content.size()));
        if (writer.Commit()) record["saved"] = file;
      }
    }
    parts.append(record);
  }
  return parts;
}

}  // namespace caseserver

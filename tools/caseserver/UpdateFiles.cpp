// The updater's side of the server: the changed files of a version and the
// installer, each record with the SHA-256 and size of the stored bytes and a
// signed download URL.
//
// Store layout: updates/<version>/<folders>/<file> are the files that differ
// in <version>, which the updater asks for by the version the version check
// gave it (server.json "softVersion"); installer/ holds one installer.
// server.json "updateDigests" {"<relative path>": "<hex>"} replaces a digest,
// so tests can offer a file whose bytes do not match.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include <sys/stat.h>

#include <httplib.h>

#include <thread>

#include "CaseServer.h"
#include "JsonUtil.h"
#include "Routing.h"

namespace caseserver {
namespace {

namespace fs = std::filesystem;

// Replaces bytes with the whole file, unconverted; false, with bytes untouched, when it cannot be
// opened. An empty file gives an empty string and true.
bool ReadAll(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  bytes = out.str();
  return true;
}

// The file's modification time in UTC, or an empty string when stat fails.
std::string IsoTime(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::string();
  const std::time_t t = info.st_mtime;
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::ostringstream out;
  out << std::put_time(&utc, "%Y-%m-%dT%H:%M:%SZ");
  return out.str();
}

// One plain folder name: the version comes from the request.
bool IsSafeSegment(const std::string& text) {
  // SplitPath decodes after cutting, so a version segment can itself contain a slash; such a
  // version would lead out of its folder and is refused here.
  return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

// Sends the body slowly, in chunks or cut short, as the rule's members ask. False means the rule
// asks for none of these and res is untouched.
bool CaseServer::StreamScriptedBody(const Json::Value& rule, const std::string& body, const std::string& type,
                                    httplib::Response& res) {
  const bool chunked = rule["chunked"].asBool();
  const int trickleMs = Number(rule, "trickleMs", 0);
  const int stallAfter = Number(rule, "stallAfterBytes", -1);
  const int stallMs = Number(rule, "stallMs", 0);
  if (!chunked && trickleMs <= 0 && stallAfter < 0) return false;
  // The body is captured by value because httplib calls the provider while writing the response,
  // after this method has returned. Each call gets the offset reached so far and sends the next
  // piece.
  auto send = [body, trickleMs, stallAfter, stallMs](size_t offset, httplib::DataSink& sink) {
    // Tested before the end of the body: in a chunked reply, a stallAfterBytes equal to the body
    // size holds back the final chunk.
    if (stallAfter >= 0 && offset >= static_cast<size_t>(stallAfter)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
      return false;  // the rest never comes
    }
    if (offset >= body.size()) {
      sink.done();
      return true;
    }
    size_t piece = body.size() - offset;
    if (trickleMs > 0) piece = 1;
    // The offset is below stallAfter here, so the subtraction cannot wrap. With 100 bytes and
    // stallAfterBytes 30, the first call sends 30 and the next one, at offset 30, stalls.
    if (stallAfter >= 0) piece = std::min(piece, static_cast<size_t>(stallAfter) - offset);
    if (trickleMs > 0 && offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(trickleMs));
    return sink.write(body.data() + offset, piece);
  };
  if (chunked) {
    res.set_chunked_content_provider(type,
                                     [send](size_t offset, httplib::DataSink& sink) { return send(offset, sink); });
  } else {
    // The full size is announced as the content length, so a client can tell that a stalled body
    // is incomplete.
    res.set_content_provider(body.size(), type,
                             [send](size_t offset, size_t, httplib::DataSink& sink) { return send(offset, sink); });
  }
  return true;
}

// Describes one file and also puts its bytes in the store under the same key the download URL is
// made from. The key is the store path, while relative is the name looked up in updateDigests.
Json::Value CaseServer::UpdateRecord(const std::string& key, const std::string& folder, const std::string& name,
                                     const std::string& bytes, const std::string& time, const std::string& relative) {
  Json::Value record(Json::objectValue);
  record["fileName"] = name;
  record["filePath"] = folder;
  record["fileUrl"] = key;
  record["fileUrlQiNiu"] = ObjectUrl(key);
  record["updateTime"] = time;
  record["fileKeyId"] = 0;
  record["fileSize"] = static_cast<Json::UInt64>(bytes.size());
  const Json::Value& overrides = store_.Server()["updateDigests"];
  // An override counts only when it is a string; otherwise the digest is computed from the bytes.
  // The size stays that of the real bytes either way.
  record["sha256"] =
      overrides.isObject() && overrides[relative].isString() ? overrides[relative].asString() : PasswordHash("", bytes);
  store_.PutObject(key, bytes);
  return record;
}

// Answers the two GET endpoints, each with one more segment, the version. False means the request
// is neither and no reply was made; after true, the reply is set.
bool CaseServer::HandleUpdates(Call& call) {
  std::vector<std::string> args;
  const bool files = call.method == "GET" && MatchPath(call.segments, "resource/softInfo/getUpdateFiles", 1, &args);
  const bool installer =
      !files && call.method == "GET" && MatchPath(call.segments, "resource/softInfo/getPcSoft", 1, &args);
  if (!files && !installer) return false;
  const std::string& version = args[0];
  const fs::path root = fs::path(options_.storeDir);
  if (files) {
    Json::Value list(Json::arrayValue);
    const fs::path folder = root / "updates" / version;
    std::error_code error;
    // A refused or unknown version is no error: the reply is a success with an empty list.
    if (IsSafeSegment(version) && fs::is_directory(folder, error)) {
      std::vector<fs::path> paths;
      for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
      }
      // Directory iteration has no fixed order; sorting keeps the list the same from call to call.
      std::sort(paths.begin(), paths.end());
      for (const fs::path& path : paths) {
        std::string bytes;
        if (!ReadAll(path, bytes)) continue;
        // For updates/1.2/bin/a.dll, relative is "bin/a.dll" and parent "bin", sent as "bin/". A
        // file directly in the version folder gets an empty filePath.
        const std::string relative = fs::relative(path, folder).generic_string();
        const std::string parent = fs::path(relative).parent_path().generic_string();
        list.append(UpdateRecord("updates/" + version + "/" + relative, parent.empty() ? "" : parent + "/",
                                 path.filename().string(), bytes, IsoTime(path), relative));
      }
    }
    Reply(call, 0, "success", list);
    return true;
  }
  const fs::path folder = root / "installer";
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    // The first regular file that can be read is the answer; with several, which one comes first
    // is unspecified.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes;
      if (!ReadAll(entry.path(), bytes)) continue;
      const std::string name = entry.path().filename().string();
      Json::Value record = UpdateRecord("installer/" + name, "", name, bytes, IsoTime(entry.path()), name);
      record.removeMember("filePath");
      Reply(call, 0, "success", record);
      return true;
    }
  }
  // Reached when the installer folder is missing or holds no readable regular file.
  Reply(call, 101, "resource not found");
  return true;
}

}  // namespace caseserver

#pragma once

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AlignService.h"
#include "CaseStore.h"
#include "HttpForward.h"

namespace caseserver {

struct Options {
  int port = 0;            // 0: any free port
  std::string storeDir;    // demo mode: the store folder
  std::string scriptFile;  // scripted mode: the script (JSON)
  std::string certFile;    // HTTPS when both are given (PEM)
  std::string keyFile;
  std::string requestLog;    // JSON lines, one per request, secrets left out
  std::string smsOutbox;     // where check codes are "sent"
  int pagesPort = -1;        // the web pages' listener: -1 none, 0 any free port
  std::string pagesScript;   // qwebchannel.js, served to the pages
  std::string savePartsDir;  // multipart part bytes go here when set

  // Limits. JSON calls carry small bodies; uploads up to one object.
  size_t maxJsonBytes = 8u * 1024u * 1024u;
  size_t maxObjectBytes = 256u * 1024u * 1024u;
  int readTimeoutMs = 5000;          // each read of a request
  int headerTimeoutMs = 10000;       // the whole head of a request (and the TLS handshake)
  int downloadUrlTtlSeconds = 3600;  // signed object URLs of the file list
  int uploadTokenTtlSeconds = 3600;
  int checkCodeTtlSeconds = 600;
};

// Requests served at the same time.
constexpr int kWorkerThreads = 32;

// A check code ends after this many wrong tries.
constexpr int kCheckCodeTries = 5;

// The local case server. Listens on 127.0.0.1 only.
//
// Scripted mode: the script is {"token": "...", "rules": [...]} where a rule
// is {"method", "path" (exact, or a prefix ending in "*"), "status",
// "contentType", "body" (JSON) or "bodyText", "delayMs", "drop", "times",
// "requireToken"}. The first rule whose method and path match and whose
// "times" are not used up answers; a request no rule matches gets 404.
// "drop" closes the connection after the headers. "passThrough" (with a
// store) lets the store answer after the rule's delay. "padToBytes" pads the
// rule's own body with spaces to that size (an oversized reply that is still
// JSON); "padBytes" appends that many spaces to a JSON reply (the rule's or
// the store's): still valid JSON, but past a client's bound on reply sizes.
//
// The script file is read again when it changes (its time or size), and the
// rules' uses start again from zero: a test plays a slow or failing server
// into part of a session by writing the file anew. A file that cannot be
// read or parsed leaves the previous rules in force.
//
// Every object download's request-log entry carries "inFlight": the number
// of object downloads being served at its start, so tests can check a
// client's bound. The worker pool serves up to kWorkerThreads at once.
//
// Demo mode serves every endpoint of the protocol from a CaseStore.
//
// Object storage: "GET /objects/<key>?e=<expiry>&token=<signature>" serves an
// object only with the signature and unexpired time that the file list (or
// the user's icon) hands out. "case/fileInfo/qiNiuToken" gives an upload
// token that expires and writes one key ("?key=K"), the keys below a prefix
// ("?keyPrefix=P"), or, asked without either, the keys of the folder (first
// segment) of its first upload. The form upload "POST /objects/upload" takes
// the fields "token", "key" and "file".
class CaseServer {
 public:
  explicit CaseServer(Options options);
  ~CaseServer();

  bool Load(std::string* error);
  // Binds 127.0.0.1 and returns the port, or -1 (also when another program
  // holds the port: the socket is never shared).
  int Bind(std::string* error);
  void Run();
  void Stop();
  bool IsHttps() const;
  // The web pages' listener on 127.0.0.1 (CasePages.cpp); its port, or -1.
  int BindPages(std::string* error);

 private:
  struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    std::string method;
    std::string rawPath;                // as sent, percent-encoded
    std::vector<std::string> segments;  // decoded
    Json::Value body;                   // parsed JSON body (null when none)
    std::string auth;                   // "none", "valid" or "invalid"
    int userId = -1;
    int code = 0;       // the reply's code, for the console
    int inFlight = 0;   // object downloads in flight, this one included
    int padBytes = 0;   // spaces appended to the JSON reply
    bool page = false;  // a request of the web pages' listener
  };

  void SetLimits();
  // One object and the form fields around it.
  size_t UploadBodyLimit() const { return options_.maxObjectBytes + 64u * 1024u; }
  void Handle(const httplib::Request& req, httplib::Response& res);
  void Reply(Call& call, int code, const std::string& msg, const Json::Value& data = Json::Value());
  void LogRequest(const Call& call);
  bool HandleScripted(Call& call);
  // Under mutex_: reads the script file again when it changed on disk.
  void ReloadChangedScript();
  void HandleDemo(Call& call);
  void HandleObjects(Call& call);
  bool HandleAccount(Call& call);
  bool HandleCases(Call& call);
  bool HandleSchemes(Call& call);
  bool HandleFiles(Call& call);
  // A scripted body sent in pieces (UpdateFiles.cpp): "chunked" (no
  // Content-Length), "trickleMs" between bytes, or "stallAfterBytes" with
  // "stallMs" and then a closed connection. False for a plain rule.
  static bool StreamScriptedBody(const Json::Value& rule, const std::string& body, const std::string& type,
                                 httplib::Response& res);
  // The updater's file list and installer (UpdateFiles.cpp).
  bool HandleUpdates(Call& call);
  Json::Value UpdateRecord(const std::string& key, const std::string& folder, const std::string& name,
                           const std::string& bytes, const std::string& time, const std::string& relative);
  void HandlePage(const httplib::Request& req, httplib::Response& res);
  bool HandleCreateCase(const httplib::Request& req, httplib::Response& res, const std::string& caseId);
  int TokenUser(const Call& call) const;
  Json::Value CaseRow(const Json::Value& item) const;
  // The signed download URL of an object, valid for the download TTL.
  std::string ObjectUrl(const std::string& key) const;
  bool ValidDownload(const std::string& key, const httplib::Request& req) const;
  // True when `code` is the live check code of `telephone`; a wrong code
  // counts a try, and the code ends after the last try or its time.
  bool CheckCodeMatches(const std::string& telephone, const std::string& code);

  struct UploadGrant {
    std::string scope;  // a key, or a key prefix
    bool prefix = false;
    bool bound = false;  // false: bound by its first upload
    std::chrono::steady_clock::time_point expires;
  };
  struct CheckCode {
    std::string code;
    std::chrono::steady_clock::time_point expires;
    int wrongTries = 0;
  };

  Options options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::unique_ptr<httplib::Server> pages_;
  int pagesPort_ = -1;
  std::thread pagesThread_;
  CaseStore store_;
  AlignService align_;  // demo mode's AI alignment service
  Json::Value script_;
  std::vector<int> ruleUses_;
  // The script file's time and size when it was last read.
  std::int64_t scriptStamp_ = 0;
  std::int64_t scriptSize_ = -1;
  std::map<std::string, int> tokens_;  // login token -> user id
  std::map<std::string, UploadGrant> uploadTokens_;
  std::map<std::string, CheckCode> checkCodes_;  // telephone -> code
  std::string urlKey_;                           // signs download URLs
  std::mutex mutex_;
  std::ofstream requestLog_;
  std::mutex logMutex_;
  int nextRecNum_ = 1;
  std::atomic<int> downloadsInFlight_{0};
};

}  // namespace caseserver

#pragma once

#include <json/json.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CaseStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace caseserver {

struct Options {
  int port = 0;             // 0: any free port
  std::string storeDir;     // demo mode: the store folder
  std::string scriptFile;   // scripted mode: the script (JSON)
  std::string certFile;     // HTTPS when both are given (PEM)
  std::string keyFile;
  std::string requestLog;   // JSON lines, one per request, secrets left out
  std::string smsOutbox;    // where check codes are "sent"
};

// The local case server. Listens on 127.0.0.1 only.
//
// Scripted mode: the script is {"token": "...", "rules": [...]} where a rule
// is {"method", "path" (exact, or a prefix ending in "*"), "status",
// "contentType", "body" (JSON) or "bodyText", "delayMs", "drop", "times",
// "requireToken"}. The first rule whose method and path match and whose
// "times" are not used up answers; a request no rule matches gets 404.
// "drop" closes the connection after the headers.
//
// Demo mode serves every endpoint of the protocol from a CaseStore.
class CaseServer {
 public:
  explicit CaseServer(Options options);
  ~CaseServer();

  bool Load(std::string* error);
  // Binds 127.0.0.1 and returns the port, or -1.
  int Bind(std::string* error);
  void Run();
  void Stop();
  bool IsHttps() const;

 private:
  struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    std::string method;
    std::string rawPath;                 // as sent, percent-encoded
    std::vector<std::string> segments;   // decoded
    Json::Value body;                    // parsed JSON body (null when none)
    std::string auth;                    // "none", "valid" or "invalid"
    int userId = -1;
    int code = 0;                        // the reply's code, for the console
  };

  void Handle(const httplib::Request& req, httplib::Response& res);
  void Reply(Call& call, int code, const std::string& msg, const Json::Value& data = Json::Value());
  void LogRequest(const Call& call);
  bool HandleScripted(Call& call);
  void HandleDemo(Call& call);
  void HandleObjects(Call& call);
  bool HandleAccount(Call& call);
  bool HandleCases(Call& call);
  bool HandleSchemes(Call& call);
  bool HandleFiles(Call& call);
  int TokenUser(const Call& call) const;
  Json::Value CaseRow(const Json::Value& item) const;
  std::string ObjectUrl(const std::string& key) const;

  Options options_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  CaseStore store_;
  Json::Value script_;
  std::vector<int> ruleUses_;
  std::map<std::string, int> tokens_;  // login token -> user id
  std::set<std::string> uploadTokens_;
  std::map<std::string, std::string> checkCodes_;  // telephone -> code
  std::mutex mutex_;
  std::ofstream requestLog_;
  std::mutex logMutex_;
  int nextRecNum_ = 1;
};

}  // namespace caseserver

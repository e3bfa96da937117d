#include "CaseServer.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "DeadlineServer.h"
#include "JsonUtil.h"
#include "Routing.h"
#include "RequestParts.h"
#include "ToothDetectService.h"

namespace caseserver {

namespace {

// Goes by the text after the last dot, in lower case only. A key such as 3001/s0.stl-1-ab has the
// ending stl-1-ab and so gets the general binary type.
std::string ContentTypeFor(const std::string& key) {
  const auto dot = key.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : key.substr(dot + 1);
  if (ext == "json") return "application/json";
  if (ext == "txt" || ext == "dat") return "text/plain";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  return "application/octet-stream";
}

// The listening socket is this server's alone. cpp-httplib's default also
// sets SO_REUSEPORT, which lets a second server bind the same port and take
// a random share of the connections.
void ExclusiveSocketOptions(socket_t sock) {
  int yes = 1;
#if defined(_WIN32)
  // On Windows SO_REUSEADDR would let another socket bind a port that is already listening, so the
  // exclusive option is used there instead.
  setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
  // A port left in TIME_WAIT by an earlier run may be taken again; one that
  // is listening may not.
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

// True when a socket bound the way the server binds finds 127.0.0.1:port
// taken.
bool PortInUse(int port) {
  const socket_t sock = socket(AF_INET, SOCK_STREAM, 0);
  // Without a socket nothing is known about the port, so it is not reported as taken.
  if (sock == INVALID_SOCKET) return false;
  ExclusiveSocketOptions(sock);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The error code is read before the socket is closed, since closing may overwrite it. A bind
  // that fails for another reason, such as missing permission, does not count as taken.
  const bool taken = bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
#if defined(_WIN32)
                     WSAGetLastError() == WSAEADDRINUSE;
  closesocket(sock);
#else
                     errno == EADDRINUSE;
  close(sock);
#endif
  return taken;
}

// Picks out the requests that may have the larger body limit: the object upload and the alignment
// archive. The size check before the body and the one in Handle both rely on it.
bool IsUpload(const httplib::Request& req) {
  const std::vector<std::string> segments = SplitPath(req.path);
  return (req.method == "POST" && segments == std::vector<std::string>{"objects", "upload"}) ||
         AlignService::IsUpload(req.method, segments);
}

// The raw query of `target` with the values of secret names replaced.
std::string RedactedQuery(const std::string& target) {
  const auto mark = target.find('?');
  if (mark == std::string::npos) return std::string();
  const std::string query = target.substr(mark + 1);
  std::string out;
  size_t start = 0;
  // The bound includes the end of the query so that a trailing ampersand survives: a=1& gives a
  // second, empty item and comes out unchanged.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(start, end - start);
    const auto equals = item.find('=');
    const std::string name = item.substr(0, equals);
    // The test on start keeps a leading ampersand, where out is still empty when the second item
    // is reached.
    if (!out.empty() || start > 0) out += '&';
    // The name is decoded for the comparison, so a secret name written with percent escapes is
    // caught too. The log still shows the name as it was sent.
    if (equals != std::string::npos && IsSecretName(httplib::detail::decode_url(name, true)))
      out += name + "=***";
    else
      out += item;
    start = end + 1;
  }
  return out;
}

}  // namespace

CaseServer::CaseServer(Options options) : options_(std::move(options)) {}

CaseServer::~CaseServer() {
  // The stop must come before the join, which would otherwise wait for a listener that never ends.
  // The thread is not joinable when the pages were never started.
  if (pages_) pages_->stop();
  if (pagesThread_.joinable()) pagesThread_.join();
}

// Both files are needed for TLS; with just one of them the server speaks plain HTTP.
bool CaseServer::IsHttps() const { return !options_.certFile.empty() && !options_.keyFile.empty(); }

namespace {

// The script file's modification time (nanoseconds) and size; size -1 when
// it cannot be seen.
std::pair<std::int64_t, std::int64_t> ScriptStamp(const std::string& path) {
  // The overloads with an error code are used because a missing file is an expected case here and
  // must not throw.
  std::error_code failed;
  const auto size = std::filesystem::file_size(path, failed);
  if (failed) return {0, -1};
  const auto time = std::filesystem::last_write_time(path, failed);
  if (failed) return {0, -1};
  return {
      static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count()),
      static_cast<std::int64_t>(size)};
}

// Parses into a local value and assigns it last, so a failed read leaves the caller's script as it
// was.
bool ReadScript(const std::string& path, Json::Value& script, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catches a file that could not be opened. An opened but empty file goes on and is refused by
  // the check of its contents.
  if (!in.good() && text.empty()) {
    if (error) *error = "cannot read script " + path;
    return false;
  }
  Json::Value parsed;
  if (!ParseJson(text, parsed) || !parsed.isObject() || !parsed["rules"].isArray()) {
    if (error) *error = "the script must be a JSON object with a \"rules\" array";
    return false;
  }
  script = parsed;
  return true;
}

}  // namespace

bool CaseServer::Load(std::string* error) {
  if (!options_.scriptFile.empty()) {
    // The stamp is taken before the file is read: if the file changes in between, the stored stamp
    // is the older one and the next request reloads the script.
    const auto stamp = ScriptStamp(options_.scriptFile);
    if (!ReadScript(options_.scriptFile, script_, error)) return false;
    // One use counter per rule, at the same index as in the rules array, so it must be sized again
    // whenever the script changes.
    ruleUses_.assign(script_["rules"].size(), 0);
    scriptStamp_ = stamp.first;
    scriptSize_ = stamp.second;
  }
  if (!options_.storeDir.empty() && !store_.Load(options_.storeDir, error)) return false;
  // A script and a store may be given together, in which case the rules are tried first; at least
  // one is required.
  if (options_.scriptFile.empty() && options_.storeDir.empty()) {
    if (error) *error = "give a store folder (--store/--demo) or a script (--script)";
    return false;
  }
  if (!options_.requestLog.empty()) {
    requestLog_.open(options_.requestLog, std::ios::app);
    if (!requestLog_) {
      if (error) *error = "cannot write the request log " + options_.requestLog;
      return false;
    }
  }
  try {
    // The key is drawn anew at each start, so download URLs from an earlier run no longer pass
    // ValidDownload.
    urlKey_ = RandomHex(32);
  } catch (const std::exception&) {
    if (error) *error = "no secure random source for the URL signatures";
    return false;
  }
  return true;
}

// Returns the port in use, or a value of 0 or less on failure. Later calls depend on it: it
// creates server_, which Run listens on, and sets port_, which ObjectUrl writes into its links.
int CaseServer::Bind(std::string* error) {
  const std::chrono::milliseconds headerTimeout(options_.headerTimeoutMs);
  if (IsHttps()) {
    auto ssl = std::make_unique<TlsDeadlineServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    // cpp-httplib reports a bad certificate or key through is_valid rather than by throwing, so it
    // has to be asked here.
    if (!ssl->is_valid()) {
      if (error) *error = "cannot use the certificate or key";
      return -1;
    }
    ssl->SetHeaderTimeout(headerTimeout);
    server_ = std::move(ssl);
  } else {
    auto plain = std::make_unique<PlainDeadlineServer>();
    plain->SetHeaderTimeout(headerTimeout);
    server_ = std::move(plain);
  }
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  // More than any client opens at once, so a client's own bound shows.
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // One handler takes each path for these four methods; the routing happens in Handle, where rules
  // and store can share it.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  SetLimits();
  // Must be set before the bind below, because the options are applied when the listening socket
  // is created.
  server_->set_socket_options(ExclusiveSocketOptions);

  if (options_.port == 0)
    port_ = server_->bind_to_any_port("127.0.0.1");
  else
    port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
  if (port_ <= 0 && error) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    // Looked at only after a fixed port has failed, to add the likely reason to the message.
    if (options_.port > 0 && PortInUse(options_.port))
      *error += ": the port is already in use (another case server?); stop it or choose another --port";
  }
  return port_;
}

void CaseServer::SetLimits() {
  // An upload is capped at one object and its form fields, a JSON call at
  // far less; both are refused from their Content-Length before the body is
  // read, and a body sent without one is cut at the larger of the two.
  server_->set_payload_max_length(std::max(options_.maxJsonBytes, UploadBodyLimit()));
  const std::chrono::milliseconds readTimeout(options_.readTimeoutMs);
  server_->set_read_timeout(readTimeout);
  server_->set_write_timeout(std::chrono::seconds(30));
  // The setting counts whole seconds, so the division rounds down and the lower bound lifts 500 ms
  // from 0 to 1.
  server_->set_keep_alive_timeout(std::max<time_t>(1, options_.readTimeoutMs / 1000));
  // Runs after the headers are read and before the body, so an oversized upload is turned away
  // without receiving it.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    HeadersComplete();
    if (!req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
    const std::string length = req.get_header_value("Content-Length");
    char* end = nullptr;
    // The whole text must be a number, so 12abc is refused although it starts with one. A value
    // too large for the type comes back as its maximum and therefore exceeds the limit.
    const unsigned long long value = std::strtoull(length.c_str(), &end, 10);
    const size_t limit = IsUpload(req) ? UploadBodyLimit() : options_.maxJsonBytes;
    if (!length.empty() && end && *end == '\0' && value <= limit) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 413;
    res.set_content(Envelope(10000, "request body too large"), "application/json");
    std::cout << req.method << " " << req.path << " -> 413" << std::endl;
    // Handled ends the request here; Handle does not run, so it gets a console line but no entry
    // in the request log.
    return httplib::Server::HandlerResponse::Handled;
  });
  // What went wrong stays on this console; the client gets a plain reply.
  server_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown error";
    // The exception is thrown again because that is the way to read its message from an
    // exception_ptr. Anything not derived from std::exception keeps the default text.
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::cout << req.method << " " << req.path << " -> 500 (" << what << ")" << std::endl;
    res.status = 500;
    // Drops headers the failed handler had already set, such as a download name. It has to come
    // before set_content, which adds the Content-Type again.
    res.headers.clear();
    res.set_content(Envelope(10110, "internal server error"), "application/json");
  });
}

// Blocks the calling thread until Stop is called, and needs a successful Bind before it.
void CaseServer::Run() { server_->listen_after_bind(); }

void CaseServer::Stop() {
  // Either listener may be absent, so each is tested. The pages thread is joined later, in the
  // destructor.
  if (server_) server_->stop();
  if (pages_) pages_->stop();
}

std::string CaseServer::ObjectUrl(const std::string& key) const {
  std::string encoded;
  // Each part is encoded by itself, so the slashes between the parts stay slashes.
  for (const std::string& part : SplitPath(key)) encoded += "/" + EncodeSegment(part);
  const long long expires = static_cast<long long>(std::time(nullptr)) + options_.downloadUrlTtlSeconds;
  const std::string e = std::to_string(expires);
  // The signature covers the key and the expiry time together, so changing either one in the URL
  // makes ValidDownload reject it.
  return std::string(IsHttps() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/objects" + encoded +
         "?e=" + e + "&token=" + HmacSha256Hex(urlKey_, key + "\n" + e);
}

bool CaseServer::ValidDownload(const std::string& key, const httplib::Request& req) const {
  if (!req.has_param("e") || !req.has_param("token")) return false;
  const std::string e = req.get_param_value("e");
  // Eighteen digits always fit a long long, so std::stoll below cannot throw.
  if (e.empty() || e.size() > 18 || e.find_first_not_of("0123456789") != std::string::npos) return false;
  // The link still works during the second it names and is refused from the next one on.
  if (std::stoll(e) < static_cast<long long>(std::time(nullptr))) return false;
  // The signature is computed again from the expiry in the request itself, so nothing about issued
  // links needs to be stored.
  return SameText(req.get_param_value("token"), HmacSha256Hex(urlKey_, key + "\n" + e));
}

void CaseServer::Reply(Call& call, int code, const std::string& msg, const Json::Value& data) {
  // Kept for the console line in Handle, since the HTTP status is 200 whatever the code says.
  call.code = code;
  call.res.status = 200;
  call.res.set_content(Envelope(code, msg, data), "application/json;charset=UTF-8");
}

// The caller holds mutex_. A token taken from the script makes a call valid but still gives -1
// here, unless a login issued the same token.
int CaseServer::TokenUser(const Call& call) const {
  const std::string token = call.req.get_header_value("Authorization");
  if (token.empty()) return -1;
  const auto it = tokens_.find(token);
  return it == tokens_.end() ? -1 : it->second;
}

void CaseServer::LogRequest(const Call& call) {
  std::lock_guard<std::mutex> lock(logMutex_);
  if (!requestLog_) return;
  Json::Value entry(Json::objectValue);
  entry["method"] = call.method;
  const std::string query = RedactedQuery(call.req.target);
  entry["target"] = query.empty() ? call.rawPath : call.rawPath + "?" + query;
  entry["path"] = call.rawPath;
  entry["contentType"] = call.req.get_header_value("Content-Type");
  if (call.req.has_header("Content-Length")) entry["contentLength"] = call.req.get_header_value("Content-Length");
  entry["userAgent"] = call.req.get_header_value("User-Agent");
  entry["auth"] = call.auth;
  // Form bodies come as parameters or fields, so all three are redacted.
  entry["body"] = RedactedBody(call.req.body);
  Json::Value params(Json::objectValue);
  // A repeated parameter keeps just its last value here, while the target logged above shows each
  // occurrence.
  for (const auto& param : call.req.params)
    params[param.first] = IsSecretName(param.first) ? std::string("***") : param.second;
  entry["query"] = params;
  if (!call.req.files.empty()) {
    Json::Value form(Json::objectValue);
    for (const auto& field : call.req.files) {
      const httplib::MultipartFormData& part = field.second;
      // The secret test comes first, so a secret field is masked even when it was sent as a file.
      // File parts and texts over 256 bytes are logged by size, which keeps the lines short.
      if (IsSecretName(field.first))
        form[field.first] = "***";
      else if (!part.filename.empty() || part.content.size() > 256)
        form[field.first] = "<" + std::to_string(part.content.size()) + " bytes>";
      else
        form[field.first] = part.content;
    }
    entry["form"] = form;
    Json::Value files(Json::objectValue);
    for (const auto& field : call.req.files) {
      // Parts without a file name are plain form fields and already stand under form.
      if (field.second.filename.empty()) continue;
      files[field.first]["filename"] = field.second.filename;
      files[field.first]["contentType"] = field.second.content_type;
    }
    if (!files.empty()) entry["files"] = files;
    entry["parts"] = MultipartParts(call.req, options_.savePartsDir);
  }
  if (call.inFlight > 0) entry["inFlight"] = call.inFlight;
  if (call.page) entry["listener"] = "pages";
  // When the request arrived, in milliseconds on the server's steady clock,
  // so that tests can measure the gaps a client leaves between its calls.
  static const auto started = std::chrono::steady_clock::now();
  // The clock starts when the first request is logged, so that entry is at about 0 and later ones
  // count from there, for both listeners.
  entry["atMs"] = static_cast<Json::Int64>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  requestLog_ << WriteJson(entry) << "\n";
  // Flushed after each entry so that a test can read the log while the server is still running.
  requestLog_.flush();
}

void CaseServer::Handle(const httplib::Request& req, httplib::Response& res) {
  // The path is kept as it was sent, without decoding, and this is the text that script rules are
  // compared with.
  Call call{req, res, req.method, req.target.substr(0, req.target.find('?')), {}, {}, "none"};
  call.segments = SplitPath(call.rawPath);
  ParseJson(req.body, call.body);

  const std::string token = req.get_header_value("Authorization");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Comes before the token check, so a token in a freshly changed script counts for this very
    // request.
    ReloadChangedScript();
    if (!token.empty()) {
      // A non-empty token in the script replaces the login tokens: then no other token is valid,
      // not even one issued by a login.
      const bool valid = script_.isObject() && !Text(script_, "token").empty() ? token == Text(script_, "token")
                                                                               : tokens_.count(token) > 0;
      call.auth = valid ? "valid" : "invalid";
    }
    call.userId = TokenUser(call);
  }
  const bool objectDownload = req.method == "GET" && !call.segments.empty() && call.segments[0] == "objects";
  // Counts this download too, so a lone one logs 1. When a rule's delay holds one back and a
  // second arrives, the second logs 2.
  if (objectDownload) call.inFlight = ++downloadsInFlight_;
  // Logged before the answer is made, so a scripted delay does not shift the recorded time and
  // refused requests appear as well.
  LogRequest(call);

  if (!IsUpload(req) && req.body.size() > options_.maxJsonBytes) {
    // A body without Content-Length is capped only after it was read.
    res.status = 413;
    res.set_content(Envelope(10000, "request body too large"), "application/json");
  } else if (!HandleScripted(call)) {
    HandleDemo(call);
  }
  // Applied after both handlers, so a pass-through rule can enlarge a reply that the store made.
  // Spaces after a JSON value leave it valid; other content types are not touched.
  if (call.padBytes > 0 && res.get_header_value("Content-Type").rfind("application/json", 0) == 0)
    res.body.append(static_cast<size_t>(call.padBytes), ' ');
  if (objectDownload) --downloadsInFlight_;
  // One line per request: no query, no header, no body.
  if (res.status == -1) res.status = 200;
  std::cout << call.method << " " << call.rawPath << " -> " << res.status;
  if (res.status == 200 && call.code != 0) std::cout << " code " << call.code;
  std::cout << std::endl;
}

// The caller holds mutex_, as the script and its counters are replaced together.
void CaseServer::ReloadChangedScript() {
  if (options_.scriptFile.empty()) return;
  const auto stamp = ScriptStamp(options_.scriptFile);
  // A file that cannot be seen at the moment keeps the loaded script in use. A change of either
  // time or size is enough for a reload.
  if (stamp.second < 0 || (stamp.first == scriptStamp_ && stamp.second == scriptSize_)) return;
  std::string error;
  Json::Value script;
  if (!ReadScript(options_.scriptFile, script, &error)) {
    // Half written, perhaps: the next request looks again.
    std::cout << "script not reloaded: " << error << std::endl;
    return;
  }
  script_ = script;
  // The counters start again with the new script, so a rule limited to two uses answers twice more
  // after a reload.
  ruleUses_.assign(script_["rules"].size(), 0);
  scriptStamp_ = stamp.first;
  scriptSize_ = stamp.second;
  std::cout << "script reloaded: " << script_["rules"].size() << " rules" << std::endl;
}

// Returns true when the reply is complete and false when HandleDemo should answer. The first rule
// that matches wins, so their order in the script matters.
bool CaseServer::HandleScripted(Call& call) {
  // The rule is copied under the lock: a reload may replace the script
  // while this request still answers.
  Json::Value rule;
  bool chosen = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!script_.isObject()) return false;
    const Json::Value& rules = script_["rules"];
    for (Json::ArrayIndex i = 0; i < rules.size(); ++i) {
      const Json::Value& candidate = rules[i];
      const std::string method = Text(candidate, "method");
      if (!method.empty() && method != "*" && method != call.method) continue;
      const std::string path = Text(candidate, "path");
      const bool prefix = !path.empty() && path.back() == '*';
      if (prefix ? call.rawPath.compare(0, path.size() - 1, path, 0, path.size() - 1) != 0 : call.rawPath != path)
        continue;
      // Without times the rule has no limit. With times 2 it answers two requests and is then
      // passed over, which lets a later rule for the same path take its turn.
      const int times = Number(candidate, "times", -1);
      if (times >= 0 && ruleUses_[i] >= times) continue;
      // Counted under the same lock as the test above, so two requests at once cannot both take a
      // rule's last use.
      ++ruleUses_[i];
      chosen = true;
      rule = candidate;
      break;
    }
  }
  if (!chosen) {
    if (!options_.storeDir.empty()) return false;  // the store answers the rest
    call.res.status = 404;
    call.res.set_content("{\"code\":404,\"msg\":\"no rule\"}", "application/json");
    return true;
  }
  const int delay = Number(rule, "delayMs", 0);
  // The lock is already released, so other requests go on while this one waits.
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  // Set before the pass-through return, because Handle adds these bytes to the store's reply as
  // well.
  call.padBytes = std::max(0, Number(rule, "padBytes", 0));
  // Hands the request to the store after the delay. Without a store the rule's own reply is sent
  // instead.
  if (rule["passThrough"].asBool() && !options_.storeDir.empty()) return false;

  if (rule["requireToken"].asBool() && call.auth != "valid") {
    Reply(call, 401, "invalid Token");
    return true;
  }
  const std::string type = rule.isMember("contentType") ? Text(rule, "contentType") : "application/json";
  call.res.status = Number(rule, "status", 200);
  if (rule["drop"].asBool()) {
    // Headers promise a body that never comes; the connection is closed.
    call.res.set_content_provider(1024, type, [](size_t, size_t, httplib::DataSink&) { return false; });
    return true;
  }
  std::string body;
  // bodyText is sent as it stands and wins over body, which is written as JSON. A rule with
  // neither sends an empty reply.
  if (rule.isMember("bodyText"))
    body = Text(rule, "bodyText");
  else if (rule.isMember("body"))
    body = WriteJson(rule["body"]);
  // Serves just the console line; the reply already contains the code.
  if (rule["body"].isObject()) call.code = Number(rule["body"], "code", 0);
  // Trailing spaces keep a JSON body valid at any size.
  const int padTo = Number(rule, "padToBytes", 0);
  // This is a minimum size, not an addition: a body of 20 bytes with padToBytes 100 gets 80
  // spaces, and a longer one stays as it is.
  if (padTo > 0 && body.size() < static_cast<size_t>(padTo)) body.append(static_cast<size_t>(padTo) - body.size(), ' ');
  if (StreamScriptedBody(rule, body, type, call.res)) return true;
  call.res.set_content(body, type);
  return true;
}

void CaseServer::HandleObjects(Call& call) {
  std::vector<std::string> args;
  // Answers with a real HTTP status and a small error object, unlike Reply, which puts its code
  // into a 200 envelope.
  const auto refuse = [&](int status, const char* why) {
    call.res.status = status;
    call.res.set_content(std::string("{\"error\":\"") + why + "\"}", "application/json");
  };
  if (call.method == "POST" && MatchPath(call.segments, "objects/upload", 0)) {
    // Form upload: fields "token", "key" and "file".
    const std::string token = call.req.has_file("token") ? call.req.get_file_value("token").content : "";
    const std::string key = call.req.has_file("key") ? call.req.get_file_value("key").content : "";
    // Held for the whole upload, since grant and scope refer into uploadTokens_ and may be changed
    // below.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto grant = uploadTokens_.find(token);
    if (token.empty() || grant == uploadTokens_.end()) return refuse(401, "bad token");
    if (std::chrono::steady_clock::now() > grant->second.expires) {
      uploadTokens_.erase(grant);
      return refuse(401, "token expired");
    }
    if (!ValidObjectKey(key) || !call.req.has_file("file")) return refuse(400, "key and file required");
    const std::string& bytes = call.req.get_file_value("file").content;
    if (bytes.size() > options_.maxObjectBytes) return refuse(413, "file too large");
    UploadGrant& scope = grant->second;
    // Reached after the key and size checks, so a refused file does not bind the token.
    if (!scope.bound) {
      // A token asked for without a scope writes the folder of its first key.
      const auto slash = key.find('/');
      // A first key 3001/a.stl binds the token to 3001/, after which 3001/b.stl passes and
      // 3002/a.stl gets 403. A first key without a slash binds it to that one key.
      scope.prefix = slash != std::string::npos;
      scope.scope = scope.prefix ? key.substr(0, slash + 1) : key;
      scope.bound = true;
    }
    // The stored prefix ends with its slash when it was bound above, so 3001/ does not let a key
    // in 30011/ through.
    const bool inScope = scope.prefix ? key.compare(0, scope.scope.size(), scope.scope) == 0 : key == scope.scope;
    if (!inScope) return refuse(403, "key outside the token's scope");
    store_.PutObject(key, bytes);
    Json::Value reply(Json::objectValue);
    reply["key"] = key;
    reply["hash"] = PasswordHash("", bytes).substr(0, 28);
    call.res.set_content(WriteJson(reply), "application/json");
    return;
  }
  if (call.method == "GET" && MatchPath(call.segments, "objects", -1, &args) && !args.empty()) {
    std::string key;
    // Joins the parts after objects back into the key, as in 3001/a.stl, because the signature was
    // made over the whole key.
    for (size_t i = 0; i < args.size(); ++i) key += (i ? "/" : "") + args[i];
    // Only through a URL the server handed out, and only while it lasts.
    if (!ValidDownload(key, call.req)) return refuse(403, "no valid signature");
    std::string bytes;
    bool found;
    {
      // The bytes are copied out under the lock and sent after it is released.
      std::lock_guard<std::mutex> lock(mutex_);
      found = store_.GetObject(key, bytes);
    }
    if (!found) {
      call.res.status = 404;
      return;
    }
    call.res.set_content(bytes, ContentTypeFor(key));
    return;
  }
  call.res.status = 404;
}

void CaseServer::HandleDemo(Call& call) {
  // These first services run before the lock below: the alignment service has a mutex of its own,
  // and HandleObjects takes mutex_ itself, which would deadlock if it were already held.
  if (AlignService::Serves(call.segments)) {
    call.code = align_.Handle(call.method, call.segments, call.req, call.res);
    return;
  }
  if (HandleToothDetect(call.req, call.res)) return;
  if (!call.segments.empty() && call.segments[0] == "objects") {
    HandleObjects(call);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Each handler returns false for a path it does not know, and the first to return true ends the
  // search. They run under mutex_ and so must not lock it again.
  if (HandleUpdates(call) || HandleAccount(call) || HandleCases(call)) return;
  call.res.status = 404;
  call.res.set_content(Envelope(101, "resource not found"), "application/json");
}

// ---- account ----

bool CaseServer::CheckCodeMatches(const std::string& telephone, const std::string& code) {
  const auto it = checkCodes_.find(telephone);
  if (it == checkCodes_.end()) return false;
  // An expired code is removed when it is next asked for, and from then on counts like one that
  // was never sent.
  if (std::chrono::steady_clock::now() > it->second.expires) {
    checkCodes_.erase(it);
    return false;
  }
  // A match leaves the code in place, because a client may check it first and then send it again
  // with the new password; the password change is what removes it.
  if (SameText(it->second.code, code)) return true;
  // The wrong try that reaches the limit removes the code, so even the right one fails afterwards
  // until a new code is requested.
  if (++it->second.wrongTries >= kCheckCodeTries) checkCodes_.erase(it);
  return false;
}

// The caller holds mutex_. The calls up to the auth/sysUser check work without a login, as they
// are what a user needs before having one.
bool CaseServer::HandleAccount(Call& call) {
  const auto& s = call.segments;
  const std::string& m = call.method;
  std::vector<std::string> args;

  if (m == "POST" && MatchPath(s, "login/token", 0)) {
    // A result of -1 means an unknown account and any other negative one a wrong password; from 0
    // up it is the user's id.
    const int id = store_.CheckLogin(Text(call.body, "account"), Text(call.body, "password"));
    if (id == -1) {
      Reply(call, 101010, "this account does not exist");
    } else if (id < 0) {
      Reply(call, 101012, "incorrect username or password");
    } else {
      const std::string token = RandomHex(24);
      tokens_[token] = id;
      Json::Value data(Json::objectValue);
      data["token"] = token;
      Reply(call, 0, "success", data);
    }
    return true;
  }
  if (m == "GET" && MatchPath(s, "resource/softInfo/getSoftVersion", 1, &args)) {
    const std::string current = Text(store_.Server(), "softVersion");
    Json::Value data(Json::objectValue);
    // The flag means different, not newer. Without a version in the store the client gets its own
    // back with flag 0.
    data["softVersion"] = current.empty() ? args[0] : current;
    data["updateFlag"] = !current.empty() && current != args[0] ? 1 : 0;
    Reply(call, 0, "success", data);
    return true;
  }
  if (m == "POST" && MatchPath(s, "auth/sysUser/checkAndSendCode", 0)) {
    Json::Value* user = store_.FindUserByTelephone(Text(call.body, "telephone"));
    // The telephone number and the account must belong to the same user, so no code goes out for a
    // number paired with another account.
    if (!user || Text(*user, "account") != Text(call.body, "userAccount")) {
      Reply(call, 101010, "this account does not exist");
      return true;
    }
    // The remainder lies between 0 and 899999, so the code is between 100000 and 999999 and always
    // has six digits. A random value of 10 gives 100010.
    const std::string code = std::to_string(100000 + std::stoul(RandomHex(4), nullptr, 16) % 900000);
    // A new code replaces the old one, with fresh tries and time.
    CheckCode& entry = checkCodes_[Text(call.body, "telephone")];
    entry.code = code;
    entry.wrongTries = 0;
    entry.expires = std::chrono::steady_clock::now() + std::chrono::seconds(options_.checkCodeTtlSeconds);
    // The code goes to this file and not into the reply, so a test reads it there as it would read
    // a text message.
    if (!options_.smsOutbox.empty()) {
      std::ofstream out(options_.smsOutbox, std::ios::app);
      out << Text(call.body, "telephone") << " " << code << "\n";
    }
    Reply(call, 0, "success");
    return true;
  }
  if (m == "POST" && MatchPath(s, "auth/sysUser/getCheckCodeIsExist", 0)) {
    // The answer is the boolean in data, with code 0 either way. A wrong guess here uses up a try,
    // just as in the password change.
    Reply(call, 0, "success", CheckCodeMatches(Text(call.body, "telephone"), Text(call.body, "checkCode")));
    return true;
  }
  if (m == "PUT" && MatchPath(s, "auth/sysUser/getPwdChangeUserPwd", 0)) {
    const std::string telephone = Text(call.body, "telephone");
    Json::Value* user = store_.FindUserByTelephone(telephone);
    // The code is checked again here, since nothing links this call to an earlier check. For an
    // unknown number the code is not tested at all.
    if (!user || !CheckCodeMatches(telephone, Text(call.body, "checkCode"))) {
      Reply(call, 111, "illegal argument passed");
    } else if (Text(call.body, "password").empty() || Text(call.body, "password") != Text(call.body, "rePassword")) {
      Reply(call, 118, "illegal parameter");
    } else {
      store_.SetPassword(Number(*user, "id"), Text(call.body, "password"));
      checkCodes_.erase(telephone);  // spent
      Reply(call, 0, "success");
    }
    return true;
  }

  // Matches by prefix. Other paths return false here, which lets HandleCases look at them.
  if (!MatchPath(s, "auth/sysUser", -1)) return false;
  // Everything below needs a login.
  if (call.userId < 0) {
    Reply(call, 401, "invalid Token");
    return true;
  }
  Json::Value* user = store_.FindUser(call.userId);
  // A valid token does not prove that the store still knows the user, so the pointer is tested
  // before the calls below use it.
  if (!user) {
    Reply(call, 101010, "this account does not exist");
    return true;
  }
  if (m == "GET" && MatchPath(s, "auth/sysUser", 0)) {
    Json::Value data(Json::objectValue);
    for (const char* key : {"userName", "position", "wxCode", "telephone", "userIcon", "account"})
      data[key] = Text(*user, key);
    // An icon stored here is fetched through a signed URL like any object.
    if (!Text(*user, "userIconKey").empty()) data["userIcon"] = ObjectUrl(Text(*user, "userIconKey"));
    data["id"] = Number(*user, "id");
    data["assortDeptId"] = Number(*user, "assortDeptId");
    Reply(call, 0, "success", data);
    return true;
  }
  if (m == "GET" && MatchPath(s, "auth/sysUser/view", 0)) {
    Json::Value list(Json::arrayValue);
    for (const auto& item : (*user)["permissions"]) list.append(item);
    Reply(call, 0, "success", list);
    return true;
  }
  if (m == "PUT" && MatchPath(s, "auth/sysUser/modifyUserIcon", -1, &args) && !args.empty()) {
    std::string key;
    // Puts a slash before each part, and substr(1) below drops the first one: a and b.png become
    // a/b.png. At least one part is sure to be there, as the condition above tests it.
    for (const auto& part : args) key += "/" + part;
    (*user)["userIconKey"] = key.substr(1);
    Reply(call, 0, "success");
    return true;
  }
  if (m == "PUT" && MatchPath(s, "auth/sysUser/modifyUserName", 0)) {
    // Users may rename only themselves. A missing id reads as -1, which never equals a signed-in
    // user's id, as that is at least 0.
    if (Number(call.body, "id", -1) != call.userId || Text(call.body, "userName").empty()) {
      Reply(call, 118, "illegal parameter");
    } else {
      (*user)["userName"] = Text(call.body, "userName");
      Reply(call, 0, "success");
    }
    return true;
  }
  if (m == "PUT" && MatchPath(s, "auth/sysUser/modifyUserPwd", 0)) {
    // The id must be the caller's own, and the current password is asked for before the new one is
    // looked at, so a login token alone does not change it.
    if (Number(call.body, "id", -1) != call.userId) {
      Reply(call, 118, "illegal parameter");
    } else if (!store_.CheckPassword(call.userId, Text(call.body, "password"))) {
      Reply(call, 101012, "incorrect username or password");
    } else if (Text(call.body, "newPassword").empty() ||
               Text(call.body, "newPassword") != Text(call.body, "rePassword")) {
      Reply(call, 118, "illegal parameter");
    } else {
      store_.SetPassword(call.userId, Text(call.body, "newPassword"));
      Reply(call, 0, "success");
    }
    return true;
  }
  // Claims whatever is left under auth/sysUser, including a known path with the wrong method, so
  // these requests do not end as resource not found.
  Reply(call, 405, "incorrect interface type");
  return true;
}

}  // namespace caseserver

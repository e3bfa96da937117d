// The case server's web pages, on a listener of their own: small,
// deterministic pages that talk to the program through its web channel
// object "CoreId". Every request needs a valid login token in
// "Authorization", which the program's interceptor adds.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>

#include "CaseServer.h"
#include "JsonUtil.h"
#include "Routing.h"

namespace caseserver {

namespace {

std::string Html(const std::string& text) {
  // Each input character is looked at once, so the ampersand of an escape just written is not
  // escaped again. Both quote characters are covered, so the result also fits inside a quoted
  // attribute.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A JavaScript string literal (JSON), safe inside a script element.
std::string Js(const std::string& text) {
  // WriteJson supplies the quotes and the usual escapes. The less-than sign is changed on top of
  // that, since a closing script tag in the text would otherwise end the script element;
  // JavaScript reads the escape back as the same character.
  std::string json = WriteJson(Json::Value(text));
  std::string out;
  for (char c : json) {
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  }
  return out;
}

// Escapes the title itself but inserts body and script as they are, so callers pass their values
// through Html or Js first. The script runs inside the channel callback, after core is set, and
// data-ready is set after it, so a waiting test knows that the handlers are attached. Without a
// channel the script does not run.
std::string Page(const std::string& title, const std::string& body, const std::string& script) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Html(title) +
         "</title><style>body{font-family:sans-serif;margin:24px;color:#323232}h1{font-size:20px}"
         "button{font-size:15px;padding:6px 18px;margin:6px}td,th{padding:4px 12px;text-align:left}</style>"
         "<script src=\"/qwebchannel.js\"></script></head><body><h1>" +
         Html(title) + "</h1>" + body +
         "<script>var core = null;\n"
         "// Pages shown without a channel (the report, the photos) just say they are ready.\n"
         "if (typeof qt === 'undefined') {\n"
         "  document.body.setAttribute('data-ready', '1');\n"
         "} else {\n"
         "new QWebChannel(qt.webChannelTransport, function (channel) {\n"
         "  core = channel.objects.CoreId;\n" +
         script + "\n  document.body.setAttribute('data-ready', '1');\n});\n}</script></body></html>";
}

// A generated photo: a coloured panel with the case id and the photo number.
std::string Photo(const std::string& caseId, int n) {
  // The photo number counts from 1, so photo 1 takes colour 0 and photo 3 colour 2. A number below
  // 1 would index before the array; HandlePage lets 1 to 3 through.
  static const char* const colours[] = {"#86A8C8", "#C8A886", "#A8C886"};
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"160\"><rect width=\"240\" "
         "height=\"160\" fill=\"" +
         std::string(colours[(n - 1) % 3]) + "\"/><text x=\"20\" y=\"90\" font-size=\"22\">case " + Html(caseId) +
         " photo " + std::to_string(n) + "</text></svg>";
}

bool Digits(const std::string& text) {
  // Nine digits at most keep the value within an int, so std::stoi on an accepted text cannot
  // overflow, and neither can adding one to it.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool SafeCaseId(const std::string& id) {
  // An accepted id can stand in an object key or a header's file name without changing its
  // structure, as slashes, dots, quotes and line breaks are left out.
  if (id.empty() || id.size() > 64) return false;
  // The cast is needed because std::isalnum is undefined for a negative char, which bytes above
  // 127 can be.
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

int CaseServer::BindPages(std::string* error) {
  // A negative port switches the pages off. That returns -1 without an error text, while a failed
  // bind returns -1 and fills in error.
  if (options_.pagesPort < 0) return -1;
  if (IsHttps())
    pages_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
  else
    pages_ = std::make_unique<httplib::Server>();
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { HandlePage(req, res); };
  pages_->Get(".*", handler);
  pages_->Post(".*", handler);
  // Creating a case posts two scans in one form, so room is made for two objects of the largest
  // size plus 64 KiB for the other fields and the part headers.
  pages_->set_payload_max_length(2 * options_.maxObjectBytes + 64u * 1024u);
  pages_->set_read_timeout(std::chrono::milliseconds(options_.readTimeoutMs));
  // Port 0 asks the system for a free port, and the number it chose is what the caller gets back.
  if (options_.pagesPort == 0)
    pagesPort_ = pages_->bind_to_any_port("127.0.0.1");
  else
    pagesPort_ = pages_->bind_to_port("127.0.0.1", options_.pagesPort) ? options_.pagesPort : -1;
  if (pagesPort_ <= 0) {
    if (error) *error = "cannot listen for the pages on 127.0.0.1:" + std::to_string(options_.pagesPort);
    return -1;
  }
  // The thread starts only once the bind has succeeded. It runs until pages_ is stopped, and the
  // destructor joins it.
  pagesThread_ = std::thread([this] { pages_->listen_after_bind(); });
  return pagesPort_;
}

void CaseServer::HandlePage(const httplib::Request& req, httplib::Response& res) {
  // The path is the raw target up to the question mark; without one, find gives npos and substr
  // keeps the whole target.
  Call call{req, res, req.method, req.target.substr(0, req.target.find('?')), {}, {}, "none"};
  call.page = true;
  const std::string token = req.get_header_value("Authorization");
  {
    // The lock covers just the token lookup. It must be released again before HandleCreateCase,
    // which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!token.empty()) call.auth = tokens_.count(token) > 0 ? "valid" : "invalid";
  }
  LogRequest(call);
  std::cout << "page " << call.method << " " << call.rawPath << " (" << call.auth << ")" << std::endl;
  // Comes after the logging, so refused requests show in the log too. It covers the channel script
  // as well as the pages.
  if (call.auth != "valid") {
    res.status = 401;
    res.set_content("<!DOCTYPE html><html><body><h1>sign in first</h1></body></html>", "text/html; charset=utf-8");
    return;
  }
  const std::string& path = call.rawPath;
  const std::string caseId = req.get_param_value("caseId");
  if (path == "/qwebchannel.js") {
    std::ifstream in(options_.pagesScript, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A missing file and an empty one look the same here, and both give 404. The file is read anew
    // for each request, so a replaced script is served without a restart.
    if (text.str().empty()) {
      res.status = 404;
      return;
    }
    res.set_content(text.str(), "application/javascript");
    return;
  }
  // Handled before the GET check, being the one page path meant for POST, and before the lock
  // further down, which HandleCreateCase takes for itself.
  if (path == "/createCase/submit" && req.method == "POST") {
    if (!HandleCreateCase(req, res, req.get_param_value("currentCaseId")))
      res.status = res.status == -1 || res.status == 200 ? 400 : res.status;
    return;
  }
  if (req.method != "GET") {
    res.status = 405;
    return;
  }
  if (path == "/createCase") {
    // An empty currentCaseId means a new case. restartCaseId affects nothing but the wording of
    // the title, and only when a current case is named.
    const std::string current = req.get_param_value("currentCaseId");
    const bool restart = req.has_param("restartCaseId");
    const std::string title = current.empty() ? "new case" : (restart ? "restart case " : "complete case ") + current;
    // Carries the case id over to the submission, so that the scans are stored under it instead of
    // under a newly chosen number.
    const std::string query = current.empty() ? "" : "?currentCaseId=" + EncodeSegment(current);
    // The form is sent with fetch instead of the browser's own submit, so the page stays open:
    // code 0 closes the widget through the channel, any other code shows its msg in the result
    // paragraph.
    res.set_content(Page(title,
                         "<form id=\"form\"><p>patient name <input name=\"patientName\" id=\"patientName\"></p>"
                         "<p>upper scan <input type=\"file\" name=\"upper\" id=\"upper\"></p>"
                         "<p>lower scan <input type=\"file\" name=\"lower\" id=\"lower\"></p>"
                         "<button type=\"submit\" id=\"create\">create</button></form><p id=\"result\"></p>",
                         "  document.getElementById('form').addEventListener('submit', function (e) {\n"
                         "    e.preventDefault();\n"
                         "    fetch('/createCase/submit" +
                             query +
                             "', {method: 'POST', body: new FormData(e.target)})\n"
                             "      .then(function (r) { return r.json(); })\n"
                             "      .then(function (j) { if (j.code === 0) core.on_widgetClose();\n"
                             "        else document.getElementById('result').textContent = j.msg; });\n"
                             "  });"),
                    "text/html; charset=utf-8");
    return;
  }
  // Held to the end of the function, because item points into store_ and the history page also
  // reads tokens_. item is null for an unknown case, which the pages that use it report in their
  // text with status 200.
  std::lock_guard<std::mutex> lock(mutex_);
  const Json::Value* item = store_.FindCase(caseId);
  if (path == "/schemeReportInfo") {
    std::string rows;
    if (item)
      for (const Json::Value& scheme : (*item)["schemes"])
        rows += "<tr><td>" + Html(Text(scheme, "schemeName")) + "</td><td>" + Html(Text(scheme, "updateTime")) +
                "</td><td>" + std::to_string(Number(scheme, "approveStatus")) + "</td></tr>";
    res.set_content(
        Page("plan report of case " + caseId,
             item ? "<table id=\"plans\"><tr><th>plan</th><th>saved</th><th>review</th></tr>" + rows + "</table>"
                  : "<p>no such case</p>",
             ""),
        "text/html; charset=utf-8");
    return;
  }
  if (path == "/imageViewWidget") {
    std::string photos;
    // The test of item ends the loop at once for an unknown case, so no links to missing photos
    // are built.
    for (int n = 1; n <= 3 && item; ++n) {
      // EncodeSegment makes the id fit a URL path, and Html then makes that URL fit the attribute
      // it is written into. The path built here is the one the photos branch below takes apart.
      const std::string src = "/photos/" + EncodeSegment(caseId) + "/" + std::to_string(n) + ".svg";
      photos += "<img id=\"photo" + std::to_string(n) + "\" src=\"" + Html(src) + "\"> <a id=\"download" +
                std::to_string(n) + "\" href=\"" + Html(src) + "?download=1\">download</a><br>";
    }
    res.set_content(Page("photos of case " + caseId, item ? photos : "<p>no such case</p>", ""),
                    "text/html; charset=utf-8");
    return;
  }
  const std::vector<std::string> segments = SplitPath(path);
  if (segments.size() == 3 && segments[0] == "photos") {
    // Accepts one character followed by .svg: 2.svg gives 2, while 12.svg is six characters long
    // and gives 0. A letter gives a number outside 1 to 3, which the next test turns into 404.
    const int n = segments[2].size() == 5 && segments[2].substr(1) == ".svg" ? segments[2][0] - '0' : 0;
    if (!store_.FindCase(segments[1]) || n < 1 || n > 3) {
      res.status = 404;
      return;
    }
    // The same picture serves both links: the attachment header makes a browser save it, and
    // without the header the img element shows it.
    if (req.has_param("download"))
      res.set_header("Content-Disposition", "attachment; filename=\"photo" + std::to_string(n) + ".svg\"");
    res.set_content(Photo(segments[1], n), "image/svg+xml");
    return;
  }
  if (path == "/submitForProductionWidget" || path == "/confirmForProduction") {
    const bool submit = path == "/submitForProductionWidget";
    // Both pages share this script, and their button makes the same channel call with batch 1;
    // just the wording differs. The null checks are needed because the page of an unknown case has
    // no buttons, and an error here would keep data-ready from being set.
    res.set_content(Page((submit ? "submit case " : "confirm production of case ") + caseId,
                         item ? "<p>batch 1 of case " + Html(caseId) + "</p><button id=\"produce\">" +
                                    (submit ? "submit" : "confirm") + "</button><button id=\"close\">close</button>"
                              : "<p>no such case</p>",
                         "  var produce = document.getElementById('produce');\n"
                         "  if (produce) produce.onclick = function () {\n"
                         "    core.on_alignerCreateShow({caseId: " +
                             Js(caseId) +
                             ", batchNumber: 1});\n"
                             "  };\n"
                             "  var close = document.getElementById('close');\n"
                             "  if (close) close.onclick = function () { core.on_widgetClose(); };"),
                    "text/html; charset=utf-8");
    return;
  }
  if (path == "/alignerCreateWidget") {
    const std::string batch = req.get_param_value("batchNumber");
    // The page goes to this address when the program raises triggerOnDownload. The reply is an
    // attachment, so the browser downloads it and the page stays as it is.
    const std::string sheet =
        "/alignerCreateWidget/sheet?caseId=" + EncodeSegment(caseId) + "&batchNumber=" + EncodeSegment(batch);
    res.set_content(Page("aligner production sheet of case " + caseId,
                         "<p id=\"sheet\">case " + Html(caseId) + ", batch " + Html(batch) + ", patient " +
                             Html(req.get_param_value("patientNamePy")) + "</p>",
                         "  core.triggerOnDownload.connect(function () { location.href = " + Js(sheet) + "; });"),
                    "text/html; charset=utf-8");
    return;
  }
  if (path == "/alignerCreateWidget/sheet") {
    // The id goes into the header just when SafeCaseId accepts it; any other id gives the fixed
    // name sheet-case.txt, so a quote in the id cannot end the file name early.
    res.set_header("Content-Disposition",
                   "attachment; filename=\"sheet-" + (SafeCaseId(caseId) ? caseId : "case") + ".txt\"");
    // Sent as plain text, so the values are written without HTML escaping.
    res.set_content("aligner production sheet\ncase " + caseId + "\nbatch " + req.get_param_value("batchNumber") + "\n",
                    "text/plain; charset=utf-8");
    return;
  }
  if (path == "/createCaseOption") {
    // The design centre is preselected, so submitting without touching the buttons sends option 1.
    // on_optionChange is called on a change, not when the page loads, so the program does not hear
    // of the preselected option before the submit.
    res.set_content(Page("submit case " + caseId,
                         "<p><label><input type=\"radio\" name=\"option\" id=\"option0\" value=\"0\"> design it "
                         "myself</label><br><label><input type=\"radio\" name=\"option\" id=\"option1\" value=\"1\" "
                         "checked> design centre</label></p><p>design centre <input id=\"center\" value=\"1\"></p>"
                         "<button id=\"submit\">submit</button>",
                         "  ['option0', 'option1'].forEach(function (id) {\n"
                         "    document.getElementById(id).onchange = function (e) {\n"
                         "      core.on_optionChange(parseInt(e.target.value)); };\n"
                         "  });\n"
                         "  document.getElementById('submit').onclick = function () {\n"
                         "    var option = document.getElementById('option0').checked ? 0 : 1;\n"
                         "    core.on_submitToDesign(" +
                             Js(caseId) +
                             ", option, parseInt(document.getElementById('center').value));\n"
                             "  };"),
                    "text/html; charset=utf-8");
    return;
  }
  if (path == "/schemeSubmitHistoryWidget") {
    // The case's submissions, a verify button per plan naming the signed-in
    // user's role, and the last plan the program reported.
    std::string roleName = "expert";
    // The token is looked up again because the lock was released after the check at the top. A
    // missing user or an empty role leaves the default role name in place.
    const auto user = tokens_.find(token);
    if (const Json::Value* who = user == tokens_.end() ? nullptr : store_.FindUser(user->second))
      if (!Text(*who, "roleName").empty()) roleName = Text(*who, "roleName");
    std::string rows;
    if (item)
      for (const Json::Value& record : (*item)["schemes"]) {
        // The two numbers together name a plan: submission 2 with plan 1 gives the button id
        // verify-2-1.
        const int recNum = Number(record, "recNum");
        for (const Json::Value& plan : record["cmSchemeInfoShowVoList"]) {
          const int seqNum = Number(plan, "seqNum");
          const std::string id = std::to_string(recNum) + "-" + std::to_string(seqNum);
          // One row is written per plan, repeating the submission's number and time. The review
          // column shows status and isPass, such as 1/0, or 1/- while isPass is not an integer.
          rows += "<tr><td>" + std::to_string(recNum) + "</td><td>" + Html(Text(record, "createTime")) + "</td><td>" +
                  Html(Text(plan, "schemeName")) + "</td><td>" + std::to_string(Number(plan, "status")) + "/" +
                  (plan["isPass"].isInt() ? std::to_string(plan["isPass"].asInt()) : "-") +
                  "</td><td><button class=\"verify\" id=\"verify-" + id + "\" data-rec=\"" + std::to_string(recNum) +
                  "\" data-seq=\"" + std::to_string(seqNum) + "\" data-name=\"" + Html(Text(plan, "schemeName")) +
                  "\">verify</button></td></tr>";
        }
      }
    // Changes the title alone; the table and its buttons read the same in either language.
    const bool english = req.get_param_value("useLanguage") == "en";
    // The verify buttons carry their plan in data attributes, which JavaScript returns as strings,
    // hence the parseInt before the channel call. A plan reported by the program is shown as JSON
    // text, so a test can read its five values from the page.
    res.set_content(
        Page((english ? "submission history of case " : "\xe6\x8f\x90\xe4\xba\xa4\xe5\x8e\x86\xe5\x8f\xb2 ") + caseId,
             item ? "<table id=\"history\"><tr><th>submission</th><th>time</th><th>plan</th><th>review</th><th>"
                    "</th></tr>" +
                        rows + "</table><p>open plan: <span id=\"schemeMsg\"></span></p>"
                  : "<p>no such case</p>",
             "  core.triggerOnSchemeMsgLoad.connect(function (recNum, seqNum, schemeName, judge, tpProcess) {\n"
             "    document.getElementById('schemeMsg').textContent = JSON.stringify({recNum: recNum, seqNum: "
             "seqNum, schemeName: schemeName, judge: judge, tpProcess: tpProcess});\n"
             "  });\n"
             "  Array.prototype.forEach.call(document.querySelectorAll('button.verify'), function (b) {\n"
             "    b.onclick = function () {\n"
             "      core.on_reviewScheme(parseInt(b.dataset.rec), parseInt(b.dataset.seq), b.dataset.name, " +
                 Js(roleName) +
                 ");\n"
                 "    };\n"
                 "  });"),
        "text/html; charset=utf-8");
    return;
  }
  res.status = 404;
}

// Stores two scans as a new case or as the new files of an existing one. The caller must not hold
// mutex_, which is taken here.
bool CaseServer::HandleCreateCase(const httplib::Request& req, httplib::Response& res, const std::string& caseId) {
  const std::string name = req.has_file("patientName") ? req.get_file_value("patientName").content : "";
  // An empty caseId is allowed and asks for a new number; a given one must pass SafeCaseId, as it
  // becomes the first part of the object keys.
  if (name.empty() || !req.has_file("upper") || !req.has_file("lower") || (!caseId.empty() && !SafeCaseId(caseId))) {
    // The refusal travels as code 400 inside a 200 reply, because the page's script reads code and
    // msg from the JSON.
    res.set_content(Envelope(400, "a patient name and two scans are needed"), "application/json");
    res.status = 200;
    return true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::string id = caseId;
  // A given id that the store does not know is not refused: a case with exactly that id is created
  // below.
  Json::Value* item = id.empty() ? nullptr : store_.FindCase(id);
  if (!item) {
    if (id.empty()) {
      // Takes one more than the largest numeric id, but at least 3001: with 3001 and 3007 present
      // the new case is 3008. Ids that are not plain digits are passed over.
      int next = 3001;
      for (const Json::Value& other : store_.Cases()) {
        const std::string otherId = Text(other, "caseId");
        if (Digits(otherId)) next = std::max(next, std::stoi(otherId) + 1);
      }
      id = std::to_string(next);
    }
    Json::Value fresh(Json::objectValue);
    fresh["caseId"] = id;
    fresh["caseAliasId"] = "MV-" + id;
    fresh["createTime"] = NowIso();
    fresh["schemes"] = Json::Value(Json::arrayValue);
    store_.Cases().append(fresh);
    // append stored a copy, so the pointer must lead to the element in the store; changes made to
    // fresh after this point would be lost.
    item = &store_.Cases()[store_.Cases().size() - 1];
  }
  (*item)["patientName"] = name;
  (*item)["caseStatus"] = 8;
  // Replaces the whole file list of an existing case, while fields not set here, such as schemes,
  // keep their values.
  Json::Value files(Json::arrayValue);
  for (const auto& [field, fileName, kind] :
       {std::tuple<const char*, const char*, int>{"upper", "s0.stl", 1}, {"lower", "x0.stl", 2}}) {
    // The random parts give each upload a key of its own, so a new scan does not overwrite the
    // object that an older link names. A key starts like 3001/s0.stl-1-.
    const std::string key =
        id + "/" + fileName + "-" + std::to_string(kind) + "-" + RandomHex(4) + "-0000-4000-8000-" + RandomHex(6);
    store_.PutObject(key, req.get_file_value(field).content);
    Json::Value record(Json::objectValue);
    record["fileName"] = fileName;
    record["fileKeyId"] = kind;
    record["key"] = key;
    record["updateTime"] = NowIso();
    files.append(record);
  }
  (*item)["files"] = files;
  Json::Value data(Json::objectValue);
  data["caseId"] = id;
  res.set_content(Envelope(0, "success", data), "application/json");
  return true;
}

}  // namespace caseserver

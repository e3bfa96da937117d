// The case, plan and file endpoints of the demo mode. Status changes follow
// the usual road of a case: submitted (8) -> to receive (10) -> in design
// (15) -> plan audit (20/24/27) -> production (30 ...). Called with the
// server's mutex held.
#include <httplib.h>

#include <algorithm>
#include <sstream>

#include "CaseServer.h"
#include "JsonUtil.h"
#include "Routing.h"

namespace caseserver {

namespace {

// Parts that are not numbers are skipped, so "20,x,24" gives {20, 24}. An empty result means "no
// filter" to the case list in HandleCases.
std::vector<int> StatusList(const std::string& text) {
  std::vector<int> list;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) try {
      list.push_back(std::stoi(part));
    } catch (...) {
    }
  return list;
}

// Plain byte comparison, so upper and lower case differ. An empty needle is found in everything,
// which is why the caller tests for an empty search first.
bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

int Status(const Json::Value& item) { return Number(item, "caseStatus"); }

}  // namespace

// Copies a fixed set of fields into a new object, so the files and schemes of a case stay out of
// the lists. A field that is to appear in a list must be added under the right type: the first
// group is read as text, the second as numbers.
Json::Value CaseServer::CaseRow(const Json::Value& item) const {
  Json::Value row(Json::objectValue);
  for (const char* key :
       {"caseId", "caseAliasId", "patientName", "doctorName", "createTime", "designCenterName", "patientNamePy"})
    row[key] = Text(item, key);
  for (const char* key :
       {"upperTotalStep", "lowerTotalStep", "upperSentStep", "lowerSentStep", "physician", "caseStatus",
        "caseCategories", "designer", "tpProcess", "assortDeptId", "refetchCount", "initCaseCategories"})
    row[key] = Number(item, key);
  return row;
}

// Returns false only for paths outside "case", leaving them to the caller. Any other call gets its
// reply here or in HandleSchemes or HandleFiles, and a missing login is answered before an
// endpoint is looked at.
bool CaseServer::HandleCases(Call& call) {
  const auto& s = call.segments;
  const std::string& m = call.method;
  std::vector<std::string> args;
  if (!MatchPath(s, "case", -1)) return false;
  if (call.userId < 0) {
    Reply(call, 401, "invalid Token");
    return true;
  }

  if (m == "GET" && (MatchPath(s, "case/caseInfo/myCaseList", 2, &args) ||
                     MatchPath(s, "case/caseInfo/designCenterCaseList", 2, &args))) {
    int page = 1, size = 10;
    // std::stoi throws for text that is no number and for one too large for an int; both end in
    // the format error. Zero and negative values are raised to 1, so the division for the page
    // count cannot be by zero.
    try {
      page = std::max(1, std::stoi(args[0]));
      size = std::max(1, std::stoi(args[1]));
    } catch (...) {
      Reply(call, 10000, "parameter format error");
      return true;
    }
    const std::vector<int> statuses =
        StatusList(call.req.has_param("queryStatus") ? call.req.get_param_value("queryStatus") : "");
    const std::string search = call.req.has_param("queryParam") ? call.req.get_param_value("queryParam") : "";
    Json::Value matching(Json::arrayValue);
    // Both filters must let a case through: its status is in the list, and the search text occurs
    // in the patient name, the alias or the case id. An empty filter lets every case through.
    for (const auto& item : store_.Cases()) {
      if (!statuses.empty() && std::find(statuses.begin(), statuses.end(), Status(item)) == statuses.end()) continue;
      if (!search.empty() && !Contains(Text(item, "patientName"), search) &&
          !Contains(Text(item, "caseAliasId"), search) && !Contains(Text(item, "caseId"), search))
        continue;
      matching.append(CaseRow(item));
    }
    // The total is taken before paging, so the client learns the number of all matches and not
    // that of the rows on this page.
    const int total = static_cast<int>(matching.size());
    Json::Value list(Json::arrayValue);
    // With 23 matches and size 10, page 3 covers the indexes 20 to 22. Page 4 would start at 30,
    // beyond the total, and gives an empty list with a success reply.
    for (int i = (page - 1) * size; i < std::min(total, page * size); ++i) list.append(matching[i]);
    Json::Value data(Json::objectValue);
    data["total"] = total;
    data["pageNum"] = page;
    // Rounds up: 23 matches at size 10 give (23 + 9) / 10 = 3 pages, and no matches give 0.
    data["pages"] = (total + size - 1) / size;
    data["list"] = list;
    Reply(call, 0, "success", data);
    return true;
  }
  if (m == "GET" && MatchPath(s, "case/client/getCaseListInfo", 3, &args)) {
    // The client asks by the case alias; a case id is taken as well.
    const Json::Value* item = store_.FindCase(args[0]);
    // The alias is tried only when no case has this id, and the first match wins. The test for an
    // empty argument keeps a case without an alias from matching it.
    for (const auto& other : store_.Cases())
      if (!item && !args[0].empty() && Text(other, "caseAliasId") == args[0]) item = &other;
    // An unknown case is no error here: the reply is a success with an empty list. Otherwise the
    // list holds the case itself and those sharing its relatedGroup. The group must not be empty,
    // or all cases without a group would count as related.
    Json::Value list(Json::arrayValue);
    if (item) {
      const std::string group = Text(*item, "relatedGroup");
      for (const auto& other : store_.Cases())
        if (Text(other, "caseId") == Text(*item, "caseId") || (!group.empty() && Text(other, "relatedGroup") == group))
          list.append(CaseRow(other));
    }
    Json::Value data(Json::objectValue);
    data["list"] = list;
    Reply(call, 0, "success", data);
    return true;
  }

  // Calls on one case: the case id is the first segment after the endpoint.
  struct Route {
    const char* method;
    const char* endpoint;
    // Number of path segments expected after the endpoint; MatchPath puts them into args, with the
    // case id first.
    int extra;
  };
  // An endpoint listed here also needs a branch in the chain below. Without one the loop would
  // return true with no reply made. A call with another HTTP method matches no entry and goes on
  // to the later checks.
  static const Route kOneCase[] = {
      {"GET", "case/caseInfo/getCaseDetail", 1},        {"GET", "case/client/getCaseMarkup", 1},
      {"GET", "case/caseInfo/getCaseStatus", 1},        {"PUT", "case/caseStatus/caseDesign", 1},
      {"GET", "case/caseStatus/checkCanBeUploadTp", 1}, {"PUT", "case/caseArtisanExpress/affirm", 1},
      {"POST", "case/caseStatus/submitMyCase", 3},      {"GET", "case/caseStatus/scheme/judge", 3},
      {"GET", "case/caseStatus/checkCaseDelete", 1},    {"DELETE", "case/caseInfo/removeCase", 1},
      {"DELETE", "case/fileInfo/caseReSplit", 2},
  };
  for (const Route& route : kOneCase) {
    if (m != route.method || !MatchPath(s, route.endpoint, route.extra, &args)) continue;
    Json::Value* item = store_.FindCase(args[0]);
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    const std::string endpoint = route.endpoint;
    // A reference into the store, so assigning to c["caseStatus"] changes the stored case at once.
    Json::Value& c = *item;
    if (endpoint == "case/caseInfo/getCaseDetail") {
      Json::Value data(Json::objectValue);
      data["caseId"] = Text(c, "caseId");
      data["patientName"] = Text(c, "patientName");
      data["gender"] = Number(c, "gender");
      data["age"] = Number(c, "age");
      Reply(call, 0, "success", data);
    } else if (endpoint == "case/client/getCaseMarkup") {
      Json::Value data(Json::objectValue);
      data["patientNamePy"] = Text(c, "patientNamePy");
      data["refetchCount"] = Number(c, "refetchCount");
      Reply(call, 0, "success", data);
    } else if (endpoint == "case/caseInfo/getCaseStatus") {
      Reply(call, 0, "success", Status(c));
    } else if (endpoint == "case/caseStatus/caseDesign") {
      // From any other status the call changes nothing but still reports success, so repeating it
      // does no harm.
      if (Status(c) == 10 || Status(c) == 12) c["caseStatus"] = 15;
      Reply(call, 0, "success");
    } else if (endpoint == "case/caseStatus/checkCanBeUploadTp") {
      const int st = Status(c);
      // These are the five statuses from which a new plan moves the case to 20 in HandleSchemes,
      // and also 33, which a failed review at 32 leads to.
      Reply(call, 0, "success", st == 15 || st == 18 || st == 21 || st == 25 || st == 28 || st == 33);
    } else if (endpoint == "case/caseArtisanExpress/affirm") {
      // The step after submitMyCase: that call brings a case from 30 or 42 to 35, and this one
      // takes it on to 37.
      if (Status(c) == 35) c["caseStatus"] = 37;
      Reply(call, 0, "success");
    } else if (endpoint == "case/caseStatus/submitMyCase") {
      if (Status(c) == 8)
        c["caseStatus"] = 10;
      else if (Status(c) == 30 || Status(c) == 42)
        c["caseStatus"] = 35;
      Reply(call, 0, "success");
    } else if (endpoint == "case/caseStatus/scheme/judge") {
      Reply(call, 0, "success", true);
    } else if (endpoint == "case/caseStatus/checkCaseDelete") {
      // The same limit as in removeCase, which tests the status again itself and so does not
      // depend on this call having been made.
      Reply(call, 0, "success", Status(c) <= 8);
    } else if (endpoint == "case/caseInfo/removeCase") {
      if (Status(c) > 8) {
        Reply(call, 200003, "case status is restricted");
      } else {
        // The case is gone after this, so c and item must not be used below this line.
        store_.RemoveCase(args[0]);
        Reply(call, 0, "success");
      }
    } else if (endpoint == "case/fileInfo/caseReSplit") {
      // The second segment is compared as text, so "01" is refused as well. With either accepted
      // value the case goes back to 15, whatever its status was.
      if (args[1] != "0" && args[1] != "1") {
        Reply(call, 118, "illegal parameter");
      } else {
        c["caseStatus"] = 15;
        Reply(call, 0, "success");
      }
    }
    return true;
  }

  // Both endpoints share this code, and the current status alone decides which step is judged: 20
  // goes to 24 or 21, and 32 goes to 35 or 33. In any other status the case stays as it is and the
  // reply is still a success.
  if ((m == "PUT" && MatchPath(s, "case/caseStatus/caseTpAudit", 0)) ||
      (m == "POST" && MatchPath(s, "case/caseArtisanExpress/reviewCaseTp", 0))) {
    Json::Value* item = store_.FindCase(Text(call.body, "caseId"));
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    // Only the number 1 passes; every other number counts as a rejection.
    const bool pass = Number(call.body, "isAudit") == 1;
    const int st = Status(*item);
    if (st == 20)
      (*item)["caseStatus"] = pass ? 24 : 21;
    else if (st == 32)
      (*item)["caseStatus"] = pass ? 35 : 33;
    Reply(call, 0, "success");
    return true;
  }
  if (m == "PUT" &&
      (MatchPath(s, "case/caseStatus/audit/expertAudit", 0) || MatchPath(s, "case/caseStatus/audit/doctorAudit", 0))) {
    Json::Value* item = store_.FindCase(Text(call.body, "caseId"));
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    const bool expert = MatchPath(s, "case/caseStatus/audit/expertAudit", 0);
    // The verdict's isPass is 0 for pass (a boolean true also passes); the
    // plan records keep 1 for passed.
    const Json::Value isPass = call.body["isPass"];
    const bool pass = isPass.isBool() ? isPass.asBool() : Number(call.body, "isPass", -1) == 0;
    // The two audits follow each other: the expert's takes 24 to 27 or back to 25, and the
    // doctor's takes 27 to 30 or back to 28. A verdict given in another status does not move the
    // case.
    if (expert && Status(*item) == 24) (*item)["caseStatus"] = pass ? 27 : 25;
    if (!expert && Status(*item) == 27) (*item)["caseStatus"] = pass ? 30 : 28;
    // A plan is identified by recNum and seqNum together, since seqNum comes from the client and
    // may recur in another record. The plan's status goes from 0 to 1 with the expert's verdict
    // and to 2 with the doctor's, which also replaces isPass and the description.
    for (auto& record : (*item)["schemes"])
      if (Number(record, "recNum") == Number(call.body, "recNum"))
        for (auto& plan : record["cmSchemeInfoShowVoList"])
          if (Number(plan, "seqNum") == Number(call.body, "seqNum")) {
            plan["status"] = expert ? 1 : 2;
            plan["isPass"] = pass ? 1 : 0;
            plan["description"] = Text(call.body, "message");
          }
    Reply(call, 0, "success");
    return true;
  }
  // Tried last, because whatever these two do not recognise is answered with 405 below.
  if (HandleSchemes(call) || HandleFiles(call)) return true;
  Reply(call, 405, "incorrect interface type");
  return true;
}

// Returns false without a reply when the path is none of its endpoints, so that HandleCases can go
// on to HandleFiles. An error such as an unknown case is a finished call and returns true.
bool CaseServer::HandleSchemes(Call& call) {
  const auto& s = call.segments;
  const std::string& m = call.method;
  std::vector<std::string> args;
  if (!MatchPath(s, "case", -1) || call.userId < 0) return false;

  if (m == "POST" && MatchPath(s, "case/schemeInfo/createMyCaseScheme", 0)) {
    Json::Value* item = store_.FindCase(Text(call.body, "caseId"));
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    // A plan names only files already stored for this case.
    const std::string caseId = Text(call.body, "caseId");
    const auto storedForCase = [&](const Json::Value& entry) {
      // One leading "/" is dropped to get the storage key. For case "C12", "/C12/a.stl" becomes
      // "C12/a.stl" and fits, while "C123/a.stl" does not, because the "/" after the id is
      // compared too.
      std::string key = Text(entry, "fileUrl");
      if (!key.empty() && key[0] == '/') key.erase(0, 1);
      return key.compare(0, caseId.size() + 1, caseId + "/") == 0 && store_.HasObject(key);
    };
    // Every file, including the gum files of both jaws, is checked before anything is written. A
    // refused request therefore leaves no partial record and uses up no record number.
    bool allStored = true;
    for (const auto& plan : call.body["cmSchemeListVoList"]) {
      for (const auto& file : plan["cmSchemeFileVoList"]) allStored = allStored && storedForCase(file);
      for (const auto& ctm : plan["cmSchemeCtmVoList"])
        for (const char* jaw : {"upperGums", "lowerGums"})
          for (const auto& gum : ctm["gumInfo"][jaw]) allStored = allStored && storedForCase(gum);
    }
    if (!allStored) {
      Reply(call, 10000, "parameter format error");
      return true;
    }
    Json::Value record(Json::objectValue);
    // The counter is shared by all cases, so the numbers within one case can have gaps.
    record["recNum"] = nextRecNum_++;
    record["createTime"] = NowIso();
    record["process"] = Number(call.body, "process");
    Json::Value plans(Json::arrayValue);
    for (const auto& plan : call.body["cmSchemeListVoList"]) {
      Json::Value show(Json::objectValue);
      show["seqNum"] = Number(plan, "seqNum");
      show["schemeName"] = Text(plan, "schemeName");
      show["description"] = Text(plan, "message");
      // A new plan starts at 0 and gets no isPass, which historyTpList later reports as -1.
      show["status"] = 0;
      show["updateTime"] = NowIso();
      Json::Value files(Json::arrayValue);
      for (const auto& file : plan["cmSchemeFileVoList"]) {
        // Only type and name are kept for display; the file's URL served for the check above and
        // is not stored in the record.
        Json::Value entry(Json::objectValue);
        entry["fileType"] = Number(file, "fileType");
        entry["fileName"] = Text(file, "fileName");
        files.append(entry);
      }
      show["cmSchemeInfoFileVoList"] = files;
      plans.append(show);
    }
    record["cmSchemeInfoShowVoList"] = plans;
    (*item)["schemes"].append(record);
    const int st = Status(*item);
    // A plan sent from design or after a rejection (21, 25, 28) puts the case at 20, so all audits
    // run again: 20, 24, 27, 30. In other statuses the record is added and the status stays.
    if (st == 15 || st == 18 || st == 21 || st == 25 || st == 28) (*item)["caseStatus"] = 20;
    Reply(call, 0, "success");
    return true;
  }
  if (m == "GET" && (MatchPath(s, "case/schemeInfo/getSchemeInfoByCaseId", 1, &args) ||
                     MatchPath(s, "case/schemeInfo/historyTpList", 1, &args))) {
    Json::Value* item = store_.FindCase(args[0]);
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    if (MatchPath(s, "case/schemeInfo/getSchemeInfoByCaseId", 1)) {
      // A case without plans has no array here, and the client then gets an empty list in place of
      // null.
      Json::Value records = (*item)["schemes"];
      Reply(call, 0, "success", records.isArray() ? records : Json::Value(Json::arrayValue));
      return true;
    }
    // One flat entry per plan, across all records: two records with 2 and 1 plans give 3 entries.
    // recNum is repeated in each, so that a verdict can name the plan by recNum and seqNum.
    Json::Value list(Json::arrayValue);
    for (const auto& record : (*item)["schemes"])
      for (const auto& plan : record["cmSchemeInfoShowVoList"]) {
        Json::Value brief(Json::objectValue);
        brief["schemeName"] = Text(plan, "schemeName");
        brief["recNum"] = Number(record, "recNum");
        brief["seqNum"] = Number(plan, "seqNum");
        // A plan not judged yet has no verdict (0 would read as failed).
        brief["approveStatus"] = plan["isPass"].isInt() ? plan["isPass"].asInt() : -1;
        brief["caseCategories"] = Number(*item, "caseCategories");
        list.append(brief);
      }
    Reply(call, 0, "success", list);
    return true;
  }
  if (m == "GET" && MatchPath(s, "case/client/caseAuditProcess", 1, &args)) {
    // The list is the same for every case; the id is only checked for existence.
    if (!store_.FindCase(args[0])) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    // A copy, so that changing the names for English below leaves the store's own list untouched.
    Json::Value list = store_.Server()["auditProcess"];
    if (!list.isArray()) {
      // Without a configured list the two audits are given in the order the statuses require, the
      // expert's at 24 before the doctor's at 27.
      list = Json::Value(Json::arrayValue);
      Json::Value expert(Json::objectValue);
      expert["seqNum"] = 1;
      expert["auditProcess"] = "专家审核";
      expert["auditProcessEn"] = "expert audit";
      Json::Value doctor(Json::objectValue);
      doctor["seqNum"] = 2;
      doctor["auditProcess"] = "医生审核";
      doctor["auditProcessEn"] = "doctor audit";
      list.append(expert);
      list.append(doctor);
    }
    // Asked in English, the shown name is the English one.
    if (call.req.get_param_value("lang") == "en")
      for (Json::Value& entry : list)
        if (entry["auditProcessEn"].isString() && !entry["auditProcessEn"].asString().empty())
          entry["auditProcess"] = entry["auditProcessEn"];
    Reply(call, 0, "success", list);
    return true;
  }
  return false;
}

// Works like HandleSchemes: false means that no endpoint matched and no reply was made. The file
// records live in the case's "files" array, which saveCaseFiles fills and getPcFiles reads.
bool CaseServer::HandleFiles(Call& call) {
  const auto& s = call.segments;
  const std::string& m = call.method;
  std::vector<std::string> args;
  if (!MatchPath(s, "case", -1) || call.userId < 0) return false;

  if (m == "GET" && MatchPath(s, "case/client/getPcFiles", 1, &args)) {
    Json::Value* item = store_.FindCase(args[0]);
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    Json::Value list(Json::arrayValue);
    for (const auto& file : (*item)["files"]) {
      Json::Value entry(Json::objectValue);
      entry["fileName"] = Text(file, "fileName");
      // The object key as the client saved it: the storage key behind a "/".
      entry["fileUrl"] = "/" + Text(file, "key");
      entry["updateTime"] = Text(file, "updateTime");
      entry["fileKeyId"] = Number(file, "fileKeyId");
      entry["fileUrlQiNiu"] = ObjectUrl(Text(file, "key"));
      // The size bounds the client's download of the object.
      const long long size = store_.ObjectSize(Text(file, "key"));
      // saveCaseFiles records a file without asking for its object, so the size can be -1 here.
      // The field is then left out, and the client never sees a negative size.
      if (size >= 0) entry["fileSize"] = static_cast<Json::Int64>(size);
      list.append(entry);
    }
    Reply(call, 0, "success", list);
    return true;
  }
  if (m == "POST" && MatchPath(s, "case/client/saveCaseFiles", 0)) {
    Json::Value* item = store_.FindCase(Text(call.body, "caseId"));
    if (!item) {
      Reply(call, 200002, "case does not exist, please re-enter");
      return true;
    }
    // The array test also covers a body without this field, so the loop below has at least one
    // entry to work on.
    const Json::Value& added = call.body["cmFileInfoAddVoList"];
    if (!added.isArray() || added.empty()) {
      Reply(call, 10023, "request data is empty");
      return true;
    }
    for (const auto& file : added) {
      Json::Value record(Json::objectValue);
      record["fileName"] = Text(file, "fileName");
      record["fileKeyId"] = Number(file, "fileKeyId");
      // The object key of an upload has no leading "/".
      std::string key = Text(file, "fileUrl");
      // Turns the client's "/C12/a.stl" into the storage key "C12/a.stl"; getPcFiles puts the "/"
      // back in fileUrl.
      if (!key.empty() && key[0] == '/') key.erase(0, 1);
      record["key"] = key;
      // Taken from the request and not from the single file, so all files saved in one call carry
      // the same time.
      record["updateTime"] = Text(call.body, "updateTime");
      Json::Value& files = (*item)["files"];
      if (!files.isArray()) files = Json::Value(Json::arrayValue);
      // The same fileKeyId and fileName mean the same file, whose record is replaced in its place.
      // This holds within one request as well: of two equal entries the last one stays.
      bool replaced = false;
      for (auto& existing : files)
        if (Number(existing, "fileKeyId") == Number(record, "fileKeyId") &&
            Text(existing, "fileName") == Text(record, "fileName")) {
          existing = record;
          replaced = true;
        }
      if (!replaced) files.append(record);
    }
    Reply(call, 0, "success");
    return true;
  }
  if (m == "GET" && MatchPath(s, "case/fileInfo/qiNiuToken", 0)) {
    UploadGrant grant;
    // "key" asks for a token for one object, "keyPrefix" for all objects below a prefix. When both
    // are given, "key" wins and the other is ignored.
    if (call.req.has_param("key")) {
      grant.scope = call.req.get_param_value("key");
      grant.bound = ValidObjectKey(grant.scope);
    } else if (call.req.has_param("keyPrefix")) {
      grant.scope = call.req.get_param_value("keyPrefix");
      grant.prefix = true;
      grant.bound = ValidObjectKey(grant.scope, true);
    }
    if (!grant.scope.empty() && !grant.bound) {
      Reply(call, 118, "illegal parameter");
      return true;
    }
    // The steady clock keeps a change of the system time from lengthening or shortening a grant.
    grant.expires = std::chrono::steady_clock::now() + std::chrono::seconds(options_.uploadTokenTtlSeconds);
    // Expired grants go when new ones are made, so the map stays small.
    const auto now = std::chrono::steady_clock::now();
    // erase returns the next valid iterator; advancing the erased one would be undefined
    // behaviour.
    for (auto it = uploadTokens_.begin(); it != uploadTokens_.end();)
      it = now > it->second.expires ? uploadTokens_.erase(it) : std::next(it);
    // 20 random bytes give 40 hex digits. RandomHex throws when the random source fails, and as
    // that happens before the insertion, no grant is stored.
    const std::string token = RandomHex(20);
    uploadTokens_[token] = grant;
    Reply(call, 0, "success", token);
    return true;
  }
  return false;
}

}  // namespace caseserver

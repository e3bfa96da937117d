/*
 * Turns uploaded tooth archives into JSON answers about each tooth's extreme points and the arch
 * order. Handle picks the operation from the fourth path segment, passes the case number on, and
 * reports both a reply body and its code. Add parses an archive and stores the teeth in cases_,
 * from which the const operations later read. mutex_ guards cases_, and Find takes no lock itself,
 * so its callers hold the lock for as long as they use the returned pointer.
 */
#include "AlignService.h"

#include <httplib.h>
#include <json/json.h>

#include "JsonUtil.h"

namespace caseserver {

namespace {

// Codes of the service's refusals.
constexpr int kCodeBadRequest = 1;
constexpr int kCodeUnknownCase = 2;
constexpr int kCodeBadArchive = 3;

// Lists the eight teeth of one quadrant by two-digit number, the quadrant first. With down set the
// count runs backwards: quadrant 1 gives 9 - 1 = 8, so 18, and ends at 11; without it, quadrant 2
// gives 21 to 28.
std::vector<int> Quadrant(int quadrant, bool down) {
  std::vector<int> teeth;
  for (int i = 1; i <= 8; ++i) teeth.push_back(quadrant * 10 + (down ? 9 - i : i));
  return teeth;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Tooth order of the case's frame list: 18 to 11, 21 to 28, 38 to 31, 41 to 48.
const std::vector<int>& ToothOrder() {
  static const std::vector<int> order =
      Join(Join(Quadrant(1, true), Quadrant(2, false)), Join(Quadrant(3, true), Quadrant(4, false)));
  return order;
}

std::string Refusal(int code, const std::string& msg) {
  Json::Value reply(Json::objectValue);
  reply["code"] = code;
  reply["msg"] = msg;
  return WriteJson(reply);
}

std::string Success(const Json::Value& data) {
  Json::Value reply(Json::objectValue);
  reply["code"] = 0;
  reply["data"] = data;
  return WriteJson(reply);
}

// The vertex with the largest projection on `direction`; the first one on a tie.
const std::array<float, 3>& Farthest(const AlignTooth& tooth, const std::array<double, 3>& direction) {
  // Needs a tooth with at least one vertex. The returned reference points into tooth.vertices and
  // lives no longer than that tooth.
  size_t best = 0;
  double bestValue = 0.0;
  for (size_t i = 0; i < tooth.vertices.size(); ++i) {
    const auto& v = tooth.vertices[i];
    const double value = v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2];
    // The first vertex is taken whatever its value, because projections may all be negative. With
    // -5 and then -3, a start value of 0 would keep the first vertex, while this picks the second.
    if (i == 0 || value > bestValue) {
      best = i;
      bestValue = value;
    }
  }
  return tooth.vertices[best];
}

// Weights the tooth's two axes into one direction, so 1, -1 means md minus fl. The direction is
// not normalised, as its length does not change which vertex projects farthest. The result is one
// flat array: x, y, z, name.
Json::Value Point(const AlignTooth& tooth, double md, double fl, const char* name) {
  std::array<double, 3> direction;
  for (int i = 0; i < 3; ++i) direction[i] = md * tooth.md[i] + fl * tooth.fl[i];
  const auto& v = Farthest(tooth, direction);
  Json::Value point(Json::arrayValue);
  for (float c : v) point.append(static_cast<double>(c));
  point.append(name);
  return point;
}

Json::Value Origins(const AlignCase& teeth, const std::vector<int>& order) {
  Json::Value points(Json::arrayValue);
  for (int fdi : order) {
    const auto tooth = teeth.find(fdi);
    // A tooth absent from the upload leaves no gap or placeholder, so a client can rely on the
    // order of the points but not on their index.
    if (tooth == teeth.end()) continue;
    Json::Value point(Json::objectValue);
    point["x"] = tooth->second.occ[0];
    point["y"] = tooth->second.occ[1];
    point["z"] = tooth->second.occ[2];
    points.append(point);
  }
  return points;
}

std::string CaseNoOf(const Json::Value& body) {
  // isObject comes first because JsonCpp fails when an array or a string is indexed by name. The
  // empty string returned otherwise matches no case in Find.
  return body.isObject() && body["caseNo"].isString() ? body["caseNo"].asString() : std::string();
}

}  // namespace

bool AlignService::Serves(const std::vector<std::string>& segments) {
  return segments.size() == 4 && segments[0] == "api" && segments[1] == "v1" && segments[2] == "align";
}

bool AlignService::IsUpload(const std::string& method, const std::vector<std::string>& segments) {
  return method == "POST" && Serves(segments) && segments[3] == "add";
}

int AlignService::Handle(const std::string& method, const std::vector<std::string>& segments,
                         const httplib::Request& req, httplib::Response& res) {
  // Stays at this value on the paths that never reach an operation, so the returned code agrees
  // with the refusal written there.
  int code = kCodeBadRequest;
  std::string body;
  // Serves must have accepted the segments before this call, as it is what guarantees a fourth
  // one.
  const std::string& operation = segments[3];
  if (method != "POST") {
    res.status = 405;
    body = Refusal(kCodeBadRequest, "POST only");
  } else if (operation == "add") {
    const std::string caseNo = req.has_file("caseNo") ? req.get_file_value("caseNo").content : std::string();
    const std::string archive = req.has_file("file") ? req.get_file_value("file").content : std::string();
    body = req.has_file("file") ? Add(caseNo, archive, &code) : Refusal(kCodeBadRequest, "no file part");
  } else {
    Json::Value request;
    // The parse result is not looked at: a body without a usable case number ends as an empty
    // number, which the operations answer as an unknown case.
    ParseJson(req.body, request);
    const std::string caseNo = CaseNoOf(request);
    if (operation == "keypoint")
      body = KeyPoints(caseNo, &code);
    else if (operation == "curve")
      body = Curve(caseNo, &code);
    else if (operation == "automaticsort")
      body = AutomaticSort(caseNo, &code);
    else {
      res.status = 404;
      body = Refusal(kCodeBadRequest, "no such operation");
    }
  }
  res.set_content(body, "application/json;charset=UTF-8");
  return code;
}

std::string AlignService::Add(const std::string& caseNo, const std::string& archive, int* code) {
  AlignCase teeth;
  std::string error;
  // Parsed before the lock is taken, so a large archive does not hold up other requests. A refusal
  // returns here and leaves an earlier upload of the case in place.
  if (!ReadAlignArchive(archive, caseNo, &teeth, &error)) {
    *code = kCodeBadArchive;
    return Refusal(*code, "archive refused: " + error);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  cases_[caseNo] = std::move(teeth);
  *code = 0;
  return Success(Json::Value(Json::objectValue));
}

std::string AlignService::KeyPoints(const std::string& caseNo, int* code) const {
  // Held until the reply is built, because teeth points into cases_ and a new upload of the same
  // case would replace what it points to.
  std::lock_guard<std::mutex> lock(mutex_);
  const AlignCase* teeth = Find(caseNo);
  if (!teeth) {
    *code = kCodeUnknownCase;
    return Refusal(*code, "case not uploaded");
  }
  Json::Value data(Json::arrayValue);
  for (int fdi : ToothOrder()) {
    const auto found = teeth->find(fdi);
    if (found == teeth->end()) continue;
    const AlignTooth& tooth = found->second;
    Json::Value points(Json::arrayValue);
    points.append(Point(tooth, 1, 0, "Mesio"));
    points.append(Point(tooth, -1, 0, "Distant"));
    points.append(Point(tooth, 0, 1, "Lip"));
    points.append(Point(tooth, 0, -1, "Tongue"));
    points.append(Point(tooth, 1, 1, "MesioLip"));
    points.append(Point(tooth, 1, -1, "MesioTongue"));
    points.append(Point(tooth, -1, 1, "DistantLip"));
    points.append(Point(tooth, -1, -1, "DistantTongue"));
    Json::Value entry(Json::objectValue);
    entry["toothId"] = std::to_string(fdi);
    entry["points"] = points;
    data.append(entry);
  }
  *code = 0;
  return Success(data);
}

std::string AlignService::Curve(const std::string& caseNo, int* code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const AlignCase* teeth = Find(caseNo);
  if (!teeth) {
    *code = kCodeUnknownCase;
    return Refusal(*code, "case not uploaded");
  }
  Json::Value data(Json::objectValue);
  data["upper"] = Origins(*teeth, Join(Quadrant(1, true), Quadrant(2, false)));
  // Quadrant 4 comes first here, giving 48 to 41 and then 31 to 38, so the lower arch runs from
  // the same side as the upper one. ToothOrder lists the lower teeth from the other side.
  data["lower"] = Origins(*teeth, Join(Quadrant(4, true), Quadrant(3, false)));
  *code = 0;
  return Success(data);
}

std::string AlignService::AutomaticSort(const std::string& caseNo, int* code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Find(caseNo)) {
    *code = kCodeUnknownCase;
    return Refusal(*code, "case not uploaded");
  }
  *code = 0;
  return Success(Json::Value(Json::objectValue));
}

const AlignCase* AlignService::Find(const std::string& caseNo) const {
  const auto it = cases_.find(caseNo);
  // An empty number finds nothing, even if an entry is stored under it.
  return caseNo.empty() || it == cases_.end() ? nullptr : &it->second;
}

}  // namespace caseserver

/*
 * Turns text into jsoncpp values and back, and hides secrets in what is logged. RedactedBody
 * chains the pieces: it parses a body, replaces the secret members on a copy and writes that copy
 * as compact text. Text and Number read one member and fall back when the object or member has the
 * wrong type, so callers need no checks of their own.
 */
#include "JsonUtil.h"

#include <cmath>
#include <memory>
#include <set>

namespace caseserver {

bool ParseJson(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  out = Json::Value();
  if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) {
    // A failed parse may have filled part of the value; this drops it.
    out = Json::Value();
    return false;
  }
  return true;
}

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

std::string Envelope(int code, const std::string& msg, const Json::Value& data) {
  Json::Value reply(Json::objectValue);
  reply["code"] = code;
  reply["msg"] = msg;
  reply["data"] = data;
  return WriteJson(reply);
}

bool IsSecretName(const std::string& name) {
  static const std::set<std::string> kSecret = {
      "token",      "password", "passWord",    "newPassword",    "rePassword",   "oldPassword",  "checkCode",
      "loginToken", "upToken",  "uploadToken", "passwordSha256", "passwordSalt", "Authorization"};
  return kSecret.count(name) > 0;
}

Json::Value Redacted(const Json::Value& value) {
  if (value.isObject()) {
    Json::Value out(Json::objectValue);
    // The name is tested before the value, so a secret member holding an object or array is
    // replaced whole.
    for (const auto& name : value.getMemberNames())
      out[name] = IsSecretName(name) ? Json::Value("***") : Redacted(value[name]);
    return out;
  }
  if (value.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const auto& element : value) out.append(Redacted(element));
    return out;
  }
  return value;
}

std::string RedactedBody(const std::string& body) {
  if (body.empty()) return std::string();
  Json::Value parsed;
  // A bare scalar has no member name to judge it by, so the body "abc" with its quotes logs as <5
  // bytes>.
  if (!ParseJson(body, parsed) || !(parsed.isObject() || parsed.isArray()))
    return "<" + std::to_string(body.size()) + " bytes>";
  return WriteJson(Redacted(parsed));
}

std::string Text(const Json::Value& object, const char* key) {
  if (!object.isObject()) return std::string();
  const Json::Value& value = object[key];
  return value.isString() ? value.asString() : std::string();
}

int Number(const Json::Value& object, const char* key, int fallback) {
  if (!object.isObject()) return fallback;
  const Json::Value& value = object[key];
  if (value.isInt()) return value.asInt();
  // Fractions are truncated; a number no int can hold is no value at all
  // (casting it would be undefined).
  if (value.isDouble()) {
    const double number = value.asDouble();
    // The bounds are open because the cast truncates toward zero: 2147483647.9 still fits, as
    // 2147483647.
    if (std::isfinite(number) && number > -2147483649.0 && number < 2147483648.0) return static_cast<int>(number);
  }
  return fallback;
}

}  // namespace caseserver

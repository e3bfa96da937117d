#pragma once

#include <json/json.h>

#include <string>

// Small jsoncpp helpers of the case server.
namespace caseserver {

// Parses `text`; false (and `out` null) when it is not JSON.
bool ParseJson(const std::string& text, Json::Value& out);
// Compact text of `value`.
std::string WriteJson(const Json::Value& value);
// The reply envelope {"code":code,"msg":msg,"data":data}.
std::string Envelope(int code, const std::string& msg, const Json::Value& data = Json::Value());

// True for the member, parameter and field names whose values never reach a
// log (passwords, check codes, tokens, signatures).
bool IsSecretName(const std::string& name);
// A copy of `value` whose password, check-code and token members read "***";
// what the server logs goes through this.
Json::Value Redacted(const Json::Value& value);
// A body for a log line: redacted JSON, or its size when it is not JSON.
std::string RedactedBody(const std::string& body);

std::string Text(const Json::Value& object, const char* key);
// An int member (fractions truncated); `fallback` when it is missing, no
// number, or out of the int range.
int Number(const Json::Value& object, const char* key, int fallback = 0);

}  // namespace caseserver

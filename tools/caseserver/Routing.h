#pragma once

#include <string>
#include <vector>

namespace caseserver {

// The segments of a request path, each percent-decoded ("a%2Fb" stays one
// segment "a/b"); empty segments are dropped.
std::vector<std::string> SplitPath(const std::string& path);

// True when `segments` are those of `endpoint` followed by exactly `extra`
// more (any number when extra is -1); the extra ones go to `args`.
bool MatchPath(const std::vector<std::string>& segments, const std::string& endpoint, int extra,
               std::vector<std::string>* args = nullptr);

// An object key the store takes: 1 to 1024 bytes, no leading "/", no empty,
// "." or ".." segment, no backslash or control character. With
// `prefix`, a trailing "/" is allowed.
bool ValidObjectKey(const std::string& key, bool prefix = false);

// Percent-encodes everything but unreserved characters.
std::string EncodeSegment(const std::string& text);

// The current time as "yyyy-MM-ddTHH:mm:ssZ".
std::string NowIso();

}  // namespace caseserver

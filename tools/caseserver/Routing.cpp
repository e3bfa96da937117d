/*
 * Cuts request paths into decoded segments and matches them against endpoints, checks object keys,
 * and encodes text and times for replies. MatchPath passes the endpoint through SplitPath too, so
 * slashes around either side make no difference. The functions keep no state between calls.
 */
#include "Routing.h"

#include <httplib.h>

#include <cctype>
#include <ctime>

namespace caseserver {

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Cutting comes before decoding, so an encoded slash cannot start a new segment; false keeps
    // "+" as a plus sign.
    if (end > start) parts.push_back(httplib::detail::decode_url(path.substr(start, end - start), false));
    start = end + 1;
  }
  return parts;
}

bool MatchPath(const std::vector<std::string>& segments, const std::string& endpoint, int extra,
               std::vector<std::string>* args) {
  const std::vector<std::string> head = SplitPath(endpoint);
  if (segments.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (segments[i] != head[i]) return false;
  const size_t rest = segments.size() - head.size();
  // Four segments against a three-segment endpoint leave rest = 1, which matches extra 1 or -1 but
  // not 0.
  if (extra >= 0 && rest != static_cast<size_t>(extra)) return false;
  if (args) args->assign(segments.begin() + head.size(), segments.end());
  return true;
}

bool ValidObjectKey(const std::string& key, bool prefix) {
  if (key.empty() || key.size() > 1024 || key[0] == '/') return false;
  // Unsigned, so UTF-8 bytes above 0x7f do not turn negative and count as control characters.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  std::string body = key;
  if (prefix && body.back() == '/') body.pop_back();
  size_t start = 0;
  // With <=, the empty piece after a final "/" is seen too: "a/" fails without prefix, and "a//"
  // fails even with it.
  while (start <= body.size()) {
    size_t end = body.find('/', start);
    if (end == std::string::npos) end = body.size();
    const std::string segment = body.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string EncodeSegment(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: a slash is 0x2F and becomes %2F.
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string NowIso() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace caseserver

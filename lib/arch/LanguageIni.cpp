#include "arch/LanguageIni.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

int ParseLanguageIni(const std::string& text) {
  static const std::string key = "language";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    // Blanks between the key and '=' do not match; blanks after it do.
    if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != '=') continue;
    std::istringstream value(line.substr(key.size() + 1));
    // Extraction leaves 0 for a text without a number and the limit for one out of range.
    int result = 0;
    value >> result;
    return result;
  }
  return -1;
}

int ReadLanguageIni(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    std::cerr << "Failed to open file: " << path << std::endl;
    return -1;
  }
  // The file is a handful of lines; anything past 64 KiB is not ours.
  std::string text(64 * 1024, '\0');
  file.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  return ParseLanguageIni(text);
}

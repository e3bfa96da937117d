/*
 * Two constant tables, each built by a lambda on the first call of its function and handed out by
 * reference from then on.
 */
#include "core/LibraryTables.h"

const std::map<int, std::string>& AttachmentTypeCodes() {
  static const std::map<int, std::string> table = [] {
    std::map<int, std::string> codes;
    int kind = 0;
    for (char family = 'a'; family <= 'h'; ++family) {
      const int variants = family == 'h' ? 3 : 4;
      for (int v = 1; v <= variants; ++v) codes[kind++] = std::string(1, family) + std::to_string(v);
    }
    return codes;
  }();
  return table;
}

const std::map<ToothID, std::string>& ToothQuadrantWords() {
  static const std::map<ToothID, std::string> table = [] {
    static const char* const kWords[] = {"ONE", "TWO", "THREE", "FOUR"};
    std::map<ToothID, std::string> words{{0, "N"}};
    // Eight ids share a word: id 8 gives (8 - 1) / 8 = 0, ONE; id 9 gives 1, TWO.
    for (ToothID id = 1; id <= 32; ++id) words[id] = kWords[(id - 1) / 8];
    return words;
  }();
  return table;
}

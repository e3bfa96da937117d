/*
 * Converts a table of plan names and plan file stems to JSON text and back, and keeps it in a
 * file. Load checks the size, joins the lines and hands the text to Parse; Save streams the result
 * of Serialize through a SafeFileWriter. File names are checked on the way in only, by Parse,
 * because they may later be joined into a path. No state is held between calls.
 */
#include "plan/PlanNameTable.h"

#include <filesystem>
#include <fstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/ConsoleLog.h"
#include "core/SafeFileWriter.h"

namespace {

// A table of a few dozen plans is a few kilobytes.
constexpr std::uintmax_t kMaxTableBytes = 4u << 20;
// These spellings are part of the file format: with corrected keys, the entries of tables already
// on disk would no longer be found.
constexpr const char* kRoot = "TreatmentNameToFileName";
constexpr const char* kName = "treatmnetName";
constexpr const char* kFileName = "treatmnetFileName";

// A missing member and one that is not a string both read as empty. The length is passed along so
// that a zero byte inside a name does not cut it short.
std::string StringMember(const rapidjson::Value& element, const char* key) {
  const auto member = element.FindMember(key);
  if (member == element.MemberEnd() || !member->value.IsString()) return {};
  return std::string(member->value.GetString(), member->value.GetStringLength());
}

}  // namespace

bool PlanNameTable::IsTableFileName(const std::string& fileName) {
  if (fileName.empty()) return true;
  static const std::string kPrefix = "treatmentplan";
  // The size test demands at least one character after the prefix: "treatmentplan12" passes,
  // "treatmentplan" alone and "treatmentplan1/x" do not.
  if (fileName.size() <= kPrefix.size() || fileName.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  for (std::size_t k = kPrefix.size(); k < fileName.size(); ++k)
    if (fileName[k] < '0' || fileName[k] > '9') return false;
  return true;
}

PlanNameTable::Table PlanNameTable::Parse(const std::string& text) {
  Table table;
  rapidjson::Document document;
  // Names are bytes of the local code page, not necessarily UTF-8.
  document.Parse(text.data(), text.size());
  if (document.HasParseError() || !document.IsObject()) return table;
  const auto root = document.FindMember(kRoot);
  if (root == document.MemberEnd() || !root->value.IsArray()) return table;
  for (const rapidjson::Value& element : root->value.GetArray()) {
    if (!element.IsObject()) {
      LOG_WARNING("plan name table: an element that is not an object is skipped");
      continue;
    }
    const std::string fileName = StringMember(element, kFileName);
    if (!IsTableFileName(fileName)) {
      LOG_WARNING("plan name table: an entry with a foreign file name is skipped");
      continue;
    }
    table[StringMember(element, kName)] = fileName;
  }
  return table;
}

std::string PlanNameTable::Serialize(const Table& table) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key(kRoot);
  writer.StartArray();
  for (const auto& [name, fileName] : table) {
    writer.StartObject();
    writer.Key(kName);
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key(kFileName);
    writer.String(fileName.data(), static_cast<rapidjson::SizeType>(fileName.size()));
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

PlanNameTable::Table PlanNameTable::Load(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // An unreadable size counts like an oversized file, so the whole text is never read into memory
  // unchecked.
  if (ec || size > kMaxTableBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text, line;
  // Line ends are dropped, as the table is one line when written.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line;
  }
  return Parse(text);
}

bool PlanNameTable::Save(const std::string& path, const Table& table) {
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return false;
  writer.Stream() << Serialize(table);
  return writer.Commit();
}

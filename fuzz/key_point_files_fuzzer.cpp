// The key-point files and replies through their reading rule: any bytes
// either fail to parse, leaving the document as it was, or give key-point
// entries and arch points within their bounds, whose store writes a text that
// parses again to the same store (the default parse flags are not exact in
// the last bits, so values compare within a relative 1e-14).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ai/KeyPointFiles.h"
#include "core/ToothID.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  rapidjson::Document document;
  document.Parse(R"({"uploadTeeth":true})");
  if (!keypoints::ParseJsonText(text, document)) {
    if (keypoints::WriteCompact(document) != R"({"uploadTeeth":true})") std::abort();
    return 0;
  }
  // The document itself, and its "data" and "keyPoints" members, as lists and arch values.
  const rapidjson::Value* values[3] = {&document, nullptr, nullptr};
  if (document.IsObject()) {
    const char* names[2] = {"data", "keyPoints"};
    for (int i = 0; i < 2; ++i) {
      auto member = document.FindMember(names[i]);
      if (member != document.MemberEnd()) values[i + 1] = &member->value;
    }
  }
  keypoints::KeyPointMap store;
  for (const rapidjson::Value* value : values) {
    if (!value) continue;
    for (bool integerIds : {true, false})
      for (const keypoints::ToothEntry& entry : keypoints::ReadKeyPointList(*value, integerIds)) {
        if (entry.points.size() > 8) std::abort();
        for (const auto& [type, point] : entry.points)
          if (type < 1 || type > 8 || !keypoints::KeyPointName(type)) std::abort();
        const ToothID id = FDIToToothID(entry.fdi);
        if (id == -1) continue;
        for (const auto& [type, point] : entry.points) store[id][type] = point;
      }
    const keypoints::ArchValue arch = keypoints::ReadArchValue(*value);
    if (value->IsObject() && arch.upper.size() + arch.lower.size() > size) std::abort();
  }
  // The store as written reads back to itself (NaN cannot come from JSON).
  rapidjson::Document written;
  written.SetObject();
  rapidjson::Value list;
  keypoints::BuildKeyPointList(store, list, written.GetAllocator());
  keypoints::ReplaceMember(written, "keyPoints", list);
  rapidjson::Document again;
  if (!keypoints::ParseJsonText(keypoints::WriteCompact(written), again)) std::abort();
  keypoints::KeyPointMap back;
  for (const auto& entry : keypoints::ReadKeyPointList(again["keyPoints"], true))
    for (const auto& [type, point] : entry.points) back[FDIToToothID(entry.fdi)][type] = point;
  for (const auto& [id, points] : store) {
    if (points.empty()) continue;
    if (back[id].size() != points.size()) std::abort();
    for (const auto& [type, point] : points)
      for (int c = 0; c < 3; ++c)
        if (std::fabs(back[id][type][c] - point[c]) > 1e-14 * std::fabs(point[c])) std::abort();
  }
  return 0;
}

#pragma once

// The files and file helpers the AI block's source files share (the helpers
// are defined in AIProcessFB.cpp).

#include <string>

namespace ai_process_files {

// The block's record of what it asked and got, in the work folder.
inline constexpr char kDataInfoFile[] = "record/AiDataInfo.json";

// The bytes whole through the safe writer; false when they are not on disk.
bool WriteBytes(const std::string& path, const std::string& bytes);
// The folder and its parents; an existing one is left as it is.
void MakeFolder(const std::string& path);

}  // namespace ai_process_files

/*
 * Loads a folder of shape files into meshes and looks them up by index or name. LoadFromFolder
 * fills m_shapes and m_names under the same key, the file's listing position, so the two maps stay
 * in step and an unreadable file leaves a gap in both. Each load starts with Clear, which ends the
 * life of indices and pointers handed out before.
 */
#include "attachment/AttatchmentList.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <vtkPolyData.h>

#include "core/ConsoleLog.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "korvel/CPolydataMethods.h"
#include "platform/PlatformPaths.h"
#include "prepare/WriterBytes.h"

AttatchmentList::~AttatchmentList() { Clear(); }

// Delete gives up the one reference taken by New in LoadFromFolder. A bare pointer obtained from
// GetShapeByIndex must not be used after this unless its holder registered a reference of its own.
void AttatchmentList::Clear() {
  for (auto& entry : m_shapes)
    if (entry.second) entry.second->Delete();
  m_shapes.clear();
  m_names.clear();
  m_fileCount = 0;
}

namespace {

// The STL copy of a shape in the per-user cache; a failure only costs the copy.
void WriteCacheCopy(const std::string& base, vtkPolyData* mesh) {
  const std::string folder = molvra::platform::CacheFolder() + "attachments/";
  if (!molvra::platform::CreateFolders(folder)) {
    LOG_WARNING("no cache folder for the shape copies: ", folder);
    return;
  }
  const std::optional<std::string> bytes = StlBytesOf(mesh);
  SafeFileWriter writer(folder + base + ".stl");
  if (!bytes || !writer.IsOpen()) {
    LOG_WARNING("could not write the copy of shape ", base);
    return;
  }
  writer.Stream().write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (!writer.Commit()) LOG_WARNING("could not write the copy of shape ", base);
}

}  // namespace

void AttatchmentList::LoadFromFolder(std::string folder) {
  Clear();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::vector<std::string> names;
  GetFilesInFolder(folder, "*.dat", names);
  // Counts the listed files, including those skipped below, so it can exceed the number of shapes.
  m_fileCount = static_cast<int>(names.size());
  for (int i = 0; i < m_fileCount; ++i) {
    std::ifstream in(std::filesystem::u8path(folder + names[i]), std::ios::binary);
    vtkSmartPointer<vtkPolyData> mesh = in ? CPolydataMethods::ReadpdFromFile(in, 0) : nullptr;
    if (!mesh) {
      LOG_WARNING("skipped the shape file that cannot be read: ", names[i]);
      continue;
    }
    vtkPolyData* shape = vtkPolyData::New();
    shape->DeepCopy(mesh);
    m_shapes[i] = shape;
    // Cuts the four characters of the extension: "a1.dat" becomes "a1". Names shorter than four
    // characters are kept whole, since the subtraction would wrap around.
    const std::string base = names[i].size() < 4 ? names[i] : names[i].substr(0, names[i].size() - 4);
    m_names[i] = base;
    WriteCacheCopy(base, mesh);
  }
}

// Walks the names in index order, so the lowest index wins if two are equal.
int AttatchmentList::FindIndexByName(const std::string& name) const {
  if (name.empty()) return -1;
  for (const auto& entry : m_names)
    if (entry.second == name) return entry.first;
  return -1;
}

vtkPolyData* AttatchmentList::GetShapeByIndex(int index) const {
  auto found = m_shapes.find(index);
  return found == m_shapes.end() ? nullptr : found->second;
}

std::string AttatchmentList::GetNameByIndex(int index) const {
  auto found = m_names.find(index);
  return found == m_names.end() ? std::string() : found->second;
}

// The case file "<case id>.rtd" and its reduced copy ".srtd".
#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <vtkPolyData.h>

#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/CaseFileFields.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/KeptReduction.h"
#include "core/MeshPathUtils.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "core/WorkerPool.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxTeethPerJaw = 16;
constexpr int kReservedABytes = 40 * 13;
constexpr int kReservedBBytes = 50 * 4;

struct ParsedTooth {
  ToothID id = kNoTooth;
  vtkSmartPointer<vtkPolyData> mesh;
  std::string frameBlock;  // the raw coordinate-system block, checked
  vtkSmartPointer<vtkPolyData> crown;
};

struct ParsedCase {
  bool present[2] = {false, false};
  vtkSmartPointer<vtkPolyData> jaw[2];
  std::vector<ParsedTooth> teeth;  // ascending id
};

// Entries of one jaw: position p holds ToothID p + 16 j; the run stops right
// after the entry that reaches the jaw's tooth count, or after position 16.
template <typename Visit>
bool ForEachToothEntry(int jaw, int count, Visit visit) {
  int found = 0;
  for (int p = 0; p <= 16; ++p) {
    int flagged = 0;
    if (!visit(p, p + 16 * jaw, flagged)) return false;
    found += flagged;
    if (found == count) break;
  }
  return true;
}

// A coordinate-system block is one reserved byte and 62 doubles (frames and
// transforms); a damaged one shows as a value no tooth can have.
constexpr int kFrameBlockValues = 62;
static_assert(CoordinateSystem::kBlockSize == 1 + 8 * kFrameBlockValues, "frame block layout");

bool FrameBlockIsPlausible(const std::string& block) {
  std::istringstream in(block);
  double values[kFrameBlockValues];
  return CBinaryStream::Skip(in, 1) && case_file::ReadPlausibleDoubles(in, values, kFrameBlockValues);
}

bool ReadCase(std::istream& in, ParsedCase& parsed) {
  // Files of other writers start with a 20-byte "version 64" field and a
  // 4-byte value, and store their meshes in layout 1.
  int layout = 0;
  char header[20] = {};
  if (CBinaryStream::ReadBytes(in, header, sizeof(header)) && std::strncmp(header, "version 64", sizeof(header)) == 0) {
    std::int32_t ignored = 0;
    if (!CBinaryStream::ReadInt32(in, ignored)) return false;
    layout = 1;
  } else {
    in.clear();
    in.seekg(0);
  }

  std::uint8_t present[2] = {0, 0};
  if (!CBinaryStream::ReadUInt8(in, present[0]) || !CBinaryStream::ReadUInt8(in, present[1])) return false;
  for (int j = 0; j < 2; ++j) {
    if (present[j] > 1) return false;
    parsed.present[j] = present[j] == 1;
  }
  for (int j = 0; j < 2; ++j) {
    if (!parsed.present[j]) continue;
    parsed.jaw[j] = CPolydataMethods::ReadpdFromFile(in, layout);
    if (!parsed.jaw[j]) return false;
  }

  std::int32_t counts[2] = {0, 0};
  if (!CBinaryStream::ReadInt32(in, counts[0]) || !CBinaryStream::ReadInt32(in, counts[1])) return false;
  for (int j = 0; j < 2; ++j)
    if (counts[j] < 0 || counts[j] > kMaxTeethPerJaw) return false;

  for (int j = 0; j < 2; ++j) {
    if (!parsed.present[j]) continue;
    const bool ok = ForEachToothEntry(j, counts[j], [&](int p, ToothID id, int& flagged) {
      std::uint8_t flag = 0;
      if (!CBinaryStream::ReadUInt8(in, flag) || flag > 1) return false;
      if (flag == 0) return true;
      if (p == 0) return false;  // position 0 never carries a tooth
      ParsedTooth tooth;
      tooth.id = id;
      tooth.mesh = CPolydataMethods::ReadpdFromFile(in, layout);
      if (!tooth.mesh) return false;
      tooth.frameBlock.resize(CoordinateSystem::kBlockSize);
      if (!CBinaryStream::ReadBytes(in, tooth.frameBlock.data(), CoordinateSystem::kBlockSize)) return false;
      if (!FrameBlockIsPlausible(tooth.frameBlock)) return false;
      std::istringstream check(tooth.frameBlock);
      CoordinateSystem scratch;
      if (!scratch.ReadFromFile(check)) return false;
      parsed.teeth.push_back(std::move(tooth));
      flagged = 1;
      return true;
    });
    if (!ok) return false;
  }

  if (!CBinaryStream::Skip(in, kReservedABytes) || !CBinaryStream::Skip(in, kReservedBBytes)) return false;

  // Crowns in ascending id order; the lower jaw's entries already are.
  std::sort(parsed.teeth.begin(), parsed.teeth.end(),
            [](const ParsedTooth& a, const ParsedTooth& b) { return a.id < b.id; });
  for (ParsedTooth& tooth : parsed.teeth) {
    tooth.crown = CPolydataMethods::ReadpdFromFile(in, layout);
    if (!tooth.crown) return false;
  }
  return true;
}

}  // namespace

bool MouthObject::LoadRtdFile(const std::string& workPath) {
  m_patientPath = workPath;
  m_caseFileBroken = false;

  // The case's own "<case id>.rtd" when it is there; otherwise the last listed
  // name containing ".rtd".
  const std::string folder = AnsiToUtf8(workPath);
  std::string caseFile;
  std::error_code ec;
  if (!m_caseId.empty() && fs::is_regular_file(fs::u8path(folder + m_caseId + ".rtd"), ec)) {
    caseFile = folder + m_caseId + ".rtd";
  } else {
    std::vector<std::string> names;
    GetFilesInFolder(folder, "*.*", names);
    for (const std::string& name : names)
      if (name.find(".rtd") != std::string::npos) caseFile = folder + name;
  }
  if (caseFile.empty()) return false;

  std::ifstream in(fs::u8path(caseFile), std::ios::binary);
  ParsedCase parsed;
  if (!in.is_open() || !ReadCase(in, parsed)) {
    m_caseFileBroken = true;
    LOG_ERR("the case file cannot be read, it is not loaded: ", caseFile);
    return false;
  }

  SetArchPresence(parsed.present[0], parsed.present[1]);
  std::vector<int> jaws;
  for (int j = 0; j < 2; ++j)
    if (parsed.present[j]) jaws.push_back(j);
  std::vector<std::pair<ToothObject*, const ParsedTooth*>> teeth;
  for (const ParsedTooth& entry : parsed.teeth) {
    ToothObject* tooth = CreateToothObject(entry.id);
    std::istringstream frame(entry.frameBlock);
    tooth->GetCoordinateSystem()->ReadFromFile(frame);
    teeth.emplace_back(tooth, &entry);
  }
  // Setting a jaw's or a tooth's meshes (normals, links, locators) touches
  // only that jaw's or tooth's own objects: the jaws and the teeth are set up
  // side by side, the jaws (the largest meshes) first.
  WorkerPool::Shared().ParallelFor(jaws.size() + teeth.size(), [&](std::size_t i) {
    if (i < jaws.size()) {
      GetArchObject(jaws[i])->SetArchPolyData(parsed.jaw[jaws[i]]);
      return;
    }
    const auto& [tooth, entry] = teeth[i - jaws.size()];
    tooth->SetToothPolyData(entry->mesh);
    tooth->SetCrownPolyData(entry->crown);
  });
  in.close();

  LoadAngleCalBowData();
  LoadTeethTypeData();
  LoadOcclusalPlaneData();
  LoadDentalArchData();
  LoadCmvCreateTeethBase();
  return true;
}

namespace {

// The reductions both case files write: those whose mesh changed in place
// since are started again, and those not made yet are made now, all at once
// (the files are written together, right after an edit too).
void ReadyReductions(MouthObject& mouth, const bool present[2]) {
  std::vector<std::pair<KeptReduction*, vtkPolyData*>> reductions;
  for (int j = 0; j < 2; ++j) {
    if (!present[j]) continue;
    ArchObject* arch = mouth.GetArchObject(j);
    for (KeptReduction* reduction : arch->RefreshReductions())
      reductions.emplace_back(reduction, arch->GetArchPolyData());
    for (const auto& entry : arch->GetToothObjects())
      reductions.emplace_back(entry.second->RefreshReduction(), entry.second->GetToothPolyData());
  }
  KeptReduction::Hurry(reductions);
}

// Tooth entries of one jaw as the case files store them.
void WriteToothEntries(std::ostream& out, ArchObject* arch, int jaw,
                       const std::function<void(ToothObject*)>& writeTooth) {
  ForEachToothEntry(jaw, arch->GetToothCount(), [&](int p, ToothID id, int& flagged) {
    ToothObject* tooth = p == 0 ? nullptr : arch->GetToothObject(id);
    CBinaryStream::WriteUInt8(out, tooth ? 1 : 0);
    if (tooth) {
      writeTooth(tooth);
      flagged = 1;
    }
    return true;
  });
}

// The case file keeps what it held; the log says which and why.
bool NotSaved(const std::string& path, const SafeFileWriter& writer) {
  LOG_ERR("the tooth meshes are not saved in ", path, ": ", writer.Error());
  return false;
}

// What both files hold after their first field: present bytes, jaw meshes,
// tooth counts and the tooth entries.
void WriteCaseBody(std::ostream& out, MouthObject& mouth, const bool present[2],
                   const std::function<vtkSmartPointer<vtkPolyData>(ArchObject*)>& jawMesh,
                   const std::function<void(ToothObject*)>& writeTooth) {
  CBinaryStream::WriteUInt8(out, present[0]);
  CBinaryStream::WriteUInt8(out, present[1]);
  for (int j = 0; j < 2; ++j)
    if (present[j]) CPolydataMethods::WritepdInToFile(out, jawMesh(mouth.GetArchObject(j)), 0);
  CBinaryStream::WriteInt32(out, mouth.GetArchObject(kUpperArch)->GetToothCount());
  CBinaryStream::WriteInt32(out, mouth.GetArchObject(kLowerArch)->GetToothCount());
  for (int j = 0; j < 2; ++j)
    if (present[j]) WriteToothEntries(out, mouth.GetArchObject(j), j, writeTooth);
}

}  // namespace

bool MouthObject::SaveRtdFile() {
  if (!HasCaseFolder("case file")) return false;
  const std::string path = PatientFile(m_caseId + ".rtd");
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return NotSaved(path, writer);
  std::ostream& out = writer.Stream();
  const bool present[2] = {GetUpperArchExist(), GetLowerArchExist()};
  ReadyReductions(*this, present);
  const auto jawMesh = [](ArchObject* arch) { return arch->GetCaseFileArchPolyData(); };
  WriteCaseBody(out, *this, present, jawMesh, [&out](ToothObject* tooth) {
    CPolydataMethods::WritepdInToFile(out, tooth->GetToothPolyData(), 0);
    tooth->GetCoordinateSystem()->WriteToFile(out);
  });
  for (int i = 0; i < 40; ++i) {
    CBinaryStream::WriteInt32(out, -1);
    CBinaryStream::WriteInt32(out, -1);
    CBinaryStream::WriteInt32(out, -1);
    CBinaryStream::WriteUInt8(out, 0);
  }
  for (int i = 0; i < 50; ++i) CBinaryStream::WriteInt32(out, -1);
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = GetToothObject(id)) CPolydataMethods::WritepdInToFile(out, tooth->GetCrownPolyData(), 0);
  return writer.Commit() || NotSaved(path, writer);
}

bool MouthObject::SaveSrtdFile() {
  if (!HasCaseFolder("reduced case file")) return false;
  const std::string path = PatientFile(m_caseId + ".srtd");
  SafeFileWriter writer(path);
  if (!writer.IsOpen()) return NotSaved(path, writer);
  const bool present[2] = {GetUpperArchExist(), GetLowerArchExist()};

  ReadyReductions(*this, present);

  std::ostream& out = writer.Stream();
  CBinaryStream::WriteInt32(out, 0);
  const auto jawMesh = [](ArchObject* arch) { return arch->GetReducedArchPolyData(); };
  WriteCaseBody(out, *this, present, jawMesh, [&out](ToothObject* tooth) {
    CPolydataMethods::WritepdInToFile(out, tooth->GetReducedToothPolyData(), 0);
  });
  return writer.Commit() || NotSaved(path, writer);
}

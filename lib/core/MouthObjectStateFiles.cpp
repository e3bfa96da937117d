// Tooth state files under "UserDataInfo/": tooth types, feature records and
// crown boundary lines. Every reader parses the whole file first and applies
// it only when it read completely, so a damaged file changes nothing.
#include <filesystem>
#include <fstream>

#include <vtkPolyData.h>

#include "core/ArchObject.h"
#include "core/CaseFileFields.h"
#include "core/ConsoleLog.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"

namespace fs = std::filesystem;

namespace {

const char kTypeFile[] = "UserDataInfo/TeethTypeData.dat";
const char kFeatureFile[] = "UserDataInfo/AngleCalBowData.dat";
const char kTeethBaseFile[] = "UserDataInfo/CmvCreateTeethBase.dat";
constexpr int kMaxTypeEntries = 32;

// The path has to be UTF-8, because u8path reads it so on every platform. Binary mode keeps
// Windows from altering bytes that look like line ends.
bool OpenForReading(const std::string& path, std::ifstream& in) {
  in.open(fs::u8path(path), std::ios::binary);
  return in.is_open();
}

using case_file::ReadVector;
using case_file::WriteVector;

// Feature-file index: upper ToothID t (1..16) is t, lower t (17..32) is t - 17.
ToothID UpperIndexTooth(int k) { return k; }
// Indices run from 0 to 16 for both jaws: lower 0 is tooth 17 and lower 15 is tooth 32, while
// upper 0 and lower 16 give 0 and 33, outside the range 1 to 32 that the other two savers loop
// over.
ToothID LowerIndexTooth(int k) { return k + 17; }

struct FeatureRecord {
  vtkSmartPointer<vtkPolyData> line;
  CVector3d points[3];
  CVector3d faPoint, faccDirection, edgeDirection, normal, planePosition;
  CVector3d edgeMiddle, edgeEnds[2];
};

// The stream has no field tags, so the order of reads is the format and must match
// WriteFeatureRecord. A missing line or a short vector fails the record; r may then be partly
// filled, and the caller drops it.
bool ReadFeatureRecord(std::istream& in, int version, FeatureRecord& r) {
  r.line = CPolydataMethods::ReadLinepdFromFile(in, 0);
  if (!r.line) return false;
  for (CVector3d& p : r.points)
    if (!ReadVector(in, p)) return false;
  // This slot is read to step over it; without that the normal and the values after it would shift
  // by one vector.
  CVector3d dropped;
  if (!ReadVector(in, r.faPoint) || !ReadVector(in, r.faccDirection) || !ReadVector(in, r.edgeDirection) ||
      !ReadVector(in, dropped) || !ReadVector(in, r.normal) || !ReadVector(in, r.planePosition))
    return false;
  // Version 3 adds these three vectors; asking for them in another version would eat into the next
  // tooth's record.
  if (version == 3)
    return ReadVector(in, r.edgeMiddle) && ReadVector(in, r.edgeEnds[0]) && ReadVector(in, r.edgeEnds[1]);
  return true;  // older files: edge middle and end points stay (0, 0, 0)
}

// Directions of lower teeth are brought to unit length in the record itself, while those of upper
// teeth reach the feature with the length they have in the file.
void ApplyFeatureRecord(ToothFeatureObject* feature, FeatureRecord& r, bool lower) {
  if (lower) {
    r.faccDirection.Unit();
    r.edgeDirection.Unit();
    r.normal.Unit();
  }
  feature->SetFeaturePolyData(r.line);
  feature->SetPoint(r.points);
  feature->SetFAPoint(r.faPoint);
  feature->SetToothFACCDirection(r.faccDirection);
  feature->SetToothEdgeDirection(r.edgeDirection);
  feature->SetThreePointsNormal(r.normal);
  feature->SetThreePointDefinePlanePosition(r.planePosition);
  feature->SetToothEdgeMiddlePoint(r.edgeMiddle);
  feature->SetEdgeLineTwoEndPoints(r.edgeEnds);
}

// The line and twelve vectors go out in the order ReadFeatureRecord takes them for version 3, so a
// change here must be made there too.
void WriteFeatureRecord(std::ostream& out, ToothFeatureObject* f) {
  CPolydataMethods::WriteLinepdInToFile(out, f->GetFeaturePolyData(), 0);
  for (int i = 0; i < 3; ++i) WriteVector(out, f->GetPoint(i));
  WriteVector(out, f->GetFAPoint());
  WriteVector(out, f->GetToothFACCDirection());
  WriteVector(out, f->GetToothEdgeDirection());
  WriteVector(out, f->GetFAPoint());
  WriteVector(out, f->GetToothEdgeDirection());
  WriteVector(out, f->GetFAPoint());
  WriteVector(out, f->GetToothEdgeMiddlePoint());
  WriteVector(out, f->GetEdgeLineTwoEndPoints()[0]);
  WriteVector(out, f->GetEdgeLineTwoEndPoints()[1]);
}

}  // namespace

// ---- tooth types ----

bool MouthObject::SaveTeethTypeData() {
  if (!EnsureUserDataFolder()) return false;
  SafeFileWriter writer(PatientFile(kTypeFile));
  if (!writer.IsOpen()) return false;
  // Collected first because the count goes ahead of the entries; a missing tooth is left out.
  std::vector<ToothObject*> teeth;
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = GetToothObject(id)) teeth.push_back(tooth);
  std::ostream& out = writer.Stream();
  CBinaryStream::WriteInt32(out, 0);
  CBinaryStream::WriteInt32(out, static_cast<std::int32_t>(teeth.size()));
  for (ToothObject* tooth : teeth) {
    CBinaryStream::WriteInt32(out, tooth->GetToothID());
    CBinaryStream::WriteInt32(out, tooth->GetToothType());
  }
  return writer.Commit();
}

bool MouthObject::LoadTeethTypeData() {
  std::ifstream in;
  if (!OpenForReading(PatientFile(kTypeFile), in)) return false;
  std::int32_t reserved = -1, count = -1;
  if (!CBinaryStream::ReadInt32(in, reserved) || !CBinaryStream::ReadInt32(in, count)) {
    LOG_ERR("tooth type file cut short; no type applied");
    return false;
  }
  // Checked before the vector is sized, as a negative count would turn into a huge size. An entry
  // is two int32 values, hence 8 bytes, so 32 entries take 256. A count of 0 passes and changes no
  // tooth.
  if (count < 0 || count > kMaxTypeEntries || !CBinaryStream::CountFits(in, count, 8)) {
    LOG_ERR("tooth type file damaged: ", count, " entries announced; no type applied");
    return false;
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> entries(count);
  for (auto& entry : entries) {
    if (!CBinaryStream::ReadInt32(in, entry.first) || !CBinaryStream::ReadInt32(in, entry.second)) {
      LOG_ERR("tooth type file cut short; no type applied");
      return false;
    }
    // 0 is an ordinary tooth; no code above the eruption-cap tooth exists.
    if (entry.second < 0 || entry.second > TOOTH_TYPE_SPROUT_HAT) {
      LOG_ERR("tooth type file damaged: type ", entry.second, "; no type applied");
      return false;
    }
  }
  // Entries apply in file order, so of two with the same ID the later wins. An ID without a tooth
  // object is skipped and does not fail the load.
  for (const auto& entry : entries)
    if (ToothObject* tooth = GetToothObject(entry.first)) tooth->SetToothType(entry.second);
  return true;
}

// ---- feature records ----

bool MouthObject::SaveAngleCalBowData() {
  if (!EnsureUserDataFolder()) return false;
  SafeFileWriter writer(PatientFile(kFeatureFile));
  if (!writer.IsOpen()) return false;
  // A tooth gets a record when its feature object exists and has a long axis. The flags are worked
  // out once and used for both header and records, so the two agree and the feature is known to
  // exist when its record is written.
  auto flagOf = [this](ToothID id) -> std::uint8_t {
    ToothFeatureObject* f = GetToothFeatureObject(id);
    return f && f->GetIsToothLongAxisExist() ? 1 : 0;
  };
  std::uint8_t upper[17], lower[17];
  for (int k = 0; k <= 16; ++k) {
    upper[k] = flagOf(UpperIndexTooth(k));
    lower[k] = flagOf(LowerIndexTooth(k));
  }
  std::ostream& out = writer.Stream();
  // The header has 20 records of 18 bytes, 360 in all, though tooth indices stop at 16.
  // LoadAngleCalBowData reads records 17 to 19 for their length and neither checks nor keeps their
  // flags.
  for (int k = 0; k < 20; ++k) {
    CBinaryStream::WriteInt32(out, 0);
    CBinaryStream::WriteInt32(out, 0);
    CBinaryStream::WriteUInt8(out, k <= 16 ? upper[k] : lower[k - 17]);
    CBinaryStream::WriteUInt8(out, k <= 16 ? lower[k] : 0);
    CBinaryStream::WriteInt32(out, -100);
    CBinaryStream::WriteInt32(out, -100);
  }
  CBinaryStream::WriteInt32(out, 3);
  for (int k = 0; k <= 16; ++k) {
    if (upper[k]) WriteFeatureRecord(out, GetToothFeatureObject(UpperIndexTooth(k)));
    if (lower[k]) WriteFeatureRecord(out, GetToothFeatureObject(LowerIndexTooth(k)));
  }
  return writer.Commit();
}

bool MouthObject::LoadAngleCalBowData() {
  std::ifstream in;
  if (!OpenForReading(PatientFile(kFeatureFile), in)) return false;
  struct Header {
    std::int32_t count[2] = {0, 0};
    std::uint8_t flag[2] = {0, 0};
  } header[17];
  // Declared outside the loop because its value from the 20th record decides below whether a
  // version number follows.
  std::int32_t last = 0;
  for (int k = 0; k < 20; ++k) {
    Header h;
    std::int32_t a = 0;
    if (!CBinaryStream::ReadInt32(in, h.count[0]) || !CBinaryStream::ReadInt32(in, h.count[1]) ||
        !CBinaryStream::ReadUInt8(in, h.flag[0]) || !CBinaryStream::ReadUInt8(in, h.flag[1]) ||
        !CBinaryStream::ReadInt32(in, a) || !CBinaryStream::ReadInt32(in, last)) {
      LOG_ERR("feature file cut short");
      return false;
    }
    if (k <= 16 && (h.flag[0] > 1 || h.flag[1] > 1)) {
      LOG_ERR("feature file damaged at header record ", k);
      return false;
    }
    if (k <= 16) header[k] = h;
  }
  std::int32_t version = 0;
  // Without the -100 mark no version is stored: the next bytes already belong to the first record,
  // so nothing is read and version stays 0.
  if (last == -100 && !CBinaryStream::ReadInt32(in, version)) {
    LOG_ERR("feature file cut short");
    return false;
  }
  // Records of teeth that do not exist are read too, so later ones stay aligned.
  std::map<ToothID, FeatureRecord> records;
  for (int k = 0; k <= 16; ++k) {
    for (int side = 0; side < 2; ++side) {
      if (header[k].flag[side] != 1) continue;
      FeatureRecord record;
      if (!ReadFeatureRecord(in, version, record)) {
        LOG_ERR("feature file damaged at record ", k);
        return false;
      }
      records[side == 0 ? UpperIndexTooth(k) : LowerIndexTooth(k)] = record;
    }
  }
  // Reached only once the last record has parsed. Existing features without a record change too:
  // their long-axis flag is cleared and their point count becomes 0.
  for (int k = 0; k <= 16; ++k) {
    for (int side = 0; side < 2; ++side) {
      const ToothID id = side == 0 ? UpperIndexTooth(k) : LowerIndexTooth(k);
      ToothFeatureObject* feature = GetToothFeatureObject(id);
      if (!feature) continue;
      feature->SetPointCount(header[k].count[side]);
      feature->SetIsToothLongAxisExist(header[k].flag[side] != 0);
      auto it = records.find(id);
      if (it != records.end())
        ApplyFeatureRecord(feature, it->second, side == 1);
      else
        feature->SetPointCount(0);
    }
  }
  return true;
}

// ---- crown boundary lines ----

bool MouthObject::SaveCmvCreateTeethBase() {
  if (!HasCaseFolder("tooth base file")) return false;
  SafeFileWriter writer(PatientFile(kTeethBaseFile));
  if (!writer.IsOpen()) return false;
  auto flagOf = [this](ToothID id) -> std::uint8_t {
    ToothObject* tooth = GetToothObject(id);
    return tooth && tooth->GetBoundaryLinePolyData()->GetNumberOfPoints() > 0 ? 1 : 0;
  };
  std::uint8_t flags[33] = {};
  for (ToothID id = 1; id <= 32; ++id) flags[id] = flagOf(id);
  std::ostream& out = writer.Stream();
  // Pair j holds upper tooth j and lower tooth 16 + j, so pair 3 is teeth 3 and 19. The feature
  // file differs: there lower index 3 is tooth 20. Pairs 0 and 17 to 19 are zero filler.
  for (int j = 0; j < 20; ++j) {
    const bool used = j >= 1 && j <= 16;
    CBinaryStream::WriteUInt8(out, used ? flags[j] : 0);
    CBinaryStream::WriteUInt8(out, used ? flags[16 + j] : 0);
  }
  // The jaw map always holds both jaws.
  CBinaryStream::WriteUInt8(out, 1);
  CBinaryStream::WriteUInt8(out, 1);
  // These are 304 zeros of 4 bytes, 1216 bytes in all, which the loader passes with one skip of
  // 152 * 8. The six zero doubles and the direction after them are the nine doubles it checks and
  // drops.
  for (int i = 0; i < (50 + 100 + 2) * 2; ++i) CBinaryStream::WriteInt32(out, 0);
  for (int i = 0; i < 6; ++i) CBinaryStream::WriteDouble(out, 0.0);
  const double direction[3] = {0.0, 1.0, 0.0};
  CBinaryStream::WriteDoubles(out, direction, 3);
  vtkNew<vtkPolyData> empty;
  CPolydataMethods::WriteLinepdInToFile(out, empty, 0);
  CPolydataMethods::WriteLinepdInToFile(out, empty, 0);
  // Lines carry no tooth ID, so the reader matches them to teeth by the flags and the rising ID
  // order.
  for (ToothID id = 1; id <= 32; ++id)
    if (flags[id]) CPolydataMethods::WriteLinepdInToFile(out, GetToothObject(id)->GetBoundaryLinePolyData(), 0);
  return writer.Commit();
}

bool MouthObject::LoadCmvCreateTeethBase() {
  std::ifstream in;
  if (!OpenForReading(PatientFile(kTeethBaseFile), in)) return false;
  std::uint8_t flags[33] = {};
  // ok carries the first failure through the remaining steps: the && chains and loop conditions
  // stop further reads, and the single exit below reports it.
  bool ok = true;
  for (int j = 0; ok && j < 20; ++j) {
    std::uint8_t upper = 0, lower = 0;
    ok = CBinaryStream::ReadUInt8(in, upper) && CBinaryStream::ReadUInt8(in, lower) && upper <= 1 && lower <= 1;
    if (ok && j >= 1 && j <= 16) {
      flags[j] = upper;
      flags[16 + j] = lower;
    }
  }
  std::uint8_t present[2] = {0, 0};
  ok = ok && CBinaryStream::ReadUInt8(in, present[0]) && CBinaryStream::ReadUInt8(in, present[1]) && present[0] <= 1 &&
       present[1] <= 1;
  ok = ok && CBinaryStream::Skip(in, (50 + 100 + 2) * 8);
  double pointsAndDirection[9];  // not kept, but damage shows in them too
  ok = ok && case_file::ReadPlausibleDoubles(in, pointsAndDirection, 9);
  for (int j = 0; ok && j < 2; ++j)
    if (present[j]) ok = CPolydataMethods::ReadLinepdFromFile(in, 0) != nullptr;
  std::map<ToothID, vtkSmartPointer<vtkPolyData>> lines;
  for (ToothID id = 1; ok && id <= 32; ++id) {
    if (flags[id] != 1) continue;
    lines[id] = CPolydataMethods::ReadLinepdFromFile(in, 0);
    ok = lines[id] != nullptr;
  }
  if (!ok) {
    LOG_ERR("tooth-base file damaged; boundary lines not loaded");
    return false;
  }
  // Teeth whose flag is 0 keep the boundary line they have, unlike the feature load, which resets
  // teeth without a record.
  for (auto& entry : lines)
    if (ToothObject* tooth = GetToothObject(entry.first)) tooth->SetBoundaryLine(entry.second);
  return true;
}

// Positions of teeth and jaws, the mouth frame, and the dental-arch control
// points under "UserDataInfo/".
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkTransform.h>

#include "core/OcclusalPlaneData.h"
#include "core/ArchObject.h"
#include "core/CaseFileFields.h"
#include "core/CMToLocalXFM.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CTransformAssistant.h"

namespace fs = std::filesystem;

namespace {

const char kPositionFile[] = "UserDataInfo/EnvironmentStateBeforeClose.dat";
const char kMouthCoordinateFile[] = "UserDataInfo/MouthCoordinateInfo.dat";
const char kDentalArchFile[] = "UserDataInfo/DentalArchData.dat";
// The loader expects jaw matrices only when the stored number is above 4, so this value must stay
// above 4 while the save writes them.
constexpr std::int32_t kPositionVersion = 5;
// The stored arches have 5 or 7 control points; anything far above is damage.
constexpr std::int32_t kMaxArchPoints = 64;

using case_file::ReadVector;
using case_file::WriteVector;

// Matrices are stored row by row.
void WriteMatrix(std::ostream& out, vtkMatrix4x4* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) CBinaryStream::WriteDouble(out, m->GetElement(r, c));
}

// DeepCopy takes the 16 values row by row, the order WriteMatrix stores them in. On a failed read
// the matrix keeps what it held.
bool ReadMatrix(std::istream& in, vtkMatrix4x4* m) {
  double e[16];
  if (!case_file::ReadPlausibleDoubles(in, e, 16)) return false;
  m->DeepCopy(e);
  return true;
}

// Concatenate multiplies onto what the transform already holds, so it is reset to identity first;
// the transform object itself stays the same for whoever points to it.
void SetTransformToMatrix(vtkTransform* t, vtkMatrix4x4* m) {
  t->Identity();
  t->Concatenate(m);
  t->Update();
}

// One tooth's stored values, held back until the whole file has passed its checks. Each new record
// makes its own matrix, but copying a record would share it.
struct PositionRecord {
  bool present = false;
  vtkSmartPointer<vtkMatrix4x4> matrix = vtkSmartPointer<vtkMatrix4x4>::New();
  std::uint8_t pulledOut = 0;
  CVector3d origin, axis1, axis2, axis3, edge, root;
};

}  // namespace

// The fields carry no tags, so their order is the format: any change here needs the same change in
// LoadEnvironmentStateBeforeClose.
bool MouthObject::SaveEnvironmentStateBeforeClose() {
  if (!EnsureUserDataFolder()) return false;
  SafeFileWriter writer(PatientFile(kPositionFile));
  if (!writer.IsOpen()) return false;
  std::ostream& out = writer.Stream();
  CBinaryStream::WriteInt32(out, kPositionVersion);
  vtkTransform* upper = GetArchObject(kUpperArch)->GetArchTransform();
  vtkTransform* lower = GetArchObject(kLowerArch)->GetArchTransform();
  upper->Update();
  lower->Update();
  // The two jaw matrices are interleaved, upper element before lower. For k = 7 both writes take
  // row 1, column 3.
  for (int k = 0; k < 16; ++k) {
    CBinaryStream::WriteDouble(out, upper->GetMatrix()->GetElement(k / 4, k % 4));
    CBinaryStream::WriteDouble(out, lower->GetMatrix()->GetElement(k / 4, k % 4));
  }
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* tooth = GetToothObject(id);
    // A missing tooth still takes its one byte, because the loader knows a tooth only by its place
    // in this run.
    CBinaryStream::WriteUInt8(out, tooth ? 1 : 0);
    if (!tooth) continue;
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    WriteMatrix(out, frame->GetMatrix());
    CBinaryStream::WriteUInt8(out, tooth->GetIsPullOut() ? 1 : 0);
    WriteVector(out, frame->GetPoint(ROTATE_CENTER_ORIGIN));
    WriteVector(out, frame->GetAxis1());
    WriteVector(out, frame->GetAxis2());
    WriteVector(out, frame->GetAxis3());
    WriteVector(out, frame->GetPoint(ROTATE_CENTER_EDGE));
    WriteVector(out, frame->GetPoint(ROTATE_CENTER_ROOT));
  }
  const CaseParts& parts = CaseParts::Get();
  if (SproutHatObject* caps = m_data ? m_data->GetSproutHatObject() : nullptr) {
    parts.sproutHats.save(*caps, kUpperArch, out);
    parts.sproutHats.save(*caps, kLowerArch, out);
  } else {
    // Without a cap object a zero still stands for each jaw's block, since the loader steps over
    // two blocks in any case.
    CBinaryStream::WriteInt32(out, 0);
    CBinaryStream::WriteInt32(out, 0);
  }
  return writer.Commit();
}

// Works in two phases: everything is read into locals and checked, then applied, so a false return
// leaves teeth, jaws and both output flags untouched. The caller must therefore set the flags
// beforehand. True means the file was accepted, not that a tooth was restored.
bool MouthObject::LoadEnvironmentStateBeforeClose(bool& upperRestored, bool& lowerRestored) {
  std::ifstream in(fs::u8path(PatientFile(kPositionFile)), std::ios::binary);
  if (!in.is_open()) return false;

  std::int32_t version = 0;
  if (!CBinaryStream::ReadInt32(in, version)) {
    LOG_ERR("position file cut short");
    return false;
  }
  auto jawMatrix = [] {
    auto m = vtkSmartPointer<vtkMatrix4x4>::New();
    m->Identity();
    return m;
  };
  // Version 4 and below go straight from the version number to the teeth, so for them these
  // identities are what the jaws get.
  vtkSmartPointer<vtkMatrix4x4> jaws[2] = {jawMatrix(), jawMatrix()};
  if (version > 4) {
    for (int k = 0; k < 16; ++k) {
      double pair[2];
      if (!case_file::ReadPlausibleDoubles(in, pair, 2)) {
        LOG_ERR("position file damaged in its jaw matrices; positions not restored");
        return false;
      }
      jaws[0]->SetElement(k / 4, k % 4, pair[0]);
      jaws[1]->SetElement(k / 4, k % 4, pair[1]);
    }
  }
  // One slot more than the 32 teeth, so that a record's index is its tooth id; slot 0 stays empty.
  std::vector<PositionRecord> records(33);
  for (ToothID id = 1; id <= 32; ++id) {
    std::uint8_t flag = 0;
    PositionRecord& r = records[id];
    // Any flag other than 0 or 1 means the reading is out of step or the file is damaged.
    bool ok = CBinaryStream::ReadUInt8(in, flag) && flag <= 1;
    if (ok && flag == 1) {
      r.present = true;
      ok = ReadMatrix(in, r.matrix) && CBinaryStream::ReadUInt8(in, r.pulledOut) && ReadVector(in, r.origin) &&
           ReadVector(in, r.axis1) && ReadVector(in, r.axis2) && ReadVector(in, r.axis3) && ReadVector(in, r.edge) &&
           ReadVector(in, r.root);
    }
    if (!ok) {
      LOG_ERR("position file damaged at tooth ", id, "; positions not restored");
      return false;
    }
  }

  // The two cap blocks close the file; check them before anything is applied.
  const std::streampos caps = in.tellg();
  const CaseParts& parts = CaseParts::Get();
  // The blocks are stepped over even when there is no cap object to fill, so damage there also
  // stops the restore.
  if (!parts.sproutHats.skip(in, kUpperArch) || !parts.sproutHats.skip(in, kLowerArch)) {
    LOG_ERR("position file damaged in its eruption caps; positions not restored");
    return false;
  }
  // The check has moved the stream past both blocks; loading them needs it back at the upper one.
  in.seekg(caps);

  upperRestored = false;
  lowerRestored = false;
  for (ToothID id = 1; id <= 32; ++id) {
    const PositionRecord& r = records[id];
    ToothObject* tooth = GetToothObject(id);
    if (!r.present || !tooth) continue;  // a record of a missing tooth is read and dropped
    (GetArchTypeOfTooth(id) == kUpperArch ? upperRestored : lowerRestored) = true;
    CoordinateSystem* frame = tooth->GetCoordinateSystem();
    frame->SetFrame(r.origin, r.axis1, r.axis2, r.axis3);
    vtkNew<vtkTransform> placement;
    SetTransformToMatrix(placement, r.matrix);
    frame->SetMatrix(placement->GetMatrix());
    frame->UpdateTransform();
    tooth->SetIsPullOut(r.pulledOut != 0);
    // Set in both directions, so a tooth hidden before the load shows again if its record says it
    // is not pulled out.
    tooth->GetToothActor()->SetVisibility(r.pulledOut ? 0 : 1);
  }
  // The jaw transforms are replaced even when no tooth of that jaw was restored.
  SetTransformToMatrix(GetArchObject(kUpperArch)->GetArchTransform(), jaws[0]);
  SetTransformToMatrix(GetArchObject(kLowerArch)->GetArchTransform(), jaws[1]);

  if (SproutHatObject* capObject = m_data ? m_data->GetSproutHatObject() : nullptr) {
    parts.sproutHats.load(*capObject, kUpperArch, in);
    parts.sproutHats.load(*capObject, kLowerArch, in);
  }
  return true;
}

// The file is just the 16 matrix values, with no version field. LoadArchScans tests whether it can
// be opened and tells InitMouthCoordinate.
bool MouthObject::SaveMouthCoordinateInfo() {
  if (!EnsureUserDataFolder()) return false;
  SafeFileWriter writer(PatientFile(kMouthCoordinateFile));
  if (!writer.IsOpen()) return false;
  m_mouthTransform->Update();
  WriteMatrix(writer.Stream(), m_mouthTransform->GetMatrix());
  return writer.Commit();
}

void MouthObject::LoadOcclusalPlaneData() { m_occlusalPlaneData->ReadFromFile(m_patientPath); }

// The teeth must exist already, since they are handed to the arches here. Returns false when the
// file is missing or damaged, and both arches are then refitted; true can still include a jaw that
// was refitted because of its point count.
bool MouthObject::LoadDentalArchData() {
  const CaseParts::DentalArch& part = CaseParts::Get().dentalArch;
  DentalArchObject* arches[2] = {GetArchObject(kUpperArch)->GetDentalArchObject(),
                                 GetArchObject(kLowerArch)->GetDentalArchObject()};
  for (ToothID t = 1; t <= 16; ++t) {
    if (ToothObject* upper = GetArchObject(kUpperArch)->GetToothObject(t)) part.setTooth(*arches[0], t, upper);
    if (ToothObject* lower = GetArchObject(kLowerArch)->GetToothObject(t + 16))
      part.setTooth(*arches[1], t + 16, lower);
  }
  // Both arches get the plane data before either one is fitted to it.
  for (DentalArchObject* arch : arches) part.setOcclusalPlaneData(*arch, m_occlusalPlaneData.get());
  for (DentalArchObject* arch : arches) part.fitOcclusalPlane(*arch);

  auto refitBoth = [&arches, &part] {
    part.update(*arches[0], true);
    part.update(*arches[1], true);
  };
  std::ifstream in(fs::u8path(PatientFile(kDentalArchFile)), std::ios::binary);
  if (!in.is_open()) {
    refitBoth();
    return false;
  }
  std::int32_t abcd[4] = {0, 0, 0, 0};
  std::uint8_t flags[2] = {0, 0};
  bool ok = true;
  // After the first bad value nothing more is read. The limit on each count also bounds the point
  // loop below, to 128 pairs at most.
  for (std::int32_t& v : abcd) ok = ok && CBinaryStream::ReadInt32(in, v) && v >= 0 && v <= kMaxArchPoints;
  ok = ok && CBinaryStream::ReadUInt8(in, flags[0]) && CBinaryStream::ReadUInt8(in, flags[1]);
  // Each jaw's count is split over two fields, upper in 0 and 2, lower in 1 and 3: 5, 5, 2, 0
  // gives 7 upper and 5 lower points.
  int counts[2] = {ok ? abcd[0] + abcd[2] : 0, ok ? abcd[1] + abcd[3] : 0};
  // Points are stored as upper and lower pairs up to the longer list. With 7 and 5 points, seven
  // pairs are read and the resize below drops the lower jaw's last two.
  const int pairs = std::max(counts[0], counts[1]);
  std::vector<CVector3d> points[2];
  for (int i = 0; ok && i < pairs; ++i) {
    CVector3d u, l;
    ok = ReadVector(in, u) && ReadVector(in, l);
    points[0].push_back(u);
    points[1].push_back(l);
  }
  // A damaged file counts as a missing one: nothing of it is applied.
  if (!ok) {
    LOG_ERR("dental arch file damaged; arches refitted to the teeth");
    refitBoth();
    return false;
  }
  for (int j = 0; j < 2; ++j) {
    DentalArchObject* arch = arches[j];
    std::vector<CVector3d>& list = points[j];
    list.resize(counts[j]);
    if (counts[j] == 7) {
      part.setPoints(*arch, list);
    } else if (counts[j] == 5 && part.points(*arch).size() >= 5) {
      // Complete a five-point arch with the midpoints of its current points.
      const std::vector<CVector3d>& held = part.points(*arch);
      // The midpoints go at the end, not between their neighbours: p0 to p4, then m01, m34. For
      // the lower jaw the reversal turns this into m34, m01, p4 to p0.
      list.push_back((held[0] + held[1]) * 0.5);
      list.push_back((held[3] + held[4]) * 0.5);
      if (j == 1) std::reverse(list.begin(), list.end());
      part.setPoints(*arch, list);
    } else {
      // Reached for any count other than 5 or 7, zero included, and for five points when the arch
      // holds fewer than five to take midpoints from.
      part.update(*arch, true);
    }
  }
  return true;
}

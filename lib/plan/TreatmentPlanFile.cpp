/*
 * Reads one jaw's plan file from a stream into a plain content record and supplies the small
 * writers for its basic fields. Parse walks the blocks in file order and lets the version decide
 * which fields exist, handing nodes, attachments and IPR lists to helpers. The format has no block
 * offsets, so each helper must consume exactly its own bytes, even for records it drops, or the
 * rest is misread. A failed read ends the whole parse with false.
 */
#include "plan/TreatmentPlanFile.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "anatomy/SproutHatObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"

namespace {

constexpr std::int64_t kMatrixBytes = 16 * 8;

// Reads through a fixed 32-bit value and leaves v untouched when the read fails.
bool ReadInt(std::istream& in, int& v) {
  std::int32_t raw = 0;
  if (!CBinaryStream::ReadInt32(in, raw)) return false;
  v = raw;
  return true;
}

bool ReadMatrix(std::istream& in, double m[16]) { return CBinaryStream::ReadDoubles(in, m, 16); }

// The sixteen values are copied into the transform, so callers may reuse their array for the next
// matrix.
vtkSmartPointer<vtkTransform> TransformOf(const double m[16]) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  t->SetMatrix(m);
  t->Update();
  return t;
}

bool ReadNodes(std::istream& in, const PlanFileDefaults& d, int version, PlanFileContent& out, int nodeCount) {
  int teeth = 0;
  if (!ReadInt(in, teeth) || teeth < 0 || teeth > PlanFile::kMaxTeethPerNode) return false;
  // From version 6 on a tooth takes 4 + 4 + 16 + 128 = 152 bytes; in version 1 it takes 4 + 128 =
  // 132.
  const std::int64_t toothBytes = 4 + (version >= 2 ? 4 : 0) + (version >= 6 ? 16 : 0) + kMatrixBytes;
  // Has to come before the reserve below, so that a damaged count cannot ask for more nodes than
  // the stream could hold.
  if (!CBinaryStream::CountFits(in, nodeCount, 4 + teeth * toothBytes)) return false;
  // Paces for files that store none per tooth: the level comes from the file if its version has
  // one, else from the defaults. Level 1.0 with a base of 0.25 gives (1.0 + 1.0) * 0.25 = 0.5.
  const double posPace = ((version >= 2 ? out.posPaceLevel : d.posPaceLevel) + 1.0) * d.posPace;
  const double degreePace = ((version >= 3 ? out.degreePaceLevel : d.degreePaceLevel) + 1.0) * d.degreePace;
  out.nodes.reserve(nodeCount);
  for (int n = 0; n < nodeCount; ++n) {
    NodeStru node;
    if (!ReadInt(in, node.step)) return false;
    for (int k = 0; k < teeth; ++k) {
      ToothNodeInfo info;
      int id = 0;
      double m[16];
      if (!ReadInt(in, id)) return false;
      if (version >= 2 && !ReadInt(in, info.isPullOut)) return false;
      info.posPace = posPace;
      info.degreePace = degreePace;
      // From version 6 on the stored paces replace the derived ones.
      if (version >= 6 &&
          !(CBinaryStream::ReadDouble(in, info.posPace) && CBinaryStream::ReadDouble(in, info.degreePace)))
        return false;
      if (!ReadMatrix(in, m)) return false;
      // Skipped only after the matrix is read, so the stream already stands at the next tooth.
      if (id < 1 || id > 32) continue;  // no tooth of any jaw
      info.toothId = id;
      info.transform = TransformOf(m);
      node.teeth[id] = info;
    }
    out.nodes.push_back(node);
  }
  return true;
}

bool ReadAttachment(std::istream& in, int version, std::unique_ptr<TreatmentAttachmentInfo>& out) {
  auto record = std::make_unique<TreatmentAttachmentInfo>();
  char name[PlanFile::kNameBytes];
  if (!CBinaryStream::ReadBytes(in, name, sizeof name)) return false;
  // A name may fill the field with no closing zero, so the length is limited to the field size.
  record->name.assign(name, strnlen(name, sizeof name));
  double p[3];
  if (!CBinaryStream::ReadDoubles(in, p, 3)) return false;
  record->adherePoint = CVector3d(p[0], p[1], p[2]);
  double m[16];
  if (!ReadInt(in, record->toothId) || !ReadInt(in, record->installStep) || !ReadInt(in, record->uninstallStep) ||
      !ReadMatrix(in, m))
    return false;
  record->placementTransform = TransformOf(m);
  if (version >= 5) {
    if (!ReadMatrix(in, m)) return false;
    record->editTransform = TransformOf(m);
  }
  if (!CBinaryStream::ReadDoubles(in, p, 3)) return false;
  record->auxPointA = CVector3d(p[0], p[1], p[2]);
  if (!CBinaryStream::ReadDoubles(in, p, 3)) return false;
  record->auxPointB = CVector3d(p[0], p[1], p[2]);
  if (!ReadInt(in, record->auxValueA) || !ReadInt(in, record->auxValueB)) return false;
  if (version >= 12) {
    std::uint8_t hasMesh = 0;
    if (!CBinaryStream::ReadUInt8(in, hasMesh)) return false;
    if (hasMesh) {
      vtkSmartPointer<vtkPolyData> mesh = CPolydataMethods::ReadpdFromFile(in, 0);
      if (!mesh) return false;
      record->shape = mesh;
    }
  }
  // The caller receives the record only once it has been read in full.
  out = std::move(record);
  return true;
}

bool ReadIpr(std::istream& in, PlanFileContent& out) {
  int stages = 0;
  if (!ReadInt(in, stages) || stages < 0 || !CBinaryStream::CountFits(in, stages, 8)) return false;
  for (int s = 0; s < stages; ++s) {
    int stage = 0, count = 0;
    // Each value takes three 4-byte integers and one 8-byte double, 20 bytes.
    if (!ReadInt(in, stage) || !ReadInt(in, count) || count < 0 || !CBinaryStream::CountFits(in, count, 20))
      return false;
    std::list<IPRValueInfo> list;
    for (int k = 0; k < count; ++k) {
      IPRValueInfo v;
      if (!ReadInt(in, v.step) || !ReadInt(in, v.toothId) || !ReadInt(in, v.neighbourToothId) ||
          !CBinaryStream::ReadDouble(in, v.value))
        return false;
      list.push_back(v);
    }
    out.ipr.emplace(stage, std::move(list));
  }
  return true;
}

}  // namespace

bool PlanFile::Parse(std::istream& in, const PlanFileDefaults& d, PlanFileContent& out) {
  out = PlanFileContent();
  int version = 0;
  // A version above kVersion is refused, since its layout is unknown here.
  if (!ReadInt(in, version) || version <= 0 || version > kVersion) return false;
  out.version = version;
  if (version >= 2) {
    if (!CBinaryStream::ReadDouble(in, out.posPaceLevel)) return false;
    out.hasPosPaceLevel = true;
  }
  if (version >= 3) {
    if (!CBinaryStream::ReadDouble(in, out.degreePaceLevel)) return false;
    out.hasDegreePaceLevel = true;
  }
  if (version >= 7) {
    if (!ReadMatrix(in, out.jawMatrix)) return false;
    out.hasJawMatrix = true;
  }
  int nodeCount = 0;
  // A plan needs at least one node; a file with none is rejected.
  if (!ReadInt(in, nodeCount) || nodeCount <= 0) return false;
  if (!ReadNodes(in, d, version, out, nodeCount)) return false;

  int stages = 0, stageTeeth = 0;
  if (!ReadInt(in, stages) || !ReadInt(in, stageTeeth) || stages < 0 || stageTeeth < 0) return false;
  const std::int64_t entryBytes = 4 + (version >= 2 ? 4 : 0) + kMatrixBytes;
  // Multiplied in 64 bits, because two large int counts could overflow an int. The stage poses are
  // skipped rather than loaded: 20 stages of 14 teeth at 136 bytes are 38080 bytes from version 2
  // on.
  const std::int64_t entries = static_cast<std::int64_t>(stages) * stageTeeth;
  if (!CBinaryStream::CountFits(in, entries, entryBytes) || !CBinaryStream::Skip(in, entries * entryBytes))
    return false;
  out.stageCount = stages;

  if (version >= 4) {
    // The file does not store this count, so the caller's planTeeth must match the plan that was
    // written, or the following fields are read from the wrong place.
    if (!CBinaryStream::CountFits(in, d.planTeeth, 8)) return false;
    for (int k = 0; k < d.planTeeth; ++k) {
      std::pair<int, int> range;
      if (!ReadInt(in, range.first) || !ReadInt(in, range.second)) return false;
      out.stageRanges.push_back(range);
    }
    out.hasStageRanges = true;
    int count = 0;
    // Size of an attachment without mesh data; for version 12 it is 500 + 24 + 12 + 128 + 128 + 48
    // + 8 + 1 = 849 bytes.
    const std::int64_t smallest =
        kNameBytes + 24 + 12 + kMatrixBytes + (version >= 5 ? kMatrixBytes : 0) + 48 + 8 + (version >= 12 ? 1 : 0);
    if (!ReadInt(in, count) || count < 0 || !CBinaryStream::CountFits(in, count, smallest)) return false;
    for (int k = 0; k < count; ++k) {
      std::unique_ptr<TreatmentAttachmentInfo> record;
      if (!ReadAttachment(in, version, record)) return false;
      // A record for a tooth outside 1 to 32 is read in full, then dropped.
      if (record->toothId >= 1 && record->toothId <= 32) out.attachments.push_back(std::move(record));
    }
    out.hasAttachments = true;
  }
  int reserved = 0;
  if (version >= 6 && !ReadInt(in, reserved)) return false;
  if (version >= 8) {
    if (!ReadIpr(in, out)) return false;
    out.hasIpr = true;
  }
  if (version >= 9 && !ReadInt(in, reserved)) return false;
  if (version >= 11) {
    // Only the block's bounds are kept, so its caps can be read later from the same stream. A
    // failed tellg gives -1, which the checks below turn into a failed parse.
    out.capsOffset = static_cast<std::int64_t>(in.tellg());
    if (out.capsOffset < 0 || !SproutHatObject::SkipSproutHat(in, d.arch)) return false;
    out.capsEnd = static_cast<std::int64_t>(in.tellg());
    if (out.capsEnd < out.capsOffset) return false;
    out.hasCaps = true;
  }
  return true;
}

void PlanFile::WriteInt32(std::ostream& out, int v) { CBinaryStream::WriteInt32(out, v); }

void PlanFile::WriteMatrix(std::ostream& out, const double m[16]) { CBinaryStream::WriteDoubles(out, m, 16); }

void PlanFile::WriteName(std::ostream& out, const std::string& name) {
  char field[kNameBytes] = {};
  // At most 499 bytes are copied, so the zero-filled field keeps a closing zero; longer names are
  // cut.
  std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), kNameBytes - 1));
  out.write(field, sizeof field);
}

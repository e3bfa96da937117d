/*
 * Keeps the eruption caps of both jaws behind one interface and sends each call to the jaw that a
 * key, tooth id or arch names. One cell picker is shared by the two jaws, so whatever adds or
 * drops a cap has to keep its pick list in step. Saving first bakes each cap's placement into its
 * meshes and then writes the jaw's block. Loading parses the whole block into temporary records
 * before the jaw is touched, and skipping runs the same record reader without building caps.
 */
#include "anatomy/SproutHatObject.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <optional>
#include <string>
#include <ostream>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "anatomy/ArchSproutHatObject.h"
#include "core/TransformedMesh.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CTransformAssistant.h"
#include "prepare/WriterBytes.h"

namespace {

constexpr int kSproutHatToothType = 6;
constexpr std::int32_t kMaxCapsPerJaw = 32;

// Arch 0 owns ids 1 to 16 and arch 1 owns 17 to 32, so id 20 passes for arch 1 and fails for arch
// 0. Any other arch value, such as the undecided -1, refuses every id.
bool IsToothOfArch(std::int32_t id, ArchType arch) {
  return (arch == kUpperArch || arch == kLowerArch) && id >= 16 * arch + 1 && id <= 16 * arch + 16;
}

// A missing mesh stays null, so the bake can send each mesh of a cap through here without testing
// it first.
vtkSmartPointer<vtkPolyData> Transformed(vtkPolyData* mesh, vtkTransform* t) {
  if (!mesh) return nullptr;
  return TransformedCopy(mesh, t);
}

// Null as soon as one link of the chain is missing; BakeSproutHat then treats the jaw as
// untransformed.
vtkSmartPointer<vtkTransform> JawTransform(MolvraData* data, ArchType arch) {
  MouthObject* mouth = data ? data->GetMouthObject() : nullptr;
  ArchObject* jaw = mouth ? mouth->GetArchObject(arch) : nullptr;
  return jaw ? jaw->GetArchTransform() : nullptr;
}

// A cap crown is a triangle mesh: the tooth meshes built from it are
// decimated in the background, and the decimation does not survive cells of
// other kinds or triangles that repeat a point.
bool IsTriangleMesh(vtkPolyData* mesh) {
  // Equal cell and polygon counts rule out vertices, lines and strips mixed in with the polygons.
  if (!mesh || mesh->GetNumberOfCells() == 0 || mesh->GetNumberOfCells() != mesh->GetNumberOfPolys()) return false;
  const vtkIdType points = mesh->GetNumberOfPoints();
  for (vtkIdType i = 0; i < points; ++i) {
    const double* p = mesh->GetPoint(i);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
  }
  vtkCellArray* polys = mesh->GetPolys();
  vtkIdType n = 0;
  const vtkIdType* ids = nullptr;
  for (polys->InitTraversal(); polys->GetNextCell(n, ids);) {
    if (n != 3) return false;
    // The ids come straight from the stream, so each is held against the point count before
    // anything uses it as an index.
    for (int k = 0; k < 3; ++k)
      if (ids[k] < 0 || ids[k] >= points) return false;
    if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) return false;
  }
  return true;
}

// One cap record as read, before anything reaches the jaw.
struct CapRecord {
  std::int32_t key = -1;
  // Stays null when the record is read for checking alone.
  std::unique_ptr<ToothObject> cap;
  std::vector<ToothID> covered;
};

// Reads one record; `arch` < 0 checks the ids against the jaw of the first
// key. `build` false only checks the bytes.
bool ReadRecord(std::istream& in, ArchType& arch, vtkSmartPointer<vtkTransform> jaw, bool build, CapRecord& record) {
  // The order of the reads mirrors SaveSproutHat: key, tooth id, crown, covered count, covered
  // ids, frame. A change to one side has to be made on the other as well.
  std::int32_t toothId = -1, n = 0;
  if (!CBinaryStream::ReadInt32(in, record.key) || !CBinaryStream::ReadInt32(in, toothId)) return false;
  // The arch is a reference, so the jaw found from the first key also binds the records after it:
  // once key 20 has chosen the lower jaw, a later key 5 is refused. A first key outside 1 to 32
  // leaves the arch negative and fails the next test.
  if (arch < 0 && record.key >= 1 && record.key <= 32) arch = GetArchTypeOfTooth(record.key);
  if (!IsToothOfArch(record.key, arch) || !IsToothOfArch(toothId, arch)) return false;
  vtkSmartPointer<vtkPolyData> crown = CPolydataMethods::ReadpdFromFile(in, 0);
  if (!crown || !IsTriangleMesh(crown)) return false;
  // A cap covers one tooth or two; any other number is taken as damage.
  if (!CBinaryStream::ReadInt32(in, n) || n < 1 || n > 2) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t id = -1;
    if (!CBinaryStream::ReadInt32(in, id) || !IsToothOfArch(id, arch)) return false;
    record.covered.push_back(id);
  }
  if (!build) {
    // The frame is read into a throwaway object so that the stream still ends up at the start of
    // the next record.
    CoordinateSystem frame;
    return frame.ReadFromFile(in);
  }
  record.cap = std::make_unique<ToothObject>(toothId, jaw);
  record.cap->SetToothType(kSproutHatToothType);
  record.cap->SetCrownPolyData(crown);
  // The case files' frame reader drops the stored transform (their teeth
  // are placed from the position records); a cap keeps its own.
  const std::streampos frameStart = in.tellg();
  CoordinateSystem* frame = record.cap->GetCoordinateSystem();
  if (!frame->ReadFromFile(in)) return false;
  const std::streampos frameEnd = in.tellg();
  auto placement = vtkSmartPointer<vtkTransform>::New();
  // The stored transform begins 1 + 5 * 24 = 121 bytes into the frame, so it is read a second time
  // from there. This needs a seekable stream.
  in.seekg(frameStart + std::streamoff(1 + 5 * 24));
  if (!CTransformAssistant::ReadTransFromFile(in, placement)) return false;
  // Back to the end of the frame, or the next record would be read from the wrong place.
  in.seekg(frameEnd);
  frame->SetMatrix(placement->GetMatrix());
  // A failed seek sets the stream's fail bit, so this answer covers the jumps above too.
  return static_cast<bool>(in);
}

bool ReadCount(std::istream& in, std::int32_t& count) {
  if (!CBinaryStream::ReadInt32(in, count)) return false;
  // The limit bounds the allocation and the loop that a damaged count could cause. A negative
  // count passes, and both callers treat it as zero records.
  if (count > kMaxCapsPerJaw) {
    LOG_ERR("implausible eruption-cap count ", count);
    return false;
  }
  return true;
}

}  // namespace

SproutHatObject::SproutHatObject(MolvraData* data) : m_data(data), m_picker(vtkSmartPointer<vtkCellPicker>::New()) {
  // With the pick list in force, a cap can be picked only after its actor has been added to that
  // list.
  m_picker->PickFromListOn();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    m_arches[arch] = std::make_unique<ArchSproutHatObject>(data, arch);
    m_arches[arch]->LoadStandardTeethFeatures();
  }
}

// Defined here because the header only forward-declares the per-jaw class, and unique_ptr needs
// the complete type to delete it.
SproutHatObject::~SproutHatObject() = default;

// Null for kBothArch and any other value that is not a single jaw, so callers test the result
// before use.
ArchSproutHatObject* SproutHatObject::GetArchSproutHatObject(ArchType arch) const {
  return arch == kUpperArch || arch == kLowerArch ? m_arches[arch].get() : nullptr;
}

// Does no range check: whatever is not an upper tooth lands in the lower jaw, and the result is
// never a refusal. Adding and placing therefore test for 1 to 32 themselves.
ArchSproutHatObject* SproutHatObject::ArchOfKey(int key) const {
  return m_arches[GetArchTypeOfTooth(key) == kUpperArch ? 0 : 1].get();
}

void SproutHatObject::SetRenderer(vtkRenderer* renderer) {
  m_renderer = renderer;
  for (auto& arch : m_arches) arch->SetRenderer(renderer);
}

bool SproutHatObject::AddSproutHat(ToothID key, const std::vector<ToothID>& covered) {
  if (key < 1 || key > 32) return false;
  return ArchOfKey(key)->AddSproutHat(key, covered, m_picker);
}

bool SproutHatObject::PlaceSproutHat(ToothID key, vtkTransform* pose) {
  if (key < 1 || key > 32) return false;
  return ArchOfKey(key)->PlaceSproutHat(key, pose);
}

void SproutHatObject::Clear() {
  // The picker holds references to the cap actors, so its list is emptied along with the caps.
  m_picker->InitializePickList();
  for (auto& arch : m_arches) arch->ClearSproutHats();
}

void SproutHatObject::ClearArchSproutHat(ArchType arch) {
  ArchSproutHatObject* jaw = GetArchSproutHatObject(arch);
  if (!jaw) return;
  // The picker also serves the other jaw, so this jaw's actors are taken out one by one. That has
  // to happen before the caps go, since the actors are reached through them.
  for (ToothID key : jaw->GetKeys())
    if (ToothObject* cap = jaw->GetSproutHatTooth(key)) m_picker->DeletePickList(cap->GetToothActor());
  jaw->ClearSproutHats();
}

void SproutHatObject::DeleteSproutHat(ToothID key) { ArchOfKey(key)->DeleteSproutHat(key, m_picker); }

int SproutHatObject::GetSproutHatCount(ArchType arch) const {
  const ArchSproutHatObject* jaw = GetArchSproutHatObject(arch);
  return jaw ? jaw->GetSproutHatCount() : 0;
}

int SproutHatObject::FindSproutHat(ToothID id) const { return ArchOfKey(id)->FindSproutHat(id); }

ToothObject* SproutHatObject::GetSproutHatTooth(int key) const { return ArchOfKey(key)->GetSproutHatTooth(key); }

ToothID SproutHatObject::GetSproutHatBaseTooth(int key) const { return ArchOfKey(key)->GetSproutHatBaseTooth(key); }

int SproutHatObject::FindSproutHatByActor(vtkProp* prop) const {
  for (const auto& arch : m_arches) {
    const ToothID key = arch->FindSproutHatByActor(prop);
    if (key != -1) return key;
  }
  return -1;
}

ToothObject* SproutHatObject::ShownInPlaceOf(ToothID id, ToothObject* tooth) const {
  const int key = FindSproutHat(id);
  if (key == -1) return tooth;
  ToothObject* cap = GetSproutHatTooth(key);
  // A hidden cap does not stand in for its tooth; the caller gets its own pointer back.
  return cap && cap->GetToothActor() && cap->GetToothActor()->GetVisibility() ? cap : tooth;
}

void SproutHatObject::SetSproutHatVisible(ArchType arch, bool visible) {
  for (ArchType a : {kUpperArch, kLowerArch})
    if (arch == a || arch == kBothArch) m_arches[a]->SetVisible(visible);
}

void SproutHatObject::AddActorsToRenderer(ArchType arch) {
  if (ArchSproutHatObject* jaw = GetArchSproutHatObject(arch)) jaw->AddActorsToRenderer();
}

void SproutHatObject::AddAllActorsToRenderer() {
  for (auto& arch : m_arches) arch->AddActorsToRenderer();
}

void SproutHatObject::OnTeethMove(const std::vector<ToothID>& moved) {
  // Splits the ids so that a jaw is told once, with its own teeth: {3, 20, 5} becomes {3, 5} for
  // the upper jaw and {20} for the lower. A jaw with no moved tooth is not called.
  std::vector<ToothID> lists[2];
  for (ToothID id : moved) lists[GetArchTypeOfTooth(id) == kUpperArch ? 0 : 1].push_back(id);
  for (int a = 0; a < 2; ++a)
    if (!lists[a].empty()) m_arches[a]->OnTeethMove(lists[a]);
}

void SproutHatObject::BakeSproutHat(ToothObject* cap, ToothObject* base) {
  if (!cap) return;
  vtkSmartPointer<vtkTransform> jaw = JawTransform(m_data, GetArchTypeOfTooth(cap->GetToothID()));
  // A new vtkMatrix4x4 is the identity, so without a jaw transform the world placement is used
  // unchanged.
  auto inverseJaw = vtkSmartPointer<vtkMatrix4x4>::New();
  if (jaw) vtkMatrix4x4::Invert(jaw->GetMatrix(), inverseJaw);
  auto withinJaw = [&](ToothObject* tooth) {
    auto m = vtkSmartPointer<vtkMatrix4x4>::New();
    // Removes the jaw's motion from the tooth's placement. The actor must already carry a user
    // transform.
    vtkMatrix4x4::Multiply4x4(inverseJaw, tooth->GetToothActor()->GetUserTransform()->GetMatrix(), m);
    return m;
  };
  auto t = vtkSmartPointer<vtkTransform>::New();
  vtkSmartPointer<vtkMatrix4x4> a = withinJaw(cap);
  if (!base) {
    t->SetMatrix(a);
  } else {
    vtkSmartPointer<vtkMatrix4x4> b = withinJaw(base);
    if (CCommonMethod::isMatrixEqual(a, b)) return;  // already exactly on its tooth
    // With A the cap's and B the base's placement in the jaw, the meshes get inverse(B) * A, so
    // that drawing them under B gives A again. A cap moved 5 along x over a base moved 3 has its
    // meshes shifted by 2.
    auto inverseB = vtkSmartPointer<vtkMatrix4x4>::New();
    vtkMatrix4x4::Invert(b, inverseB);
    auto m = vtkSmartPointer<vtkMatrix4x4>::New();
    vtkMatrix4x4::Multiply4x4(inverseB, a, m);
    t->SetMatrix(m);
  }
  // Crown, boundary line and whole tooth take the same transform, which keeps them aligned with
  // each other.
  cap->SetCrownPolyData(Transformed(cap->GetCrownPolyData(), t));
  cap->SetBoundaryLine(Transformed(cap->GetBoundaryLinePolyData(), t));
  cap->SetToothPolyData(Transformed(cap->GetToothPolyData(), t));
  // The meshes now hold the placement, so the frame must give it up, or it would be applied twice.
  if (base)
    cap->GetCoordinateSystem()->SetMatrix(base->GetCoordinateSystem()->GetMatrix());
  else
    cap->GetCoordinateSystem()->ResetTransform();
  cap->GetScaleTransform()->Identity();
  if (!m_debugDumpFolder.empty()) {
    const std::string path = m_debugDumpFolder + "/SPROUTHAT" + std::to_string(cap->GetToothID()) + ".stl";
    const std::optional<std::string> bytes = StlBytesOf(cap->GetToothPolyData());
    SafeFileWriter file(path);
    // A failed dump is only logged; the bake itself stands.
    if (!bytes || !file.IsOpen() || !file.Stream().write(bytes->data(), bytes->size()) || !file.Commit())
      LOG_WARNING("baked eruption cap not written to ", path);
  }
}

void SproutHatObject::BakeSproutHats(ArchType arch) {
  ArchSproutHatObject* jaw = GetArchSproutHatObject(arch);
  if (!jaw) return;
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  for (ToothID key : jaw->GetKeys()) {
    ToothObject* cap = jaw->GetSproutHatTooth(key);
    if (!cap) continue;
    const ToothID baseId = jaw->GetSproutHatBaseTooth(key);
    // Without a mouth or a positive base id the cap bakes with no base, and its full placement
    // within the jaw goes into the meshes.
    BakeSproutHat(cap, mouth && baseId > 0 ? mouth->GetToothObject(baseId) : nullptr);
  }
}

void SproutHatObject::SaveSproutHat(ArchType arch, std::ostream& out) {
  ArchSproutHatObject* jaw = GetArchSproutHatObject(arch);
  if (!jaw) return;
  // Saving changes the live caps: the bake runs before the crowns and frames are written, and also
  // when the stream is already bad.
  BakeSproutHats(arch);
  if (!out) return;
  // Every cap once, by base tooth and then key, so that the count matches
  // the records even when two caps share a base tooth.
  std::vector<std::pair<ToothID, ToothID>> order;
  for (ToothID key : jaw->GetKeys()) order.emplace_back(jaw->GetSproutHatBaseTooth(key), key);
  std::sort(order.begin(), order.end());
  CBinaryStream::WriteInt32(out, static_cast<std::int32_t>(order.size()));
  for (const auto& [baseId, key] : order) {
    ToothObject* cap = jaw->GetSproutHatTooth(key);
    std::vector<ToothID> covered;
    jaw->GetCoveredTeeth(key, covered);
    CBinaryStream::WriteInt32(out, key);
    // A key without a cap still gets a record, with its key as tooth id and a default frame, to
    // keep the count true.
    CBinaryStream::WriteInt32(out, cap ? cap->GetToothID() : key);
    CPolydataMethods::WritepdInToFile(out, cap ? cap->GetCrownPolyData().Get() : nullptr, 0);
    CBinaryStream::WriteInt32(out, static_cast<std::int32_t>(covered.size()));
    for (ToothID id : covered) CBinaryStream::WriteInt32(out, id);
    if (cap)
      cap->GetCoordinateSystem()->WriteToFile(out);
    else
      CoordinateSystem().WriteToFile(out);
  }
}

bool SproutHatObject::LoadSproutHat(ArchType arch, std::istream& in) {
  ArchSproutHatObject* jaw = GetArchSproutHatObject(arch);
  if (!jaw || !in) return false;
  std::int32_t count = 0;
  if (!ReadCount(in, count)) return false;
  std::vector<CapRecord> records(count > 0 ? count : 0);
  vtkSmartPointer<vtkTransform> jawTransform = JawTransform(m_data, arch);
  // First pass: everything is read and checked while the jaw is still untouched, so a failure in
  // the last record costs none of the existing caps.
  for (CapRecord& record : records) {
    ArchType recordArch = arch;
    if (!ReadRecord(in, recordArch, jawTransform, true, record)) {
      LOG_ERR("eruption-cap block damaged; the jaw's caps are kept as they were");
      return false;
    }
  }
  for (CapRecord& record : records) {
    // The raw pointer is taken before the move below empties record.cap, because the actor is
    // still needed afterwards.
    ToothObject* cap = record.cap.get();
    jaw->SetSproutHat(record.key, std::move(record.cap), m_picker);
    jaw->SetCoveredTeeth(record.key, record.covered);
    jaw->BuildSproutHatRoot(record.key);
    m_picker->AddPickList(cap->GetToothActor());
    cap->GetToothActor()->SetVisibility(1);
  }
  return true;
}

// The -1 leaves the jaw open until the first key decides it.
bool SproutHatObject::SkipSproutHat(std::istream& in) { return SkipSproutHat(in, -1); }

bool SproutHatObject::SkipSproutHat(std::istream& in, ArchType arch) {
  std::int32_t count = 0;
  if (!ReadCount(in, count)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    // A fresh record each time, since ReadRecord appends to the covered list without clearing it.
    CapRecord record;
    if (!ReadRecord(in, arch, nullptr, false, record)) return false;
  }
  return true;
}

/*
 * Saves one jaw's plan to its binary file, reads it back, and lists the stages at which
 * attachments are installed. Saving streams pace levels, jaw matrix, nodes, stages, tooth ranges,
 * attachments, IPR and caps in one fixed order, so moving a write changes the file format; the
 * submission files follow only after the commit. Reading has two phases: the file is parsed and
 * its cap bytes are checked in local objects, and only then are the members, IPR lists and caps
 * replaced. Names pass IsPlanBaseName before they are joined to the plan folder.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <streambuf>

#include <vtkNew.h>

#include "anatomy/SproutHatObject.h"
#include "attachment/SetIprFB.h"
#include "core/ConsoleLog.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"
#include "plan/AttachmentKindSets.h"
#include "plan/PlanCaseFolder.h"
#include "plan/TreatmentPlanFile.h"
#include "plan/TreatmentPlanObject.h"

namespace fs = std::filesystem;

namespace {

// Fills m row by row: k = 7 is row 1, column 3, the y translation. A null transform gives the
// identity, so a missing placement is still written as a full matrix and the record keeps its
// length.
void MatrixOf(vtkTransform* t, double m[16]) {
  vtkNew<vtkMatrix4x4> identity;
  vtkMatrix4x4* source = identity;
  if (t) {
    t->Update();
    source = t->GetMatrix();
  }
  for (int k = 0; k < 16; ++k) m[k] = source->GetElement(k / 4, k % 4);
}

// An input stream's bytes held in a string, read in place (no copy) and
// seekable, as the cap reader needs.
class ByteView : public std::streambuf {
 public:
  // The get area spans the whole string, so the string has to outlive the view and must not be
  // resized while it is read. Reading past the last byte ends in the base class's end-of-file
  // answer.
  explicit ByteView(std::string& bytes) { setg(bytes.data(), bytes.data(), bytes.data() + bytes.size()); }

 protected:
  // The base class refuses every seek, and tellg() with it, so this override is what makes the
  // view seekable. The end itself is a valid position: in 100 bytes, -10 from the end lands on 90
  // and 100 is accepted, while 101 returns -1 and leaves the position where it was.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    const off_type end = egptr() - eback();
    const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : end;
    const off_type at = from + off;
    if (!(which & std::ios_base::in) || at < 0 || at > end) return pos_type(off_type(-1));
    setg(eback(), eback() + at, egptr());
    return pos_type(at);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }
};

// Opens the plan file for reading when it is a regular file within the bound.
bool OpenPlanFile(const std::string& path, std::ifstream& in) {
  // The error_code overloads report a missing or unreadable path through ec instead of throwing,
  // so it ends as a plain false.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return false;
  if (size > TreatmentPlanObject::kMaxPlanFileBytes) {
    LOG_WARNING("the plan file ", path, " is larger than any plan (", size, " bytes); it is not read");
    return false;
  }
  in.open(path, std::ios::binary);
  return static_cast<bool>(in);
}

}  // namespace

bool TreatmentPlanObject::IsPlanBaseName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // Bytes are compared as unsigned char: as signed ones, UTF-8 bytes above 0x7f would be negative
  // and be refused as control characters.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// The name "plan" gives "plan_lower.rtp" for the lower jaw; every other arch value counts as
// upper. SaveTreatment builds its path with this, whereas ReadTreatmentFromFile joins its argument
// to the folder unchanged and so needs the finished name.
std::string TreatmentPlanObject::GenerateTreatmentFileName(std::string fileName) const {
  LOG_INFO("MSG#", "TreatmentPlanObject::GenerateTreatmentFileName", "#", "start");
  return fileName + (m_archType == kLowerArch ? "_lower" : "_upper") + ".rtp";
}

std::string TreatmentPlanObject::GetTreatmentFolder() const { return PlanCaseFile(m_mouth, "UserDataInfo/Treatment/"); }

bool TreatmentPlanObject::SaveTreatment(std::string fileName, bool submitA, bool submitB) {
  LOG_INFO("MSG#", "TreatmentPlanObject::SaveTreatment", "#", "start");
  if (!m_mouth) return false;
  if (fileName.empty()) fileName = m_treatmentName;
  if (!IsPlanBaseName(fileName)) return false;
  if (m_nodes.empty() || m_stepNum <= 0) return false;
  if (!PlanCaseFolderSet(m_mouth, "plan file")) return false;
  const std::string folder = GetTreatmentFolder();
  std::error_code ec;
  // ec only keeps this call from throwing; whether saving can go on is decided by the writer's
  // IsOpen() below.
  fs::create_directories(folder, ec);
  SafeFileWriter writer(folder + GenerateTreatmentFileName(fileName));
  if (!writer.IsOpen()) {
    LOG_WARNING("cannot write the plan file ", fileName);
    return false;
  }
  std::ostream& out = writer.Stream();
  double m[16];
  PlanFile::WriteInt32(out, PlanFile::kVersion);
  CBinaryStream::WriteDouble(out, m_posPaceLevel);
  CBinaryStream::WriteDouble(out, m_degreePaceLevel);
  MatrixOf(m_archTransform, m);
  PlanFile::WriteMatrix(out, m);
  PlanFile::WriteInt32(out, static_cast<int>(m_nodes.size()));
  PlanFile::WriteInt32(out, static_cast<int>(m_teeth.size()));
  for (NodeStru& node : m_nodes) {
    PlanFile::WriteInt32(out, node.step);
    for (ToothID id : m_teeth) {
      // The tooth count was written once for all nodes, so each node has to supply one record for
      // every tooth of m_teeth. A tooth missing from a node gets a default entry, which also stays
      // in the plan in memory.
      auto found = node.teeth.find(id);
      if (found == node.teeth.end()) {
        ToothNodeInfo fresh;
        fresh.toothId = id;
        found = node.teeth.emplace(id, fresh).first;
      }
      const ToothNodeInfo& info = found->second;
      PlanFile::WriteInt32(out, id);
      PlanFile::WriteInt32(out, info.isPullOut);
      CBinaryStream::WriteDouble(out, info.posPace);
      CBinaryStream::WriteDouble(out, info.degreePace);
      MatrixOf(info.transform, m);
      PlanFile::WriteMatrix(out, m);
    }
  }
  // Every tooth of the plan holds the same stages; the count is the first's.
  int stages = 0;
  if (!m_teeth.empty()) {
    const auto first = m_toothStages.find(m_teeth.front());
    if (first != m_toothStages.end()) stages = static_cast<int>(first->second.stageTransforms.size());
  }
  PlanFile::WriteInt32(out, stages);
  PlanFile::WriteInt32(out, static_cast<int>(m_teeth.size()));
  // Stages are the outer loop and teeth the inner one, and a tooth without a transform at stage k
  // still gets a record with the identity. The number of records is therefore stages times teeth:
  // 20 stages of 14 teeth make 280.
  for (int k = 0; k < stages; ++k)
    for (ToothID id : m_teeth) {
      const auto info = m_toothStages.find(id);
      vtkTransform* t = nullptr;
      int pulledOut = 0;
      if (info != m_toothStages.end()) {
        pulledOut = info->second.isPullOut;
        const auto stage = info->second.stageTransforms.find(k);
        if (stage != info->second.stageTransforms.end()) t = stage->second;
      }
      PlanFile::WriteInt32(out, id);
      PlanFile::WriteInt32(out, pulledOut);
      MatrixOf(t, m);
      PlanFile::WriteMatrix(out, m);
    }
  // These pairs carry no tooth id and are matched by position on reading. A tooth without stage
  // info writes -1 twice to hold its place; skipping it would shift the ranges of all teeth after
  // it.
  for (ToothID id : m_teeth) {
    const auto info = m_toothStages.find(id);
    PlanFile::WriteInt32(out, info != m_toothStages.end() ? info->second.stageRangeBegin : -1);
    PlanFile::WriteInt32(out, info != m_toothStages.end() ? info->second.stageRangeEnd : -1);
  }
  LOG_INFO("MSG#", "TreatmentPlanObject::SaveTreatment", "#", "start write attachment info to file");
  PlanFile::WriteInt32(out, static_cast<int>(m_attachments.size()));
  for (const auto& record : m_attachments) {
    WriteAttachmentRecord(out, *record);
    // Only the shape of an "f1" record goes into the file. The byte before it says whether a mesh
    // follows.
    const bool hasMesh = record->name == "f1";
    CBinaryStream::WriteUInt8(out, hasMesh ? 1 : 0);
    if (hasMesh) CPolydataMethods::WritepdInToFile(out, record->shape, 0);
    LOG_INFO("MSG#", "TreatmentPlanObject::SaveTreatment", "#", "write attament(", record->name, ")done");
  }
  // This zero and the one after the IPR block belong to the layout; without either, everything
  // behind it would move by four bytes.
  PlanFile::WriteInt32(out, 0);
  WriteIprBlock(out);
  PlanFile::WriteInt32(out, 0);
  SproutHatObject* caps = m_data ? m_data->GetSproutHatObject() : nullptr;
  if (caps)
    caps->SaveSproutHat(m_archType, out);
  else
    PlanFile::WriteInt32(out, 0);  // a cap block without caps
  if (!writer.Commit()) {
    LOG_WARNING("the plan file ", fileName, " was not written");
    return false;
  }
  // The plan file is already in place here, so a false from the submission files does not mean
  // that the plan itself was not saved.
  bool submitted = true;
  if (submitA || submitB) {
    const std::string name = fileName + (m_archType == kLowerArch ? "_lower" : "_upper");
    submitted = SaveAdditionalInfoToMS(name);
    // The call stands left of && so that it runs even when the writer before it failed; with the
    // operands swapped, short-circuiting would skip it. The gum writer gets the name without the
    // jaw suffix because it uses it as a folder and puts the jaw into its file names.
    submitted = SaveAdditionalInfoToSTP(name) && submitted;
    submitted = SaveGumToCTMFile(fileName) && submitted;
  }
  LOG_INFO("MSG#", "TreatmentPlanObject::SaveTreatment", "#", "done");
  return submitted;
}

bool TreatmentPlanObject::ReadTreatmentFromFile(std::string planFileName, bool full) {
  (void)full;
  if (!m_mouth || !IsPlanBaseName(planFileName) || GetTreatmentFolder().empty()) return false;
  std::ifstream in;
  if (!OpenPlanFile(GetTreatmentFolder() + planFileName, in)) return false;
  PlanFileDefaults defaults;
  defaults.arch = m_archType;
  defaults.planTeeth = static_cast<int>(m_teeth.size());
  defaults.posPaceLevel = m_posPaceLevel;
  defaults.degreePaceLevel = m_degreePaceLevel;
  defaults.posPace = m_posPace;
  defaults.degreePace = m_degreePace;
  // Parsing fills this local object, so a refused file has touched no member.
  PlanFileContent content;
  if (!PlanFile::Parse(in, defaults, content)) {
    LOG_WARNING("the plan file ", planFileName, " is damaged or foreign; the plan stays as it was");
    return false;
  }
  // The cap block once more, as the load takes it: checked on these very
  // bytes before the jaw's caps are replaced, so that a refusal leaves them.
  SproutHatObject* caps = m_data ? m_data->GetSproutHatObject() : nullptr;
  std::string capBytes;
  if (content.hasCaps && caps) {
    // The block runs from capsOffset up to, but not including, capsEnd: offsets 5000 and 5600 give
    // 600 bytes.
    capBytes.resize(static_cast<std::size_t>(content.capsEnd - content.capsOffset));
    // The parser may have left an error state behind, and a stream with its fail bit set does not
    // seek.
    in.clear();
    in.seekg(content.capsOffset);
    bool same = CBinaryStream::ReadBytes(in, capBytes.data(), static_cast<std::int64_t>(capBytes.size()));
    if (same) {
      ByteView view(capBytes);
      std::istream check(&view);
      same = SproutHatObject::SkipSproutHat(check, m_archType);
    }
    if (!same) {
      LOG_WARNING("the plan file ", planFileName, " changed while it was read; the plan stays as it was");
      return false;
    }
  }
  // Every refusal lies above this line. A new check belongs there too, since returning false
  // further down would leave a half-replaced plan.
  m_currentStep = -1;
  if (content.hasPosPaceLevel) m_posPaceLevel = content.posPaceLevel;
  if (content.hasDegreePaceLevel) m_degreePaceLevel = content.degreePaceLevel;
  if (content.hasJawMatrix) {
    m_archTransform->Identity();
    m_archTransform->SetMatrix(content.jawMatrix);
    m_archTransform->Update();
  }
  m_nodes = std::move(content.nodes);
  // The shorter list ends the loop: with 14 teeth and 12 ranges, the last two teeth keep the
  // ranges they had.
  if (content.hasStageRanges)
    for (std::size_t k = 0; k < m_teeth.size() && k < content.stageRanges.size(); ++k) {
      ToothStageInfo& info = m_toothStages[m_teeth[k]];
      info.toothId = m_teeth[k];
      info.stageRangeBegin = content.stageRanges[k].first;
      info.stageRangeEnd = content.stageRanges[k].second;
    }
  AutoClearAtta();
  if (content.hasAttachments) {
    LOG_INFO("MSG#", "TreatmentPlanObject::ReadTreatmentFromFile", "#", "start read attachment info");
    DestroyAttachmentRecords();
    m_attachments = std::move(content.attachments);
  }
  if (IPRStepMap* ipr = m_iprFB ? m_iprFB->Getm_WholeIPRMap(m_archType) : nullptr) {
    // The map holds plain pointers to lists it owns, so they are deleted before clear() drops
    // them. This also happens when the file brought no IPR lists, and the jaw then ends up with
    // none.
    for (auto& entry : *ipr) delete entry.second;
    ipr->clear();
    for (auto& [stage, list] : content.ipr) {
      // The block refuses some stages (negative ones); the list then stays ours.
      auto owned = std::make_unique<std::list<IPRValueInfo>>(std::move(list));
      m_iprFB->SetSingleStepIPRList(stage, owned.get(), m_archType);
      // Ownership passes only when the map now holds this very pointer; release() then keeps the
      // list from being deleted under the map. Otherwise the list is freed at the end of this
      // turn.
      const auto kept = ipr->find(stage);
      if (kept != ipr->end() && kept->second == owned.get()) owned.release();
    }
  }
  if (content.hasCaps && caps) {
    // A new view starts at the first byte again; the one used for the check has been read forward.
    ByteView view(capBytes);
    std::istream capIn(&view);
    caps->ClearArchSproutHat(m_archType);
    // The same bytes passed the same checks just above.
    if (!caps->LoadSproutHat(m_archType, capIn)) LOG_ERR("the eruption caps of ", planFileName, " were not taken");
    caps->AddActorsToRenderer(m_archType);
  }
  LOG_INFO("MSG#", "TreatmentPlanObject::ReadTreatmentFromFile", "#", "done");
  return true;
}

// The set sorts the stages and drops repeats: install steps 5, 0 and 5 come out as 0 and 5. Steps
// outside the plan are left out, measured against m_stepNum for the plan in memory and against the
// file's own stage count for a plan file. The two branches also use different sets of excluded
// kinds.
std::vector<int> TreatmentPlanObject::GetAttachmentInstallStep(std::string planFileName) {
  std::set<int> stages;
  if (planFileName.empty() || planFileName == m_treatmentName) {
    for (const auto& record : m_attachments)
      if (!IsAttachmentKindExcluded(AttachmentKindSet::InstallListMemory, record->name) && record->installStep >= 0 &&
          record->installStep < m_stepNum)
        stages.insert(record->installStep);
    return {stages.begin(), stages.end()};
  }
  std::ifstream in;
  if (!m_mouth || !IsPlanBaseName(planFileName) || GetTreatmentFolder().empty() ||
      !OpenPlanFile(GetTreatmentFolder() + planFileName, in))
    return {};
  PlanFileDefaults defaults;
  defaults.arch = m_archType;
  defaults.planTeeth = static_cast<int>(m_teeth.size());
  PlanFileContent content;
  // A damaged file gives the same empty list as a plan without attachments, so callers cannot tell
  // the two apart.
  if (!PlanFile::Parse(in, defaults, content)) return {};
  for (const auto& record : content.attachments)
    if (!IsAttachmentKindExcluded(AttachmentKindSet::InstallListFile, record->name) && record->installStep >= 0 &&
        record->installStep < content.stageCount)
      stages.insert(record->installStep);
  return {stages.begin(), stages.end()};
}

// The files that go with a submitted plan: "_TreatmentInfo.ms" (stage count,
// attachments, IPR), "_TreatmentInfo.stp" (the plan summary) and the gum mesh
// of every stage. Every file goes through a safe writer, so a failed write
// keeps the old file and is reported.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <openctm.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransformPolyDataFilter.h>

#include "anatomy/GingivaObject.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MouthObject.h"
#include "core/SafeFileWriter.h"
#include "core/SamePose.h"
#include "core/ToothObject.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CCommonMethod.h"
#include "core/SingleToothMoveInfo.h"
#include "plan/CollisionInfo.h"
#include "plan/PlanCaseFolder.h"
#include "plan/TreatmentPlanFile.h"
#include "plan/TreatmentPlanObject.h"

namespace fs = std::filesystem;

namespace {

// Row order: k / 4 is the row and k % 4 the column, so k = 7 reads element (1, 3), the y
// translation.
void WriteMatrix(std::ostream& out, vtkMatrix4x4* source) {
  double m[16];
  for (int k = 0; k < 16; ++k) m[k] = source->GetElement(k / 4, k % 4);
  PlanFile::WriteMatrix(out, m);
}

// A null transform is written as the identity, so a record has the same length with or without
// one.
void WriteTransform(std::ostream& out, vtkTransform* t) {
  vtkNew<vtkMatrix4x4> identity;
  if (t) t->Update();
  WriteMatrix(out, t ? t->GetMatrix() : identity.Get());
}

// A failed stream is reported to OpenCTM as 0 bytes taken; WriteCtm also tests the stream itself
// after the save.
CTMuint CTMCALL WriteToStream(const void* buffer, CTMuint count, void* stream) {
  auto* out = static_cast<std::ostream*>(stream);
  out->write(static_cast<const char*>(buffer), count);
  return out->good() ? count : 0;
}

// The mesh's triangles as OpenCTM into the stream; false on any OpenCTM error.
bool WriteCtm(vtkPolyData* mesh, std::ostream& out) {
  if (!mesh || mesh->GetNumberOfPoints() == 0 || !mesh->GetPolys()) return false;
  std::vector<CTMuint> indices;
  auto iter = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    iter->GetCurrentCell(n, ids);
    // Other cells are left out, not split: a mesh of quads alone leaves no indices and returns
    // false.
    if (n != 3) continue;
    for (int k = 0; k < 3; ++k) indices.push_back(static_cast<CTMuint>(ids[k]));
  }
  if (indices.empty()) return false;
  // All points are copied, used or not, so the cells' point ids serve as indices unchanged. Point
  // 2 fills slots 6, 7 and 8.
  std::vector<CTMfloat> vertices(static_cast<std::size_t>(3 * mesh->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    for (int k = 0; k < 3; ++k) vertices[static_cast<std::size_t>(3 * i + k)] = static_cast<CTMfloat>(p[k]);
  }
  CTMcontext context = ctmNewContext(CTM_EXPORT);
  if (!context) return false;
  ctmDefineMesh(context, vertices.data(), static_cast<CTMuint>(mesh->GetNumberOfPoints()), indices.data(),
                static_cast<CTMuint>(indices.size() / 3), nullptr);
  bool written = ctmGetError(context) == CTM_NONE;
  if (written) {
    ctmSaveCustom(context, WriteToStream, &out);
    written = ctmGetError(context) == CTM_NONE && out.good();
  }
  ctmFreeContext(context);
  return written;
}

// 7 gives "07", 12 stays "12" and 100 stays "100".
std::string TwoDigits(int stage) { return (stage < 10 ? "0" : "") + std::to_string(stage); }

// Each tooth's record starts with a presence byte; a present tooth's goes on
// with its id and FDI number, then what `body` writes.
template <typename Find, typename Body>
void ForEachPresentTooth(const std::vector<ToothID>& teeth, std::ostream& out, Find find, Body body) {
  for (ToothID t : teeth) {
    ToothObject* tooth = find(t);
    // A pulled-out tooth is written like a missing one, as a lone 0 byte; only the order of
    // `teeth` tells a reader whose byte it is.
    if (!tooth || tooth->GetIsPullOut()) {
      CBinaryStream::WriteUInt8(out, 0);
      continue;
    }
    CBinaryStream::WriteUInt8(out, 1);
    PlanFile::WriteInt32(out, t);
    PlanFile::WriteInt32(out, ToothIDToFDI(t));
    body(t, tooth);
  }
}

}  // namespace

// The order of the writes is the record's layout, so a reader must take the fields in the same
// order.
void TreatmentPlanObject::WriteAttachmentRecord(std::ostream& out, const TreatmentAttachmentInfo& record) {
  PlanFile::WriteName(out, record.name);
  CBinaryStream::WriteDoubles(out, record.adherePoint.Data(), 3);
  PlanFile::WriteInt32(out, record.toothId);
  PlanFile::WriteInt32(out, record.installStep);
  PlanFile::WriteInt32(out, record.uninstallStep);
  WriteTransform(out, record.placementTransform);
  WriteTransform(out, record.editTransform);
  CBinaryStream::WriteDoubles(out, record.auxPointA.Data(), 3);
  CBinaryStream::WriteDoubles(out, record.auxPointB.Data(), 3);
  PlanFile::WriteInt32(out, record.auxValueA);
  PlanFile::WriteInt32(out, record.auxValueB);
}

// Writes the number of stages, then each stage's number, entry count and entries. With no block or
// no map, a stage count of 0 is the whole output.
void TreatmentPlanObject::WriteIprBlock(std::ostream& out) const {
  IPRStepMap* ipr = m_iprFB ? m_iprFB->Getm_WholeIPRMap(m_archType) : nullptr;
  // Counts only stages that have a list, because the loop below skips the others: three map
  // entries, one with a null list, give 2.
  int stages = 0;
  if (ipr)
    for (const auto& entry : *ipr) stages += entry.second ? 1 : 0;
  PlanFile::WriteInt32(out, stages);
  if (!ipr) return;
  for (const auto& [stage, list] : *ipr) {
    if (!list) continue;
    PlanFile::WriteInt32(out, stage);
    PlanFile::WriteInt32(out, static_cast<int>(list->size()));
    for (const IPRValueInfo& v : *list) {
      PlanFile::WriteInt32(out, v.step);
      PlanFile::WriteInt32(out, v.toothId);
      PlanFile::WriteInt32(out, v.neighbourToothId);
      CBinaryStream::WriteDouble(out, v.value);
    }
  }
}

bool TreatmentPlanObject::SaveAdditionalInfoToMS(std::string name) {
  LOG_INFO("MSG#", "TreatmentPlanObject::SaveAdditionalInfoToMS", "#", "start write attachment info to file");
  if (!PlanCaseFolderSet(m_mouth, "plan's attachment and IPR file")) return false;
  const std::string folder = GetTreatmentFolder();
  // The error code keeps a failed create from throwing; the IsOpen test below decides whether to
  // go on.
  std::error_code ec;
  fs::create_directories(folder, ec);
  SafeFileWriter writer(folder + name + "_TreatmentInfo.ms");
  if (!writer.IsOpen()) return false;
  std::ostream& out = writer.Stream();
  PlanFile::WriteInt32(out, 1);
  PlanFile::WriteInt32(out, m_stepNum);
  PlanFile::WriteInt32(out, static_cast<int>(m_attachments.size()));
  std::cout << "attachment count: " << m_attachments.size() << std::endl;
  for (const auto& record : m_attachments) {
    std::cout << "attachname " << record->name << "  installStep:" << record->installStep
              << "  UninstallStep:" << record->uninstallStep << std::endl;
    WriteAttachmentRecord(out, *record);
  }
  WriteIprBlock(out);
  if (writer.Commit()) return true;
  LOG_WARNING("the file ", name, "_TreatmentInfo.ms was not written");
  return false;
}

// The sections follow one another without markers: a flag, a count or a presence byte tells a
// reader what comes next, so the order of the writes is the format.
bool TreatmentPlanObject::SaveAdditionalInfoToSTP(std::string name) {
  LOG_INFO("MSG#", "TreatmentPlanObject::SaveAdditionalInfoToSTP", "#", "start");
  if (!PlanCaseFolderSet(m_mouth, "plan's stage file")) return false;
  const std::string folder = GetTreatmentFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  SafeFileWriter writer(folder + name + "_TreatmentInfo.stp");
  if (!writer.IsOpen()) return false;
  std::ostream& out = writer.Stream();
  const int submitted = m_maxStepNum;
  PlanFile::WriteInt32(out, 4);
  PlanFile::WriteInt32(out, m_stepNum);
  PlanFile::WriteInt32(out, submitted);

  m_archTransform->Update();
  const bool jawMoved = !IsUnmovedPose(m_archTransform->GetMatrix());
  PlanFile::WriteInt32(out, jawMoved ? 1 : 0);
  if (jawMoved) PlanFile::WriteInt32(out, m_archTransform->GetMatrix()->IsIdentity() ? -1 : m_stepNum);

  const TreatmentDepthInfo depths = m_depthInfo;
  // Only stages 0 to `submitted` count: with `submitted` 5, depths held for stage 6 alone leave
  // the flag at 0 and the section out.
  bool hasDepth = false;
  for (int s = 0; s <= submitted && !hasDepth; ++s) hasDepth = depths.count(s) > 0;
  PlanFile::WriteInt32(out, hasDepth ? 1 : 0);
  const std::vector<ToothID>& teeth = GetToothIDsOfArch(m_archType);
  if (hasDepth)
    for (int s = 0; s <= submitted; ++s) {
      // `submitted` 2 gives three stage headers, even when only stage 1 has depths. A stage
      // without depths is just its number and a 0.
      PlanFile::WriteInt32(out, s);
      const auto stage = depths.find(s);
      PlanFile::WriteInt32(out, stage != depths.end() ? 1 : 0);
      if (stage == depths.end()) continue;
      for (ToothID t : teeth) {
        PlanFile::WriteInt32(out, t);
        const auto points = stage->second.find(t);
        // The count goes before the points, so the ones to write are gathered first: of the
        // distances 0.2, 0 and -0.1, two remain.
        std::vector<std::pair<std::int64_t, double>> touching;
        if (points != stage->second.end())
          for (const auto& [point, distance] : points->second)
            if (distance <= 0) touching.emplace_back(point, distance);
        PlanFile::WriteInt32(out, static_cast<int>(touching.size()));
        for (const auto& [point, distance] : touching) {
          // Keeps the low 32 bits of the 64-bit key: 0x100000005 is written as 5.
          PlanFile::WriteInt32(out, static_cast<int>(static_cast<std::uint32_t>(point & 0xffffffffu)));
          CBinaryStream::WriteDouble(out, distance);
        }
      }
    }

  PlanFile::WriteInt32(out, static_cast<int>(teeth.size()));
  // Each tooth gets a row of equal length, a missing one with zeros after its id. With m_stepNum
  // 10 the row ends in 11 flags, for stages 0 to 10.
  for (ToothID t : teeth) {
    ToothObject* tooth = Tooth(t);
    const bool pulledOut = tooth && tooth->GetIsPullOut();
    PlanFile::WriteInt32(out, t);
    PlanFile::WriteInt32(out, tooth ? 1 : 0);
    PlanFile::WriteInt32(out, pulledOut ? 1 : 0);
    CBinaryStream::WriteDouble(out, tooth ? tooth->GetToothWidth() : 0.0);
    for (int s = 0; s <= m_stepNum; ++s)
      PlanFile::WriteInt32(out, tooth && !pulledOut && IsToothMovingAtStep(t, s) ? 1 : 0);
  }
  const auto find = [this](ToothID t) { return Tooth(t); };
  ForEachPresentTooth(teeth, out, find, [&](ToothID, ToothObject* tooth) {
    // The label's pose in the tooth's own frame.
    vtkNew<vtkMatrix4x4> inverse, pose, label;
    vtkMatrix4x4::Invert(tooth->GetCoordinateSystem()->GetMatrix(), inverse);
    vtkActor* number = tooth->GetToothNumberActor();
    if (auto* user = number ? vtkLinearTransform::SafeDownCast(number->GetUserTransform()) : nullptr)
      label->DeepCopy(user->GetMatrix());
    else if (number && number->GetUserMatrix())
      label->DeepCopy(number->GetUserMatrix());
    // Inverse frame times label pose: with unrotated axes, a tooth at x = 10 and a label at x = 12
    // give x = 2. Without an actor or a user matrix, `label` is still the identity.
    vtkMatrix4x4::Multiply4x4(inverse, label, pose);
    WriteMatrix(out, pose);
  });

  CollisionInfo collisions;
  GetCollisionInfo(&collisions);
  PlanFile::WriteInt32(out, static_cast<int>(collisions.items.size()));
  for (const StepValueEntry& entry : collisions.items) {
    PlanFile::WriteInt32(out, entry.firstToothFDI);
    PlanFile::WriteInt32(out, entry.secondToothFDI);
    PlanFile::WriteInt32(out, entry.firstStep);
    PlanFile::WriteInt32(out, entry.secondStep);
    CBinaryStream::WriteDouble(out, entry.value);
  }

  ForEachPresentTooth(teeth, out, find, [&](ToothID t, ToothObject*) {
    SingleToothMoveInfo info;
    m_mouth->GetFinalMoveInfo(t, info);
    // The record keeps torque before tip; the file wants the move block's
    // outputs 1, 2, 3, 6, 4, 5 (tip is output 4, torque 5).
    const double* v = info.values;
    for (double value : {v[0], v[1], v[2], v[5], v[4], v[3]}) CBinaryStream::WriteDouble(out, value);
  });

  // Must stay alive until the loop below ends, as `fields` points into it.
  const BoltonInfo bolton = m_mouth->GetBoltonInfo();
  const std::string* fields[8] = {&bolton.upperAnteriorWidth, &bolton.lowerAnteriorWidth, &bolton.anteriorRatio,
                                  &bolton.upperFullWidth,     &bolton.lowerFullWidth,     &bolton.fullRatio,
                                  &bolton.upperCrowding,      &bolton.lowerCrowding};
  // 1-based positions in `fields`: 7 and 8 put the crowding values first, 3 and 6 the ratios next,
  // then the widths. atof turns text that is no number into 0.
  for (int field : {7, 8, 3, 6, 1, 4, 2, 5}) CBinaryStream::WriteDouble(out, std::atof(fields[field - 1]->c_str()));
  if (writer.Commit()) return true;
  LOG_WARNING("the file ", name, "_TreatmentInfo.stp was not written");
  return false;
}

// Steps the live model through stages 0 to m_stepNum and copies the gum at each one. A failed
// stage is logged and the loop goes on, so a false result can still leave other stages written.
bool TreatmentPlanObject::SaveGumToCTMFile(std::string fileName) {
  LOG_INFO("MSG#", "TreatmentPlanObject::SaveGumToCTMFile", "#", "start");
  ArchObject* jaw = m_mouth ? m_mouth->GetArchObject(m_archType) : nullptr;
  GingivaObject* gum = jaw ? jaw->GetGingivaObject() : nullptr;
  if (m_stepNum <= 0 || !gum) return true;  // nothing to write
  // fileName becomes a folder name, so it is tested before a folder is made or a file removed.
  if (!IsPlanBaseName(fileName) || !PlanCaseFolderSet(m_mouth, "plan's gum files")) return false;
  const std::string folder = GetTreatmentFolder() + fileName + "/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  vtkActor* actor = gum->GetGingivaActor();
  if (!actor) return true;
  const std::string prefix = m_archType == kLowerArch ? "Lower_gum_" : "Upper_gum_";
  // Stages that no longer exist must not be uploaded with the new ones.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // rfind at position 0 tests the start of the name, so the other jaw's files stay.
    // is_regular_file follows links, hence the separate link test.
    if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && name.rfind(prefix, 0) == 0 &&
        entry.path().extension() == ".ctm")
      fs::remove(entry.path(), ec);
  }
  bool written = true;
  for (int stage = 0; stage <= m_stepNum; ++stage) {
    std::vector<ToothID> moved;
    RecoveryStage(stage, &moved);
    // Has to come before the gum is tested and copied, or the gum would still be that of the stage
    // before.
    if (m_manager && !moved.empty()) m_manager->OnTeethMove(moved);
    if (!gum->GetIsUpToDate()) {
      // The gum still shown is an earlier stage's: it would not fit this stage's teeth.
      LOG_WARNING("the gum of stage ", stage, " could not be made; it is not written");
      written = false;
      continue;
    }
    // A deep copy, so the jaw move below leaves the mesh on screen alone. With nothing shown it
    // stays empty, WriteCtm returns false and the stage counts as failed.
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    if (auto* shown = actor->GetMapper() ? vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput()) : nullptr)
      copy->DeepCopy(shown);
    // Only the last stage gets the jaw's transform: with m_stepNum 12, files 00 to 11 hold the gum
    // as shown and file 12 the moved one.
    if (stage == m_stepNum) {
      vtkNew<vtkTransformPolyDataFilter> moveJaw;
      moveJaw->SetInputData(copy);
      moveJaw->SetTransform(m_archTransform);
      moveJaw->Update();
      copy->DeepCopy(moveJaw->GetOutput());
    }
    SafeFileWriter writer(folder + prefix + TwoDigits(stage) + ".ctm");
    // Commit is reached only once the whole mesh is in the stream, so a partial mesh never becomes
    // the stage's file.
    if (!writer.IsOpen() || !WriteCtm(copy, writer.Stream()) || !writer.Commit()) {
      LOG_WARNING("the gum of stage ", stage, " was not written");
      written = false;
    }
  }
  // Leaves the teeth at the last stage, whichever stage was shown before the call.
  std::vector<ToothID> moved;
  RecoveryStage(m_stepNum, &moved);
  if (m_manager && !moved.empty()) m_manager->OnTeethMove(moved);
  return written;
}

// The registry as binary stream records, and the attachments such a stream
// describes added back.
#include <array>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "attachment/AttachmentRecordStream.h"
#include "core/ConsoleLog.h"
#include "core/ToothObject.h"
#include "attachment/StagedPlan.h"

namespace {

// Flattens the matrix row by row: index 7 is row 7 / 4 = 1, column 7 % 4 = 3, the y translation.
// TransformOf must use the same order, or stored placements come back transposed.
std::array<double, 16> MatrixOf(vtkTransform* t) {
  t->Update();
  std::array<double, 16> m{};
  for (int k = 0; k < 16; ++k) m[k] = t->GetMatrix()->GetElement(k / 4, k % 4);
  return m;
}

vtkSmartPointer<vtkTransform> TransformOf(const std::array<double, 16>& m) {
  auto t = vtkSmartPointer<vtkTransform>::New();
  // Post-multiply mode makes steps concatenated later apply after the loaded matrix; SetMatrix
  // replaces the matrix and leaves the mode on.
  t->PostMultiply();
  vtkNew<vtkMatrix4x4> matrix;
  for (int k = 0; k < 16; ++k) matrix->SetElement(k / 4, k % 4, m[k]);
  t->SetMatrix(matrix);
  t->Update();
  return t;
}

}  // namespace

void AttachmentFB::WriteAttachmentDataToFile(std::fstream& stream) { WriteAttachmentRecords(stream); }

void AttachmentFB::WriteAttachmentRecords(std::ostream& stream) {
  std::vector<std::pair<int, std::vector<AttachmentRecord>>> teeth;
  for (const auto& entry : m_registry) {
    std::vector<AttachmentRecord> records;
    for (AttachmentObject* a : entry.second) {
      AttachmentRecord record;
      record.tooth = entry.first;
      record.name = a->GetName();
      record.placement = MatrixOf(a->GetPlacementTransform());
      record.edit = MatrixOf(a->GetEditTransform());
      records.push_back(record);
    }
    teeth.emplace_back(entry.first, records);
  }
  WriteAttachmentStream(stream, teeth);
}

// Replays the stream's steps in order: a clear step empties its tooth, any other step adds one
// attachment. The layout flag matters to the reader alone; the replay is the same for both.
void AttachmentFB::ApplyRecordSteps(std::istream& stream, bool olderLayout) {
  StagedPlan* plan = Plan();
  for (const AttachmentStreamStep& step : ReadAttachmentStream(stream, olderLayout)) {
    if (step.clearTooth) {
      // Attachments the stream replaces leave the plan and the scene too.
      for (AttachmentObject* a : GetAttachmentModelFromToothID(step.record.tooth)) {
        // The plan is told while the object still exists; DeleteAttachment frees it.
        if (plan) plan->SendDeleteAtta(a);
        DeleteAttachment(a);
      }
      continue;
    }
    std::string name = step.record.name;
    ToothID tooth = step.record.tooth;
    vtkSmartPointer<vtkTransform> placement = TransformOf(step.record.placement);
    vtkSmartPointer<vtkTransform> edit = TransformOf(step.record.edit);
    double origin[3] = {0, 0, 0};
    // The placement carries the shape's origin to the adhere point: a translation of (3, 4, 5)
    // gives adhere (3, 4, 5).
    placement->TransformPoint(origin, origin);
    CVector3d adhere(origin[0], origin[1], origin[2]);
    // A negative result is a failed add; the replay warns and goes on with the next step. The name
    // comes from the stream, so the log gets at most 16 characters of it.
    if (AddAttachment(name, tooth, &adhere, nullptr, placement, edit, false, 0) < 0)
      LOG_WARNING("skipped the stored attachment ", name.size() <= 16 ? name : name.substr(0, 16), " of tooth ", tooth);
  }
}

void AttachmentFB::ReadAttachmentDataFromFile(std::fstream& stream) { ApplyRecordSteps(stream, false); }

void AttachmentFB::ReadAttachmentDataFromFileUnderVersion4(std::fstream& stream) { ApplyRecordSteps(stream, true); }

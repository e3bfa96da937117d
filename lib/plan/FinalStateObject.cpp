/*
 * Holds one saved placement of teeth and jaws and moves it between the case and a stream. Record
 * reads the case into m_record; RestoreTooth and RestoreJaw take tooth values from m_record and
 * jaw transforms from the two matrices, which SetRecord loads. SetMouthObject must come first,
 * because without a mouth Record stores just the name and the restores do nothing.
 */
#include "plan/FinalStateObject.h"

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"

namespace {

// Elements are stored row by row: row 1, column 3 goes to index 7.
void ToElements(vtkMatrix4x4* matrix, std::array<double, 16>& elements) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) elements[r * 4 + c] = matrix->GetElement(r, c);
}

void FromElements(const std::array<double, 16>& elements, vtkMatrix4x4* matrix) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix->SetElement(r, c, elements[r * 4 + c]);
}

}  // namespace

FinalStateObject::FinalStateObject()
    : m_upperArchMatrix(vtkSmartPointer<vtkMatrix4x4>::New()), m_lowerArchMatrix(vtkSmartPointer<vtkMatrix4x4>::New()) {
  for (auto& mesh : m_reservedMeshes) mesh = vtkSmartPointer<vtkPolyData>::New();
}

// Delegates to the default constructor first, because the assignment copies into matrices that
// must already exist.
FinalStateObject::FinalStateObject(const FinalStateObject& other) : FinalStateObject() { *this = other; }

FinalStateObject& FinalStateObject::operator=(const FinalStateObject& other) {
  if (this == &other) return *this;
  m_upperArchMatrix->DeepCopy(other.m_upperArchMatrix);
  m_lowerArchMatrix->DeepCopy(other.m_lowerArchMatrix);
  m_record = other.m_record;
  // The mouth is a plain pointer that both objects then share; the reserved meshes are not copied.
  m_mouthObject = other.m_mouthObject;
  return *this;
}

void FinalStateObject::Clear() {
  m_upperArchMatrix->Identity();
  m_lowerArchMatrix->Identity();
  m_record = FinalStateRecord();
  for (auto& mesh : m_reservedMeshes) mesh->Initialize();
}

void FinalStateObject::Record(const std::string& name) {
  if (m_mouthObject) {
    for (ToothID id = 0; id <= 32; ++id) {
      ToothObject* tooth = m_mouthObject->GetToothObject(id);
      if (!tooth || !tooth->GetCoordinateSystem()) continue;
      tooth->GetCoordinateSystem()->UpdateTransform();
      ToElements(tooth->GetCoordinateSystem()->GetMatrix(), m_record.toothMatrices[id]);
      m_record.toothPullOut[id] = tooth->GetIsPullOut() ? 1 : 0;
    }
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      ArchObject* arch = m_mouthObject->GetArchObject(jaw);
      if (!arch || !arch->GetArchTransform()) continue;
      arch->GetArchTransform()->Update();
      ToElements(arch->GetArchTransform()->GetMatrix(),
                 jaw == kUpperArch ? m_record.upperArchElements : m_record.lowerArchElements);
    }
  }
  m_record.name = name;
}

// Both jaw transforms are set whichever jaw the tooth is in, and before the check of the tooth id,
// so they change even when the id has no slot.
void FinalStateObject::RestoreTooth(ToothObject* tooth) {
  if (!tooth || !m_mouthObject) return;
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    ArchObject* arch = m_mouthObject->GetArchObject(jaw);
    if (!arch || !arch->GetArchTransform()) continue;
    arch->GetArchTransform()->SetMatrix(jaw == kUpperArch ? m_upperArchMatrix : m_lowerArchMatrix);
    arch->GetArchTransform()->Update();
  }
  const ToothID id = tooth->GetToothID();
  if (id < 0 || id >= FinalStateRecord::kToothSlots) return;
  if (CoordinateSystem* frame = tooth->GetCoordinateSystem()) {
    frame->ResetTransform();
    vtkNew<vtkMatrix4x4> matrix;
    FromElements(m_record.toothMatrices[id], matrix);
    frame->SetMatrix(matrix);
    frame->UpdateTransform();
  }
  const bool pulledOut = m_record.toothPullOut[id] != 0;
  tooth->SetIsPullOut(pulledOut);
  if (pulledOut) {
    if (tooth->GetToothActor()) tooth->GetToothActor()->VisibilityOff();
    tooth->SetIsValid(false);
  } else if (tooth->GetToothActor()) {
    tooth->GetToothActor()->VisibilityOn();
  }
}

std::vector<ToothID> FinalStateObject::RestoreJaw(int jaw) {
  std::vector<ToothID> restored;
  if (!m_mouthObject) return restored;
  // Jaw 0 covers ids 0 to 16, jaw 1 covers 17 to 34 and other values cover 0 to 34.
  const ToothID first = jaw == 1 ? 17 : 0;
  const ToothID last = jaw == 0 ? 16 : 34;
  for (ToothID id = first; id <= last; ++id) {
    ToothObject* tooth = m_mouthObject->GetToothObject(id);
    if (!tooth) continue;
    RestoreTooth(tooth);
    if (!tooth->GetIsPullOut()) restored.push_back(id);
  }
  return restored;
}

bool FinalStateObject::ReadFromStream(std::istream& in, int fileVersion) {
  // Starts from the current record, because a version of 0 or below has no jaw section and
  // ReadRecord then keeps the jaw arrays it was given.
  FinalStateRecord read = m_record;
  if (!FinalStateFile::ReadRecord(in, fileVersion, read)) return false;
  SetRecord(read, fileVersion);
  return true;
}

// Both matrices are reset to identity, which they keep for a version of 0 or below; above 0 they
// follow the record's jaw arrays.
void FinalStateObject::SetRecord(const FinalStateRecord& record, int fileVersion) {
  m_record = record;
  m_upperArchMatrix->Identity();
  m_lowerArchMatrix->Identity();
  if (fileVersion > 0) {
    FromElements(m_record.upperArchElements, m_upperArchMatrix);
    FromElements(m_record.lowerArchElements, m_lowerArchMatrix);
  }
}

// Since the jaw section is written, the block must be read with a version above 0; otherwise its
// 256 bytes would be taken for the start of the name.
bool FinalStateObject::WriteToStream(std::ostream& out) const {
  // The block always writes the current version, with the jaw matrices.
  return FinalStateFile::WriteRecord(out, m_record, 1);
}

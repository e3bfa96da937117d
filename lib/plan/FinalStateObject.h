#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "core/ToothID.h"
#include "plan/FinalStateFile.h"

class MouthObject;
class ToothObject;

// One saved target state: the movement of every tooth from its scanned
// placement, its pulled-out flag, and both jaw transforms. Meshes are not kept.
class MOLVRALIB_API FinalStateObject {
 public:
  FinalStateObject();
  // Copies hold their own matrices.
  FinalStateObject(const FinalStateObject& other);
  FinalStateObject& operator=(const FinalStateObject& other);

  void Clear();
  // Copies the placement of the case's teeth and jaws; absent teeth and a
  // missing jaw keep what the state held.
  void Record(const std::string& name);
  void RestoreTooth(ToothObject* tooth);
  // Restores the teeth of the jaw (0 upper, 1 lower, any other value both);
  // returns those that are not pulled out.
  std::vector<ToothID> RestoreJaw(int jaw);
  // False leaves the state as it was.
  bool ReadFromStream(std::istream& in, int fileVersion);
  bool WriteToStream(std::ostream& out) const;
  // Takes a record read from a file of the version.
  void SetRecord(const FinalStateRecord& record, int fileVersion);

  std::string GetName() const { return m_record.name; }
  void SetName(const std::string& name) { m_record.name = name; }
  void SetMouthObject(MouthObject* mouth) { m_mouthObject = mouth; }
  const FinalStateRecord& GetRecord() const { return m_record; }
  vtkMatrix4x4* GetUpperArchMatrix() const { return m_upperArchMatrix; }
  vtkMatrix4x4* GetLowerArchMatrix() const { return m_lowerArchMatrix; }

 private:
  vtkSmartPointer<vtkMatrix4x4> m_upperArchMatrix;
  vtkSmartPointer<vtkMatrix4x4> m_lowerArchMatrix;
  FinalStateRecord m_record;
  vtkSmartPointer<vtkPolyData> m_reservedMeshes[2];
  MouthObject* m_mouthObject = nullptr;
};

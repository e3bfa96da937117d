#pragma once

#include <iosfwd>
#include <string>

#include "korvel/CVector3d.h"

#include "core/MolvraLibExport.h"

// The occlusal plane of the case: a normal and a point on the plane, with the
// further values its file carries. The file "UserDataInfo/OcclusalPlaneData.dat"
// arrives with the case folder; nothing here writes it.
//
// Byte layout (little-endian; a vector is three doubles, 24 bytes):
//   0   int32 header (kept, never interpreted)
//   4   int32 marker: -2 selects layout "2.0", any other value layout "1.0"
// "2.0", 104 bytes: normal @8, second axis @32, third axis @56, origin @80,
//   taken as they stand.
// "1.0", 840 bytes: plane points @8, @104, @200; A @296 (origin offset along
//   the normal), B @328 and C @336 (along the second and third axes), D @344
//   (degrees the second axis turns about the normal); second axis @376, third
//   axis @400, normal @744, origin @792; everything else is skipped. The
//   second axis is turned by D and normalised, the third becomes
//   second x normal, normalised, and the origin moves by A, B and C.
// Every read is checked: a stream shorter than its layout fails and leaves
// the record exactly as it was.
class MOLVRALIB_API OcclusalPlaneData {
 public:
  static constexpr const char* kFileName = "UserDataInfo/OcclusalPlaneData.dat";
  static constexpr int kMarkerLayout2 = -2;
  static constexpr int kLayout1Size = 840;
  static constexpr int kLayout2Size = 104;

  OcclusalPlaneData() = default;

  CVector3d GetNormal() const { return m_Normal; }
  CVector3d GetOrigin() const { return m_Origin; }
  CVector3d GetSecondAxis() const { return m_SecondAxis; }
  CVector3d GetThirdAxis() const { return m_ThirdAxis; }
  CVector3d GetPlanePoint(int index) const { return index >= 0 && index < 3 ? m_PlanePoints[index] : CVector3d(); }
  int GetHeader() const { return m_Header; }
  bool IsLoaded() const { return m_IsLoaded; }

  // Reads the file of the case folder (the folder string directly followed by
  // kFileName). A file that cannot be opened sets the default plane (normal
  // +Y through the origin, axes +Z and +X) and returns false; a file cut
  // short returns false and changes nothing.
  bool ReadFromFile(std::string patientPath);
  // The same from a stream at the start of the record.
  bool ReadFromStream(std::istream& in);

 private:
  void SetDefaultPlane();

  CVector3d m_Normal{0, 1, 0};
  CVector3d m_Origin{0, 0, 0};
  int m_Header = 0;
  CVector3d m_PlanePoints[3];
  CVector3d m_SecondAxis{0, 0, 1};
  CVector3d m_ThirdAxis{1, 0, 0};
  bool m_IsLoaded = false;
};

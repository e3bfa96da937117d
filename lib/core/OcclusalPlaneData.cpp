/*
 * Reads the occlusal plane record in one of two byte layouts, chosen by its second int32, and
 * supplies the default plane. The compact layout is taken as it stands; the long one is turned and
 * shifted into the final plane. Values gather in a copy that replaces the object at the very end.
 */
#include "core/OcclusalPlaneData.h"

#include <cstdint>
#include <istream>

#include <Eigen/Geometry>

#include "korvel/CBinaryStream.h"

namespace {

bool ReadVector(std::istream& in, CVector3d& v) {
  double xyz[3];
  if (!CBinaryStream::ReadDoubles(in, xyz, 3)) return false;
  v = CVector3d(xyz);
  return true;
}

}  // namespace

// Kept here with the stream reader so that the fuzz target needs no file code.
void OcclusalPlaneData::SetDefaultPlane() {
  // Header, plane points and the loaded flag stay as they were.
  m_Normal = CVector3d(0, 1, 0);
  m_Origin = CVector3d(0, 0, 0);
  m_SecondAxis = CVector3d(0, 0, 1);
  m_ThirdAxis = CVector3d(1, 0, 0);
}

bool OcclusalPlaneData::ReadFromStream(std::istream& in) {
  // Everything is read into a copy first, so that a short file changes nothing.
  OcclusalPlaneData next = *this;
  std::int32_t header = 0, marker = 0;
  if (!CBinaryStream::ReadInt32(in, header) || !CBinaryStream::ReadInt32(in, marker)) return false;
  next.m_Header = header;

  if (marker == kMarkerLayout2) {
    if (!ReadVector(in, next.m_Normal) || !ReadVector(in, next.m_SecondAxis) || !ReadVector(in, next.m_ThirdAxis) ||
        !ReadVector(in, next.m_Origin))
      return false;
  } else {
    double a = 0, b = 0, c = 0, d = 0;
    // With the two leading integers these reads and skips add up to 840 bytes; changing one shifts
    // all that follow.
    bool ok = ReadVector(in, next.m_PlanePoints[0]) && CBinaryStream::Skip(in, 72) &&
              ReadVector(in, next.m_PlanePoints[1]) && CBinaryStream::Skip(in, 72) &&
              ReadVector(in, next.m_PlanePoints[2]) && CBinaryStream::Skip(in, 72) &&
              CBinaryStream::ReadDouble(in, a) && CBinaryStream::Skip(in, 24) && CBinaryStream::ReadDouble(in, b) &&
              CBinaryStream::ReadDouble(in, c) && CBinaryStream::ReadDouble(in, d) && CBinaryStream::Skip(in, 24) &&
              ReadVector(in, next.m_SecondAxis) && ReadVector(in, next.m_ThirdAxis) &&
              CBinaryStream::Skip(in, 48 + 32 + 48 + 96 + 96) && ReadVector(in, next.m_Normal) &&
              CBinaryStream::Skip(in, 24) && ReadVector(in, next.m_Origin) && CBinaryStream::Skip(in, 24);
    if (!ok) return false;

    // A right-handed turn by D degrees about the normal; none about a zero normal.
    CVector3d turned = next.m_SecondAxis;
    if (d != 0 && next.m_Normal.Length() > 0) {
      const Eigen::AngleAxisd turn(d * EIGEN_PI / 180.0, next.m_Normal.AsEigen().normalized());
      turned = CVector3d(Eigen::Vector3d(turn * next.m_SecondAxis.AsEigen()));
    }
    // The order counts, as later steps use the new axes. With normal +Y, second axis +Z and D =
    // 90, the second axis becomes +X and the third +Z; A = 2, B = 1 and C = 3 then move an origin
    // at (0, 0, 0) to (1, 2, 3).
    next.m_SecondAxis = turned.UnitVector();
    next.m_ThirdAxis = next.m_SecondAxis.CrossVector(next.m_Normal).UnitVector();
    next.m_Origin = next.m_Origin + next.m_Normal * a;
    next.m_Origin = next.m_Origin + next.m_SecondAxis * b;
    next.m_Origin = next.m_Origin + next.m_ThirdAxis * c;
  }
  next.m_IsLoaded = true;
  *this = next;
  return true;
}

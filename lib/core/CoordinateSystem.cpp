/*
 * Keeps a tooth's local frame apart from the vtkTransform that places it: frame edits change plain
 * vectors, placement edits change the transform, and the world getters combine the two when asked.
 * Those getters use the matrix as last updated, so after Concatenate or ResetTransform call
 * UpdateTransform or GetMatrix first. The frame is stored as a block of fixed size, whereas the
 * edge and root points are not part of it.
 */
#include "core/CoordinateSystem.h"

#include <istream>
#include <ostream>

#include <Eigen/Geometry>

#include "core/ConsoleLog.h"
#include "korvel/CBinaryStream.h"
#include "korvel/CTransformAssistant.h"

namespace {

void WriteVector(std::ostream& out, const CVector3d& v) { CBinaryStream::WriteDoubles(out, v.Data(), 3); }

bool ReadVector(std::istream& in, CVector3d& v) {
  double xyz[3];
  if (!CBinaryStream::ReadDoubles(in, xyz, 3)) return false;
  v.SetPoint(xyz);
  return true;
}

}  // namespace

// PostMultiply makes a later Concatenate act after what the transform already holds, so a new
// movement works in the outer coordinates.
CoordinateSystem::CoordinateSystem() : m_transform(vtkSmartPointer<vtkTransform>::New()) {
  m_transform->PostMultiply();
  m_transform->Identity();
}

CoordinateSystem::~CoordinateSystem() = default;

void CoordinateSystem::GetFrame(CVector3d& origin, CVector3d& axis1, CVector3d& axis2, CVector3d& axis3) const {
  origin = m_origin;
  axis1 = m_axis1;
  axis2 = m_axis2;
  axis3 = m_axis3;
}

void CoordinateSystem::SetFrame(const CVector3d& origin, const CVector3d& axis1, const CVector3d& axis2,
                                const CVector3d& axis3) {
  m_origin = origin;
  m_axis1 = axis1;
  m_axis2 = axis2;
  m_axis3 = axis3;
}

CVector3d CoordinateSystem::GetPoint(int kind) const {
  switch (kind) {
    case ROTATE_CENTER_ORIGIN:
      return m_origin;
    case ROTATE_CENTER_EDGE:
      return m_edgePoint;
    case ROTATE_CENTER_ROOT:
      return m_rootPoint;
    default:
      return CVector3d();
  }
}

// An unknown kind maps the zero point, so the result is then the transform's translation, not
// zero.
CVector3d CoordinateSystem::GetWorldPoint(int kind) const {
  CVector3d out;
  TransformPoint(GetPoint(kind), out);
  return out;
}

void CoordinateSystem::TransformPoint(const CVector3d& in, CVector3d& out) const {
  // The fourth component 1 lets the translation act on the point; q[3] is dropped, which fits
  // matrices without perspective.
  double p[4] = {in[0], in[1], in[2], 1.0};
  double q[4];
  m_transform->GetMatrix()->MultiplyPoint(p, q);
  out.SetValue(q[0], q[1], q[2]);
}

CVector3d CoordinateSystem::MapDirection(const CVector3d& v) const {
  // With 0 as fourth component the translation drops out. The result is not normalised, so a scale
  // in the matrix changes its length.
  double p[4] = {v[0], v[1], v[2], 0.0};
  double q[4];
  m_transform->GetMatrix()->MultiplyPoint(p, q);
  return CVector3d(q[0], q[1], q[2]);
}

void CoordinateSystem::Translate(double dx, double dy, double dz) { m_origin += CVector3d(dx, dy, dz); }

void CoordinateSystem::Rotate(double angleDegrees, double x, double y, double z) {
  Eigen::Vector3d axis(x, y, z);
  // A zero axis gives no direction to turn about, so the frame stays. Otherwise 90 degrees about z
  // takes (1, 0, 0) to (0, 1, 0).
  if (axis.norm() <= 0.0) return;
  const Eigen::AngleAxisd rotation(angleDegrees * 3.14159265358979323846 / 180.0, axis.normalized());
  for (CVector3d* a : {&m_axis1, &m_axis2, &m_axis3}) {
    *a = CVector3d(Eigen::Vector3d(rotation * a->AsEigen()));
    a->Unit();
  }
}

vtkMatrix4x4* CoordinateSystem::GetMatrix() {
  m_transform->Update();
  return m_transform->GetMatrix();
}

void CoordinateSystem::SetMatrix(vtkMatrix4x4* matrix) {
  m_transform->Identity();
  // The elements are copied, so later edits of matrix do not show here; null leaves the identity.
  if (matrix) m_transform->Concatenate(matrix);
  m_transform->Update();
}

void CoordinateSystem::Concatenate(vtkSmartPointer<vtkLinearTransform> t) {
  if (t) m_transform->Concatenate(t);
}

void CoordinateSystem::ResetTransform() { m_transform->Identity(); }

void CoordinateSystem::UpdateTransform() { m_transform->Update(); }

// Writes 1 byte, a frame of five vectors (5 * 3 * 8 = 120 bytes), the transform twice and the
// frame again: 1 + 120 + 128 + 128 + 120 = 497. A change here needs the same change in
// ReadFromFile.
void CoordinateSystem::WriteToFile(std::ostream& out) const {
  m_transform->Update();
  const auto writeFrame = [&]() {
    WriteVector(out, m_axis1);
    WriteVector(out, m_axis2);
    WriteVector(out, m_axis3);
    WriteVector(out, m_origin);
    WriteVector(out, m_origin);
  };
  CBinaryStream::WriteUInt8(out, 0);
  writeFrame();
  CTransformAssistant::WriteTransToFile(out, m_transform);
  CTransformAssistant::WriteTransToFile(out, m_transform);
  writeFrame();
}

bool CoordinateSystem::ReadFromFile(std::istream& in) {
  // The whole block is checked before anything is taken over.
  if (!CBinaryStream::CountFits(in, kBlockSize, 1)) {
    in.setstate(std::ios::failbit);
    LOG_ERR("coordinate-system block cut short");
    return false;
  }
  std::uint8_t reserved = 0;
  // Locals hold the values until the last read has worked, so a failure leaves the members
  // untouched. v[4], the second copy of the origin, is dropped.
  CVector3d v[5];
  bool ok = CBinaryStream::ReadUInt8(in, reserved);
  for (int i = 0; ok && i < 5; ++i) ok = ReadVector(in, v[i]);
  auto stored = vtkSmartPointer<vtkTransform>::New();
  ok = ok && CTransformAssistant::ReadTransFromFile(in, stored);
  // 248 = 128 + 120, the second transform and the second frame, so the stream ends right behind
  // the block.
  ok = ok && CBinaryStream::Skip(in, 248);
  if (!ok) {
    LOG_ERR("coordinate-system block cut short");
    return false;
  }
  m_axis1 = v[0];
  m_axis2 = v[1];
  m_axis3 = v[2];
  m_origin = v[3];
  // The state files restore each tooth's placement later.
  m_transform->Identity();
  return true;
}

#pragma once

#include <iosfwd>

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

// Which point of a tooth frame a rotation turns about.
enum RotateCenterType : int {
  ROTATE_CENTER_ORIGIN = 1,
  ROTATE_CENTER_EDGE = 2,
  ROTATE_CENTER_ROOT = 3,
};

// The local frame of a tooth (origin, mesio-distal axis, axis across the arch,
// long axis toward the crown) in the tooth's own coordinates, the incisal-edge
// and root points, and the transform that places the tooth in the jaw.
class MOLVRALIB_API CoordinateSystem {
 public:
  // Size of the stored block.
  static constexpr int kBlockSize = 497;

  CoordinateSystem();
  ~CoordinateSystem();
  CoordinateSystem(const CoordinateSystem&) = delete;
  CoordinateSystem& operator=(const CoordinateSystem&) = delete;

  void GetFrame(CVector3d& origin, CVector3d& axis1, CVector3d& axis2, CVector3d& axis3) const;
  void SetFrame(const CVector3d& origin, const CVector3d& axis1, const CVector3d& axis2, const CVector3d& axis3);
  CVector3d GetAxis1() const { return m_axis1; }
  CVector3d GetAxis2() const { return m_axis2; }
  CVector3d GetAxis3() const { return m_axis3; }
  // The axis as a direction through the transform as last updated.
  CVector3d GetWorldAxis1() const { return MapDirection(m_axis1); }
  CVector3d GetWorldAxis2() const { return MapDirection(m_axis2); }
  CVector3d GetWorldAxis3() const { return MapDirection(m_axis3); }
  // 1 origin, 2 edge point, 3 root point; zero for any other kind.
  CVector3d GetPoint(int kind) const;
  CVector3d GetWorldPoint(int kind) const;
  void TransformPoint(const CVector3d& in, CVector3d& out) const;
  void SetEdgePoint(const CVector3d& p) { m_edgePoint = p; }
  void SetRootPoint(const CVector3d& p) { m_rootPoint = p; }

  // Moves the origin only.
  void Translate(double dx, double dy, double dz);
  // Turns the three axes about the direction (right-hand rule) and leaves them
  // at unit length; points and transform stay.
  void Rotate(double angleDegrees, double x, double y, double z);

  vtkSmartPointer<vtkTransform> GetTransform() const { return m_transform; }
  vtkMatrix4x4* GetMatrix();
  void SetMatrix(vtkMatrix4x4* matrix);
  // Live link: later changes of t show through.
  void Concatenate(vtkSmartPointer<vtkLinearTransform> t);
  void ResetTransform();
  void UpdateTransform();

  // The fixed 497-byte block at the stream's position.
  void WriteToFile(std::ostream& out) const;
  // Reads a block written by WriteToFile; the stored transform is replaced by
  // the identity. On a short or failed stream returns false and leaves the
  // frame as it was.
  bool ReadFromFile(std::istream& in);

 private:
  CVector3d MapDirection(const CVector3d& v) const;

  CVector3d m_edgePoint;
  CVector3d m_rootPoint;
  CVector3d m_origin;
  CVector3d m_axis1;
  CVector3d m_axis2;
  CVector3d m_axis3;
  vtkSmartPointer<vtkTransform> m_transform;
};

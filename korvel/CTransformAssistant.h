#pragma once

#include <iosfwd>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// Building rigid frames as vtkTransforms and storing them in binary streams.
class KORVEL_API CTransformAssistant {
 public:
  // Size of one transform record in a stream.
  static constexpr int kTransformRecordSize = 128;

  // World-to-local transform of the frame at origin whose x axis is d1 and
  // whose y axis is d2 made orthogonal to d1; z = x cross y. Post-multiply mode.
  static vtkSmartPointer<vtkTransform> CreateToLocalTrans(const CVector3d& origin, const CVector3d& d1,
                                                          const CVector3d& d2);

  // The same frame as CreateToLocalTrans: local coordinate 0 runs along a,
  // coordinate 1 along b made orthogonal to a, coordinate 2 along a x b.
  static vtkSmartPointer<vtkTransform> CreateWorldToLocalTrans(const CVector3d& origin, const CVector3d& a,
                                                               const CVector3d& b);

  // Replaces what trans holds (post-multiply mode) by the rigid transform
  // that carries fromPoint onto toPoint and the direction fromDir onto toDir
  // by the smallest turn. A zero direction gives false and leaves trans as it was.
  static bool TransVectorFromTo(const CVector3d& fromPoint, const CVector3d& fromDir, const CVector3d& toPoint,
                                const CVector3d& toDir, vtkTransform* trans);

  // Rigid transform carrying frame A (origin, x, y) onto frame B: origin onto
  // origin, x onto x, y onto the part of y orthogonal to x. Post-multiply mode.
  static vtkSmartPointer<vtkTransform> CreatePoseTransfrom(CVector3d fromOrigin, CVector3d fromX, CVector3d fromY,
                                                           CVector3d toOrigin, CVector3d toX, CVector3d toY);

  // The two jaw transforms (reset to translations) that restore the
  // upper/lower relationship after an alignment:
  // - each free jaw (no fixed tooth) is shifted along z by its own value,
  //   the mean mesio-distal drift of its end teeth, so its front follows them;
  // - then the incisal part brings the overjet (horizontal, upper z minus
  //   lower z, after the shifts above) and the overbite (vertical, lower y
  //   minus upper y) to kIncisalTarget each: half by each jaw (upper moves
  //   by (0, -dv, +dh), lower by (0, +dv, -dh)), all by the free jaw when the
  //   other holds a fixed tooth, none when both do or when either incisal
  //   value is not finite (missing).
  static constexpr double kIncisalTarget = 2.0;
  static void CalcArchTransForOcclusalRelationship(double horizontal, double vertical, bool upperFixed, bool lowerFixed,
                                                   double upperValue, double lowerValue, vtkTransform* upper,
                                                   vtkTransform* lower);

  // The transform's 4x4 matrix (as last updated), row by row, as 16
  // little-endian doubles: exactly 128 bytes.
  static void WriteTransToFile(std::ostream& out, vtkTransform* trans);
  // Reads one record into trans (identity, then the stored matrix). On a
  // short stream returns false and leaves trans unchanged.
  static bool ReadTransFromFile(std::istream& in, vtkTransform* trans);
};

/*
 * Normalises vectors; the copying form relies on the in-place one.
 */
#include "korvel/CVector3d.h"

CVector3d& CVector3d::Unit() {
  const double n = m_v.norm();
  if (n > 0.0) m_v /= n;
  return *this;
}

CVector3d CVector3d::UnitVector() const {
  CVector3d v(*this);
  v.Unit();
  return v;
}

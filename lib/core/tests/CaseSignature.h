/*
 * Flattens a mouth into text, one line per jaw and one per existing tooth, and finds where two
 * such texts part. Meshes enter only through their point and cell counts, while matrices, frames
 * and feature points enter by value, so equal signatures do not prove equal vertices.
 */
#pragma once

#include <iomanip>
#include <sstream>
#include <string>

#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

// Everything the case files carry, as text, so two models compare in one line.
inline std::string CaseSignature(MouthObject* mouth) {
  std::ostringstream s;
  // Twelve significant digits hide rounding noise: 0.1 + 0.2 and 0.3 print alike.
  s << std::setprecision(12);
  auto matrix = [&s](vtkMatrix4x4* m) {
    for (int i = 0; i < 16; ++i) s << m->GetElement(i / 4, i % 4) << ' ';
  };
  auto vec = [&s](const CVector3d& v) { s << '(' << v[0] << ',' << v[1] << ',' << v[2] << ')'; };
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    ArchObject* a = mouth->GetArchObject(arch);
    s << "jaw " << arch << " present " << a->GetArchExist() << " points " << a->GetArchPolyData()->GetNumberOfPoints()
      << " teeth " << a->GetToothCount() << " matrix ";
    a->GetArchTransform()->Update();
    matrix(a->GetArchTransform()->GetMatrix());
    s << '\n';
  }
  for (ToothID id = 1; id <= 32; ++id) {
    ToothObject* t = mouth->GetToothObject(id);
    // A missing tooth writes no line, so a tooth found in only one of two models makes the texts
    // differ from its line on.
    if (!t) continue;
    CoordinateSystem* f = t->GetCoordinateSystem();
    ToothFeatureObject* feature = t->GetToothFeatureObject();
    s << "tooth " << id << " mesh " << t->GetToothPolyData()->GetNumberOfPoints() << '/'
      << t->GetToothPolyData()->GetNumberOfCells() << " crown " << t->GetCrownPolyData()->GetNumberOfPoints()
      << " boundary " << t->GetBoundaryLinePolyData()->GetNumberOfPoints() << " type " << t->GetToothType()
      << " pulled " << t->GetIsPullOut() << " frame ";
    vec(f->GetPoint(1));
    vec(f->GetAxis1());
    vec(f->GetAxis2());
    vec(f->GetAxis3());
    s << " matrix ";
    matrix(f->GetMatrix());
    s << " feature " << feature->GetIsToothLongAxisExist() << ' ';
    vec(feature->GetFAPoint());
    vec(feature->GetToothFACCDirection());
    vec(feature->GetToothEdgeDirection());
    vec(feature->GetToothEdgeMiddlePoint());
    vec(feature->GetEdgeLineTwoEndPoints()[0]);
    vec(feature->GetEdgeLineTwoEndPoints()[1]);
    s << '\n';
  }
  return s.str();
}

// The first line where two signatures differ, or empty when they are equal.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ga = static_cast<bool>(std::getline(sa, la));
    const bool gb = static_cast<bool>(std::getline(sb, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb) return "line " + std::to_string(line) + ":\n  " + la + "\n  " + lb;
  }
}

#pragma once

#include <string>
#include <vector>

#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// A hollow gum for printing: the closed outer gum without its face on the
// base plane, a copy of it offset inward by the thickness along vertex
// normals (the mean of the distinct face directions around a vertex,
// lengthened at creases and corners so every face's plane stays a thickness
// away), and a band joining the two rims on the base plane. The result is
// one closed, manifold shell, open to the hollow under the gum's top. A
// vertex offset only holds where the gum's features are wider than the wall;
// where it would fold through itself (a generated gum's top meeting its
// walls) the inner wall is the level set of the distance to the gum's top
// and walls at the thickness, sampled on a grid of a quarter of the
// thickness, cut at the base plane and joined to the gum's rim by a band
// triangulated in the plane. Pockets of that level set sealed inside a thick
// wall stay solid.
//
// The stiffener is a bar read from a binary STL (its length along x from 0 to
// 1, its foot on z = 0), stretched between two points of the first list of
// base control points and stood on the base plane, then united with the
// shell. Kind 0 joins the list's first and last points (the two back ends of
// the arch); kind 1 joins the points a quarter and three quarters along it
// (across the premolars). A stiffener that cannot be read or united is left
// out and the shell kept.
//
// An input that is not a closed triangle surface with a face on the base
// plane, or a thickness that is not positive, gives an output without cells:
// no shell. No shared state: one object per thread, several at once.
class KORVEL_API GingivaShell {
 public:
  explicit GingivaShell(int arch);

  void SetGingivalThickness(double thickness) { m_thickness = thickness; }
  void SetBasePlane(vtkPlane* plane) { m_basePlane = plane; }
  void SetTopControlPoints(const std::vector<CVector3d>& first, const std::vector<CVector3d>& second);
  void SetBaseControlPoints(const std::vector<CVector3d>& first, const std::vector<CVector3d>& second);
  void SetIsAddStiffener(bool add, const std::string& path, int kind);
  void SetOuterGingivaPolyData(vtkPolyData* gum) { m_outer = gum; }
  // The top surface alone; kept for the caller, the offset is made from the outer gum.
  void SetInlayerGingivaPolyData(vtkPolyData* gum) { m_inlayer = gum; }

  // False, with an output without cells, when no shell can be made.
  bool Update();
  vtkSmartPointer<vtkPolyData> GetOutput() const { return m_output; }
  // Whether the last Update united a stiffener.
  bool GetStiffenerAdded() const { return m_stiffenerAdded; }

 private:
  bool BuildShell();
  bool AddStiffener();

  int m_arch;
  double m_thickness = 0.0;
  vtkSmartPointer<vtkPlane> m_basePlane;
  std::vector<CVector3d> m_topControlPoints[2];
  std::vector<CVector3d> m_baseControlPoints[2];
  bool m_isAddStiffener = false;
  std::string m_stiffenerPath;
  int m_stiffenerKind = 0;
  vtkSmartPointer<vtkPolyData> m_outer;
  vtkSmartPointer<vtkPolyData> m_inlayer;
  vtkSmartPointer<vtkPolyData> m_output;
  bool m_stiffenerAdded = false;
};

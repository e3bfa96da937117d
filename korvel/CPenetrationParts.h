#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "korvel/KorvelExport.h"
#include "korvel/ToothCollision.h"

class vtkDoubleArray;
class vtkLinearTransform;
class vtkPolyData;

// The penetration-mode per-vertex values of one pair of meshes (those of
// CPolydataMethods::distance_mesh_2_mesh with VertexValues::kPenetration)
// cut into parts that may run on different threads, so that a few pairs
// with many vertices behind the other surface share the cores evenly. The
// values and the record are the single call's, bit for bit, in whatever
// order and on whatever threads the parts run.
//
// Order: construct (on one thread; the trees are built there when missing
// and the arrays sized), RunSide(0) and RunSide(1) (at once if wished), then
// PrepareGroups() on one thread, RunGroup(k) for every k below its count (at
// once if wished), then Finish(). Each part writes only its own vertices'
// values and its own record; the meshes, trees and transforms are only read
// and must not change until Finish.
class KORVEL_API CPenetrationParts {
 public:
  // values1/values2 may be null: that side's values are then not kept (a
  // caller that needs only the points behind and the record saves writing
  // every point's bound).
  CPenetrationParts(vtkPolyData* mesh1, vtkLinearTransform* transform1, vtkPolyData* mesh2,
                    vtkLinearTransform* transform2, vtkDoubleArray* values1, vtkDoubleArray* values2);
  ~CPenetrationParts();
  CPenetrationParts(const CPenetrationParts&) = delete;
  CPenetrationParts& operator=(const CPenetrationParts&) = delete;

  // The top of one side's walk (0: mesh 1's vertices, 1: mesh 2's) and the
  // points no triangle uses; the vertex groups below it are left as groups.
  void RunSide(int side);
  // The number of groups both sides left.
  std::size_t PrepareGroups();
  void RunGroup(std::size_t group);
  // The pair's record, the default one for a null or triangle-free mesh.
  ToothCollision Finish() const;
  // After the groups: the points of one side with a negative value (those
  // behind the other surface) and their values, in point id order; what a
  // scan of the side's values for negatives gives, without the scan.
  void Behind(int side, std::vector<std::pair<std::int64_t, double>>& behind) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

#pragma once

#include <cstddef>
#include <limits>
#include <memory>

#include "korvel/KorvelExport.h"
#include "korvel/ToothCollision.h"

class vtkLinearTransform;
class vtkPolyData;

// The plain signed distance of two meshes (the record of the four-argument
// CPolydataMethods::distance_mesh_2_mesh) cut into parts that may run on
// different threads: each side's vertex hierarchy is cut into its top
// groups, and each group is searched against the other mesh on its own.
// The smallest value wins, mesh 1's on a tie, then the earlier part's, so
// the record depends on the meshes and placements alone, not on the order
// or threads the parts run on. The value is the plain form's; so are the
// contact points, unless two vertices (or two triangles at a shared edge or
// corner) tie exactly, where either may be named.
//
// A guess of a value above the pair's distance (the last one measured, with
// room for the moves since) lets the parts pass over every group that cannot
// beat it; a guess at or below the distance leaves no part with a value
// (Missed), and the parts are run once more without it (DropGuess).
//
// Order: construct on one thread (the trees are built there when missing),
// RunPart(k) for every k below PartCount() (at once if wished), when Missed()
// DropGuess() and RunPart(k) for every k again, then Finish(). The meshes and
// transforms are only read and must not change until Finish.
class KORVEL_API CClosestPairParts {
 public:
  // An infinite or NaN guess is none.
  CClosestPairParts(vtkPolyData* mesh1, vtkLinearTransform* transform1, vtkPolyData* mesh2,
                    vtkLinearTransform* transform2, double guess = std::numeric_limits<double>::infinity());
  ~CClosestPairParts();
  CClosestPairParts(const CClosestPairParts&) = delete;
  CClosestPairParts& operator=(const CClosestPairParts&) = delete;

  std::size_t PartCount() const;
  void RunPart(std::size_t part);
  // True when a guess was given and no part found a value below it.
  bool Missed() const;
  void DropGuess();
  // The default record for a null or triangle-free mesh.
  ToothCollision Finish() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

/*
 * Finds the rigid matrix that moves a source mesh onto a target by iterative closest points.
 * RigidClosestPointMatrix aligns the centroids, takes evenly spaced source points as landmarks,
 * then in rounds asks ClosestCells for their nearest target points and fits a rotation and
 * translation to the pairs. ClosestCells answers from a tree of boxes over the target's cells and
 * hands doubtful queries to a VTK locator. Per-thread counters tell how many queries the latest
 * run made and how many went to VTK.
 */
#include "core/RigidRegistration.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkLandmarkTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

namespace molvra {
namespace {

thread_local ClosestPointQueryCount t_count;

// vtkIterativeClosestPointTransform's own landmark bound.
constexpr vtkIdType kMaximumLandmarks = 200;

// Squared distance to the box, 0 inside it. For x = (3, 0, 0) and a box from 0 to 1 on each axis,
// above = 2 on the first axis gives 4. No cell within the box can be nearer, which is what lets
// Find skip it.
double Distance2ToBox(const double x[3], const double box[6]) {
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double below = box[2 * k] - x[k];
    const double above = x[k] - box[2 * k + 1];
    if (below > 0.0)
      d2 += below * below;
    else if (above > 0.0)
      d2 += above * above;
  }
  return d2;
}

// Closest points on a mesh's cells, each found as VTK's cell locator finds
// it: the cell with the least distance that vtkCell::EvaluatePosition gives,
// and that cell's point. Ties within rounding, and cells the evaluation
// refuses, are left to a VTK locator, whose visiting order decides them.
class ClosestCells {
 public:
  // The mesh is borrowed and must stay alive and unchanged, since the cell boxes are taken once
  // here. A mesh without cells gets no tree.
  explicit ClosestCells(vtkPolyData* mesh) : m_mesh(mesh) {
    const vtkIdType cells = mesh->GetNumberOfCells();
    m_boxes.resize(static_cast<std::size_t>(cells));
    m_order.resize(static_cast<std::size_t>(cells));
    std::iota(m_order.begin(), m_order.end(), vtkIdType(0));
    for (vtkIdType c = 0; c < cells; ++c) mesh->GetCellBounds(c, m_boxes[static_cast<std::size_t>(c)].data());
    m_weights.resize(static_cast<std::size_t>(std::max(1, mesh->GetMaxCellSize())));
    if (cells > 0) {
      m_nodes.emplace_back();
      Build(0, 0, cells);
    }
  }

  // Walks the tree depth first, keeping near-best cells in m_near and lowering best as it goes.
  // Stack, cell and list are members reused between calls, so one object serves one thread at a
  // time.
  void Find(const double x[3], double closest[3]) {
    ++t_count.queries;
    m_near.clear();
    double best = std::numeric_limits<double>::max();
    bool refused = false;
    m_stack.clear();
    if (!m_nodes.empty()) m_stack.push_back(0);
    while (!m_stack.empty()) {
      const Node& node = m_nodes[m_stack.back()];
      m_stack.pop_back();
      if (Distance2ToBox(x, node.box) > Reach(best)) continue;
      if (node.count > 0) {
        for (vtkIdType i = node.first; i < node.first + node.count; ++i) {
          const vtkIdType cellId = m_order[static_cast<std::size_t>(i)];
          if (Distance2ToBox(x, m_boxes[static_cast<std::size_t>(cellId)].data()) > Reach(best)) continue;
          m_mesh->GetCell(cellId, m_cell);
          Candidate found;
          int subId = 0;
          double pcoords[3];
          found.dist2 = std::numeric_limits<double>::max();
          // A refused cell might have been the closest, so a single refusal sends the whole query
          // to VTK.
          if (m_cell->EvaluatePosition(x, found.point, subId, pcoords, found.dist2, m_weights.data()) < 0) {
            refused = true;
            continue;
          }
          if (found.dist2 > Reach(best)) continue;
          best = std::min(best, found.dist2);
          m_near.push_back(found);
        }
        continue;
      }
      // The nearer child last, so that it is taken first.
      const int a = node.left;
      const int b = node.left + 1;
      const bool aFirst = Distance2ToBox(x, m_nodes[a].box) <= Distance2ToBox(x, m_nodes[b].box);
      m_stack.push_back(aFirst ? b : a);
      m_stack.push_back(aFirst ? a : b);
    }
    const Candidate* answer = nullptr;
    bool tied = refused;
    // m_near may hold cells taken while best was still larger, so they are tested again. Cells
    // that share an edge or corner can give the same point bit for bit, and that is no tie.
    for (const Candidate& c : m_near) {
      if (c.dist2 > Reach(best)) continue;
      if (!answer)
        answer = &c;
      else if (std::memcmp(answer->point, c.point, sizeof c.point) != 0)
        tied = true;
    }
    if (answer && !tied) {
      std::copy(answer->point, answer->point + 3, closest);
      return;
    }
    // Also reached when no cell was found, as for a mesh without cells.
    AskVtk(x, closest);
  }

 private:
  struct Node {
    double box[6];
    vtkIdType first = 0;
    vtkIdType count = 0;  // cells of a leaf; 0 for an inner node
    int left = -1;        // an inner node's children: left and left + 1
  };
  struct Candidate {
    double point[3];
    double dist2;
  };

  // Everything that could be the closest cell once rounding is allowed for.
  static double Reach(double best) {
    // The slack is relative for larger distances and fixed for tiny ones: best = 4 reaches
    // 4.00000004, while best = 0.0001 gets 1e-10 added. The starting maximum is returned as is,
    // since adding to it would overflow to infinity.
    return best == std::numeric_limits<double>::max() ? best : best + std::max(best * 1e-8, 1e-10);
  }

  // Fills node `slot` with cells [first, end) of m_order: a leaf of at most
  // four cells, or two children split at the median along the widest axis.
  void Build(int slot, vtkIdType first, vtkIdType end) {
    double box[6];
    for (int k = 0; k < 3; ++k) {
      box[2 * k] = std::numeric_limits<double>::max();
      box[2 * k + 1] = -std::numeric_limits<double>::max();
    }
    for (vtkIdType i = first; i < end; ++i) {
      const double* b = m_boxes[static_cast<std::size_t>(m_order[static_cast<std::size_t>(i)])].data();
      for (int k = 0; k < 3; ++k) {
        box[2 * k] = std::min(box[2 * k], b[2 * k]);
        box[2 * k + 1] = std::max(box[2 * k + 1], b[2 * k + 1]);
      }
    }
    std::copy(box, box + 6, m_nodes[slot].box);
    if (end - first <= 4) {
      m_nodes[slot].first = first;
      m_nodes[slot].count = end - first;
      return;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (box[2 * k + 1] - box[2 * k] > box[2 * axis + 1] - box[2 * axis]) axis = k;
    // At least five cells are left here, so neither half is empty: five split into two and three.
    const vtkIdType middle = first + (end - first) / 2;
    auto centre = [this, axis](vtkIdType cell) {
      const double* b = m_boxes[static_cast<std::size_t>(cell)].data();
      return b[2 * axis] + b[2 * axis + 1];
    };
    std::nth_element(m_order.begin() + first, m_order.begin() + middle, m_order.begin() + end,
                     [&](vtkIdType p, vtkIdType q) { return centre(p) < centre(q); });
    // Adding nodes may move the vector's storage, so nodes are reached by index and not by a kept
    // reference. Both children are added before either is built, which puts them at left and left
    // + 1.
    const int left = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes.emplace_back();
    m_nodes[slot].left = left;
    Build(left, first, middle);
    Build(left + 1, middle, end);
  }

  // The registration's own locator, made as it makes it, on the first tie.
  void AskVtk(const double x[3], double closest[3]) {
    ++t_count.askedOfVtk;
    // Built once and kept, so a run without doubtful queries does not pay for it.
    if (!m_vtk) {
      m_vtk = vtkSmartPointer<vtkCellLocator>::New();
      m_vtk->SetDataSet(m_mesh);
      m_vtk->SetNumberOfCellsPerBucket(1);
      m_vtk->BuildLocator();
    }
    vtkIdType cellId = -1;
    int subId = 0;
    double dist2 = 0.0;
    m_vtk->FindClosestPoint(x, closest, cellId, subId, dist2);
  }

  vtkPolyData* m_mesh;
  std::vector<std::array<double, 6>> m_boxes;
  std::vector<vtkIdType> m_order;
  std::vector<Node> m_nodes;
  std::vector<int> m_stack;
  std::vector<Candidate> m_near;
  std::vector<double> m_weights;
  vtkNew<vtkGenericCell> m_cell;
  vtkSmartPointer<vtkCellLocator> m_vtk;
};

}  // namespace

ClosestPointQueryCount LastClosestPointQueryCount() { return t_count; }

// Step for step vtkIterativeClosestPointTransform::InternalUpdate (VTK 9.1)
// with the settings named above: single-precision landmark sets, the
// centroid translation, then per iteration the closest points, the landmark
// transform and the landmarks moved by it.
vtkSmartPointer<vtkMatrix4x4> RigidClosestPointMatrix(vtkPolyData* source, vtkPolyData* target, int iterations) {
  // Reset before the checks, so a call that returns null reports zero queries.
  t_count = ClosestPointQueryCount();
  if (!source || !target || source->GetNumberOfPoints() == 0 || target->GetNumberOfPoints() == 0) return nullptr;
  ClosestCells closestCells(target);

  const vtkIdType sourcePoints = source->GetNumberOfPoints();
  vtkIdType step = 1;
  // Whole-number division: 1000 points give a step of 5 and 200 landmarks, but 399 points give a
  // step of 1 and 399 landmarks, so the constant sets the step and is no hard limit.
  if (sourcePoints > kMaximumLandmarks) step = sourcePoints / kMaximumLandmarks;
  const vtkIdType landmarks = sourcePoints / step;

  vtkNew<vtkPoints> points1;
  points1->SetNumberOfPoints(landmarks);
  vtkNew<vtkPoints> closestPoints;
  closestPoints->SetNumberOfPoints(landmarks);
  vtkNew<vtkPoints> points2;
  points2->SetNumberOfPoints(landmarks);

  vtkNew<vtkTransform> accumulate;
  // With post-multiplication a new matrix acts after those already gathered, so the result starts
  // from the original source position.
  accumulate->PostMultiply();

  double p1[3];
  double p2[3];
  double sourceCentroid[3] = {0, 0, 0};
  for (vtkIdType i = 0; i < sourcePoints; ++i) {
    source->GetPoint(i, p1);
    for (int k = 0; k < 3; ++k) sourceCentroid[k] += p1[k];
  }
  for (double& c : sourceCentroid) c /= sourcePoints;
  double targetCentroid[3] = {0, 0, 0};
  const vtkIdType targetPoints = target->GetNumberOfPoints();
  for (vtkIdType i = 0; i < targetPoints; ++i) {
    target->GetPoint(i, p2);
    for (int k = 0; k < 3; ++k) targetCentroid[k] += p2[k];
  }
  for (double& c : targetCentroid) c /= targetPoints;
  accumulate->Translate(targetCentroid[0] - sourceCentroid[0], targetCentroid[1] - sourceCentroid[1],
                        targetCentroid[2] - sourceCentroid[2]);
  accumulate->Update();
  for (vtkIdType i = 0, j = 0; i < landmarks; ++i, j += step) {
    double out[3];
    accumulate->InternalTransformPoint(source->GetPoint(j), out);
    points1->SetPoint(i, out);
  }

  vtkNew<vtkLandmarkTransform> landmark;
  landmark->SetModeToRigidBody();
  vtkPoints* a = points1;
  vtkPoints* b = points2;
  // The count is tested after the fit, so one round runs even when iterations is 0 or less.
  for (int iteration = 0;;) {
    for (vtkIdType i = 0; i < landmarks; ++i) {
      double out[3];
      closestCells.Find(a->GetPoint(i), out);
      closestPoints->SetPoint(i, out);
    }
    landmark->SetSourceLandmarks(a);
    landmark->SetTargetLandmarks(closestPoints);
    landmark->Update();
    accumulate->Concatenate(landmark->GetMatrix());
    // The last fit is already in accumulate; moving the landmarks once more would serve no further
    // round.
    if (++iteration >= iterations) break;
    for (vtkIdType i = 0; i < landmarks; ++i) {
      a->GetPoint(i, p1);
      landmark->InternalTransformPoint(p1, p2);
      b->SetPoint(i, p2);
    }
    // Swapping the pointers makes the moved landmarks the next round's input without copying them.
    std::swap(a, b);
  }
  auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
  matrix->DeepCopy(accumulate->GetMatrix());
  return matrix;
}

}  // namespace molvra

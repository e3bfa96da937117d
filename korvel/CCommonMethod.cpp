/*
 * Fits planes, measures angles and distances, builds simple VTK actors and polylines, and does a
 * few file and matrix chores. The functions need no order of calls, and the one thing kept between
 * calls is the counter that names temporary files. CreateSpline cleans its points with DistinctRun
 * and then picks sample parameters by length. SortLinePoints merges nearby points, builds a graph
 * of edges and lets WalkChain turn it into ordered chains.
 */
#include "korvel/CCommonMethod.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <Eigen/SVD>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkLineSource.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkParametricSpline.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>
#include <vtkTubeFilter.h>

CVector3d CCommonMethod::cvFitPlane(vtkPoints* points) {
  std::vector<CVector3d> pts;
  if (points) {
    pts.reserve(static_cast<std::size_t>(points->GetNumberOfPoints()));
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) pts.emplace_back(points->GetPoint(i));
  }
  return cvFitPlane(pts);
}

// The normal is the direction in which the centred points spread least. Its sign is arbitrary, so
// a caller that needs a certain side must orient it. Fewer than three points give a default
// CVector3d.
CVector3d CCommonMethod::cvFitPlane(const std::vector<CVector3d>& points) {
  if (points.size() < 3) return CVector3d();
  Eigen::Vector3d centre = Eigen::Vector3d::Zero();
  for (const auto& p : points) centre += p.AsEigen();
  centre /= static_cast<double>(points.size());
  // The scatter matrix has the same right singular vectors as the centred
  // point matrix and stays 3 x 3 however many points there are.
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const auto& p : points) {
    const Eigen::Vector3d d = p.AsEigen() - centre;
    scatter += d * d.transpose();
  }
  // Singular values come in decreasing order, so column 2 belongs to the smallest. For points in
  // the plane z = 0 the scatter has no z part and that column is (0, 0, 1) or its opposite.
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(scatter, Eigen::ComputeFullV);
  return CVector3d(Eigen::Vector3d(svd.matrixV().col(2))).UnitVector();
}

double CCommonMethod::AngleOfTwoVector(const CVector3d& a, const CVector3d& b) {
  const double la = a.Length();
  const double lb = b.Length();
  if (la <= 0.0 || lb <= 0.0) return 0.0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN. The
  // result is in degrees, from 0 to 180.
  const double c = std::clamp(a.DotVector(b) / (la * lb), -1.0, 1.0);
  return std::acos(c) * 180.0 / 3.14159265358979323846;
}

// Signed: positive on the side the normal points to. The normal need not have unit length: with
// plane point (0, 0, 1), normal (0, 0, 2) and point (0, 0, 4) the dot product is 6, and 6 / 2
// gives 3. A zero normal gives 0, the same as a point on the plane.
double CCommonMethod::DistanceOfPointToPlane(const CVector3d& point, const CVector3d& planePoint,
                                             const CVector3d& planeNormal) {
  const double n = planeNormal.Length();
  if (n <= 0.0) return 0.0;
  return (point - planePoint).DotVector(planeNormal) / n;
}

double CCommonMethod::DistanceOfTwoPoints(const CVector3d& a, const CVector3d& b) { return (a - b).Length(); }

double CCommonMethod::DistanceOfTwoPoints(const double a[3], const double b[3]) {
  return DistanceOfTwoPoints(CVector3d(a), CVector3d(b));
}

// The line runs both ways without end, so t may be negative, and out is written only on success.
// With normal (0, 0, 1), plane point (0, 0, 5) and a line from the origin along (0, 0, 2), t is 5
// / 2 = 2.5 and out is (0, 0, 5).
bool CCommonMethod::CalcIntersectionOfLineAdnPlane(const CVector3d& planeNormal, const CVector3d& planePoint,
                                                   const CVector3d& lineDir, const CVector3d& linePoint,
                                                   CVector3d& out) {
  const double n = planeNormal.Length();
  const double d = lineDir.Length();
  if (n <= 0.0 || d <= 0.0) return false;
  // denom grows with both lengths, so the limit below is scaled by them and depends on the angle
  // alone.
  const double denom = planeNormal.DotVector(lineDir);
  // Parallel within rounding: the crossing would lie arbitrarily far away.
  if (std::abs(denom) <= 1e-12 * n * d) return false;
  const double t = planeNormal.DotVector(planePoint - linePoint) / denom;
  out = linePoint + lineDir * t;
  return true;
}

// The geometry stays centred on the origin and the actor's position puts it in place, so the
// sphere can be moved without touching its points.
vtkSmartPointer<vtkActor> CCommonMethod::CreateSphere(double x, double y, double z, double radius, double r, double g,
                                                      double b, double opacity) {
  vtkNew<vtkSphereSource> source;
  source->SetCenter(0, 0, 0);
  source->SetRadius(radius);
  source->SetThetaResolution(24);
  source->SetPhiResolution(24);
  source->Update();
  auto geometry = vtkSmartPointer<vtkPolyData>::New();
  geometry->DeepCopy(source->GetOutput());
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(geometry);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->SetPosition(x, y, z);
  actor->GetProperty()->SetColor(r, g, b);
  actor->GetProperty()->SetOpacity(opacity);
  return actor;
}

// Unlike the sphere, the end points are built into the geometry and the actor stays at the origin.
vtkSmartPointer<vtkActor> CCommonMethod::CreateLine(const CVector3d& p1, const CVector3d& p2, double radius, double r,
                                                    double g, double b, double opacity) {
  vtkNew<vtkLineSource> line;
  line->SetPoint1(p1[0], p1[1], p1[2]);
  line->SetPoint2(p2[0], p2[1], p2[2]);
  vtkNew<vtkTubeFilter> tube;
  tube->SetInputConnection(line->GetOutputPort());
  tube->SetRadius(radius);
  tube->SetNumberOfSides(12);
  tube->CappingOn();
  tube->Update();
  // A static copy, so that callers can replace the mapper's input in place.
  auto geometry = vtkSmartPointer<vtkPolyData>::New();
  geometry->DeepCopy(tube->GetOutput());
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(geometry);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(r, g, b);
  actor->GetProperty()->SetOpacity(opacity);
  return actor;
}

namespace {

// The input points without repeats of the previous one (and, closed, without
// a last point on the first), so that no span of the spline has zero length.
std::vector<CVector3d> DistinctRun(vtkPoints* points, bool closed) {
  std::vector<CVector3d> run;
  if (!points) return run;
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    const CVector3d p(points->GetPoint(i));
    if (run.empty() || p != run.back()) run.push_back(p);
  }
  // The spline closes itself, so the first point must not come again at the end: a closed A, A, B,
  // C, A becomes A, B, C.
  if (closed && run.size() > 1 && run.back() == run.front()) run.pop_back();
  return run;
}

}  // namespace

// Returns exactly n points joined by one polyline, or an empty polydata when n is below 2 or too
// few distinct points remain (three if closed, otherwise two).
vtkSmartPointer<vtkPolyData> CCommonMethod::CreateSpline(vtkPoints* points, int n, bool closed) {
  auto result = vtkSmartPointer<vtkPolyData>::New();
  const std::vector<CVector3d> run = DistinctRun(points, closed);
  const std::size_t count = run.size();
  if (n < 2 || count < (closed ? 3u : 2u)) return result;

  vtkNew<vtkPoints> knots;
  for (const auto& p : run) knots->InsertNextPoint(p.Data());
  vtkNew<vtkParametricSpline> spline;
  spline->SetPoints(knots);
  spline->SetClosed(closed);
  // The parameters worked out below come from the same lengths, so the samples meant for the knots
  // hit them only while this is on.
  spline->ParameterizeByLengthOn();

  // Knot parameters: the spline is parameterised by the length of the
  // polygon through the points, scaled to 0..1.
  const std::size_t spans = closed ? count : count - 1;
  // cumulative[k] is the length up to knot k; the modulo adds the closing span from the last point
  // to the first. Since DistinctRun removed repeats, total is above zero and can be divided by.
  std::vector<double> cumulative(spans + 1, 0.0);
  for (std::size_t k = 0; k < spans; ++k) cumulative[k + 1] = cumulative[k] + (run[(k + 1) % count] - run[k]).Length();
  const double total = cumulative[spans];

  std::vector<double> parameters;
  parameters.reserve(static_cast<std::size_t>(n));
  if (static_cast<std::size_t>(n) >= count) {
    // Every knot is a sample; the other samples go to the spans by length
    // (largest remainder), evenly inside each span.
    const std::size_t extra = static_cast<std::size_t>(n) - count;
    // Example: an open run with spans of length 1 and 3 and n = 6 has 3 knots and 3 extra samples.
    // The shares 0.75 and 2.25 are cut to 0 and 2, and the one left over goes to the first span,
    // which has the larger remainder. The parameters are then 0, 0.125, 0.25, 0.5, 0.75 and 1.
    std::vector<std::size_t> inside(spans, 0);
    std::vector<std::pair<double, std::size_t>> remainders;
    std::size_t given = 0;
    for (std::size_t k = 0; k < spans; ++k) {
      const double share = extra * (cumulative[k + 1] - cumulative[k]) / total;
      inside[k] = static_cast<std::size_t>(share);
      given += inside[k];
      remainders.emplace_back(share - inside[k], k);
    }
    // The stable sort gives equal remainders to the earlier span first, so the same input yields
    // the same samples.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; given < extra; ++i, ++given) ++inside[remainders[i % spans].second];
    for (std::size_t k = 0; k < spans; ++k) {
      const double u0 = cumulative[k] / total;
      const double u1 = cumulative[k + 1] / total;
      parameters.push_back(u0);
      // Dividing by inside[k] + 1 keeps these samples strictly between the span's two knots, which
      // are pushed on their own.
      for (std::size_t j = 1; j <= inside[k]; ++j) parameters.push_back(u0 + (u1 - u0) * j / (inside[k] + 1));
    }
    if (!closed) parameters.push_back(1.0);
  } else {
    // With fewer samples than knots the spacing is even and knots may be missed. A closed curve
    // divides by n so that the last sample does not repeat the first: n = 4 gives 0, 0.25, 0.5 and
    // 0.75.
    for (int i = 0; i < n; ++i) parameters.push_back(closed ? double(i) / n : double(i) / (n - 1));
  }

  vtkNew<vtkPoints> out;
  out->SetDataTypeToDouble();
  for (double u : parameters) {
    double uvw[3] = {u, 0, 0};
    double p[3];
    double du[9];
    spline->Evaluate(uvw, p, du);
    out->InsertNextPoint(p);
  }
  result->SetPoints(out);
  vtkNew<vtkCellArray> lines;
  const vtkIdType m = out->GetNumberOfPoints();
  // A closed line names point 0 again at its end, so the cell has one more id than there are
  // points.
  lines->InsertNextCell(closed ? m + 1 : m);
  for (vtkIdType i = 0; i < m; ++i) lines->InsertCellPoint(i);
  if (closed) lines->InsertCellPoint(0);
  result->SetLines(lines);
  return result;
}

// The points are copied, so later changes to the input do not reach the result. With fewer than
// two points the result has points but no line.
vtkSmartPointer<vtkPolyData> CCommonMethod::CreateLinePolyData(vtkPoints* points, bool closed) {
  auto result = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> copy;
  if (points) copy->DeepCopy(points);
  result->SetPoints(copy);
  vtkNew<vtkCellArray> lines;
  const vtkIdType m = copy->GetNumberOfPoints();
  if (m >= 2) {
    lines->InsertNextCell(closed ? m + 1 : m);
    for (vtkIdType i = 0; i < m; ++i) lines->InsertCellPoint(i);
    if (closed) lines->InsertCellPoint(0);
  }
  result->SetLines(lines);
  return result;
}

namespace {

// Point ids in walking order; a closed chain does not repeat its first id at the end.
struct Chain {
  std::vector<vtkIdType> points;
  bool closed = false;
};

// Walks from the edge `first` (a -> b) over unvisited edges, forwards from b
// and then backwards from a.
Chain WalkChain(const std::vector<std::pair<vtkIdType, vtkIdType>>& edges,
                const std::vector<std::vector<std::size_t>>& around, std::vector<char>& visited, std::size_t first) {
  // Follows the first unvisited edge at each point, so at a branch the lowest edge number wins and
  // the others are left for later chains. Returns true on reaching stopAt, which is not added to
  // the list, and false when no edge is left. Marking edges as visited is what makes the loop end.
  auto step = [&](vtkIdType from, std::vector<vtkIdType>& into, vtkIdType stopAt) {
    vtkIdType at = from;
    for (;;) {
      std::size_t next = edges.size();
      for (std::size_t e : around[at])
        if (!visited[e]) {
          next = e;
          break;
        }
      if (next == edges.size()) return false;
      visited[next] = 1;
      at = edges[next].first == at ? edges[next].second : edges[next].first;
      if (at == stopAt) return true;
      into.push_back(at);
    }
  };
  visited[first] = 1;
  const vtkIdType a = edges[first].first;
  const vtkIdType b = edges[first].second;
  std::vector<vtkIdType> forward{a, b};
  Chain chain;
  // Edges 0-1, 1-2, 2-0 start with 0, 1; the step adds 2, then meets 0 again and reports a closed
  // chain 0, 1, 2.
  chain.closed = step(b, forward, a);
  if (chain.closed) {
    chain.points = std::move(forward);
    return chain;
  }
  std::vector<vtkIdType> backward;
  // No id is -1, so this walk goes on until it is stuck. Its points were collected going away from
  // a, hence the reversal: starting at edge 1-2 with 0-1 also present, backward holds 0 and the
  // chain is 0, 1, 2.
  step(a, backward, -1);
  chain.points.assign(backward.rbegin(), backward.rend());
  chain.points.insert(chain.points.end(), forward.begin(), forward.end());
  return chain;
}

}  // namespace

// Replaces the lines in place with one ordered polyline. True means that all edges joined into a
// single chain. With several chains the one with the most points is kept, the rest are lost and
// the result is false; the other false returns leave the input untouched.
bool CCommonMethod::SortLinePoints(vtkPolyData* lines) {
  if (!lines || !lines->GetPoints() || !lines->GetLines()) return false;
  // Points shared by position (within rounding): pieces often repeat their
  // end points, and computed ends of neighbouring pieces differ in the last bits.
  double bounds[6];
  lines->GetPoints()->GetBounds(bounds);
  const double diagonal =
      std::sqrt((bounds[1] - bounds[0]) * (bounds[1] - bounds[0]) + (bounds[3] - bounds[2]) * (bounds[3] - bounds[2]) +
                (bounds[5] - bounds[4]) * (bounds[5] - bounds[4]));
  // Relative to the size of the data: a diagonal of 100 merges points within 0.0001. The lower
  // limit keeps the tolerance above zero when all points coincide.
  const double tolerance = 1e-6 * std::max(diagonal, 1e-9);
  vtkNew<vtkPoints> merged;
  merged->SetDataTypeToDouble();
  vtkNew<vtkPointLocator> locator;
  locator->InitPointInsertion(merged, bounds);
  std::vector<CVector3d> unique;
  std::vector<vtkIdType> uniqueOf(static_cast<std::size_t>(lines->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < lines->GetNumberOfPoints(); ++i) {
    double p[3];
    lines->GetPoint(i, p);
    const vtkIdType near = merged->GetNumberOfPoints() > 0 ? locator->FindClosestInsertedPoint(p) : -1;
    // A merged group keeps the position of its first point; nothing is averaged.
    if (near >= 0 && CCommonMethod::DistanceOfTwoPoints(CVector3d(merged->GetPoint(near)), CVector3d(p)) <= tolerance) {
      uniqueOf[i] = near;
    } else {
      uniqueOf[i] = locator->InsertNextPoint(p);
      // unique grows together with merged, so an id from the locator indexes both.
      unique.emplace_back(p);
    }
  }
  std::vector<std::pair<vtkIdType, vtkIdType>> edges;
  auto cells = vtk::TakeSmartPointer(lines->GetLines()->NewIterator());
  for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
    vtkIdType npts;
    const vtkIdType* pts;
    cells->GetCurrentCell(npts, pts);
    for (vtkIdType k = 0; k + 1 < npts; ++k) {
      const vtkIdType a = uniqueOf[pts[k]], b = uniqueOf[pts[k + 1]];
      // A segment whose ends were merged into one point would be a loop on itself, so it is
      // dropped.
      if (a != b) edges.emplace_back(a, b);
    }
  }
  if (edges.empty()) return false;
  std::vector<std::vector<std::size_t>> around(unique.size());
  for (std::size_t e = 0; e < edges.size(); ++e) {
    around[edges[e].first].push_back(e);
    around[edges[e].second].push_back(e);
  }
  std::vector<char> visited(edges.size(), 0);
  Chain best;
  int chains = 0;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (visited[e]) continue;
    Chain chain = WalkChain(edges, around, visited, e);
    ++chains;
    // The strict comparison keeps the earlier chain when two have the same number of points.
    if (chain.points.size() > best.points.size()) best = std::move(chain);
  }

  vtkNew<vtkPoints> ordered;
  // Keeps the input's float or double type, which has to be read before Initialize clears the
  // points.
  ordered->SetDataType(lines->GetPoints()->GetDataType());
  for (vtkIdType id : best.points) ordered->InsertNextPoint(unique[id].Data());
  vtkNew<vtkCellArray> polyline;
  const vtkIdType m = ordered->GetNumberOfPoints();
  polyline->InsertNextCell(best.closed ? m + 1 : m);
  for (vtkIdType i = 0; i < m; ++i) polyline->InsertCellPoint(i);
  if (best.closed) polyline->InsertCellPoint(0);
  // This drops point and cell data too, which would no longer match the new order.
  lines->Initialize();
  lines->SetPoints(ordered);
  lines->SetLines(polyline);
  return chains == 1;
}

// Relative paths are refused, so the outcome does not depend on the working directory, and so is a
// plain file. A path that is already gone counts as deleted.
bool CCommonMethod::DeleteDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  const fs::path target = fs::u8path(path);
  if (!target.is_absolute()) return false;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  // Tested before ec, because a missing path may set the error code as well.
  if (status.type() == fs::file_type::not_found) return true;
  if (ec) return false;
  // A link (to a folder or not) is removed as a link.
  if (fs::is_symlink(status)) return fs::remove(target, ec) && !ec;
  if (!fs::is_directory(status)) return false;
  // remove_all never follows the links it meets inside; it removes them.
  fs::remove_all(target, ec);
  return !ec;
}

// Writes one "x y z" line per point to a temporary file beside the target and renames it at the
// end, so a failed write leaves an existing target as it was. Null points give an empty file.
bool CCommonMethod::WritePointsInToAscFile(vtkPoints* points, const std::string& path) {
  if (path.empty()) return false;
  // Gives calls from several threads of this process different temporary names, even for the same
  // target.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target = std::filesystem::u8path(path);
  const std::filesystem::path temp = std::filesystem::u8path(path + ".part" + std::to_string(counter++));
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // 17 significant digits are enough to read back the same double.
    out.precision(17);
    const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
    for (vtkIdType i = 0; i < n; ++i) {
      double p[3];
      points->GetPoint(i, p);
      out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  // The stream's block has ended, so the file is closed by now; some platforms refuse to rename an
  // open file.
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// Compares exactly, without a tolerance, so matrices that differ by rounding are unequal and a NaN
// element makes the result false. Two null pointers are equal; a null and a matrix are not.
bool CCommonMethod::isMatrixEqual(vtkMatrix4x4* a, vtkMatrix4x4* b) {
  if (!a || !b) return a == b;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (a->GetElement(i, j) != b->GetElement(i, j)) return false;
  return true;
}

#include "korvel/GingivaSimulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <limits>
#include <list>
#include <vector>

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using EK = CGAL::Exact_predicates_exact_constructions_kernel;  // the margin's union
struct PointIndex {
  int value = 0;  // 1 + the point's index; 0 for a point the triangulation made
};
struct Nesting {
  int value = -1;  // -1 not yet known
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<PointIndex, K>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<Nesting, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbb>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// Gingiva lines that cross are a failure, never a new point of unknown height.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::No_constraint_intersection_tag>;

constexpr double kApical = 0.5;      // gingiva line 1 below the crown border
constexpr double kOutward = 0.3;     // and at most this far outside it
constexpr double kMargin = 2.0;      // band beyond the lines, labially and lingually
constexpr double kMarginDrop = 1.5;  // the margin below the lines
constexpr double kBaseDepth = 10.0;  // base line below the mean gingiva line
constexpr double kBaseSpread = 3.0;  // base line outside the margin

struct P2 {
  double x, y;
};

double Dist(const P2& a, const P2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double SignedArea(const std::vector<P2>& loop) {
  double area = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const P2& a = loop[i];
    const P2& b = loop[(i + 1) % loop.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return 0.5 * area;
}

struct ToothLine {
  int id;
  std::vector<P2> border;  // the crown border seen along the axis
  std::vector<double> borderHeight;
  std::vector<P2> line;  // gingiva line 1
  std::vector<double> height;
  P2 centre;
  double meanHeight = 0.0;
  CVector3d facial;  // world axis 2
  CVector3d mesial;  // world axis 1
  // The half-planes the line must keep to (along u from the centre at most
  // limit), and the line before any of them held it back.
  std::vector<std::pair<P2, double>> cuts;
  std::vector<P2> pushed;
  std::vector<double> pushedHeight;
};

bool IsSimple(const std::vector<P2>& loop) {
  if (loop.size() < 3) return false;
  CGAL::Polygon_2<K> polygon;
  for (const P2& p : loop) polygon.push_back(K::Point_2(p.x, p.y));
  return polygon.is_simple() && std::abs(SignedArea(loop)) > 1e-6;
}

bool KeepsToCuts(const ToothLine& t) {
  for (const auto& [u, limit] : t.cuts)
    for (const P2& p : t.line)
      if ((p.x - t.centre.x) * u.x + (p.y - t.centre.y) * u.y > limit + 1e-9) return false;
  return true;
}

// The unclipped line cut by every half-plane in turn (the part inside kept,
// the heights interpolated where an edge crosses), points closer than a
// micrometre merged; a line that is still not simple (a concave one cut
// more than twice) is replaced by the hull of its points, which stays inside
// the half-planes since they are convex. Heavily overlapping teeth, whose
// dividing plane lies behind a centre, need this: moving the points onto
// that plane folds the line over itself.
void CutLine(ToothLine& t) {
  std::vector<P2> loop = t.pushed;
  std::vector<double> height = t.pushedHeight;
  for (const auto& [u, limit] : t.cuts) {
    std::vector<P2> keptLoop;
    std::vector<double> keptHeight;
    auto over = [&](const P2& p) { return (p.x - t.centre.x) * u.x + (p.y - t.centre.y) * u.y - limit; };
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const std::size_t j = (i + 1) % loop.size();
      const double di = over(loop[i]), dj = over(loop[j]);
      if (di <= 0) keptLoop.push_back(loop[i]), keptHeight.push_back(height[i]);
      if ((di <= 0) != (dj <= 0)) {
        const double f = di / (di - dj);
        P2 q{loop[i].x + f * (loop[j].x - loop[i].x), loop[i].y + f * (loop[j].y - loop[i].y)};
        // Exactly onto the plane, so that rounding leaves it inside.
        const double d = over(q);
        if (d > 0) q = {q.x - u.x * d, q.y - u.y * d};
        keptLoop.push_back(q);
        keptHeight.push_back(height[i] + f * (height[j] - height[i]));
      }
    }
    loop.swap(keptLoop);
    height.swap(keptHeight);
  }
  t.line.clear();
  t.height.clear();
  for (std::size_t i = 0; i < loop.size(); ++i) {
    if (!t.line.empty() && Dist(loop[i], t.line.back()) < 1e-6) continue;
    t.line.push_back(loop[i]);
    t.height.push_back(height[i]);
  }
  while (t.line.size() > 1 && Dist(t.line.front(), t.line.back()) < 1e-6) t.line.pop_back(), t.height.pop_back();
  if (IsSimple(t.line) || t.line.size() < 3) return;
  // Andrew's monotone chain over the indices, counter-clockwise.
  std::vector<std::size_t> order(t.line.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return t.line[a].x < t.line[b].x || (t.line[a].x == t.line[b].x && t.line[a].y < t.line[b].y);
  });
  auto turn = [&](std::size_t o, std::size_t a, std::size_t b) {
    return (t.line[a].x - t.line[o].x) * (t.line[b].y - t.line[o].y) -
           (t.line[a].y - t.line[o].y) * (t.line[b].x - t.line[o].x);
  };
  std::vector<std::size_t> hull(2 * order.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], order[i]) <= 0) --k;
    hull[k++] = order[i];
  }
  for (std::size_t i = order.size() - 1, low = k + 1; i-- > 0;) {
    while (k >= low && turn(hull[k - 2], hull[k - 1], order[i]) <= 0) --k;
    hull[k++] = order[i];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  std::vector<P2> line;
  std::vector<double> lineHeight;
  for (std::size_t i : hull) line.push_back(t.line[i]), lineHeight.push_back(t.height[i]);
  t.line.swap(line);
  t.height.swap(lineHeight);
}

vtkSmartPointer<vtkPolyData> Polylines(const std::vector<std::vector<CVector3d>>& loops, bool closed) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& loop : loops) {
    if (loop.empty()) continue;
    lines->InsertNextCell(static_cast<vtkIdType>(loop.size() + (closed ? 1 : 0)));
    const vtkIdType first = points->GetNumberOfPoints();
    for (const CVector3d& p : loop) lines->InsertCellPoint(points->InsertNextPoint(p.Data()));
    if (closed) lines->InsertCellPoint(first);
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetLines(lines);
  return out;
}

vtkSmartPointer<vtkPolyData> Mesh(const std::vector<CVector3d>& points, const std::vector<std::array<int, 3>>& tris) {
  auto pts = vtkSmartPointer<vtkPoints>::New();
  pts->SetDataTypeToDouble();
  pts->SetNumberOfPoints(static_cast<vtkIdType>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) pts->SetPoint(static_cast<vtkIdType>(i), points[i].Data());
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& t : tris) {
    const vtkIdType ids[3] = {t[0], t[1], t[2]};
    cells->InsertNextCell(3, ids);
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(pts);
  out->SetPolys(cells);
  return out;
}

double Turn(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The base line: the margin (counter-clockwise) moved outwards by up to the
// given spread along its normals, smoothed over a few millimetres so that
// the wall slopes evenly. Where a tight concave bend would fold the wall,
// the spread there is cut back; if the wall still folds it stands upright.
std::vector<P2> SpreadBase(const std::vector<P2>& outer, double spread) {
  const std::size_t m = outer.size();
  constexpr double kSmooth = 4.0;  // along the margin, each side
  std::vector<P2> edgeNormal(m);
  std::vector<double> edgeLength(m);
  for (std::size_t i = 0; i < m; ++i) {
    const P2& a = outer[i];
    const P2& b = outer[(i + 1) % m];
    edgeLength[i] = Dist(a, b);
    edgeNormal[i] = edgeLength[i] > 0 ? P2{(b.y - a.y) / edgeLength[i], -(b.x - a.x) / edgeLength[i]} : P2{0, 0};
  }
  std::vector<P2> normal(m);
  for (std::size_t i = 0; i < m; ++i) {
    P2 n{0, 0};
    // Edges i - 1 and i meet at point i; walk both ways until the window is full.
    for (int dir : {-1, 1}) {
      double walked = 0.0;
      for (std::size_t step = 0; step < m && walked < kSmooth; ++step) {
        const std::size_t e = dir < 0 ? (i + m - 1 - step) % m : (i + step) % m;
        const double w = std::min(edgeLength[e], kSmooth - walked);
        n.x += edgeNormal[e].x * w, n.y += edgeNormal[e].y * w;
        walked += edgeLength[e];
      }
    }
    const double l = std::hypot(n.x, n.y);
    normal[i] = l > 0 ? P2{n.x / l, n.y / l} : P2{0, 0};
  }
  std::vector<double> amount(m, spread);
  std::vector<P2> base(m);
  for (int pass = 0; pass < 8; ++pass) {
    for (std::size_t i = 0; i < m; ++i)
      base[i] = {outer[i].x + normal[i].x * amount[i], outer[i].y + normal[i].y * amount[i]};
    bool folded = false;
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t j = (i + 1) % m;
      if (Turn(outer[i], base[i], base[j]) > 1e-9 && Turn(outer[i], base[j], outer[j]) > 1e-9) continue;
      amount[i] *= 0.5, amount[j] *= 0.5;
      folded = true;
    }
    if (!folded && IsSimple(base)) return base;
  }
  return outer;
}

// The triangles of a simple counter-clockwise polygon, by its points' indices.
bool TriangulatePolygon(const std::vector<P2>& loop, std::vector<std::array<int, 3>>& triangles) {
  Cdt cdt;
  std::vector<Cdt::Vertex_handle> handles(loop.size());
  for (std::size_t i = 0; i < loop.size(); ++i) {
    handles[i] = cdt.insert(K::Point_2(loop[i].x, loop[i].y));
    if (handles[i]->info().value != 0) return false;
    handles[i]->info().value = static_cast<int>(i) + 1;
  }
  for (std::size_t i = 0; i < loop.size(); ++i) cdt.insert_constraint(handles[i], handles[(i + 1) % loop.size()]);
  if (cdt.number_of_vertices() != loop.size()) return false;
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info().value = -1;
  std::list<Cdt::Face_handle> queue{cdt.infinite_face()};
  cdt.infinite_face()->info().value = 0;
  // Faces reached from outside without crossing the loop are outside.
  while (!queue.empty()) {
    Cdt::Face_handle f = queue.front();
    queue.pop_front();
    for (int i = 0; i < 3; ++i) {
      Cdt::Face_handle n = f->neighbor(i);
      if (n->info().value != -1 || cdt.is_constrained(Cdt::Edge(f, i))) continue;
      n->info().value = 0;
      queue.push_back(n);
    }
  }
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    if (f->info().value != 0)
      triangles.push_back(
          {f->vertex(0)->info().value - 1, f->vertex(1)->info().value - 1, f->vertex(2)->info().value - 1});
  return !triangles.empty();
}

}  // namespace

GingivaSimulation::GingivaSimulation(int arch) : m_arch(arch) { Reset(); }

void GingivaSimulation::Reset() {
  m_basePlane = vtkSmartPointer<vtkPlane>::New();
  m_gum = vtkSmartPointer<vtkPolyData>::New();
  m_topSurface = vtkSmartPointer<vtkPolyData>::New();
  m_undercuts = nullptr;
  m_line1 = vtkSmartPointer<vtkPolyData>::New();
  m_line2 = vtkSmartPointer<vtkPolyData>::New();
  m_baseLine = vtkSmartPointer<vtkPolyData>::New();
  m_line1Points.clear();
  m_line2Points.clear();
  m_baseLinePoints.clear();
  m_betweenPoints.clear();
  m_between.clear();
  m_verticalLines.clear();
}

void GingivaSimulation::GetDeformControlPoints(std::vector<CVector3d>& line1, std::vector<CVector3d>& line2,
                                               std::vector<CVector3d>& baseLine,
                                               std::vector<CVector3d>& between) const {
  line1 = m_line1Points;
  line2 = m_line2Points;
  baseLine = m_baseLinePoints;
  between = m_betweenPoints;
}

bool GingivaSimulation::Run() {
  Reset();
  bool made = false;
  const char* jaw = m_arch == 0 ? "upper" : "lower";
  try {
    made = Build();
  } catch (const std::exception& error) {  // crossing lines (the triangulation refuses them)
    std::fprintf(stderr, "gum of the %s jaw not made: the triangulation failed (%s)\n", jaw, error.what());
    made = false;
  } catch (...) {
    std::fprintf(stderr, "gum of the %s jaw not made: the triangulation failed\n", jaw);
    made = false;
  }
  if (!made) Reset();
  return made;
}

bool GingivaSimulation::Build() {
  if (!m_environment) return false;
  const GumCreationEnvironment& env = *m_environment;

  // The occlusal axis: the mean of the teeth's long axes (towards the crowns).
  CVector3d occlusal;
  std::vector<int> ids;
  for (int id : env.m_ToothIDs) {
    if (id < 1 || id >= GumCreationEnvironment::kToothSlots || !env.m_ToothTransform[id]) continue;
    vtkPolyData* loop = env.m_GumCreationPolyData[id];
    if (!loop || !loop->GetPoints() || loop->GetNumberOfPoints() < 3) continue;
    ids.push_back(id);
    occlusal += env.m_Axis3[id].UnitVector();
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return false;
  if (occlusal.Length() < 1e-9) occlusal = CVector3d(0, m_arch == 0 ? -1 : 1, 0);
  occlusal.Unit();
  CVector3d e1 = std::abs(occlusal[0]) < 0.9 ? CVector3d(1, 0, 0) : CVector3d(0, 1, 0);
  e1 = (e1 - occlusal * e1.DotVector(occlusal)).UnitVector();
  const CVector3d e2 = occlusal.CrossVector(e1);
  auto to2 = [&](const CVector3d& p) { return P2{p.DotVector(e1), p.DotVector(e2)}; };
  auto to3 = [&](const P2& p, double h) { return e1 * p.x + e2 * p.y + occlusal * h; };

  // Each tooth's border in world terms, seen along the axis.
  std::vector<ToothLine> teeth;
  for (int id : ids) {
    ToothLine t;
    t.id = id;
    double m[16];
    vtkMatrix4x4::DeepCopy(m, env.m_ToothTransform[id]->GetMatrix());
    vtkPoints* pts = env.m_GumCreationPolyData[id]->GetPoints();
    for (vtkIdType i = 0; i < pts->GetNumberOfPoints(); ++i) {
      double x[3];
      pts->GetPoint(i, x);
      const CVector3d w(m[0] * x[0] + m[1] * x[1] + m[2] * x[2] + m[3], m[4] * x[0] + m[5] * x[1] + m[6] * x[2] + m[7],
                        m[8] * x[0] + m[9] * x[1] + m[10] * x[2] + m[11]);
      const P2 q = to2(w);
      // A closed loop may repeat its first point at the end.
      if (!t.border.empty() &&
          (Dist(q, t.border.back()) < 1e-9 || (i + 1 == pts->GetNumberOfPoints() && Dist(q, t.border.front()) < 1e-9)))
        continue;
      t.border.push_back(q);
      t.borderHeight.push_back(w.DotVector(occlusal));
    }
    if (t.border.size() < 3) continue;
    if (SignedArea(t.border) < 0) {
      std::reverse(t.border.begin(), t.border.end());
      std::reverse(t.borderHeight.begin(), t.borderHeight.end());
    }
    t.centre = {0, 0};
    for (const P2& p : t.border) t.centre.x += p.x / t.border.size(), t.centre.y += p.y / t.border.size();
    t.facial = env.m_Axis2[id];
    t.mesial = env.m_Axis1[id];
    teeth.push_back(t);
  }
  if (teeth.empty()) return false;

  // Gingiva line 1: apically and outwards; then every two teeth near each
  // other are kept apart by a plane across the line between their centres,
  // placed in the middle of the gap between their borders (or of their
  // overlap, for crowded teeth): the points beyond it are put onto it. Any
  // two lines keep a strip between them, so no two lines cross.
  double meanHeight = 0.0;
  std::size_t lineCount = 0;
  for (ToothLine& t : teeth) {
    for (std::size_t i = 0; i < t.border.size(); ++i) {
      const P2& p = t.border[i];
      double rx = p.x - t.centre.x, ry = p.y - t.centre.y;
      const double rl = std::hypot(rx, ry);
      if (rl > 0) rx /= rl, ry /= rl;
      t.line.push_back({p.x + rx * kOutward, p.y + ry * kOutward});
      t.height.push_back(t.borderHeight[i] - kApical);
    }
    t.pushed = t.line;
    t.pushedHeight = t.height;
  }
  auto reachOf = [](const std::vector<P2>& loop, const P2& c, const P2& u) {
    double r = 0.0;
    for (const P2& p : loop) r = std::max(r, (p.x - c.x) * u.x + (p.y - c.y) * u.y);
    return r;
  };
  // Straight onto the plane: the least move, so the line stays near its
  // border; a convex line stays convex.
  auto clip = [](std::vector<P2>& loop, const P2& c, const P2& u, double limit) {
    for (P2& p : loop) {
      const double along = (p.x - c.x) * u.x + (p.y - c.y) * u.y;
      if (along <= limit) continue;
      p = {p.x - u.x * (along - limit), p.y - u.y * (along - limit)};
    }
  };
  constexpr double kGap = 0.05;  // half the strip kept between two lines
  for (std::size_t k = 0; k < teeth.size(); ++k)
    for (std::size_t o = k + 1; o < teeth.size(); ++o) {
      ToothLine& a = teeth[k];
      ToothLine& b = teeth[o];
      const double dx = b.centre.x - a.centre.x, dy = b.centre.y - a.centre.y;
      const double dist = std::hypot(dx, dy);
      if (dist <= 1e-9) return false;  // two teeth in one place
      const P2 u{dx / dist, dy / dist}, back{-u.x, -u.y};
      const double ra = reachOf(a.border, a.centre, u), rb = reachOf(b.border, b.centre, back);
      const double split = ra + 0.5 * (dist - ra - rb);  // from a's centre
      if (reachOf(a.line, a.centre, u) > split - kGap) clip(a.line, a.centre, u, split - kGap);
      if (reachOf(b.line, b.centre, back) > dist - split - kGap) clip(b.line, b.centre, back, dist - split - kGap);
      a.cuts.emplace_back(u, split - kGap);
      b.cuts.emplace_back(back, dist - split - kGap);
    }
  // Moving points onto a plane keeps a line simple and inside the earlier
  // planes only while the planes stay clear of its centre; otherwise the
  // line is cut properly.
  for (ToothLine& t : teeth) {
    if (IsSimple(t.line) && KeepsToCuts(t)) continue;
    CutLine(t);
    if (!IsSimple(t.line)) return false;
  }
  for (ToothLine& t : teeth) {
    t.meanHeight = 0.0;
    for (double h : t.height) t.meanHeight += h, meanHeight += h, ++lineCount;
    t.meanHeight /= static_cast<double>(t.height.size());
  }
  meanHeight /= static_cast<double>(lineCount);
  const double baseHeight = meanHeight - kBaseDepth;

  // Each tooth's directions seen along the axis: t along the arch, from the
  // neighbours' centres (a mesial axis found on a round molar may point far
  // off the arch), n towards the lips.
  auto unit2 = [](P2 p) {
    const double l = std::hypot(p.x, p.y);
    return l > 0 ? P2{p.x / l, p.y / l} : P2{1, 0};
  };
  std::vector<P2> along(teeth.size()), facial(teeth.size());
  for (std::size_t k = 0; k < teeth.size(); ++k) {
    P2 t = unit2(to2(teeth[k].mesial));
    if (teeth.size() > 1) {
      const P2& from = teeth[k == 0 ? 0 : k - 1].centre;
      const P2& to = teeth[std::min(k + 1, teeth.size() - 1)].centre;
      t = unit2(P2{to.x - from.x, to.y - from.y});
    }
    P2 n{-t.y, t.x};
    const P2 f = to2(teeth[k].facial);
    if (n.x * f.x + n.y * f.y < 0) n = {-n.x, -n.y};
    along[k] = t;
    facial[k] = n;
  }

  // The margin: the outline of the lines widened by the band, taken as the
  // union of the hulls of each two neighbours' lines widened by an octagon
  // round every point. Every line point is at least the band's width inside
  // it, so the margin crosses no line whatever the teeth's axes say.
  const std::size_t last = teeth.size() - 1;
  std::vector<P2> octagon;
  const double corner = kMargin / std::cos(M_PI / 8);
  for (int i = 0; i < 8; ++i) octagon.push_back({corner * std::cos(M_PI / 4 * i), corner * std::sin(M_PI / 4 * i)});
  std::vector<CGAL::Polygon_2<EK>> hulls;
  for (std::size_t k = 0; k + (teeth.size() > 1 ? 1 : 0) < teeth.size(); ++k) {
    // The hull of the widened points is the widened hull of the points.
    std::vector<K::Point_2> lines, corners, widened, hull;
    for (std::size_t o = k; o <= std::min(k + 1, last); ++o)
      for (const P2& p : teeth[o].line) lines.emplace_back(p.x, p.y);
    CGAL::convex_hull_2(lines.begin(), lines.end(), std::back_inserter(corners));
    for (const K::Point_2& p : corners)
      for (const P2& d : octagon) widened.emplace_back(p.x() + d.x, p.y() + d.y);
    // The hull's corners are input points: found inexactly, joined exactly.
    CGAL::convex_hull_2(widened.begin(), widened.end(), std::back_inserter(hull));
    if (hull.size() < 3) return false;
    CGAL::Polygon_2<EK> piece;
    for (const K::Point_2& p : hull) piece.push_back(EK::Point_2(p.x(), p.y()));
    hulls.push_back(piece);
  }
  CGAL::Polygon_set_2<EK> band;
  band.join(hulls.begin(), hulls.end());
  std::vector<CGAL::Polygon_with_holes_2<EK>> pieces;
  band.polygons_with_holes(std::back_inserter(pieces));
  if (pieces.size() != 1 || pieces[0].is_unbounded()) return false;
  std::vector<P2> outer;
  for (const EK::Point_2& p : pieces[0].outer_boundary().container()) {
    const P2 q{CGAL::to_double(p.x()), CGAL::to_double(p.y())};
    if (outer.empty() || Dist(q, outer.back()) > 1e-3) outer.push_back(q);
  }
  while (outer.size() > 1 && Dist(outer.front(), outer.back()) <= 1e-3) outer.pop_back();
  if (outer.size() < 3) return false;
  if (SignedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
  // Its height follows the necks of the nearest teeth (each tooth's nearest
  // line point), blended over a few millimetres so that it has no steps
  // between teeth of different heights, and rises to the lines where two
  // teeth meet: the papillae.
  constexpr double kBlend = 3.0;
  constexpr double kPapillaWidth = 1.5;  // along the margin, each side of the embrasure
  // The gap between each two teeth's lines: neighbours in contact have
  // papillae, teeth across a gap (a missing tooth) a low ridge.
  std::vector<std::vector<double>> gap(teeth.size(), std::vector<double>(teeth.size(), 0.0));
  for (std::size_t k = 0; k < teeth.size(); ++k)
    for (std::size_t o = k + 1; o < teeth.size(); ++o) {
      double closest = std::numeric_limits<double>::infinity();
      for (const P2& p : teeth[k].line)
        for (const P2& q : teeth[o].line) closest = std::min(closest, Dist(p, q));
      gap[k][o] = gap[o][k] = closest;
    }
  std::vector<double> outerH;
  for (const P2& p : outer) {
    std::vector<double> d(teeth.size(), std::numeric_limits<double>::infinity()), neck(teeth.size(), 0.0);
    for (std::size_t k = 0; k < teeth.size(); ++k) {
      const ToothLine& t = teeth[k];
      for (std::size_t i = 0; i < t.line.size(); ++i) {
        const double d2 = (p.x - t.line[i].x) * (p.x - t.line[i].x) + (p.y - t.line[i].y) * (p.y - t.line[i].y);
        if (d2 < d[k]) d[k] = d2, neck[k] = t.height[i];
      }
      d[k] = std::sqrt(d[k]);
    }
    double nearest = std::numeric_limits<double>::infinity(), second = nearest;
    for (double dk : d) {
      if (dk < nearest)
        second = nearest, nearest = dk;
      else if (dk < second)
        second = dk;
    }
    double sum = 0.0, weights = 0.0;
    for (std::size_t k = 0; k < teeth.size(); ++k) {
      const double w = std::pow(std::max(0.0, 1.0 - (d[k] - nearest) / kBlend), 2);
      sum += w * neck[k], weights += w;
    }
    std::size_t a = 0, b = 0;
    for (std::size_t k = 0; k < teeth.size(); ++k)
      if (d[k] == nearest)
        a = k;
      else if (d[k] == second)
        b = k;
    double papilla = std::isfinite(second) ? std::max(0.0, 1.0 - (second - nearest) / kPapillaWidth) : 0.0;
    papilla *= std::clamp(2.0 - gap[a][b], 0.0, 1.0);
    papilla = papilla * papilla * (3 - 2 * papilla);
    // A neck cut deep (a long lingual border) keeps the margin clear of the base.
    outerH.push_back(std::max(sum / weights - kMarginDrop * (1.0 - papilla), baseHeight + 1.0));
  }

  // All points of the top: the margin first, then each tooth's line.
  std::vector<P2> flat = outer;
  std::vector<double> height = outerH;
  std::vector<std::pair<std::size_t, std::size_t>> loops{{0, outer.size()}};
  for (const ToothLine& t : teeth) {
    loops.emplace_back(flat.size(), t.line.size());
    flat.insert(flat.end(), t.line.begin(), t.line.end());
    height.insert(height.end(), t.height.begin(), t.height.end());
  }
  for (double h : height)
    if (h <= baseHeight + 0.5) return false;

  Cdt cdt;
  std::vector<Cdt::Vertex_handle> handles(flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) {
    handles[i] = cdt.insert(K::Point_2(flat[i].x, flat[i].y));
    if (handles[i]->info().value != 0 && handles[i]->info().value != static_cast<int>(i) + 1)
      return false;  // two points in one
    handles[i]->info().value = static_cast<int>(i) + 1;
  }
  for (const auto& [start, count] : loops)
    for (std::size_t i = 0; i < count; ++i) cdt.insert_constraint(handles[start + i], handles[start + (i + 1) % count]);
  for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
    if (v->info().value == 0) return false;  // a point the lines did not bring

  // Nesting levels: 0 outside the margin, 1 the gum between the lines, 2 the sockets.
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info().value = -1;
  std::list<Cdt::Edge> border;
  auto flood = [&](Cdt::Face_handle start, int level) {
    if (start->info().value != -1) return;
    std::list<Cdt::Face_handle> queue{start};
    while (!queue.empty()) {
      Cdt::Face_handle f = queue.front();
      queue.pop_front();
      if (f->info().value != -1) continue;
      f->info().value = level;
      for (int i = 0; i < 3; ++i) {
        Cdt::Face_handle n = f->neighbor(i);
        if (n->info().value != -1) continue;
        if (cdt.is_constrained(Cdt::Edge(f, i)))
          border.push_back(Cdt::Edge(f, i));
        else
          queue.push_back(n);
      }
    }
  };
  flood(cdt.infinite_face(), 0);
  while (!border.empty()) {
    const Cdt::Edge e = border.front();
    border.pop_front();
    Cdt::Face_handle n = e.first->neighbor(e.second);
    if (n->info().value == -1) flood(n, e.first->info().value + 1);
  }

  // Top, walls, bottom; points: top ones as numbered, then the base line.
  // The walls slope out from the margin to the base line, so the top and the
  // walls are one height field over the base, which a flat bottom closes.
  const int count = static_cast<int>(flat.size());
  const int m = static_cast<int>(outer.size());
  const std::vector<P2> baseLine = SpreadBase(outer, kBaseSpread);
  std::vector<CVector3d> points;
  for (int i = 0; i < count; ++i) points.push_back(to3(flat[i], height[i]));
  for (int i = 0; i < m; ++i) points.push_back(to3(baseLine[i], baseHeight));
  std::vector<std::array<int, 3>> top, sockets, closed, bottom;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    if (f->info().value < 1) continue;
    if (f->info().value > 2) return false;  // a line inside another
    std::array<int, 3> t{f->vertex(0)->info().value - 1, f->vertex(1)->info().value - 1,
                         f->vertex(2)->info().value - 1};
    top.push_back(t);
    if (f->info().value == 2) sockets.push_back(t);
  }
  if (!TriangulatePolygon(baseLine, bottom)) return false;
  closed = top;
  for (const auto& t : bottom) closed.push_back({t[0] + count, t[2] + count, t[1] + count});
  for (int i = 0; i < m; ++i) {
    const int j = (i + 1) % m;
    closed.push_back({i, i + count, j + count});
    closed.push_back({i, j + count, j});
  }
  m_gum = Mesh(points, closed);
  std::vector<CVector3d> topPoints(points.begin(), points.begin() + count);
  m_topSurface = Mesh(topPoints, top);
  if (env.m_IsCreateUndercut) m_undercuts = Mesh(topPoints, sockets);

  // The side outputs.
  std::vector<std::vector<CVector3d>> lines1;
  for (const ToothLine& t : teeth) {
    std::vector<CVector3d> loop;
    for (std::size_t i = 0; i < t.line.size(); ++i) loop.push_back(to3(t.line[i], t.height[i]));
    m_line1Points.insert(m_line1Points.end(), loop.begin(), loop.end());
    lines1.push_back(loop);
  }
  m_line1 = Polylines(lines1, true);
  std::vector<CVector3d> margin, base;
  CVector3d baseCentre;
  for (int i = 0; i < m; ++i) {
    margin.push_back(to3(outer[i], outerH[i]));
    base.push_back(to3(baseLine[i], baseHeight));
    baseCentre += base.back() / static_cast<double>(m);
  }
  m_line2Points = margin;
  m_baseLinePoints = base;
  m_line2 = Polylines({margin}, true);
  m_baseLine = Polylines({base}, true);
  m_basePlane->SetOrigin(baseCentre.Data());
  m_basePlane->SetNormal(occlusal.Data());

  for (std::size_t k = 0; k < teeth.size(); ++k) {
    const ToothLine& t = teeth[k];
    const P2 n = facial[k];
    std::size_t best = 0;
    for (std::size_t i = 1; i < t.line.size(); ++i)
      if ((t.line[i].x - t.centre.x) * n.x + (t.line[i].y - t.centre.y) * n.y >
          (t.line[best].x - t.centre.x) * n.x + (t.line[best].y - t.centre.y) * n.y)
        best = i;
    m_verticalLines[t.id] = Polylines({{to3(t.line[best], t.height[best]), to3(t.line[best], baseHeight)}}, false);
    if (k + 1 == teeth.size()) continue;
    const ToothLine& next = teeth[k + 1];
    std::size_t a = 0, b = 0;
    double closest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < t.line.size(); ++i)
      for (std::size_t j = 0; j < next.line.size(); ++j)
        if (Dist(t.line[i], next.line[j]) < closest) closest = Dist(t.line[i], next.line[j]), a = i, b = j;
    const CVector3d between = (to3(t.line[a], t.height[a]) + to3(next.line[b], next.height[b])) * 0.5;
    m_between[t.id] = between;
    m_betweenPoints.push_back(between);
  }
  return true;
}

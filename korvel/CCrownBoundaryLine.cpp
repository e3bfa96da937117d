#include "korvel/CCrownBoundaryLine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <map>
#include <queue>
#include <system_error>
#include <thread>

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <limits>

#include "korvel/CMeshGraph.h"

namespace {

// A region never reaches further from its seed than this along the surface.
constexpr double kReach = 16.0;
// Passes of neighbour averaging over the concavity, and along the line.
constexpr int kSmoothing = 2;
constexpr int kLoopPasses = 3;
// A cell is a crown's when two of its corners are: the border then runs
// through the crest rather than a ring inside it.
constexpr int kMajority = 2;
// The share of the most concave edge in a point's convexity.
constexpr double kCrease = 0.3;
// How far (mm) a point settling into its valley may change its height. The
// settle moves a point at most a millimetre across the line; a larger step
// up or down is onto another layer of the surface seen from above (the gum
// under a crown's bulge, the foot of a steep wall between two crowns), and
// neighbouring points taking different layers tear the line apart.
constexpr double kLayer = 0.5;
// Spacing of the line's points, mm.
constexpr double kSpacing = 0.2;
// The surface round a seed that is its crown's from the start: at most this
// radius (mm) and this share of the distance to the nearest other seed.
constexpr double kSeedDisc = 2.5;
constexpr double kSeedDiscShare = 0.3;

// Point v and the points within `radius` of it along the edges, with their
// distances; the walk neither takes nor crosses a point marked `stop`.
std::vector<std::pair<int, double>> Disc(const CMeshGraph& g, int v, double radius, const std::vector<char>& stop) {
  std::map<int, double> best{{v, 0.0}};
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  queue.push({0.0, v});
  std::vector<std::pair<int, double>> out;
  while (!queue.empty()) {
    const auto [d, i] = queue.top();
    queue.pop();
    if (d > best[i]) continue;
    out.emplace_back(i, d);
    for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j) {
      const double e = d + (g.Point(*j) - g.Point(i)).norm();
      if (e > radius || stop[static_cast<std::size_t>(*j)]) continue;
      auto it = best.find(*j);
      if (it != best.end() && it->second <= e) continue;
      best[*j] = e;
      queue.push({e, *j});
    }
  }
  return out;
}

// The shortest way along the edges from point v to every point within
// `radius`; the others stay at infinity.
std::vector<float> Distances(const CMeshGraph& g, int v, double radius) {
  std::vector<float> best(static_cast<std::size_t>(g.PointCount()), std::numeric_limits<float>::infinity());
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  best[static_cast<std::size_t>(v)] = 0;
  queue.push({0.0, v});
  while (!queue.empty()) {
    const auto [d, i] = queue.top();
    queue.pop();
    if (d > best[static_cast<std::size_t>(i)]) continue;
    for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j) {
      const double e = d + (g.Point(*j) - g.Point(i)).norm();
      float& known = best[static_cast<std::size_t>(*j)];
      if (e > radius || e >= known) continue;
      known = static_cast<float>(e);
      queue.push({known, *j});
    }
  }
  return best;
}

// Curvature proxy per point, positive where the surface bulges along its
// normals: the umbrella vector along the normal, over the squared mean edge
// length, smoothed twice over the neighbours so that scan noise does not stop
// the growth. Crowns facing against the normals negate it (exactly).
std::vector<double> Convexity(const CMeshGraph& g, const std::vector<Eigen::Vector3d>& normals) {
  std::vector<double> c(g.PointCount(), 0.0);
  for (int i = 0; i < g.PointCount(); ++i) {
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    double edges = 0;
    int count = 0;
    for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j, ++count) {
      mean += g.Point(*j);
      edges += (g.Point(*j) - g.Point(i)).squaredNorm();
    }
    if (count < 3 || edges <= 0) continue;
    mean /= count;
    // The umbrella reads the mean bend; where a crown's side meets a papilla
    // the bend across the crease is outweighed by the papilla's bulge along
    // it. The most concave edge at the point keeps the crease in view.
    double least = std::numeric_limits<double>::max();
    for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j) {
      const Eigen::Vector3d e = g.Point(i) - g.Point(*j);
      if (e.squaredNorm() > 0) least = std::min(least, 2 * e.dot(normals[i]) / e.squaredNorm());
    }
    c[i] = (1 - kCrease) * 2 * (g.Point(i) - mean).dot(normals[i]) / (edges / count) + kCrease * least;
  }
  for (int pass = 0; pass < kSmoothing; ++pass) {
    std::vector<double> s(c.size());
    for (int i = 0; i < g.PointCount(); ++i) {
      double sum = c[i];
      int count = 1;
      for (const int* j = g.NeighbourBegin(i); j != g.NeighbourEnd(i); ++j, ++count) sum += c[*j];
      s[i] = sum / count;
    }
    c.swap(s);
  }
  return c;
}

// Runs work(k) for k below count on a few threads (here when none can be had).
template <class Work>
void SideBySide(int count, const Work& work) {
  const int wanted = std::min<int>(count, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  std::atomic<int> next{0};
  auto run = [&] {
    for (int k = next++; k < count; k = next++) work(k);
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < wanted; ++t) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& t : threads) t.join();
}

// The longest closed chain of border edges of the cells whose corners all
// belong to the region.
std::vector<int> OuterBorder(const CMeshGraph& g, const std::vector<int>& label, int region) {
  std::map<int, std::vector<int>> next;  // directed border edges a -> b
  auto Member = [&](const Eigen::Vector3i& t) {
    return (label[t[0]] == region) + (label[t[1]] == region) + (label[t[2]] == region) >= kMajority;
  };
  for (int c = 0; c < g.CellCount(); ++c) {
    const Eigen::Vector3i& t = g.Cell(c);
    if (t[0] < 0 || !Member(t)) continue;
    for (int k = 0; k < 3; ++k) {
      const int other = g.CellNeighbours(c)[k];
      const bool inside = other >= 0 && Member(g.Cell(other));
      if (!inside) next[t[k]].push_back(t[(k + 1) % 3]);
    }
  }
  std::vector<int> best;
  std::map<int, std::size_t> used;
  for (auto& entry : next) {
    while (used[entry.first] < entry.second.size()) {
      std::vector<int> chain{entry.first};
      int at = entry.first;
      while (true) {
        auto& outs = next[at];
        std::size_t& u = used[at];
        if (u >= outs.size()) break;
        at = outs[u++];
        if (at == entry.first) break;
        chain.push_back(at);
        if (chain.size() > next.size() + 1) break;
      }
      if (at == entry.first && chain.size() > best.size()) best = chain;
    }
  }
  return best;
}

// The surface as heights over the occlusal plane, its triangles bucketed by
// their shadow on it, so a cross-section can be sampled anywhere.
class HeightField {
 public:
  HeightField(const CMeshGraph& g, const Eigen::Vector3d& up) : m_g(g), m_up(up) {
    m_e1 = up.unitOrthogonal();
    m_e2 = up.cross(m_e1);
    double edges = 0;
    int counted = 0;
    Eigen::Vector2d lo(std::numeric_limits<double>::max(), std::numeric_limits<double>::max()), hi = -lo;
    for (int c = 0; c < g.CellCount(); ++c) {
      const Eigen::Vector3i& t = g.Cell(c);
      if (t[0] < 0) continue;
      for (int k = 0; k < 3; ++k) {
        const Eigen::Vector2d p = Plane(g.Point(t[k]));
        lo = lo.cwiseMin(p), hi = hi.cwiseMax(p);
      }
      if (c % 16 == 0) edges += (g.Point(t[1]) - g.Point(t[0])).norm(), ++counted;
    }
    if (counted == 0) return;
    m_size = std::max(1e-3, 2.5 * edges / counted);
    // A few buckets a cell at most, however small the edges are against the extent.
    const double area = std::max(1e-12, (hi.x() - lo.x()) * (hi.y() - lo.y()));
    m_size = std::max(m_size, std::sqrt(area / (4.0 * g.CellCount() + 1024)));
    m_lo = lo;
    m_nx = static_cast<int>((hi.x() - lo.x()) / m_size) + 1;
    m_ny = static_cast<int>((hi.y() - lo.y()) / m_size) + 1;
    m_offsets.assign(static_cast<std::size_t>(m_nx) * m_ny + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> fill(m_offsets.begin(), m_offsets.end() - 1);
      if (pass == 1) m_cells.resize(static_cast<std::size_t>(m_offsets.back()));
      for (int c = 0; c < g.CellCount(); ++c) {
        const Eigen::Vector3i& t = g.Cell(c);
        if (t[0] < 0) continue;
        Eigen::Vector2d a = Plane(g.Point(t[0])), b = a;
        for (int k = 1; k < 3; ++k) a = a.cwiseMin(Plane(g.Point(t[k]))), b = b.cwiseMax(Plane(g.Point(t[k])));
        const int x0 = Bucket(a.x(), m_lo.x(), m_nx), x1 = Bucket(b.x(), m_lo.x(), m_nx);
        const int y0 = Bucket(a.y(), m_lo.y(), m_ny), y1 = Bucket(b.y(), m_lo.y(), m_ny);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const std::size_t bucket = static_cast<std::size_t>(y) * m_nx + x;
            if (pass == 0)
              ++m_offsets[bucket + 1];
            else
              m_cells[static_cast<std::size_t>(fill[bucket]++)] = c;
          }
      }
      if (pass == 0)
        for (std::size_t i = 1; i < m_offsets.size(); ++i) m_offsets[i] += m_offsets[i - 1];
    }
  }

  Eigen::Vector2d Plane(const Eigen::Vector3d& p) const { return {p.dot(m_e1), p.dot(m_e2)}; }
  double Height(const Eigen::Vector3d& p) const { return p.dot(m_up); }

  // The surface point over q whose height is nearest to `near`; false off the mesh.
  // `hint`, when it holds a cell, is tried first and gets the cell used:
  // samples along a profile mostly stay in the cell of the one before.
  bool Sample(const Eigen::Vector2d& q, double near, Eigen::Vector3d& point, int* hint = nullptr) const {
    if (m_offsets.empty()) return false;
    if (hint && *hint >= 0 && Inside(*hint, q, point)) return true;
    const int x = static_cast<int>(std::floor((q.x() - m_lo.x()) / m_size));
    const int y = static_cast<int>(std::floor((q.y() - m_lo.y()) / m_size));
    if (x < 0 || y < 0 || x >= m_nx || y >= m_ny) return false;
    const std::size_t bucket = static_cast<std::size_t>(y) * m_nx + x;
    double best = std::numeric_limits<double>::max();
    Eigen::Vector3d p;
    for (int i = m_offsets[bucket]; i < m_offsets[bucket + 1]; ++i) {
      const int c = m_cells[static_cast<std::size_t>(i)];
      if (!Inside(c, q, p)) continue;
      const double d = std::fabs(Height(p) - near);
      if (d < best) {
        best = d, point = p;
        if (hint) *hint = c;
      }
    }
    return best < std::numeric_limits<double>::max();
  }

 private:
  // Whether cell c lies over q, and its point there.
  bool Inside(int c, const Eigen::Vector2d& q, Eigen::Vector3d& point) const {
    const Eigen::Vector3i& t = m_g.Cell(c);
    const Eigen::Vector2d a = Plane(m_g.Point(t[0])), b = Plane(m_g.Point(t[1])), d = Plane(m_g.Point(t[2]));
    const Eigen::Vector2d ab = b - a, ad = d - a, aq = q - a;
    const double det = ab.x() * ad.y() - ab.y() * ad.x();
    if (std::fabs(det) < 1e-14) return false;
    const double s = (aq.x() * ad.y() - aq.y() * ad.x()) / det, r = (ab.x() * aq.y() - ab.y() * aq.x()) / det;
    if (s < -1e-9 || r < -1e-9 || s + r > 1 + 1e-9) return false;
    point = m_g.Point(t[0]) + s * (m_g.Point(t[1]) - m_g.Point(t[0])) + r * (m_g.Point(t[2]) - m_g.Point(t[0]));
    return true;
  }

  int Bucket(double v, double lo, int n) const {
    return std::clamp(static_cast<int>(std::floor((v - lo) / m_size)), 0, n - 1);
  }

  const CMeshGraph& m_g;
  Eigen::Vector3d m_up, m_e1, m_e2;
  Eigen::Vector2d m_lo = Eigen::Vector2d::Zero();
  double m_size = 1;
  int m_nx = 0, m_ny = 0;
  std::vector<int> m_offsets, m_cells;
};

// A closed polyline resampled at even spacing.
std::vector<Eigen::Vector3d> Resample(const std::vector<Eigen::Vector3d>& loop, double spacing) {
  const std::size_t m = loop.size();
  std::vector<double> at(m + 1, 0.0);
  for (std::size_t k = 0; k < m; ++k) at[k + 1] = at[k] + (loop[(k + 1) % m] - loop[k]).norm();
  const int count = std::max(30, static_cast<int>(at[m] / spacing));
  std::vector<Eigen::Vector3d> out;
  std::size_t k = 0;
  for (int i = 0; i < count; ++i) {
    const double s = at[m] * i / count;
    while (k + 1 < m && at[k + 1] < s) ++k;
    const double length = at[k + 1] - at[k];
    const double f = length > 0 ? (s - at[k]) / length : 0.0;
    out.push_back(loop[k] + f * (loop[(k + 1) % m] - loop[k]));
  }
  return out;
}

// Moves every point of a closed line across it, in the occlusal plane, to
// the bottom of the valley next to it: the groove between crown and gum, or
// the crease where two crowns touch. The valley taken is the nearest one
// whose inner side climbs onto a crown; between two crowns with a small gap
// that tells the crown's own rim from its neighbour's.
std::vector<Eigen::Vector3d> SettleIntoValley(const HeightField& field, const std::vector<Eigen::Vector3d>& line) {
  // Samples every 25 um up to 1 mm to either side; a rim climbs 0.15 mm on
  // its inner side; the floor is what lies within 10 um of the bottom, a
  // flat floor (no rim) what lies within 40 um.
  constexpr double kStep = 0.025, kWindow = 1.0, kClimb = 0.15, kNoise = 0.005, kFloor = 0.01, kFlat = 0.04;
  const int half = static_cast<int>(kWindow / kStep);
  const std::size_t m = line.size();
  Eigen::Vector2d centre = Eigen::Vector2d::Zero();
  for (const auto& p : line) centre += field.Plane(p);
  centre /= static_cast<double>(m);
  std::vector<Eigen::Vector2d> normals(m);
  std::vector<double> offsets(m, std::numeric_limits<double>::quiet_NaN());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> h(static_cast<std::size_t>(2 * half + 1)), smooth(h.size());
  // Each point's profile: the layer it follows is where the point may go.
  std::vector<std::vector<double>> profiles(m);
  for (std::size_t k = 0; k < m; ++k) {
    const Eigen::Vector2d q = field.Plane(line[k]);
    const Eigen::Vector2d tangent = field.Plane(line[(k + 2) % m]) - field.Plane(line[(k + m - 2) % m]);
    Eigen::Vector2d n(tangent.y(), -tangent.x());
    if (n.norm() < 1e-12) continue;
    n.normalize();
    if (n.dot(q - centre) < 0) n = -n;
    normals[k] = n;
    // The profile, each sample on the layer nearest the one before it.
    Eigen::Vector3d p;
    double near = field.Height(line[k]);
    for (int side = -1; side <= 1; side += 2) {
      double last = near;
      int hint = -1;
      for (int j = side < 0 ? 0 : 1; j <= half; ++j) {
        const int i = half + side * j;
        h[static_cast<std::size_t>(i)] =
            field.Sample(q + n * (side * j * kStep), last, p, &hint) ? (last = field.Height(p)) : nan;
      }
    }
    profiles[k] = h;
    for (std::size_t i = 0; i < h.size(); ++i) {
      double sum = 0;
      int count = 0;
      for (std::size_t o = i == 0 ? 0 : i - 1; o <= std::min(h.size() - 1, i + 1); ++o)
        if (!std::isnan(h[o])) sum += h[o], ++count;
      smooth[i] = count && !std::isnan(h[i]) ? sum / count : nan;
    }
    int chosen = -1, fallback = -1;
    for (int i = 1; i + 1 < static_cast<int>(h.size()); ++i) {
      const double v = smooth[static_cast<std::size_t>(i)];
      if (std::isnan(v) || std::isnan(smooth[static_cast<std::size_t>(i - 1)]) ||
          std::isnan(smooth[static_cast<std::size_t>(i + 1)]))
        continue;
      if (!(v <= smooth[static_cast<std::size_t>(i - 1)] && v < smooth[static_cast<std::size_t>(i + 1)])) continue;
      // How far the inner side climbs without falling back.
      double top = v;
      for (int o = i - 1; o >= 0; --o) {
        const double w = smooth[static_cast<std::size_t>(o)];
        if (std::isnan(w) || w < top - kNoise) break;
        top = std::max(top, w);
      }
      auto nearer = [&](int a) { return a < 0 || std::abs(i - half) < std::abs(a - half); };
      if (nearer(fallback)) fallback = i;
      if (top - v >= kClimb && nearer(chosen)) chosen = i;
    }
    if (chosen < 0 && fallback >= 0) {
      // No valley climbs onto a crown: the floor is flat where it meets a
      // crown's gentle side, and its middle is the nearest the border can be
      // placed; its inner edge may lie the whole floor off.
      const double top = smooth[static_cast<std::size_t>(fallback)] + kFlat;
      auto within = [&](int i) {
        return i >= 0 && i < static_cast<int>(h.size()) && !std::isnan(smooth[static_cast<std::size_t>(i)]) &&
               smooth[static_cast<std::size_t>(i)] <= top;
      };
      int lo = fallback, hi = fallback;
      while (within(lo - 1)) --lo;
      while (within(hi + 1)) ++hi;
      offsets[k] = (0.5 * (lo + hi) - half) * kStep;
      continue;
    }
    if (chosen < 0) continue;
    // The valley's floor reaches to where the inner side starts to climb: a
    // gap narrower than two mesh edges shows no rim of its own, and the
    // triangles over the rim lean the lowest point out toward the gum.
    const double floor = smooth[static_cast<std::size_t>(chosen)] + kFloor;
    int o = chosen;
    while (o > 0 && !std::isnan(smooth[static_cast<std::size_t>(o - 1)]) &&
           smooth[static_cast<std::size_t>(o - 1)] <= floor)
      --o;
    double edge = o;
    if (o > 0 && !std::isnan(smooth[static_cast<std::size_t>(o - 1)]))
      edge = o - (floor - smooth[static_cast<std::size_t>(o)]) /
                     (smooth[static_cast<std::size_t>(o - 1)] - smooth[static_cast<std::size_t>(o)]);
    offsets[k] = (edge - half) * kStep;
  }
  // Lone misplaced points: a running median, then a short mean, along the line.
  std::vector<double> known;
  for (double o : offsets)
    if (!std::isnan(o)) known.push_back(o);
  if (known.empty()) return line;
  for (std::size_t k = 0; k < m; ++k)
    if (std::isnan(offsets[k])) {
      for (std::size_t o = 1; o < m && std::isnan(offsets[k]); ++o)
        if (!std::isnan(offsets[(k + o) % m]))
          offsets[k] = offsets[(k + o) % m];
        else if (!std::isnan(offsets[(k + m - o) % m]))
          offsets[k] = offsets[(k + m - o) % m];
    }
  std::vector<double> median(m), mean(m);
  for (std::size_t k = 0; k < m; ++k) {
    double w[5];
    for (int o = -2; o <= 2; ++o) w[o + 2] = offsets[(k + m + o) % m];
    std::nth_element(w, w + 2, w + 5);
    median[k] = w[2];
  }
  for (std::size_t k = 0; k < m; ++k) mean[k] = (median[(k + m - 1) % m] + median[k] + median[(k + 1) % m]) / 3;
  // A point goes to the layer its profile followed to the offset, not to
  // whichever layer there lies nearest its own height: under a crown's
  // bulge the gum and the crown's wall lie over one another, and the layer
  // nearest the point's height can be the other one.
  std::vector<Eigen::Vector3d> out(m);
  for (std::size_t k = 0; k < m; ++k) {
    Eigen::Vector3d p = line[k];
    double near = field.Height(line[k]);
    if (!profiles[k].empty()) {
      const int i = std::clamp(static_cast<int>(std::lround(mean[k] / kStep)) + half, 0, 2 * half);
      if (!std::isnan(profiles[k][static_cast<std::size_t>(i)])) near = profiles[k][static_cast<std::size_t>(i)];
    }
    if (normals[k].norm() > 0.5 && !field.Sample(field.Plane(line[k]) + normals[k] * mean[k], near, p)) p = line[k];
    if (std::fabs(field.Height(p) - field.Height(line[k])) > kLayer) p = line[k];
    out[k] = p;
  }
  return out;
}

// The flood's queue: points taken by level, then in the order queued. Each
// point is queued once. With the levels ranked beforehand (equal levels one
// rank), one first-in first-out bucket per rank and a two-tier bit map of
// the buckets in use take the place of a heap.
class RankQueue {
 public:
  RankQueue(int ranks, int points)
      : m_head(static_cast<std::size_t>(ranks), -1),
        m_tail(static_cast<std::size_t>(ranks), -1),
        m_next(static_cast<std::size_t>(points), -1),
        m_low((static_cast<std::size_t>(ranks) + 63) / 64, 0),
        m_high((m_low.size() + 63) / 64, 0) {}
  void Push(double, int rank, int point) {
    m_next[point] = -1;
    if (m_tail[rank] < 0) {
      m_head[rank] = point;
      m_low[rank >> 6] |= std::uint64_t{1} << (rank & 63);
      m_high[rank >> 12] |= std::uint64_t{1} << ((rank >> 6) & 63);
    } else {
      m_next[m_tail[rank]] = point;
    }
    m_tail[rank] = point;
    ++m_size;
  }
  bool Empty() const { return m_size == 0; }
  int Pop() {
    std::size_t h = 0;
    while (m_high[h] == 0) ++h;
    const std::size_t word = (h << 6) + static_cast<std::size_t>(__builtin_ctzll(m_high[h]));
    const int rank = static_cast<int>((word << 6) + static_cast<std::size_t>(__builtin_ctzll(m_low[word])));
    const int point = m_head[rank];
    m_head[rank] = m_next[point];
    if (m_head[rank] < 0) {
      m_tail[rank] = -1;
      m_low[word] &= ~(std::uint64_t{1} << (rank & 63));
      if (m_low[word] == 0) m_high[h] &= ~(std::uint64_t{1} << (word & 63));
    }
    --m_size;
    return point;
  }

 private:
  std::vector<int> m_head, m_tail, m_next;
  std::vector<std::uint64_t> m_low, m_high;
  std::size_t m_size = 0;
};

// The same order from a heap of the levels themselves (levels that cannot be
// ranked: not a number).
class HeapQueue {
 public:
  void Push(double level, int, int point) { m_heap.push({level, m_order++, point}); }
  bool Empty() const { return m_heap.empty(); }
  int Pop() {
    const int point = m_heap.top().point;
    m_heap.pop();
    return point;
  }

 private:
  struct Entry {
    double level;
    long long order;
    int point;
    bool operator>(const Entry& o) const { return level != o.level ? level > o.level : order > o.order; }
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_heap;
  long long m_order = 0;
};

}  // namespace

CCrownBoundaryLine::CCrownBoundaryLine() : m_empty(vtkSmartPointer<vtkPoints>::New()) {}
CCrownBoundaryLine::~CCrownBoundaryLine() = default;

void CCrownBoundaryLine::SetSeedPoints(const std::vector<CVector3d>& seeds, const std::vector<CVector3d>& references) {
  m_seeds = seeds;
  m_references = references;
}

vtkPoints* CCrownBoundaryLine::GetToothBoundaryPoints(int i) {
  if (i < 0 || i >= static_cast<int>(m_lines.size())) return m_empty;
  return m_lines[static_cast<std::size_t>(i)];
}

bool CCrownBoundaryLine::Update() {
  m_lines.clear();
  if (!m_jaw || m_jaw->GetNumberOfCells() == 0 || m_seeds.empty()) return false;
  std::shared_ptr<TraceCache> cache = m_cache ? m_cache : std::make_shared<TraceCache>();
  if (!cache->graph || cache->jaw != m_jaw.Get() || cache->time != m_jaw->GetMTime()) {
    auto graph = std::make_shared<const CMeshGraph>(m_jaw);
    cache->normals = graph->PointNormals();
    cache->convexity = Convexity(*graph, cache->normals);
    // Levels that are not a number cannot be ranked: the flood then uses a heap.
    const std::vector<double>& c = cache->convexity;
    cache->bulgeOrder.clear();
    if (std::none_of(c.begin(), c.end(), [](double v) { return std::isnan(v); })) {
      cache->bulgeOrder.resize(c.size());
      for (std::size_t i = 0; i < c.size(); ++i) cache->bulgeOrder[i] = static_cast<int>(i);
      std::sort(cache->bulgeOrder.begin(), cache->bulgeOrder.end(), [&c](int a, int b) { return c[a] > c[b]; });
    }
    cache->graph = std::move(graph);
    cache->jaw = m_jaw.Get();
    cache->time = m_jaw->GetMTime();
  }
  const CMeshGraph& g = *cache->graph;
  if (g.PointCount() == 0) return false;
  if (cache->borderOf != &g) {
    cache->onBorder.assign(static_cast<std::size_t>(g.PointCount()), 0);
    cache->borderSum = Eigen::Vector3d::Zero();
    cache->borderCount = 0;
    for (int c = 0; c < g.CellCount(); ++c)
      for (int k = 0; k < 3; ++k)
        if (g.Cell(c)[0] >= 0 && g.CellNeighbours(c)[k] < 0) {
          cache->borderSum += g.Point(g.Cell(c)[k]), ++cache->borderCount;
          cache->onBorder[static_cast<std::size_t>(g.Cell(c)[k])] = 1;
          cache->onBorder[static_cast<std::size_t>(g.Cell(c)[(k + 1) % 3])] = 1;
        }
    cache->nearest.clear();
    cache->borderOf = &g;
  }

  // The crowns' side: the normal of the seeds' plane, turned away from the
  // scan's open border (the cut gum) or, without one, from the references.
  Eigen::Vector3d seedMean = Eigen::Vector3d::Zero(), below = cache->borderSum;
  for (const auto& s : m_seeds) seedMean += s.AsEigen();
  seedMean /= static_cast<double>(m_seeds.size());
  int belowCount = cache->borderCount;
  if (belowCount == 0)
    for (const auto& r : m_references) below += r.AsEigen(), ++belowCount;
  Eigen::Vector3d away = belowCount ? (seedMean - below / belowCount) : Eigen::Vector3d(0, 1, 0);
  Eigen::Vector3d up = away.norm() > 1e-9 ? away.normalized() : Eigen::Vector3d(0, 1, 0);
  if (m_seeds.size() >= 3) {
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    for (const auto& s : m_seeds) covariance += (s.AsEigen() - seedMean) * (s.AsEigen() - seedMean).transpose();
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
    if (solver.info() == Eigen::Success && solver.eigenvalues()[1] > 1e-6) {
      const Eigen::Vector3d normal = solver.eigenvectors().col(0);
      up = normal.dot(away) < 0 ? -normal : normal;
    }
  }
  double orientation = 0;
  for (const auto& normal : cache->normals) orientation += normal.dot(up);
  const double sign = orientation < 0 ? -1.0 : 1.0;
  std::vector<double> convexity = cache->convexity;
  if (sign < 0)
    for (double& c : convexity) c = -c;
  // The surface lookup is only needed by the lines: it is built beside the flood.
  std::unique_ptr<HeightField> field;
  std::thread fieldThread;
  try {
    fieldThread = std::thread([&field, &g, up] { field = std::make_unique<HeightField>(g, up); });
  } catch (const std::system_error&) {
    field = std::make_unique<HeightField>(g, up);
  }

  // A handful of queries: a scan of the points beats building a locator,
  // and a place asked for before is not scanned again.
  auto nearestPoint = [&](const Eigen::Vector3d& p) {
    const std::array<double, 3> key{p.x(), p.y(), p.z()};
    const auto found = cache->nearest.find(key);
    if (found != cache->nearest.end()) return found->second;
    // Bounded: a long session of moves asks for many places.
    if (cache->nearest.size() >= 1024) cache->nearest.clear();
    return cache->nearest[key] = g.NearestPoint(p);
  };

  // A marker flood over the concavity: the crowns from their seeds, the gum
  // from the scan's open border and the references. Lower concavity floods
  // first, so crown and gum meet on the concavity's crest, the groove bottom.
  // A point's level is its own, so of the entries for a point the first
  // queued is the first taken: a point is queued once, its owner kept beside
  // it.
  const int n = static_cast<int>(m_seeds.size());
  constexpr int kGum = -2;
  constexpr double kMarkerLevel = -1e9;
  constexpr double kBitingLevel = -1.0;
  std::vector<int> label(g.PointCount(), -1);
  std::vector<int> owner(g.PointCount(), -1);
  std::vector<char> queued(g.PointCount(), 0);
  // Each seed starts from the surface round it, not from its point alone: a
  // seed in a molar's fossa or a premolar's groove sits in a concavity, and
  // from its point alone the gum would flood the cusps before the seed's
  // level came. The disc stays well inside the crown: a share of the way to
  // the nearest other seed, never wider than a fossa, off the cut gum.
  const std::vector<char>& onBorder = cache->onBorder;
  std::vector<int> seedVertex;
  for (const CVector3d& seed : m_seeds) seedVertex.push_back(nearestPoint(seed.AsEigen()));
  // How far each point lies from each seed along the surface. The flood's
  // own way to a point follows the convexity (round a crown's rim before
  // down its walls) and can be several times longer: measured along it, a
  // tall crown's far wall would lie out of reach and go to the gum.
  std::vector<std::vector<float>> fromSeed(static_cast<std::size_t>(n));
  SideBySide(n, [&](int s) {
    const int v = seedVertex[static_cast<std::size_t>(s)];
    if (v >= 0) fromSeed[static_cast<std::size_t>(s)] = Distances(g, v, kReach);
  });
  // What lies higher than the seed nearest to it (seen from above) is that
  // crown's biting surface: its cusps round a fossa or a groove. A crown's
  // flood takes it before any gum could reach it through a gap in the crease.
  // Only the crowns' flood asks, so a point is judged when first asked.
  std::vector<Eigen::Vector3d> flat;
  std::vector<double> height;
  for (int v : seedVertex)
    if (v >= 0) flat.push_back(g.Point(v) - up * g.Point(v).dot(up)), height.push_back(g.Point(v).dot(up));
  std::vector<signed char> aboveSeed(static_cast<std::size_t>(g.PointCount()), -1);  // -1 not judged yet
  auto above = [&](int v) {
    signed char& known = aboveSeed[static_cast<std::size_t>(v)];
    if (known < 0) {
      known = 0;
      if (!flat.empty()) {
        const Eigen::Vector3d q = g.Point(v) - up * g.Point(v).dot(up);
        std::size_t best = 0;
        double nearest = (flat[0] - q).squaredNorm();
        for (std::size_t k = 1; k < flat.size(); ++k) {
          const double d = (flat[k] - q).squaredNorm();
          if (d < nearest) best = k, nearest = d;
        }
        known = g.Point(v).dot(up) > height[best];
      }
    }
    return known != 0;
  };
  // Ranks of the levels (-convexity), of the markers' level and of the
  // biting surface's level, ascending.
  std::vector<int> rank(g.PointCount(), 0);
  int markerRank = -1, topRank = -1, ranks = 0;
  const std::vector<int>& byBulge = cache->bulgeOrder;
  const bool ranked = byBulge.size() == convexity.size();
  if (ranked) {
    const int count = static_cast<int>(byBulge.size());
    double previous = 0;
    bool any = false;
    for (int k = 0; k < count; ++k) {
      const int v = byBulge[static_cast<std::size_t>(sign > 0 ? k : count - 1 - k)];
      const double level = -convexity[v];
      if (markerRank < 0 && kMarkerLevel < level) {
        markerRank = ranks++;
        previous = kMarkerLevel;
        any = true;
      }
      if (topRank < 0 && kBitingLevel < level) {
        topRank = ranks++;
        previous = kBitingLevel;
      }
      if (!any || level != previous) ++ranks;
      rank[v] = ranks - 1;
      previous = level;
      any = true;
      if (markerRank < 0 && level == kMarkerLevel) markerRank = rank[v];
      if (topRank < 0 && level == kBitingLevel) topRank = rank[v];
    }
    if (markerRank < 0) markerRank = ranks++;
    if (topRank < 0) topRank = ranks++;
  }
  auto flood = [&](auto& queue) {
    auto enqueue = [&](double level, int levelRank, int vertex, int by) {
      if (queued[vertex]) return;
      queued[vertex] = 1;
      owner[vertex] = by;
      queue.Push(level, levelRank, vertex);
    };
    for (int s = 0; s < n; ++s) {
      const int v = seedVertex[static_cast<std::size_t>(s)];
      if (v < 0) continue;
      double nearest = std::numeric_limits<double>::max();
      for (int o = 0; o < n; ++o)
        if (o != s && seedVertex[static_cast<std::size_t>(o)] >= 0)
          nearest = std::min(nearest, (g.Point(seedVertex[static_cast<std::size_t>(o)]) - g.Point(v)).norm());
      for (const auto& disc : Disc(g, v, std::min(kSeedDisc, kSeedDiscShare * nearest), onBorder))
        enqueue(kMarkerLevel, markerRank, disc.first, s);
    }
    for (const auto& r : m_references) {
      // A reference on a crown's height would flood the crown as gum.
      if ((seedMean - r.AsEigen()).dot(up) < 3.0) continue;
      const int v = nearestPoint(r.AsEigen());
      if (v >= 0) enqueue(kMarkerLevel, markerRank, v, kGum);
    }
    for (int c = 0; c < g.CellCount(); ++c)
      for (int k = 0; k < 3; ++k)
        if (g.Cell(c)[0] >= 0 && g.CellNeighbours(c)[k] < 0) enqueue(kMarkerLevel, markerRank, g.Cell(c)[k], kGum);
    while (!queue.Empty()) {
      const int v = queue.Pop();
      const int by = owner[v];
      label[v] = by;
      for (const int* j = g.NeighbourBegin(v); j != g.NeighbourEnd(v); ++j) {
        const int w = *j;
        if (queued[w]) continue;
        // A crown never runs further from its seed than a crown is wide.
        if (by >= 0 && !(fromSeed[static_cast<std::size_t>(by)][static_cast<std::size_t>(w)] <= kReach)) continue;
        if (by >= 0 && -convexity[w] > kBitingLevel && above(w))
          enqueue(kBitingLevel, topRank, w, by);
        else
          enqueue(-convexity[w], rank[w], w, by);
      }
    }
  };
  if (ranked) {
    RankQueue queue(ranks, g.PointCount());
    flood(queue);
  } else {
    HeapQueue queue;
    flood(queue);
  }
  if (fieldThread.joinable()) fieldThread.join();

  std::vector<int> traced = m_only;
  if (traced.empty())
    for (int s = 0; s < n; ++s) traced.push_back(s);
  m_lines.assign(static_cast<std::size_t>(n), nullptr);
  for (int s = 0; s < n; ++s) {
    m_lines[static_cast<std::size_t>(s)] = vtkSmartPointer<vtkPoints>::New();
    // Single precision would put the points a micrometre off the surface.
    m_lines[static_cast<std::size_t>(s)]->SetDataTypeToDouble();
  }
  // The lines only read the labels, the graph and the field.
  std::vector<std::vector<Eigen::Vector3d>> made(traced.size());
  SideBySide(static_cast<int>(traced.size()), [&](int k) {
    const int s = traced[static_cast<std::size_t>(k)];
    if (s < 0 || s >= n) return;
    std::vector<int> border = OuterBorder(g, label, s);
    const std::size_t m = border.size();
    if (m < 3) return;
    std::vector<Eigen::Vector3d> loop(m);
    for (std::size_t i = 0; i < m; ++i) loop[i] = g.Point(border[i]);
    // The border steps from edge to edge; smooth it along the loop, then
    // put it back on the surface.
    for (int pass = 0; pass < kLoopPasses; ++pass) {
      std::vector<Eigen::Vector3d> s2(m);
      for (std::size_t i = 0; i < m; ++i) {
        Eigen::Vector3d sum = Eigen::Vector3d::Zero();
        for (int o = -2; o <= 2; ++o) sum += loop[(i + m + o) % m];
        s2[i] = sum / 5;
      }
      loop.swap(s2);
    }
    made[static_cast<std::size_t>(k)] = SettleIntoValley(*field, Resample(loop, kSpacing));
  });
  for (std::size_t k = 0; k < traced.size(); ++k) {
    const int s = traced[k];
    if (s < 0 || s >= n) continue;
    for (const auto& p : made[k]) m_lines[static_cast<std::size_t>(s)]->InsertNextPoint(p.data());
  }
  return true;
}

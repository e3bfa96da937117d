/*
 * Generates single teeth, whole jaws and a folder of standard teeth whose landmarks are known from
 * formulas. A tooth is computed in its own axes, with the gum line at z = 0, the crown above and
 * the root below; a pose then carries surface and landmarks into place alike. Crown and root are
 * also built on one shared gum-line ring, which gives a closed solid. The jaw sets posed crowns
 * along a parabola and adds a gum band, while the folder writer stores crowns beside a JSON file
 * of landmarks. Two counters inspect finished meshes.
 */
#include "tests/support/SyntheticTeeth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkFeatureEdges.h>
#include <vtkPoints.h>
#include <vtkSTLWriter.h>

namespace molvra::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Collects points before any pose is applied. Ids are indexes into `points`, so they stay valid in
// a copy of the builder, which can then be built further.
struct Builder {
  std::vector<Eigen::Vector3d> points;
  std::vector<std::array<vtkIdType, 3>> triangles;

  vtkIdType Add(const Eigen::Vector3d& p) {
    points.push_back(p);
    return static_cast<vtkIdType>(points.size() - 1);
  }
  void Tri(vtkIdType a, vtkIdType b, vtkIdType c) { triangles.push_back({a, b, c}); }
  // Upper ring above lower ring, both counter-clockwise seen from +z.
  void Band(const std::vector<vtkIdType>& upper, const std::vector<vtkIdType>& lower) {
    // Both rings must have the same number of points; the modulo below joins the last one back to
    // the first.
    const std::size_t n = upper.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      Tri(upper[i], lower[i], lower[j]);
      Tri(upper[i], lower[j], upper[j]);
    }
  }
  // Scales along the tooth's own axes, then turns, then moves. The corner order is left alone, so
  // a mirroring scale (an odd number of negative factors) would turn the surface inside out.
  vtkSmartPointer<vtkPolyData> Mesh(const ToothPose& pose) const {
    auto pts = vtkSmartPointer<vtkPoints>::New();
    pts->SetDataTypeToDouble();
    for (const auto& p : points) {
      const Eigen::Vector3d q = pose.rotation * p.cwiseProduct(pose.scale) + pose.translation;
      pts->InsertNextPoint(q.data());
    }
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    for (const auto& t : triangles) polys->InsertNextCell(3, t.data());
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(pts);
    mesh->SetPolys(polys);
    return mesh;
  }
};

// The facial side is +y. The two halves meet without a step, because y is 0 where the sine changes
// sign.
double Depth(const CrownShape& s, double sinTheta) { return sinTheta >= 0 ? s.facialDepth : s.lingualDepth; }

// phi runs from 0 at the pole to pi / 2 at the gum line; theta runs round the tooth, with pi / 2
// in the middle of the facial side.
Eigen::Vector3d CrownPoint(const CrownShape& s, double phi, double theta) {
  const double st = std::sin(theta);
  return {s.halfWidth * std::sin(phi) * std::cos(theta), Depth(s, st) * std::sin(phi) * st, s.height * std::cos(phi)};
}

// Crown rings from just below the pole down to the gum line (the last ring).
void AddCrown(Builder& b, const CrownShape& s, int r, vtkIdType& pole, std::vector<std::vector<vtkIdType>>& rings) {
  // The crown gets 8 * r * r - 4 * r triangles, 24 for r = 2. MakeSyntheticJaw derives its
  // resolution from the first term.
  const int segments = 4 * r;
  pole = b.Add({0, 0, s.height});
  // Starts at 1, since ring 0 would collapse onto the pole.
  for (int k = 1; k <= r; ++k) {
    const double phi = (kPi / 2) * k / r;
    std::vector<vtkIdType> ring;
    for (int i = 0; i < segments; ++i) ring.push_back(b.Add(CrownPoint(s, phi, 2 * kPi * i / segments)));
    rings.push_back(ring);
  }
  for (int i = 0; i < segments; ++i) b.Tri(pole, rings[0][i], rings[0][(i + 1) % segments]);
  for (int k = 0; k + 1 < r; ++k) b.Band(rings[k], rings[k + 1]);
}

// Root rings below the given gum-line ring, narrowing to the apex.
void AddRoot(Builder& b, const CrownShape& s, int r, const std::vector<Eigen::Vector3d>& gumLine,
             std::vector<vtkIdType> upper) {
  for (int k = 1; k < r; ++k) {
    const double t = static_cast<double>(k) / r;
    // This is 1 at t = 0 and 0 at t = 1, so the root leaves the gum line without a step and closes
    // at the apex. For r = 2 the single ring has t = 0.5 and f of about 0.69.
    const double f = std::sqrt(1.0 - t) * 0.9 + 0.1 * (1.0 - t);
    std::vector<vtkIdType> ring;
    for (const auto& g : gumLine) ring.push_back(b.Add({g.x() * f, g.y() * f, -s.rootLength * t}));
    b.Band(upper, ring);
    upper = ring;
  }
  const vtkIdType apex = b.Add({0, 0, -s.rootLength});
  for (std::size_t i = 0; i < upper.size(); ++i) b.Tri(upper[i], apex, upper[(i + 1) % upper.size()]);
}

// Must stay the same transform as in Builder::Mesh, or the landmarks would drift off the surface.
CVector3d Map(const ToothPose& pose, const Eigen::Vector3d& p) {
  return CVector3d(Eigen::Vector3d(pose.rotation * p.cwiseProduct(pose.scale) + pose.translation));
}

// Leaves out scale and translation, because the result is a direction.
CVector3d MapAxis(const ToothPose& pose, int k) { return CVector3d(Eigen::Vector3d(pose.rotation.col(k))); }

std::string Triple(const CVector3d& p) {
  std::ostringstream out;
  out.precision(10);
  out << p[0] << "," << p[1] << "," << p[2];
  return out.str();
}

}  // namespace

SyntheticTooth MakeSyntheticTooth(const CrownShape& shape, int resolution, const ToothPose& pose) {
  const int r = std::max(2, resolution);
  SyntheticTooth tooth;

  Builder crown;
  vtkIdType pole;
  std::vector<std::vector<vtkIdType>> rings;
  AddCrown(crown, shape, r, pole, rings);
  tooth.crown = crown.Mesh(pose);

  std::vector<Eigen::Vector3d> gumLine;
  // Read before the pose is applied; Mesh and Map apply it later, once.
  for (vtkIdType id : rings.back()) gumLine.push_back(crown.points[static_cast<std::size_t>(id)]);

  Builder root;
  std::vector<vtkIdType> rootTop;
  for (const auto& g : gumLine) rootTop.push_back(root.Add(g));
  // The root alone faces outward too: its top ring is walked the same way.
  AddRoot(root, shape, r, gumLine, rootTop);
  tooth.root = root.Mesh(pose);

  // The copy keeps the crown's ids, so the root hangs on the very same gum-line points and no
  // border remains.
  Builder solid = crown;
  AddRoot(solid, shape, r, gumLine, rings.back());
  tooth.solid = solid.Mesh(pose);

  auto bpts = vtkSmartPointer<vtkPoints>::New();
  bpts->SetDataTypeToDouble();
  auto line = vtkSmartPointer<vtkCellArray>::New();
  // The announced size must match the number of points inserted next. The line lists each gum
  // point once and does not return to the first.
  line->InsertNextCell(static_cast<vtkIdType>(gumLine.size()));
  for (const auto& g : gumLine) line->InsertCellPoint(bpts->InsertNextPoint(Map(pose, g).Data()));
  tooth.boundary = vtkSmartPointer<vtkPolyData>::New();
  tooth.boundary->SetPoints(bpts);
  tooth.boundary->SetLines(line);

  tooth.origin = Map(pose, Eigen::Vector3d::Zero());
  tooth.axis1 = MapAxis(pose, 0);
  tooth.axis2 = MapAxis(pose, 1);
  tooth.axis3 = MapAxis(pose, 2);
  // Sits at half the crown height (cos 60 degrees = 0.5), and the next landmark at about 0.87 of
  // it. Both come from the smooth crown formula, so when r is not a multiple of 3 they stand
  // slightly off the flat triangles.
  tooth.faPoint = Map(pose, CrownPoint(shape, kPi / 3, kPi / 2));
  tooth.faUpPoint = Map(pose, CrownPoint(shape, kPi / 6, kPi / 2));
  tooth.tip = Map(pose, {0, 0, shape.height});
  tooth.rootApex = Map(pose, {0, 0, -shape.rootLength});
  tooth.width = 2 * shape.halfWidth * pose.scale.x();
  return tooth;
}

CrownShape CrownShapeOfTooth(int toothId) {
  // Position from the midline: 0 central incisor .. 7 third molar.
  int k;
  // Both rows count down to the midline and up again: 1 gives 7, 8 and 9 give 0, 16 gives 7, and
  // likewise for 17 to 32.
  if (toothId >= 1 && toothId <= 16)
    k = toothId <= 8 ? 8 - toothId : toothId - 9;
  else
    k = toothId <= 24 ? 24 - toothId : toothId - 25;
  // Ids outside 1 to 32 end up at 7 as well: 0 gives 24 before the clamp.
  k = std::clamp(k, 0, 7);
  static const double halfWidths[8] = {4.25, 3.3, 3.8, 3.5, 3.3, 5.0, 4.8, 4.5};
  static const double heights[8] = {5.5, 5.0, 6.0, 4.5, 4.3, 4.0, 3.8, 3.6};
  CrownShape s;
  s.halfWidth = halfWidths[k];
  s.height = heights[k];
  s.facialDepth = k < 3 ? 2.8 : 4.2;
  s.lingualDepth = k < 3 ? 2.2 : 3.8;
  s.rootLength = k < 5 ? 13.0 : 11.0;
  return s;
}

// About 60% of the triangles go to 14 crowns and 40% to the gum, so the count is approximate. For
// 100000, a crown's share is 4285, r is 23 and a crown has 4140 triangles; the gum has 424 x 47
// squares, and the total is 97816.
SyntheticJaw MakeSyntheticJaw(int targetTriangles, int arch) {
  const int teethBudget = std::max(1000, targetTriangles) * 6 / 10 / 14;
  const int r = std::max(2, static_cast<int>(std::lround(std::sqrt(teethBudget / 8.0))));

  // Arch: y = depth * (1 - (x / half)^2); tooth centres by arc length from
  // the midline, each tooth as wide as its crown.
  const double half = 27.0;
  const double depth = 42.0;
  const auto curve = [&](double x) { return Eigen::Vector2d(x, depth * (1 - (x / half) * (x / half))); };
  std::vector<double> xs;
  std::vector<double> arc;
  for (int i = 0; i <= 4000; ++i) xs.push_back(-half + 2 * half * i / 4000.0);
  arc.push_back(0);
  for (std::size_t i = 1; i < xs.size(); ++i) arc.push_back(arc.back() + (curve(xs[i]) - curve(xs[i - 1])).norm());
  // Sample 2000 of 0 to 4000 is x = 0, the midline.
  const double mid = arc[2000];
  const auto atArc = [&](double s) {
    const auto it = std::lower_bound(arc.begin(), arc.end(), s);
    // A length past the end is held at the last sample. The outermost tooth centre lies about
    // 52.12 from the midline on a half arch of about 52.16, so wider crowns or gaps would run into
    // this limit.
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - arc.begin()), 1, xs.size() - 1);
    return xs[i];
  };

  SyntheticJaw jaw;
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  const bool upper = arch == 0;
  for (int side = -1; side <= 1; side += 2) {
    double s = mid;
    for (int k = 0; k < 7; ++k) {
      // The patient faces +y with the upper jaw at +z, so +x is the patient's
      // right: upper ids 8..2 (quadrant 1) and lower 25..31 (quadrant 4) go
      // there, upper 9..15 and lower 24..18 to -x.
      const int id = upper ? (side > 0 ? 8 - k : 9 + k) : (side > 0 ? 25 + k : 24 - k);
      const CrownShape shape = CrownShapeOfTooth(id);
      // Half a crown plus 2% leads to the centre and the same again to the next start, which
      // leaves a small gap. The first tooth has its centre 4.335 from the midline and ends at
      // 8.67.
      const double centre = s + side * shape.halfWidth * 1.02;
      s = centre + side * shape.halfWidth * 1.02;
      const double x = atArc(centre);
      const Eigen::Vector2d p = curve(x);
      Eigen::Vector2d t(1.0, -2 * depth * x / (half * half));
      t.normalize();
      const Eigen::Vector2d n(-t.y(), t.x());  // toward the outside of the U (facial)
      const Eigen::Vector2d outward = n.y() >= 0 ? n : Eigen::Vector2d(-n);
      ToothPose pose;
      const Eigen::Vector3d a2(outward.x(), outward.y(), 0);
      // The opposite sign makes the cross product below point to -z for upper teeth and +z for
      // lower ones, so crowns face the other jaw. Taking axis 3 from that product keeps the
      // rotation free of mirroring.
      const Eigen::Vector3d a1 = upper ? Eigen::Vector3d(-t.x(), -t.y(), 0) : Eigen::Vector3d(t.x(), t.y(), 0);
      pose.rotation.col(0) = a1;
      pose.rotation.col(1) = a2;
      pose.rotation.col(2) = a1.cross(a2);
      pose.translation = Eigen::Vector3d(p.x(), p.y(), 0);
      SyntheticTooth tooth = MakeSyntheticTooth(shape, r, pose);
      // The scan gets crowns alone; roots and solids stay available through `jaw.teeth`.
      append->AddInputData(tooth.crown);
      jaw.teeth.emplace(id, tooth);
    }
  }

  // Gum band: a half tube along the arch on the root side of the gum line.
  const int along = std::max(16, static_cast<int>(std::sqrt(targetTriangles * 0.4 / 2.0) * 3));
  const int around = std::max(4, (static_cast<int>(targetTriangles * 0.4) / 2) / along);
  const double radius = 6.0;
  const double down = upper ? 1.0 : -1.0;
  Builder gum;
  std::vector<std::vector<vtkIdType>> rows;
  for (int i = 0; i <= along; ++i) {
    const double x = -half * 0.97 + 2 * half * 0.97 * i / along;
    const Eigen::Vector2d p = curve(x);
    Eigen::Vector2d t(1.0, -2 * depth * x / (half * half));
    t.normalize();
    const Eigen::Vector2d n(-t.y(), t.x());
    std::vector<vtkIdType> row;
    for (int j = 0; j <= around; ++j) {
      const double a = kPi * j / around;
      const Eigen::Vector2d q = p + n * (radius * std::cos(a));
      // The band bulges 5.7 toward the root side, while its two long edges reach 0.3 past the gum
      // line toward the crowns.
      row.push_back(gum.Add({q.x(), q.y(), down * radius * std::sin(a) - down * 0.3}));
    }
    rows.push_back(row);
  }
  for (int i = 0; i < along; ++i)
    for (int j = 0; j < around; ++j) {
      gum.Tri(rows[i][j], rows[i + 1][j], rows[i + 1][j + 1]);
      gum.Tri(rows[i][j], rows[i + 1][j + 1], rows[i][j + 1]);
    }
  jaw.gum = gum.Mesh(ToothPose());
  append->AddInputData(jaw.gum);
  // Appending does not merge points, so the crowns and the gum remain separate pieces that overlap
  // without being joined.
  append->Update();
  jaw.mesh = append->GetOutput();
  return jaw;
}

void WriteStandardTeeth(const std::string& folder, const StandardTeethOptions& options) {
  const std::filesystem::path dir = std::filesystem::path(folder) / "StandardTooth";
  std::filesystem::create_directories(dir);
  std::ostringstream json;
  json << "{\n";
  for (int id = 1; id <= 32; ++id) {
    const SyntheticTooth tooth = MakeSyntheticTooth(CrownShapeOfTooth(id), options.resolution);
    auto writer = vtkSmartPointer<vtkSTLWriter>::New();
    writer->SetInputData(tooth.crown);
    writer->SetFileName((dir / (std::to_string(id) + ".stl")).string().c_str());
    writer->SetFileTypeToBinary();
    writer->Write();

    json << "  \"" << id << "\": [{";
    // Two numbers instead of three, for readers that must cope with a broken point.
    if (id == options.malformedTooth)
      json << "\"FA\": \"1,2\"";
    else
      json << "\"FA\": \"" << Triple(tooth.faPoint) << "\"";
    // Repeats the key within the same object, with a point 1 higher along z, so a reader's choice
    // between the two can be told from the value.
    if (id == options.duplicateFaTooth) json << ", \"FA\": \"" << Triple(tooth.faPoint + CVector3d(0, 0, 1)) << "\"";
    // The contact points sit on the crown's outline along axis 1, a quarter
    // of the crown height above the gum line; mesial is +axis 1.
    const double height = CrownShapeOfTooth(id).height;
    // At a quarter of the height cos(phi) is 0.25, so the outline is sqrt(1 - 0.0625), about
    // 0.968, of the half width. Unscaled, tooth 8 gets a reach of about 4.115 at height 1.375.
    const double reach = 0.5 * tooth.width * std::sqrt(1.0 - 0.0625);
    const CVector3d mesial = tooth.origin + tooth.axis1 * reach + tooth.axis3 * (0.25 * height);
    const CVector3d distal = tooth.origin - tooth.axis1 * reach + tooth.axis3 * (0.25 * height);
    json << ", \"FAUp\": \"" << Triple(tooth.faUpPoint) << "\", \"Root\": \"" << Triple(tooth.rootApex) << "\""
         << ", \"Mesial\": \"" << Triple(mesial) << "\", \"Distal\": \"" << Triple(distal) << "\"}]"
         << (id < 32 ? ",\n" : "\n");
  }
  json << "}\n";
  std::ofstream(dir / "features.json") << json.str();
}

int CountTriangles(vtkPolyData* mesh) {
  if (!mesh || !mesh->GetPolys()) return 0;
  int count = 0;
  // NewIterator hands over a reference that the caller must release; TakeSmartPointer adopts it
  // without adding another.
  auto iter = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType npts;
    const vtkIdType* pts;
    iter->GetCurrentCell(npts, pts);
    if (npts == 3) ++count;
  }
  return count;
}

// The other edge kinds are switched off because feature and non-manifold edges are on by default
// and would be counted too. Edges are matched by point id: a solid tooth gives 0, a crown with r =
// 2 gives the 8 edges of its gum line.
int CountBoundaryEdges(vtkPolyData* mesh) {
  auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
  edges->SetInputData(mesh);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->ManifoldEdgesOff();
  edges->Update();
  return static_cast<int>(edges->GetOutput()->GetNumberOfCells());
}

}  // namespace molvra::test

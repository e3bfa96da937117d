#include "tests/support/KeyPointJaws.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <random>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"

namespace molvra::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRimHeight = 5.0;  // the rim above the gum line, the same on every crown so contacts meet
constexpr double kGumScale = 0.85;  // the gum line's size against the rim's
constexpr double kGumLevel = 13.0;  // |z| of the jaws' gum lines
constexpr int kWallRings = 8;

// Key-point types, as the workbench numbers them.
enum { kMesio = 1, kDistant, kLip, kTongue, kMesioLip, kMesioTongue, kDistantLip, kDistantTongue };

double Width(ArchType jaw, int position) {
  static const double upper[7] = {8.5, 6.5, 7.5, 7.0, 6.5, 10.0, 9.0};
  static const double lower[7] = {5.0, 5.5, 6.5, 7.0, 7.0, 11.0, 10.5};
  return (jaw == kUpperArch ? upper : lower)[position - 1];
}

double Depth(ArchType jaw, int position) {
  if (position <= 2) return jaw == kUpperArch ? 6.5 : 6.0;
  if (position == 3) return 7.5;
  return position <= 5 ? 8.5 : 10.5;
}

double Bump(double u, double v, double cu, double cv) {
  return std::exp(-((u - cu) * (u - cu) + (v - cv) * (v - cv)) / 0.09);
}

// Height of the biting surface above the rim at (u, v), the rim ellipse's
// own coordinates (u mesial, v facial, both -1..1); 0 on the rim.
double Relief(int position, double u, double v) {
  const double r2 = u * u + v * v;
  if (r2 >= 1.0) return 0.0;
  if (position <= 2) return 2.0 * std::max(0.0, 1.0 - v * v / (1.0 - u * u));
  if (position == 3) return 2.0 * (1.0 - std::sqrt(r2));
  if (position <= 5) return (1.0 - r2) * (0.4 + 2.2 * Bump(u, v, 0, 0.5) + 1.5 * Bump(u, v, 0, -0.5));
  return (1.0 - r2) * (0.4 + 2.0 * Bump(u, v, 0.45, 0.45) + 1.8 * Bump(u, v, -0.45, 0.45) +
                       2.2 * Bump(u, v, 0.45, -0.45) + 1.6 * Bump(u, v, -0.45, -0.45) - 0.3 * Bump(u, v, 0, 0));
}

// The highest point of the relief where `inside` holds, on a fine grid.
void HighestPoint(int position, const std::function<bool(double, double)>& inside, double& bestU, double& bestV) {
  double best = -1;
  for (double u = -1; u <= 1; u += 0.002)
    for (double v = -1; v <= 1; v += 0.002) {
      if (!inside(u, v)) continue;
      const double h = Relief(position, u, v);
      if (h > best) best = h, bestU = u, bestV = v;
    }
}

struct Crown {
  vtkSmartPointer<vtkPolyData> mesh;
  vtkSmartPointer<vtkPolyData> gumLine;
  std::map<int, CVector3d> truth;  // in the crown's frame
  CVector3d tip;
};

// The crown in its frame: x = a u (mesial is +x when `mesialSign` is 1),
// y = b v facial, z up from the gum line.
Crown MakeCrown(int position, double a, double b, double mesialSign, const KeyPointJawsOptions& o) {
  const int rings = std::max(4, o.rings), segments = std::max(8, o.segments / 4 * 4);
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  auto local = [&](double u, double v, double z) { return CVector3d(a * u, b * v, z); };
  // The relief in anatomical terms: u toward mesial.
  auto relief = [&](double x, double y) { return Relief(position, x * mesialSign, y); };
  const vtkIdType centre = points->InsertNextPoint(local(0, 0, kRimHeight + relief(0, 0)).Data());
  std::vector<std::vector<vtkIdType>> rows;
  for (int k = 1; k <= rings; ++k) {
    const double r = static_cast<double>(k) / rings;
    std::vector<vtkIdType> row;
    for (int j = 0; j < segments; ++j) {
      const double t = 2 * kPi * j / segments, u = r * std::cos(t), v = r * std::sin(t);
      row.push_back(points->InsertNextPoint(local(u, v, kRimHeight + (k == rings ? 0.0 : relief(u, v))).Data()));
    }
    rows.push_back(row);
  }
  for (int l = 1; l <= kWallRings; ++l) {
    const double t = 1.0 - static_cast<double>(l) / kWallRings;
    const double scale = kGumScale + (1 - kGumScale) * std::sin(t * kPi / 2);
    std::vector<vtkIdType> row;
    for (int j = 0; j < segments; ++j) {
      const double angle = 2 * kPi * j / segments;
      row.push_back(
          points->InsertNextPoint(local(scale * std::cos(angle), scale * std::sin(angle), kRimHeight * t).Data()));
    }
    rows.push_back(row);
  }
  for (int j = 0; j < segments; ++j) {
    const vtkIdType tri[3] = {centre, rows[0][j], rows[0][(j + 1) % segments]};
    polys->InsertNextCell(3, tri);
  }
  for (std::size_t k = 0; k + 1 < rows.size(); ++k)
    for (int j = 0; j < segments; ++j) {
      const int n = (j + 1) % segments;
      const vtkIdType t1[3] = {rows[k][j], rows[k + 1][j], rows[k + 1][n]};
      const vtkIdType t2[3] = {rows[k][j], rows[k + 1][n], rows[k][n]};
      polys->InsertNextCell(3, t1);
      polys->InsertNextCell(3, t2);
    }
  Crown crown;
  crown.mesh = vtkSmartPointer<vtkPolyData>::New();
  crown.mesh->SetPoints(points);
  crown.mesh->SetPolys(polys);

  auto linePoints = vtkSmartPointer<vtkPoints>::New();
  auto line = vtkSmartPointer<vtkCellArray>::New();
  line->InsertNextCell(segments + 1);
  for (int j = 0; j <= segments; ++j) {
    double p[3];
    points->GetPoint(rows.back()[j % segments], p);
    line->InsertCellPoint(linePoints->InsertNextPoint(p));
  }
  crown.gumLine = vtkSmartPointer<vtkPolyData>::New();
  crown.gumLine->SetPoints(linePoints);
  crown.gumLine->SetLines(line);

  // The truth, in anatomical terms first (u mesial, v facial).
  auto at = [&](double u, double v, double z) { return local(u * mesialSign, v, z); };
  crown.tip = at(0, 0, kRimHeight + Relief(position, 0, 0));
  if (position <= 2) {
    crown.truth[kMesio] = at(1, 0, kRimHeight + 2.0);
    crown.truth[kDistant] = at(-1, 0, kRimHeight + 2.0);
  } else {
    crown.truth[kMesio] = at(1, 0, kRimHeight);
    crown.truth[kDistant] = at(-1, 0, kRimHeight);
  }
  const auto cusp = [&](int type, const std::function<bool(double, double)>& inside) {
    double u = 0, v = 0;
    HighestPoint(position, inside, u, v);
    crown.truth[type] = at(u, v, kRimHeight + Relief(position, u, v));
  };
  if (position == 4 || position == 5) {
    cusp(kLip, [](double, double v) { return v > 0; });
    cusp(kTongue, [](double, double v) { return v < 0; });
  } else if (position >= 6) {
    cusp(kMesioLip, [](double u, double v) { return u > 0 && v > 0; });
    cusp(kMesioTongue, [](double u, double v) { return u > 0 && v < 0; });
    cusp(kDistantLip, [](double u, double v) { return u < 0 && v > 0; });
    cusp(kDistantTongue, [](double u, double v) { return u < 0 && v < 0; });
  }
  return crown;
}

using Point2 = std::array<double, 2>;

// The arch y = 42 (1 - (x / 28)^2); the point at chord `length` from
// `from`, walking toward the side's sign of x.
Point2 NextOnArch(const Point2& from, double length, double side) {
  auto y = [](double x) { return 42.0 * (1.0 - (x / 28.0) * (x / 28.0)); };
  double lo = from[0], hi = from[0] + side * length;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double d = std::hypot(mid - from[0], y(mid) - from[1]);
    (d < length ? lo : hi) = mid;
  }
  return {hi, y(hi)};
}

vtkSmartPointer<vtkPolyData> Placed(vtkPolyData* mesh, const CVector3d& o, const CVector3d& a1, const CVector3d& a2,
                                    const CVector3d& a3) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    points->InsertNextPoint((o + a1 * p[0] + a2 * p[1] + a3 * p[2]).Data());
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(mesh);
  out->SetPoints(points);
  return out;
}

}  // namespace

KeyPointTruth BuildKeyPointJaws(MolvraData& data, const std::string& folder, const std::string& caseId,
                                const KeyPointJawsOptions& options) {
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws
  MouthObject* mouth = data.GetMouthObject();
  KeyPointTruth truth;
  const bool present[2] = {options.upper, options.lower};
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> spread(-1.0, 1.0);
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    if (!present[jaw]) continue;
    vtkNew<vtkAppendPolyData> jawMesh;
    for (double side : {1.0, -1.0}) {
      // The patient's right (+x): quadrant 1 above, 4 below.
      const int quadrant = jaw == kUpperArch ? (side > 0 ? 1 : 2) : (side > 0 ? 4 : 3);
      Point2 contact{0.0, 42.0};
      for (int position = 1; position <= 7; ++position) {
        const double width = Width(jaw, position), depth = Depth(jaw, position);
        const Point2 next = NextOnArch(contact, width, side);
        const CVector3d distal = CVector3d(next[0] - contact[0], next[1] - contact[1], 0).UnitVector();
        const CVector3d facial = CVector3d(-distal[1], distal[0], 0) * side;
        const bool mesialFirst = quadrant == 1 || quadrant == 3;
        const CVector3d a1 = mesialFirst ? distal * -1.0 : distal;
        const CVector3d a3 = a1.CrossVector(facial).UnitVector();
        const CVector3d origin(0.5 * (contact[0] + next[0]), 0.5 * (contact[1] + next[1]),
                               jaw == kUpperArch ? kGumLevel : -kGumLevel);
        Crown crown = MakeCrown(position, width / 2, depth / 2, mesialFirst ? 1.0 : -1.0, options);
        const ToothID id = FDIToToothID(quadrant * 10 + position);
        ToothObject* tooth = mouth->CreateToothObject(id);
        auto placed = Placed(crown.mesh, origin, a1, facial, a3);
        tooth->SetToothPolyData(placed);
        tooth->SetCrownPolyData(placed);
        tooth->SetBoundaryLine(Placed(crown.gumLine, origin, a1, facial, a3));
        // The frame the case stores: the crown's axes slightly off.
        vtkNew<vtkTransform> turn;
        const CVector3d axis(spread(random), spread(random), spread(random));
        turn->RotateWXYZ(options.frameTurn * spread(random), (axis.Length() > 1e-6 ? axis : CVector3d(0, 0, 1)).Data());
        const auto turned = [&](const CVector3d& v) { return CVector3d(turn->TransformVector(v.Data())); };
        const CVector3d shift = CVector3d(spread(random), spread(random), spread(random)) * options.frameShift;
        CoordinateSystem* frame = tooth->GetCoordinateSystem();
        frame->SetFrame(origin + shift, turned(a1), turned(facial), turned(a3));
        const CVector3d tip = origin + a1 * crown.tip[0] + facial * crown.tip[1] + a3 * crown.tip[2];
        frame->SetEdgePoint(tip);
        frame->SetRootPoint(origin - a3 * 12.0);
        frame->UpdateTransform();
        tooth->SetToothType(1);
        ToothFeatureObject* feature = tooth->GetToothFeatureObject();
        feature->SetIsToothLongAxisExist(true);
        const CVector3d fa = origin + facial * (0.5 * depth) + a3 * (0.5 * kRimHeight);
        feature->SetFAPoint(fa);
        feature->SetToothFACCDirection(a3);
        feature->SetToothEdgeDirection(a1);
        feature->SetToothEdgeMiddlePoint(tip);
        const CVector3d points[3] = {fa, fa + a3, tip};
        feature->SetPoint(points);
        for (const auto& [type, p] : crown.truth)
          truth.points[id][type] = origin + a1 * p[0] + facial * p[1] + a3 * p[2];
        jawMesh->AddInputData(placed);
        contact = next;
      }
    }
    jawMesh->Update();
    ArchObject* archObject = mouth->GetArchObject(jaw);
    archObject->SetArchPolyData(jawMesh->GetOutput());
    archObject->SetArchExist(true);
  }
  return truth;
}

const char* ToothTypeName(int position) {
  static const char* names[7] = {"central incisor", "lateral incisor", "canine",      "first premolar",
                                 "second premolar", "first molar",     "second molar"};
  return position >= 1 && position <= 7 ? names[position - 1] : "";
}

double KeyPointErrors::Mean(int position) const {
  const auto found = byPosition.find(position);
  if (found == byPosition.end() || found->second.empty()) return 0;
  double sum = 0;
  for (double d : found->second) sum += d;
  return sum / static_cast<double>(found->second.size());
}

double KeyPointErrors::Percentile95(int position) const {
  const auto found = byPosition.find(position);
  if (found == byPosition.end() || found->second.empty()) return 0;
  std::vector<double> sorted = found->second;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

KeyPointErrors CompareKeyPoints(const KeyPointTruth& truth, const std::map<ToothID, std::map<int, CVector3d>>& found) {
  KeyPointErrors errors;
  for (const auto& [id, typed] : truth.points) {
    const int position = ToothIDToFDI(id) % 10;
    const auto tooth = found.find(id);
    for (const auto& [type, p] : typed) {
      if (tooth == found.end() || !tooth->second.count(type)) {
        ++errors.missing;
        continue;
      }
      errors.byPosition[position].push_back((tooth->second.at(type) - p).Length());
    }
  }
  return errors;
}

}  // namespace molvra::test

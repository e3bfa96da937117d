/*
 * Builds a row of ellipsoid crowns whose ideal places are known, and loads it into a case.
 * BuildIdealArch takes a curve from a scratch arch object, then sets crowns along it from the
 * middle outwards, bisecting each position until the measured distance to its neighbour meets a
 * target. That order matters, since each crown starts from the settled position of the one before.
 * Each crown is then baked at its ideal place or a disturbed one, with the matrix that leads back.
 * BuildIdealArchCase copies meshes, frames and key points from there into the mouth objects.
 */
#include "tests/support/IdealArchCase.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <Eigen/Geometry>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothID.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/ToothCollision.h"

namespace molvra::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Positions run from 1 to 7; entry 0 only fills the table so that the position can be the index.
double DefaultWidth(int jaw, int pos) {
  static const double upper[8] = {0, 8.5, 6.6, 7.6, 7.0, 6.6, 10.2, 9.2};
  static const double lower[8] = {0, 5.4, 5.9, 6.9, 7.0, 7.1, 11.0, 10.4};
  return jaw == 0 ? upper[pos] : lower[pos];
}
// Half the extent across the arch, as kHeight is along the third axis.
double Depth(int pos) { return pos >= 6 ? 5.0 : (pos >= 4 ? 4.2 : 3.2); }
constexpr double kHeight = 4.0;  // half the crown's extent along its third axis

// Pairs closed to 0.2 instead of 0, named by their first tooth in ToothID order.
bool WideContact(int firstFdi) {
  return firstFdi == 13 || firstFdi == 21 || firstFdi == 25 || firstFdi == 42 || firstFdi == 32 || firstFdi == 36;
}

// The arch curve by arc length, sampled from the case's own curve.
struct ArcCurve {
  std::vector<Eigen::Vector3d> points;
  std::vector<double> arc;
  explicit ArcCurve(vtkPolyData* curve) {
    for (vtkIdType k = 0; k < curve->GetNumberOfPoints(); ++k) {
      const Eigen::Vector3d p(curve->GetPoint(k));
      // Dropping coincident points leaves no zero-length segment, which At would divide by or
      // normalise.
      if (!points.empty() && (p - points.back()).norm() < 1e-12) continue;
      arc.push_back(points.empty() ? 0.0 : arc.back() + (p - points.back()).norm());
      points.push_back(p);
    }
  }
  // Beyond either end the curve goes on straight, so u = -2 lies 2 before the first point along
  // the first segment. Needs at least two distinct points.
  Eigen::Vector3d At(double u) const {
    if (u <= 0) return points[0] + (points[1] - points[0]).normalized() * u;
    const std::size_t n = points.size();
    if (u >= arc.back()) return points[n - 1] + (points[n - 1] - points[n - 2]).normalized() * (u - arc.back());
    // The first arc length above u ends the segment; the two returns above keep k between 1 and n
    // - 1. With arc {0, 1, 3} and u = 2, k is 2 and the result lies halfway between points 1 and
    // 2.
    const std::size_t k = std::upper_bound(arc.begin(), arc.end(), u) - arc.begin();
    return points[k - 1] + (points[k] - points[k - 1]) * ((u - arc[k - 1]) / (arc[k] - arc[k - 1]));
  }
  // Horizontal unit tangent towards growing arc, over 1 mm either side.
  Eigen::Vector3d Tangent(double u) const {
    Eigen::Vector3d t = At(u + 1.0) - At(u - 1.0);
    t.y() = 0;
    return t.normalized();
  }
};

// Working state of one crown. The mesh stays in local coordinates throughout; pose and placed hold
// the same matrix, one for Eigen arithmetic and one for the distance measurement, and SetPose
// keeps them in step.
struct Placed {
  int fdi;
  int outward;
  double u = 0;
  Eigen::Vector3d local[3];  // md, across, third axis in local terms (x, y, z)
  Eigen::Vector3d reference;
  vtkSmartPointer<vtkPolyData> mesh;  // local coordinates
  Eigen::Matrix4d pose = Eigen::Matrix4d::Identity();
  vtkSmartPointer<vtkTransform> placed = vtkSmartPointer<vtkTransform>::New();
};

void SetPose(Placed& tooth, const ArcCurve& curve, double u, int jaw) {
  tooth.u = u;
  // Arc length falls along side 0, so the factor turns local x away from the midline on both
  // sides.
  const Eigen::Vector3d t = curve.Tangent(u) * tooth.outward;
  const Eigen::Vector3d n = jaw == 0 ? Eigen::Vector3d(0, -1, 0) : Eigen::Vector3d(0, 1, 0);
  Eigen::Matrix3d world;
  // With t horizontal and n vertical these columns are a right-handed orthonormal basis, so the
  // matrix is a pure rotation.
  world << t, n.cross(t), n;
  tooth.pose.setIdentity();
  tooth.pose.block<3, 3>(0, 0) = world;  // local axes are x, y, z
  // Chosen so that the reference point, not the local origin, lands on the curve at u;
  // tooth.reference must therefore be set before the call.
  tooth.pose.block<3, 1>(0, 3) = curve.At(u) - world * tooth.reference;
  vtkNew<vtkMatrix4x4> m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m->SetElement(r, c, tooth.pose(r, c));
  tooth.placed->SetMatrix(m);
  tooth.placed->Update();
}

double Measure(Placed& a, Placed& b) {
  return CPolydataMethods::distance_mesh_2_mesh(a.mesh, a.placed, b.mesh, b.placed).m_Distance;
}

// Bisection on a gap parameter over which the distance grows.
template <class Place, class Dist>
void Bisect(double lo, double hi, double target, Place place, Dist dist) {
  // Fifty halvings shrink a bracket of 20 to about 2e-14. For a target of 0, lo rises only when
  // dist returns a negative value, so overlap has to be measured as negative.
  for (int k = 0; k < 50; ++k) {
    const double mid = (lo + hi) / 2;
    place(mid);
    if (dist() < target)
      lo = mid;
    else
      hi = mid;
  }
  // The last trial may lie on either side of the target, so the crowns are placed once more at the
  // final value.
  place((lo + hi) / 2);
}

// The inner Eigen::Vector3d evaluates the Eigen expression before it is converted. Map adds the
// translation, while MapDir leaves it out, as directions need.
CVector3d Map(const Eigen::Matrix4d& m, const Eigen::Vector3d& p) {
  return CVector3d(Eigen::Vector3d(m.block<3, 3>(0, 0) * p + m.block<3, 1>(0, 3)));
}
CVector3d MapDir(const Eigen::Matrix4d& m, const Eigen::Vector3d& d) {
  return CVector3d(Eigen::Vector3d(m.block<3, 3>(0, 0) * d));
}

}  // namespace

IdealArch BuildIdealArch(const IdealArchOptions& options) {
  IdealArch arch;
  arch.jaw = options.jaw;
  const int jaw = options.jaw;
  // With `facing` set, a lower arch takes the upper oval and widths too.
  const int form = options.facing ? 0 : jaw;  // whose oval and widths
  const double a = form == 0 ? 26.0 : 24.0, b = form == 0 ? 30.0 : 28.0;
  for (int k = 0; k < 7; ++k) {
    // ToothID order: the upper arch from the patient's right (-x), the lower from the left.
    const double theta = (-120.0 + 40.0 * k) * kPi / 180.0 * (jaw == 0 ? 1 : -1);
    arch.controlPoints.emplace_back(a * std::sin(theta), options.height, b * std::cos(theta) - 10.0 + options.forward);
  }
  ArchObject scratchJaw(jaw);
  DentalArchObject* scratch = scratchJaw.GetDentalArchObject();
  scratch->SetDentalArchPoints(arch.controlPoints);
  arch.curve = vtkSmartPointer<vtkPolyData>::New();
  // The copy keeps the curve independent of scratchJaw, which is destroyed on return.
  arch.curve->DeepCopy(scratch->GetArchCurve(false));
  arch.midOrigin = CVector3d(options.midShift, 0, 0);
  const ArcCurve curve(arch.curve);

  // Where x = midShift along the curve.
  double mid = curve.arc.back() / 2;
  for (std::size_t k = 0; k + 1 < curve.points.size(); ++k) {
    const double s0 = curve.points[k].x() - options.midShift, s1 = curve.points[k + 1].x() - options.midShift;
    // Linear interpolation at the sign change: s0 = -1 and s1 = 3 put the crossing a quarter of
    // the way along the segment.
    if ((s0 > 0) != (s1 > 0)) mid = curve.arc[k] + (curve.arc[k + 1] - curve.arc[k]) * s0 / (s0 - s1);
  }

  // Side 0 runs towards falling arc length (quadrant 1 or 3), side 1 towards growing arc length (2
  // or 4).
  const int quadrants[2] = {jaw == 0 ? 1 : 3, jaw == 0 ? 2 : 4};
  std::vector<Placed> sides[2];
  std::map<int, double> widths;
  for (int s = 0; s < 2; ++s) {
    for (int pos = 1; pos <= 7; ++pos) {
      const int fdi = quadrants[s] * 10 + pos;
      // A missing tooth leaves no space: the next crown is later closed up against the last one
      // present.
      if (std::count(options.missing.begin(), options.missing.end(), fdi)) continue;
      auto over = options.widthOverride.find(fdi);
      const double w = over != options.widthOverride.end() ? over->second : DefaultWidth(form, pos);
      widths[fdi] = w;
      Placed tooth;
      tooth.fdi = fdi;
      tooth.outward = s == 0 ? -1 : 1;
      vtkNew<vtkSphereSource> sphere;
      sphere->SetThetaResolution(options.resolution);
      sphere->SetPhiResolution(options.resolution);
      sphere->SetRadius(1.0);
      vtkNew<vtkTransform> scale;
      // Scaling a unit sphere makes these the half-axes of the ellipsoid, so the crown is w wide.
      scale->Scale(w / 2, Depth(pos), kHeight);
      vtkNew<vtkTransformPolyDataFilter> shape;
      shape->SetInputConnection(sphere->GetOutputPort());
      shape->SetTransform(scale);
      vtkNew<vtkTriangleFilter> triangles;
      triangles->SetInputConnection(shape->GetOutputPort());
      triangles->Update();
      // The smart pointer holds a reference, so the output outlives the filters of this loop pass.
      tooth.mesh = triangles->GetOutput();
      sides[s].push_back(tooth);
    }
  }

  // Key points per position, then the reference by the arch's precedence
  // (kind 7, else 3, else the middle of 1 and 2). The labial side is the
  // local y half that faces away from the arch's inside.
  std::map<int, std::map<int, Eigen::Vector3d>> localKeys;
  // Must run before a crown is bisected, as it sets the reference that SetPose uses. The pose is
  // set twice: first with a zero reference, only to learn which way local y faces, then with the
  // chosen reference on the curve.
  auto prepare = [&](Placed& tooth, double u) {
    const int pos = tooth.fdi % 10;
    const double w = widths[tooth.fdi], d = Depth(pos);
    tooth.reference = Eigen::Vector3d::Zero();
    SetPose(tooth, curve, u, jaw);
    const Eigen::Vector3d across = tooth.pose.block<3, 3>(0, 0).col(1);
    const Eigen::Vector3d inside(options.midShift, options.height, -10.0 + options.forward);
    const double labial = across.dot(curve.At(u) - inside) > 0 ? 1.0 : -1.0;
    std::map<int, Eigen::Vector3d> keys{{1, {-w / 2, 0, 0}}, {2, {w / 2, 0, 0}}};
    if (pos >= 4) {
      keys[3] = {0, labial * d, 0};
      keys[4] = {0, -labial * d, 0};
    }
    if (pos >= 6) {
      keys[5] = {-w / 4, labial * d * 0.85, 0};
      keys[7] = {w / 4, labial * d * 0.85, 0};
    }
    localKeys[tooth.fdi] = keys;
    // Positions 6 and 7 use key 7, 4 and 5 use key 3, and 1 to 3 the local origin. For a default
    // upper 6, 10.2 wide, key 7 is at x = 2.55 and y = 4.25 to the labial side.
    tooth.reference = keys.count(7) ? keys[7] : (keys.count(3) ? keys[3] : Eigen::Vector3d((keys[1] + keys[2]) / 2));
    SetPose(tooth, curve, u, jaw);
  };
  auto half = [&](const Placed& tooth) { return widths[tooth.fdi] / 2; };

  std::map<int, double> ipr;
  // Pointers into the vectors stay valid because nothing is added to them from here on.
  Placed* ca = sides[0].empty() ? nullptr : &sides[0][0];
  Placed* cb = sides[1].empty() ? nullptr : &sides[1][0];
  if (ca && cb) {
    const double target = WideContact(ca->fdi) ? 0.2 : 0.0;
    ipr[ca->fdi] = target;
    prepare(*ca, mid - half(*ca));
    prepare(*cb, mid + half(*cb));
    // Both crowns move by the same g, so their references stay at equal arc length from the middle
    // even when the widths differ.
    Bisect(
        0.0, half(*ca) + half(*cb) + 2, target,
        [&](double g) {
          SetPose(*ca, curve, mid - g, jaw);
          SetPose(*cb, curve, mid + g, jaw);
        },
        [&] { return Measure(*ca, *cb); });
  }
  for (int s = 0; s < 2; ++s) {
    for (std::size_t k = 1; k < sides[s].size(); ++k) {
      Placed& previous = sides[s][k - 1];
      Placed& tooth = sides[s][k];
      // Tooth numbers grow outwards on both sides, but ToothID order runs inwards on side 0. The
      // pair 12 and 13 is therefore named by 13, and 21 and 22 by 21.
      const int first = s == 0 ? tooth.fdi : previous.fdi;
      const double target = WideContact(first) ? 0.2 : 0.0;
      ipr[first] = target;
      const double span = half(previous) + half(tooth);
      prepare(tooth, previous.u + tooth.outward * span);
      // Only the new crown moves, so contacts already closed stay as they are. For upper 11 and 12
      // the span is 4.25 + 3.3 = 7.55, giving a bracket from 1.51, deep in overlap, to 17.1, well
      // apart.
      Bisect(
          0.2 * span, 2 * span + 2, target,
          [&](double g) { SetPose(tooth, curve, previous.u + tooth.outward * g, jaw); },
          [&] { return Measure(previous, tooth); });
    }
  }

  // One generator serves all crowns in turn, so leaving out or fixing a crown changes the
  // disturbance of those after it, even with the same seed.
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (auto& side : sides) {
    for (Placed& tooth : side) {
      IdealTooth out;
      out.fdi = tooth.fdi;
      out.width = widths[tooth.fdi];
      out.fixed = std::count(options.fixed.begin(), options.fixed.end(), tooth.fdi) > 0;
      auto found = ipr.find(tooth.fdi);
      // A crown that is not the first of a pair has no entry, such as 27 in a full upper arch.
      out.ipr = found == ipr.end() ? 0.0 : found->second;
      // The untreated place: the ideal one, or a disturbed copy of it.
      Eigen::Matrix4d untreated = tooth.pose;
      if (options.perturbed && !out.fixed) {
        // Up to 15 degrees about the crown's long axis and 5 about each of the other two.
        const Eigen::Matrix3d turn = (Eigen::AngleAxisd(unit(random) * 15 * kPi / 180, Eigen::Vector3d::UnitZ()) *
                                      Eigen::AngleAxisd(unit(random) * 5 * kPi / 180, Eigen::Vector3d::UnitX()) *
                                      Eigen::AngleAxisd(unit(random) * 5 * kPi / 180, Eigen::Vector3d::UnitY()))
                                         .toRotationMatrix();
        Eigen::Vector3d shift;
        // Redrawing until the point falls inside the unit ball avoids favouring the cube's
        // corners; the shift is then scaled to a length of at most 2.
        do shift = Eigen::Vector3d(unit(random), unit(random), unit(random));
        while (shift.norm() > 1.0);
        Eigen::Matrix4d local = Eigen::Matrix4d::Identity();
        local.block<3, 3>(0, 0) = turn;
        // Multiplying on the right turns the crown about its own local origin, while the shift is
        // added along world axes.
        untreated = tooth.pose * local;
        untreated.block<3, 1>(0, 3) += shift * 2.0;
      }
      // Takes untreated world coordinates to the ideal place; for a fixed or undisturbed crown it
      // is the identity up to rounding.
      out.ideal = tooth.pose * untreated.inverse();
      vtkNew<vtkMatrix4x4> m;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m->SetElement(r, c, untreated(r, c));
      vtkNew<vtkTransform> place;
      place->SetMatrix(m);
      vtkNew<vtkTransformPolyDataFilter> filter;
      filter->SetInputData(tooth.mesh);
      filter->SetTransform(place);
      filter->Update();
      out.crown = vtkSmartPointer<vtkPolyData>::New();
      // From here the crown's points are in world coordinates at the untreated place, matching the
      // origin, axes and key points below.
      out.crown->DeepCopy(filter->GetOutput());
      out.origin = Map(untreated, Eigen::Vector3d::Zero());
      out.axis1 = MapDir(untreated, Eigen::Vector3d::UnitX());
      out.axis2 = MapDir(untreated, Eigen::Vector3d::UnitY());
      out.axis3 = MapDir(untreated, Eigen::Vector3d::UnitZ());
      // Indexed by key number, so the order must follow the numbering used in prepare; entry 0 is
      // never read.
      static const char* names[] = {"",          "mesio",        "distant",     "lip",           "tongue",
                                    "mesio_lip", "mesio_tongue", "distant_lip", "distant_tongue"};
      for (const auto& key : localKeys[tooth.fdi]) {
        out.keyPoints[key.first] = Map(untreated, key.second);
        out.solverPoints[names[key.first]] = out.keyPoints[key.first];
      }
      out.solverPoints["arch_reference"] = Map(untreated, tooth.reference);
      arch.teeth[tooth.fdi] = out;
    }
  }
  return arch;
}

void BuildIdealArchCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                        const std::vector<const IdealArch*>& arches) {
  // The folder must not be empty, since back() needs a last character.
  const std::string work = folder.back() == '/' ? folder : folder + "/";
  data.SetWorkPath(work);
  data.SetCaseId(caseId);
  data.LoadData();
  MouthObject* mouth = data.GetMouthObject();
  for (const IdealArch* arch : arches) {
    ArchObject* jaw = mouth->GetArchObject(arch->jaw);
    jaw->SetArchExist(true);
    DentalArchObject* dental = jaw->GetDentalArchObject();
    for (const auto& entry : arch->teeth) {
      const IdealTooth& source = entry.second;
      const ToothID id = FDIToToothID(source.fdi);
      ToothObject* tooth = mouth->CreateToothObject(id);
      auto mesh = vtkSmartPointer<vtkPolyData>::New();
      // A separate copy lets the case change its mesh while the IdealArch stays as the truth to
      // compare with. One copy serves as both tooth and crown.
      mesh->DeepCopy(source.crown);
      tooth->SetToothPolyData(mesh);
      tooth->SetCrownPolyData(mesh);
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(source.origin, source.axis1, source.axis2, source.axis3);
      // The centre plus one half-axis is the biting end of the ellipsoid; the root point is the
      // opposite end.
      const CVector3d tip = source.origin + source.axis3 * kHeight;
      frame->SetEdgePoint(tip);
      frame->SetRootPoint(source.origin - source.axis3 * kHeight);
      frame->ResetTransform();
      frame->UpdateTransform();
      if (source.fixed) tooth->SetLockState(true);
      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      feature->SetIsToothLongAxisExist(true);
      feature->SetToothFACCDirection(source.axis3);
      // The incisal edge runs towards the patient's left in the upper jaw and
      // towards the right in the lower one: mesially in quadrants 1 and 3.
      const int quadrant = source.fdi / 10;
      // axis1 points away from the midline, hence the minus sign for the mesial direction.
      feature->SetToothEdgeDirection(quadrant == 1 || quadrant == 3 ? -source.axis1 : source.axis1);
      feature->SetToothEdgeMiddlePoint(tip);
      const CVector3d reference = source.solverPoints.at("arch_reference");
      const CVector3d points[3] = {reference, reference + source.axis3, tip};
      feature->SetPoint(points);
      feature->SetKeyPoints(source.keyPoints);
      dental->SetTooth(id, tooth);
    }
    dental->SetDentalArchType(kPersonalDentalArch);
    // These are the control points that arch.curve was computed from.
    dental->SetDentalArchPoints(arch->controlPoints);
  }
}

}  // namespace molvra::test

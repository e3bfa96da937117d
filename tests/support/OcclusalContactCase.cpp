/*
 * Builds a case of dome-shaped crowns on a circular arc, where the distance between opposing poles
 * follows from the options. AngleOf turns widths and gaps into an angle, FrameOf turns that into a
 * frame, and Place carries a crown meshed in local coordinates into it. BuildOcclusalCase and
 * OcclusalCaseCrown share this path, so a crown requested with lift 0 and the same options matches
 * the stored one. AddOcclusalCaseCap comes after the build, because it copies the frame of the
 * tooth it covers.
 */
#include "tests/support/OcclusalContactCase.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>

#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkPoints.h>

#include "anatomy/ArchSproutHatObject.h"
#include "anatomy/SproutHatObject.h"
#include "arch/DentalArchObject.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CVector3d.h"

namespace molvra::test {

namespace {

// Place 1..8 from the midline of the tooth's quadrant.
int PlaceOf(ToothID id) {
  const int fdi = ToothIDToFDI(id);
  return fdi % 10;
}

// Patient's right (quadrants 1 and 4) at -x.
double SideOf(ToothID id) {
  const int quadrant = ToothIDToFDI(id) / 10;
  return quadrant == 1 || quadrant == 4 ? -1.0 : 1.0;
}

double ScaledWidth(ToothID id, const OcclusalCaseOptions& options) {
  // A tooth without an entry keeps factor 1. Spacing and crown size both use this width, so a
  // scaled tooth also pushes its distal neighbours along the arc.
  const auto scale = options.widthScales.find(id);
  return OcclusalCaseWidth(id) * (scale == options.widthScales.end() ? 1.0 : scale->second);
}

// Angle of the tooth's centre on the arc: its neighbours towards the midline
// of its own quadrant come first, each with a gap on both sides.
double AngleOf(ToothID id, const OcclusalCaseOptions& options) {
  const int place = PlaceOf(id);
  const int quadrant = ToothIDToFDI(id) / 10;
  // s is the arc length from the midline: an unscaled FDI 12 gets 8.5 + 6.5 / 2 = 11.75 plus one
  // and a half gaps. Dividing by the radius gives radians. Places left out of the case still take
  // up their room.
  double s = kToothGap / 2;
  for (int k = 1; k < place; ++k) s += ScaledWidth(FDIToToothID(quadrant * 10 + k), options) + kToothGap;
  s += ScaledWidth(id, options) / 2;
  return SideOf(id) * s / kArcRadius;
}

// The origin is the centre of the crown's rim, axis 1 runs along the arc and axis 3 points from
// the rim to the pole; a dome's local x, y and z map to axes 1, 2 and 3.
struct Frame {
  CVector3d origin, axis1, axis2, axis3;
};

Frame FrameOf(ToothID id, double lift, const OcclusalCaseOptions& options) {
  const bool upper = GetArchTypeOfTooth(id) == kUpperArch;
  const double theta = AngleOf(id, options);
  // The derivative of the arc position (sin, cos) by the angle, so it has unit length and lies in
  // the arch plane.
  const CVector3d tangent(std::cos(theta), 0, -std::sin(theta));
  Frame f;
  f.axis3 = upper ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0);
  // Axis 1 flips together with axis 3 between the jaws, so their cross product, axis 2, points the
  // same way in both.
  f.axis1 = upper ? tangent : -tangent;
  f.axis2 = f.axis3.CrossVector(f.axis1);
  // The rim lies one crown height behind the pole, which puts the poles at +gap / 2 and -gap / 2.
  double y = options.gap / 2 + kCrownHeight;
  if (!upper) {
    y = -y;
    // Depths are keyed by 33 - id, so lower tooth 30 reads entry 3. With gap 2 and depth 0.3 the
    // lower pole rises from -1 to 1.3, which is 0.3 past the upper pole at 1.
    const auto contact = options.contactDepths.find(33 - id);
    if (contact != options.contactDepths.end()) y += options.gap + contact->second;
  }
  // Axis 3 points at the opposing jaw, so a positive lift moves a crown of either jaw towards the
  // bite.
  f.origin = CVector3d(kArcRadius * std::sin(theta), y, kArcRadius * std::cos(theta)) + f.axis3 * lift;
  return f;
}

vtkSmartPointer<vtkPolyData> Place(vtkPolyData* local, const Frame& f) {
  auto placed = vtkSmartPointer<vtkPolyData>::New();
  // Deep copied because the points are overwritten in place below and the caller's local mesh must
  // stay as it was.
  placed->DeepCopy(local);
  vtkPoints* points = placed->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    const CVector3d w = f.origin + f.axis1 * p[0] + f.axis2 * p[1] + f.axis3 * p[2];
    points->SetPoint(i, w.Data());
  }
  return placed;
}

vtkSmartPointer<vtkPolyData> LocalCrown(ToothID id, const OcclusalCaseOptions& options) {
  // Half the width that AngleOf reserves on the arc; a different width here would change the gaps
  // between neighbours.
  const double a = ScaledWidth(id, options) / 2;
  return options.evenSpacing ? MakeEvenDome(a, 0.85 * a, kCrownHeight, options.rings, options.segments)
                             : MakeDome(a, 0.85 * a, kCrownHeight, options.rings, options.segments);
}

}  // namespace

// The upper half of an ellipsoid with half axes a, b and c, open at the rim. Every ring has the
// same number of points, so triangles narrow towards the pole. 4 rings of 8 segments give 33
// points and 56 triangles.
vtkSmartPointer<vtkPolyData> MakeDome(double a, double b, double c, int rings, int segments) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const double pi = std::acos(-1.0);
  // Ring r at polar angle r / rings * pi / 2 from the rim (r = 0) towards the pole.
  for (int r = 0; r < rings; ++r) {
    const double phi = r * (pi / 2) / rings;
    for (int s = 0; s < segments; ++s) {
      const double t = 2 * pi * s / segments;
      // cos(0) and cos(pi) are exact: the rim reaches x = a and x = -a.
      points->InsertNextPoint(a * std::cos(phi) * std::cos(t), b * std::cos(phi) * std::sin(t), c * std::sin(phi));
    }
  }
  const vtkIdType pole = points->InsertNextPoint(0, 0, c);
  // The remainder joins the last point of a ring to its first, so the seam needs no duplicate
  // points.
  auto at = [segments](int r, int s) { return static_cast<vtkIdType>(r * segments + (s % segments)); };
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // Counter-clockwise seen from outside: normals away from the inside.
      const vtkIdType quad[2][3] = {{at(r, s), at(r, s + 1), at(r + 1, s + 1)},
                                    {at(r, s), at(r + 1, s + 1), at(r + 1, s)}};
      polys->InsertNextCell(3, quad[0]);
      polys->InsertNextCell(3, quad[1]);
    }
  for (int s = 0; s < segments; ++s) {
    const vtkIdType tri[3] = {at(rings - 1, s), at(rings - 1, s + 1), pole};
    polys->InsertNextCell(3, tri);
  }
  auto dome = vtkSmartPointer<vtkPolyData>::New();
  dome->SetPoints(points);
  dome->SetPolys(polys);
  return dome;
}

// The same open half ellipsoid as MakeDome, but with fewer points on the smaller rings, so that
// point spacing stays roughly even up to the pole.
vtkSmartPointer<vtkPolyData> MakeEvenDome(double a, double b, double c, int rings, int segments) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const double pi = std::acos(-1.0);
  std::vector<vtkIdType> start;  // first point id of each ring
  std::vector<int> count;        // points on each ring
  for (int r = 0; r < rings; ++r) {
    const double phi = r * (pi / 2) / rings;
    // The count shrinks with the ring's radius: 96 segments give 48 points at 60 degrees. An odd
    // count is raised by one, which puts a point at t = pi so the ring reaches both ends in x, and
    // at least 6 points remain.
    int n = static_cast<int>(std::lround(segments * std::cos(phi)));
    n = std::max(6, n + n % 2);
    // The rim keeps the requested count exactly, without the rounding to even or the minimum.
    if (r == 0) n = segments;
    start.push_back(points->GetNumberOfPoints());
    count.push_back(n);
    for (int s = 0; s < n; ++s) {
      const double t = 2 * pi * s / n;
      points->InsertNextPoint(a * std::cos(phi) * std::cos(t), b * std::cos(phi) * std::sin(t), c * std::sin(phi));
    }
  }
  const vtkIdType pole = points->InsertNextPoint(0, 0, c);
  for (int r = 0; r + 1 < rings; ++r) {
    const int n0 = count[r], n1 = count[r + 1];
    auto lower = [&](int i) { return start[r] + i % n0; };
    auto upper = [&](int j) { return start[r + 1] + j % n1; };
    // Along both rings at once, always stepping on the ring whose next
    // point comes first; counter-clockwise seen from outside.
    int i = 0, j = 0;
    while (i < n0 || j < n1) {
      // Compares how far round each ring its next point lies; a tie steps on the lower ring. With
      // 8 lower and 6 upper points, 1/8 comes before 1/6, then 1/6 before 2/8. Each step adds one
      // triangle, n0 + n1 in all, and a finished ring is not stepped again.
      const bool stepLower = j == n1 || (i < n0 && static_cast<double>(i + 1) / n0 <= static_cast<double>(j + 1) / n1);
      if (stepLower) {
        const vtkIdType tri[3] = {lower(i), lower(i + 1), upper(j)};
        polys->InsertNextCell(3, tri);
        ++i;
      } else {
        const vtkIdType tri[3] = {lower(i), upper(j + 1), upper(j)};
        polys->InsertNextCell(3, tri);
        ++j;
      }
    }
  }
  // Closes the top with a fan from the last ring to the pole; at least one ring is needed for
  // back() to be valid.
  for (int s = 0; s < count.back(); ++s) {
    const vtkIdType tri[3] = {start.back() + s, start.back() + (s + 1) % count.back(), pole};
    polys->InsertNextCell(3, tri);
  }
  auto dome = vtkSmartPointer<vtkPolyData>::New();
  dome->SetPoints(points);
  dome->SetPolys(polys);
  return dome;
}

double OcclusalCaseWidth(ToothID id) {
  // Entry 0 is a filler so that the place indexes directly: place 6 gives 10.0. Both sides and
  // both jaws share these widths.
  static const double widths[9] = {0, 8.5, 6.5, 7.5, 7.0, 6.5, 10.0, 9.5, 9.0};
  const int place = PlaceOf(id);
  return place >= 1 && place <= 8 ? widths[place] : 0.0;
}

vtkSmartPointer<vtkPolyData> OcclusalCaseCrown(ToothID id, double lift, const OcclusalCaseOptions& options) {
  return Place(LocalCrown(id, options), FrameOf(id, lift, options));
}

std::vector<CVector3d> OcclusalCaseArc(ArchType arch, double halfAngle, const OcclusalCaseOptions& options) {
  // The height of the tooth origins without lift; contact depths raise single lower teeth but not
  // this curve.
  const double y = (arch == kUpperArch ? 1 : -1) * (options.gap / 2 + kCrownHeight);
  std::vector<CVector3d> points;
  for (int k = 0; k < 7; ++k) {
    // Seven even steps including both ends: a half angle of 1.8 gives -1.8, -1.2 and so on up to
    // 1.8.
    const double theta = -halfAngle + 2 * halfAngle * k / 6;
    points.emplace_back(kArcRadius * std::sin(theta), y, kArcRadius * std::cos(theta));
  }
  return points;
}

void BuildOcclusalCase(MolvraData& data, const std::string& folder, const std::string& caseId,
                       const OcclusalCaseOptions& options) {
  std::vector<ToothID> teeth = options.teeth;
  // An empty list stands for all 32 teeth, not for none.
  if (teeth.empty())
    for (ToothID id = 1; id <= 32; ++id) teeth.push_back(id);
  data.SetWorkPath(folder.back() == '/' ? folder : folder + "/");
  data.SetCaseId(caseId);
  data.LoadData();  // an empty folder: a new case without jaws

  MouthObject* mouth = data.GetMouthObject();
  const bool present[2] = {options.upper, options.lower};
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!present[arch]) continue;
    ArchObject* jaw = mouth->GetArchObject(arch);
    jaw->SetArchExist(true);
    DentalArchObject* dental = jaw->GetDentalArchObject();
    for (ToothID id : teeth) {
      if (GetArchTypeOfTooth(id) != arch) continue;
      const Frame f = FrameOf(id, 0.0, options);
      vtkSmartPointer<vtkPolyData> crown = Place(LocalCrown(id, options), f);
      ToothObject* tooth = mouth->CreateToothObject(id);
      tooth->SetCrownPolyData(crown);
      tooth->SetToothPolyData(crown);
      CoordinateSystem* frame = tooth->GetCoordinateSystem();
      frame->SetFrame(f.origin, f.axis1, f.axis2, f.axis3);
      // The edge point is the dome's pole; the root point lies 10 units behind the rim on the same
      // axis.
      frame->SetEdgePoint(f.origin + f.axis3 * kCrownHeight);
      frame->SetRootPoint(f.origin - f.axis3 * 10.0);
      frame->ResetTransform();
      frame->UpdateTransform();
      tooth->GetToothFeatureObject()->SetIsToothLongAxisExist(true);
      tooth->GetToothActor()->VisibilityOn();
      dental->SetTooth(id, tooth);
    }
    if (options.archCurve) {
      const std::vector<CVector3d> points = OcclusalCaseArc(arch, 1.8, options);
      dental->SetDentalArchPoints(points);
      dental->FreezeReferenceCurve();
    }
  }
}

ToothObject* AddOcclusalCaseCap(MolvraData& data, ToothID id, vtkSmartPointer<vtkPolyData> crown, bool visible) {
  MouthObject* mouth = data.GetMouthObject();
  const ArchType arch = GetArchTypeOfTooth(id);
  SproutHatObject* caps = data.GetSproutHatObject();
  auto cap = std::make_unique<ToothObject>(id, mouth->GetArchObject(arch)->GetArchTransform());
  cap->SetToothType(TOOTH_TYPE_SPROUT_HAT);
  cap->SetHasSproutHat(true);
  cap->SetCrownPolyData(crown);
  cap->SetToothPolyData(crown);
  // Without a tooth of this ID the cap keeps the frame it was created with.
  if (ToothObject* tooth = mouth->GetToothObject(id)) {
    CVector3d origin, axis1, axis2, axis3;
    tooth->GetCoordinateSystem()->GetFrame(origin, axis1, axis2, axis3);
    cap->GetCoordinateSystem()->SetFrame(origin, axis1, axis2, axis3);
  }
  cap->GetToothActor()->SetVisibility(visible);
  // Taken before the move below empties the unique_ptr. The arch's cap object receives ownership,
  // so the returned pointer must not be deleted by the caller.
  ToothObject* raw = cap.get();
  ArchSproutHatObject* jaw = caps->GetArchSproutHatObject(arch);
  jaw->SetSproutHat(id, std::move(cap), caps->GetPicker());
  jaw->SetCoveredTeeth(id, {id});
  return raw;
}

}  // namespace molvra::test

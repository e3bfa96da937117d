/*
 * Fills the gaps between the present teeth of one jaw with standard crowns that are scaled, posed
 * and seated against what surrounds them. UpdatePonticTeeth hides the old arrangement, takes the
 * gaps from FindPonticGaps, has CreatePonticTooth build or re-show a pontic per position, and
 * passes each gap to ArrangePonticTeeth, which chooses the order for PlacePonticTooth. Crown
 * meshes and standard points stay in the crown's own coordinates; the coordinate system of each
 * pontic carries its placement into the jaw. The standard features are shared state: they must be
 * loaded before the first update, and building a pontic adds the gingival points to them that
 * placing later reads.
 */
#include "anatomy/PonticTeethObject.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCutter.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkTransformFilter.h>

#include "anatomy/SproutHatObject.h"
#include "anatomy/StandardCrown.h"
#include "core/TransformedMesh.h"
#include "core/ArchObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CTransformAssistant.h"
#include "korvel/CVirtualRoot.h"

namespace {

// Each pontic needs this much of its gap.
constexpr double kPonticWidth = 4.0;

// Seating moves a pontic at most this far towards the roots.
constexpr double kApicalTravel = 3.0;

// FDI numbers are the quadrant times ten plus the position counted from the midline, so 11 and 21
// both give 1 and sort as equally near it.
int UnitDigit(ToothID id) { return ToothIDToFDI(id) % 10; }

// The centre of the axis-aligned bounding box, not the mean of the points, so uneven mesh density
// does not shift it.
CVector3d BoxCentre(vtkPolyData* mesh) {
  double box[6];
  mesh->GetBounds(box);
  return CVector3d((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
}

vtkSmartPointer<vtkPolyData> Posed(vtkPolyData* mesh, vtkLinearTransform* t) { return TransformedCopy(mesh, t); }

// Takes the actors out of the renderer but leaves them in the collection; a caller that wants it
// empty must also call RemoveAllItems, and only afterwards, since the collection is the way to
// find them.
void RemoveMarkers(vtkRenderer* renderer, vtkActorCollection* markers) {
  if (!renderer || !markers) return;
  markers->InitTraversal();
  while (vtkActor* marker = markers->GetNextActor()) renderer->RemoveActor(marker);
}

}  // namespace

// The data pointer is borrowed and may be null; the methods check it before use. The marker
// collection exists from here on, so it is used without checks.
PonticTeethObject::PonticTeethObject(MolvraData* data, ArchType arch)
    : m_data(data), m_arch(arch), m_markers(vtkSmartPointer<vtkActorCollection>::New()) {}

PonticTeethObject::~PonticTeethObject() { Clear(); }

// Replaces the whole map, including the gingival points ComputeLowestPoints adds. Those are
// computed only when a pontic is built, so load before building; after Clear, load again before
// the next update.
void PonticTeethObject::LoadStandardTeethFeatures() {
  m_standardFeatures = ReadStandardTeethFeatures(StandardTeethFeaturesPath(), m_arch);
}

void PonticTeethObject::Clear() {
  m_standardFeatures.clear();
  // The renderer holds its own references to the actors, so they must be removed before the map
  // frees the pontics, or they would stay on screen.
  for (auto& [id, pontic] : m_pontics)
    if (pontic && m_renderer) m_renderer->RemoveActor(pontic->GetToothActor());
  m_pontics.clear();
  RemoveMarkers(m_renderer, m_markers);
}

void PonticTeethObject::SetIsShowPonticTeeth(bool show) {
  // Set the flag first: UpdatePonticTeeth reads it and stops after hiding when it is off.
  m_isShowPonticTeeth = show;
  if (show) {
    UpdatePonticTeeth();
    return;
  }
  for (auto& [id, pontic] : m_pontics) {
    if (!pontic || !pontic->GetToothActor()->GetVisibility()) continue;
    pontic->GetToothActor()->VisibilityOff();
    pontic->SetIsValid(false);
  }
}

// Finds a pontic whether or not it is shown or valid; GetPonticTooth adds those conditions for
// outside callers. The map keeps ownership, so the pointer lasts until Clear.
ToothObject* PonticTeethObject::PonticOf(ToothID id) const {
  const auto found = m_pontics.find(id);
  return found == m_pontics.end() ? nullptr : found->second.get();
}

ToothObject* PonticTeethObject::GetPonticTooth(ToothID id) const {
  ToothObject* pontic = PonticOf(id);
  return m_isShowPonticTeeth && pontic && pontic->GetIsValid() ? pontic : nullptr;
}

// Example in FDI numbers: the list 11, 21, 12, 22 starts in quadrant 1 and ends in quadrant 2, so
// walking it backwards gives group A 12, 11 and group B 22, 21.
int PonticTeethObject::PlacingOrder(const std::vector<ToothID>& list, std::vector<ToothID>& groupA,
                                    std::vector<ToothID>& groupB) {
  groupA.clear();
  groupB.clear();
  if (list.size() >= 2) {
    const int first = ToothIDToFDI(list.front()) / 10, last = ToothIDToFDI(list.back()) / 10;
    if (first != last) {
      // The list comes nearest the midline first, so walking it backwards
      // starts each group at its distal end.
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const int quadrant = ToothIDToFDI(*it) / 10;
        if (quadrant == first) groupA.push_back(*it);
        if (quadrant == last) groupB.push_back(*it);
      }
      return 2;
    }
  }
  // Only the two ends of the list are compared, so 11, 21, 12 crosses the midline but still lands
  // here and is placed in list order. An empty list gives an empty group A and mode 0.
  groupA = list;
  return list.size() == 1 ? 1 : 0;
}

// PlacePonticTooth turns the bucco-lingual axis of the target frame by this angle about its
// mesio-distal axis. Digits outside 1 to 8 give no inclination.
double PonticTeethObject::InclinationAngle(ArchType arch, int unitDigit) {
  const bool lower = arch == kLowerArch;
  switch (unitDigit) {
    case 1:
      return lower ? -6.0 : -10.0;
    case 2:
      return -6.0;
    case 3:
      return -7.0;
    case 4:
    case 5:
      return 3.0;
    case 6:
    case 7:
    case 8:
      return lower ? 30.0 : 15.0;
    default:
      return 0.0;
  }
}

// Takes 40 % of the overlap off the height. With height 8 and standard height 10, an overlap of 1
// gives 7.6, while an overlap of 6 would give 5.6 and is held at 6. The floor also applies when
// the height passed in is already below it: 5 becomes 6.
double PonticTeethObject::FirstSeatingHeight(double height, double standardHeight, double overlap) {
  return std::max(height - 0.4 * overlap, 0.6 * standardHeight);
}

void PonticTeethObject::UpdatePonticTeeth() {
  // The spheres must leave the renderer before the collection is emptied, or nothing could find
  // them again. Only the upper jaw adds them, so only it removes them.
  if (m_arch == kUpperArch) RemoveMarkers(m_renderer, m_markers);
  m_markers->RemoveAllItems();
  for (auto& [id, pontic] : m_pontics) {
    if (!pontic || !pontic->GetToothActor()->GetVisibility()) continue;
    pontic->GetToothActor()->VisibilityOff();
    pontic->SetIsValid(false);
  }
  if (!m_isShowPonticTeeth) return;
  for (const Gap& gap : FindPonticGaps()) {
    std::vector<ToothID> built;
    // Positions whose pontic cannot be built drop out, but the distance stays that of the whole
    // gap, so the remaining pontics share all of it.
    for (ToothID id : gap.positions)
      if (CreatePonticTooth(id)) built.push_back(id);
    if (!built.empty()) ArrangePonticTeeth(static_cast<float>(gap.distance), built);
  }
  // Placing only collects the spheres; they go into the renderer here, once all gaps are done.
  if (m_arch == kUpperArch && m_renderer) {
    m_markers->InitTraversal();
    while (vtkActor* marker = m_markers->GetNextActor()) m_renderer->AddActor(marker);
  }
}

// The expensive part runs once per position. Later calls find the pontic in the map and only
// refresh its visibility and validity.
bool PonticTeethObject::CreatePonticTooth(ToothID n) {
  ToothObject* pontic = PonticOf(n);
  if (!pontic) {
    const auto features = m_standardFeatures.find(n);
    // All five points are checked up front because they are read with at() below, which throws for
    // a missing name.
    bool known = features != m_standardFeatures.end();
    for (const char* name : {"FA", "FAUp", "Root", "Mesial", "Distal"})
      known = known && features->second.count(name) > 0;
    vtkSmartPointer<vtkPolyData> crown = known ? ReadStandardCrown(n) : nullptr;
    if (!crown) {
      LOG_WARNING("no pontic at ", ToothIDToFDI(n), ": no standard crown or points for it");
      return false;
    }
    const StandardToothFeatures& points = features->second;
    MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
    ArchObject* jaw = mouth ? mouth->GetArchObject(GetArchTypeOfTooth(n)) : nullptr;
    auto tooth = std::make_unique<ToothObject>(n, jaw ? jaw->GetArchTransform() : nullptr);
    tooth->SetToothType(TOOTH_TYPE_PONTIC);
    tooth->SetCrownPolyData(crown);

    // a1 runs distal to mesial in quadrants 1 and 3, mesial to distal in 2
    // and 4; a3 from the root towards the crown.
    const CVector3d mesial = points.at("Mesial"), distal = points.at("Distal");
    const CVector3d a1 = (ToothIDToFDI(n) / 10 % 2 == 1 ? mesial - distal : distal - mesial).UnitVector();
    const CVector3d c = ((mesial + distal) * 0.5 - points.at("Root")).UnitVector();
    // c need not be perpendicular to a1. Crossing twice leaves only the part of c perpendicular to
    // a1, so the three axes are at right angles and a3 still points from the root to the crown.
    const CVector3d a2 = c.CrossVector(a1);
    const CVector3d a3 = a1.CrossVector(a2);

    vtkSmartPointer<vtkPolyData> chain = CrownBorderChain(crown);
    if (chain) tooth->SetBoundaryLine(chain);
    ToothFeatureObject* feature = tooth->GetToothFeatureObject();
    const CVector3d fa = points.at("FA"), faUp = points.at("FAUp");
    feature->SetReferencePoint(fa);
    feature->SetToothEdgeMiddlePoint(faUp);
    feature->SetToothFACCDirection((faUp - fa).UnitVector());

    bool rooted = false;
    // The root grows from the crown's border along -a3, so without a border line there is nothing
    // to start from and the crown alone is used below.
    if (chain) {
      CVirtualRoot root;
      root.SetInputData(crown);
      root.SetBoundaryLine(chain->GetPoints());
      root.SetDirection(-a3, a2);
      root.SetRootLength(1.0);
      root.SetRootScale(0.5, 0.7);
      rooted = root.Update();
      if (rooted) tooth->SetToothPolyData(root.GetOutputData());
    }
    if (!rooted) {
      LOG_WARNING("pontic ", ToothIDToFDI(n), " has no root; its crown is shown alone");
      tooth->SetToothPolyData(crown);
    }
    // The frame must be set and the pontic stored in the map before ComputeLowestPoints runs,
    // because it looks the pontic up by ID and reads its frame. The raw pointer is taken before
    // the move empties the unique_ptr.
    tooth->GetCoordinateSystem()->SetFrame(BoxCentre(crown), a1, a2, a3);
    if (m_renderer) m_renderer->AddActor(tooth->GetToothActor());
    pontic = tooth.get();
    m_pontics[n] = std::move(tooth);
    ComputeLowestPoints(n);
  }
  // Visibility and validity are separate: a pontic of a jaw that is not displayed is hidden but
  // still valid, so it is placed all the same.
  const ArchType visible = m_data ? m_data->GetVisibleArch() : kBothArch;
  pontic->GetToothActor()->SetVisibility(visible == kBothArch || visible == m_arch ? 1 : 0);
  pontic->SetIsValid(true);
  return true;
}

// Cuts the crown with a plane through FA, FAUp and the frame's centre and takes the two ends of
// the cut at the gingiva. When it returns early the points are not stored, and PlacePonticTooth
// then leaves this pontic where it is.
void PonticTeethObject::ComputeLowestPoints(ToothID n) {
  ToothObject* pontic = PonticOf(n);
  const auto features = m_standardFeatures.find(n);
  if (!pontic || features == m_standardFeatures.end()) return;
  StandardToothFeatures& points = features->second;
  const CVector3d up = points.at("FAUp"), fa = points.at("FA");
  const CVector3d origin = pontic->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN);
  const CVector3d v = (up - fa).UnitVector();
  const CVector3d w = (origin - fa).UnitVector();
  const CVector3d s = v.CrossVector(w).UnitVector();
  // v × (v × w) is the part of w perpendicular to v, reversed, so b points away from the crown's
  // centre on the FA side. b × v gives back s, the normal of the cutting plane.
  const CVector3d b = v.CrossVector(s);
  const CVector3d across = b.CrossVector(v);
  vtkSmartPointer<vtkTransform> toLocal = CTransformAssistant::CreateToLocalTrans(up, across, b);

  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(up[0], up[1], up[2]);
  plane->SetNormal(across[0], across[1], across[2]);
  auto cutter = vtkSmartPointer<vtkCutter>::New();
  cutter->SetInputData(pontic->GetCrownPolyData());
  cutter->SetCutFunction(plane);
  cutter->Update();
  auto section = vtkSmartPointer<vtkPolyData>::New();
  section->DeepCopy(cutter->GetOutput());
  if (section->GetNumberOfPoints() == 0 || !CCommonMethod::SortLinePoints(section)) return;
  const vtkIdType count = section->GetNumberOfPoints();
  if (count == 0) return;

  // On an open crown the longest step jumps across the open bottom: its two
  // ends are the gingival ends of the section.
  CVector3d buccal(section->GetPoint(0)), lingual(section->GetPoint(count - 1));
  double best = 0.0;
  for (vtkIdType i = 0; i < count; ++i) {
    // The modulo closes the loop, so the step from the last point back to the first is measured
    // too; the opening may lie there, depending on where the sorting starts.
    const CVector3d p(section->GetPoint(i)), q(section->GetPoint((i + 1) % count));
    const double step = (p - q).Length();
    if (step <= best) continue;
    best = step;
    double lp[3], lq[3];
    toLocal->TransformPoint(p.Data(), lp);
    toLocal->TransformPoint(q.Data(), lq);
    // The end with the larger local y lies further out along b and is taken as the buccal one.
    buccal = lp[1] > lq[1] ? p : q;
    lingual = lp[1] > lq[1] ? q : p;
  }
  points["BuccalLowest"] = buccal;
  points["LingualLowest"] = lingual;
}

// Shares the gap equally and places the pontics one after another, each leaning on the one before.
// A gap of 12 with three pontics gives each a width of 4. Without a mouth or a tooth on both sides
// nothing is placed.
void PonticTeethObject::ArrangePonticTeeth(float distance, const std::vector<ToothID>& list) {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth || list.empty()) return;
  ToothObject* before = mouth->GetPreviousTooth(list.front(), true);
  ToothObject* after = mouth->GetNextTooth(list.back(), true);
  if (!before || !after) return;
  const CVector3d arch =
      (after->GetToothFeatureObject()->GetPoint(1) - before->GetToothFeatureObject()->GetPoint(1)).UnitVector();

  std::vector<ToothID> groupA, groupB;
  const int mode = PlacingOrder(list, groupA, groupB);
  const float width = distance / static_cast<float>(list.size());
  ToothID previous = -1;
  for (ToothID id : groupA) {
    // With one group the list runs away from the midline, so the pontic just placed is the mesial
    // neighbour of the next. With two groups each runs towards the midline, so it is the distal
    // one.
    const ToothID mesial = groupB.empty() ? previous : -1;
    const ToothID distal = groupB.empty() ? -1 : previous;
    PlacePonticTooth(id, mesial, distal, arch, width, vtkSmartPointer<vtkTransform>::New(), mode);
    previous = id;
  }
  // Reset, so that the first pontic of group B is fitted to the tooth beside it and not to the
  // last pontic of group A.
  previous = -1;
  for (ToothID id : groupB) {
    PlacePonticTooth(id, -1, previous, arch, width, vtkSmartPointer<vtkTransform>::New(), mode);
    previous = id;
  }
  if (list.size() >= 2) AdjustAdjacentPontics(list, arch);
}

namespace {

// The sizes of a neighbour that a pontic is fitted against.
struct Neighbour {
  ToothObject* tooth = nullptr;
  ToothID id = -1;
  bool pontic = false;
  CVector3d point;  // its buccal gingival point, in jaw coordinates
  // For a tooth these come from its width and feature points; for a pontic, from its share of the
  // gap and the extents of its crown.
  double width = 0.0, height = 0.0, depth = 0.0;
};

// Extent of a crown along a direction of its own coordinates.
double Extent(vtkPolyData* mesh, const CVector3d& direction) {
  // The first point sets both limits, so the zeros matter only for an empty mesh, whose extent is
  // 0.
  double low = 0.0, high = 0.0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    const double t = CVector3d(mesh->GetPoint(i)).Dot(direction);
    if (i == 0 || t < low) low = t;
    if (i == 0 || t > high) high = t;
  }
  return high - low;
}

CVector3d Mapped(vtkLinearTransform* t, const CVector3d& p) {
  double out[3];
  t->TransformPoint(p.Data(), out);
  return CVector3d(out);
}

}  // namespace

// Chains four transforms: into a frame at the buccal gingival point, scaling there, back again,
// then the pose in the jaw. It next closes the contact with a neighbour and seats the crown
// against the opposing jaw. The placement is written only at the end, so the early returns leave
// the previous one in force.
void PonticTeethObject::PlacePonticTooth(ToothID n, ToothID mesialReference, ToothID distalReference,
                                         CVector3d archDirection, float width, vtkSmartPointer<vtkTransform> output,
                                         int mode) {
  ToothObject* pontic = PonticOf(n);
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  const auto features = m_standardFeatures.find(n);
  if (!pontic || !mouth || !output || features == m_standardFeatures.end() || !features->second.count("BuccalLowest"))
    return;
  const StandardToothFeatures& points = features->second;
  const int fdi = ToothIDToFDI(n), quadrant = fdi / 10, digit = fdi % 10;
  const ArchType jaw = GetArchTypeOfTooth(n);
  // The direction from this jaw towards the opposing one; negated, it points towards the roots.
  const CVector3d occlusal(0.0, jaw == kLowerArch ? 1.0 : -1.0, 0.0);
  // In quadrants 1 and 3 the next ID lies nearer the midline, in 2 and 4 further from it. For 13
  // the mesial neighbour is the next ID, for 23 the previous one.
  const bool mesialIsNext = quadrant % 2 == 1;

  // The two neighbours: teeth of the mouth, pontics given as references, or
  // the nearest present tooth on that side.
  const auto neighbour = [&](ToothID id, ToothID reference, bool mesial) {
    Neighbour out;
    out.id = id;
    out.tooth = id != -1 ? mouth->GetToothObject(id) : nullptr;
    // A reference replaces whatever the mouth holds at that side, so a chain of pontics leans on
    // its own last member.
    if (reference != -1 && PonticOf(reference)) {
      out.id = reference;
      out.tooth = PonticOf(reference);
    }
    // A pulled-out tooth can still be held by the mouth, so a non-null pointer is not enough.
    if (!out.tooth || (out.tooth->GetIsPullOut() && out.tooth->GetToothType() != TOOTH_TYPE_PONTIC)) {
      // Picks the direction by comparing two flags: the mesial side of 13 and the distal side of
      // 23 both look to the next tooth, the other two sides to the previous one.
      out.tooth = mesial == mesialIsNext ? mouth->GetNextTooth(n, true) : mouth->GetPreviousTooth(n, true);
      out.id = out.tooth ? out.tooth->GetToothID() : -1;
    }
    if (!out.tooth) return out;
    out.pontic = out.tooth->GetToothType() == TOOTH_TYPE_PONTIC;
    vtkSmartPointer<vtkTransform> placement = out.tooth->GetCoordinateSystem()->GetTransform();
    if (out.pontic) {
      const auto own = m_standardFeatures.find(out.id);
      const bool known = own != m_standardFeatures.end() && own->second.count("BuccalLowest");
      out.point = Mapped(placement, known ? own->second.at("BuccalLowest") : CVector3d());
      // Pontics of one gap share its width equally, so the caller's width holds for this neighbour
      // too.
      out.width = width;
      CoordinateSystem* frame = out.tooth->GetCoordinateSystem();
      out.height = Extent(out.tooth->GetCrownPolyData(), frame->GetAxis3());
      out.depth = Extent(out.tooth->GetCrownPolyData(), frame->GetAxis2());
    } else {
      ToothFeatureObject* feature = out.tooth->GetToothFeatureObject();
      out.point = Mapped(placement, feature->GetPoint(1));
      out.width = out.tooth->GetToothWidth();
      out.height = (feature->GetToothEdgeMiddlePoint() - feature->GetPoint(1)).Length();
      out.depth = (feature->GetPoint(1) - feature->GetPoint(2)).Length();
    }
    return out;
  };
  const Neighbour a = neighbour(mesialIsNext ? GetNextToothID(n) : GetPreviousToothID(n), mesialReference, true);
  const Neighbour b = neighbour(mesialIsNext ? GetPreviousToothID(n) : GetNextToothID(n), distalReference, false);
  if (!a.tooth || !b.tooth) {
    LOG_WARNING("pontic ", fdi, " not placed: it has no neighbour on one side");
    return;
  }

  // Where the pontic's buccal gingival point goes: beside the mesial
  // neighbour, or beside the distal one when the mesial one is across the
  // midline.
  const CVector3d step =
      CCommonMethod::AngleOfTwoVector(b.point - a.point, archDirection) > 90.0 ? archDirection * -1.0 : archDirection;
  // Quadrants of equal parity lie on the same side. For a pontic at 21 with a real tooth at 11,
  // the target is measured back from the distal neighbour. With a width of 4 and a neighbour 8
  // wide, the two points end up 2 + 4 = 6 apart.
  const bool sameSide = (ToothIDToFDI(a.id) / 10) % 2 == quadrant % 2;
  const CVector3d target = sameSide || a.pontic ? a.point + step * (width * 0.5 + a.width * 0.5)
                                                : b.point - step * (width * 0.5 + b.width * 0.5);
  if (m_isShowMarkers) {
    m_markers->AddItem(CCommonMethod::CreateSphere(a.point[0], a.point[1], a.point[2], 0.3, 1, 0, 0, 1));
    m_markers->AddItem(CCommonMethod::CreateSphere(b.point[0], b.point[1], b.point[2], 0.3, 0, 1, 0, 1));
    m_markers->AddItem(CCommonMethod::CreateSphere(target[0], target[1], target[2], 0.3, 0, 0, 1, 1));
  }

  // The target frame: along the arch, across it, inclined about the arch.
  CVector3d x = quadrant % 2 == 1 ? step * -1.0 : step;
  CVector3d v = occlusal;
  // The cross products take out whatever part of x runs along the occlusal direction, so the
  // pontic stands upright even where the line between its neighbours climbs. x is then at right
  // angles to v and y.
  CVector3d y = v.CrossVector(x);
  x = y.CrossVector(v);
  v = x.CrossVector(y);
  y = v.CrossVector(x);
  auto incline = vtkSmartPointer<vtkTransform>::New();
  // The turn is in degrees about x, so x itself stays and only y has to be turned.
  incline->RotateWXYZ(InclinationAngle(jaw, digit), x[0], x[1], x[2]);
  double turned[3];
  incline->TransformVector(y.Data(), turned);
  y = CVector3d(turned).UnitVector();

  // The standard frame: origin at the buccal gingival point.
  const CVector3d origin = points.at("BuccalLowest");
  const CVector3d l = pontic->GetCoordinateSystem()->GetAxis1();
  // Perpendicular to both the height direction and the mesio-distal axis, which gives the standard
  // frame the same axis roles as the target x and y.
  const CVector3d h = (points.at("FAUp") - origin).UnitVector().CrossVector(l);
  vtkSmartPointer<vtkTransform> toLocal = CTransformAssistant::CreateWorldToLocalTrans(origin, l, h);
  // Inverse works in place, so it needs a copy; toLocal is still used for the bounds and the
  // output.
  auto fromLocal = vtkSmartPointer<vtkTransform>::New();
  fromLocal->DeepCopy(toLocal);
  fromLocal->Inverse();
  double box[6];
  Posed(pontic->GetCrownPolyData(), toLocal)->GetBounds(box);
  // Carries the standard frame onto the target frame, which brings the buccal gingival point to
  // the target.
  vtkSmartPointer<vtkTransform> pose = CTransformAssistant::CreatePoseTransfrom(origin, l, h, target, x, y);

  double ponticWidth = pontic->GetToothWidth();
  // Falls back to the crown's extent along the local x axis when the tooth reports no usable
  // width, which would otherwise blow up the scale.
  if (ponticWidth < 1e-5) ponticWidth = box[1] - box[0];
  const double standardHeight = (points.at("FAUp") - origin).Length();
  const double standardDepth = points.count("LingualLowest") ? (points.at("LingualLowest") - origin).Length() : 0.0;
  // Depth is fitted to the mean of the neighbours less 1: depths 9 and 11 against a standard 12
  // give 9 / 12 = 0.75. Neither this factor nor the height factor goes below 0.5, and a missing
  // standard size gives 1.
  const double sy = standardDepth > 0.0 ? std::max(0.5, ((a.depth + b.depth) / 2 - 1) / standardDepth) : 1.0;
  double height = (a.height + b.height) / 2;
  const double sz = standardHeight > 0.0 ? std::max(0.5, height / standardHeight) : 1.0;
  double wx = width;
  // IDs two apart mean this position is the only one left between its neighbours, so the real
  // space between their crowns is measured. That also covers the last pontic of a chain, where one
  // neighbour is a pontic already placed.
  if (std::abs(a.id - b.id) == 2) {
    wx = CPolydataMethods::distance_mesh_2_mesh(
             b.tooth->GetCrownPolyData(), b.tooth->GetCoordinateSystem()->GetTransform(), a.tooth->GetCrownPolyData(),
             a.tooth->GetCoordinateSystem()->GetTransform())
             .m_Distance;
    // Overlapping neighbours would mirror the pontic.
    if (!(wx > 0.0)) wx = width;
  }
  // A space of 7 for a crown 10 wide gives 0.7.
  const double sx = ponticWidth > 0.0 ? wx / ponticWidth : 1.0;
  auto scale = vtkSmartPointer<vtkTransform>::New();
  scale->Scale(sx, sy, sz);

  // Scale and pose stay live parts of the output: the steps below move the
  // pontic by changing them.
  output->Identity();
  // Post-multiplying applies the parts in the order written: local frame, scale, back, pose.
  // Scaling happens about the buccal gingival point, which therefore stays on the target whatever
  // the factors are.
  output->PostMultiply();
  output->Concatenate(toLocal);
  output->Concatenate(scale);
  output->Concatenate(fromLocal);
  output->Concatenate(pose);

  // A cap over a neighbour stands for it in the contact and seating.
  SproutHatObject* caps = m_data->GetSproutHatObject();
  // Only the contact partner is replaced; the sizes in Neighbour still come from the tooth itself.
  const auto contactOf = [caps](const Neighbour& side) {
    ToothObject* tooth = side.tooth;
    if (caps && side.id != -1) {
      const int key = caps->FindSproutHat(side.id);
      if (key != -1)
        if (ToothObject* cap = caps->GetSproutHatTooth(key)) tooth = cap;
    }
    return tooth;
  };
  ToothObject* contactA = contactOf(a);
  ToothObject* contactB = contactOf(b);
  vtkPolyData* crown = pontic->GetCrownPolyData();
  // Measures with the output as it stands at the call, so each use sees all earlier moves. The
  // other tooth is passed first and the pontic second; towards() reads the sign of the direction
  // on that basis.
  const auto against = [&](ToothObject* other) {
    return CPolydataMethods::distance_mesh_2_mesh(other->GetCrownPolyData(),
                                                  other->GetCoordinateSystem()->GetTransform(), crown, output);
  };
  // The arch direction pointing from the pontic towards the reference.
  const auto towards = [&](const ToothCollision& r) {
    // Only the sign comes from the measured direction. The move itself runs along the arch, so
    // closing a contact does not push the pontic out of the row.
    return CCommonMethod::AngleOfTwoVector(r.m_Direction * -1.0, archDirection) <= 90.0 ? archDirection
                                                                                        : archDirection * -1.0;
  };
  const auto move = [&](const CVector3d& by) { pose->Translate(by[0], by[1], by[2]); };
  if (mode == 0 || mode == 2) {
    // Mode 0 closes up to the mesial side, mode 2 to the distal side. The distance is signed: 0.5
    // moves the pontic that far towards the neighbour, -0.5 as far back, and anything within 0.2
    // counts as contact.
    const ToothCollision r = against(mode == 0 ? contactA : contactB);
    if (std::abs(r.m_Distance) > 0.2) move(towards(r) * r.m_Distance);
  } else if (mode == 1) {
    // Both sides are measured before the move. With 1.0 to B and 0.4 to A the mean is 0.7, so the
    // pontic moves 0.3 towards B and has 0.7 on each side.
    const ToothCollision rB = against(contactB);
    const ToothCollision rA = against(contactA);
    move(towards(rB) * (rB.m_Distance - (rA.m_Distance + rB.m_Distance) / 2));
  }

  // Seating: lower the crown, then move it towards the roots, until the
  // opposing jaw is clear.
  std::vector<ToothObject*> opposing;
  // The opposing teeth are chosen once, from the position after the contact step; seating does not
  // look for them again. With none found the loop does not run.
  FindOpposingTeeth(n, Mapped(output, BoxCentre(crown)), opposing);
  double travelled = 0.0;
  for (int pass = 0; pass < 8 && !opposing.empty(); ++pass) {
    double least = 1.0;
    for (ToothObject* other : opposing) least = std::min(least, against(other).m_Distance);
    // Only the deepest overlap counts, and one of up to 0.1 is accepted.
    if (!(least < -0.1)) break;
    const double overlap = -least;
    if (pass == 0) {
      // With height 9, standard height 10 and overlap 1, the crown is lowered to 8.6, its scale
      // becomes 0.86 and it moves 0.4 towards the roots.
      const double lowered = FirstSeatingHeight(height, standardHeight, overlap);
      // Scale multiplies onto the current matrix, so the first fit has to be cleared or the
      // factors would compound.
      scale->Identity();
      scale->Scale(sx, sy, standardHeight > 0.0 ? lowered / standardHeight : 1.0);
      move(occlusal * -(height - lowered));
      height = lowered;
    } else {
      if (travelled >= kApicalTravel) break;
      // Takes 80 % of the overlap within what is left of the travel. Two passes that both find an
      // overlap of 2 move 1.6 and then 1.4, which uses up the 3.0; any overlap left after that
      // remains. The shift of the first pass is not counted.
      const double s = std::min(0.8 * overlap, kApicalTravel - travelled);
      move(occlusal * -s);
      travelled += s;
    }
  }
  // Written here so that the next pontic of the gap, which reads this one through its coordinate
  // system, fits against the final position.
  pontic->GetCoordinateSystem()->SetMatrix(output->GetMatrix());
  pontic->GetCoordinateSystem()->UpdateTransform();
}

void PonticTeethObject::AdjustAdjacentPontics(const std::vector<ToothID>& list, const CVector3d& archDirection) {
  if (list.size() != 2 && list.size() != 3) return;
  ToothObject* middle = PonticOf(list[1]);
  const auto middleFeatures = m_standardFeatures.find(list[1]);
  if (!middle || middleFeatures == m_standardFeatures.end() || !middleFeatures->second.count("FAUp")) return;
  const CVector3d up(0.0, m_arch == kUpperArch ? -1.0 : 1.0, 0.0);
  // The second pontic is the fixed partner and does not move, so its edge point is computed once
  // for both sides.
  const CVector3d middleEdge = Mapped(middle->GetCoordinateSystem()->GetTransform(), middleFeatures->second.at("FAUp"));
  for (std::size_t i : {std::size_t(0), std::size_t(2)}) {
    // A gap of two has no third pontic, so only the first one moves.
    if (i >= list.size()) continue;
    ToothObject* side = PonticOf(list[i]);
    const auto features = m_standardFeatures.find(list[i]);
    if (!side || features == m_standardFeatures.end() || !features->second.count("FAUp")) continue;
    vtkTransform* placement = side->GetCoordinateSystem()->GetTransform();
    const ToothCollision r = CPolydataMethods::distance_mesh_2_mesh(
        side->GetCrownPolyData(), placement, middle->GetCrownPolyData(), middle->GetCoordinateSystem()->GetTransform());
    const CVector3d edge = Mapped(placement, features->second.at("FAUp"));
    // A contact within 0.2 is kept, and the levelling below is skipped with it.
    if (!(std::abs(r.m_Distance) > 0.2)) continue;
    // Towards the middle pontic for a gap, away from it for an overlap.
    const CVector3d away = CCommonMethod::AngleOfTwoVector(r.m_Direction * -1.0, archDirection) <= 90.0
                               ? archDirection
                               : archDirection * -1.0;
    // A gap of 0.5 moves the side pontic 0.5 towards the middle one; an overlap of -0.5 flips the
    // sign and moves it 0.5 away.
    const CVector3d shift = away * -r.m_Distance;
    placement->Translate(shift[0], shift[1], shift[2]);
    // The height of the side edge over the level of the middle edge. An edge 0.5 too high is moved
    // 0.5 back along the same axis; differences up to 0.1 stay.
    const double h = CCommonMethod::DistanceOfPointToPlane(edge, middleEdge, up);
    if (std::abs(h) > 0.1) placement->Translate(-up[0] * h, -up[1] * h, -up[2] * h);
    placement->Update();
  }
}

// Appends to the list without clearing it, so callers pass an empty one.
void PonticTeethObject::FindOpposingTeeth(ToothID n, const CVector3d& point, std::vector<ToothObject*>& teeth) const {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth) return;
  SproutHatObject* caps = m_data->GetSproutHatObject();
  // Indexed directly by ArchType, which relies on kUpperArch being 0 and kLowerArch being 1; the
  // choice of the opposing list below assumes the same.
  std::vector<ToothObject*> lists[2];
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    for (ToothID id : GetToothIDsOfArch(arch)) {
      // One object per position at most: a tooth of the mouth first, then a pontic, then a visible
      // cap. A pulled-out tooth that the mouth still holds adds nothing, and the other two are not
      // tried.
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        if (!tooth->GetIsPullOut()) lists[arch].push_back(tooth);
      } else if (ToothObject* pontic = PonticOf(id)) {
        lists[arch].push_back(pontic);
      } else if (caps) {
        const int key = caps->FindSproutHat(id);
        ToothObject* cap = key != -1 ? caps->GetSproutHatTooth(key) : nullptr;
        if (cap && cap->GetToothActor()->GetVisibility()) lists[arch].push_back(cap);
      }
    }
  }
  if (lists[0].empty() || lists[1].empty()) return;
  const std::vector<ToothObject*>& list = lists[GetArchTypeOfTooth(n) == kUpperArch ? 1 : 0];
  std::size_t nearest = list.size();
  // Also a limit: with nothing nearer than 1000 no tooth is chosen and the result stays empty.
  double best = 1000.0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const double d = (list[i]->GetCoordinateSystem()->GetWorldPoint(ROTATE_CENTER_ORIGIN) - point).Length();
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest == list.size()) return;
  teeth.push_back(list[nearest]);
  // Neighbours in the list, not necessarily adjacent positions, because absent teeth were left
  // out. At either end of the list only one is added.
  if (nearest > 0) teeth.push_back(list[nearest - 1]);
  if (nearest + 1 < list.size()) teeth.push_back(list[nearest + 1]);
}

std::vector<ToothID> PonticTeethObject::PonticPositions(ToothID opening, ToothID closing, double distance,
                                                        const std::function<bool(ToothID)>& capped) {
  std::vector<ToothID> positions;
  if (closing <= opening + 1) return positions;
  const bool narrow = (opening >= 4 && opening <= 12) || (opening >= 20 && opening <= 28);
  const double minimum = narrow ? 3.0 : 4.0;
  for (ToothID id = opening + 1; id < closing; ++id) {
    // One capped position rules out the whole gap, not just that position.
    if (capped && capped(id)) return {};
    positions.push_back(id);
  }
  // A single position skips the width check and depends on the minimum alone: a distance of 3.5 is
  // enough after position 5 but not after position 3.
  if (positions.size() >= 2) {
    // Overlapping neighbours give a negative distance: no room for any.
    std::size_t kept = positions.size();
    if (distance < kPonticWidth * positions.size())
      kept = distance > 0 ? static_cast<std::size_t>(distance / kPonticWidth) : 0;
    // Stable: equal digits keep their order.
    for (std::size_t i = 0; i + 1 < positions.size(); ++i)
      for (std::size_t j = 0; j + 1 < positions.size() - i; ++j)
        if (UnitDigit(positions[j + 1]) < UnitDigit(positions[j])) std::swap(positions[j], positions[j + 1]);
    // Must follow the sort, so that the cut removes the positions furthest from the midline: 12,
    // 11, 21 sorted is 11, 21, 12, and keeping two leaves 11 and 21.
    positions.resize(kept);
  }
  // Written as a negation, so a distance equal to the minimum or not a number gives no pontics
  // either.
  if (!(distance > minimum)) positions.clear();
  return positions;
}

// Walks the jaw from each present tooth to the next present one. A run of missing teeth at the end
// of the jaw has no closing tooth and so is not a gap.
std::vector<PonticTeethObject::Gap> PonticTeethObject::FindPonticGaps() const {
  std::vector<Gap> gaps;
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth) return gaps;
  SproutHatObject* caps = m_data->GetSproutHatObject();
  const auto present = [mouth](ToothID id) {
    ToothObject* tooth = mouth->GetToothObject(id);
    return tooth && !tooth->GetIsPullOut();
  };
  const auto capped = [caps](ToothID id) {
    if (!caps) return false;
    const int key = caps->FindSproutHat(id);
    return key != -1 && caps->GetSproutHatTooth(key) != nullptr;
  };
  const std::vector<ToothID>& ids = GetToothIDsOfArch(m_arch);
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    const ToothID p = ids[i];
    if (!present(p)) continue;
    ToothID q = GetNextToothID(p);
    while (q != -1 && !present(q)) q = GetNextToothID(q);
    // No present tooth follows p, so none of the later positions can open a gap either.
    if (q == -1) break;
    if (q == p + 1) continue;
    ToothObject* a = mouth->GetToothObject(p);
    ToothObject* b = mouth->GetToothObject(q);
    // Measured between the crowns as placed in the jaw; overlapping crowns give a negative value,
    // which PonticPositions turns down.
    const double d =
        CPolydataMethods::distance_mesh_2_mesh(a->GetCrownPolyData(), a->GetCoordinateSystem()->GetTransform(),
                                               b->GetCrownPolyData(), b->GetCoordinateSystem()->GetTransform())
            .m_Distance;
    Gap gap{p, q, d, PonticPositions(p, q, d, capped)};
    if (!gap.positions.empty()) gaps.push_back(gap);
  }
  return gaps;
}

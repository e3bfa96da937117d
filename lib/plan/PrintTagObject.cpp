/*
 * Stores one tooth tag and one gum tag position per jaw and builds the solid text meshes that
 * stand on those surfaces. CreateTextPolyData makes flat text, reusing earlier results from a
 * process-wide cache guarded by a mutex. CreateToothTagPolyData sets a whole text on the crown at
 * the stored point, while CreateGingivaTagPolyData splits its text into characters and sets them
 * one after another along the gum's base line. Both return meshes in the coordinates of the
 * surface they used, and an empty mesh when something they need is absent or no direction can be
 * found.
 */
#include "plan/PrintTagObject.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <vtkAppendPolyData.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointLocator.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "anatomy/GingivaObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CCommonMethod.h"
#include "korvel/CTextSolid.h"
#include "korvel/CTransformAssistant.h"

namespace {

CVector3d PointOf(vtkPolyData* mesh, vtkIdType id) {
  double p[3];
  mesh->GetPoint(id, p);
  return CVector3d(p[0], p[1], p[2]);
}

// unit(p2 - p0) x unit(p0 - p1) of a triangle cell; false for other cells.
bool TriangleNormal(vtkPolyData* mesh, vtkIdType cell, CVector3d& normal) {
  vtkNew<vtkIdList> ids;
  mesh->GetCellPoints(cell, ids);
  if (ids->GetNumberOfIds() != 3) return false;
  const CVector3d p0 = PointOf(mesh, ids->GetId(0)), p1 = PointOf(mesh, ids->GetId(1)),
                  p2 = PointOf(mesh, ids->GetId(2));
  // This order gives the usual right-handed normal: p0 (0,0,0), p1 (1,0,0), p2 (0,1,0) yields
  // (0,0,1). The length is the sine of the corner angle at p0, not 1, so callers normalise it, and
  // a degenerate triangle contributes next to nothing to a sum.
  normal = (p2 - p0).UnitVector().CrossVector((p0 - p1).UnitVector());
  return true;
}

// The deep copy makes the result independent of the filter, which ends with this call.
vtkSmartPointer<vtkPolyData> Placed(vtkPolyData* mesh, vtkTransform* t) {
  vtkNew<vtkTransformFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(t);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetPolyDataOutput());
  return out;
}

// Used with a length test on axes built from cross products, which have no direction when their
// inputs are parallel.
bool Finite(const CVector3d& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The same texts come back at every stage of a print export (the name tag's
// characters, the stage numbers), and building one is the costly part of a
// tag: a text built once in a font is copied from then on.
struct TextMeshes {
  using Key = std::tuple<std::string, std::string, double, bool>;  // font, text, scale, centre
  // Upper bound on the kept meshes; on reaching it the cache is emptied as a whole.
  static constexpr std::size_t kMost = 512;
  std::mutex mutex;
  std::map<Key, vtkSmartPointer<vtkPolyData>> meshes;
};
TextMeshes& BuiltTexts() {
  // One cache for the whole process, shared between tag objects and threads; C++ makes the
  // initialisation of a local static thread-safe.
  static TextMeshes texts;
  return texts;
}

vtkSmartPointer<vtkPolyData> CopyOf(vtkPolyData* mesh) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  return copy;
}

}  // namespace

// A later tag on the same jaw replaces the earlier one, even when it sits on another tooth.
void PrintTagObject::SetToothTag(ToothID tooth, CVector3d point) {
  const ArchType jaw = GetArchTypeOfTooth(tooth);
  if (!IsJaw(jaw)) return;
  m_toothTagPoints[jaw] = point;
  m_toothTagToothIds[jaw] = tooth;
  m_hasToothTag[jaw] = true;
}

void PrintTagObject::SetGingivaTag(ArchType jaw, CVector3d point) {
  if (!IsJaw(jaw)) return;
  m_gingivaTagPoints[jaw] = point;
  m_hasGingivaTag[jaw] = true;
}

// Resets the flags alone; the points and tooth ids keep their old values, and the create methods
// below do not test the flags.
void PrintTagObject::Clear() {
  m_hasToothTag[0] = m_hasToothTag[1] = false;
  m_hasGingivaTag[0] = m_hasGingivaTag[1] = false;
}

vtkSmartPointer<vtkPolyData> PrintTagObject::CreateTextPolyData(std::string text, double scale, bool centre) {
  std::string font;
  const bool found = CTextSolid::FindFont(&font);
  TextMeshes& built = BuiltTexts();
  const TextMeshes::Key key{font, text, scale, centre};
  if (found) {
    const std::lock_guard<std::mutex> lock(built.mutex);
    const auto it = built.meshes.find(key);
    // The copy is finished before the lock is released, so a clear on another thread cannot free
    // the mesh meanwhile.
    if (it != built.meshes.end()) return CopyOf(it->second);
  }
  std::string error;
  // Built without the lock, so a slow build does not hold up other threads. Two threads may build
  // the same text at once; the later one then replaces an equal mesh.
  vtkSmartPointer<vtkPolyData> solid = CTextSolid::Build(text, &error);
  if (solid->GetNumberOfCells() == 0) {
    LOG_WARNING("no tag text: ", error);
    return solid;
  }
  double c[3];
  solid->GetCenter(c);
  vtkNew<vtkTransform> t;  // pre-multiply: the centre to the origin first, then the scale
  // Depth keeps its size: with scale 2 a text 3 wide, 1 high and 0.5 deep becomes 6 by 2 by 0.5.
  t->Scale(scale, scale, 1.0);
  if (centre) t->Translate(-c[0], -c[1], -c[2]);
  vtkSmartPointer<vtkPolyData> placed = Placed(solid, t);
  if (found) {
    // The caller may change what it gets: the kept mesh is a copy of its own.
    const std::lock_guard<std::mutex> lock(built.mutex);
    if (built.meshes.size() >= TextMeshes::kMost) built.meshes.clear();
    built.meshes[key] = CopyOf(placed);
  }
  return placed;
}

std::vector<std::string> PrintTagObject::SplitUtf8Characters(std::string text) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // The one bits after the top bit of the lead byte give the length: 0xE4 is 11100100, so two
    // more bits are set and the piece is 3 bytes. A stray continuation byte such as 0x80 counts as
    // 1, so the loop keeps advancing, and substr cuts a truncated last character at the end of the
    // text.
    std::size_t length = 1;
    if (c & 0x80)
      for (unsigned char bit = 0x40; bit && (c & bit); bit >>= 1) ++length;
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  return pieces;
}

vtkSmartPointer<vtkPolyData> PrintTagObject::CreateToothTagPolyData(ArchType jaw, std::string text) {
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  ToothObject* tooth = mouth && IsJaw(jaw) ? mouth->GetToothObject(m_toothTagToothIds[jaw]) : nullptr;
  vtkSmartPointer<vtkPolyData> source = tooth ? tooth->GetCrownPolyData() : nullptr;
  if (!source || source->GetNumberOfPoints() == 0) return empty;
  vtkSmartPointer<vtkPolyData> mesh = CreateTextPolyData(text, 2.0, true);
  if (mesh->GetNumberOfCells() == 0) return empty;
  // Links on a copy: the case's crown is left as it is.
  vtkNew<vtkPolyData> crown;
  crown->ShallowCopy(source);
  // GetPointCells below needs these links from points to cells.
  crown->BuildLinks();
  vtkNew<vtkPointLocator> locator;
  locator->SetDataSet(crown);
  locator->BuildLocator();
  const CVector3d& picked = m_toothTagPoints[jaw];
  double q[3] = {picked[0], picked[1], picked[2]};
  // The tag snaps to the nearest crown vertex, because the normal is averaged from the triangles
  // round a vertex.
  const vtkIdType k = locator->FindClosestPoint(q);
  if (k < 0) return empty;
  const CVector3d h = PointOf(crown, k);
  vtkIdType count = 0;
  vtkIdType* cells = nullptr;
  crown->GetPointCells(k, count, cells);
  CVector3d sum;
  int triangles = 0;
  for (vtkIdType i = 0; i < count; ++i) {
    CVector3d n;
    if (!TriangleNormal(crown, cells[i], n)) continue;
    sum = sum + n;
    ++triangles;
  }
  if (triangles == 0 || sum.Length() < 1e-12) return empty;  // no normal to stand on
  const CVector3d r = (sum / triangles).UnitVector();
  const CVector3d a = tooth->GetCoordinateSystem()->GetAxis3();
  // b runs across the tooth and becomes the text's x direction; up is the part of the tooth's axis
  // lying along the surface. With axis (0,0,1) and normal (1,0,0), b is (0,1,0) and up is (0,0,1).
  // An axis parallel to the normal leaves no reading direction, which the next test rejects.
  const CVector3d b = a.CrossVector(r).UnitVector();
  const CVector3d up = r.CrossVector(b).UnitVector();
  if (!Finite(b) || !Finite(up) || b.Length() < 0.5) return empty;
  double c[3];
  mesh->GetCenter(c);
  const CVector3d centre(c[0], c[1], c[2]);
  vtkSmartPointer<vtkTransform> pose =
      CTransformAssistant::CreatePoseTransfrom(centre, CVector3d(1, 0, 0), CVector3d(0, 1, 0), centre, b, up);
  double moved[3];
  pose->TransformPoint(c, moved);
  vtkNew<vtkTransform> t;
  t->PostMultiply();
  t->Concatenate(pose);
  // Measured from where the pose actually leaves the centre, so the text's centre ends on the
  // vertex h whatever shift the pose contains. With PostMultiply the pose is applied first, then
  // this move.
  t->Translate(h[0] - moved[0], h[1] - moved[1], h[2] - moved[2]);
  return Placed(mesh, t);
}

vtkSmartPointer<vtkPolyData> PrintTagObject::CreateGingivaTagPolyData(ArchType jaw, std::string text) {
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  GingivaObject* gum = m_data && IsJaw(jaw) ? m_data->GetGingivaObject(jaw) : nullptr;
  if (!gum) return empty;
  std::vector<vtkSmartPointer<vtkPolyData>> glyphs;
  for (const std::string& piece : SplitUtf8Characters(text)) {
    vtkSmartPointer<vtkPolyData> glyph = CreateTextPolyData(piece, 2.0, true);
    // A piece without a mesh is dropped and leaves no gap in the row.
    if (glyph->GetNumberOfCells() > 0) glyphs.push_back(glyph);
  }
  vtkSmartPointer<vtkPolyData> line = gum->GetBaseLinePolyData();
  vtkSmartPointer<vtkPolyData> surface = gum->GetGingivaPolyData(false);
  vtkSmartPointer<vtkPlane> plane = gum->GetBasePlane();
  if (glyphs.empty() || !line || !surface || !plane || line->GetNumberOfPoints() < 2 ||
      surface->GetNumberOfCells() == 0)
    return empty;
  const vtkIdType n = line->GetNumberOfPoints();
  double length = 0;
  // The base line is taken as a closed loop: the modulo joins the last point to the first.
  for (vtkIdType i = 0; i < n; ++i) length += (PointOf(line, (i + 1) % n) - PointOf(line, i)).Length();
  if (length <= 0) return empty;  // a base line of zero length leads nowhere
  double nv[3], ov[3];
  plane->GetNormal(nv);
  plane->GetOrigin(ov);
  const CVector3d normal = CVector3d(nv[0], nv[1], nv[2]).UnitVector(), origin(ov[0], ov[1], ov[2]);

  vtkNew<vtkPointLocator> points;
  points->SetDataSet(line);
  points->BuildLocator();
  vtkNew<vtkCellLocator> cells;
  cells->SetDataSet(surface);
  cells->BuildLocator();
  const CVector3d& picked = m_gingivaTagPoints[jaw];
  double q[3] = {picked[0], picked[1], picked[2]};
  vtkIdType b = points->FindClosestPoint(q);
  if (b < 0) return empty;
  const CVector3d anchor = PointOf(line, b) + normal * 2.0;
  // Reused for the start of later characters, so they set off from a like height above the base
  // line.
  const double d0 = CCommonMethod::DistanceOfPointToPlane(anchor, origin, normal);
  CVector3d l = anchor;

  vtkNew<vtkAppendPolyData> append;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // Direction from the previous to the next point, wrapping at the ends: with 100 points and b =
    // 0 these are points 99 and 1.
    const CVector3d tangent = (PointOf(line, (b + 1) % n) - PointOf(line, (b - 1 + n) % n)).UnitVector();
    const CVector3d d = tangent.CrossVector(normal);
    // Searches across the line, from 2 behind the start to 5 ahead; the order of the line's points
    // decides which side is ahead.
    const CVector3d from = l - d * 2.0, to = l + d * 5.0;
    double p1[3] = {from[0], from[1], from[2]}, p2[3] = {to[0], to[1], to[2]};
    double t = 0, x[3], pcoords[3], closest[3], dist2 = 0;
    int subId = 0;
    vtkIdType cell = -1;
    vtkNew<vtkGenericCell> scratch;
    if (cells->IntersectWithLine(p1, p2, 0.0, t, x, pcoords, subId, cell, scratch)) {
      l = CVector3d(x[0], x[1], x[2]);
      double at[3] = {x[0], x[1], x[2]};
      // The hit point stays in l; this lookup sets the cell whose normal is used below.
      cells->FindClosestPoint(at, closest, cell, subId, dist2);
    } else {
      double at[3] = {l[0], l[1], l[2]};
      cells->FindClosestPoint(at, closest, cell, subId, dist2);
      // No gum on the search segment, so the nearest surface point takes its place.
      l = CVector3d(closest[0], closest[1], closest[2]);
    }
    CVector3d r;
    // One character that cannot be oriented gives up the whole tag, so no partial text is
    // returned.
    if (cell < 0 || !TriangleNormal(surface, cell, r)) return empty;
    r = r.UnitVector();
    // The x axis lies in the base plane and the y axis is the plane normal's part along the gum.
    // Where the gum faces straight along that normal there is no x axis, and the test below ends
    // the tag.
    const CVector3d xAxis = normal.CrossVector(r).UnitVector();
    const CVector3d yAxis = r.CrossVector(xAxis).UnitVector();
    CVector3d onPlane;
    if (!Finite(xAxis) || !Finite(yAxis) || xAxis.Length() < 0.5 ||
        !CCommonMethod::CalcIntersectionOfLineAdnPlane(normal, anchor, yAxis, l, onPlane))
      return empty;
    // Sliding along the y axis to the plane through the anchor keeps the characters in one row
    // although the gum rises and falls.
    l = onPlane;
    vtkSmartPointer<vtkTransform> pose = CTransformAssistant::CreatePoseTransfrom(
        CVector3d(), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(), xAxis, yAxis);
    vtkNew<vtkTransform> place;
    place->PostMultiply();
    place->Concatenate(pose);
    place->Translate(l[0], l[1], l[2]);
    append->AddInputData(Placed(glyphs[i], place));
    // Must come before the break: the last character leaves the loop there, and GetOutput does not
    // run the filter.
    append->Update();
    if (i + 1 == glyphs.size()) break;
    double bi[6], bn[6];
    glyphs[i]->GetBounds(bi);
    glyphs[i + 1]->GetBounds(bn);
    // Centre to centre: half of this width, a gap of 0.5, half of the next. Widths 2 and 3 give 1
    // + 0.5 + 1.5 = 3.
    const double advance = 0.5 * (bi[1] - bi[0]) + 0.5 + 0.5 * (bn[1] - bn[0]);
    if (advance > 0) {
      // Along the base line, at most once round it.
      double sum = 0;
      vtkIdType steps = 0;
      // Moves by whole points until the distance is reached: with points 0.4 apart and an advance
      // of 3 it stops after 8, at 3.2. The gap can thus be wider than asked by less than one
      // segment.
      do {
        sum += (PointOf(line, (b + 1) % n) - PointOf(line, b)).Length();
        b = (b + 1) % n;
      } while (advance > sum && ++steps < n);
    }
    l = PointOf(line, b) + normal * d0;
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(append->GetOutput());
  return out;
}

/*
 * Turns a UTF-8 text into a triangle mesh of its glyphs, one em high in x and y units and extruded
 * from z = 0 to 1. Build asks FontFile for a font, has FreeType feed each glyph's outline through
 * the callbacks into an Outline, unites the resulting polygons with exact arithmetic, then
 * triangulates each united region and adds walls. The font choice is process-wide state behind a
 * mutex: the first lookup is remembered, found or not, until SetFontFamilies asks for a new one.
 */
#include "korvel/CTextSolid.h"

#include <array>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <vtkCellArray.h>
#include <vtkPoints.h>

namespace {

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Exact>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Exact>;
using PolygonSet = CGAL::Polygon_set_2<Exact>;

using Inexact = CGAL::Exact_predicates_inexact_constructions_kernel;
// How many constrained borders lie between a face and the outside; odd means material. The initial
// -1 marks a face not yet visited and counts as outside, since -1 % 2 is -1 in C++.
struct FaceInfo {
  int nesting = -1;
  bool inside() const { return nesting % 2 == 1; }
};
using Vb = CGAL::Triangulation_vertex_base_2<Inexact>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Inexact>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Inexact, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Inexact, Tds, CGAL::Exact_predicates_tag>;

// Chords per conic or cubic arc. More of them give rounder glyphs but more wall and cap triangles.
constexpr int kCurveSegments = 8;

// The families asked for, in order, and the first of them that is installed.
struct FontChoice {
  // Guards the fields below; the functions here hold it whenever they read or change them.
  std::mutex mutex;
  std::vector<std::string> families;  // empty: the default list
  // Set even when the search finds nothing, so a missing font is not searched for again on each
  // call.
  bool looked = false;
  std::string family;
  std::string file;
  int index = 0;
};

FontChoice& Choice() {
  static FontChoice choice;
  return choice;
}

// The family's own font through fontconfig, not the nearest substitute.
bool MatchFamily(const std::string& wanted, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  // Substitution adds aliases and defaults to the pattern, so a match usually comes back even for
  // a family that is not installed. That is why the names are compared below.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  FcChar8* family = nullptr;
  // A font can carry several family names, for instance one per language, so they are tried in
  // turn until one equals the wanted name, ignoring case.
  for (int k = 0; match && !found && FcPatternGetString(match, FC_FAMILY, k, &family) == FcResultMatch; ++k)
    found = FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0;
  FcChar8* name = nullptr;
  found = found && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch;
  if (found) {
    // Copied before the match is destroyed, because the string belongs to it.
    file = reinterpret_cast<char*>(name);
    index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

// The font file and face index of the first installed family, looked up
// once for each list.
bool FontFile(std::string& family, std::string& path, int& index) {
  FontChoice& choice = Choice();
  std::lock_guard<std::mutex> lock(choice.mutex);
  if (!choice.looked) {
    choice.looked = true;
    choice.family.clear();
    choice.file.clear();
    const std::vector<std::string> families =
        choice.families.empty() ? CTextSolid::DefaultFontFamilies() : choice.families;
    if (FcInit())
      for (const std::string& wanted : families)
        if (MatchFamily(wanted, choice.file, choice.index)) {
          choice.family = wanted;
          break;
        }
  }
  // Copied out while the lock is still held, so a concurrent SetFontFamilies cannot mix two
  // choices. An empty path means no family was found.
  family = choice.family;
  path = choice.file;
  index = choice.index;
  return !path.empty();
}

// Code points of the UTF-8 text; broken sequences are skipped.
std::vector<char32_t> Decode(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The sequence length from the lead byte's high bits: 0xE4 >> 4 is 14, so three bytes. A
    // continuation byte or any other lead gives 0 and is skipped.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte. For E4 B8 AD the mask is 0x7f >> 3 = 0x0f, leaving
    // 4; six bits from each following byte then give 0x138 and 0x4E2D.
    char32_t code = length == 1 ? c : c & (0x7f >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + k]);
      valid = valid && (n >> 6) == 2;
      code = (code << 6) | (n & 0x3f);
    }
    if (valid) out.push_back(code);
    // After a broken sequence only one byte is passed over, so a valid character starting inside
    // it is still found.
    i += valid ? length : 1;
  }
  return out;
}

// The state FreeType's callbacks share through their user pointer. The contours are emptied for
// each glyph, while dx, the pen position in ems, runs on through the text; last is the point where
// the next curve starts.
struct Outline {
  std::vector<std::vector<std::array<double, 2>>> contours;
  double scale = 1.0;
  double dx = 0.0;
  std::array<double, 2> last{};
};

std::array<double, 2> Map(const Outline& o, const FT_Vector* v) { return {o.dx + v->x * o.scale, v->y * o.scale}; }

// Starts a contour; the other callbacks append to the newest one and so rely on this coming first.
// Returning 0 tells FreeType to go on.
int MoveTo(const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  o->contours.emplace_back();
  o->last = Map(*o, to);
  o->contours.back().push_back(o->last);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  o->last = Map(*o, to);
  o->contours.back().push_back(o->last);
  return 0;
}

// Samples the quadratic Bézier curve from the last point. k starts at 1 because p0 is already in
// the contour; at k = 4, t is 0.5 and the weights are 1/4, 1/2 and 1/4.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  const auto p0 = o->last, p1 = Map(*o, control), p2 = Map(*o, to);
  for (int k = 1; k <= kCurveSegments; ++k) {
    const double t = static_cast<double>(k) / kCurveSegments, s = 1 - t;
    o->contours.back().push_back(
        {s * s * p0[0] + 2 * s * t * p1[0] + t * t * p2[0], s * s * p0[1] + 2 * s * t * p1[1] + t * t * p2[1]});
  }
  o->last = p2;
  return 0;
}

// As ConicTo, for a cubic curve: at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  const auto p0 = o->last, p1 = Map(*o, c1), p2 = Map(*o, c2), p3 = Map(*o, to);
  for (int k = 1; k <= kCurveSegments; ++k) {
    const double t = static_cast<double>(k) / kCurveSegments, s = 1 - t;
    std::array<double, 2> p;
    for (int a = 0; a < 2; ++a)
      p[a] = s * s * s * p0[a] + 3 * s * s * t * p1[a] + 3 * s * t * t * p2[a] + t * t * t * p3[a];
    o->contours.back().push_back(p);
  }
  o->last = p3;
  return 0;
}

// The contour as a simple polygon without repeated points; false when it is
// not one.
bool ToPolygon(const std::vector<std::array<double, 2>>& contour, Polygon& polygon) {
  for (const auto& p : contour) {
    const Exact::Point_2 q(p[0], p[1]);
    // Drops a point equal to the one before or to the first. The polygon closes itself, so a
    // contour's return to its start would be a repeated vertex and make it non-simple.
    if (polygon.size() > 0 && (polygon.container().back() == q || polygon.container().front() == q)) continue;
    polygon.push_back(q);
  }
  return polygon.size() >= 3 && polygon.is_simple();
}

// The nesting levels of the faces from the infinite face inwards.
void MarkDomains(Cdt& cdt) {
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info().nesting = -1;
  std::list<Cdt::Edge> border;
  // Floods one level across unconstrained edges and leaves the constrained ones it meets in
  // border, as starting points for the next level.
  auto mark = [&cdt, &border](Cdt::Face_handle start, int level) {
    std::list<Cdt::Face_handle> queue{start};
    while (!queue.empty()) {
      Cdt::Face_handle f = queue.front();
      queue.pop_front();
      // Several neighbours can queue the same face before it is marked.
      if (f->info().nesting != -1) continue;
      f->info().nesting = level;
      for (int i = 0; i < 3; ++i) {
        Cdt::Face_handle n = f->neighbor(i);
        if (n->info().nesting != -1) continue;
        if (cdt.is_constrained(Cdt::Edge(f, i)))
          border.push_back(Cdt::Edge(f, i));
        else
          queue.push_back(n);
      }
    }
  };
  mark(cdt.infinite_face(), 0);
  while (!border.empty()) {
    const Cdt::Edge e = border.front();
    border.pop_front();
    Cdt::Face_handle n = e.first->neighbor(e.second);
    // The face may have been reached through another border edge meanwhile. For an "O" the outside
    // gets 0, the ring 1 and the hole 2, so just the ring is inside.
    if (n->info().nesting == -1) mark(n, e.first->info().nesting + 1);
  }
}

}  // namespace

std::vector<std::string> CTextSolid::DefaultFontFamilies() {
  // CJK fonts Debian ships, in the order they are tried.
  return {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC",    "Noto Serif CJK SC",
          "AR PL UMing CN",      "AR PL UKai CN",     "Droid Sans Fallback", "HanaMinA"};
}

// Takes effect at the next lookup; an empty list brings back the default families.
void CTextSolid::SetFontFamilies(std::vector<std::string> families) {
  FontChoice& choice = Choice();
  std::lock_guard<std::mutex> lock(choice.mutex);
  choice.families = std::move(families);
  choice.looked = false;
}

// Leaves the family empty when none is installed; a null pointer is accepted.
bool CTextSolid::FindFont(std::string* family) {
  std::string found, path;
  int index = 0;
  const bool any = FontFile(found, path, index);
  if (family) *family = found;
  return any;
}

std::string CTextSolid::MissingFontText() {
  std::vector<std::string> families;
  {
    // The lock covers just the copy. The mutex is not recursive, so this must not be called by
    // code already holding it.
    FontChoice& choice = Choice();
    std::lock_guard<std::mutex> lock(choice.mutex);
    families = choice.families.empty() ? DefaultFontFamilies() : choice.families;
  }
  std::string text = "no font for the tag text is installed (looked for";
  for (std::size_t k = 0; k < families.size(); ++k) text += (k ? ", " : " ") + families[k];
  return text + ")";
}

// The result is never null: a failure gives an empty mesh and its reason in error, success clears
// error. Characters the font cannot draw as outlines are skipped without failing as long as
// something else is drawn.
vtkSmartPointer<vtkPolyData> CTextSolid::Build(const std::string& text, std::string* error) {
  auto out = vtkSmartPointer<vtkPolyData>::New();
  auto fail = [&out, error](const std::string& why) {
    if (error) *error = why;
    return out;
  };
  std::string family, path;
  int index = 0;
  if (!FontFile(family, path, index)) return fail(MissingFontText());
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return fail("FreeType cannot start");
  FT_Face face = nullptr;
  // A face without an em size, such as a pure bitmap font, is refused because the scale divides by
  // it. Closing the library also releases a face that was opened.
  if (FT_New_Face(library, path.c_str(), index, &face) || !face->units_per_EM) {
    FT_Done_FreeType(library);
    return fail("cannot read the font " + path);
  }

  // Each glyph's contours, united over the whole text.
  Outline outline;
  outline.scale = 1.0 / face->units_per_EM;
  PolygonSet united;
  bool any = false;
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (char32_t code : Decode(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    // Unscaled loading keeps coordinates and advances in font units, which outline.scale turns
    // into ems. Glyph 0 means the font lacks the character; skipping it also leaves the pen where
    // it is.
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      continue;
    outline.contours.clear();
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
    std::vector<Polygon> polygons;
    for (const auto& contour : outline.contours) {
      Polygon p;
      if (ToPolygon(contour, p)) polygons.push_back(std::move(p));
    }
    // Outer boundaries lie inside an even number of the glyph's other contours.
    std::vector<int> depth(polygons.size(), 0);
    // One vertex stands for the whole contour, which presumes that a glyph's contours do not
    // cross. In an "O" the outer contour has depth 0 and the inner 1; an island within the hole
    // would have 2 and be an outer boundary again.
    for (std::size_t i = 0; i < polygons.size(); ++i)
      for (std::size_t j = 0; j < polygons.size(); ++j)
        if (i != j && polygons[j].bounded_side(polygons[i][0]) == CGAL::ON_BOUNDED_SIDE) ++depth[i];
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      if (depth[i] % 2 != 0) continue;
      Polygon outer = polygons[i];
      // CGAL wants outer boundaries counter-clockwise and holes clockwise, whereas the direction
      // in font files depends on the format.
      if (outer.is_clockwise_oriented()) outer.reverse_orientation();
      std::vector<Polygon> holes;
      // Takes just the holes directly inside this boundary; deeper ones belong to an island of
      // their own.
      for (std::size_t j = 0; j < polygons.size(); ++j)
        if (depth[j] == depth[i] + 1 && outer.bounded_side(polygons[j][0]) == CGAL::ON_BOUNDED_SIDE) {
          Polygon hole = polygons[j];
          if (hole.is_counterclockwise_oriented()) hole.reverse_orientation();
          holes.push_back(std::move(hole));
        }
      try {
        united.join(PolygonWithHoles(outer, holes.begin(), holes.end()));
        any = true;
      } catch (const std::exception&) {
        // a contour CGAL refuses is left out of the text
      }
    }
    // Also moves past a glyph without contours, such as a space. With 1000 units per em, an
    // advance of 600 moves the pen by 0.6.
    outline.dx += face->glyph->advance.x * outline.scale;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!any) return fail("no drawable glyph in the text");

  // Triangulate every united region and extrude it from z = 0 to 1.
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  std::vector<PolygonWithHoles> regions;
  united.polygons_with_holes(std::back_inserter(regions));
  for (const PolygonWithHoles& region : regions) {
    Cdt cdt;
    std::vector<std::vector<Cdt::Vertex_handle>> rings;
    auto addRing = [&cdt, &rings](const Polygon& ring) {
      std::vector<Cdt::Vertex_handle> handles;
      // Rounding the exact coordinates to double can make neighbouring points coincide. The
      // insertion then returns the same handle, and the zero-length edge is left out below.
      for (const auto& p : ring.container())
        handles.push_back(cdt.insert(Inexact::Point_2(CGAL::to_double(p.x()), CGAL::to_double(p.y()))));
      for (std::size_t k = 0; k < handles.size(); ++k)
        if (handles[k] != handles[(k + 1) % handles.size()])
          cdt.insert_constraint(handles[k], handles[(k + 1) % handles.size()]);
      rings.push_back(std::move(handles));
    };
    addRing(region.outer_boundary());
    for (auto hole = region.holes_begin(); hole != region.holes_end(); ++hole) addRing(*hole);
    // Needs the constraints of the outer ring and the holes in place, since they alone separate
    // the levels.
    MarkDomains(cdt);
    // Bottom and top point ids of each vertex, created on first use. Caps and walls go through the
    // same maps, so they share points along the rims.
    std::map<Cdt::Vertex_handle, vtkIdType> bottom, top;
    auto ids = [&](Cdt::Vertex_handle v) {
      auto found = bottom.find(v);
      if (found == bottom.end()) {
        bottom[v] = points->InsertNextPoint(v->point().x(), v->point().y(), 0.0);
        top[v] = points->InsertNextPoint(v->point().x(), v->point().y(), 1.0);
      }
      return std::make_pair(bottom[v], top[v]);
    };
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      if (!f->info().inside()) continue;
      const auto a = ids(f->vertex(0)), b = ids(f->vertex(1)), c = ids(f->vertex(2));
      const vtkIdType up[3] = {a.second, b.second, c.second};
      // CGAL's faces run counter-clockwise, so the top faces +z; swapping two corners turns the
      // bottom towards -z.
      const vtkIdType down[3] = {a.first, c.first, b.first};
      polys->InsertNextCell(3, up);
      polys->InsertNextCell(3, down);
    }
    // Walls: outer rings run counter-clockwise and holes clockwise, so the
    // edge direction crossed with +z points out of the material.
    for (const auto& ring : rings)
      for (std::size_t k = 0; k < ring.size(); ++k) {
        if (ring[k] == ring[(k + 1) % ring.size()]) continue;
        const auto p = ids(ring[k]), q = ids(ring[(k + 1) % ring.size()]);
        // For an outer edge from (0,0) to (1,0) the normal is -y, away from the material on the
        // edge's left.
        const vtkIdType t1[3] = {p.first, q.first, q.second}, t2[3] = {p.first, q.second, p.second};
        polys->InsertNextCell(3, t1);
        polys->InsertNextCell(3, t2);
      }
  }
  out->SetPoints(points);
  out->SetPolys(polys);
  if (error) error->clear();
  return out;
}

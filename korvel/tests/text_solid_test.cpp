// Solid text from the system font: every separate piece is closed, manifold
// and outward facing, and its genus is its number of holes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkMassProperties.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

#include "korvel/CTextSolid.h"

namespace {

// closed covers winding as well as gaps: it holds only if neighbouring triangles run along their
// shared edge in opposite directions.
struct Piece {
  int genus = -1;
  bool closed = false;
  double volume = 0.0;
};

// The connected pieces of a triangle mesh with their genus (from the Euler
// characteristic) and whether every edge joins exactly two triangles once
// each way.
std::vector<Piece> Pieces(vtkPolyData* mesh) {
  std::vector<std::array<vtkIdType, 3>> tris;
  mesh->GetPolys()->InitTraversal();
  vtkIdType n;
  const vtkIdType* ids;
  while (mesh->GetPolys()->GetNextCell(n, ids)) tris.push_back({ids[0], ids[1], ids[2]});
  // Union-find over point ids, so triangles join a piece only through shared ids; two points at
  // the same position but with different ids stay apart.
  std::vector<vtkIdType> parent(static_cast<std::size_t>(mesh->GetNumberOfPoints()));
  std::iota(parent.begin(), parent.end(), 0);
  // Compresses the path on the way back, so later lookups are short. The std::function lets the
  // lambda call itself by name.
  std::function<vtkIdType(vtkIdType)> root = [&](vtkIdType v) {
    return parent[v] == v ? v : parent[v] = root(parent[v]);
  };
  for (const auto& t : tris)
    for (int k = 1; k < 3; ++k) parent[root(t[k])] = root(t[0]);
  struct Count {
    std::set<vtkIdType> vertices;
    std::map<std::pair<vtkIdType, vtkIdType>, int> directed;
    int faces = 0;
    double volume = 0.0;
  };
  std::map<vtkIdType, Count> counts;
  // Needs a second pass: roots are final only after every triangle has been joined.
  for (const auto& t : tris) {
    Count& c = counts[root(t[0])];
    ++c.faces;
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
      c.vertices.insert(t[k]);
      ++c.directed[{t[k], t[(k + 1) % 3]}];
      mesh->GetPoint(t[k], p[k]);
    }
    // Signed volume of the tetrahedron from the origin to this triangle. Over a closed piece the
    // terms add up to the enclosed volume, positive when the triangles wind counter-clockwise seen
    // from outside.
    c.volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                 p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
                6.0;
  }
  std::vector<Piece> pieces;
  for (const auto& [key, c] : counts) {
    Piece piece;
    piece.closed = true;
    for (const auto& [edge, uses] : c.directed)
      piece.closed = piece.closed && uses == 1 && c.directed.count({edge.second, edge.first}) == 1;
    // Each edge of a closed piece is stored once per direction, hence the half. For an open piece
    // this count, and so the genus, means nothing; check closed as well.
    const int edges = static_cast<int>(c.directed.size()) / 2;
    const int euler = static_cast<int>(c.vertices.size()) - edges + c.faces;
    // From V - E + F = 2 - 2g: a tetrahedron has 4 - 6 + 4 = 2, so genus 0; a piece with two holes
    // through it has -2, so genus 2.
    piece.genus = (2 - euler) / 2;
    piece.volume = c.volume;
    pieces.push_back(piece);
  }
  return pieces;
}

TEST(TextSolidTest, EachPieceIsClosedAndItsGenusIsItsHoles) {
  struct Row {
    const char* text;
    std::vector<int> genera;  // empty: any number of pieces, each of genus 0
  };
  // Genera are per piece: "8" is one piece with two holes, "12" two pieces with none.
  const Row rows[] = {{"0", {1}}, {"8", {2}}, {"1", {0}}, {"\xE6\x96\xB9", {}}, {"12", {0, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string error;
    vtkSmartPointer<vtkPolyData> solid = CTextSolid::Build(row.text, &error);
    ASSERT_GT(solid->GetNumberOfCells(), 0) << error;
    double bounds[6];
    solid->GetBounds(bounds);
    EXPECT_EQ(bounds[4], 0.0);
    EXPECT_EQ(bounds[5], 1.0);
    EXPECT_LT(bounds[3] - bounds[2], 1.2);  // about an em high
    const std::vector<Piece> pieces = Pieces(solid);
    if (!row.genera.empty()) ASSERT_EQ(pieces.size(), row.genera.size());
    ASSERT_FALSE(pieces.empty());
    // Pieces come in order of their root ids, which says nothing about the text, so genera are
    // compared without order but with repeats.
    std::multiset<int> genera;
    for (const Piece& p : pieces) {
      EXPECT_TRUE(p.closed);
      EXPECT_GT(p.volume, 0.0);  // outward
      genera.insert(p.genus);
    }
    if (row.genera.empty())
      EXPECT_EQ(genera.count(0), pieces.size());
    else
      EXPECT_EQ(genera, std::multiset<int>(row.genera.begin(), row.genera.end()));
  }
}

TEST(TextSolidTest, TextWithoutGlyphsGivesNothing) {
  // The last text holds bytes that never occur in valid UTF-8. Build must still return a mesh
  // object, since the result is dereferenced.
  for (const std::string text : {std::string(), std::string(" "), std::string("\xFF\xFE")}) {
    std::string error;
    EXPECT_EQ(CTextSolid::Build(text, &error)->GetNumberOfCells(), 0);
    EXPECT_FALSE(error.empty());
  }
}

// The first installed family of the list is taken; with none installed the
// text cannot be made and the reason names the families looked for.
TEST(TextSolidTest, TheFirstInstalledFamilyOfTheListIsTaken) {
  struct Row {
    std::vector<std::string> families;
    std::string found;  // empty: none
  };
  const Row rows[] = {
      {{}, "WenQuanYi Micro Hei"},
      {{"No Such Family Anywhere", "WenQuanYi Micro Hei"}, "WenQuanYi Micro Hei"},
      {{"No Such Family Anywhere", "Nor This One"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.families.empty() ? std::string("the default list") : row.families.front());
    CTextSolid::SetFontFamilies(row.families);
    // Starts non-empty so that the row with no installed family shows FindFont clearing it.
    std::string family = "untouched", error;
    EXPECT_EQ(CTextSolid::FindFont(&family), !row.found.empty());
    EXPECT_EQ(family, row.found);
    const vtkIdType cells = CTextSolid::Build("12", &error)->GetNumberOfCells();
    if (row.found.empty()) {
      EXPECT_EQ(cells, 0);
      EXPECT_EQ(error, CTextSolid::MissingFontText());
      EXPECT_NE(error.find("Nor This One"), std::string::npos);
    } else {
      EXPECT_GT(cells, 0) << error;
    }
  }
  // The family list is static and outlives this test; an empty list brings back the default for
  // tests that follow.
  CTextSolid::SetFontFamilies({});
}

}  // namespace

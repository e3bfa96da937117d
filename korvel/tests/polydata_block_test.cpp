/*
 * Checks the binary blocks that carry meshes and polylines inside a larger stream. Meshes are
 * written, read back and compared exactly, with a marker behind each block to show that the reader
 * stops at its end. The other tests damage a written block by cutting it, or by overwriting
 * counts, ids or coordinates at computed byte offsets, and expect a null mesh. Those offsets
 * depend on the block layout and on the points and cells of MixedMesh, so a change to either has
 * to be carried through to them.
 */
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CBinaryStream.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// The ids are copied because the pointer from GetCurrentCell is only good until the iterator moves
// on. NewIterator hands over a reference, which TakeSmartPointer releases at the end.
std::vector<std::vector<vtkIdType>> Cells(vtkCellArray* cells) {
  std::vector<std::vector<vtkIdType>> out;
  auto iter = vtk::TakeSmartPointer(cells->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    iter->GetCurrentCell(n, ids);
    out.emplace_back(ids, ids + n);
  }
  return out;
}

// Coordinates are compared without a tolerance, since storing and reading must not change a bit of
// their value. A failed ASSERT leaves only this helper; the calling test runs on.
void ExpectSameMesh(vtkPolyData* a, vtkPolyData* b) {
  ASSERT_EQ(a->GetNumberOfPoints(), b->GetNumberOfPoints());
  // A mesh without points may have no vtkPoints object at all, so the data type is asked for only
  // when there are points.
  if (a->GetNumberOfPoints() > 0) EXPECT_EQ(a->GetPoints()->GetDataType(), b->GetPoints()->GetDataType());
  for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i) {
    double p[3], q[3];
    a->GetPoint(i, p);
    b->GetPoint(i, q);
    ASSERT_EQ(p[0], q[0]);
    ASSERT_EQ(p[1], q[1]);
    ASSERT_EQ(p[2], q[2]);
  }
  EXPECT_EQ(Cells(a->GetVerts()), Cells(b->GetVerts()));
  EXPECT_EQ(Cells(a->GetLines()), Cells(b->GetLines()));
  EXPECT_EQ(Cells(a->GetPolys()), Cells(b->GetPolys()));
  EXPECT_EQ(Cells(a->GetStrips()), Cells(b->GetStrips()));
}

// Points of both precisions and every kind of cell, quads included.
vtkSmartPointer<vtkPolyData> MixedMesh(bool doublePoints) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  doublePoints ? points->SetDataTypeToDouble() : points->SetDataTypeToFloat();
  // Tenths and thirds round differently in float and double, so double points narrowed to float on
  // the way would fail the exact comparison.
  for (int i = 0; i < 8; ++i) points->InsertNextPoint(i * 0.1 + 1e-7, i * i * 0.3, -i / 3.0);
  auto verts = vtkSmartPointer<vtkCellArray>::New();
  // Point 7 is the last of the eight. The corruption test raises this id to 8, the first one out
  // of range.
  verts->InsertNextCell({7});
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  lines->InsertNextCell({0, 1, 2, 3});
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->InsertNextCell({0, 1, 2});
  polys->InsertNextCell({2, 3, 4, 5});
  auto strips = vtkSmartPointer<vtkCellArray>::New();
  strips->InsertNextCell({3, 4, 5, 6, 7});
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetVerts(verts);
  mesh->SetLines(lines);
  mesh->SetPolys(polys);
  mesh->SetStrips(strips);
  return mesh;
}

}  // namespace

TEST(PolydataBlockTest, MeshBlocksReadBackIdenticalAndStreamStandsBehindEach) {
  const auto tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 6);
  // The last mesh is empty, which covers a block whose counts are all zero.
  vtkSmartPointer<vtkPolyData> meshes[] = {tooth.solid, MixedMesh(false), MixedMesh(true),
                                           vtkSmartPointer<vtkPolyData>::New()};
  std::stringstream stream;
  for (auto& mesh : meshes) {
    ASSERT_TRUE(CPolydataMethods::WritepdInToFile(stream, mesh, 0));
    CBinaryStream::WriteInt32(stream, 0x5A5A5A5A);  // the caller's own field right behind the block
  }
  // Reading starts after everything is written, so each block is found only if the one before it
  // was consumed to its exact length.
  for (auto& mesh : meshes) {
    auto back = CPolydataMethods::ReadpdFromFile(stream, 0);
    ASSERT_TRUE(back);
    ExpectSameMesh(mesh, back);
    std::int32_t marker = 0;
    ASSERT_TRUE(CBinaryStream::ReadInt32(stream, marker));
    EXPECT_EQ(marker, 0x5A5A5A5A);
  }
  EXPECT_EQ(CBinaryStream::RemainingBytes(stream), 0);
}

TEST(PolydataBlockTest, PolylineBlockReadsBackIdentical) {
  const auto tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 5);
  std::stringstream stream;
  ASSERT_TRUE(CPolydataMethods::WriteLinepdInToFile(stream, tooth.boundary, 0));
  CBinaryStream::WriteInt32(stream, 77);
  auto back = CPolydataMethods::ReadLinepdFromFile(stream, 0);
  ASSERT_TRUE(back);
  ExpectSameMesh(tooth.boundary, back);
  std::int32_t marker = 0;
  ASSERT_TRUE(CBinaryStream::ReadInt32(stream, marker));
  EXPECT_EQ(marker, 77);
}

TEST(PolydataBlockTest, MeshAndPolylineBlocksAreNotConfused) {
  std::stringstream stream;
  CPolydataMethods::WriteLinepdInToFile(stream, MixedMesh(true), 0);
  // Besides the null result the stream is left failed, so a caller that goes on reading fields
  // gets failures instead of bytes from the middle of a block.
  EXPECT_FALSE(CPolydataMethods::ReadpdFromFile(stream, 0));
  EXPECT_TRUE(stream.fail());
}

TEST(PolydataBlockTest, WriterAcceptsOnlyItsOwnLayout) {
  std::stringstream stream;
  // Selector 1 can be read but not written. The empty stream shows that the refusal comes before
  // any byte goes out.
  EXPECT_FALSE(CPolydataMethods::WritepdInToFile(stream, MixedMesh(true), 1));
  EXPECT_TRUE(stream.str().empty());
}

TEST(PolydataBlockTest, EveryCutOfABlockFailsWithoutCrashing) {
  std::stringstream full;
  CPolydataMethods::WritepdInToFile(full, MixedMesh(true), 0);
  const std::string bytes = full.str();
  // The loop runs from an empty stream to one byte short of the block, so no cut length holds a
  // complete mesh.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::stringstream cut(bytes.substr(0, length));
    EXPECT_FALSE(CPolydataMethods::ReadpdFromFile(cut, 0)) << "cut at " << length;
    EXPECT_TRUE(cut.fail());
  }
}

TEST(PolydataBlockTest, CorruptCountsAndIdsAreRefused) {
  struct Case {
    const char* what;
    std::size_t offset;  // of a u32 field in the block of MixedMesh(true)
    std::uint32_t value;
  };
  // Layout: magic 4, precision 1, point count at 5, 8 points * 24 bytes, then
  // the vertex array: cell count at 201, id count at 205, size at 209, id at 213.
  const Case cases[] = {
      {"huge point count", 5, 0xFFFFFFF0u},
      {"huge cell count", 201, 0x7FFFFFFFu},
      {"cell sizes not matching the id count", 209, 2},
      {"point id beyond the points", 213, 8},
  };
  std::stringstream full;
  CPolydataMethods::WritepdInToFile(full, MixedMesh(true), 0);
  for (const Case& c : cases) {
    std::string bytes = full.str();
    // The fields are stored low byte first, so byte k of the value goes to offset + k.
    for (int k = 0; k < 4; ++k) bytes[c.offset + k] = static_cast<char>((c.value >> (8 * k)) & 0xFF);
    std::stringstream stream(bytes);
    EXPECT_FALSE(CPolydataMethods::ReadpdFromFile(stream, 0)) << c.what;
  }
}

TEST(PolydataBlockTest, ImplausibleCoordinatesAreRefused) {
  struct Case {
    double value;
    bool doublePoints;
    bool accepted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The rows fence in the limit on a coordinate's magnitude: 99999 passes and 100001 does not, for
  // either sign. 5e303 is finite but fits only a double, so it appears only with double points.
  const Case cases[] = {
      {nan, true, false},        {inf, true, false},    {-inf, false, false},    {nan, false, false},
      {5e303, true, false},      {-5e303, true, false}, {1.5e5, true, false},    {-1e30, false, false},
      {1.00001e5, false, false}, {99999.0, true, true}, {-99999.0, false, true},
  };
  for (const Case& c : cases) {
    std::stringstream full;
    CPolydataMethods::WritepdInToFile(full, MixedMesh(c.doublePoints), 0);
    std::string bytes = full.str();
    // The y coordinate of point 3; points start behind magic, precision and count.
    const std::size_t width = c.doublePoints ? 8 : 4;
    std::stringstream field;
    if (c.doublePoints)
      CBinaryStream::WriteDouble(field, c.value);
    else
      CBinaryStream::WriteFloat(field, static_cast<float>(c.value));
    // Three points of three coordinates plus one x come before this y, so it starts 10 widths
    // behind the 9 header bytes: at 89 for doubles, at 49 for floats. Replacing the same width
    // leaves the rest of the block in place.
    bytes.replace(9 + (3 * 3 + 1) * width, width, field.str());
    std::stringstream stream(bytes);
    auto mesh = CPolydataMethods::ReadpdFromFile(stream, 0);
    EXPECT_EQ(static_cast<bool>(mesh), c.accepted) << c.value << (c.doublePoints ? " double" : " float");
    if (!c.accepted) EXPECT_TRUE(stream.fail());
  }
}

// This layout has no magic or precision byte: a point count, three floats per point, a triangle
// count and three ids per triangle. The id order 0, 2, 1 has to survive, since it decides which
// way the triangle faces.
TEST(PolydataBlockTest, SelectorOneReadsFloatTriangles) {
  std::stringstream stream;
  CBinaryStream::WriteUInt32(stream, 3);
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.5f}) CBinaryStream::WriteFloat(stream, v);
  CBinaryStream::WriteUInt32(stream, 1);
  for (std::uint32_t id : {0u, 2u, 1u}) CBinaryStream::WriteUInt32(stream, id);
  CBinaryStream::WriteInt32(stream, 99);
  auto mesh = CPolydataMethods::ReadpdFromFile(stream, 1);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetNumberOfPoints(), 3);
  ASSERT_EQ(mesh->GetNumberOfPolys(), 1);
  EXPECT_EQ(Cells(mesh->GetPolys())[0], (std::vector<vtkIdType>{0, 2, 1}));
  EXPECT_EQ(mesh->GetPoint(2)[2], 0.5);
  std::int32_t marker = 0;
  ASSERT_TRUE(CBinaryStream::ReadInt32(stream, marker));
  EXPECT_EQ(marker, 99);

  // A triangle pointing past the points is refused.
  std::string bytes = stream.str();
  // Behind the point count (4), nine floats (36), the triangle count (4) and the first id (4)
  // comes the low byte of the second id. It turns from 2 into 7, while only points 0 to 2 exist.
  bytes[4 + 36 + 4 + 4] = 7;
  std::stringstream bad(bytes);
  EXPECT_FALSE(CPolydataMethods::ReadpdFromFile(bad, 1));
}

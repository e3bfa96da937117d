// The shapes shipped beside the program and the shape library that loads a
// folder of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vtkPolyData.h>

#include "attachment/AttachmentFactory.h"
#include "attachment/AttatchmentList.h"
#include "core/MouthObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

std::string ShippedFolder() { return MouthObject::GetExePath(true) + "attachments/"; }

vtkSmartPointer<vtkPolyData> ReadShape(const std::string& path) {
  // Binary mode keeps the stream from translating line ends, which would alter the bytes of a
  // mesh.
  std::ifstream in(path, std::ios::binary);
  return CPolydataMethods::ReadpdFromFile(in, 0);
}

// Directory iteration comes in no fixed order, so the names are sorted by byte value, capitals
// before small letters; the expected lists below rely on that.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AttachmentShapes, EveryShippedShapeIsASoundSolidInsideItsSizes) {
  const char letters[] = "abcdefgh";
  for (int kind = 0; kind <= 30; ++kind) {
    // Four sizes per letter: kind 0 gives "a1", kind 5 gives "b2" and kind 30, the last, gives
    // "h3", so there is no "h4".
    const std::string name = std::string(1, letters[kind / 4]) + std::to_string(kind % 4 + 1);
    vtkSmartPointer<vtkPolyData> shape = ReadShape(ShippedFolder() + name + ".dat");
    // Fatal, because the checks below dereference the shape; a failure here also ends the loop for
    // the later kinds.
    ASSERT_NE(shape, nullptr) << name;
    ASSERT_GT(shape->GetNumberOfPolys(), 100) << name;
    EXPECT_EQ(molvra::test::CountBoundaryEdges(shape), 0) << name;
    EXPECT_TRUE(molvra::test::IsOrientedManifold(shape)) << name;
    EXPECT_FALSE(molvra::test::HasSelfIntersections(shape)) << name;
    double b[6];
    shape->GetBounds(b);
    // b[4] is the lowest z. The base has to lie on z = 0 exactly, without the tolerance that the
    // extents get.
    EXPECT_EQ(b[4], 0.0) << name;
    const AttachmentKindRow& row = AttachmentFactory::KindRow(kind);
    for (int axis = 0; axis < 3; ++axis) {
      // Bounds come as min and max pairs, so axis 1 reads b[3] - b[2]; the row holds the smallest
      // and largest extent for each axis.
      const double extent = b[2 * axis + 1] - b[2 * axis];
      EXPECT_GE(extent, row.pairs[axis][0] - 1e-9) << name << " axis " << axis;
      EXPECT_LE(extent, row.pairs[axis][1] + 1e-9) << name << " axis " << axis;
    }
  }
  std::ifstream deform(ShippedFolder() + "f1DeformPt.txt");
  int lines = 0;
  for (std::string line; std::getline(deform, line);) ++lines;
  EXPECT_EQ(lines, 8);
}

class ShapeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = molvra::test::MakeTempDir("attach_shapes");
    shapes = root + "/shapes/";
    fs::create_directories(shapes);
    fs::copy_file(ShippedFolder() + "a1.dat", shapes + "a1.dat");
    // The same shape under a name that differs only in case. copy_file fails on an existing
    // target, so the fixture needs a file system that tells the two names apart.
    fs::copy_file(ShippedFolder() + "a1.dat", shapes + "A1.dat");
    fs::copy_file(ShippedFolder() + "b2.dat", shapes + "b2.dat");
    fs::copy_file(ShippedFolder() + "h3.dat", shapes + "custom.dat");
    std::ofstream(shapes + "garbage.dat", std::ios::binary) << "KVPD\x01\xff\xff\xff\x7f not a mesh";
    // Redirects the library's copies into the temporary folder. The variable holds for the whole
    // process, hence the unset in TearDown.
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    // With an error code remove_all does not throw, so a failed clean-up cannot fail a test.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string root, shapes;
};

TEST_F(ShapeLibraryTest, IndicesFollowTheListingAndNamesAreExactKeys) {
  AttatchmentList library;
  library.LoadFromFolder(shapes);
  EXPECT_EQ(library.GetFileCount(), 5);
  EXPECT_EQ(library.GetShapeCount(), 4);  // the garbage file is skipped
  // Keys are file names without the extension and match by case: "A1" sorts before "a1", while
  // "a1.dat" and "B2" find nothing.
  const std::pair<const char*, int> cases[] = {{"A1", 0},       {"a1", 1}, {"b2", 2},      {"custom", 3},
                                               {"garbage", -1}, {"", -1},  {"a1.dat", -1}, {"B2", -1}};
  for (const auto& c : cases) EXPECT_EQ(library.FindIndexByName(c.first), c.second) << c.first;
  EXPECT_EQ(library.GetShapeByIndex(4), nullptr);
  EXPECT_EQ(library.GetShapeByIndex(7), nullptr);
  ASSERT_NE(library.GetShapeByIndex(2), nullptr);
  vtkSmartPointer<vtkPolyData> b2 = ReadShape(shapes + "b2.dat");
  EXPECT_EQ(library.GetShapeByIndex(2)->GetNumberOfPoints(), b2->GetNumberOfPoints());
  EXPECT_EQ(library.GetShapeByIndex(2)->GetNumberOfPolys(), b2->GetNumberOfPolys());
}

TEST_F(ShapeLibraryTest, CopiesGoToTheUserCacheAndTheShapeFolderStaysAsItWas) {
  const std::vector<std::string> before = Listing(shapes);
  AttatchmentList library;
  library.LoadFromFolder(shapes);
  EXPECT_EQ(Listing(shapes), before);
  const std::string copies = root + "/cache/Molvra AI/attachments/";
  EXPECT_EQ(Listing(copies), (std::vector<std::string>{"A1.stl", "a1.stl", "b2.stl", "custom.stl"}));
  // A binary STL without triangles is 84 bytes long, 80 of header and 4 of count, so a larger file
  // holds more than an empty mesh.
  EXPECT_GT(fs::file_size(copies + "b2.stl"), 84u);
}

TEST_F(ShapeLibraryTest, AnUnwritableCacheOnlyCostsTheCopies) {
  std::ofstream(root + "/blocked") << "a file where the cache folder would be";
  // No folder can be made below a regular file, whatever rights the user running the test has.
  setenv("XDG_CACHE_HOME", (root + "/blocked").c_str(), 1);
  AttatchmentList library;
  library.LoadFromFolder(shapes);
  EXPECT_EQ(library.GetShapeCount(), 4);
  EXPECT_EQ(library.FindIndexByName("b2"), 2);
}

TEST_F(ShapeLibraryTest, MissingFolderGivesAnEmptyLibrary) {
  AttatchmentList library;
  library.LoadFromFolder(root + "/nothing/");
  EXPECT_EQ(library.GetFileCount(), 0);
  EXPECT_EQ(library.FindIndexByName("a1"), -1);
}

}  // namespace

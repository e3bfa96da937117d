/*
 * Checks how OcclusalPlaneData reads its two binary layouts, of 840 and 104 bytes. The short
 * layout is taken over as stored, while the long one has its origin, second axis and third axis
 * worked out from further values. The two kinds of failure differ: a broken stream leaves the
 * whole record untouched, but a missing file resets the plane to default axes and keeps the header
 * and the loaded flag.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "core/OcclusalPlaneData.h"
#include "core/SafeFileWriter.h"
#include "tests/support/TestOutput.h"

namespace {

// Files assembled byte by byte, so the reader cannot share a mistake with a writer.
struct Bytes {
  std::string data;
  Bytes& Int(std::int32_t v) {
    data.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& Double(double v) {
    data.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  Bytes& Vector(double x, double y, double z) { return Double(x).Double(y).Double(z); }
  // The default filler is not zero, so a field read from a gap gives a wrong number instead of a
  // zero that could pass.
  Bytes& Filler(int count, char c = '\x5a') {
    data.append(count, c);
    return *this;
  }
};

// Two integers and four vectors of three doubles: 8 + 4 * 24 = 104 bytes. The second integer is -2
// here, where the Layout1 cases hold 0 or 1.
std::string Layout2(CVector3d normal, CVector3d second, CVector3d third, CVector3d origin) {
  Bytes b;
  b.Int(77).Int(-2).Vector(normal[0], normal[1], normal[2]).Vector(second[0], second[1], second[2]);
  b.Vector(third[0], third[1], third[2]).Vector(origin[0], origin[1], origin[2]);
  return b.data;
}

// With a to d at zero the stored origin and second axis come back unchanged. The stored third axis
// (5, 5, 5) is neither unit nor perpendicular, so a reader that used it would fail the checks.
struct Layout1Values {
  std::int32_t marker = 0;
  double a = 0, b = 0, c = 0, d = 0;
  CVector3d normal{0, 1, 0}, second{0, 0, 1}, third{5, 5, 5}, origin{1, 2, 3};
};

// The parts add up to 8 + 288 + 80 + 48 + 320 + 48 + 48 = 840 bytes. The normal comes after the
// second and third axes, unlike in Layout2, and the three points hold distinct numbers so that a
// mix-up shows.
std::string Layout1(const Layout1Values& v) {
  Bytes b;
  b.Int(9).Int(v.marker);
  b.Vector(10, 11, 12).Filler(72).Vector(20, 21, 22).Filler(72).Vector(30, 31, 32).Filler(72);
  b.Double(v.a).Filler(24).Double(v.b).Double(v.c).Double(v.d).Filler(24);
  b.Vector(v.second[0], v.second[1], v.second[2]).Vector(v.third[0], v.third[1], v.third[2]);
  b.Filler(48 + 32 + 48 + 96 + 96);
  b.Vector(v.normal[0], v.normal[1], v.normal[2]).Filler(24);
  b.Vector(v.origin[0], v.origin[1], v.origin[2]).Filler(24);
  return b.data;
}

OcclusalPlaneData Read(const std::string& bytes, bool* ok = nullptr) {
  OcclusalPlaneData record;
  std::istringstream in(bytes);
  const bool result = record.ReadFromStream(in);
  if (ok) *ok = result;
  return record;
}

void ExpectVector(const CVector3d& v, const CVector3d& expected, double tolerance = 1e-12) {
  EXPECT_NEAR((v - expected).Length(), 0, tolerance) << v[0] << " " << v[1] << " " << v[2];
}

// Compares exactly, and includes the header, the loaded flag and the plane points, so a
// half-finished read is noticed as well.
bool Same(const OcclusalPlaneData& a, const OcclusalPlaneData& b) {
  bool same = a.GetNormal() == b.GetNormal() && a.GetOrigin() == b.GetOrigin() &&
              a.GetSecondAxis() == b.GetSecondAxis() && a.GetThirdAxis() == b.GetThirdAxis() &&
              a.GetHeader() == b.GetHeader() && a.IsLoaded() == b.IsLoaded();
  for (int k = 0; k < 3; ++k) same = same && a.GetPlanePoint(k) == b.GetPlanePoint(k);
  return same;
}

}  // namespace

TEST(OcclusalPlaneDataTest, LayoutsAsStored) {
  EXPECT_EQ(Layout1(Layout1Values()).size(), 840u);
  EXPECT_EQ(Layout2(CVector3d(), CVector3d(), CVector3d(), CVector3d()).size(), 104u);

  bool ok = false;
  OcclusalPlaneData two =
      Read(Layout2(CVector3d(0, 0, 1), CVector3d(0, 3, 0), CVector3d(2, 0, 0), CVector3d(1, 2, 3)), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(two.IsLoaded());
  EXPECT_EQ(two.GetHeader(), 77);
  EXPECT_EQ(two.GetNormal(), CVector3d(0, 0, 1));
  EXPECT_EQ(two.GetOrigin(), CVector3d(1, 2, 3));
  EXPECT_EQ(two.GetSecondAxis(), CVector3d(0, 3, 0));  // as stored, not normalised
  EXPECT_EQ(two.GetThirdAxis(), CVector3d(2, 0, 0));
  EXPECT_EQ(two.GetPlanePoint(0), CVector3d());

  struct Row {
    const char* name;
    Layout1Values values;
    CVector3d second, origin;
  };
  Layout1Values turned;
  // d is an angle in degrees about the normal: 90 about +Y turns (0, 0, 1) into (1, 0, 0).
  turned.d = 90;
  Layout1Values lifted;
  // a multiplies the normal at its stored length: (1, 2, 3) + 2 * (0, 2, 0) = (1, 6, 3). A
  // normalised one would give y = 4.
  lifted.a = 2;
  lifted.normal = CVector3d(0, 2, 0);
  Layout1Values shifted;
  // b moves the origin along the second axis and c along the third: 1 * (0, 0, 1) - 1 * (-1, 0, 0)
  // = (1, 0, 1), so (1, 2, 3) becomes (2, 2, 4).
  shifted.b = 1;
  shifted.c = -1;
  Layout1Values markerOne;
  markerOne.marker = 1;
  const Row rows[] = {
      {"D = 90 about +Y", turned, CVector3d(1, 0, 0), CVector3d(1, 2, 3)},
      {"A = 2 along the stored normal", lifted, CVector3d(0, 0, 1), CVector3d(1, 6, 3)},
      // third axis = (0, 0, 1) x (0, 1, 0) = (-1, 0, 0)
      {"B and C along the axes", shifted, CVector3d(0, 0, 1), CVector3d(2, 2, 4)},
      {"marker 1", markerOne, CVector3d(0, 0, 1), CVector3d(1, 2, 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OcclusalPlaneData one = Read(Layout1(row.values), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(one.GetHeader(), 9);
    ExpectVector(one.GetSecondAxis(), row.second);
    const CVector3d third = one.GetThirdAxis();
    EXPECT_NEAR(third.Length(), 1, 1e-12);
    EXPECT_NEAR(third.Dot(one.GetSecondAxis()), 0, 1e-12);
    EXPECT_NEAR(third.Dot(one.GetNormal()), 0, 1e-12);
    ExpectVector(third, one.GetSecondAxis().CrossVector(one.GetNormal()).UnitVector());
    ExpectVector(one.GetOrigin(), row.origin);
    EXPECT_EQ(one.GetNormal(), row.values.normal);  // neither turned nor normalised
    EXPECT_EQ(one.GetPlanePoint(1), CVector3d(20, 21, 22));
  }
}

// Every cut of either layout fails and leaves a loaded record as it was;
// so do the damaged variants below. Longer files read their layout only.
TEST(OcclusalPlaneDataTest, DamagedFilesChangeNothing) {
  const std::string good = Layout2(CVector3d(0, 0, 1), CVector3d(0, 1, 0), CVector3d(1, 0, 0), CVector3d(4, 5, 6));
  Layout1Values values;
  values.d = 30;
  const std::string layouts[] = {good, Layout1(values)};
  OcclusalPlaneData loaded;
  std::istringstream first(good);
  ASSERT_TRUE(loaded.ReadFromStream(first));
  const std::string other = Layout2(CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1), CVector3d(9, 9, 9));
  for (const std::string& layout : layouts) {
    for (std::size_t size = 0; size < layout.size(); ++size) {
      OcclusalPlaneData record = loaded;
      std::istringstream in(layout.substr(0, size));
      EXPECT_FALSE(record.ReadFromStream(in)) << size;
      EXPECT_TRUE(Same(record, loaded)) << size;
    }
    OcclusalPlaneData record = loaded;
    // Trailing bytes are no error, even when they form a whole further record.
    std::istringstream longer(layout + other);
    EXPECT_TRUE(record.ReadFromStream(longer));
  }
  // Random bytes of random lengths: no crash; a failure changes nothing.
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 899, so they fall below, between and above the two layout sizes.
    std::string bytes(random() % 900, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Odd rounds start with the head of a good file, so the bytes behind a valid head get tested
    // too. The minimum keeps the copy inside strings shorter than 8 bytes.
    if (round % 2) std::memcpy(&bytes[0], good.data(), std::min<std::size_t>(8, bytes.size()));
    OcclusalPlaneData record = loaded;
    std::istringstream in(bytes);
    // Random bytes may also read successfully; the record may then change and nothing is compared.
    if (!record.ReadFromStream(in)) EXPECT_TRUE(Same(record, loaded)) << round;
  }
}

TEST(OcclusalPlaneDataTest, MissingFileSetsTheDefaultPlane) {
  const std::string root = molvra::test::MakeTempDir("occlusal");
  // The file name is appended directly, so the folder must end in a slash.
  const std::string folder = root + "/case/";
  std::filesystem::create_directories(folder + "UserDataInfo");
  OcclusalPlaneData record;
  {
    SafeFileWriter out(folder + OcclusalPlaneData::kFileName);
    out.Stream() << Layout2(CVector3d(0, 0, 1), CVector3d(0, 1, 0), CVector3d(1, 0, 0), CVector3d(4, 5, 6));
    ASSERT_TRUE(out.Commit());
  }
  EXPECT_TRUE(record.ReadFromFile(folder));
  EXPECT_EQ(record.GetOrigin(), CVector3d(4, 5, 6));
  std::filesystem::remove(folder + OcclusalPlaneData::kFileName);
  // The same record is used again, to show which values a missing file resets and which it keeps.
  EXPECT_FALSE(record.ReadFromFile(folder));
  EXPECT_EQ(record.GetNormal(), CVector3d(0, 1, 0));
  EXPECT_EQ(record.GetOrigin(), CVector3d(0, 0, 0));
  EXPECT_EQ(record.GetSecondAxis(), CVector3d(0, 0, 1));
  // The default third axis is +X, opposite to the (-1, 0, 0) that the long layout derives from the
  // same normal and second axis.
  EXPECT_EQ(record.GetThirdAxis(), CVector3d(1, 0, 0));
  EXPECT_TRUE(record.IsLoaded());  // kept from the earlier read
  EXPECT_EQ(record.GetHeader(), 77);
  std::filesystem::remove_all(root);
}

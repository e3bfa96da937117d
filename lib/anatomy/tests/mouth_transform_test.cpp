/*
 * Checks that CMToLocalXFM gives its local frame in world coordinates and that it keeps its own
 * class under VTK's type and NewInstance calls. Each case changes a new transform, then compares
 * its axes and origin with known values.
 */
#include <gtest/gtest.h>

#include <functional>

#include <vtkSmartPointer.h>

#include "core/CMToLocalXFM.h"

namespace {

void ExpectVector(const CVector3d& actual, const CVector3d& expected, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " [" << i << "]";
}

TEST(CMToLocalXFMTest, LocalFrameInTheWorld) {
  // The expected values follow the inverse of the change: a translation by 5 puts the local origin
  // at -5, and a turn of 90 degrees about z gives an x axis of (0, -1, 0), not (0, 1, 0).
  const struct {
    const char* name;
    std::function<void(CMToLocalXFM*)> change;
    CVector3d x, y, z, origin;
  } cases[] = {
      {"new", [](CMToLocalXFM*) {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
      {"translated", [](CMToLocalXFM* t) { t->Translate(5, 0, 0); }, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-5, 0, 0}},
      {"turned about z", [](CMToLocalXFM* t) { t->RotateZ(90); }, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto transform = vtkSmartPointer<CMToLocalXFM>::New();
    c.change(transform);
    CVector3d x(9, 9, 9), y, z, origin;
    // Each getter writes its argument and returns the same vector.
    ExpectVector(transform->GetLocalXAxis(x), c.x, c.name);
    ExpectVector(x, c.x, c.name);
    ExpectVector(transform->GetLocalYAxis(y), c.y, c.name);
    ExpectVector(y, c.y, c.name);
    ExpectVector(transform->GetLocalZAxis(z), c.z, c.name);
    ExpectVector(z, c.z, c.name);
    ExpectVector(transform->GetLocalOrigin(origin), c.origin, c.name);
    ExpectVector(origin, c.origin, c.name);
  }
}

TEST(CMToLocalXFMTest, ClassNameAndNewInstance) {
  auto transform = vtkSmartPointer<CMToLocalXFM>::New();
  EXPECT_STREQ(transform->GetClassName(), "CMToLocalXFM");
  EXPECT_TRUE(transform->IsA("vtkTransform"));
  // NewInstance returns a reference the caller owns; TakeSmartPointer adopts it without counting a
  // second one, which would leak the object.
  vtkSmartPointer<CMToLocalXFM> other = vtk::TakeSmartPointer(transform->NewInstance());
  EXPECT_STREQ(other->GetClassName(), "CMToLocalXFM");
}

}  // namespace

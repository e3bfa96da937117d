#include <gtest/gtest.h>

#include <vector>

#include <vtkPlane.h>
#include <vtkPolyData.h>

#include "lib/arch/tests/ArchTeethFixture.h"

namespace {

// A lower jaw (arch plane normal +Y as given) with incisors 24/25 around
// (0, 0, 50) and first molars 19/30 at (-25, 0, 20) and (25, 0, 20).
struct FormJaw : ArchTeethFixture {
  FormJaw() : ArchTeethFixture(kLowerArch, {}) {
    Add(24, CVector3d(-3, 0, 50));
    Add(25, CVector3d(3, 0, 50));
    Add(19, CVector3d(-25, 0, 20));
    Add(30, CVector3d(25, 0, 20));
    auto plane = vtkSmartPointer<vtkPlane>::New();
    plane->SetOrigin(0, 0, 0);
    plane->SetNormal(0, 1, 0);
    dental->SetArchPlane(plane);
  }
};

std::vector<CVector3d> Points(vtkPolyData* curve) {
  std::vector<CVector3d> points;
  for (vtkIdType k = 0; k < curve->GetNumberOfPoints(); ++k) points.emplace_back(curve->GetPoint(k));
  return points;
}

vtkIdType Closest(const std::vector<CVector3d>& curve, const CVector3d& p) {
  vtkIdType best = 0;
  for (vtkIdType k = 0; k < static_cast<vtkIdType>(curve.size()); ++k)
    if ((curve[k] - p).Length() < (curve[best] - p).Length()) best = k;
  return best;
}

// The form placed on the jaw but not fitted to the molars: the fit applies to
// the current type's entry only, and the personal type has none.
std::vector<CVector3d> PlacedOnly(int type) {
  FormJaw jaw;
  jaw.dental->SetDentalArchType(kPersonalDentalArch);
  CVector3d front, forward;
  return Points(jaw.dental->GetStandardDentalArch(type, front, forward));
}

}  // namespace

TEST(StandardArchTest, PlacedOnTheIncisorsAlongTheMolarToIncisorDirection) {
  for (int type : {kTaperedDentalArch, kOvalDentalArch, kSquareDentalArch}) {
    SCOPED_TRACE(type);
    ArchObject raw(kLowerArch);
    const std::vector<CVector3d> templ = Points(raw.GetDentalArchObject()->BuildStandardArch(type));
    ASSERT_EQ(templ.size(), 300u);
    const std::vector<CVector3d> placed = PlacedOnly(type);
    ASSERT_EQ(placed.size(), 300u);
    // S = (0, 0, 1), L = (1, 0, 0): template (x, y, 0) lands on (x, 0, 50 + y - 30).
    for (std::size_t k = 0; k < templ.size(); k += 37) {
      EXPECT_NEAR((placed[k] - CVector3d(templ[k][0], 0, 20 + templ[k][1])).Length(), 0, 1e-9) << k;
    }
    const vtkIdType front = Closest(templ, CVector3d(0, 30, 0));
    EXPECT_NEAR((placed[front] - CVector3d(templ[front][0], 0, 50 + templ[front][1] - 30)).Length(), 0, 1e-9);
  }

  FormJaw jaw;
  jaw.dental->SetDentalArchType(kTaperedDentalArch);
  CVector3d front(7, 7, 7), forward(8, 8, 8);
  vtkSmartPointer<vtkPolyData> curve = jaw.dental->GetStandardDentalArch(kTaperedDentalArch, front, forward);
  EXPECT_EQ(curve, jaw.dental->GetCurrentArchCurve());
  EXPECT_EQ(front, CVector3d(0, 0, 50));
  EXPECT_EQ(forward, CVector3d(0, 0, 1));
  EXPECT_EQ(jaw.dental->GetStandardLateral(), CVector3d(1, 0, 0));

  // Stretched laterally about the front so the molars' closest points are
  // as far apart as the molars, by a single-precision factor.
  const std::vector<CVector3d> placed = PlacedOnly(kTaperedDentalArch);
  const vtkIdType i = Closest(placed, CVector3d(-25, 0, 20)), k = Closest(placed, CVector3d(25, 0, 20));
  const float s = 50.0f / static_cast<float>((placed[k] - placed[i]).Length());
  EXPECT_NE(s, 1.0f);
  const std::vector<CVector3d> fitted = Points(curve);
  for (std::size_t j = 0; j < fitted.size(); ++j) {
    EXPECT_NEAR(fitted[j][0], placed[j][0] * static_cast<double>(s), 1e-9) << j;
    EXPECT_NEAR(fitted[j][2], placed[j][2], 1e-9) << j;
  }

  // A second call: the same points, the output arguments as passed.
  CVector3d front2(1, 2, 3), forward2(4, 5, 6);
  jaw.Feature(24)->SetToothEdgeMiddlePoint(CVector3d(-3, 0, 60));  // teeth moved meanwhile
  EXPECT_EQ(Points(jaw.dental->GetStandardDentalArch(kTaperedDentalArch, front2, forward2)), fitted);
  EXPECT_EQ(front2, CVector3d(1, 2, 3));
  EXPECT_EQ(forward2, CVector3d(4, 5, 6));
}

TEST(StandardArchTest, WidthStepsFromTheCacheEntry) {
  FormJaw jaw;
  jaw.dental->SetDentalArchType(kOvalDentalArch);
  CVector3d front, forward;
  const std::vector<CVector3d> entry = Points(jaw.dental->GetStandardDentalArch(kOvalDentalArch, front, forward));
  for (double step : {+1.0, +1.0, +1.0, -1.0}) jaw.dental->ScaleStandardArch(step);
  const float w = static_cast<float>((entry.back() - entry.front()).Length());
  const float factor = (w + 2.0f) / w;
  const std::vector<CVector3d> shown = Points(jaw.dental->GetCurrentArchCurve());
  ASSERT_EQ(shown.size(), entry.size());
  for (std::size_t j = 0; j < shown.size(); ++j) {
    EXPECT_NEAR(shown[j][0], entry[j][0] * static_cast<double>(factor), 1e-9) << j;
    EXPECT_NEAR(shown[j][2], entry[j][2], 1e-9) << j;
  }
  // The next call hands out the cache entry again.
  EXPECT_EQ(Points(jaw.dental->GetStandardDentalArch(kOvalDentalArch, front, forward)), entry);
}

TEST(StandardArchTest, AnotherTypeFitsTheCurrentTypesEntry) {
  FormJaw jaw;
  jaw.dental->SetDentalArchType(kTaperedDentalArch);
  CVector3d front, forward;
  jaw.dental->GetStandardDentalArch(kSquareDentalArch, front, forward);
  // The square form is placed, not fitted ...
  EXPECT_EQ(Points(jaw.dental->GetStandardDentalArch(kSquareDentalArch, front, forward)),
            PlacedOnly(kSquareDentalArch));
  // ... and the tapered one, when it comes, is fitted as usual.
  const std::vector<CVector3d> tapered = Points(jaw.dental->GetStandardDentalArch(kTaperedDentalArch, front, forward));
  FormJaw usual;
  usual.dental->SetDentalArchType(kTaperedDentalArch);
  EXPECT_EQ(Points(usual.dental->GetStandardDentalArch(kTaperedDentalArch, front, forward)), tapered);
}

TEST(StandardArchTest, NoFormWithoutTheTeethPairs) {
  ArchTeethFixture jaw(kLowerArch, {24, 25, 19});  // no partner of 19 in any molar pair
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetNormal(0, 1, 0);
  jaw.dental->SetArchPlane(plane);
  jaw.dental->SetDentalArchType(kTaperedDentalArch);
  CVector3d front(1, 1, 1), forward(2, 2, 2);
  EXPECT_EQ(jaw.dental->GetStandardDentalArch(kTaperedDentalArch, front, forward)->GetNumberOfPoints(), 0);
  EXPECT_EQ(front, CVector3d(1, 1, 1));
  EXPECT_EQ(forward, CVector3d(2, 2, 2));
  // Not cached: once the pair is complete the form is built.
  jaw.Add(30, CVector3d(25, 0, 0));
  EXPECT_EQ(jaw.dental->GetStandardDentalArch(kTaperedDentalArch, front, forward)->GetNumberOfPoints(), 300);
  EXPECT_NE(front, CVector3d(1, 1, 1));
  // Types outside the three forms leave the curve as it is.
  vtkSmartPointer<vtkPolyData> shown = jaw.dental->GetStandardDentalArch(kPersonalDentalArch, front, forward);
  EXPECT_EQ(shown->GetNumberOfPoints(), 300);
  EXPECT_EQ(jaw.dental->GetStandardDentalArch(-1, front, forward), shown);
}

/*
 * Checks the grip handle drawn around a tooth: which of its five parts are visible for a given
 * view, where they sit, and that building them again leaves no copies. A handle adds its actors to
 * the renderer it is constructed with. UpdateAxisTransform then poses them on three axes, with an
 * optional tooth transform on top, and UpdateAxisVisibility picks the visible ones from the active
 * camera, so the camera has to be set before that call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkLinearTransform.h>
#include <vtkNew.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "anatomy/ToothFeatureAxisObject.h"

namespace {

// Handle axes that are not the world's: edge, FACC x edge, FACC.
const CVector3d kAxis1 = CVector3d(0.8, 0.6, 0.0);
// The axes have unit length and are mutually perpendicular, with kAxis1 x kAxis2 = kAxis3; for
// example 0.8 * 0.8 + 0.6 * 0.6 = 1.
const CVector3d kAxis2 = CVector3d(-0.6, 0.8, 0.0);
const CVector3d kAxis3 = CVector3d(0.0, 0.0, 1.0);

std::set<int> Shown(const ToothFeatureAxisObject& handle) {
  std::set<int> shown;
  for (const auto& part : handle.GetParts())
    if (part.second->GetVisibility()) shown.insert(part.first);
  return shown;
}

// A w other than 1 maps p as a direction, without the translation. The actor needs a linear user
// transform, so UpdateAxisTransform comes first.
CVector3d Map(vtkActor* actor, const CVector3d& p, double w = 1.0) {
  auto* t = vtkLinearTransform::SafeDownCast(actor->GetUserTransform());
  double out[3];
  if (w == 1.0)
    t->TransformPoint(p.Data(), out);
  else
    t->TransformVector(p.Data(), out);
  return CVector3d(out);
}

TEST(ToothFeatureAxisObjectTest, OnlyTheRingTurningAboutTheViewIsShownWithTheStripThatFacesTheViewer) {
  struct Row {
    const char* name;
    CVector3d view;  // direction of projection
    std::set<int> shown;
  };
  const double c45 = std::cos(45 * M_PI / 180), s45 = std::sin(45 * M_PI / 180);
  const double c46 = std::cos(46 * M_PI / 180), s46 = std::sin(46 * M_PI / 180);
  // kAxis1 + kAxis2 has length sqrt(2), so the division keeps the slanted views at unit length.
  // The view at 45 degrees from axis 3 is 60 degrees from the other two.
  const Row rows[] = {
      {"along axis 1", kAxis1, {9}},
      {"along axis 1, from behind", -kAxis1, {9}},
      {"along axis 2", kAxis2, {0, 10}},
      {"along axis 3", kAxis3, {1, 11}},
      {"along axis 3, from behind", -kAxis3, {1, 11}},
      {"45 degrees from axis 3", kAxis3 * c45 + (kAxis1 + kAxis2) * (s45 / std::sqrt(2.0)), {1, 11}},
      // No axis along the view: the rings keep what they had (hidden here).
      {"46 degrees from axis 3", kAxis3 * c46 + (kAxis1 + kAxis2) * (s46 / std::sqrt(2.0)), {1}},
  };
  vtkNew<vtkRenderer> renderer;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rings can keep their earlier state, so each row starts from a new handle with nothing shown.
    ToothFeatureAxisObject handle(renderer);
    EXPECT_TRUE(Shown(handle).empty());
    EXPECT_EQ(handle.GetParts().size(), 5u);
    handle.UpdateAxisTransform(CVector3d(1, 2, 3), kAxis1, kAxis2, kAxis3, nullptr);
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    // The camera stands opposite to the view direction, so that looking at the origin projects
    // along row.view.
    camera->SetPosition((-row.view * 100.0).Data());
    camera->SetViewUp(std::abs(row.view[2]) > 0.9 ? CVector3d(0, 1, 0).Data() : CVector3d(0, 0, 1).Data());
    handle.UpdateAxisVisibility();
    EXPECT_EQ(Shown(handle), row.shown);
  }
}

TEST(ToothFeatureAxisObjectTest, GripsArePosedOnTheAxesAndMovedByTheToothTransform) {
  vtkNew<vtkRenderer> renderer;
  ToothFeatureAxisObject handle(renderer);
  const CVector3d position(1, 2, 3);
  handle.UpdateAxisTransform(position, kAxis1, kAxis2, kAxis3, nullptr);
  vtkActor* strip = handle.GetParts().at(AXIS_MOVE_1A);
  EXPECT_LT((Map(strip, CVector3d(0, 0, 0)) - position).Length(), 1e-12);
  EXPECT_LT((Map(strip, CVector3d(1, 0, 0), 0) - kAxis1).Length(), 1e-12);
  EXPECT_LT((Map(strip, CVector3d(0, 0, 1), 0) - kAxis3).Length(), 1e-12);

  auto tooth = vtkSmartPointer<vtkTransform>::New();
  // The later call acts first on a point: (1, 2, 3) moves to (6, 2, 3), then turns to about
  // (4.196, 4.732, 3).
  tooth->RotateZ(30);
  tooth->Translate(5, 0, 0);
  handle.UpdateAxisTransform(position, kAxis1, kAxis2, kAxis3, tooth);
  double moved[3];
  tooth->TransformPoint(position.Data(), moved);
  for (const auto& part : handle.GetParts())
    EXPECT_LT((Map(part.second, CVector3d(0, 0, 0)) - CVector3d(moved)).Length(), 1e-12) << part.first;
  // Placing again does not pile the tooth transform up.
  handle.UpdateAxisTransform(position, kAxis1, kAxis2, kAxis3, tooth);
  EXPECT_LT((Map(strip, CVector3d(0, 0, 0)) - CVector3d(moved)).Length(), 1e-12);
}

TEST(ToothFeatureAxisObjectTest, CreatingTheGripsAgainReplacesThemInTheRenderer) {
  vtkNew<vtkRenderer> renderer;
  ToothFeatureAxisObject handle(renderer);
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 5);
  // The constructor has already built the grips once, so this is the second build.
  handle.CreateAxis();
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 5);
  EXPECT_EQ(handle.GetParts().count(AXIS_PLANE_1), 0u);
}

}  // namespace

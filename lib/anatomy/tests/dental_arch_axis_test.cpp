/*
 * Checks the geometry, axis lookup, visibility and removal of a twelve-part axis handle against a
 * real renderer, without drawing a frame. Expected meshes come from a bare handle built by the
 * shared base class with the same sizes. The frame given to the constructor must end up in the
 * mesh points themselves, which leaves the actors' user transform for a later placement.
 * Visibility follows the renderer's camera, so a test sets the camera first and then asks for the
 * update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <vtkCamera.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "anatomy/DentalArchAxisObject.h"
#include "korvel/CTransformAssistant.h"

namespace {

// The base's parts at their canonical place, with the dental-arch sizes.
class CanonicalHandle : public AxisObjectBase {
 public:
  // The sizes are set before BuildParts() so that the parts take them; they must match those of
  // the handle under test or the point comparisons fail. With no renderer, the parts are added to
  // no scene.
  CanonicalHandle() : AxisObjectBase(nullptr) {
    m_unitSize = 2.0;
    m_arcRadius = 9.5;
    BuildParts();
  }
  void UpdateAxisVisibility() override {}
};

vtkPolyData* Mesh(vtkActor* actor) { return vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput()); }

class DentalArchAxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->AddRenderer(renderer);
    window->SetSize(200, 200);
  }
  // Looks along the direction at the origin.
  void LookAlong(const CVector3d& direction) {
    // The camera stands ten units back against the direction: for (1, 0, 0) it is at (-10, 0, 0).
    // View-up is y, but x once the direction is nearly along y, because an up vector parallel to
    // the view leaves the camera's roll undefined.
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition((direction * -10.0).Data());
    camera->SetViewUp(std::abs(direction[1]) > 0.9 ? 1 : 0, std::abs(direction[1]) > 0.9 ? 0 : 1, 0);
  }
  std::set<int> Shown(const DentalArchAxisObject& handle) const {
    std::set<int> shown;
    for (const auto& part : handle.GetParts())
      if (part.second->GetVisibility()) shown.insert(part.first);
    return shown;
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
};

TEST_F(DentalArchAxisTest, BuiltAtTheOriginWithUnitAxesGivesTheCanonicalParts) {
  DentalArchAxisObject handle(renderer, CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1));
  CanonicalHandle canonical;
  ASSERT_EQ(handle.GetParts().size(), 12u);
  for (const auto& part : canonical.GetParts()) {
    vtkPolyData* expected = Mesh(part.second);
    vtkPolyData* actual = Mesh(handle.GetParts().at(part.first));
    ASSERT_EQ(actual->GetNumberOfPoints(), expected->GetNumberOfPoints()) << part.first;
    // Compared without a tolerance, since placing the parts in the identity frame must not alter a
    // coordinate.
    for (vtkIdType i = 0; i < expected->GetNumberOfPoints(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(actual->GetPoint(i)[k], expected->GetPoint(i)[k]) << part.first;
  }
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 12);
}

TEST_F(DentalArchAxisTest, TheFrameIsBakedIntoThePartsAndTheUserTransformStaysFree) {
  // A right-handed frame turned 90 degrees about z and moved to the centre: the canonical point
  // (1, 0, 0) must arrive at (5, -1, 7).
  const CVector3d centre(5, -2, 7), a1(0, 1, 0), a2(-1, 0, 0), a3(0, 0, 1);
  DentalArchAxisObject handle(renderer, centre, a1, a2, a3);
  CanonicalHandle canonical;
  auto frame = CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                                        centre, a1, a2);
  for (const auto& part : canonical.GetParts()) {
    vtkPolyData* expected = Mesh(part.second);
    vtkPolyData* actual = Mesh(handle.GetParts().at(part.first));
    for (vtkIdType i = 0; i < expected->GetNumberOfPoints(); ++i) {
      double mapped[3];
      frame->TransformPoint(expected->GetPoint(i), mapped);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual->GetPoint(i)[k], mapped[k], 1e-5) << part.first;
    }
    EXPECT_EQ(handle.GetParts().at(part.first)->GetUserTransform(), nullptr);
  }
  vtkNew<vtkTransform> placement;
  placement->Translate(1, 2, 3);
  handle.SetActorsUserTransform(placement);
  for (const auto& part : handle.GetParts()) EXPECT_EQ(part.second->GetUserTransform(), placement.Get());
  // The picker picks from the parts.
  EXPECT_TRUE(handle.GetAxisPicker()->GetPickFromList());
  EXPECT_EQ(handle.GetAxisPicker()->GetPickList()->GetNumberOfItems(), 12);
}

TEST_F(DentalArchAxisTest, AxisOfEachPart) {
  // Axis 1 is z, axis 2 is x and axis 3 is y, so an answer with the world axes in their usual
  // order would fail.
  const CVector3d axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  DentalArchAxisObject handle(renderer, CVector3d(0, 0, 0), axes[0], axes[1], axes[2]);
  const std::map<int, int> axisOfPart = {{0, 0}, {1, 0},  {6, 0}, {9, 0}, {2, 1}, {3, 1},
                                         {7, 1}, {10, 1}, {4, 2}, {5, 2}, {8, 2}, {11, 2}};
  for (const auto& entry : axisOfPart) {
    CVector3d axis(7, 7, 7);
    handle.GetAxisVector(entry.first, axis);
    EXPECT_EQ(axis, axes[entry.second]) << entry.first;
  }
  // Just past the last part, below the first and far outside. The start value (7, 7, 7) equals no
  // axis, so it shows that the output was left alone.
  for (int outside : {12, -1, 20}) {
    CVector3d axis(7, 7, 7);
    handle.GetAxisVector(outside, axis);
    EXPECT_EQ(axis, CVector3d(7, 7, 7)) << outside;
  }
}

TEST_F(DentalArchAxisTest, VisiblePartsFollowTheView) {
  // Makes (s, s, s) a unit vector at equal angles to the three axes, none of which is then aligned
  // with the view.
  const double s = 1 / std::sqrt(3.0);
  const struct {
    const char* name;
    CVector3d direction;
    std::set<int> shown;  // with every part shown before
  } cases[] = {
      // Ring 1 hidden, arrow 1 the only arrow; rings 2 and 3 one part each
      // (phi(third) 90 < phi(first) 0 is false: 2; phi(second) 90 < 0 false: 4).
      {"along axis 1", {1, 0, 0}, {6, 9, 2, 4}},
      {"along axis 2", {0, -1, 0}, {0, 5, 7, 10}},
      {"along axis 3", {0, 0, 1}, {1, 3, 8, 11}},
      // No axis aligned: every arrow keeps its visibility; equal phis take the
      // second choice of each ring.
      {"diagonal", {s, s, s}, {1, 2, 4, 6, 7, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    // A new handle for each case, because arrows hidden by one view stay hidden in a diagonal one
    // and would spoil the next row.
    DentalArchAxisObject handle(renderer, CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                CVector3d(0, 0, 1));
    LookAlong(c.direction);
    handle.UpdateAxisVisibility();
    EXPECT_EQ(Shown(handle), c.shown) << c.name;
  }
  // A diagonal view keeps hidden arrows hidden too.
  DentalArchAxisObject handle(renderer, CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), CVector3d(0, 0, 1));
  LookAlong(CVector3d(1, 0, 0));
  handle.UpdateAxisVisibility();
  LookAlong(CVector3d(s, s, s));
  handle.UpdateAxisVisibility();
  // The first view left 2, 4, 6 and 9. The diagonal one chooses 1, 2 and 4 for the rings again but
  // does not bring back arrows 7, 8, 10 and 11.
  EXPECT_EQ(Shown(handle), (std::set<int>{1, 2, 4, 6, 9}));
}

TEST_F(DentalArchAxisTest, HideAndDestroyTakeThePartsAway) {
  {
    DentalArchAxisObject handle(renderer, CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                CVector3d(0, 0, 1));
    handle.HideAxis();
    EXPECT_TRUE(Shown(handle).empty());
  }
  // The inner scope has ended the handle's life, so its destructor must have taken the actors out
  // of the renderer.
  EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
}

}  // namespace

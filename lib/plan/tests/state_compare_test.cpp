// The comparison overlay on a synthetic case: its material, the teeth it
// shows at their scanned and at their last-node placement, and when it shows.
#include <gtest/gtest.h>

#include <array>

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkPNGReader.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/StateCompareFB.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticMovementCase.h"

using namespace molvra::test;

namespace {

using Bounds = std::array<double, 6>;

// The six values come in VTK's order xmin, xmax, ymin, ymax, zmin, zmax, so axis k has its low end
// at 2k and its high end at 2k+1. The tests below index by that rule.
Bounds BoundsOf(vtkPolyData* mesh) {
  Bounds b;
  mesh->GetBounds(b.data());
  return b;
}

void ExpectBounds(const Bounds& got, const Bounds& want, double tolerance, const char* what) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << what << " bound " << k;
}

// Build has to run first in every test, since the block pointers are null until then. It opens the
// plan block itself but leaves the comparison block closed, so a test can change teeth, jaws or
// plan before it opens the comparison through the manager.
class StateCompareTest : public ::testing::Test {
 protected:
  void Build(const std::vector<ToothID>& teeth) {
    MovementCaseOptions options;
    options.toothResolution = 2;
    options.teeth = teeth;
    BuildMovementCase(m_scene.data, m_scene.folder, "case_compare", options);
    m_compare = m_scene.Register(new StateCompareFB);
    m_plan = m_scene.Register(new TreatmentPlanFB);
    m_plan->InitFunctionBlock();
    m_plan->OpenFunctionBlock();
  }
  MouthObject* Mouth() { return m_scene.data.GetMouthObject(); }
  ToothObject* Tooth(ToothID id) { return Mouth()->GetToothObject(id); }
  // Reads the mesh from the actor's mapper, so the checks see the points before any actor
  // transform is applied. It gives null while the block has no actor for the jaw, as when it is
  // closed.
  vtkPolyData* Overlay(ArchType jaw) {
    vtkActor* actor = jaw == kUpperArch ? m_compare->GetUpperCompareActor() : m_compare->GetLowerCompareActor();
    return actor ? vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput()) : nullptr;
  }
  // Counts the points of the teeth's own meshes. The overlay must match this sum exactly, so one
  // tooth too many or too few shows up. Each id must name a tooth that was built.
  vtkIdType Points(std::initializer_list<ToothID> teeth) {
    vtkIdType n = 0;
    for (ToothID id : teeth) n += Tooth(id)->GetToothPolyData()->GetNumberOfPoints();
    return n;
  }

  BlockScene m_scene{"state-compare"};
  StateCompareFB* m_compare = nullptr;
  TreatmentPlanFB* m_plan = nullptr;
};

TEST_F(StateCompareTest, TheScannedOverlayIsBlueTranslucentAndLeavesOutPulledOutTeethAndTheJawTransform) {
  // Teeth 3, 8 and 9 belong to the upper jaw, 24 and 25 to the lower. The changes that follow are
  // all made before the block opens, so the overlay is built with them already in place.
  Build({3, 8, 9, 24, 25});
  Tooth(9)->SetIsPullOut(true);
  Mouth()->GetArchObject(kUpperArch)->GetArchTransform()->Translate(0, 4, 0);
  Tooth(8)->GetCoordinateSystem()->GetTransform()->Translate(1, 0, 0);  // a moved tooth: scanned copy
  m_scene.manager.OpenFunctionBlcok(FB_STATE_COMPARE);

  vtkActor* upper = m_compare->GetUpperCompareActor();
  ASSERT_NE(upper, nullptr);
  // The overlay is drawn with the arch's own second actor, not with one the block makes for
  // itself.
  EXPECT_EQ(upper, Mouth()->GetArchObject(kUpperArch)->GetSecondArchActor().Get());
  EXPECT_TRUE(m_scene.Renderer()->HasViewProp(upper));
  vtkProperty* p = upper->GetProperty();
  EXPECT_DOUBLE_EQ(p->GetAmbient(), 0.3);
  EXPECT_DOUBLE_EQ(p->GetDiffuse(), 0.8);
  EXPECT_DOUBLE_EQ(p->GetSpecular(), 0.5);
  EXPECT_DOUBLE_EQ(p->GetSpecularPower(), 20);
  EXPECT_DOUBLE_EQ(p->GetOpacity(), 0.6);
  const double blue[3] = {136 / 255.0, 157 / 255.0, 227 / 255.0};
  for (double* colour : {p->GetAmbientColor(), p->GetDiffuseColor(), p->GetSpecularColor()})
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(colour[k], blue[k]);

  // Tooth 9 was pulled out, so only 3 and 8 may add points here, while the untouched lower jaw
  // keeps both of its teeth.
  EXPECT_EQ(Overlay(kUpperArch)->GetNumberOfPoints(), Points({3, 8}));
  EXPECT_EQ(Overlay(kLowerArch)->GetNumberOfPoints(), Points({24, 25}));
  EXPECT_EQ(Overlay(kUpperArch)->GetPointData()->GetScalars(), nullptr);
  // The expected box is the union of the boxes of teeth 3 and 8 as their own meshes store them.
  // Neither tooth 8's shift of 1 in x nor the jaw's shift of 4 in y is added.
  Bounds want = BoundsOf(Tooth(3)->GetToothPolyData());
  const Bounds eight = BoundsOf(Tooth(8)->GetToothPolyData());
  for (int k = 0; k < 3; ++k) {
    want[2 * k] = std::min(want[2 * k], eight[2 * k]);
    want[2 * k + 1] = std::max(want[2 * k + 1], eight[2 * k + 1]);
  }
  ExpectBounds(BoundsOf(Overlay(kUpperArch)), want, 1e-9, "upper");
  // The bounds above cover only the mesh points. A jaw shift could still reach the screen through
  // the actor, so that way is ruled out separately.
  EXPECT_EQ(upper->GetUserTransform(), nullptr);
}

TEST_F(StateCompareTest, TheTargetOverlaySitsAtTheLastNodeSlightlyLargerAndAJawWithoutStagesStaysScanned) {
  Build({8, 24});
  vtkNew<vtkMatrix4x4> moved;
  // The matrix is copied first, so the edit does not touch the tooth's own matrix before SetMatrix
  // hands over the finished one. Element (0, 3) is the x translation.
  moved->DeepCopy(Tooth(8)->GetCoordinateSystem()->GetMatrix());
  moved->SetElement(0, 3, moved->GetElement(0, 3) + 2.9);
  Tooth(8)->GetCoordinateSystem()->SetMatrix(moved);
  m_plan->SetTreatmentPlaneName("plan");
  ASSERT_EQ(m_plan->CreateFinalStateTp(kUpperArch), "plan");
  // The test needs one jaw with stages and one without. These checks stop it early if the plan did
  // not come out that way, as the bounds below would then mean nothing.
  ASSERT_GT(m_plan->GetPlanStepNum(kUpperArch), 0);
  ASSERT_EQ(m_plan->GetPlanStepNum(kLowerArch), 0);

  m_scene.manager.OpenFunctionBlcok(FB_STATE_COMPARE);
  m_compare->SetState(StateCompareFB::TargetState);
  EXPECT_EQ(m_compare->GetState(), StateCompareFB::TargetState);

  const Bounds tooth = BoundsOf(Tooth(8)->GetToothPolyData());
  Bounds want;
  for (int k = 0; k < 3; ++k) {
    // The target copy is expected to be 1.001 times as large about the centre of its box, then
    // moved by 2.9 in x. A tooth from 0 to 10 has centre 5 and half width 5.005, so it should span
    // 2.895 to 12.905.
    const double c = (tooth[2 * k] + tooth[2 * k + 1]) / 2, half = (tooth[2 * k + 1] - tooth[2 * k]) / 2 * 1.001;
    const double shift = k == 0 ? 2.9 : 0.0;
    want[2 * k] = c - half + shift;
    want[2 * k + 1] = c + half + shift;
  }
  ExpectBounds(BoundsOf(Overlay(kUpperArch)), want, 1e-9, "upper");
  // The lower jaw has no stages, so its box is compared without the enlargement or any shift.
  ExpectBounds(BoundsOf(Overlay(kLowerArch)), BoundsOf(Tooth(24)->GetToothPolyData()), 1e-9, "lower");

  // Pulled out: gone from the target overlay too.
  Tooth(8)->SetIsPullOut(true);
  // The state is already TargetState. Setting it again must still rebuild the overlay, or the
  // tooth just pulled out would stay in it. The actor and its mesh remain, with no points.
  m_compare->SetState(StateCompareFB::TargetState);
  EXPECT_EQ(Overlay(kUpperArch)->GetNumberOfPoints(), 0);
}

TEST_F(StateCompareTest, WhileClosedTheStateIsKeptAndTheJawOnViewChoosesTheOverlays) {
  Build({8, 24});
  m_compare->SetState(StateCompareFB::TargetState);  // closed: ignored
  EXPECT_EQ(m_compare->GetState(), StateCompareFB::InitialState);
  EXPECT_EQ(m_compare->GetUpperCompareActor(), nullptr);

  m_scene.manager.OpenFunctionBlcok(FB_STATE_COMPARE);
  struct Row {
    ArchType arch;
    bool upper, lower;
  };
  // The order makes each row change something: the upper overlay goes from hidden to shown at the
  // second row, and the lower one is hidden again at the third.
  for (const Row& row : {Row{kLowerArch, false, true}, Row{kBothArch, true, true}, Row{kUpperArch, true, false}}) {
    m_compare->OnArchVisible(row.arch);
    EXPECT_EQ(m_compare->GetUpperCompareActor()->GetVisibility() != 0, row.upper) << row.arch;
    EXPECT_EQ(m_compare->GetLowerCompareActor()->GetVisibility() != 0, row.lower) << row.arch;
  }
  // Fetched before closing, because the getter returns null afterwards and the renderer could not
  // be asked about the actor.
  vtkActor* upper = m_compare->GetUpperCompareActor();
  m_scene.manager.CloseFunctionBlock(FB_STATE_COMPARE);
  EXPECT_FALSE(m_scene.Renderer()->HasViewProp(upper));
  EXPECT_EQ(m_compare->GetUpperCompareActor(), nullptr);
}

TEST_F(StateCompareTest, ScreenshotOfTheScannedOverlayWhereAMovedToothWas) {
  // With an empty list the case still holds all the upper teeth, as the loop over 1 to 16 uses
  // each one without a null check.
  Build({});
  const Bounds scanned = BoundsOf(Tooth(8)->GetToothPolyData());
  const CVector3d centre((scanned[0] + scanned[1]) / 2, (scanned[2] + scanned[3]) / 2, (scanned[4] + scanned[5]) / 2);
  for (ToothID id = 1; id <= 16; ++id) {
    m_scene.Show(Tooth(id));
    Tooth(id)->GetToothActor()->VisibilityOn();
  }
  // Tooth 8 moves into the arch, clear of where it was.
  Tooth(8)->GetCoordinateSystem()->GetTransform()->Translate(0, -8, 0);
  m_scene.data.SetVisbleArch(kUpperArch);
  m_scene.LookAt(centre, CVector3d(0, 0, 1), CVector3d(0, 1, 0), 15);
  m_scene.manager.OpenFunctionBlcok(FB_STATE_COMPARE);
  const std::string path = m_scene.Screenshot("state-compare-overlay");

  vtkNew<vtkPNGReader> png;
  png->SetFileName(path.c_str());
  png->Update();
  int x = 0, y = 0;
  m_scene.Display(centre, x, y);
  // The pixel is read through a raw pointer, so a position outside the 640 by 480 image must end
  // the test here.
  ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480);
  // Both the reader's image and the display position count rows from the bottom, so y is used
  // without flipping.
  const auto* p = static_cast<unsigned char*>(png->GetOutput()->GetScalarPointer(x, y, 0));
  // Where the tooth was, only the blue copy is left.
  EXPECT_GT(p[2] - p[0], 30) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
}

TEST_F(StateCompareTest, TheJawTransformsAreCopied) {
  Build({8, 24});
  Mouth()->GetArchObject(kUpperArch)->GetArchTransform()->Translate(1, 2, 3);
  // The block is never opened here, so the copy has to work while it is closed.
  m_compare->SetArchTrans();
  EXPECT_DOUBLE_EQ(m_compare->GetUpperArchTransform()->GetMatrix()->GetElement(1, 3), 2);
  // Translate adds to what is there, so the jaw's y shift is now 4. The copy still has to read 2.
  Mouth()->GetArchObject(kUpperArch)->GetArchTransform()->Translate(1, 2, 3);
  EXPECT_DOUBLE_EQ(m_compare->GetUpperArchTransform()->GetMatrix()->GetElement(1, 3), 2);  // a copy
}

}  // namespace

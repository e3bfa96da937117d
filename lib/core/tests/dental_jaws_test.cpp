// The jaw generator of the sample cases: its sizes, its bite, and its scans
// as the import reads and repairs them.
#include <gtest/gtest.h>

#include <set>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkImplicitPolyDataDistance.h>
#include <vtkPNGWriter.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

#include "core/ScanImport.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace {

namespace mt = molvra::test;

// Closed loops of edges used by one triangle only.
int OpenLoops(vtkPolyData* mesh) {
  // Keeps only the edges used by a single triangle and counts their connected groups. Loops that
  // share a point would count as one.
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(mesh);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->ManifoldEdgesOff();
  vtkNew<vtkPolyDataConnectivityFilter> loops;
  loops->SetInputConnection(edges->GetOutputPort());
  loops->SetExtractionModeToAllRegions();
  loops->Update();
  return loops->GetNumberOfExtractedRegions();
}

// Both scans from the front and the lower one from above, for a look.
void SavePicture(const mt::Dentition& d, const std::string& name, bool occlusal) {
  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(0.9, 0.9, 0.9);
  for (int arch : {0, 1}) {
    // Seen from above, the upper jaw would cover the lower one.
    if (occlusal && arch == 0) continue;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(d.jaw[arch].scan);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.95, 0.85, 0.8);
    renderer->AddActor(actor);
  }
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->SetFocalPoint(0, 0, 10);
  // Each temporary vector lives until the end of the whole statement, so the pointer from Data()
  // is still valid inside SetPosition.
  camera->SetPosition(occlusal ? CVector3d(0, 150, 10).Data() : CVector3d(0, 0, 160).Data());
  // The up direction may not run along the line of sight. The view from above looks along y, so it
  // takes z as up; the front view takes y.
  camera->SetViewUp(occlusal ? 0 : 0, occlusal ? 0 : 1, occlusal ? 1 : 0);
  // Keeps the viewing direction set above and changes the distance so that everything fits in the
  // picture.
  renderer->ResetCamera();
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(800, 600);
  window->AddRenderer(renderer);
  window->Render();
  vtkNew<vtkWindowToImageFilter> image;
  image->SetInput(window);
  image->Update();
  vtkNew<vtkPNGWriter> writer;
  writer->SetFileName((mt::OutputDir() + "/" + name + ".png").c_str());
  writer->SetInputConnection(image->GetOutputPort());
  writer->Write();
}

TEST(DentalJaws, WidthsGiveThePublishedBoltonRatiosAndTheJawsOcclude) {
  const mt::Dentition d = mt::MakeDentition(0);
  const mt::DentitionMeasures m = mt::MeasureDentition(d);
  std::printf("front %.2f / %.2f = %.3f, twelve %.2f / %.2f = %.3f, overjet %.2f, overbite %.2f\n", m.lowerFront,
              m.upperFront, m.lowerFront / m.upperFront, m.lowerTwelve, m.upperTwelve, m.lowerTwelve / m.upperTwelve,
              m.overjet, m.overbite);
  EXPECT_NEAR(m.lowerFront / m.upperFront, 0.772, 0.01);
  EXPECT_NEAR(m.lowerTwelve / m.upperTwelve, 0.913, 0.01);
  EXPECT_GE(m.overjet, 1.8);
  EXPECT_LE(m.overjet, 3.2);
  EXPECT_GE(m.overbite, 1.8);
  EXPECT_LE(m.overbite, 3.2);
  // Two teeth more per jaw than the twelve that enter the second ratio.
  for (int arch : {0, 1}) EXPECT_EQ(d.jaw[arch].teeth.size(), 14u);
}

TEST(DentalJaws, ScansAreOneSurfaceOpenAtTheBaseOnceTheRepairHasRemovedTheirDefects) {
  const mt::Dentition d = mt::MakeDentition(200000);
  SavePicture(d, "dental_jaws_front", false);
  SavePicture(d, "dental_jaws_lower_occlusal", true);
  for (int arch : {0, 1}) {
    SCOPED_TRACE(arch);
    vtkSmartPointer<vtkPolyData> scan = d.jaw[arch].scan;
    const int triangles = mt::CountTriangles(scan);
    // The generator only comes near the requested 200000 triangles per jaw, so five percent either
    // way is accepted.
    EXPECT_GT(triangles, 190000);
    EXPECT_LT(triangles, 210000);
    // Fatal, because the labels are matched to the cells by index and mean nothing if the counts
    // differ.
    ASSERT_EQ(d.jaw[arch].cellLabels.size(), static_cast<std::size_t>(scan->GetNumberOfCells()));
    // Every crown shows on the scan, and its seed lies on it.
    const std::set<int> labels(d.jaw[arch].cellLabels.begin(), d.jaw[arch].cellLabels.end());
    // One label for each of the 14 crowns and one for the rest of the surface. A crown hidden
    // completely would make the set smaller.
    EXPECT_EQ(labels.size(), 15u);
    // The scan is the crowns' outer surface: no cell lies deep inside a
    // crown, as one would where a ray slipped between two of its facets.
    for (const mt::DentalTooth& tooth : d.jaw[arch].teeth) {
      // Gives a signed distance to the crown, negative inside it. Cells on its surface come out
      // near 0, so only those deeper than 0.3 count as sunk: -0.05 passes, -0.5 does not.
      vtkNew<vtkImplicitPolyDataDistance> inside;
      inside->SetInput(tooth.solid);
      double bounds[6];
      tooth.solid->GetBounds(bounds);
      int sunk = 0;
      for (vtkIdType c = 0; c < scan->GetNumberOfCells(); ++c) {
        vtkIdType n = 0;
        const vtkIdType* pts = nullptr;
        scan->GetCellPoints(c, n, pts);
        double centre[3] = {0, 0, 0};
        for (vtkIdType k = 0; k < n; ++k)
          for (int i = 0; i < 3; ++i) centre[i] += scan->GetPoint(pts[k])[i] / n;
        // A cheap test against the crown's box comes first; the costly distance is evaluated only
        // for cell centres strictly inside it.
        bool near = true;
        for (int i = 0; i < 3; ++i) near = near && centre[i] > bounds[2 * i] && centre[i] < bounds[2 * i + 1];
        if (near && inside->EvaluateFunction(centre) < -0.3) ++sunk;
      }
      EXPECT_EQ(sunk, 0) << "cells inside crown " << tooth.fdi;
    }
    // As scanned: a loose fragment beside the jaw, holes in the gum.
    EXPECT_EQ(mt::CountRegions(scan), 2);
    // One of the five loops is the open base, which stays. The other four must be gone after the
    // repair.
    EXPECT_EQ(OpenLoops(scan), 5);
    vtkSmartPointer<vtkPolyData> repaired = molvra::scan::BoundScanCells(scan);
    // The passes work on the mesh that is handed in; the checks below read their result through
    // the same pointer.
    molvra::scan::RunRepairPasses(repaired, repaired->GetNumberOfCells());
    EXPECT_EQ(mt::CountRegions(repaired), 1);
    EXPECT_EQ(OpenLoops(repaired), 1) << "the base alone is open";
    // The same lower limit as before the repair, so removing the fragment may not cost the jaw a
    // noticeable part of its surface.
    EXPECT_GT(mt::CountTriangles(repaired), 190000);
  }
}

}  // namespace

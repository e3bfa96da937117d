// The demo tooth-detection service through the real client, on the demo
// store's scans-only case (the jaw generator's scans) placed as the
// orientation step leaves it.
#include <gtest/gtest.h>

#include <QDir>
#include <vtkCellLocator.h>
#include <vtkSTLReader.h>

#include <iostream>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "net/tests/CaseServerFixture.h"
#include "core/Subject.h"
#include "prepare/ProgressInfo.h"
#include "prepare/SeedObject.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/DentalJaws.h"
#include "tests/support/TestOutput.h"
#include "wizard/TrimModelStateView.h"
#include "tests/support/OrientedJaws.h"
#include "wizard/ToothDetection.h"

namespace {

// Sends the demo case's two scans through tooth detection on a demo case server and checks where
// the seeds land. Both tests read the scans, work out their placements and use the placed meshes.
// The first posts each jaw itself and compares a detection's name with the label of the crown
// under its point, which relies on scan cells and generator labels sharing an index. The second
// goes through the trim view and reads the seeds back from the shared data, along with the
// progress the segmentation block reports. The server must be running and the settings pointed at
// it before a detection is requested.
vtkSmartPointer<vtkPolyData> ReadScan(const QString& prefix) {
  const QDir folder(QStringLiteral(MOLVRA_DEMO_STORE) + "/objects/2001");
  const QStringList names = folder.entryList({prefix + "*"}, QDir::Files);
  // Exactly one file may match the prefix. With none or several the result is null, which the
  // tests' first ASSERT reports, so an arbitrary scan is never read.
  if (names.size() != 1) return nullptr;
  auto reader = vtkSmartPointer<vtkSTLReader>::New();
  reader->SetFileName(folder.filePath(names[0]).toLocal8Bit().constData());
  reader->Update();
  return reader->GetOutput();
}

// The crown a point lies on: the label of the scan's nearest cell (the scans
// keep the generator's cells in order).
int CrownAt(vtkCellLocator* locator, const std::vector<int>& labels, const CVector3d& p) {
  double closest[3], d2 = 0;
  vtkIdType cell = -1;
  int sub = 0;
  locator->FindClosestPoint(const_cast<double*>(p.Data()), closest, cell, sub, d2);
  // d2 is a squared distance, so 1e-4 accepts points up to 0.01 from the surface. A point farther
  // away, or a cell with no label, gives 0, which the caller prints as no crown.
  return cell >= 0 && cell < static_cast<vtkIdType>(labels.size()) && d2 < 1e-4 ? labels[cell] : 0;
}

TEST(ToothDetectionDemo, ProposedSeedsLieOnTheCrownsTheirNamesGive) {
  // The loops index scans and placements by the ArchType value, so the order here decides which
  // file is treated as which jaw.
  vtkSmartPointer<vtkPolyData> scans[2] = {ReadScan("s0.stl"), ReadScan("x0.stl")};
  ASSERT_TRUE(scans[0] && scans[1]) << "the demo store's case 2001";
  vtkSmartPointer<vtkTransform> placements[2];
  molvra::test::OrientationPlacements(scans[0], scans[1], placements);
  molvra::test::OrientedJaws placed;
  for (int arch = 0; arch < 2; ++arch) placed.placement[arch] = placements[arch];

  CaseServerProcess server;
  ASSERT_TRUE(server.StartDemo()) << server.LastError().toStdString();
  server.PointSettingsAtServer();
  // Built only after the settings point at the new server, because the service address and the
  // time limit are read from them.
  const QString url = BuildToothDetectUrl(ToothDetectServiceUrl(), ToothDetectTimeoutMs());
  // The generator's jaws the scans were made from, with their crowns' labels.
  const molvra::test::Dentition made = molvra::test::MakeDemoScans();
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    const molvra::test::DentalJaw& truth = made.jaw[arch == kUpperArch ? 0 : 1];
    // CrownAt uses a cell index of the scan to look into truth.cellLabels, so a different cell
    // count would make each label meaningless.
    ASSERT_EQ(truth.scan->GetNumberOfCells(), scans[arch]->GetNumberOfCells());
    // The detections come back in the coordinates of the mesh that was sent, so the locator must
    // search the placed mesh and not the raw scan.
    vtkSmartPointer<vtkPolyData> mesh = placed.Placed(arch, scans[arch]);
    auto locator = vtkSmartPointer<vtkCellLocator>::New();
    locator->SetDataSet(mesh);
    locator->BuildLocator();

    std::vector<ToothDetection> detections;
    const CVector3d direction = DetectionViewDirection(arch);
    ASSERT_TRUE(RequestToothDetection(url, mesh, detections, direction.Data(), arch));
    EXPECT_EQ(detections.size(), 14u);
    int onNamed = 0;
    for (const ToothDetection& detection : detections) {
      // The name is an FDI number as text: "13" becomes 13 and is then converted to the numbering
      // the labels use. For a name that is not a number, atoi gives 0.
      const ToothID named = FDIToToothID(std::atoi(detection.name.c_str()));
      const int on = CrownAt(locator, truth.cellLabels, detection.point);
      onNamed += on == named;
      if (on != named) std::cout << detection.name << " lies on " << (on ? ToothIDToFDI(on) : 0) << "\n";
    }
    std::cout << "jaw " << arch << ": " << onNamed << " of " << detections.size()
              << " seeds on the crown their name gives" << std::endl;
    // Two of the 14 expected seeds may miss the crown they name; the lines printed above tell
    // which ones did.
    EXPECT_GE(onNamed, 12);
  }
}

// Leaving the trim step forward: both jaws of the segmentation block get
// their proposed seeds, the picking is finished and the seed files written.
TEST(ToothDetectionDemo, LeavingTheTrimStepSeedsBothJawsOfTheSegmentationBlock) {
  vtkSmartPointer<vtkPolyData> scans[2] = {ReadScan("s0.stl"), ReadScan("x0.stl")};
  ASSERT_TRUE(scans[0] && scans[1]) << "the demo store's case 2001";
  vtkSmartPointer<vtkTransform> placements[2];
  molvra::test::OrientationPlacements(scans[0], scans[1], placements);
  molvra::test::OrientedJaws placed;
  for (int arch = 0; arch < 2; ++arch) placed.placement[arch] = placements[arch];

  const std::string folder = molvra::test::MakeTempDir("seed-flow") + "/";
  MolvraData data;
  data.SetWorkPath(folder);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    ArchObject* jaw = data.GetMouthObject()->GetArchObject(arch);
    jaw->SetArchPolyData(placed.Placed(arch, scans[arch]));
    // Both jaws are marked as present, and the progress list expected below depends on it, with
    // one step of 30 for each jaw asked.
    jaw->SetArchExist(true);
  }
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  window->SetSize(320, 240);
  interactor->SetRenderWindow(window);
  RenderWindowManager view;
  view.Init(window);
  FunctionBlockManager blocks;
  auto* split = new SplitTeethFB;
  blocks.RegisterGenerator(split);
  split->SetRenderWindowManager(&view);
  split->SetFunctionBlockManager(&blocks);
  split->SetMolvraData(&data);
  blocks.SetRenderWindowManager(&view);
  blocks.SetMolvraData(&data);

  CaseServerProcess server;
  ASSERT_TRUE(server.StartDemo()) << server.LastError().toStdString();
  server.PointSettingsAtServer();
  struct Progress : Observer {
    void Update(const SubjectContent& content, void* payload) override {
      // The payload is cast without a type check, so the content is tested first; other notices
      // and null payloads are skipped. Percents are kept in order of arrival, so the test also
      // checks their sequence.
      if (content == SC_PROGRESS && payload) percents.push_back(static_cast<ProgressInfo*>(payload)->percent);
    }
    std::vector<int> percents;
  } progress;
  split->AddObserver(&progress);
  // The view is handed only the block manager, so the manager's data, view and segmentation block
  // have to be in place before the prediction runs.
  TrimModelStateView trim(nullptr, &blocks);
  trim.PredictionSeedPoint();
  // The observer is a local object, so it is detached before it goes out of scope and the block is
  // not left with a dangling pointer.
  split->RemoveObserver(&progress);
  // 1 and 5, +30 for each jaw that was asked, then 100 (kept as 1).
  EXPECT_EQ(progress.percents, (std::vector<int>{1, 5, 35, 65, 100}));
  EXPECT_EQ(split->GetProgressValue(), 1);
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    SeedObject* seeds = data.GetSeedObject(arch);
    // This counts the stored seeds only; whether they lie on the right crowns is checked by the
    // test above.
    EXPECT_GE(seeds->GetSeedCount(), 12);
    EXPECT_TRUE(seeds->GetPickFinished());
  }
}

}  // namespace

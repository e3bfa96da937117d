/*
 * Drives the orientation step on synthetic jaws from loading to the files it leaves. LoadCase
 * gives both jaws one rigid offset, writes them as STL and puts the same meshes into the case; a
 * test then opens the step, moves the jaws by a click or a handle drag, and checks actor
 * transforms, pixels or the folder after Close. Input goes through the interactor and the block
 * manager, except where the access struct reaches private steps. Windows and case data are new for
 * each test, while the generated scans are shared. World points follow the actors' current
 * transforms, so they must be computed again after a placement.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkInteractorObserver.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkOBBTree.h>
#include <vtkPNGWriter.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>
#include <vtkImageData.h>

#include "core/CMToLocalXFM.h"
#include "core/ArchObject.h"
#include "core/AxisObjectBase.h"
#include "core/FunctionBlockManager.h"
#include "core/MeshPathUtils.h"
#include "core/MolvraData.h"
#include "core/MouthAxisObject.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "prepare/OrientationFB.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

// The block's private steps the tests drive directly.
struct OrientationFBTestAccess {
  static void SetOrientation(OrientationFB& block, const CVector3d& point) { block.SetOrientation(point); }
  static bool Save(OrientationFB& block, bool changed) { return block.UpdateAndSaveCoordinateData(changed); }
  // Selects a handle part without a pick, so a drag can be tested without finding a pixel over
  // that part.
  static void GrabPart(OrientationFB& block, int part) { block.m_SelectedAxis = part; }
};

namespace {

constexpr char kCaseId[] = "case_0418";
// The upper jaw sits this far above the lower one, so the incisor tips of the
// two jaws are 4 mm apart and the front of the upper incisors can be seen.
constexpr double kUpperLift = 14.0;
constexpr ToothID kUpperIncisor = 8;

struct Scans {
  molvra::test::SyntheticJaw upper = molvra::test::MakeSyntheticJaw(3000, 0);
  molvra::test::SyntheticJaw lower = molvra::test::MakeSyntheticJaw(3000, 1);
};
const Scans& TheScans() {
  // Built on first use and then shared by the tests as a constant; LoadCase places transformed
  // copies in the case, so the originals keep the generator's frame.
  static const Scans scans;
  return scans;
}

vtkSmartPointer<vtkPolyData> Transformed(vtkPolyData* mesh, vtkTransform* t) {
  vtkNew<vtkTransformFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(t);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  // The deep copy separates the result from the filter, which is gone when the function returns.
  out->DeepCopy(filter->GetOutput());
  return out;
}

vtkSmartPointer<vtkPolyData> ReadStl(const std::string& path) {
  vtkNew<vtkSTLReader> reader;
  reader->SetFileName(path.c_str());
  reader->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(reader->GetOutput());
  return out;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CVector3d Map(vtkMatrix4x4* m, const CVector3d& p, double w = 1.0) {
  // With w = 1 the matrix's translation applies, which suits a point; with w = 0 it drops out,
  // which suits a direction. The result is not divided by out[3], so the matrix has to be affine.
  const double in[4] = {p[0], p[1], p[2], w};
  double out[4];
  m->MultiplyPoint(in, out);
  return CVector3d(out[0], out[1], out[2]);
}

vtkSmartPointer<vtkMatrix4x4> UserMatrix(vtkActor* actor) {
  auto m = vtkSmartPointer<vtkMatrix4x4>::New();
  // The copy is a snapshot that later moves of the actor do not change. An actor without a linear
  // user transform yields the identity, which is what a new matrix holds.
  if (auto* t = vtkLinearTransform::SafeDownCast(actor->GetUserTransform())) m->DeepCopy(t->GetMatrix());
  return m;
}

bool SameMatrix(vtkMatrix4x4* a, vtkMatrix4x4* b, double tolerance = 1e-12) {
  for (int i = 0; i < 16; ++i)
    if (std::abs(a->GetElement(i / 4, i % 4) - b->GetElement(i / 4, i % 4)) > tolerance) return false;
  return true;
}

CVector3d ThinAxis(vtkPolyData* mesh) {
  double corner[3], a[3], b[3], c[3], sizes[3];
  // The box axes come back from longest to shortest, so c is the thin one. Its sign is arbitrary,
  // and callers must accept both directions.
  vtkOBBTree::ComputeOBB(mesh->GetPoints(), corner, a, b, c, sizes);
  return CVector3d(c).UnitVector();
}

double MeanCoordinate(vtkPolyData* mesh, int axis) {
  double sum = 0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) sum += mesh->GetPoint(i)[axis];
  // The mesh must have points, since an empty one would divide zero by zero and give NaN.
  return sum / static_cast<double>(mesh->GetNumberOfPoints());
}

// The case as the scanner gives it: which jaws, and the rigid offset of both.
struct CaseSpec {
  bool upper = true;
  bool lower = true;
  // A fixed seed makes the offset the same on each run, so a failing placement can be repeated.
  unsigned seed = 18;
};

class OrientationTest : public ::testing::Test {
 protected:
  // Leaves a wired manager and an empty case folder. The jaws are not there yet: a test has to
  // call LoadCase before it opens the step.
  void SetUp() override {
    window->SetSize(640, 480);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    manager.RegisterGenerator(new ViewpointControlFB);
    block = new OrientationFB;
    manager.RegisterGenerator(block);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    block->SetRenderWindowManager(&renderWindowManager);
    manager.GetFunctionBlock(FB_VIEWPOINT_CONTROL)->SetRenderWindowManager(&renderWindowManager);
    root = molvra::test::MakeTempDir("orientation");
    folder = root + "/" + kCaseId + "/";
    fs::create_directories(folder);
  }

  void TearDown() override {
    // With an error code a failed removal does not throw and so does not fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Writes the scans with a random rigid offset (20 to 40 degrees about a
  // random axis, up to 20 mm) and loads the case from them.
  void LoadCase(const CaseSpec& spec = CaseSpec()) {
    std::mt19937 random(spec.seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    CVector3d axis;
    // Redraws until the vector lies between 0.2 and 1 in length. The upper limit cuts off the
    // cube's corners, so no direction is favoured, and the lower one avoids a near-zero axis.
    do axis = CVector3d(unit(random), unit(random), unit(random));
    while (axis.Length() < 0.2 || axis.Length() > 1);
    // A draw in -1 to 1 becomes 20 to 40 degrees: 0.5 gives 20 + 10 * 1.5 = 35.
    const double angle = 20 + 10 * (unit(random) + 1);
    CVector3d shift(unit(random), unit(random), unit(random));
    shift = shift.UnitVector() * (20 * std::abs(unit(random)));
    offset->Identity();
    // In post-multiply mode the calls apply in the order written, so the jaw is rotated first and
    // the shift is not rotated with it.
    offset->PostMultiply();
    offset->RotateWXYZ(angle, axis.Data());
    offset->Translate(shift.Data());
    offset->Update();
    scanOf[0]->Identity();
    scanOf[0]->PostMultiply();
    // The lift is applied in the generator's frame, before the common offset, so the two jaws keep
    // their distance to each other and move as one rigid pair.
    scanOf[0]->Translate(0, 0, kUpperLift);
    scanOf[0]->Concatenate(offset);
    scanOf[0]->Update();
    scanOf[1]->DeepCopy(offset);
    scanOf[1]->Update();
    data.SetWorkPath(folder);
    data.SetCaseId(kCaseId);
    data.LoadData();  // no scans yet: a new case without jaws
    // The scan files, and the same meshes in the jaws as the loader leaves
    // them (its repair keeps the largest piece of a scan, and the synthetic
    // crowns are pieces of their own).
    MouthObject* mouth = data.GetMouthObject();
    // The arch value also indexes scanOf, where entry 0 is the lifted upper jaw and entry 1 the
    // lower one.
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      if (!(arch == kUpperArch ? spec.upper : spec.lower)) continue;
      const molvra::test::SyntheticJaw& jaw = arch == kUpperArch ? TheScans().upper : TheScans().lower;
      vtkSmartPointer<vtkPolyData> scan = Transformed(jaw.mesh, scanOf[arch]);
      molvra::test::WriteStl(scan, folder + (arch == kUpperArch ? "s0.stl" : "x0.stl"));
      ArchObject* archObject = mouth->GetArchObject(arch);
      archObject->SetArchPolyData(scan);
      archObject->SetArchExist(true);
      mouth->GetArchPicker()->AddPickList(archObject->GetArchActor());
    }
    // Runs after the meshes are in place, because LoadData above saw a case without jaws.
    mouth->InitMouthCoordinate(true);
  }

  void Open() { manager.OpenFunctionBlcok(FB_ORIENTATION); }
  void Close() { manager.CloseFunctionBlock(FB_ORIENTATION); }

  ArchObject* Jaw(ArchType arch) { return data.GetMouthObject()->GetArchObject(arch); }
  vtkRenderer* Renderer() { return renderWindowManager.GetRenderer(); }

  // A point of the synthetic jaw (its own generator's frame) in the world
  // as the jaw is now placed.
  CVector3d World(ArchType arch, const CVector3d& original) {
    // Two steps: the generator's frame to the scan as written, then the scan to the world through
    // the transform the actor has now. The same original point gives a different result after a
    // placement.
    const CVector3d scan = Map(scanOf[arch]->GetMatrix(), original);
    return Map(UserMatrix(Jaw(arch)->GetArchActor()), scan);
  }
  CVector3d WorldDirection(ArchType arch, const CVector3d& original) {
    // The weight 0 leaves out both translations, so only the rotations turn the direction.
    const CVector3d scan = Map(scanOf[arch]->GetMatrix(), original, 0);
    return Map(UserMatrix(Jaw(arch)->GetArchActor()), scan, 0).UnitVector();
  }

  void Display(const CVector3d& world, int& x, int& y) {
    double display[3];
    vtkInteractorObserver::ComputeWorldToDisplay(Renderer(), world[0], world[1], world[2], display);
    x = static_cast<int>(std::lround(display[0]));
    y = static_cast<int>(std::lround(display[1]));
  }

  // Looks at the point from the given world direction, then renders.
  void LookAt(const CVector3d& point, const CVector3d& from, const CVector3d& up) {
    vtkCamera* camera = Renderer()->GetActiveCamera();
    camera->SetFocalPoint(point.Data());
    camera->SetPosition((point + from.UnitVector() * 200).Data());
    camera->SetViewUp(up.Data());
    // In parallel projection this shows 90 units over the window's 480 pixels, about 5.3 pixels
    // per unit, so rounding to a pixel shifts a click by about a tenth of a unit at most.
    camera->SetParallelScale(45);
    Renderer()->ResetCameraClippingRange();
    window->Render();
  }

  // Looks at the upper incisor's tip from in front and below, and clicks it
  // in manual mode.
  void ClickUpperIncisorTip() {
    const CVector3d tip = World(kUpperArch, TheScans().upper.teeth.at(kUpperIncisor).tip);
    // The directions are in the generator's frame, where +y is the front and the upper crowns
    // point to -z. They are turned with the jaw, so the view onto the tooth is the same whatever
    // the random offset. The pixel below must be computed after this, since it depends on the
    // camera.
    LookAt(tip, WorldDirection(kUpperArch, CVector3d(0, 1, -1)), WorldDirection(kUpperArch, CVector3d(0, 0, 1)));
    int x, y;
    Display(tip, x, y);
    block->ManualSetOrientation();
    Click(x, y);
  }

  void Event(int x, int y) { interactor->SetEventPosition(x, y); }
  // Opens the step and moves the jaws with a short drag of a plane handle.
  void OpenAndDragAPlaneHandle() {
    Open();
    // The interactor keeps the previous position along with the current one, so these two calls
    // describe a drag of 10 pixels to the right. Setting only one position would leave the start
    // of the drag undefined for the test.
    Event(300, 200);
    Event(310, 200);
    OrientationFBTestAccess::GrabPart(*block, AXIS_PLANE_2);
    manager.MousePressMove(MOUSE_LEFT);
    manager.MouseRelease(MOUSE_LEFT);
  }
  void Click(int x, int y) {
    Event(x, y);
    manager.MousePress(MOUSE_LEFT);
    manager.MouseRelease(MOUSE_LEFT);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  OrientationFB* block = nullptr;
  std::string root, folder;
  vtkNew<vtkTransform> offset;
  vtkSmartPointer<vtkTransform> scanOf[2] = {vtkSmartPointer<vtkTransform>::New(),
                                             vtkSmartPointer<vtkTransform>::New()};
};

// The 16 doubles of the frame file, row by row.
std::vector<double> FrameFile(const std::string& path) {
  // Reads eight bytes per value, so a file of 128 bytes gives 16 doubles and an incomplete tail is
  // dropped. Copying with memcpy avoids reading doubles from an unaligned address.
  const std::string bytes = FileBytes(path);
  std::vector<double> values(bytes.size() / 8);
  for (std::size_t i = 0; i < values.size(); ++i) std::memcpy(&values[i], bytes.data() + 8 * i, 8);
  return values;
}

// Follows one placement through to disk: click, check the transforms, close, read the STL files
// back and compare them. A second opening without a change then has to leave the geometry and the
// folder alone.
TEST_F(OrientationTest, ClickOnTheUpperIncisorPlacesBothJawsAndCloseWritesThem) {
  LoadCase();
  ASSERT_EQ(data.GetExistArch(), kBothArch);
  Open();
  ASSERT_TRUE(block->GetIsFBOpened());
  EXPECT_EQ(manager.GetOperateStep(), 1);

  const CVector3d tipOriginal = TheScans().upper.teeth.at(kUpperIncisor).tip;
  ClickUpperIncisorTip();
  EXPECT_FALSE(block->GetIsManualMode());
  ASSERT_TRUE(block->GetIsCoordinateChanged());

  // The frame centre of the placement: the middle of the jaws' boxes, in
  // the meshes' own coordinates, lands on the origin.
  double cu[3], cl[3];
  Jaw(kUpperArch)->GetArchPolyData()->GetCenter(cu);
  Jaw(kLowerArch)->GetArchPolyData()->GetCenter(cl);
  const auto placement = UserMatrix(Jaw(kUpperArch)->GetArchActor());
  // Both jaws must carry the same transform, otherwise the placement would have changed the bite
  // between them.
  EXPECT_TRUE(SameMatrix(placement, UserMatrix(Jaw(kLowerArch)->GetArchActor())));
  const CVector3d centre = Map(placement, (CVector3d(cu) + CVector3d(cl)) * 0.5);
  EXPECT_LT(centre.Length(), 0.5);
  vtkSmartPointer<vtkPolyData> expectedUpper = vtkSmartPointer<vtkPolyData>::New();
  {
    // The expected mesh is built while the step is still open, from the jaw's mesh and the
    // transform just read, so it does not depend on anything Close does.
    vtkNew<vtkTransform> t;
    t->SetMatrix(placement);
    expectedUpper = Transformed(Jaw(kUpperArch)->GetArchPolyData(), t);
  }
  // An old record is planted here so that its deletion by Close can be seen further down.
  fs::create_directories(folder + "record");
  std::ofstream(folder + "record/linePointsUp.txt") << "1 2 3\n";
  Close();

  vtkSmartPointer<vtkPolyData> upper = ReadStl(folder + "s0.stl");
  vtkSmartPointer<vtkPolyData> lower = ReadStl(folder + "x0.stl");
  ASSERT_GT(upper->GetNumberOfPoints(), 1000);
  ASSERT_GT(lower->GetNumberOfPoints(), 1000);
  // The file holds the placed jaw.
  vtkNew<vtkPointLocator> locator;
  // The reader merges the triangles' corners into points of its own, so indices need not match the
  // expected mesh. A sample of the written points, one in seven, is therefore compared with the
  // closest expected point.
  locator->SetDataSet(expectedUpper);
  locator->BuildLocator();
  double worst = 0;
  for (vtkIdType i = 0; i < upper->GetNumberOfPoints(); i += 7) {
    const double* p = upper->GetPoint(i);
    const double* q = expectedUpper->GetPoint(locator->FindClosestPoint(p));
    worst = std::max(worst, std::sqrt(vtkMath::Distance2BetweenPoints(p, q)));
  }
  // Binary STL stores 32-bit floats, so an exact match cannot be asked for.
  EXPECT_LT(worst, 1e-4);

  // Thin axis along y, incisors in front (+z), the upper jaw above.
  const CVector3d thin = ThinAxis(upper);
  // The absolute value accepts either sign of the thin axis, and the minimum keeps a rounding
  // result just above 1 from turning acos into NaN.
  EXPECT_LT(std::acos(std::min(1.0, std::abs(thin[1]))) * 180 / M_PI, 2.0)
      << thin[0] << " " << thin[1] << " " << thin[2];
  const CVector3d placedTip = Map(placement, Map(scanOf[0]->GetMatrix(), tipOriginal));
  EXPECT_GT(placedTip[2], 20.0);
  EXPECT_LT(std::abs(placedTip[0]), 6.0);
  vtkIdType front = 0;
  for (vtkIdType i = 1; i < upper->GetNumberOfPoints(); ++i)
    if (upper->GetPoint(i)[2] > upper->GetPoint(front)[2]) front = i;
  EXPECT_LT(std::abs(upper->GetPoint(front)[0]), 12.0) << "the front of the jaw is at the midline";
  EXPECT_GT(MeanCoordinate(upper, 1), MeanCoordinate(lower, 1) + 5);

  // The standard frame, and the old records gone.
  EXPECT_EQ(fs::file_size(folder + "UserDataInfo/MouthCoordinateInfo.dat"), 128u);
  const std::vector<double> frame = FrameFile(folder + "UserDataInfo/MouthCoordinateInfo.dat");
  // Applied to a column vector these rows send (x, y, z) to (x, z, -y), for example (1, 2, 3) to
  // (1, 3, -2).
  const std::vector<double> standard = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(frame.size(), 16u);
  // Adding 0.0 turns a negative zero into a plain one.
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(frame[i] + 0.0, standard[i]) << i;
  EXPECT_FALSE(fs::exists(folder + "record"));

  // Opening and closing again without a change writes the same geometry and
  // deletes nothing.
  fs::create_directories(folder + "record");
  std::ofstream(folder + "record/kept.txt") << "kept\n";
  Open();
  Close();
  vtkSmartPointer<vtkPolyData> again = ReadStl(folder + "s0.stl");
  // The loop below compares by index, so the counts must agree first or it could read past the end
  // of the other mesh.
  ASSERT_EQ(again->GetNumberOfPoints(), upper->GetNumberOfPoints());
  double moved = 0;
  for (vtkIdType i = 0; i < again->GetNumberOfPoints(); ++i)
    moved = std::max(moved, std::sqrt(vtkMath::Distance2BetweenPoints(again->GetPoint(i), upper->GetPoint(i))));
  EXPECT_LT(moved, 1e-5);
  EXPECT_TRUE(fs::exists(folder + "record/kept.txt"));
  EXPECT_TRUE(fs::exists(folder + "UserDataInfo/MouthCoordinateInfo.dat"));
}

TEST_F(OrientationTest, ScreenshotShowsBothJawsTheHandleAndBothPlanes) {
  LoadCase();
  Open();
  ClickUpperIncisorTip();
  ASSERT_TRUE(block->GetIsCoordinateChanged());
  // From in front, above and to the side, so both planes show as areas.
  LookAt(CVector3d(0, 0, 0), CVector3d(1.2, 0.9, 1.6), CVector3d(0, 1, 0));
  vtkCamera* camera = Renderer()->GetActiveCamera();
  camera->SetParallelScale(60);
  Renderer()->ResetCameraClippingRange();
  // The camera was moved directly and not through a mouse event, so the manager is told about it
  // before the frame is rendered.
  manager.OnViewChange();
  window->Render();
  vtkNew<vtkWindowToImageFilter> grab;
  grab->SetInput(window);
  grab->SetInputBufferTypeToRGB();
  grab->ReadFrontBufferOff();
  grab->Update();
  vtkNew<vtkPNGWriter> png;
  png->SetFileName((molvra::test::OutputDir() + "/orientation_step.png").c_str());
  png->SetInputConnection(grab->GetOutputPort());
  png->Write();

  vtkImageData* image = grab->GetOutput();
  // Display coordinates and the grabbed image both count rows from the bottom, so y needs no flip.
  // The world point must project into the window, because the pixel is read without a range check.
  const auto pixel = [&](const CVector3d& world) {
    int x, y;
    Display(world, x, y);
    unsigned char* p = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const std::array<int, 3> background{229, 229, 229};
  // Both jaws: the facial surface of a front tooth of each.
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    const auto& teeth = arch == kUpperArch ? TheScans().upper.teeth : TheScans().lower.teeth;
    const auto colour = pixel(World(arch, teeth.at(arch == kUpperArch ? 9 : 24).faPoint));
    EXPECT_NE(colour, background) << "jaw " << arch;
  }
  // Both planes beyond the jaws: half-transparent grey, lit, over the background.
  for (const CVector3d& onPlane : {CVector3d(36, 0, 36), CVector3d(0, -36, 36)}) {
    // The first point lies in the plane y = 0 and the second in x = 0. Below 220 means something
    // darker than the 229 background was drawn, above 80 rules out a nearly black surface, and
    // channels within 3 of each other make it grey.
    const auto colour = pixel(onPlane);
    EXPECT_LT(colour[0], 220) << onPlane[0] << " " << onPlane[1] << " " << onPlane[2];
    EXPECT_GT(colour[0], 80);
    EXPECT_NEAR(colour[0], colour[1], 3);
    EXPECT_NEAR(colour[1], colour[2], 3);
  }
  // Just outside the planes' corners: the background.
  EXPECT_EQ(pixel(CVector3d(60, 0, 0)), background);
  // The handle: its dark red and green parts through half opacity.
  int red = 0, green = 0;
  int dims[3];
  image->GetDimensions(dims);
  for (int py = 0; py < dims[1]; ++py)
    for (int px = 0; px < dims[0]; ++px) {
      const unsigned char* c = static_cast<unsigned char*>(image->GetScalarPointer(px, py, 0));
      // A colour counts as red when it leads both other channels by more than 30: (150, 100, 90)
      // does, (150, 125, 90) does not. Green needs the same lead over red but only 20 over blue.
      if (c[0] > c[1] + 30 && c[0] > c[2] + 30) ++red;
      if (c[1] > c[0] + 30 && c[1] > c[2] + 20) ++green;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(green, 50);
}

TEST_F(OrientationTest, ArmDragStopsAtFiftyFiveFromTheOrigin) {
  LoadCase();
  Open();
  CMToLocalXFM* frame = data.GetMouthObject()->GetMouthTransform();
  CVector3d origin, axis;
  frame->GetLocalOrigin(origin);
  frame->GetLocalXAxis(axis);
  // The visible arm of axis X runs from 6 to 21 along it.
  int x = 0, y = 0, part = -1;
  // Probes up to 12 positions along the arm and 11 across it, picking at each one's pixel, until
  // one of the two X arm parts answers. Both loops stop on the first hit, so x and y still hold
  // that pixel for the press below.
  for (double along = 8; along <= 19 && part < 0; along += 1)
    for (double side = -2.5; side <= 2.5 && part < 0; side += 0.5) {
      CVector3d z;
      frame->GetLocalZAxis(z);
      Display(origin + axis * along + z * side, x, y);
      vtkCellPicker* picker = block->GetMouthAxis()->GetAxisPicker();
      picker->Pick(x, y, 0, renderWindowManager.GetMaskRenderer());
      part = block->GetMouthAxis()->GetPickedPart(picker->GetActor());
      if (part != AXIS_MOVE_1A && part != AXIS_MOVE_1B) part = -1;
    }
  ASSERT_GE(part, 0) << "no pixel over the X arm";
  const auto before = UserMatrix(Jaw(kUpperArch)->GetArchActor());
  Event(x, y);
  manager.MousePress(MOUSE_LEFT);
  double start[3];
  // The start is taken from the pixel at the depth of the origin, not from the loop's value: the
  // picked surface may lie in front of the axis, and the pixel was rounded.
  DisplayToWorldAtPointDepth(origin.Data(), renderWindowManager.GetMaskRenderer(), x, y, start);
  const double startAlong = (CVector3d(start) - origin).DotVector(axis);
  // Far to the right along the screen: beyond 55 from O in the world.
  int ox, oy;
  // The target is 200 along the axis, well past the limit of 55, so the travel is decided by the
  // limit and not by the mouse position.
  Display(origin + axis * 200, ox, oy);
  Event(ox, oy);
  EXPECT_TRUE(manager.MousePressMove(MOUSE_LEFT));
  manager.MouseRelease(MOUSE_LEFT);
  const auto after = UserMatrix(Jaw(kUpperArch)->GetArchActor());
  // One arbitrary point is enough to measure the move, because under a pure translation its
  // displacement is the same as that of the whole jaw.
  const CVector3d probe(1, 2, 3);
  const CVector3d moved = Map(after, probe) - Map(before, probe);
  // The grabbed point ends at 55, so the jaw travels only what was left: grabbed at 8, it moves
  // 47.
  EXPECT_NEAR(moved.DotVector(axis), 55.0 - startAlong, 1e-6);
  EXPECT_NEAR((moved - axis * moved.DotVector(axis)).Length(), 0.0, 1e-6);
  EXPECT_TRUE(block->GetIsCoordinateChanged());
  // The handle is back on the unchanged frame.
  CVector3d originAfter;
  frame->GetLocalOrigin(originAfter);
  EXPECT_NEAR((originAfter - origin).Length(), 0.0, 1e-9);
}

TEST_F(OrientationTest, PartAboveElevenIsConsumedAndMovesNothing) {
  LoadCase();
  Open();
  const auto before = UserMatrix(Jaw(kUpperArch)->GetArchActor());
  Event(300, 200);
  // The two positions are 60 pixels apart in both directions, so a part that did move the jaws
  // would show in the matrix comparison.
  Event(360, 260);
  OrientationFBTestAccess::GrabPart(*block, 12);
  // True means the manager reports the drag as handled although nothing moved.
  EXPECT_TRUE(manager.MousePressMove(MOUSE_LEFT));
  EXPECT_TRUE(SameMatrix(before, UserMatrix(Jaw(kUpperArch)->GetArchActor())));
  EXPECT_FALSE(block->GetIsCoordinateChanged());
}

TEST_F(OrientationTest, CameraDragInManualModePlacesNothingAndStaysArmed) {
  LoadCase();
  Open();
  block->ManualSetOrientation();
  const auto before = UserMatrix(Jaw(kUpperArch)->GetArchActor());
  // Press on the background, drag, release over a jaw.
  Event(5, 5);
  // The press lands in the window's corner, away from the jaws.
  manager.MousePress(MOUSE_LEFT);
  int x, y;
  Display(World(kUpperArch, TheScans().upper.teeth.at(kUpperIncisor).faPoint), x, y);
  Event(x, y);
  // The move between press and release is what sets this apart from Click. The release is over a
  // tooth, so a block that looked only at the release position would place the jaws here.
  manager.MousePressMove(MOUSE_LEFT);
  manager.MouseRelease(MOUSE_LEFT);
  EXPECT_TRUE(SameMatrix(before, UserMatrix(Jaw(kUpperArch)->GetArchActor())));
  EXPECT_TRUE(block->GetIsManualMode());
  EXPECT_FALSE(block->GetIsCoordinateChanged());
}

// ---- one jaw ----

struct OneJawCase {
  const char* name;
  ArchType arch;
  bool onBase;  // the click lands on the model base at the front instead of the incisor
};

TEST_F(OrientationTest, OneJawPlacementFromTheFrontTeethOrTheBase) {
  const OneJawCase cases[] = {
      {"upper, front teeth", kUpperArch, false},
      {"lower, front teeth", kLowerArch, false},
      {"upper, model base", kUpperArch, true},
      {"lower, model base", kLowerArch, true},
  };
  for (const OneJawCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The four cases share one fixture, so the previous case is closed and its folder emptied
    // before the next is loaded. Files from a former jaw would otherwise stay beside the new one.
    data.CloseData();
    fs::remove_all(folder);
    fs::create_directories(folder);
    CaseSpec spec;
    spec.upper = c.arch == kUpperArch;
    spec.lower = c.arch == kLowerArch;
    LoadCase(spec);
    ASSERT_EQ(data.GetExistArch(), c.arch);
    Open();
    const molvra::test::SyntheticJaw& jaw = c.arch == kUpperArch ? TheScans().upper : TheScans().lower;
    const ToothID incisor = c.arch == kUpperArch ? kUpperIncisor : 25;
    const CVector3d tip = jaw.teeth.at(incisor).tip;
    // The base: the far side of the gum band, in front.
    const double baseSide = c.arch == kUpperArch ? 5.7 : -5.7;
    const CVector3d point = c.onBase ? CVector3d(tip[0], tip[1], baseSide) : tip;
    block->ManualSetOrientation();
    // The point is handed over directly without a pick, so the camera plays no part in this test.
    OrientationFBTestAccess::SetOrientation(*block, World(c.arch, point));
    EXPECT_FALSE(block->GetIsManualMode());
    EXPECT_TRUE(block->GetIsCoordinateChanged());
    // Forward is +z; the crowns point down for the upper jaw and up for the
    // lower one, or the other way after a click on the base.
    EXPECT_GT(World(c.arch, tip)[2], 15.0);
    const CVector3d crownDirection = WorldDirection(c.arch, CVector3d(0, 0, c.arch == kUpperArch ? -1 : 1));
    // An upper jaw clicked on its teeth gives -1 * 1 = -1, crowns down; clicked on the base it
    // gives -1 * -1 = 1, crowns up. For the lower jaw the two results are 1 and -1.
    const double expectedY = (c.arch == kUpperArch ? -1.0 : 1.0) * (c.onBase ? -1.0 : 1.0);
    // The product is positive when the crown points the expected way, and 0.97 allows about 14
    // degrees of tilt.
    EXPECT_GT(crownDirection[1] * expectedY, 0.97)
        << crownDirection[0] << " " << crownDirection[1] << " " << crownDirection[2];
    Close();
  }
}

TEST_F(OrientationTest, PointOnTheThinAxisLeavesTheJawAsItWas) {
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    SCOPED_TRACE(arch);
    data.CloseData();
    fs::remove_all(folder);
    fs::create_directories(folder);
    CaseSpec spec;
    spec.upper = arch == kUpperArch;
    spec.lower = arch == kLowerArch;
    LoadCase(spec);
    Open();
    vtkPolyData* mesh = Jaw(arch)->GetArchPolyData();
    double centre[3];
    mesh->GetCenter(centre);
    const auto before = UserMatrix(Jaw(arch)->GetArchActor());
    // A point straight above the box centre along the thin axis has no part across that axis, so
    // it cannot say where the front is. It is mapped through the actor's transform because
    // SetOrientation takes world coordinates.
    const CVector3d onAxis = Map(before, CVector3d(centre) + ThinAxis(mesh) * 3.0);
    block->ManualSetOrientation();
    OrientationFBTestAccess::SetOrientation(*block, onAxis);
    EXPECT_TRUE(SameMatrix(before, UserMatrix(Jaw(arch)->GetArchActor())));
    EXPECT_FALSE(block->GetIsCoordinateChanged());
    // Manual mode ends even though the point was of no use.
    EXPECT_FALSE(block->GetIsManualMode());
    Close();
  }
}

// ---- close ----

TEST_F(OrientationTest, CloseAfterADragDeletesTheCaseRecordsOnly) {
  LoadCase();
  const std::string outside = root + "/outside";
  fs::create_directories(outside);
  std::ofstream(outside + "/target.txt") << "not the case's\n";
  fs::create_directories(folder + "record");
  std::ofstream(folder + "record/linePointsUp.txt") << "1\n";
  // The link leads out of the case. Deleting the record folder must remove the link itself and
  // leave its target, which the check on target.txt shows.
  fs::create_symlink(outside, folder + "record/link");
  fs::create_directories(folder + "UserDataInfo/Treatment");
  std::ofstream(folder + "UserDataInfo/TeethTypeData.dat") << "x";
  fs::create_directories(folder + "photos");
  std::ofstream(folder + "photos/front.jpg") << "jpg";
  // A read-only scan of the case is overwritten.
  const std::string before = FileBytes(folder + "s0.stl");
  fs::permissions(folder + "s0.stl", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  OpenAndDragAPlaneHandle();
  ASSERT_TRUE(block->GetIsCoordinateChanged());
  Close();
  // symlink_status looks at the entry itself, so a link left behind under this name would still
  // count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "record")));
  EXPECT_TRUE(fs::exists(outside + "/target.txt"));
  EXPECT_TRUE(fs::exists(folder + "photos/front.jpg"));
  EXPECT_FALSE(fs::exists(folder + "UserDataInfo/TeethTypeData.dat"));
  EXPECT_FALSE(fs::exists(folder + "UserDataInfo/Treatment"));
  EXPECT_TRUE(fs::exists(folder + "UserDataInfo/MouthCoordinateInfo.dat"));
  EXPECT_NE(FileBytes(folder + "s0.stl"), before);
  // The scan was read-only before Close, so it must have become writable for its owner along the
  // way.
  EXPECT_NE(fs::status(folder + "s0.stl").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(OrientationTest, CaseWithDesignDataKeepsItsFolders) {
  LoadCase();
  fs::create_directories(folder + "record");
  std::ofstream(folder + "record/linePointsUp.txt") << "1\n";
  OpenAndDragAPlaneHandle();
  // A file named after the case id is added between the drag and Close. The jaws have moved, so
  // the record would be deleted as in the test above if this file were not there.
  std::ofstream(folder + std::string(kCaseId) + ".rtd") << "design";
  testing::internal::CaptureStdout();
  Close();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fs::exists(folder + "record/linePointsUp.txt"));
  EXPECT_NE(log.find("design data"), std::string::npos) << log;
}

// A case folder nothing can be written into (made immutable when the tests
// run with rights that ignore permissions); false when that cannot be done.
bool MakeUnwritable(const std::string& dir) {
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string probe = dir + "/probe";
  // If the probe file cannot be opened, the permissions were enough. Otherwise the process ignores
  // them, and the probe is removed before the folder is made immutable.
  if (!std::ofstream(probe).is_open()) return true;
  fs::remove(probe);
  // The second probe runs only if chattr succeeded. On false the folder has already lost its write
  // permission, so the caller must still call MakeWritable.
  return std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0 && !std::ofstream(probe).is_open();
}

void MakeWritable(const std::string& dir) {
  // The immutable flag has to go first, since it also blocks the change of permissions.
  std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str());
  fs::permissions(dir, fs::perms::owner_all);
}

TEST_F(OrientationTest, FailedWriteChangesNothing) {
  LoadCase();
  fs::create_directories(folder + "record");
  std::ofstream(folder + "record/linePointsUp.txt") << "1\n";
  OpenAndDragAPlaneHandle();
  // The snapshots are taken after the drag and before the save, so unchanged means the dragged
  // placement is kept, not that it is reset.
  const std::string upperBytes = FileBytes(folder + "s0.stl");
  const std::string lowerBytes = FileBytes(folder + "x0.stl");
  const auto placement = UserMatrix(Jaw(kUpperArch)->GetArchActor());
  const vtkIdType points = Jaw(kUpperArch)->GetArchPolyData()->GetNumberOfPoints();
  const CVector3d firstPoint(Jaw(kUpperArch)->GetArchPolyData()->GetPoint(0));
  auto frame = vtkSmartPointer<vtkMatrix4x4>::New();
  frame->DeepCopy(data.GetMouthObject()->GetMouthTransform()->GetMatrix());

  const auto expectUnchanged = [&] {
    EXPECT_EQ(FileBytes(folder + "s0.stl"), upperBytes);
    EXPECT_EQ(FileBytes(folder + "x0.stl"), lowerBytes);
    EXPECT_TRUE(SameMatrix(placement, UserMatrix(Jaw(kUpperArch)->GetArchActor())));
    EXPECT_TRUE(SameMatrix(placement, UserMatrix(Jaw(kLowerArch)->GetArchActor())));
    EXPECT_EQ(Jaw(kUpperArch)->GetArchPolyData()->GetNumberOfPoints(), points);
    EXPECT_EQ(CVector3d(Jaw(kUpperArch)->GetArchPolyData()->GetPoint(0)), firstPoint);
    EXPECT_TRUE(SameMatrix(frame, data.GetMouthObject()->GetMouthTransform()->GetMatrix()));
    EXPECT_TRUE(fs::exists(folder + "record/linePointsUp.txt"));
  };

  // The lower scan cannot replace its file (a folder in its place) after the
  // upper one was written: the upper file gets its old bytes back.
  fs::rename(folder + "x0.stl", root + "/x0.keep");
  // A folder with something in it cannot be replaced by renaming a file over it, which makes the
  // lower scan fail at that step.
  fs::create_directories(folder + "x0.stl/inside");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(OrientationFBTestAccess::Save(*block, true));
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[ERR]"), std::string::npos) << log;
  // The real file goes back first, because the check reads x0.stl.
  fs::remove_all(folder + "x0.stl");
  fs::rename(root + "/x0.keep", folder + "x0.stl");
  expectUnchanged();

  // Nothing can be written into the case folder.
  if (!MakeUnwritable(folder)) {
    MakeWritable(folder);
    GTEST_SKIP() << "cannot make a folder unwritable here";
  }
  testing::internal::CaptureStdout();
  const bool saved = OrientationFBTestAccess::Save(*block, true);
  log = testing::internal::GetCapturedStdout();
  // Write access is restored before the checks, so the folder can be read normally and TearDown
  // can delete it whatever they find.
  MakeWritable(folder);
  EXPECT_FALSE(saved);
  EXPECT_NE(log.find("[ERR]"), std::string::npos) << log;
  expectUnchanged();
}

TEST_F(OrientationTest, LowerOnlyCaseWritesOnlyItsScan) {
  CaseSpec spec;
  spec.upper = false;
  LoadCase(spec);
  const std::string before = FileBytes(folder + "x0.stl");
  Open();
  Close();
  EXPECT_FALSE(fs::exists(folder + "s0.stl"));
  // The scan is expected to be rewritten by Close even though nothing was dragged.
  EXPECT_NE(FileBytes(folder + "x0.stl"), before);
  EXPECT_EQ(fs::file_size(folder + "UserDataInfo/MouthCoordinateInfo.dat"), 128u);
}

TEST_F(OrientationTest, CaseWithoutJawsHidesTheHandleAndWritesNothing) {
  LoadCase(CaseSpec{false, false, 18});
  ASSERT_EQ(data.GetExistArch(), kNoArch);
  std::vector<std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) before.push_back(entry.path().string());
  Open();
  for (const auto& part : block->GetMouthAxis()->GetParts()) EXPECT_FALSE(part.second->GetVisibility()) << part.first;
  block->ManualSetOrientation();
  // Both the manual mode and a placement are tried without a jaw, so neither may rely on a mesh
  // being there.
  OrientationFBTestAccess::SetOrientation(*block, CVector3d(1, 2, 3));
  Close();
  std::vector<std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) after.push_back(entry.path().string());
  // Compares the list of paths, so an added or deleted file would show, but not a changed one.
  EXPECT_EQ(after, before);
}

}  // namespace

namespace {

TEST_F(OrientationTest, CloseAfterTheWindowLetGoOfCaseAndViewTouchesNothing) {
  LoadCase();
  Open();
  const std::string before = FileBytes(folder + "s0.stl");
  // The main window hands the manager no case model and no view when it goes.
  manager.SetMolvraData(nullptr);
  manager.SetRenderWindowManager(nullptr);
  Close();
  EXPECT_FALSE(block->GetIsFBOpened());
  EXPECT_EQ(block->GetMouthAxis(), nullptr);
  EXPECT_EQ(FileBytes(folder + "s0.stl"), before);
}

}  // namespace

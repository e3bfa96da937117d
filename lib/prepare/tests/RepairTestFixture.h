/*
 * Sets up a render window, a block manager and an empty case folder around the repair block, and
 * turns world points into mouse events for it. The constructor wires everything, after which a
 * test gives a jaw its mesh with SetJaw, calls Open, aims with LookAt and then clicks or draws.
 * The mouse helpers first store a pixel in the interactor and then tell the manager which button
 * acted, so the pixel has to be set before the call. World points are projected with the current
 * camera, which makes LookAt come before the events that depend on it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkImageData.h>
#include <vtkInteractorObserver.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "korvel/CVector3d.h"
#include "prepare/RepairModelFB.h"
#include "tests/support/TestOutput.h"

namespace molvra::test {

// The trimming step over a case folder of its own, in a real render window
// (the project's test command gives it a virtual display), driven through
// the block manager as the workbench drives it.
class RepairScene {
 public:
  static constexpr const char* kCaseId = "case_0522";

  RepairScene() {
    window->SetSize(800, 600);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    auto* view = new ViewpointControlFB;
    manager.RegisterGenerator(view);
    block = new RepairModelFB;
    manager.RegisterGenerator(block);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    view->SetRenderWindowManager(&renderWindowManager);
    block->SetRenderWindowManager(&renderWindowManager);
    root = MakeTempDir("repair");
    folder = root + "/" + kCaseId + "/";
    // The folder must exist before the case data is pointed at it and loaded below.
    std::filesystem::create_directories(folder);
    languageFile = root + "/Language.ini";
    // Only the path is handed over here; the file itself does not exist until WriteLanguage
    // creates it.
    block->SetLanguageFilePath(languageFile);
    data.SetWorkPath(folder);
    data.SetCaseId(kCaseId);
    data.LoadData();  // no scans yet: a new case without jaws
  }

  ~RepairScene() {
    std::error_code ec;
    // A test may have taken rights away from the case folder, and without them its contents could
    // not be deleted. The error code keeps a failure here from throwing out of the destructor.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
  }

  // The jaw's mesh as the scan import leaves it: in the jaw, shown, pickable.
  void SetJaw(ArchType arch, vtkPolyData* mesh) {
    ArchObject* jaw = Jaw(arch);
    jaw->SetArchPolyData(mesh);
    jaw->SetArchExist(true);
    // Without this entry the arch picker would not consider the actor if it picks from its list.
    data.GetMouthObject()->GetArchPicker()->AddPickList(jaw->GetArchActor());
  }

  void Open() { manager.OpenFunctionBlcok(FB_REPAIR_MODEL); }
  void Close() { manager.CloseFunctionBlock(FB_REPAIR_MODEL); }
  ArchObject* Jaw(ArchType arch) { return data.GetMouthObject()->GetArchObject(arch); }
  vtkPolyData* Mesh(ArchType arch) { return Jaw(arch)->GetArchPolyData(); }
  vtkRenderer* Renderer() { return renderWindowManager.GetRenderer(); }

  void LookAt(const CVector3d& point, const CVector3d& from, const CVector3d& up, double scale) {
    vtkCamera* camera = Renderer()->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(point.Data());
    camera->SetPosition((point + from.UnitVector() * 200).Data());
    camera->SetViewUp(up.Data());
    // In parallel projection the scale is half the visible height in world units: a scale of 30
    // shows 60 units over the 600 pixels, or 0.1 unit per pixel. The 200 units of camera distance
    // do not change the size.
    camera->SetParallelScale(scale);
    Renderer()->ResetCameraClippingRange();
    window->Render();
  }

  void Display(const CVector3d& world, int& x, int& y) {
    double display[3];
    vtkInteractorObserver::ComputeWorldToDisplay(Renderer(), world[0], world[1], world[2], display);
    // Rounds to the nearest pixel, so 412.6 becomes 413, where a plain cast would give 412.
    x = static_cast<int>(std::lround(display[0]));
    y = static_cast<int>(std::lround(display[1]));
  }
  void Event(int x, int y) { interactor->SetEventPosition(x, y); }
  void EventAt(const CVector3d& world) {
    int x, y;
    Display(world, x, y);
    Event(x, y);
  }
  void Click(int x, int y) {
    Event(x, y);
    manager.MousePress(MOUSE_LEFT);
    manager.MouseRelease(MOUSE_LEFT);
  }
  void ClickAt(const CVector3d& world) {
    int x, y;
    Display(world, x, y);
    Click(x, y);
  }
  void MoveTo(const CVector3d& world) {
    EventAt(world);
    manager.MouseMove();
  }
  // A right-button lasso through the points, released at the last one.
  void RightLasso(const std::vector<CVector3d>& points) {
    for (const CVector3d& p : points) {
      EventAt(p);
      // There is no separate press: the lasso is a run of right-button moves, one per point, and
      // the release after the loop ends it.
      manager.MousePressMove(MOUSE_RIGHT);
    }
    manager.MouseRelease(MOUSE_RIGHT);
  }

  // The window as it is now; also written to build/test-output/<name>.png.
  vtkSmartPointer<vtkImageData> Screenshot(const std::string& name) {
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    // Reads the back buffer, which holds the frame just rendered even when other windows cover
    // this one.
    grab->ReadFrontBufferOff();
    grab->Update();
    vtkNew<vtkPNGWriter> png;
    png->SetFileName((OutputDir() + "/" + name + ".png").c_str());
    png->SetInputConnection(grab->GetOutputPort());
    png->Write();
    auto image = vtkSmartPointer<vtkImageData>::New();
    // The copy outlives the filter, which is destroyed when the function returns.
    image->DeepCopy(grab->GetOutput());
    return image;
  }

  // The temporary stream closes at the end of the statement, so the text is on disk when the call
  // returns. A second call replaces the first value.
  void WriteLanguage(int value) { std::ofstream(languageFile) << "[Language]\nlanguage=" << value << "\n"; }

  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Members are destroyed in reverse order, so the manager goes first, then the case data and the
  // window manager it was given pointers to, and the window last.
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  RepairModelFB* block = nullptr;
  std::string root, folder, languageFile;
};

// GoogleTest builds a new fixture object for each test, so the scene's constructor and destructor
// take the place of SetUp and TearDown.
class RepairTest : public ::testing::Test, public RepairScene {};

}  // namespace molvra::test

/*
 * Builds a complete case for the seed and segmentation tests: a temporary folder, two synthetic
 * jaws, an off-the-shelf render window and the function blocks registered with one manager. SetUp
 * wires these together and TearDown removes the folder. A test then calls OpenPicking to choose a
 * jaw, turns world points into pixels with Display and sends them through the manager with Click.
 * Results are read back from the seed objects, the renderer or the files on disk.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkInteractorObserver.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ViewpointControlFB.h"
#include "prepare/SeedObject.h"
#include "prepare/SetTeethIDAndTypeFB.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace seedtest {

namespace fs = std::filesystem;

// Both jaws are built on the first call and shared by all later tests in the process, so a test
// that alters a mesh should work on a copy.
inline const molvra::test::SyntheticJaw& TheJaw(ArchType arch) {
  static const molvra::test::SyntheticJaw upper = molvra::test::MakeSyntheticJaw(4000, 0);
  static const molvra::test::SyntheticJaw lower = molvra::test::MakeSyntheticJaw(4000, 1);
  return arch == kUpperArch ? upper : lower;
}

// A file that cannot be opened gives an empty string, so a size check fails without an exception.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // The stream is a temporary: it closes at the end of the statement, and the bytes can be read
  // back right after. An existing file is replaced.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Captures standard output (the library's log) for the life of the object.
class CoutCapture {
 public:
  CoutCapture() : m_old(std::cout.rdbuf(m_buffer.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(m_old); }
  std::string Text() const { return m_buffer.str(); }

 private:
  // Has to be declared before m_old, whose initialiser already uses this buffer.
  std::ostringstream m_buffer;
  std::streambuf* m_old;
};

// A case folder with both synthetic jaws, the seed block, the relabelling
// block and the view-point block on one render window.
class SeedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetSize(800, 600);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    manager.RegisterGenerator(new ViewpointControlFB);
    block = new SplitTeethFB;
    manager.RegisterGenerator(block);
    relabel = new SetTeethIDAndTypeFB;
    manager.RegisterGenerator(relabel);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    root = molvra::test::MakeTempDir("seeds");
    // The trailing slash matters, because tests append file names directly to this string.
    folder = root + "/case_0424/";
    fs::create_directories(folder + "UserDataInfo");
    fs::create_directories(folder + "record");
    data.SetWorkPath(folder);
    data.SetCaseId("case_0424");
    data.LoadData();
    MouthObject* mouth = data.GetMouthObject();
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      ArchObject* jaw = mouth->GetArchObject(arch);
      // The case folder holds no scans, so the meshes are put in by hand once LoadData has run.
      jaw->SetArchPolyData(TheJaw(arch).mesh);
      jaw->SetArchExist(true);
      mouth->GetArchPicker()->AddPickList(jaw->GetArchActor());
      Renderer()->AddActor(jaw->GetArchActor());
    }
    // Restricts the picker to the two jaw actors listed above, so that a seed sphere in front of
    // the jaw cannot take the hit.
    mouth->GetArchPicker()->PickFromListOn();
  }

  void TearDown() override {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(root, ec);
  }

  vtkRenderer* Renderer() { return renderWindowManager.GetRenderer(); }
  SeedObject* Seeds(ArchType arch) { return data.GetSeedObject(arch); }
  ArchObject* Jaw(ArchType arch) { return data.GetMouthObject()->GetArchObject(arch); }
  int ActorCount() { return Renderer()->GetActors()->GetNumberOfItems(); }

  // Opens the seed block on a jaw at its picking step.
  void OpenPicking(ArchType arch) {
    data.SetVisbleArch(arch);
    manager.OpenFunctionBlcok(FB_SPLIT_TEETH);
    arch == kUpperArch ? block->SetSplitUpper() : block->SetSplitLower();
    // Picking is step 3 for the upper jaw and step 9 for the lower.
    manager.SetOperateStep(arch == kUpperArch ? 3 : 9);
    // The jaw alone, from its occlusal view.
    block->OnPickSeedPoint(true);
  }

  bool Display(const CVector3d& world, int& x, int& y) {
    double display[3];
    vtkInteractorObserver::ComputeWorldToDisplay(Renderer(), world[0], world[1], world[2], display);
    // The result holds for the current camera only. Both coordinates are written even when the
    // point falls outside the 800 by 600 window and false is returned.
    x = static_cast<int>(std::lround(display[0]));
    y = static_cast<int>(std::lround(display[1]));
    return x >= 0 && y >= 0 && x < 800 && y < 600;
  }

  // A press and a release through the manager, as the window sends them.
  void Click(int x, int y, int releaseDx = 0) {
    interactor->SetEventPosition(x, y);
    manager.MousePress(MOUSE_LEFT);
    interactor->SetEventPosition(x + releaseDx, y);
    manager.MouseRelease(MOUSE_LEFT);
  }

  // Tip of a synthetic tooth, where a click hits the jaw.
  CVector3d Tip(ArchType arch, int tooth) { return TheJaw(arch).teeth.at(tooth).tip; }

  // Members are destroyed in reverse order: the manager goes before the data and the render window
  // manager it points to, and the window goes last.
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  SplitTeethFB* block = nullptr;
  SetTeethIDAndTypeFB* relabel = nullptr;
  std::string root, folder;
};

}  // namespace seedtest

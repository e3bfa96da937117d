#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>

#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/Subject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace movement_test {

// What the panels see of the block: every message in order, with a copy of
// its payload.
struct Message {
  SubjectContent id;
  bool null = true;
  SingleToothMoveInfo info;                // ids 0 and 9
  std::vector<SingleToothMoveInfo> infos;  // id 13
};

class MessageLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    Message m{content, payload == nullptr, {}, {}};
    if (payload && (content == SC_TOOTH_MOVE_INFO || content == SC_TOOTH_MOVE_INFO_IN_PLAN))
      m.info = *static_cast<SingleToothMoveInfo*>(payload);
    if (payload && content == SC_TEETH_MOVE_INFO) m.infos = *static_cast<std::vector<SingleToothMoveInfo>*>(payload);
    messages.push_back(m);
  }
  std::vector<Message> messages;
};

// A plain block of another type, opened and closed by the tests.
class OtherBlock : public AbstractFunctionBlock {
 public:
  explicit OtherBlock(FunctionBlockType type) { m_type = type; }
  void OnFBOpen() override {}
  void OnFBClose() override {}
  void OnCancelToothSelect() override { ++cancels; }
  void OnTeethMove(const std::vector<ToothID>& teeth) override { moves.push_back(teeth); }
  int cancels = 0;
  std::vector<std::vector<ToothID>> moves;
};

// The block on a synthetic case in the design stage, opened, with an
// offscreen window and real actors.
class MovementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetOffScreenRendering(1);
    window->SetSize(640, 480);
    interactor->SetRenderWindow(window);
    renderWindowManager.Init(window);
    block = new MoveToothFB;
    manager.RegisterGenerator(block);
    manager.RegisterGenerator(plan = new OtherBlock(FB_TREATMENT_PLAN));
    manager.RegisterGenerator(adjust = new OtherBlock(FB_ADJUST_TOOTH_COORDINATE));
    manager.RegisterGenerator(watcher = new OtherBlock(FB_GRID));
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    block->SetRenderWindowManager(&renderWindowManager);
    manager.SetOperateStep(16);
    root = molvra::test::MakeTempDir("movement");
    block->AddObserver(&log);
  }

  void TearDown() override {
    block->RemoveObserver(&log);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  void Load(const molvra::test::MovementCaseOptions& options = molvra::test::MovementCaseOptions()) {
    molvra::test::BuildMovementCase(data, root, "case_move", options);
    mouth = data.GetMouthObject();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    watcher->OpenFunctionBlock();
    log.messages.clear();
  }

  // Closes the case as the workbench does (the main and mask layers emptied,
  // every block closed and exited, the model emptied) and loads the case
  // again as the next one: what the blocks kept meets the second case.
  void NextCase(const molvra::test::MovementCaseOptions& options = molvra::test::MovementCaseOptions()) {
    renderWindowManager.CloseCaseData();
    manager.CloseCaseData();
    Load(options);
  }

  ToothObject* Tooth(int fdi) { return mouth->GetToothObject(FDIToToothID(fdi)); }
  vtkActor* Actor(int fdi) { return Tooth(fdi)->GetToothActor(); }
  CoordinateSystem* Frame(int fdi) { return Tooth(fdi)->GetCoordinateSystem(); }
  // Selects the tooth alone (it must not be selected yet).
  void Select(int fdi) { ASSERT_EQ(block->SelectSingleTooth(Actor(fdi)), FDIToToothID(fdi)); }

  std::vector<double> Numbers(int fdi) {
    double out[6] = {0, 0, 0, 0, 0, 0};
    block->CalculateToothTranslationComponents(FDIToToothID(fdi), out, nullptr, false);
    return std::vector<double>(out, out + 6);
  }
  std::vector<double> Matrix(int fdi) {
    std::vector<double> m;
    vtkMatrix4x4* matrix = Frame(fdi)->GetMatrix();
    for (int k = 0; k < 16; ++k) m.push_back(matrix->GetElement(k / 4, k % 4));
    return m;
  }
  std::vector<std::vector<double>> AllPoses() {
    std::vector<std::vector<double>> poses;
    for (ToothID id = 1; id <= 32; ++id)
      poses.push_back(mouth->GetToothObject(id) ? Matrix(ToothIDToFDI(id)) : std::vector<double>());
    return poses;
  }
  CVector3d Origin(int fdi) {
    Frame(fdi)->UpdateTransform();
    return Frame(fdi)->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  }
  std::string StateFile() { return mouth->GetPatientPath(true) + "UserDataInfo/EnvironmentStateBeforeClose.dat"; }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager renderWindowManager;
  MolvraData data;
  FunctionBlockManager manager;
  MoveToothFB* block = nullptr;
  OtherBlock* plan = nullptr;
  OtherBlock* adjust = nullptr;
  OtherBlock* watcher = nullptr;  // an open block that sees the case events
  MouthObject* mouth = nullptr;
  MessageLog log;
  std::string root;
};

}  // namespace movement_test

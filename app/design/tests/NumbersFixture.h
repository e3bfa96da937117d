#pragma once

// The process's tooth, jaw and frame blocks on a synthetic case, for the
// panels that move teeth, jaws and tooth frames by numbers. The panels find
// the blocks through the manager's one instance, so the case is loaded there
// and taken down again after each test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "movement/AdjustToothCoordinateFB.h"
#include "core/ArchObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "movement/MoveArchFB.h"
#include "movement/MoveToothFB.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"

namespace numbers_test {

// One render window for the test program: the jaw and frame blocks build
// their handles once, on the first renderer they see, as the program's
// one window lets them. Never deleted: the blocks, which hold the handles,
// are statics that go later.
struct NumbersView {
  static NumbersView& Get() {
    static NumbersView* view = new NumbersView;
    return *view;
  }
  NumbersView() {
    window->SetOffScreenRendering(1);
    window->SetSize(640, 480);
    interactor->SetRenderWindow(window);
    render.Init(window);
  }
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager render;
};

class NumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(1);
    manager->SetRenderWindowManager(&render);
    manager->SetMolvraData(&data);
    render.GetInteractorStyle()->SetFunctionBlockManager(manager);
    manager->SetOperateStep(16);
    root = molvra::test::MakeTempDir("numbers");
    molvra::test::BuildMovementCase(data, root, CaseId(), CaseOptions());
    mouth = data.GetMouthObject();
    move = dynamic_cast<MoveToothFB*>(manager->GetFunctionBlock(FB_MOVE_TOOTH));
    jaw = dynamic_cast<MoveArchFB*>(manager->GetFunctionBlock(FB_MOVE_ARCH));
    frame = dynamic_cast<AdjustToothCoordinateFB*>(manager->GetFunctionBlock(FB_ADJUST_TOOTH_COORDINATE));
    ASSERT_TRUE(move && jaw && frame);
    // The steps live in the block, which outlives every test.
    move->SetToothSpiningStep("1");
    move->SetToothTranslateStep("0.1");
    move->InitFunctionBlock();
    move->OpenFunctionBlock();
    ActionManager::GetInstance()->UncheckAll();
    vtkCamera* camera = render.GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, -150, 40);
    camera->SetViewUp(0, 0, 1);
    render.GetRenderer()->ResetCamera();
    render.GetMaskRenderer()->SetActiveCamera(camera);
    window->Render();
  }

  // The jaw and frame blocks reopen the tooth block when they close, so they
  // go first; then the case goes and the manager forgets this test's objects.
  void TearDown() override {
    manager->CloseFunctionBlock(FB_MOVE_ARCH);
    manager->CloseFunctionBlock(FB_ADJUST_TOOTH_COORDINATE);
    manager->CloseCaseData();
    render.GetInteractorStyle()->SetFunctionBlockManager(nullptr);
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    ActionManager::GetInstance()->UncheckAll();
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // A test that needs another case (teeth, tooth types) says so here.
  virtual molvra::test::MovementCaseOptions CaseOptions() const { return {}; }
  virtual std::string CaseId() const { return "case_numbers"; }

  ToothObject* Tooth(int fdi) { return mouth->GetToothObject(FDIToToothID(fdi)); }
  CoordinateSystem* Frame(int fdi) { return Tooth(fdi)->GetCoordinateSystem(); }
  void Select(int fdi) { ASSERT_EQ(move->SelectSingleTooth(Tooth(fdi)->GetToothActor()), FDIToToothID(fdi)); }
  // Mesio-distal, bucco-lingual, extrusion (mm), tip, torque, rotation (degrees).
  std::vector<double> Numbers(int fdi) {
    double out[6] = {0, 0, 0, 0, 0, 0};
    move->CalculateToothTranslationComponents(FDIToToothID(fdi), out, nullptr, false);
    return std::vector<double>(out, out + 6);
  }
  CVector3d Origin(int fdi) {
    Frame(fdi)->UpdateTransform();
    return Frame(fdi)->GetWorldPoint(ROTATE_CENTER_ORIGIN);
  }
  // Every tooth's frame matrix and both jaw transforms.
  std::vector<double> Poses() {
    std::vector<double> poses;
    for (ToothID id = 1; id <= 32; ++id) {
      vtkMatrix4x4* m = mouth->GetToothObject(id)->GetCoordinateSystem()->GetMatrix();
      for (int k = 0; k < 16; ++k) poses.push_back(m->GetElement(k / 4, k % 4));
    }
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      vtkMatrix4x4* m = mouth->GetArchObject(arch)->GetArchTransform()->GetMatrix();
      for (int k = 0; k < 16; ++k) poses.push_back(m->GetElement(k / 4, k % 4));
    }
    return poses;
  }
  void DoubleClickTooth(int fdi) {
    const CVector3d o = Origin(fdi);
    const double p[3] = {o[0], o[1], o[2]};
    int x, y;
    molvra::test::WorldToDisplay(render.GetRenderer(), p, x, y);
    molvra::test::DoubleClickLeft(interactor, x, y);
  }

  static QAction* Action(int id) { return ActionManager::GetInstance()->GetAction(id); }
  static void Enter(QLineEdit* input, const QString& text) {
    input->setText(text);
    QTest::keyClick(input, Qt::Key_Return);
  }
  static void Enter(MolvraSpinBox* box, const QString& text) { Enter(box->findChild<QLineEdit*>("Input"), text); }
  static void Up(MolvraSpinBox* box) { box->findChild<QPushButton*>("BtnUp")->click(); }
  static void Down(MolvraSpinBox* box) { box->findChild<QPushButton*>("BtnDown")->click(); }
  template <typename Widget>
  static QList<Widget*> Children(QWidget* parent) {
    return parent->findChildren<Widget*>();
  }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  vtkRenderWindow* window = NumbersView::Get().window;
  vtkRenderWindowInteractor* interactor = NumbersView::Get().interactor;
  RenderWindowManager& render = NumbersView::Get().render;
  MolvraData data;
  MouthObject* mouth = nullptr;
  MoveToothFB* move = nullptr;
  MoveArchFB* jaw = nullptr;
  AdjustToothCoordinateFB* frame = nullptr;
  std::string root;

 private:
  int m_language = -1;
};

}  // namespace numbers_test
